#include "tools/lib/constellation_art.h"
#include "framework/constants.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <png.h>
#include <sstream>
#include <stdexcept>

namespace {

constexpr double kDeg = kDegToRad;

struct V3 {
    double x, y, z;
};

V3 Direction(const PatternEnd& e)
{
    const double l = std::sqrt(double(e.dir.x) * e.dir.x + double(e.dir.y) * e.dir.y + double(e.dir.z) * e.dir.z);
    return {e.dir.x / l, e.dir.y / l, e.dir.z / l};
}

}  // namespace

std::vector<ConstellationArt> ReadArtSource(const std::string& fabFile)
{
    std::ifstream in(fabFile);
    if (!in)
        throw std::runtime_error("cannot read " + fabFile);
    std::vector<ConstellationArt> out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string abbreviation;
        if (!(words >> abbreviation) || abbreviation[0] == '#')
            continue;
        ConstellationArt art;
        art.constellation = ConstellationFromAbbreviation(abbreviation.c_str());
        if (art.constellation < 0)
            throw std::runtime_error("art: unknown constellation " + abbreviation);
        if (!(words >> art.file))
            throw std::runtime_error("art: no picture for " + abbreviation);
        for (ArtAnchor& a : art.anchors)
            if (!(words >> a.x >> a.y >> a.hip))
                throw std::runtime_error("art: fewer than three anchors for " + abbreviation);
        out.push_back(art);
    }
    return out;
}

void ArtCorners(const ConstellationArt& art, int width, int height, const HipparcosPlaces& stars, double corners[4][2])
{
    V3 d[3];
    V3 c{0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const auto it = stars.find(art.anchors[k].hip);
        if (it == stars.end())
            throw std::runtime_error("art: anchor HIP " + std::to_string(art.anchors[k].hip) + " of " + art.file +
                                     " is not in the star files");
        d[k] = Direction(it->second);
        c = {c.x + d[k].x, c.y + d[k].y, c.z + d[k].z};
    }
    const double cl = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    c = {c.x / cl, c.y / cl, c.z / cl};
    // Tangent plane at c: east e and north n.
    V3 e{-c.y, c.x, 0};
    double el = std::sqrt(e.x * e.x + e.y * e.y);
    if (el < 1e-9)
        e = {1, 0, 0}, el = 1;
    e = {e.x / el, e.y / el, 0};
    const V3 n{c.y * e.z - c.z * e.y, c.z * e.x - c.x * e.z, c.x * e.y - c.y * e.x};
    double xi[3], eta[3];
    for (int k = 0; k < 3; ++k) {
        const double w = d[k].x * c.x + d[k].y * c.y + d[k].z * c.z;
        xi[k] = (d[k].x * e.x + d[k].y * e.y + d[k].z * e.z) / w;
        eta[k] = (d[k].x * n.x + d[k].y * n.y + d[k].z * n.z) / w;
    }
    // Affine map pixel -> plane: xi = a0 + a1 x + a2 y, eta = b0 + b1 x + b2 y.
    const double x1 = art.anchors[1].x - art.anchors[0].x, y1 = art.anchors[1].y - art.anchors[0].y;
    const double x2 = art.anchors[2].x - art.anchors[0].x, y2 = art.anchors[2].y - art.anchors[0].y;
    const double det = x1 * y2 - x2 * y1;
    if (std::fabs(det) < 1e-6)
        throw std::runtime_error("art: the anchors of " + art.file + " lie on one line");
    const double a1 = ((xi[1] - xi[0]) * y2 - (xi[2] - xi[0]) * y1) / det;
    const double a2 = ((xi[2] - xi[0]) * x1 - (xi[1] - xi[0]) * x2) / det;
    const double b1 = ((eta[1] - eta[0]) * y2 - (eta[2] - eta[0]) * y1) / det;
    const double b2 = ((eta[2] - eta[0]) * x1 - (eta[1] - eta[0]) * x2) / det;
    const double px[4] = {0, double(width), double(width), 0}, py[4] = {0, 0, double(height), double(height)};
    for (int k = 0; k < 4; ++k) {
        const double dx = px[k] - art.anchors[0].x, dy = py[k] - art.anchors[0].y;
        const double X = xi[0] + a1 * dx + a2 * dy, Y = eta[0] + b1 * dx + b2 * dy;
        V3 p{c.x + X * e.x + Y * n.x, c.y + X * e.y + Y * n.y, c.z + X * e.z + Y * n.z};
        const double l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        double ra = std::atan2(p.y, p.x) / kDeg;
        if (ra < 0)
            ra += 360;
        corners[k][0] = ra;
        corners[k][1] = std::asin(p.z / l) / kDeg;
    }
}

std::vector<uint8_t> ReadGreyPng(const std::string& path, int& width, int& height)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error("cannot read the picture " + path);
    image.format = PNG_FORMAT_GA;
    std::vector<uint8_t> ga(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, ga.data(), 0, nullptr)) {
        png_image_free(&image);
        throw std::runtime_error("cannot decode the picture " + path);
    }
    width = int(image.width);
    height = int(image.height);
    std::vector<uint8_t> grey(size_t(width) * size_t(height));
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = uint8_t(ga[2 * i] * ga[2 * i + 1] / 255);
    return grey;
}

std::vector<uint8_t> ShrinkGrey(std::vector<uint8_t> grey, int& width, int& height, int limit)
{
    while ((width > limit || height > limit) && width >= 2 && height >= 2) {
        const int w = width / 2, h = height / 2;
        std::vector<uint8_t> out(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = size_t(2 * y) * size_t(width) + size_t(2 * x);
                out[size_t(y) * size_t(w) + size_t(x)] =
                    uint8_t((grey[i] + grey[i + 1] + grey[i + size_t(width)] + grey[i + size_t(width) + 1] + 2) / 4);
            }
        grey = std::move(out);
        width = w;
        height = h;
    }
    return grey;
}

std::vector<uint8_t> WriteConstellationPictureFigures(const std::vector<std::pair<int, std::array<double, 8>>>& quads)
{
    std::vector<ConstellationFigureSource> figures;
    for (const auto& [id, q] : quads) {
        ConstellationFigureSource f;
        f.id = id;
        for (int k = 0; k < 4; ++k) {
            f.corners[k][0] = q[size_t(2 * k)];
            f.corners[k][1] = q[size_t(2 * k + 1)];
        }
        FigureItemSource empty;
        empty.flags = 0;
        f.children.push_back(empty);
        figures.push_back(f);
    }
    return WriteConstellationFigureFile(figures);
}
