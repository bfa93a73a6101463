#include "tools/lib/deepsky_pictures.h"
#include "framework/constants.h"
#include "tools/lib/jpegwriter.h"
#include "tools/lib/picture_texels.h"
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {


uint32_t Hash(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// A deterministic random number in [0, 1).
double Random(uint32_t seed, uint32_t n)
{
    return double(Hash(seed * 0x9E3779B9u + n) >> 8) / double(1u << 24);
}

// Smooth value noise in [0, 1) over a lattice, four octaves.
double Noise(uint32_t seed, double x, double y)
{
    double sum = 0, amplitude = 0.5, total = 0;
    for (int octave = 0; octave < 4; ++octave) {
        const double fx = std::floor(x), fy = std::floor(y);
        const int ix = int(fx), iy = int(fy);
        double tx = x - fx, ty = y - fy;
        tx = tx * tx * (3 - 2 * tx);
        ty = ty * ty * (3 - 2 * ty);
        auto at = [&](int i, int j) {
            return Random(seed + uint32_t(octave) * 7919u, uint32_t(i) * 73856093u ^ uint32_t(j) * 19349663u);
        };
        const double v = (at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx) * (1 - ty) +
                         (at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx) * ty;
        sum += v * amplitude;
        total += amplitude;
        amplitude *= 0.5;
        x *= 2.03;
        y *= 2.03;
    }
    return sum / total;
}

// The level of the faint rings of open clusters, dark nebulae and the other families of
// FAMILY.PIC: drawn onto the night sky with the picture drawer's ordered dither (which
// adds 0 to 31 to the black sky's pixels), it averages the outlines' grey, 64.
constexpr double kRingLevel = 48.0 / 255.0;
constexpr int kRingPictureSize = 512;

// A faint ring along the rim of the object's own frame (r = 1), as wide as a tenth of
// the radius, fading at its edges; nothing inside or outside it.
double Ring(double r)
{
    return kRingLevel * std::exp(-std::pow((r - 0.91) / 0.05, 4));
}

// Fades to 0 at the rim (r = 1 of the object's own frame).
double Rim(double r)
{
    return r >= 1 ? 0 : 1 - r * r * r * r;
}

// A star's glow at distance d (pixels in the frame's units).
double Star(double d2, double width)
{
    return std::exp(-d2 / (width * width));
}

}  // namespace

std::vector<uint8_t> RenderDeepSkyPicture(int subtype, double q, double positionAngle, bool own, uint32_t seed,
                                          int size)
{
    std::vector<double> light(size_t(size) * size_t(size), 0.0);
    q = own ? std::clamp(q, 0.08, 1.0) : 1.0;
    const double pa = own ? positionAngle * kPi / 180.0 : -kPi / 2;
    // The major axis on the picture (x right, y down): north up, east left.
    const double mx = -std::sin(pa), my = -std::cos(pa);
    const double nx = -my, ny = mx;
    // The stars of a cluster, in the object's own frame (u along the major axis).
    struct Dot {
        double u, v, brightness, width;
    };
    std::vector<Dot> dots;
    const bool cluster = subtype <= kDsGlobularCluster;
    if (cluster) {
        const bool globular = subtype == kDsGlobularCluster;
        const int n = globular ? 700 : 60;
        for (int i = 0; i < n; ++i) {
            const double t = Random(seed, uint32_t(4 * i)) * 2 * kPi;
            // Globular clusters crowd to their centres.
            const double s = Random(seed, uint32_t(4 * i + 1));
            const double r = globular ? 0.9 * std::pow(s, 1.8) : 0.85 * std::sqrt(s);
            dots.push_back({r * std::cos(t), r * std::sin(t), 0.35 + 0.65 * Random(seed, uint32_t(4 * i + 2)),
                            0.012 + 0.02 * Random(seed, uint32_t(4 * i + 3))});
        }
    }
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            // Placed as the sky's picture drawer shows the pixels: the picture's drawn
            // width is the object's size.
            const double dx = 2.0 * PictureTexelShare(px, size) - 1.0, dy = 2.0 * PictureTexelShare(py, size) - 1.0;
            const double u = dx * mx + dy * my;
            const double v = (dx * nx + dy * ny) / q;
            const double r = std::sqrt(u * u + v * v);
            const double t = std::atan2(v, u);
            double l = 0;
            switch (subtype) {
            case kDsOpenCluster:
            case kDsClusterNebula:
                // An open cluster's picture marks its extent with a faint ring and leaves
                // the sky inside it black: its stars are the stars layer's.
                l = Ring(r);
                break;
            case kDsGlobularCluster:
                for (const Dot& d : dots)
                    l += d.brightness * Star((u - d.u) * (u - d.u) + (v - d.v) * (v - d.v), d.width);
                if (subtype == kDsClusterNebula)
                    l += 0.35 * Noise(seed, u * 3 + 9, v * 3 + 9) * Rim(r);
                if (subtype == kDsGlobularCluster)
                    l += 0.8 * std::exp(-r / 0.18);
                break;
            case kDsEllipticalGalaxy: l = std::exp(-r / 0.16) * Rim(r); break;
            case kDsSpiralGalaxy:
            case kDsBarredGalaxy: {
                // A disc with two logarithmic arms and a bulge; a barred spiral's arms
                // leave the ends of its bar.
                const double start = subtype == kDsBarredGalaxy ? 0.3 : 0.08;
                const double arms = 0.5 + 0.5 * std::cos(2 * (t - std::log(std::max(r, start) / start) * 2.2));
                l = std::exp(-r / 0.3) * (0.35 + 0.65 * arms * arms) * Rim(r) + 0.9 * std::exp(-r / 0.06);
                if (subtype == kDsBarredGalaxy && std::fabs(u) < start && std::fabs(v) < 0.05)
                    l += 0.6 * std::exp(-std::fabs(u) / 0.25);
                l *= 0.75 + 0.25 * Noise(seed, u * 8, v * 8);
                break;
            }
            case kDsIrregularGalaxy:
                l = std::exp(-r / 0.35) * std::pow(Noise(seed, u * 4 + 3, v * 4 + 3), 1.5) * 2.0 * Rim(r);
                break;
            case kDsPlanetaryNebula:
                l = std::exp(-std::pow((r - 0.55) / 0.18, 2)) * (0.8 + 0.2 * Noise(seed, u * 6, v * 6)) +
                    0.8 * Star(r * r, 0.05);
                break;
            case kDsBrightNebula:
                l = std::pow(Noise(seed, u * 3 + 5, v * 3 + 5), 1.6) * 1.8 * std::exp(-r / 0.45) * Rim(r);
                break;
            default:  // FAMILY.PIC (dark nebulae, radio and X-ray sources, quasars): a faint ring
                l = Ring(r);
                break;
            }
            light[size_t(py) * size_t(size) + size_t(px)] = l;
        }
    // Each picture is scaled to full brightness, except the rings, which keep their level.
    const bool ring = subtype >= kDsDarkNebula || subtype == kDsOpenCluster || subtype == kDsClusterNebula;
    const double peak = ring ? 1.0 : std::max(1e-9, *std::max_element(light.begin(), light.end()));
    std::vector<uint8_t> grey(light.size());
    for (size_t i = 0; i < light.size(); ++i)
        grey[i] = uint8_t(std::lround(std::clamp(light[i] / peak, 0.0, 1.0) * 255.0));
    return grey;
}

