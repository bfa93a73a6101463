// Builds the Sky Diary's files:
//   nx_build_skydiary <data folder> <source folder>
// writes CATALOGS/meteor.ctl (64-character shower records) from meteor_showers.tsv,
// CATALOGS/SkyDiary.txt (the descriptions, checked block by block) and the event
// pictures MEDIA/SkyDiary/*.pic and the night diagram's Moon0.bmp to Moon3.bmp, drawn
// here, and CATALOGS/constellations.ctl (the
// candidate constellations of the month, checked);
//   nx_build_skydiary --stars <data folder>
// writes CATALOGS/stars.ctl, the objects whose close approaches by the Moon and the planets
// the diary looks for: the star-layer ids of the stars brighter than magnitude 3.5 and then
// the deep-sky layer ids of the Messier objects, each within 15 degrees of the ecliptic
// (the Moon and the planets pass no farther from it than about 9 degrees, and an approach
// is listed up to 5 degrees), as 7-character fields, each section ended by -1.
#include "sky/deepsky_file.h"
#include "framework/constants.h"
#include "sky/stars_file.h"
#include <algorithm>
#include "tools/lib/jpegwriter.h"
#include <map>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {


bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

bool Fail(const std::string& why)
{
    std::fprintf(stderr, "nx_build_skydiary: %s\n", why.c_str());
    return false;
}

// meteor_showers.tsv: name, parent body, maximum day and month, first day and month,
// last day and month, rate (negative: variable), radiant RA hours and minutes, Dec.
bool BuildMeteorFile(const std::string& source, const std::string& target)
{
    std::ifstream in(source);
    if (!in)
        return Fail("cannot read " + source);
    std::string line, records;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string cell; std::getline(ss, cell, '\t');)
            f.push_back(cell);
        if (f.size() != 12)
            return Fail(source + ":" + std::to_string(lineNo) + ": 12 fields expected");
        int n[10];
        for (int i = 0; i < 10; ++i)
            n[i] = std::atoi(f[size_t(i + 2)].c_str());
        const bool days = n[0] >= 1 && n[0] <= 31 && n[2] >= 1 && n[2] <= 31 && n[4] >= 1 && n[4] <= 31;
        const bool months = n[1] >= 1 && n[1] <= 12 && n[3] >= 1 && n[3] <= 12 && n[5] >= 1 && n[5] <= 12;
        const bool radiant = n[7] >= 0 && n[7] < 24 && n[8] >= 0 && n[8] < 60 && n[9] >= -90 && n[9] <= 90;
        if (f[0].size() > 15 || f[1].size() > 26 || !days || !months || !radiant || n[6] < -99 || n[6] > 999)
            return Fail(source + ":" + std::to_string(lineNo) + ": a field does not fit its record");
        char r[80];
        std::snprintf(r, sizeof r, "%-15s%-26s%02d%02d%02d%02d%02d%02d%3d%2d%2d%+4d", f[0].c_str(), f[1].c_str(), n[0],
                      n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9]);
        if (std::string(r).size() != 64)
            return Fail(source + ":" + std::to_string(lineNo) + ": record is not 64 characters");
        records += r;
    }
    return WriteFile(target, records) || Fail("cannot write " + target);
}

