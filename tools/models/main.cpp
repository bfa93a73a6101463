// Writes the 3-D model files of Venus, the Earth, Mars and the Moon into the data tree
// (MEDIA/TEXTURE, beside the texture files): Venus_4, Earth_4, EarthC_4, Mars_4, Moon_4,
// Earth_5 and EarthC_5. Each is a textured unit sphere (model3d/model_file.h) whose
// picture is the body's map at its full resolution (maps narrower than 2048 texels are
// resampled up to 2048 x 1024), the clouds laid over the Earth for EarthC_*; Venus's
// surface, which has no published map here, is the texture builder's procedural pattern.
// The same maps give the same bytes. Every file is opened again through the renderer's
// own model reader before the builder ends.
//
//   nx_build_models <data root> <planet textures folder> <Earth images folder>
#include "globe/globe_body.h"
#include "framework/constants.h"
#include "globe/globe_draw.h"
#include "globe/globe_model.h"
#include "model3d/model_file.h"
#include "tools/lib/spritefile.h"
#include "tools/textures/surface_maps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kMinWidth = 2048;

// The map resampled (bilinear) to width x width / 2.
SurfaceMap Resampled(const SurfaceMap& map, int width)
{
    SurfaceMap out;
    out.width = width;
    out.height = width / 2;
    out.rgb.resize(size_t(out.width) * size_t(out.height) * 3);
    const double pi = kPi;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const double lon = -pi + 2 * pi * (x + 0.5) / out.width, colat = pi * (y + 0.5) / out.height;
            SampleSurfaceMap(map, lon, colat, &out.rgb[(size_t(y) * size_t(out.width) + size_t(x)) * 3]);
        }
    return out;
}

// Venus's surface: the body's colour with the renderer's fixed pattern.
SurfaceMap Procedural(int body, int width)
{
    SurfaceMap out;
    out.width = width;
    out.height = width / 2;
    out.rgb.resize(size_t(out.width) * size_t(out.height) * 3);
    const COLORREF base = GlobeFallbackColour(body);
    const double pi = kPi;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const double lon = -pi + 2 * pi * (x + 0.5) / out.width, colat = pi * (y + 0.5) / out.height;
            const double n[3] = {std::sin(colat) * std::cos(lon), std::sin(colat) * std::sin(lon), std::cos(colat)};
            const double f = GlobeSurfacePattern(body, n);
            uint8_t* px = &out.rgb[(size_t(y) * size_t(out.width) + size_t(x)) * 3];
            px[0] = uint8_t(std::clamp(int(GetRValue(base) * f + 0.5), 0, 255));
            px[1] = uint8_t(std::clamp(int(GetGValue(base) * f + 0.5), 0, 255));
            px[2] = uint8_t(std::clamp(int(GetBValue(base) * f + 0.5), 0, 255));
        }
    return out;
}

std::vector<uint16_t> To565(const SurfaceMap& map)
{
    std::vector<uint16_t> out(size_t(map.width) * size_t(map.height));
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t* p = &map.rgb[3 * i];
        out[i] = uint16_t((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3));
    }
    return out;
}

// The sphere with coarser versions for smaller drawings, halving down to 128 columns: a
// version of c columns serves drawings up to c^2 / pi^2 px across, where the chords of
// its outline stray less than a quarter pixel from the circle (chord length 2 pi r / c,
// sagitta (2 pi r / c)^2 / 8 r).
ModelMesh SphereWithCoarserVersions(int columns, int rows)
{
    ModelMesh mesh = MakeSphereMesh(columns, rows);
    std::vector<ModelMesh::Coarser> coarser;
    for (int c = columns / 2, r = rows / 2; c >= 128; c /= 2, r /= 2) {
        const ModelMesh m = MakeSphereMesh(c, r);
        const double pi = kPi;
        coarser.push_back({uint32_t(double(c) * c / (pi * pi)), m.vertices, m.triangles});
    }
    // The coarsest first: each serves drawings up to a greater width than the one before.
    mesh.coarser.assign(coarser.rbegin(), coarser.rend());
    return mesh;
}

struct ModelSpec {
    int body, layer, level;
    int columns, rows;  // the sphere's steps in longitude and latitude
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: nx_build_models <data root> <planet textures folder> <Earth images folder>\n");
        return 2;
    }
    const SurfaceMapFolders folders{argv[2], argv[3]};
    const std::string folder = std::string(argv[1]) + "/MEDIA/TEXTURE";
    std::filesystem::create_directories(folder);
    const ModelSpec specs[] = {
        {1, 0, 3, 128, 64}, {2, 0, 3, 128, 64}, {2, 1, 3, 128, 64}, {3, 0, 3, 128, 64},
        {9, 0, 3, 256, 128}, {2, 0, 4, 512, 256}, {2, 1, 4, 512, 256},
    };
    for (const ModelSpec& spec : specs) {
        const std::string name = TextureSlotName(spec.body, 0, spec.level, spec.layer);
        const SurfaceMapSource source = SurfaceMapFor(folders, spec.body, 0, spec.layer);
        SurfaceMap map;
        std::string why, comment;
        if (source.surface.empty()) {
            map = Procedural(spec.body, kMinWidth);
            comment = name + ": procedural surface";
        } else {
            if (!ReadSurfaceMap(source.surface, map, why)) {
                std::fprintf(stderr, "nx_build_models: %s: %s\n", name.c_str(), why.c_str());
                return 1;
            }
            if (map.width < kMinWidth)
                map = Resampled(map, kMinWidth);
            comment = name + ": " + std::filesystem::path(source.surface).filename().string();
            if (!source.clouds.empty()) {
                SurfaceMap clouds;
                if (!ReadSurfaceMap(source.clouds, clouds, why)) {
                    std::fprintf(stderr, "nx_build_models: %s: %s\n", name.c_str(), why.c_str());
                    return 1;
                }
                // The clouds resampled to the surface's size, then laid over it.
                clouds = Resampled(clouds, map.width);
                if (!LayClouds(map, clouds)) {
                    std::fprintf(stderr, "nx_build_models: %s: the clouds do not fit the surface\n", name.c_str());
                    return 1;
                }
                comment += " with " + std::filesystem::path(source.clouds).filename().string();
            }
        }
        const std::vector<ModelChunk> chunks = {
            {"poly", MakeModelMesh(SphereWithCoarserVersions(spec.columns, spec.rows))},
            {"_img", MakeModelPicture(uint32_t(map.width), uint32_t(map.height), To565(map))},
        };
        const std::string path = folder + "/" + name;
        if (!WriteFileBytes(path, MakeModelFile({}, chunks, comment))) {
            std::fprintf(stderr, "nx_build_models: cannot write %s\n", path.c_str());
            return 1;
        }
        // Read back as the renderer reads it.
        Model3D back = Model3DCreate(path.c_str(), 5, nullptr);
        const int32_t code = Model3DGetError(back);
        Model3DDestroy(back);
        if (code != 0) {
            std::fprintf(stderr, "nx_build_models: %s does not open (code %d)\n", path.c_str(), int(code));
            return 1;
        }
    }
    std::printf("nx_build_models: 7 model files in %s\n", folder.c_str());
    return 0;
}
