// Builds the content of the players from the sources in data/players:
//   nx_build_players <data/players> <data folder>
// writes MEDIA/About (the About dialog's slides, hot-spot map and area texts),
// MEDIA/Lectures (the ten lectures' scripts, slides, option buttons, progress picture and
// sounds), MEDIA/Start (the logo and the start screen, its topics from start.tsv) and MEDIA/Movies (a sample movie
// in both containers). Slides are drawn here; sounds are the committed WAVE files.
#include "tools/lib/jpegwriter.h"
#include "framework/constants.h"
#include "tools/lib/solar_pictures.h"
#include "tools/lib/speech.h"
#include "tools/movies/movie_writer.h"

#include <algorithm>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Turns tab-separated tables and WAVE files into pictures, player scripts, button lists, a
// hot-spot bitmap and two movies. Each of the four builders that main runs in turn reads its own
// source and uses nothing another builder wrote. Pictures are drawn in memory and saved through
// WritePic, which like the text and sound output ends in WriteFile; only the movies go to disk by
// another way. Problems are reported to Fail, which clears this flag and returns, so one run can
// list several faults in the sources. The exit code comes from the flag at the very end, so a
// failed run may still leave files behind.
bool g_ok = true;

// Neither throws nor exits: a caller that cannot go on has to return or skip the row itself.
// Nothing sets the flag back to true.
void Fail(const std::string& what)
{
    std::fprintf(stderr, "nx_build_players: %s\n", what.c_str());
    g_ok = false;
}

// An empty part between two separators is kept, but nothing is added after a final separator:
// "a||b" gives three parts, "a|" gives one and an empty string gives none. Rows that end in an
// empty column therefore come out shorter, which matters to the field counts checked by the
// builders.
std::vector<std::string> Split(const std::string& s, char sep)
{
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, sep))
        out.push_back(part);
    return out;
}

// The rows of a TAB-separated source, comments and blank lines left out.
std::vector<std::vector<std::string>> ReadRows(const fs::path& path)
{
    // A file that cannot be opened is reported and then yields no rows, so the caller carries on
    // with an empty table.
    std::ifstream in(path);
    if (!in)
        Fail("cannot read " + path.string());
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        // Sources saved with CRLF line ends would otherwise keep a carriage return in their last
        // field, and a blank line would not be seen as empty.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        rows.push_back(Split(line, '\t'));
    }
    return rows;
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    // Creates the whole chain of missing folders, so builders can name any path below the media
    // folder without preparing it.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        Fail("cannot write " + path.string());
}

void WritePic(const fs::path& path, const QImage& image)
{
    // A fixed format of three bytes a pixel, whatever format the picture was drawn in, so that the
    // buffer size and the row copies below are right.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::vector<uint8_t> pixels(size_t(rgb.width()) * size_t(rgb.height()) * 3);
    // Copied row by row because QImage pads each scan line to a multiple of four bytes while the
    // buffer has no gaps. A strip 142 pixels wide has 426 bytes of pixels in a 428-byte line; one
    // copy of the whole block would shear the picture.
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(pixels.data() + size_t(y) * size_t(rgb.width()) * 3, rgb.constScanLine(y), size_t(rgb.width()) * 3);
    std::vector<uint8_t> jpeg;
    std::string why;
    if (!EncodeJpeg(pixels, rgb.width(), rgb.height(), 88, jpeg, &why)) {
        Fail(path.string() + ": " + why);
        return;
    }
    WriteFile(path, std::string(jpeg.begin(), jpeg.end()));
}