// SkyDiary.txt: blocks of ten lines (a positive block number and nine text lines), then
// a terminator block numbered 0.
bool CheckDescriptions(const std::string& source, const std::string& target)
{
    std::ifstream in(source);
    if (!in)
        return Fail("cannot read " + source);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    if (lines.size() % 10 != 0)
        return Fail(source + ": not a whole number of ten-line blocks");
    for (size_t at = 0; at < lines.size(); at += 10) {
        const int block = std::atoi(lines[at].c_str());
        if (block <= 0 && at + 10 != lines.size())
            return Fail(source + ": a terminator before the last block");
        if (block > 0 && at + 10 == lines.size())
            return Fail(source + ": no terminator block");
    }
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    return WriteFile(target, text) || Fail("cannot write " + target);
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Ecliptic latitude (degrees) of a J2000 equatorial unit vector.
double EclipticLatitude(double x, double y, double z)
{
    (void)x;
    const double e = 23.4392911 * kPi / 180;
    return std::asin(std::clamp(z * std::cos(e) - y * std::sin(e), -1.0, 1.0)) * 180 / kPi;
}

constexpr double kApproachBand = 15.0;     // degrees from the ecliptic
constexpr int kBrightestClass = 55;        // (V + 2) x 10 below this: V below 3.5

bool BuildStarsFile(const std::string& data)
{
    const std::string stars = ReadWhole(data + "/CATALOGS/ST_RAM_3.DAT");
    std::vector<StarRecord> records;
    StarZoneEntry index[kStarZoneCount];
    std::string why;
    SalvageStarFile(reinterpret_cast<const uint8_t*>(stars.data()), stars.size(), kStarRecordSize, records, index, &why);
    if (!why.empty() || records.empty())
        return Fail("ST_RAM_3.DAT: " + (why.empty() ? std::string("no stars") : why));
    std::vector<int32_t> starIds;
    for (const StarRecord& r : records)
        if (r.number >= 0 && r.magClass < kBrightestClass &&
            std::fabs(EclipticLatitude(r.dir[0] / 32767.0, r.dir[1] / 32767.0, r.dir[2] / 32767.0)) <= kApproachBand)
            starIds.push_back(int32_t{r.number});   // by value: the record is packed

    const std::string deep = ReadWhole(data + "/CATALOGS/non_st_float.sph");
    if (deep.size() < size_t(kDeepSkyIndexSize) || (deep.size() - kDeepSkyIndexSize) % kDeepSkyRecordSize)
        return Fail("non_st_float.sph is missing or not a whole number of records");
    std::vector<std::pair<int, int32_t>> messier;  // Messier number, layer id
    for (size_t at = kDeepSkyIndexSize; at + kDeepSkyRecordSize <= deep.size(); at += kDeepSkyRecordSize) {
        DeepSkyRecord r;
        DecodeDeepSkyRecord(reinterpret_cast<const uint8_t*>(deep.data()) + at, r);
        if (r.messier == kDeepSkyNoMessier || r.number < 0 ||
            std::fabs(EclipticLatitude(r.dir[0], r.dir[1], r.dir[2])) > kApproachBand)
            continue;
        messier.push_back({r.messier, int32_t(uint32_t(r.subtype) << 16 | uint16_t(r.number))});
    }
    std::sort(starIds.begin(), starIds.end());
    std::sort(messier.begin(), messier.end());
    messier.erase(std::unique(messier.begin(), messier.end(),
                              [](const auto& a, const auto& b) { return a.first == b.first; }),
                  messier.end());
    std::string fields;
    auto add = [&](int32_t id) {
        char field[16];
        std::snprintf(field, sizeof field, "%7d", id);
        fields += field;
    };
    for (int32_t id : starIds)
        add(id);
    add(-1);
    for (const auto& m : messier)
        add(m.second);
    add(-1);
    std::printf("stars.ctl: %zu stars, %zu Messier objects\n", starIds.size(), messier.size());
    return WriteFile(data + "/CATALOGS/stars.ctl", fields) || Fail("cannot write stars.ctl");
}

// constellations.ctl: three-character constellation numbers 0-87.
bool CheckConstellations(const std::string& source, const std::string& target)
{
    std::ifstream in(source, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.empty() || text.size() % 3 != 0)
        return Fail(source + ": not a whole number of three-character fields");
    for (size_t at = 0; at < text.size(); at += 3) {
        const int k = std::atoi(text.substr(at, 3).c_str());
        if (k < 0 || k > 87 || text.substr(at, 3).find_first_not_of(" 0123456789") != std::string::npos)
            return Fail(source + ": field " + std::to_string(at / 3) + " is not a constellation number");
    }
    return WriteFile(target, text) || Fail("cannot write " + target);
}

// A small RGB canvas for the pictures.
struct Canvas {
    int w, h;
    std::vector<uint8_t> rgb;
    Canvas(int w, int h) : w(w), h(h), rgb(size_t(w) * h * 3) {}
    void Put(int x, int y, int r, int g, int b, double a = 1.0)
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
        p[0] = uint8_t(p[0] + (r - p[0]) * a);
        p[1] = uint8_t(p[1] + (g - p[1]) * a);
        p[2] = uint8_t(p[2] + (b - p[2]) * a);
    }
    // Night sky: a vertical gradient with scattered stars from a fixed seed.
    void Sky(unsigned seed, int stars)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                Put(x, y, 4, 8 + 20 * y / h, 30 + 50 * y / h);
        for (int i = 0; i < stars; ++i) {
            seed = seed * 1103515245u + 12345u;
            const int x = int((seed >> 8) % unsigned(w));
            seed = seed * 1103515245u + 12345u;
            const int y = int((seed >> 8) % unsigned(h));
            const int v = 120 + int((seed >> 20) % 135u);
            Put(x, y, v, v, v);
        }
    }
    void Disc(double cx, double cy, double radius, int r, int g, int b)
    {
        for (int y = int(cy - radius - 1); y <= int(cy + radius + 1); ++y)
            for (int x = int(cx - radius - 1); x <= int(cx + radius + 1); ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                if (d < radius + 0.5)
                    Put(x, y, r, g, b, std::fmin(1.0, radius + 0.5 - d));
            }
    }
    // A lit globe: the part of the disc facing the direction (lx, ly) bright.
    void LitDisc(double cx, double cy, double radius, double lx, double ly, int r, int g, int b)
    {
        for (int y = int(cy - radius); y <= int(cy + radius); ++y)
            for (int x = int(cx - radius); x <= int(cx + radius); ++x) {
                const double dx = (x + 0.5 - cx) / radius, dy = (y + 0.5 - cy) / radius;
                const double rr = dx * dx + dy * dy;
                if (rr > 1)
                    continue;
                const double z = std::sqrt(1 - rr);
                const double light = std::fmax(0.06, dx * lx + dy * ly + z * 0.0);
                Put(x, y, int(r * light), int(g * light), int(b * light));
            }
    }
    void Line(double x0, double y0, double x1, double y1, int r, int g, int b)
    {
        const int steps = int(std::fmax(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
        for (int i = 0; i <= steps; ++i)
            Put(int(x0 + (x1 - x0) * i / steps), int(y0 + (y1 - y0) * i / steps), r, g, b);
    }
    void Ellipse(double cx, double cy, double a, double b, int r, int g, int bl)
    {
        for (int i = 0; i < 720; ++i) {
            const double t = i * kPi / 360;
            Put(int(cx + a * std::cos(t)), int(cy + b * std::sin(t)), r, g, bl);
        }
    }
};

constexpr int kWidth = 328, kHeight = 150;  // the picture place of the Events page

// A 24-bit bottom-up bitmap file of w x h pixels; pixel(x, y) gives 0xRRGGBB with y
// counted from the top.
template <class Pixel>
std::string Bitmap24(int w, int h, Pixel pixel)
{
    const int row = (w * 3 + 3) / 4 * 4;
    std::string bmp(size_t(54 + row * h), '\0');
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[size_t(at + i)] = char((v >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, uint32_t(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    bmp[26] = 1;
    bmp[28] = 24;
    put32(34, uint32_t(row * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = pixel(x, y);
            const size_t at = size_t(54 + row * (h - 1 - y) + x * 3);
            bmp[at] = char(c & 0xFF);
            bmp[at + 1] = char((c >> 8) & 0xFF);
            bmp[at + 2] = char((c >> 16) & 0xFF);
        }
    return bmp;
}

// The Moon at a phase (0 new, 1 first quarter, 2 full, 3 last quarter) for the night
// diagram: a small disc on black (black is left out when drawn).
std::string MoonPhaseBitmap(int phase)
{
    const int size = 15;
    const double c = (size - 1) / 2.0, r = size / 2.0 - 0.5;
    return Bitmap24(size, size, [&](int x, int y) -> uint32_t {
        const double dx = (x - c) / r, dy = (y - c) / r;
        if (dx * dx + dy * dy > 1)
            return 0;
        // The lit part: none at New Moon, the right half at First Quarter, all at Full
        // Moon, the left half at Last Quarter; the dark part a dim grey.
        const bool lit = phase == 2 || (phase == 1 && dx >= 0) || (phase == 3 && dx <= 0);
        return lit ? 0xF0EBEBu : 0x464646u;
    });
}

// The face of the night diagram's zoom button: a magnifying glass on red, the colour
// the button leaves transparent.
std::string ZoomButtonBitmap()
{
    const int w = 76, h = 22;
    const double cx = 34, cy = 9, r = 6;
    return Bitmap24(w, h, [&](int x, int y) -> uint32_t {
        const double d = std::hypot(x - cx, y - cy);
        if (d <= r - 1.5)
            return 0xD8E8F8u;  // the lens
        if (d <= r + 0.5)
            return 0x202020u;  // its rim
        // The handle, down to the right.
        const double t = ((x - cx) + (y - cy)) / std::sqrt(2.0), n = ((x - cx) - (y - cy)) / std::sqrt(2.0);
        if (t > r && t < r + 8 && std::fabs(n) <= 1.5)
            return 0x202020u;
        return 0xFF0000u;
    });
}

Canvas MeteorPicture()
{
    Canvas c(kWidth, kHeight);
    c.Sky(11, 260);
    const double rx = 250, ry = 30;  // the radiant
    for (int i = 0; i < 9; ++i) {
        const double angle = kPi * (0.55 + 0.09 * i);
        const double from = 25 + 9 * (i % 3), to = from + 40 + 8 * (i % 4);
        c.Line(rx + from * std::cos(angle), ry + from * std::sin(angle), rx + to * std::cos(angle),
               ry + to * std::sin(angle), 255, 250, 200);
    }
    return c;
}

Canvas SolarEclipsePicture()
{
    Canvas c(kWidth, kHeight);
    c.Sky(21, 60);
    for (int k = 30; k > 0; --k)
        c.Disc(164, 75, 34 + k, 60 + 5 * k / 2, 60 + 5 * k / 2, 90 + 4 * k / 2);  // the corona
    c.Disc(164, 75, 34, 0, 0, 0);
    return c;
}

Canvas LunarEclipsePicture()
{
    Canvas c(kWidth, kHeight);
    c.Sky(22, 200);
    const int steps[5] = {0, 1, 2, 3, 4};
    for (int i : steps) {
        const double x = 44 + 60 * i;
        const double shade = i == 2 ? 0.45 : (i == 1 || i == 3 ? 0.75 : 1.0);
        c.Disc(x, 75, 22, int(230 * shade), int(200 * shade * (i == 2 ? 0.6 : 1.0)), int(170 * shade * (i == 2 ? 0.5 : 1.0)));
    }
    return c;
}

Canvas MoonPhasesPicture()
{
    Canvas c(kWidth, kHeight);
    c.Sky(30, 120);
    for (int i = 0; i < 4; ++i) {
        const double phase = kPi * i / 2;  // new, first quarter, full, last quarter
        c.LitDisc(52 + 75 * i, 75, 28, std::sin(phase), 0, 230, 230, 215);
        if (i == 2)
            c.Disc(52 + 75 * i, 75, 28, 235, 235, 220);
        if (i == 0)
            c.Disc(52, 75, 28, 30, 34, 50);
    }
    return c;
}

Canvas SeasonsPicture(bool ellipse)
{
    Canvas c(kWidth, kHeight);
    c.Sky(41, 100);
    const double a = 130, b = ellipse ? 50 : 55, shift = ellipse ? 40 : 0;
    c.Ellipse(164, 75, a, b, 120, 140, 200);
    c.Disc(164 - shift, 75, 14, 255, 220, 90);  // the Sun
    for (int i = 0; i < (ellipse ? 2 : 4); ++i) {
        const double t = ellipse ? kPi * i : kPi * i / 2;
        const double x = 164 + a * std::cos(t), y = 75 + b * std::sin(t);
        c.LitDisc(x, y, 8, (164 - shift - x) / std::hypot(164 - shift - x, 75 - y),
                  (75 - y) / std::hypot(164 - shift - x, 75 - y), 80, 140, 255);
        if (!ellipse)
            c.Line(x - 5, y + 10, x + 5, y - 10, 255, 255, 255);  // the tilted axis
    }
    return c;
}

Canvas PlanetAndSunPicture(int variant)
{
    Canvas c(kWidth, kHeight);
    c.Sky(50 + unsigned(variant), 150);
    c.Disc(60, 75, 22, 255, 220, 90);
    c.Ellipse(60, 75, 60, 60, 90, 110, 170);  // an inner orbit
    c.Ellipse(60, 75, 110, 110, 90, 110, 170);
    const double earthX = 170, earthY = 75;
    c.LitDisc(earthX, earthY, 7, -1, 0, 80, 140, 255);
    if (variant == 0) {            // a conjunction: the planet on the line to the Sun
        c.LitDisc(120, 75, 5, -1, 0, 230, 210, 180);
    } else if (variant == 1) {     // an opposition: Sun, Earth, planet in a line
        c.LitDisc(290, 75, 11, -1, 0, 230, 120, 80);
        c.Line(60, 75, 290, 75, 80, 80, 110);
    } else {                       // a greatest elongation: the sight line touches the orbit
        c.LitDisc(60 + 60 * 0.55, 75 - 60 * 0.83, 5, -0.5, 0.8, 230, 210, 180);
        c.Line(earthX, earthY, 60 + 60 * 0.55, 75 - 60 * 0.83, 200, 200, 120);
    }
    return c;
}

Canvas ConjunctionPicture(bool star)
{
    Canvas c(kWidth, kHeight);
    c.Sky(80 + (star ? 1u : 0u), 220);
    if (star) {
        c.LitDisc(150, 80, 26, 1, 0, 225, 225, 210);
        c.Disc(200, 60, 3, 255, 255, 255);
        c.Line(192, 60, 208, 60, 200, 200, 255);
        c.Line(200, 52, 200, 68, 200, 200, 255);
    } else {
        c.Disc(150, 70, 5, 255, 245, 220);
        c.Disc(172, 84, 4, 240, 200, 150);
    }
    return c;
}

Canvas ConstellationsPicture()
{
    Canvas c(kWidth, kHeight);
    c.Sky(100, 140);
    // A hunter's figure of seven stars and its lines.
    const double stars[7][2] = {{120, 30}, {190, 36}, {140, 72}, {155, 75}, {170, 78}, {115, 120}, {200, 115}};
    const int lines[8][2] = {{0, 2}, {1, 4}, {2, 3}, {3, 4}, {2, 5}, {4, 6}, {0, 1}, {5, 6}};
    for (const auto& l : lines)
        c.Line(stars[l[0]][0], stars[l[0]][1], stars[l[1]][0], stars[l[1]][1], 70, 110, 170);
    for (const auto& s : stars)
        c.Disc(s[0], s[1], 2.5, 255, 255, 240);
    return c;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--stars")
        return BuildStarsFile(argv[2]) ? 0 : 1;
    if (argc != 3) {
        std::fprintf(stderr, "usage: nx_build_skydiary <data folder> <source folder> | --stars <data folder>\n");
        return 2;
    }
    const std::string data = argv[1], source = argv[2];
    if (!BuildMeteorFile(source + "/meteor_showers.tsv", data + "/CATALOGS/meteor.ctl") ||
        !CheckDescriptions(source + "/SkyDiary.txt", data + "/CATALOGS/SkyDiary.txt") ||
        !CheckConstellations(source + "/constellations.ctl", data + "/CATALOGS/constellations.ctl"))
        return 1;
    const struct {
        const char* name;
        Canvas picture;
    } pictures[] = {{"1.pic", MeteorPicture()},
                    {"2_1.pic", SolarEclipsePicture()},
                    {"2_2.pic", LunarEclipsePicture()},
                    {"3_1.pic", MoonPhasesPicture()},
                    {"4_1.pic", SeasonsPicture(false)},
                    {"4_2.pic", SeasonsPicture(true)},
                    {"5.pic", PlanetAndSunPicture(0)},
                    {"5_1.pic", PlanetAndSunPicture(1)},
                    {"5_2.pic", PlanetAndSunPicture(2)},
                    {"8.pic", ConjunctionPicture(false)},
                    {"9.pic", ConjunctionPicture(true)},
                    {"10.pic", ConstellationsPicture()}};
    for (int phase = 0; phase < 4; ++phase)
        if (!WriteFile(data + "/MEDIA/SkyDiary/Moon" + std::to_string(phase) + ".bmp", MoonPhaseBitmap(phase))) {
            std::fprintf(stderr, "nx_build_skydiary: cannot write the Moon pictures\n");
            return 1;
        }
    if (!WriteFile(data + "/MEDIA/SkyDiary/Zoom.bmp", ZoomButtonBitmap())) {
        std::fprintf(stderr, "nx_build_skydiary: cannot write the zoom button\n");
        return 1;
    }
    for (const auto& p : pictures) {
        std::vector<uint8_t> jpeg;
        std::string why;
        if (!EncodeJpeg(p.picture.rgb, p.picture.w, p.picture.h, 90, jpeg, &why) ||
            !WriteFile(data + "/MEDIA/SkyDiary/" + p.name, std::string(jpeg.begin(), jpeg.end()))) {
            std::fprintf(stderr, "nx_build_skydiary: %s: %s\n", p.name, why.empty() ? "cannot write" : why.c_str());
            return 1;
        }
    }
    return 0;
}
