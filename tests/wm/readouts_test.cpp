// Text on the recorders' strips as a user reads it at 1920 x 1080, and the keyboard while a
// movie is recorded: the command recorder's caption box writes its text at the size of the
// dialogs' text (not a few rows high) and wraps a long caption at its width, its frame
// counter keeps its digits apart inside the counter's box; after Record in the movie recorder the arrow keys turn the sky, and the
// frames they cause are written.
#include "wm_session.h"

#include <algorithm>

using namespace nxwm;

namespace {

// Dark marks (text) on a light ground (a box's white or the strip's grey).
bool Ink(uint32_t v)
{
    return int(v >> 16 & 0xFF) + int(v >> 8 & 0xFF) + int(v & 0xFF) < 3 * 0x60;
}

struct InkSpan {
    int firstRow = -1, lastRow = -1, firstColumn = -1, lastColumn = -1;
    int runs = 0;   // runs of columns holding ink, apart by blank columns
    int Height() const { return firstRow < 0 ? 0 : lastRow - firstRow + 1; }
};

// The ink of a picture, over its columns [from, to).
InkSpan InkOf(const Picture& p, int from = 0, int to = -1)
{
    InkSpan s;
    to = to < 0 ? p.width : std::min(to, p.width);
    bool before = false;
    for (int x = std::max(0, from); x < to; ++x) {
        bool column = false;
        for (int y = 0; y < p.height; ++y) {
            if (!Ink(p.pixels[size_t(y) * p.width + x]))
                continue;
            column = true;
            s.firstRow = s.firstRow < 0 ? y : std::min(s.firstRow, y);
            s.lastRow = std::max(s.lastRow, y);
        }
        if (column) {
            s.firstColumn = s.firstColumn < 0 ? x : s.firstColumn;
            s.lastColumn = x;
            s.runs += before ? 0 : 1;
        }
        before = column;
    }
    return s;
}

// The command recorder's strip: a window of the program 62 pixels high across the screen.
std::optional<Window> RecorderStrip(Session& s) { return CommandRecorderStrip(s, 60); }

}  // namespace

TEST(WindowManager, TheCommandRecordersCaptionAndCounterReadAtTheDialogsSize)
{
    Session s("nx-wm-readouts-");
    ASSERT_EQ(s.Start(), "");
    s.Key("ctrl+alt+shift+r");
    NX_TAKE_WINDOW(strip, RecorderStrip(s));
    s.Settle();
    // The strip's own one-pixel border lies inside the window.
    const int x0 = strip.client.x + 1, y0 = strip.client.y + 1;

    // The caption box (3, 24) - (386, 58): a line with ascenders and descenders.
    s.Click(x0 + 100, y0 + 40);
    s.Type("Jupiter quickly");
    // The typed letters may be drawn a while after the keys went in.
    Picture box;
    s.WaitFor(
        [&] {
            box = s.CaptureSteady({x0 + 3, y0 + 24, 300, 34});
            const InkSpan ink = InkOf(box);
            return ink.Height() > 0 && InkOf(box, ink.firstColumn, ink.lastColumn - 3).Height() >= 10;
        },
        milliseconds(60000));
    const InkSpan all = InkOf(box);
    ASSERT_GT(all.Height(), 0) << "the typed text shows in the caption box";
    // The caret stands after the text: the letters are measured without the last columns.
    const InkSpan letters = InkOf(box, all.firstColumn, all.lastColumn - 3);
    // From the tops of J, k and l to the tails of p, q and y: 10 rows, as in the dialogs'
    // text; a face a few rows smaller is not read at a glance.
    EXPECT_GE(letters.Height(), 10) << "the caption's letters span " << letters.Height() << " rows";
    s.Keep(box, "caption");

    // The frame counter (523, 6) - (561, 22) shows "00:00" from the start; the Open button
    // begins at 558 and covers the counter's last columns.
    Picture counter;
    s.WaitFor([&] { return InkOf(counter = s.CaptureSteady({x0 + 523, y0 + 6, 558 - 523, 16})).runs > 0; },
              milliseconds(60000));
    const InkSpan digits = InkOf(counter);
    EXPECT_EQ(digits.runs, 5) << "0, 0, the colon, 0 and 0 apart, each a run of columns";
    EXPECT_GE(digits.firstColumn, 1) << "the text inside its box";
    EXPECT_LE(digits.lastColumn, counter.width - 2) << "the text inside its box";
    EXPECT_GE(digits.Height(), 7) << "digits of the dialogs' size";
    s.Keep(counter, "counter");
}