// The size is in pixels, not points, so the layout does not depend on a screen resolution. If the
// family is not installed Qt substitutes another, and texts that fitted may then fail the width
// checks.
QFont Font(int pixels, bool bold)
{
    QFont f("Liberation Sans");
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// A dark sky with a few fixed stars (the same for the same seed).
void PaintSky(QPainter& p, int w, int h, unsigned seed)
{
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(6, 10, 40));
    g.setColorAt(1, QColor(20, 34, 80));
    p.fillRect(0, 0, w, h, g);
    // Unsigned arithmetic wraps, so the sequence is the same on each run. The multiplier spreads
    // neighbouring seeds apart, which keeps the skies of consecutive slides from looking alike.
    unsigned s = seed * 2654435761u + 1;
    // One star for every 900 pixels: a 640 x 480 slide gets 341.
    for (int i = 0; i < w * h / 900; ++i) {
        // The low bits of such a generator repeat after short cycles, so the positions are taken
        // from bit 8 upwards.
        s = s * 1103515245u + 12345u;
        const int x = int((s >> 8) % unsigned(w));
        s = s * 1103515245u + 12345u;
        const int y = int((s >> 8) % unsigned(h));
        // Grey from 120 to 255, so even the faintest star shows against the gradient.
        const int b = 120 + int((s >> 20) % 136);
        // Two bits must both be set for a 2 x 2 star, which is about one star in four; the others
        // are single pixels.
        p.fillRect(x, y, (s & 0x300) == 0x300 ? 2 : 1, (s & 0x300) == 0x300 ? 2 : 1, QColor(b, b, b));
    }
}

// A text drawn on one line into a box of the given width must not be cut: the build stops
// naming the text (where: the picture it is drawn on).
void CheckFits(const QFont& font, const QString& text, int width, const std::string& where)
{
    // Measured with the font that will draw the text. A text that is too wide is only reported:
    // the caller still draws it, and the run goes on to find further ones.
    const int needs = QFontMetrics(font).horizontalAdvance(text);
    if (needs > width)
        Fail(where + ": \"" + text.toStdString() + "\" needs " + std::to_string(needs) + " pixels, the line has " +
             std::to_string(width) + "; split it with |");
}

// A slide: the sky, a heading and lines of text (where: the slide's name for a message).
QImage Slide(int w, int h, unsigned seed, const std::string& heading, const std::string& text, int headingPx,
             const std::string& where = "a slide")
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    PaintSky(p, w, h, seed);
    p.setPen(QColor(255, 220, 120));
    p.setFont(Font(headingPx, true));
    CheckFits(p.font(), QString::fromStdString(heading), w - 40, where);
    p.drawText(QRect(20, h / 8, w - 40, headingPx * 2), Qt::AlignHCenter | Qt::AlignVCenter,
               QString::fromStdString(heading));
    p.setPen(QColor(230, 235, 255));
    // Text is five ninths of the heading size, rounded down: a heading of 36 gives 20, one of 26
    // gives 14. BuildAbout repeats this ratio for the line under its areas, so the two must change
    // together.
    const int px = headingPx * 5 / 9;
    p.setFont(Font(px, false));
    // For h = 480 and a heading of 36 the first line's box starts at 60 + 108 = 168. Boxes are 40
    // high but only 30 apart; they overlap without harm because the text is centred in each.
    int y = h / 8 + headingPx * 3;
    // An empty text splits into no lines, which is how a slide with only a heading is made.
    for (const std::string& line : Split(text, '|')) {
        CheckFits(p.font(), QString::fromStdString(line), w - 40, where);
        p.drawText(QRect(20, y, w - 40, px * 2), Qt::AlignHCenter | Qt::AlignVCenter, QString::fromStdString(line));
        y += px * 3 / 2;
    }
    return img;
}

// Takes the whole file into memory and hands it to WriteFile unchanged, which also creates the
// target folder. When the source cannot be read, no target is written.
void CopySound(const fs::path& from, const fs::path& to)
{
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        Fail("cannot read " + from.string());
        return;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    WriteFile(to, ss.str());
}