bool BuildDeepSkyPictures(DeepSkyBuild& b, std::vector<DeepSkyPictureFile>& out, std::string* why)
{
    out.clear();
    auto add = [&](const std::string& name, const std::vector<uint8_t>& grey, int size = kDeepSkyPictureSize) {
        DeepSkyPictureFile f;
        f.name = name;
        std::string w;
        if (!EncodeGreyJpeg(grey, size, size, 85, f.jpeg, &w)) {
            if (why)
                *why = name + ": " + w;
            return false;
        }
        out.push_back(std::move(f));
        return true;
    };
    for (DeepSkyObject& o : b.objects) {
        DeepSkyRecord& r = o.record;
        const std::string name = DeepSkyOwnPictureName(r);
        // Open clusters get no picture of their own: their family's ring stands for them
        // until a photograph does.
        if (r.messier == kDeepSkyNoMessier || name.empty() || !(r.major > 0) ||
            DeepSkyClassOf(r.subtype) == kDcNone || r.subtype >= kDsDarkNebula || r.subtype == kDsOpenCluster ||
            r.subtype == kDsClusterNebula)
            continue;
        const double q = r.minor > 0 ? double(r.minor) / double(r.major) : 1.0;
        if (!add(name, RenderDeepSkyPicture(r.subtype, q, r.positionAngle, true, uint32_t(r.messier))))
            return false;
        r.flags |= kDsHasPicture;
    }
    const int families[] = {kDsOpenCluster,  kDsGlobularCluster, kDsEllipticalGalaxy, kDsSpiralGalaxy,
                            kDsBarredGalaxy, kDsIrregularGalaxy, kDsPlanetaryNebula,  kDsBrightNebula,
                            kDsDarkNebula};
    for (int subtype : families) {
        // The rings are drawn large (a cluster may fill the view): finer, so that they
        // stay thin and sharp where a coarse picture would be drawn magnified and blurred.
        const bool ring = subtype == kDsOpenCluster || subtype == kDsDarkNebula;
        const int size = ring ? kRingPictureSize : kDeepSkyPictureSize;
        if (!add(DeepSkyFamilyPictureName(subtype), RenderDeepSkyPicture(subtype, 1.0, 0, false, uint32_t(subtype + 1), size),
                 size))
            return false;
    }
    return true;
}
