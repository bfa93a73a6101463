// Draws the Observer panel's situation pictures:
//   nx_build_observer_pictures <data folder>
// writes MEDIA/panels/Observer/Observ<n><t>.pic for the planets and the Moon (n 0-9) in the
// surface (t 0), track-surface (1) and track-body (2) positions, Observ03.pic for the
// heliocentric position, and the generic pictures ObservSD, ObservS1 and ObservOD of the
// first three types. Each is 220 x 116 pixels: a simple drawing of the body, the observer
// and (in orbit) the Sun's direction. Synthesised, deterministic.
#include "tools/lib/jpegwriter.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kW = 220, kH = 116;

struct Rgb {
    int r, g, b;
};

class Canvas {
public:
    Canvas() : m_px(size_t(kW) * kH * 3) {}
    void Set(int x, int y, Rgb c, double a = 1)
    {
        if (x < 0 || y < 0 || x >= kW || y >= kH)
            return;
        uint8_t* p = &m_px[(size_t(y) * kW + size_t(x)) * 3];
        p[0] = uint8_t(std::lround(p[0] * (1 - a) + c.r * a));
        p[1] = uint8_t(std::lround(p[1] * (1 - a) + c.g * a));
        p[2] = uint8_t(std::lround(p[2] * (1 - a) + c.b * a));
    }
    // A sky from dark blue at the top to a lighter blue.
    void Sky(Rgb top, Rgb bottom)
    {
        for (int y = 0; y < kH; ++y) {
            const double t = double(y) / (kH - 1);
            const Rgb c{int(top.r + (bottom.r - top.r) * t), int(top.g + (bottom.g - top.g) * t),
                        int(top.b + (bottom.b - top.b) * t)};
            for (int x = 0; x < kW; ++x)
                Set(x, y, c);
        }
    }
    // A shaded disc lit from the left (light = -1) or the right (+1); 0 unshaded.
    void Disc(double cx, double cy, double r, Rgb c, double light)
    {
        for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
            for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::sqrt(dx * dx + dy * dy);
                if (d > r + 0.5)
                    continue;
                const double edge = std::min(1.0, r + 0.5 - d);
                double shade = 1;
                if (light != 0) {
                    const double z = std::sqrt(std::max(0.0, 1 - (d / r) * (d / r)));
                    shade = std::max(0.15, 0.25 + 0.75 * std::max(0.0, -light * dx / r * 0.8 + z * 0.6));
                }
                Set(x, y, Rgb{int(c.r * shade), int(c.g * shade), int(c.b * shade)}, edge);
            }
    }
    void Line(double x0, double y0, double x1, double y1, Rgb c, bool dashed = false)
    {
        const int n = int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
        for (int i = 0; i <= n; ++i) {
            if (dashed && (i / 3) % 2)
                continue;
            const double t = double(i) / n;
            Set(int(std::lround(x0 + (x1 - x0) * t)), int(std::lround(y0 + (y1 - y0) * t)), c);
        }
    }
    void Ellipse(double cx, double cy, double rx, double ry, Rgb c)
    {
        for (int i = 0; i < 720; ++i) {
            const double a = i * M_PI / 360;
            Set(int(std::lround(cx + rx * std::cos(a))), int(std::lround(cy + ry * std::sin(a))), c);
        }
    }
    // A small person standing at (x, y) (the feet).
    void Person(int x, int y, Rgb c)
    {
        Disc(x, y - 13, 2.5, c, 0);
        Line(x, y - 10, x, y - 4, c);
        Line(x, y - 4, x - 3, y, c);
        Line(x, y - 4, x + 3, y, c);
        Line(x - 4, y - 8, x + 4, y - 8, c);
    }
    // The observer in space: a yellow dot with a ring.
    void Observer(double x, double y)
    {
        Disc(x, y, 3, Rgb{255, 255, 0}, 0);
        Ellipse(x, y, 5, 5, Rgb{0, 150, 0});
    }
    void Stars(unsigned seed)
    {
        for (int i = 0; i < 40; ++i) {
            seed = seed * 1103515245u + 12345u;
            const int x = int(seed >> 8) % kW;
            seed = seed * 1103515245u + 12345u;
            const int y = int(seed >> 8) % kH;
            Set(x, y, Rgb{200, 200, 220}, 0.8);
        }
    }
    const std::vector<uint8_t>& Pixels() const { return m_px; }