// Option buttons stacked: for option n, its normal cell at y (n - 1) x 2 (h + 1) and its
// current cell h + 1 below.
QImage OptionStrip(const std::vector<std::string>& labels, int w, int h)
{
    // Each label takes two cells, and each cell has one spare row below it: three labels with h =
    // 36 make a strip 222 pixels high. The button lists compute their source offsets from the same
    // h + 1 step.
    QImage img(w, int(labels.size()) * 2 * (h + 1), QImage::Format_RGB32);
    img.fill(QColor(189, 189, 189));
    QPainter p(&img);
    for (size_t n = 0; n < labels.size(); ++n)
        for (int cell = 0; cell < 2; ++cell) {
            // With h = 36 the second option (n = 1) has its normal cell at y 74 and its current
            // cell at y 111.
            const int y = int(n) * 2 * (h + 1) + cell * (h + 1);
            p.fillRect(0, y, w, h, cell ? QColor(40, 70, 150) : QColor(220, 220, 220));
            p.setPen(cell ? QColor(255, 255, 255) : QColor(30, 30, 30));
            // A one-pixel outline covers one pixel more than the size given, hence w - 1 and h - 1
            // to stay inside the cell.
            p.drawRect(0, y, w - 1, h - 1);
            p.setFont(Font(13, cell == 1));
            // A label longer than the button takes a second line; more do not fit.
            const QString label = QString::fromStdString(std::to_string(n + 1) + ". " + labels[n]);
            const QRect box(6, y, w - 12, h);
            // Uses the painter's current font, so it has to follow setFont. Both cells are
            // measured because the bold label of the current cell is usually wider and may wrap
            // where the normal one does not.
            const QRect needs =
                p.fontMetrics().boundingRect(box, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, label);
            if (needs.width() > box.width() || needs.height() > box.height())
                Fail("lecture button \"" + label.toStdString() + "\" does not fit its " + std::to_string(w) + " x " +
                     std::to_string(h) + " button");
            p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, label);
        }
    return img;
}

// The progress picture: an h x h button strip (cell 0 paused: a play sign; cell 1
// playing: a pause sign) and from x = h + 1 the bar, its empty row at y 0 and its full
// row at y h + 1.
QImage ProgressPicture(int w, int h)
{
    // For w = 384 and h = 16 this is 401 x 33: button cells at y 0 and 17, bar rows at the same
    // heights from x = 17. The spare column and row keep the grey fill and separate the parts.
    QImage img(h + 1 + w, 2 * h + 1, QImage::Format_RGB32);
    img.fill(QColor(189, 189, 189));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int cell = 0; cell < 2; ++cell) {
        const int y = cell * (h + 1);
        p.fillRect(0, y, h, h, QColor(220, 220, 220));
        p.setPen(QColor(60, 60, 60));
        p.drawRect(0, y, h - 1, h - 1);
        p.setBrush(QColor(20, 20, 20));
        // The sign is filled without an outline, which would make it larger. The pen is set again
        // at the start of the next cell.
        p.setPen(Qt::NoPen);
        if (cell == 0) {
            QPainterPath tri;
            tri.moveTo(h * 0.3, y + h * 0.2);
            tri.lineTo(h * 0.8, y + h * 0.5);
            tri.lineTo(h * 0.3, y + h * 0.8);
            tri.closeSubpath();
            p.drawPath(tri);
        } else {
            // With h = 16 the two bars are 3 pixels wide and 9 high, at x 4 and x 9. The added 1
            // keeps them visible when the rounded width would be 0.
            p.fillRect(int(h * 0.25), y + int(h * 0.2), int(h * 0.18) + 1, int(h * 0.6), QColor(20, 20, 20));
            p.fillRect(int(h * 0.57), y + int(h * 0.2), int(h * 0.18) + 1, int(h * 0.6), QColor(20, 20, 20));
        }
    }
    p.fillRect(h + 1, 0, w, h, QColor(90, 90, 100));
    p.fillRect(h + 1, h + 1, w, h, QColor(70, 130, 230));
    return img;
}

