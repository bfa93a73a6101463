// Builds the sample guided tours into the data tree:
//   nx_build_tours <tour sources> <data folder> [speech synthesiser]
// copies every .gtr file of the sources to MEDIA/Tours, speaks the caption of every
// frame that plays a commentary ("LOAD WAVE MEDIA:Tours:<name>.wav;") into that file with
// the speech synthesiser (espeak-ng), and writes the pictures the tours lay over the sky
// (Sun.pic, Orion.pic: grey pictures, synthesised) and the settings each tour starts
// from (Solar.nx3, Winter.nx3).
#include "document/defaultsettings.h"
#include "document/docstate.h"
#include "document/preferences.h"
#include "framework/constants.h"
#include "platform/core_atomicfile.h"
#include "tools/lib/jpegwriter.h"
#include "tools/lib/speech.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {


bool Write(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    if (const int error = NXReplaceFile(path.string(), bytes.data(), bytes.size())) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), std::strerror(error));
        return false;
    }
    return true;
}

bool WriteGrey(const fs::path& path, const std::vector<uint8_t>& grey, int w, int h)
{
    std::vector<uint8_t> jpeg;
    std::string why;
    if (!EncodeGreyJpeg(grey, w, h, 92, jpeg, &why)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), why.c_str());
        return false;
    }
    return Write(path, jpeg);
}

// The Sun: a limb-darkened disc with a faint corona, 96 x 96.
std::vector<uint8_t> RenderSun(int size)
{
    std::vector<uint8_t> g(size_t(size) * size);
    const double c = (size - 1) / 2.0, r = size * 0.3;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - c, y - c);
            double v;
            if (d <= r) {
                const double mu = std::sqrt(1 - (d / r) * (d / r));
                v = 255 * (0.4 + 0.6 * mu);
            } else {
                const double a = std::atan2(y - c, x - c);
                const double rays = 0.6 + 0.4 * std::cos(8 * a);
                v = 140 * rays * std::exp(-(d - r) / (size * 0.08));
            }
            g[size_t(y) * size + x] = uint8_t(std::lround(std::fmin(255, std::fmax(0, v))));
        }
    return g;
}

void Dot(std::vector<uint8_t>& g, int size, double x, double y, double radius)
{
    for (int j = int(y - radius - 1); j <= int(y + radius + 1); ++j)
        for (int i = int(x - radius - 1); i <= int(x + radius + 1); ++i) {
            if (i < 0 || j < 0 || i >= size || j >= size)
                continue;
            const double d = std::hypot(i - x, j - y);
            const double v = 255 * std::fmax(0, std::fmin(1, radius + 0.5 - d));
            uint8_t& p = g[size_t(j) * size + i];
            p = uint8_t(std::fmax(p, v));
        }
}

void Line(std::vector<uint8_t>& g, int size, double x0, double y0, double x1, double y1)
{
    const int n = int(std::hypot(x1 - x0, y1 - y0) * 2) + 1;
    for (int k = 0; k <= n; ++k) {
        const double t = double(k) / n;
        const int x = int(std::lround(x0 + t * (x1 - x0))), y = int(std::lround(y0 + t * (y1 - y0)));
        if (x >= 0 && y >= 0 && x < size && y < size) {
            uint8_t& p = g[size_t(y) * size + x];
            p = uint8_t(std::max<int>(p, 90));
        }
    }
}

// Orion as a figure: the bright stars (position in the picture, radius) joined by
// lines, on black (black adds nothing to the sky), 128 x 128.
std::vector<uint8_t> RenderOrion(int size)
{
    std::vector<uint8_t> g(size_t(size) * size);
    struct Star { double x, y, r; };
    const Star s[] = {
        {40, 22, 3.5},   // 0 Betelgeuse
        {86, 28, 2.5},   // 1 Bellatrix
        {56, 66, 2.0},   // 2 Alnitak
        {64, 63, 2.0},   // 3 Alnilam
        {72, 60, 2.0},   // 4 Mintaka
        {46, 108, 2.5},  // 5 Saiph
        {92, 104, 3.5},  // 6 Rigel
        {62, 12, 1.5},   // 7 Meissa
    };
    const int lines[][2] = {{0, 1}, {0, 2}, {1, 4}, {2, 3}, {3, 4}, {2, 5}, {4, 6}, {0, 7}, {1, 7}};
    for (const auto& l : lines)
        Line(g, size, s[l[0]].x, s[l[0]].y, s[l[1]].x, s[l[1]].y);
    for (const Star& star : s)
        Dot(g, size, star.x, star.y, star.r);
    return g;
}

