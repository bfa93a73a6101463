#include "tools/textures/surface_maps.h"
#include "framework/constants.h"

#include "framework/jpegglue.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Bodies with a published map that may be redistributed and changed with credit (each
// map's licence and credit: data/LICENSES.md); the others keep their procedural pictures.
struct BodyMap {
    int body;
    const char* file;
};
const BodyMap kBodyMaps[] = {
    {0, "mercury.png"},   {3, "mars.png"},       {4, "jupiter.png"},  {5, "saturn.png"},    {6, "uranus.png"},
    {7, "neptune.png"},   {8, "pluto.png"},      {9, "moon_4k.jpg"},  {10, "sun.png"},      {11, "phobos.png"},
    {12, "deimos.png"},   {13, "io.png"},        {14, "europa.png"},  {15, "ganymede.png"}, {16, "callisto.png"},
    {17, "amalthea.png"}, {29, "mimas.png"},     {30, "enceladus.png"}, {31, "tethys.png"}, {32, "dione.png"},
    {33, "rhea.png"},     {34, "titan.png"},     {35, "hyperion.png"}, {36, "iapetus.png"}, {37, "phoebe.png"},
    {38, "ariel.png"},    {39, "umbriel.png"},   {40, "titania.png"}, {41, "oberon.png"},   {42, "miranda.png"},
    {43, "triton.png"},   {44, "nereid.png"},    {45, "charon.png"},
};

bool ReadPng(const std::string& path, SurfaceMap& out, std::string& why)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        why = image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    out.width = int(image.width), out.height = int(image.height);
    // Transparent texels come out black: composed over a zeroed buffer.
    out.rgb.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
        why = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

bool ReadJpeg(const std::string& path, SurfaceMap& out, std::string& why)
{
    std::vector<unsigned char> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        unsigned char chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
    }
    int w = 0, h = 0, components = 0;
    if (bytes.empty() || nxjpeg_create() != 0 ||
        nxjpeg_probe(bytes.data(), bytes.size(), &w, &h, &components) != 0 || components != 3 || w < 1 || h < 1) {
        why = "not a readable colour JPEG";
        return false;
    }
    out.width = w, out.height = h;
    out.rgb.assign(size_t(w) * size_t(h) * 3, 0);
    if (nxjpeg_decode(bytes.data(), bytes.size(), out.rgb.data(), w, h, nullptr, 2, 0) != 0) {
        why = "not a readable colour JPEG";
        return false;
    }
    return true;
}

}  // namespace

SurfaceMapSource SurfaceMapFor(const SurfaceMapFolders& folders, int body, int part, int layer)
{
    SurfaceMapSource s;
    if (part != 0)
        return s;  // Saturn's rings keep their radial profile
    if (body == 2) {
        s.surface = folders.earthImages + "/earth.jpg";
        if (layer == 1)
            s.clouds = folders.planetTextures + "/earth-clouds.png";
        return s;
    }
    if (body == 1) {
        // The map shows Venus's clouds: the layer drawn with the atmosphere on.
        if (layer == 1)
            s.surface = folders.planetTextures + "/venus.png";
        return s;
    }
    for (const BodyMap& m : kBodyMaps)
        if (m.body == body && layer == 0)
            s.surface = folders.planetTextures + "/" + m.file;
    return s;
}

bool ReadSurfaceMap(const std::string& path, SurfaceMap& out, std::string& why)
{
    out = SurfaceMap();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        why = "cannot open " + path;
        return false;
    }
    unsigned char magic[2] = {};
    const bool got = std::fread(magic, 1, 2, f) == 2;
    std::fclose(f);
    const bool ok = got && magic[0] == 0xFF && magic[1] == 0xD8 ? ReadJpeg(path, out, why) : ReadPng(path, out, why);
    if (!ok) {
        why = path + ": " + why;
        return false;
    }
    if (out.height < 8 || out.width != 2 * out.height) {
        why = path + ": not an equirectangular map (" + std::to_string(out.width) + " x " +
              std::to_string(out.height) + ")";
        return false;
    }
    return true;
}

void ShrinkSurfaceMap(SurfaceMap& map, int width)
{
    while (map.width >= 2 * width && map.width % 2 == 0 && map.height % 2 == 0) {
        const int w = map.width / 2, h = map.height / 2;
        std::vector<uint8_t> half(size_t(w) * size_t(h) * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) {
                    auto at = [&](int xx, int yy) { return int(map.rgb[(size_t(yy) * map.width + xx) * 3 + c]); };
                    const int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
                    half[(size_t(y) * w + x) * 3 + c] = uint8_t((sum + 2) / 4);
                }
        map.width = w, map.height = h;
        map.rgb.swap(half);
    }
}

bool LayClouds(SurfaceMap& surface, const SurfaceMap& clouds)
{
    if (surface.width != clouds.width || surface.height != clouds.height)
        return false;
    for (size_t i = 0; i + 2 < surface.rgb.size(); i += 3) {
        const int cover = (clouds.rgb[i] + clouds.rgb[i + 1] + clouds.rgb[i + 2]) / 3;
        for (int c = 0; c < 3; ++c)
            surface.rgb[i + c] = uint8_t((surface.rgb[i + c] * (255 - cover) + 255 * cover + 127) / 255);
    }
    return true;
}

void SampleSurfaceMap(const SurfaceMap& map, double longitude, double colatitude, uint8_t rgb[3])
{
    // Texel centres at half-integer map coordinates.
    double x = (longitude / (2 * kPi) + 0.5) * map.width - 0.5;
    const double y = std::clamp(colatitude / kPi * map.height - 0.5, 0.0, double(map.height - 1));
    x -= std::floor(x / map.width) * map.width;
    const int x0 = std::min(int(x), map.width - 1), y0 = int(y);
    const int x1 = (x0 + 1) % map.width, y1 = std::min(y0 + 1, map.height - 1);
    const double fx = x - x0, fy = y - y0;
    for (int c = 0; c < 3; ++c) {
        auto at = [&](int xx, int yy) { return double(map.rgb[(size_t(yy) * map.width + xx) * 3 + c]); };
        const double top = at(x0, y0) * (1 - fx) + at(x1, y0) * fx;
        const double bottom = at(x0, y1) * (1 - fx) + at(x1, y1) * fx;
        rgb[c] = uint8_t(std::clamp(int(top * (1 - fy) + bottom * fy + 0.5), 0, 255));
    }
}