void WriteAreaMap(const fs::path& path, int w, int h, const std::vector<std::vector<std::string>>& areas)
{
    // One byte a pixel, with 255 for points outside all areas, so an area numbered 255 could not
    // be told from the background.
    std::vector<uint8_t> pixels(size_t(w) * size_t(h), 255);
    for (const auto& a : areas) {
        const int n = std::atoi(a[1].c_str()), x = std::atoi(a[2].c_str()), y = std::atoi(a[3].c_str());
        const int aw = std::atoi(a[4].c_str()), ah = std::atoi(a[5].c_str());
        // The parts of an area beyond the right or bottom edge are cut off. Where areas overlap,
        // the later row wins.
        for (int j = y; j < y + ah && j < h; ++j)
            for (int i = x; i < x + aw && i < w; ++i)
                pixels[size_t(j) * size_t(w) + size_t(i)] = uint8_t(n);
    }
    solar_pictures::Indexed map;
    map.width = w;
    map.height = h;
    map.pixels = pixels;
    for (uint32_t i = 0; i < 256; ++i)   // a grey ramp: the values are area numbers
        map.palette[i] = i << 16 | i << 8 | i;
    const std::vector<uint8_t> b = solar_pictures::BmpBytes(map);
    WriteFile(path, std::string(b.begin(), b.end()));
}

void BuildAbout(const fs::path& src, const fs::path& media)
{
    const auto rows = ReadRows(src / "about.tsv");
    std::vector<std::vector<std::string>> areas;
    // Keyed by slide number: the file may list slides in any order, and a repeated number replaces
    // the earlier row.
    std::map<int, std::vector<std::string>> slides;
    for (const auto& r : rows) {
        // A slide row holds the kind, number, heading and text; an area row the kind, number, x,
        // y, width, height, title and text. Since Split drops a final empty field, a slide without
        // text is rejected here.
        if (r.size() >= 4 && r[0] == "slide")
            slides[std::atoi(r[1].c_str())] = r;
        else if (r.size() >= 8 && r[0] == "area")
            areas.push_back(r);
        else
            Fail("about.tsv: a row that is neither a slide nor an area");
    }
    // Counts distinct numbers, so a repeated slide number shows up as one too few.
    if (slides.size() != 8)
        Fail("about.tsv: eight slides are needed");
    for (const auto& [n, r] : slides) {
        // The last slide's areas stand where its text would: its line goes under them.
        QImage img = Slide(640, 480, unsigned(n + 1), r[2], n == 7 ? "" : r[3], 36, "About slide " + std::to_string(n));
        if (n == 7) {
            QPainter p(&img);
            int bottom = 0;
            for (const auto& a : areas) {
                const QRect box(std::atoi(a[2].c_str()), std::atoi(a[3].c_str()), std::atoi(a[4].c_str()),
                                std::atoi(a[5].c_str()));
                p.fillRect(box, QColor(30, 50, 110));
                p.setPen(QColor(255, 220, 120));
                p.drawRect(box.adjusted(0, 0, -1, -1));
                p.setFont(Font(17, true));
                p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(a[6]));
                // QRect::bottom() is the last row inside the box, so 1 is added to get the first
                // free row below the lowest area.
                bottom = std::max(bottom, box.bottom() + 1);
            }
            // The instruction, in the slides' text font, centred under the areas.
            const QFont font = Font(36 * 5 / 9, false);
            p.setFont(font);
            p.setPen(QColor(230, 235, 255));
            const int px = 36 * 5 / 9;
            int y = bottom + px / 2;
            for (const std::string& line : Split(r[3], '|')) {
                CheckFits(font, QString::fromStdString(line), 640 - 40, "About slide 7");
                // Each line needs a box of 40 pixels that ends at or above y 420. With areas
                // ending at 350, the first line starts at 360 and ends at 400; a second would
                // start at 390, end at 430 and be reported.
                if (y + px * 2 > 420)
                    Fail("About slide 7: its text runs into the >> button");
                p.drawText(QRect(20, y, 600, px * 2), Qt::AlignHCenter | Qt::AlignVCenter, QString::fromStdString(line));
                y += px * 3 / 2;
            }
        }
        WritePic(media / "About" / ("About" + std::to_string(n) + ".pic"), img);
    }
    // Made from the same rows and at the same size as the boxes drawn on slide 7, so the hot spots
    // lie exactly under the visible areas.
    WriteAreaMap(media / "About" / "Areas.bmp", 640, 480, areas);
    std::string text;
    int next = 0;
    for (const auto& a : areas) {
        // The text file carries no numbers: a record is found by its place alone, so the number
        // painted into the map must equal the row's position. Each record is a title line, a text
        // line and a blank line.
        if (std::atoi(a[1].c_str()) != next++)
            Fail("about.tsv: areas must be numbered 0, 1, 2 ... in order");
        text += a[6] + "\r\n" + a[7] + "\r\n\r\n";
    }
    WriteFile(media / "About" / "About.txt", text);
}