private:
    std::vector<uint8_t> m_px;
};

const Rgb kBodyColours[11] = {{150, 145, 140}, {230, 210, 150}, {60, 110, 200}, {200, 90, 60},
                              {210, 175, 130}, {220, 195, 130}, {150, 210, 220}, {80, 110, 210},
                              {170, 140, 110}, {170, 170, 170}, {255, 220, 80}};
const Rgb kGeneric{150, 150, 160};

// t 0: on the surface, the body's horizon below the observer.
void DrawSurface(Canvas& c, Rgb body, bool air)
{
    if (air)
        c.Sky(Rgb{40, 70, 140}, Rgb{140, 180, 230});
    else
        c.Sky(Rgb{0, 0, 10}, Rgb{10, 10, 30});
    if (!air)
        c.Stars(7);
    c.Disc(110, 116 + 700, 740, body, 0);
    c.Person(110, 77, Rgb{20, 20, 20});
    c.Line(130, 76, 130, 64, Rgb{255, 255, 255});
    c.Line(126, 68, 130, 64, Rgb{255, 255, 255});
    c.Line(134, 68, 130, 64, Rgb{255, 255, 255});
}

// t 1: above the surface, turning with it.
void DrawTrackSurface(Canvas& c, Rgb body)
{
    c.Sky(Rgb{0, 0, 10}, Rgb{5, 5, 25});
    c.Stars(11);
    c.Disc(110, 116 + 140, 190, body, 0);
    c.Observer(110, 30);
    c.Line(110, 35, 110, 64, Rgb{255, 255, 255}, true);
}

// t 2: in orbit around the body, the Sun's light from the left.
void DrawTrackBody(Canvas& c, Rgb body)
{
    c.Sky(Rgb{0, 0, 10}, Rgb{0, 0, 20});
    c.Stars(13);
    for (int y = 20; y <= 96; y += 19)
        c.Line(4, y, 30, y, Rgb{255, 220, 80});
    c.Disc(115, 58, 26, body, -1);
    c.Ellipse(115, 58, 70, 24, Rgb{120, 120, 140});
    c.Observer(185, 58);
}

// t 3: the observer on a sphere around the Sun.
void DrawHeliocentric(Canvas& c)
{
    c.Sky(Rgb{0, 0, 10}, Rgb{0, 0, 20});
    c.Stars(17);
    c.Disc(110, 58, 12, kBodyColours[10], 0);
    c.Ellipse(110, 58, 45, 15, Rgb{60, 110, 200});
    c.Ellipse(110, 58, 90, 30, Rgb{120, 120, 140});
    c.Observer(185, 43);
}

bool Write(const std::string& folder, const std::string& name, const Canvas& c)
{
    std::vector<uint8_t> jpeg;
    std::string why;
    if (!EncodeJpeg(c.Pixels(), kW, kH, 85, jpeg, &why)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), why.c_str());
        return false;
    }
    const std::string path = folder + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    if (!out) {
        std::fprintf(stderr, "%s: cannot write\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: nx_build_observer_pictures <data folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/MEDIA/panels/Observer";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    bool ok = true;
    for (int body = 0; body <= 9; ++body)
        for (int type = 0; type <= 2; ++type) {
            Canvas c;
            if (type == 0)
                DrawSurface(c, kBodyColours[body], body == 1 || body == 2 || body == 3);
            else if (type == 1)
                DrawTrackSurface(c, kBodyColours[body]);
            else
                DrawTrackBody(c, kBodyColours[body]);
            ok &= Write(folder, "Observ" + std::to_string(body) + std::to_string(type) + ".pic", c);
        }
    Canvas helio;
    DrawHeliocentric(helio);
    ok &= Write(folder, "Observ03.pic", helio);
    Canvas sd, s1, od;
    DrawSurface(sd, kGeneric, false);
    DrawTrackSurface(s1, kGeneric);
    DrawTrackBody(od, kGeneric);
    ok &= Write(folder, "ObservSD.pic", sd);
    ok &= Write(folder, "ObservS1.pic", s1);
    ok &= Write(folder, "ObservOD.pic", od);
    return ok ? 0 : 1;
}