namespace {

// The bands of rows holding ink, apart by blank rows: the lines of text a picture shows.
int InkLines(const Picture& p)
{
    int lines = 0;
    bool before = false;
    for (int y = 0; y < p.height; ++y) {
        bool row = false;
        for (int x = 0; x < p.width && !row; ++x)
            row = Ink(p.pixels[size_t(y) * p.width + x]);
        lines += row && !before ? 1 : 0;
        before = row;
    }
    return lines;
}

}  // namespace

// A caption longer than the box is wide wraps at a word onto the box's next line, rather
// than running on past the box's right edge on one line.
TEST(WindowManager, TheCommandRecordersCaptionWrapsALongCaptionAtTheBoxsWidth)
{
    Session s("nx-wm-captionwrap-");
    ASSERT_EQ(s.Start(), "");
    s.Key("ctrl+alt+shift+r");
    NX_TAKE_WINDOW(strip, RecorderStrip(s));
    s.Settle();
    const int x0 = strip.client.x + 1, y0 = strip.client.y + 1;
    // The caption box (3, 24) - (386, 58), its vertical scroll bar at the right.
    s.Click(x0 + 100, y0 + 40);
    s.Type("The planets wander along the ecliptic, and the Moon passes each of them once a month.");
    Picture box;
    s.WaitFor([&] { return InkLines(box = s.CaptureSteady({x0 + 4, y0 + 25, 383 - 2 - 18, 32})) >= 2; },
              milliseconds(60000));
    s.Keep(box, "caption-wrapped");
    EXPECT_EQ(InkLines(box), 2) << "the caption is not on two lines of the box";
}

TEST(WindowManager, AfterRecordTheArrowKeysTurnTheSkyAndTheFramesAreWritten)
{
    Session s("nx-wm-moviekeys-");
    ASSERT_EQ(s.Start(), "");
    NX_TAKE_WINDOW(main, s.Main());
    s.Key("ctrl+m");
    ASSERT_TRUE(s.WaitForWindow("Save As")) << "the recorder asks for its movie file";
    s.Settle();
    const fs::path movie = s.Dir() / "keys.avi";
    s.Type(movie.string());
    s.Key("Return");
    ASSERT_TRUE(s.WaitUntilGone("Save As"));
    NX_TAKE_WINDOW(recorder, s.Find("Movie recorder"));
    s.Settle();

    const auto [recordX, recordY] = TemplateControlCentre(142, 32780);
    const auto [stopX, stopY] = TemplateControlCentre(142, 32783);
    ASSERT_GE(recordX, 0);
    ASSERT_GE(stopX, 0);
    s.Click(recorder.client.x + recordX, recorder.client.y + recordY);
    s.Settle();

    // A part of the sky right of the capture rectangle, clear of the recorder's windows.
    const Rect sky{main.client.x + main.client.w / 2 + 200, main.client.y + 300, 400, 300};
    const Picture before = s.CaptureSteady(sky);
    s.Key("Left Left Left");
    const bool turned = s.WaitFor([&] { return s.Capture(sky).pixels != before.pixels; }, milliseconds(60000));
    EXPECT_TRUE(turned) << "the arrow keys reach the sky while the recording runs";
    s.Settle();

    // Stop keeps the movie only when frames were written to it.
    NX_TAKE_WINDOW(recorderNow, s.Find("Movie recorder"));
    s.Click(recorderNow.client.x + stopX, recorderNow.client.y + stopY);
    s.WaitFor([&] { return fs::exists(movie) && fs::file_size(movie) > 0; }, milliseconds(60000));
    s.Settle();
    ASSERT_TRUE(fs::exists(movie)) << "frames were recorded";
    EXPECT_GT(fs::file_size(movie), 4096u);
}