void BuildLectures(const fs::path& src, const fs::path& media)
{
    struct SlideRow {
        int entry;
        std::string label, heading, text, sound;
    };
    // Lectures are built in the order of their numbers, while the slides of one lecture keep the
    // order of the file.
    std::map<int, std::vector<SlideRow>> lectures;
    for (const auto& r : ReadRows(src / "lectures.tsv")) {
        if (r.size() < 5) {
            Fail("lectures.tsv: a row of fewer than five fields");
            continue;
        }
        // The sixth field, the sound, is optional; a row without it gets an empty name, which
        // selects a silent slide below.
        lectures[std::atoi(r[0].c_str())].push_back({std::atoi(r[1].c_str()), r[2], r[3], r[4], r.size() > 5 ? r[5] : ""});
    }
    const fs::path root = media / "Lectures";
    WritePic(root / "Fwm_cntr.pic", ProgressPicture(384, 16));
    for (const auto& [n, slides] : lectures) {
        const std::string dir = "Lect" + std::to_string(n);
        // The colon-separated form of the folder the files are written to; it must follow any
        // change to root or dir, or the script would name files that are not there.
        const std::string virt = "Media:Lectures:" + dir + ":";
        std::string script = "# Lecture " + std::to_string(n) + ": entries of slides (ENTRY n next).\n";
        std::vector<std::string> labels;
        // Entry numbers must start at 1, since only a change from this 0 opens the first entry. k
        // counts slides through the whole lecture and does not restart with an entry.
        int entry = 0, k = 0;
        for (const SlideRow& s : slides) {
            // Rows of one entry have to stand together: a number that comes back later would open
            // the entry a second time and add another button. The label is taken from the entry's
            // first row, and those of its other rows are ignored.
            if (s.entry != entry) {
                entry = s.entry;
                labels.push_back(s.label);
                // Each entry goes on with the next; the last one stops.
                const bool last = s.entry == slides.back().entry;
                // The next entry is taken to be the number plus one, so entries must be numbered
                // without gaps. Rows with entries 1, 1, 2, 3 give the pairs 1 to 2, 2 to 3 and 3
                // to 0.
                script += "ENTRY\t" + std::to_string(entry) + "\t" + (last ? "0" : std::to_string(entry + 1)) + "\n";
            }
            // k is raised here, before the seed and the message below use it. The third slide of
            // lecture 2 is s3.pic with seed 203.
            const std::string pic = "s" + std::to_string(++k) + ".pic";
            WritePic(root / dir / pic, Slide(400, 400, unsigned(n * 100 + k), s.heading, s.text, 26,
                                             "lecture " + std::to_string(n) + " slide " + std::to_string(k)));
            if (!s.sound.empty()) {
                CopySound(src / "sounds" / s.sound, root / dir / s.sound);
                script += "PSND\t" + virt + pic + "\t" + virt + s.sound + "\n";
            } else {
                script += "PICT\t" + virt + pic + "\t6000\n";
            }
        }
        WriteFile(root / dir / "Script.txt", script);
        WritePic(root / dir / "Buttons.pic", OptionStrip(labels, 142, 36));
        std::string buttons = "OPTIONS_MEDIA\t" + virt + "Buttons.pic\n";
        // The fields after the number are the button's place and size, then its offset in the
        // strip. For i = 2 the button is at y 104 and its cells start at 2 x 2 x 37 = 148, where
        // 37 is the button height plus OptionStrip's spare row. A new height must be changed in
        // both places.
        for (size_t i = 0; i < labels.size(); ++i)
            buttons += "OPTION\t" + std::to_string(i + 1) + "\t8\t" + std::to_string(16 + 44 * int(i)) + "\t142\t36\t0\t" +
                       std::to_string(int(i) * 2 * 37) + "\n";
        WriteFile(root / ("Lect_" + std::to_string(n) + ".txt"), buttons);
    }
}

