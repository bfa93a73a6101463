#include "tools/lib/deepsky_info_pictures.h"
#include "framework/constants.h"
#include <algorithm>
#include <array>
#include <cmath>

namespace {
using Rgb = std::array<double, 3>;

struct Canvas {
    InfoPicture p;
    Canvas(const std::string& name, int w, int h)
    {
        p.name = name;
        p.width = w;
        p.height = h;
        p.rgb.assign(size_t(w) * size_t(h) * 3, 0);
    }
    void Put(int x, int y, const Rgb& c, double alpha = 1)
    {
        if (x < 0 || y < 0 || x >= p.width || y >= p.height)
            return;
        uint8_t* q = &p.rgb[(size_t(y) * size_t(p.width) + size_t(x)) * 3];
        for (int k = 0; k < 3; ++k)
            q[k] = uint8_t(std::clamp(std::lround(q[k] * (1 - alpha) + c[size_t(k)] * alpha), 0L, 255L));
    }
    // A soft disc: alpha falls off as a Gaussian of the given radius.
    void Blob(double cx, double cy, double rx, double ry, const Rgb& c, double peak = 1, double angle = 0)
    {
        const int r = int(std::ceil(3 * std::max(rx, ry)));
        const double ca = std::cos(angle), sa = std::sin(angle);
        for (int y = int(cy) - r; y <= int(cy) + r; ++y)
            for (int x = int(cx) - r; x <= int(cx) + r; ++x) {
                const double dx = x - cx, dy = y - cy;
                const double u = (dx * ca + dy * sa) / rx, v = (-dx * sa + dy * ca) / ry;
                const double a = peak * std::exp(-(u * u + v * v) / 2);
                if (a > 0.01)
                    Put(x, y, c, std::min(1.0, a));
            }
    }
    void HLine(int x0, int x1, int y, const Rgb& c)
    {
        for (int x = x0; x <= x1; ++x)
            Put(x, y, c);
    }
    void Frame(const Rgb& c)
    {
        HLine(0, p.width - 1, 0, c);
        HLine(0, p.width - 1, p.height - 1, c);
        for (int y = 0; y < p.height; ++y) {
            Put(0, y, c);
            Put(p.width - 1, y, c);
        }
    }
};

Rgb Mix(const Rgb& a, const Rgb& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

// The colour of a star of spectral code s (10 x class O..M + digit).
Rgb SpectralColour(double s)
{
    static const Rgb stops[] = {{155, 176, 255}, {170, 191, 255}, {202, 215, 255}, {248, 247, 255},
                                {255, 244, 234}, {255, 210, 161}, {255, 204, 111}};
    const double k = std::clamp(s / 10, 0.0, 6.0);
    const int i = std::min(5, int(k));
    return Mix(stops[i], stops[i + 1], k - i);
}

// A magnitude column: the mark falls at y = 104 + 3.58 m; light fades from the bright
// top (-25) to the faint bottom (+25), with a faint line every 5 magnitudes.
InfoPicture MagnitudeColumn(const std::string& name, const Rgb& tint)
{
    Canvas c(name, 58, 206);
    for (int y = 0; y < c.p.height; ++y) {
        const double m = (y - 104) / 3.58;
        const double light = std::clamp(1 - (m + 25) / 55, 0.05, 1.0);
        for (int x = 8; x < 50; ++x)
            c.Put(x, y, Mix({0, 0, 0}, tint, light * (0.6 + 0.4 * std::sin(kPiFiveDigits * (x - 8) / 42))));
    }
    for (int m = -25; m <= 25; m += 5)
        c.HLine(2, 6, int(104 + 3.58 * m), {128, 128, 128});
    return c.p;
}
}  // namespace

std::vector<InfoPicture> DeepSkyInfoPictures()
{
    std::vector<InfoPicture> out;
    // The HR diagram of the cluster pages: spectral code s at x = s x 181 / 70, absolute
    // magnitude -8 .. +8 from top to bottom over the diagram's 209 rows (the picture
    // sits 2 pixels inside its frame).
    {
        Canvas c("DS_03.pic", 177, 205);
        auto yOf = [](double mv) { return (mv + 8) / 16 * 209 - 2; };
        auto xOf = [](double s) { return s * 181 / 70 - 2; };
        static const double main[][2] = {{3, -5.7}, {10, -4.0}, {20, 0.6}, {30, 2.7}, {40, 4.4}, {50, 5.9}, {60, 8.8}, {68, 12}};
        for (size_t i = 0; i + 1 < std::size(main); ++i)
            for (int k = 0; k < 40; ++k) {
                const double t = k / 40.0;
                const double s = main[i][0] + (main[i + 1][0] - main[i][0]) * t;
                const double mv = main[i][1] + (main[i + 1][1] - main[i][1]) * t;
                c.Blob(xOf(s), yOf(mv), 3, 3, SpectralColour(s), 0.8);
            }
        for (int k = 0; k <= 30; ++k) {  // the giants and supergiants
            const double s = 40 + k;
            c.Blob(xOf(s), yOf(0.5 - k * 0.03), 2.5, 2.5, SpectralColour(s), 0.6);
            c.Blob(xOf(10 + 2 * k), yOf(-6.5), 2, 2, SpectralColour(10 + 2 * k), 0.5);
        }
        out.push_back(c.p);
    }
    out.push_back(MagnitudeColumn("AbsMagn.pic", {255, 240, 200}));
    out.push_back(MagnitudeColumn("PNMagn.pic", {190, 255, 220}));
    // Concentration classes 1 (top, highly concentrated) to 12 (bottom): class n at
    // row (n - 1) x H / 11.
    {
        Canvas c("GlobConc.pic", 26, 116);
        const int h = c.p.height - 1;
        for (int n = 1; n <= 12; ++n) {
            const double y = (n - 1) * h / 11.0;
            const double spread = 1.2 + 0.35 * (n - 1);
            c.Blob(13, std::clamp(y, 3.0, h - 3.0), spread, std::min(spread, 4.0), {255, 245, 210}, 1.0 - 0.05 * (n - 1));
        }
        out.push_back(c.p);
    }
    // Bright-nebula scales beside their tables: visibility from extremely faint (top) to
    // extremely bright, Lynds brightness from 1 (brightest, top) to 6, colour from very
    // red (top) to very blue.
    {
        Canvas vis("BrNebVis.pic", 24, 120), brt("BrNebBrt.pic", 24, 150), col("BrNebCol.pic", 24, 150);
        for (int y = 0; y < 120; ++y)
            vis.HLine(3, 20, y, Mix({10, 10, 20}, {230, 230, 255}, y / 119.0));
        for (int y = 0; y < 150; ++y) {
            brt.HLine(3, 20, y, Mix({240, 240, 250}, {15, 15, 20}, y / 149.0));
            col.HLine(3, 20, y, Mix({220, 40, 30}, {60, 90, 240}, y / 149.0));
        }
        out.push_back(vis.p);
        out.push_back(brt.p);
        out.push_back(col.p);
    }
    // Central region brightness 1 (faintest, top) to 5 (brightest): five nuclei.
    {
        Canvas c("GalBrtn.pic", 40, 80);
        for (int k = 0; k < 5; ++k)
            c.Blob(20, 8 + k * 16, 6, 4, {255, 240, 210}, 0.2 + 0.2 * k);
        out.push_back(c.p);
    }
    // The tuning fork: E0, E4, E7, Sa, Sb, Sc, SBa, SBb, SBc, Irr, S0; the highlighted
    // form of each on a dark blue ground with a yellow frame.
    struct Kind {
        const char* name;
        int kind;       // 0 elliptical, 1 spiral, 2 barred, 3 irregular, 4 lenticular
        double param;   // flattening, or how open the arms are
    };
    static const Kind kinds[] = {{"GalE0", 0, 0},    {"GalE4", 0, 0.4},  {"GalE7", 0, 0.7},  {"GalS_a", 1, 0.3},
                                 {"GalS_b", 1, 0.6}, {"GalS_c", 1, 1.0}, {"GalSB_a", 2, 0.3}, {"GalSB_b", 2, 0.6},
                                 {"GalSB_c", 2, 1.0}, {"GalIr", 3, 0},   {"GalS0", 4, 0}};
    for (int active = 0; active < 2; ++active)
        for (const Kind& k : kinds) {
            Canvas c(std::string(k.name) + (active ? "_act" : "") + ".pic", 34, 26);
            if (active)
                for (int y = 0; y < 26; ++y)
                    c.HLine(0, 33, y, {20, 30, 90});
            const Rgb light = active ? Rgb{255, 250, 200} : Rgb{210, 210, 210};
            switch (k.kind) {
            case 0: c.Blob(17, 13, 7, 7 * (1 - k.param), light); break;
            case 4:
                c.Blob(17, 13, 9, 3, light, 0.6);
                c.Blob(17, 13, 3, 2.5, light);
                break;
            case 3:
                for (int i = 0; i < 6; ++i)
                    c.Blob(10 + (i * 7) % 15, 7 + (i * 5) % 12, 2.5, 2, light, 0.7);
                break;
            default: {
                const double bulge = 4.5 - 2.5 * k.param;
                c.Blob(17, 13, bulge, bulge, light);
                if (k.kind == 2)
                    c.Blob(17, 13, 8, 1.5, light, 0.8);
                const double r0 = k.kind == 2 ? 8 : 3;
                for (int arm = 0; arm < 2; ++arm)
                    for (int i = 0; i < 24; ++i) {
                        const double t = i / 23.0;
                        const double a = arm * kPiFiveDigits + t * (4.5 - 2 * k.param);
                        const double r = r0 + t * 6 * (0.6 + k.param);
                        c.Blob(17 + r * std::cos(a), 13 + 0.6 * r * std::sin(a), 1.2, 1.2, light, 0.6);
                    }
            }
            }
            if (active)
                c.Frame({255, 220, 0});
            out.push_back(c.p);
        }
    return out;
}