// A settings file for a tour's start: the built-in settings at the home place, the
// time (Julian day and day fraction) and the direction (right ascension, declination in
// radians).
bool WriteSettings(const fs::path& path, int32_t jd, double fraction, double ra, double dec, bool bodyTour = false)
{
    DocumentState d;
    d.InitNewDocument();
    const std::vector<uint8_t> defaults = BuiltInDefaultSettings();
    if (!d.LoadSettingsBytes(defaults.data(), defaults.size(), "Default.NX3").Ok()) {
        std::fprintf(stderr, "%s: the built-in settings do not load\n", path.c_str());
        return false;
    }
    // A tour of the bodies shows them wherever they stand, no ground in front of them,
    // and Jupiter's four large moons (Io to Callisto) as discs.
    if (bodyTour) {
        d.m_display.m_localGuidesOn = 0;
        for (int moon = 13; moon <= 16; ++moon)
            d.m_display.m_bodyDisplayMode[moon] = 2;
    }
    // Nothing centred: the tours' centre-on statements count from none (0, -1).
    d.m_centerOn[0] = OBJ_NONE;
    d.m_centerOn[1] = -1;
    d.m_jd = jd;
    d.m_dayFraction = fraction;
    d.RecomputeState();
    // The direction as the view keeps it: azimuth and altitude over the horizon.
    d.SetDirectionRaDec(ra, dec);
    d.RecomputeState();
    double azimuth, altitude;
    d.GetDirectionAzmAlt(azimuth, altitude);
    d.m_azmAltEntry = 1;
    return Write(path, d.SaveSettingsBytes());
}

// A frame's commentary: the caption it shows and the sound file it plays.
struct Commentary {
    std::string caption;
    std::string file;
};

// The frames of a tour that play a commentary in MEDIA:Tours. A frame is the lines from
// "{" to "}"; its caption is its first quoted line. A file name must be a plain name
// with ".wav", so that the sound stays in the tours' folder.
std::vector<Commentary> Commentaries(const std::string& tour, std::string& error)
{
    static const std::string kStatement = "LOAD WAVE MEDIA:Tours:";
    std::vector<Commentary> out;
    Commentary frame;
    bool inFrame = false;
    size_t at = 0;
    while (at < tour.size()) {
        size_t end = tour.find('\n', at);
        if (end == std::string::npos)
            end = tour.size();
        std::string line = tour.substr(at, end - at);
        at = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line == "{") {
            inFrame = true;
            frame = {};
        } else if (line == "}") {
            if (inFrame && !frame.file.empty()) {
                if (frame.caption.empty()) {
                    error = frame.file + " belongs to a frame without a caption";
                    return {};
                }
                out.push_back(frame);
            }
            inFrame = false;
        } else if (inFrame && frame.caption.empty() && line.size() >= 2 && line.front() == '"' && line.back() == '"') {
            frame.caption = line.substr(1, line.size() - 2);
        } else if (inFrame && line.rfind(kStatement, 0) == 0 && line.back() == ';') {
            const std::string name = line.substr(kStatement.size(), line.size() - kStatement.size() - 1);
            static const char kPlain[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
            const bool plain = name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0 &&
                               name.find_first_not_of(kPlain) == name.size() - 4;
            if (!plain) {
                error = "\"" + line + "\" does not name a plain .wav file";
                return {};
            }
            frame.file = name;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: nx_build_tours <tour sources> <data folder> [speech synthesiser]\n");
        return 2;
    }
    const std::string synthesiser = argc == 4 ? argv[3] : "espeak-ng";
    const fs::path source(argv[1]);
    const fs::path tours = fs::path(argv[2]) / "MEDIA" / "Tours";
    std::error_code ec;
    fs::create_directories(tours, ec);
    for (const auto& entry : fs::directory_iterator(source, ec)) {
        if (entry.path().extension() != ".gtr")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!Write(tours / entry.path().filename(), bytes))
            return 1;
        std::string error;
        const std::vector<Commentary> spoken = Commentaries(std::string(bytes.begin(), bytes.end()), error);
        if (!error.empty()) {
            std::fprintf(stderr, "%s: %s\n", entry.path().c_str(), error.c_str());
            return 1;
        }
        for (const Commentary& c : spoken)
            if (!SpeakToWaveFile(synthesiser, c.caption, tours / c.file))
                return 1;
    }
    if (!WriteGrey(tours / "Sun.pic", RenderSun(96), 96, 96) ||
        !WriteGrey(tours / "Orion.pic", RenderOrion(128), 128, 128))
        return 1;
    // Both tours start on 2027 January 15 at 21:00 UT (JD 2461421.375: Julian days begin at
    // noon), deep in the night at the home place, the Sun 40 degrees below the horizon: the
    // winter tour looking at Orion's belt, the solar tour at Leo, where Mars and Jupiter
    // rise. That evening and two days on, the Moon, Mars, Jupiter and Saturn all stand above
    // the horizon, far enough apart that each fills the middle of the view alone.
    const double orionRa = 5.6 * kPi / 12, orionDec = -1.2 * kPi / 180;
    if (!WriteSettings(tours / "Winter.nx3", 2461421, 0.375, orionRa, orionDec) ||
        !WriteSettings(tours / "Solar.nx3", 2461421, 0.375, 10.3 * kPi / 12, 12.5 * kPi / 180, true))
        return 1;
    return 0;
}