void BuildStart(const fs::path& src, const fs::path& media)
{
    const fs::path root = media / "Start";
    WritePic(root / "Logo.pic", Slide(640, 480, 77, "Nimbolux 3", "A desktop planetarium", 48));
    CopySound(src / "sounds" / "logo.wav", root / "TWWLOGO.WAV");
    WriteFile(root / "Logo.txt", "PSND\tMedia:Start:Logo.pic\tMedia:Start:TWWLOGO.WAV\n");

    // The start screen: a background with room for the play area, three topics.
    QImage back = Slide(640, 480, 78, "Nimbolux 3", "", 40);
    {
        // The inner block ends this painter before WritePic reads the picture.
        QPainter p(&back);
        p.fillRect(0, 70, 640, 410, QColor(189, 189, 189));
        p.setPen(QColor(0, 0, 0));
        p.setFont(Font(12, false));
        p.drawText(QRect(48, 455, 300, 20), Qt::AlignVCenter | Qt::AlignLeft, "Show this screen at start-up");
    }
    WritePic(root / "Main_11.pic", back);
    CopySound(src / "sounds" / "start.wav", root / "start.wav");
    // The topics, their slides and the script that shows them (start.tsv).
    std::vector<std::string> labels;
    std::string script;
    for (const auto& r : ReadRows(src / "start.tsv")) {
        if (r.size() < 3) {
            Fail("start.tsv: a row of fewer than three fields");
            continue;
        }
        // Added first, so that the size of the list is the topic's number, counted from 1. A row
        // skipped above uses up no number.
        labels.push_back(r[0]);
        const std::string n = std::to_string(labels.size());
        WritePic(root / ("s" + n + ".pic"), Slide(480, 360, unsigned(80 + labels.size()), r[1], r[2], 30));
        // The 0 means that no entry follows: each topic stops at its end, unlike the chained
        // entries of a lecture.
        script += "ENTRY\t" + n + "\t0\n";
        // Only the first topic is given the sound copied above; the others are shown as silent
        // pictures.
        script += labels.size() == 1 ? "PSND\tMedia:Start:s1.pic\tMedia:Start:start.wav\n"
                                     : "PICT\tMedia:Start:s" + n + ".pic\t6000\n";
    }
    if (labels.size() != 3)
        Fail("start.tsv: the start screen has room for three topics");
    WritePic(root / "StartBut.pic", OptionStrip(labels, 140, 36));
    std::string buttons = "OPTIONS_MEDIA\tMedia:Start:StartBut.pic\n";
    // Same layout as the lecture buttons with another origin: three topics stand at y 90, 134 and
    // 178.
    for (size_t i = 0; i < labels.size(); ++i)
        buttons += "OPTION\t" + std::to_string(i + 1) + "\t490\t" + std::to_string(90 + 44 * int(i)) +
                   "\t140\t36\t0\t" + std::to_string(int(i) * 2 * 37) + "\n";
    WriteFile(root / "StartBut.txt", buttons);
    WriteFile(root / "Start.txt", script);
    // Button and bar together are 16 + 464 = 480 pixels, the width of the topic slides; the
    // lectures' 16 + 384 matches their 400 in the same way. The picture itself is one column wider
    // for the gap.
    WritePic(root / "Fwm_cntr.pic", ProgressPicture(464, 16));
}

