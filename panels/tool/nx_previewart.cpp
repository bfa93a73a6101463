// Draws the motion preview's pictures:
//   nx_previewart <data folder> <frames folder>
// writes MEDIA/MPREVIEW/MPreview.pic (the panel's background) and, for each position type
// and direction type (row 3 x position type + direction type), the frames of a short
// illustration of how the observer and the view direction move:
// <frames folder>/MP00/frame_0000.ppm ... MP11/frame_0035.ppm (200 x 200, 8-bit RGB),
// which the movie encoder turns into the panel's movies. Drawn from geometry alone,
// deterministic.
#include "tools/lib/jpegwriter.h"
#include "tools/movies/movie_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Rgb {
    uint8_t r, g, b;
};

class Canvas {
public:
    Canvas(int w, int h, Rgb fill) : m_w(w), m_h(h), m_px(size_t(w) * h * 3)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                Put(x, y, fill);
    }
    void Put(int x, int y, Rgb c)
    {
        if (x < 0 || y < 0 || x >= m_w || y >= m_h)
            return;
        uint8_t* p = &m_px[(size_t(y) * m_w + x) * 3];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
    void Disc(double cx, double cy, double r, Rgb c)
    {
        for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
            for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                    Put(x, y, c);
    }
    void Ring(double cx, double cy, double r, double width, Rgb c)
    {
        for (int y = int(cy - r - width) - 1; y <= int(cy + r + width) + 1; ++y)
            for (int x = int(cx - r - width) - 1; x <= int(cx + r + width) + 1; ++x) {
                const double d = std::hypot(x - cx, y - cy);
                if (std::fabs(d - r) <= width / 2)
                    Put(x, y, c);
            }
    }
    void Line(double x0, double y0, double x1, double y1, double width, Rgb c)
    {
        const double len = std::hypot(x1 - x0, y1 - y0);
        const int steps = std::max(1, int(len * 2));
        for (int i = 0; i <= steps; ++i) {
            const double t = double(i) / steps;
            Disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, c);
        }
    }
    void Arrow(double x0, double y0, double angle, double length, Rgb c)
    {
        const double x1 = x0 + length * std::cos(angle), y1 = y0 - length * std::sin(angle);
        Line(x0, y0, x1, y1, 3, c);
        for (double side : {2.6, -2.6})
            Line(x1, y1, x1 + 10 * std::cos(angle + side), y1 - 10 * std::sin(angle + side), 3, c);
    }
    const std::vector<uint8_t>& Pixels() const { return m_px; }
    int Width() const { return m_w; }
    int Height() const { return m_h; }

private:
    int m_w, m_h;
    std::vector<uint8_t> m_px;
};

constexpr Rgb kSky{8, 12, 40}, kGlobe{40, 90, 170}, kObserver{250, 220, 80}, kView{240, 80, 60},
    kOrbit{110, 110, 140}, kSun{255, 210, 60}, kStar{230, 230, 255};

bool Write(const Canvas& c, const std::filesystem::path& path)
{
    std::vector<uint8_t> jpeg;
    std::string why;
    if (!EncodeJpeg(c.Pixels(), c.Width(), c.Height(), 90, jpeg, &why)) {
        std::fprintf(stderr, "%s: %s\n", path.string().c_str(), why.c_str());
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    return bool(out);
}

// The background: a frame of the sky with a few stars.
Canvas Background()
{
    Canvas c(232, 246, Rgb{60, 60, 70});
    for (int y = 26; y < 234; ++y)
        for (int x = 11; x < 219; ++x)
            c.Put(x, y, kSky);
    unsigned seed = 12345;
    for (int i = 0; i < 60; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int x = 11 + int(seed >> 8) % 208;
        seed = seed * 1103515245u + 12345u;
        const int y = 26 + int(seed >> 8) % 208;
        c.Put(x, y, kStar);
    }
    return c;
}

// One frame of an illustration: position type p (surface, track surface, track body,
// heliocentric), direction type d (relative to the local frame, to the sky, locked on a
// target), at phase t (0 .. 1) of one turn of the observer.
Canvas Illustration(int p, int d, double t)
{
    Canvas c(200, 200, kSky);
    const double pi = 3.14159265358979;
    const double turn = 2 * pi * t;
    double cx = 100, cy = 110, radius = 45;
    double up = pi / 2 + turn;   // outward from the body (or the Sun)
    if (p == 3) {
        c.Disc(100, 100, 14, kSun);
        c.Ring(100, 100, 70, 1.5, kOrbit);
        const double a = pi / 4 + turn;
        cx = 100 + 70 * std::cos(a);
        cy = 100 - 70 * std::sin(a);
        radius = 8;
        up = a;
    }
    c.Disc(cx, cy, radius, kGlobe);
    const double height = p == 0 ? 0 : p == 1 ? 18 : p == 2 ? 45 : 0;
    if (p == 1 || p == 2)
        c.Ring(cx, cy, radius + height, 1.5, kOrbit);
    const double ox = cx + (radius + height) * std::cos(up), oy = cy - (radius + height) * std::sin(up);
    c.Disc(ox, oy, 5, kObserver);
    // The view direction: turning with the local frame, fixed on the sky, or at a target.
    double angle = up + pi / 4;
    if (d == 1)
        angle = pi / 6;
    if (d == 2) {
        c.Disc(170, 30, 4, kStar);
        angle = std::atan2(oy - 30, 170 - ox);
    }
    c.Arrow(ox, oy, angle, 40, kView);
    return c;
}

constexpr int kFrames = 36;

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: nx_previewart <data folder> <frames folder>\n");
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / "MEDIA" / "MPREVIEW";
    std::filesystem::create_directories(dir);
    if (!Write(Background(), dir / "MPreview.pic"))
        return 1;
    for (int p = 0; p < 4; ++p)
        for (int d = 0; d < 3; ++d) {
            char name[16];
            std::snprintf(name, sizeof name, "MP%02d", 3 * p + d);
            const std::filesystem::path frames = std::filesystem::path(argv[2]) / name;
            std::filesystem::create_directories(frames);
            for (int f = 0; f < kFrames; ++f) {
                const Canvas c = Illustration(p, d, double(f) / kFrames);
                char file[32];
                std::snprintf(file, sizeof file, "frame_%04d.ppm", f);
                if (!WritePpm((frames / file).string(), c.Pixels(), c.Width(), c.Height())) {
                    std::fprintf(stderr, "%s: cannot be written\n", (frames / file).string().c_str());
                    return 1;
                }
            }
        }
    return 0;
}