// A planet going once round its star, 48 frames at 12 a second, with a spoken sound
// track (made with the speech synthesiser).
void BuildMovies(const fs::path& media, const std::string& synthesiser)
{
    const int w = 160, h = 120, frames = 48;
    MovieSound sound;
    // The speech file and the movies do not pass through WriteFile, so their folder has to be made
    // here.
    fs::create_directories(media / "Movies");
    // Spoken once, before the loop, so both movies carry the same samples and rate. Without a
    // sound track neither movie is made.
    if (!SpeakToSamples(synthesiser, "A planet goes round its star, fastest when it is nearest.",
                        media / "Movies" / "Orbit.speech.wav", sound.samples, sound.rate)) {
        Fail("the sample movie's sound track cannot be made");
        return;
    }
    for (const char* name : {"Orbit.mov", "Orbit.avi"}) {
        const fs::path path = media / "Movies" / name;
        MovieWriter writer;
        std::string why;
        if (!writer.Open(path.string(), w, h, 12, &why, &sound)) {
            Fail(path.string() + ": " + why);
            return;
        }
        for (int f = 0; f < frames; ++f) {
            QImage img(w, h, QImage::Format_RGB888);
            QPainter p(&img);
            // The seed is the same for every frame, which keeps the stars still while the planet
            // moves.
            PaintSky(p, w, h, 5);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QColor(80, 80, 120));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(w / 2.0, h / 2.0), 60, 40);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 210, 90));
            p.drawEllipse(QPointF(w / 2.0, h / 2.0), 10, 10);
            // The product is a double before the division, so no fraction is lost. Frame 12 is a
            // quarter turn, with the planet at (80, 100), below the star because y grows
            // downwards. Frame 47 stops one step short of the start, so a repeated showing has no
            // doubled frame.
            const double a = 2 * kPi * f / frames;
            p.setBrush(QColor(90, 150, 255));
            p.drawEllipse(QPointF(w / 2.0 + 60 * std::cos(a), h / 2.0 + 40 * std::sin(a)), 5, 5);
            // Drawing must be finished before the scan lines are read.
            p.end();
            std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
            for (int y = 0; y < h; ++y)
                std::memcpy(rgb.data() + size_t(y) * w * 3, img.constScanLine(y), size_t(w) * 3);
            // A frame that cannot be added ends the whole builder, so a failure in the first movie
            // leaves the second unmade; a failed Close is reported and the loop goes on.
            if (!writer.Add(rgb.data(), &why)) {
                Fail(path.string() + ": " + why);
                return;
            }
        }
        if (!writer.Close(&why))
            Fail(path.string() + ": " + why);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: nx_build_players <data/players> <data folder> [speech synthesiser]\n");
        return 2;
    }
    // Qt picks its platform when the application object is created, so this must come first. The
    // offscreen platform lets the tool run on a machine without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Not used by name, but fonts and text drawing need a live application object, so it must
    // exist before the first builder runs.
    QGuiApplication app(argc, argv);
    const fs::path src = argv[1], media = fs::path(argv[2]) / "MEDIA";
    BuildAbout(src, media);
    BuildLectures(src, media);
    BuildStart(src, media);
    BuildMovies(media, argc == 4 ? argv[3] : "espeak-ng");
    return g_ok ? 0 : 1;
}
