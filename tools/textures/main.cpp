// Writes the globe renderer's texture files into the data tree (MEDIA/TEXTURE): one
// file per picture name of the texture slots (117 in all, and Phobos's alternative
// picture Phobos_2), each a scrambled JPEG in the
// tile layout of its level with the trailer the renderer reads, and beside the pictures
// of Phobos, Deimos, Amalthea, Hyperion and the small-body model their shapes (.s). A body
// with a freely licensed published map (data/LICENSES.md) has its pictures resampled from
// it; the others, and every picture when no map folders are given, are made procedurally
// (the body's colour with a fixed pattern, Saturn's ring profile). The same sources give
// the same bytes. Every file written is read back through the renderer's own reader and
// checked against its rules and the budget.
//
//   nx_build_textures <data root> [<planet textures folder> <Earth images folder>]
#include "globe/globe_draw.h"
#include "globe/globe_texfile.h"
#include "tools/lib/jpegwriter.h"
#include "tools/textures/surface_maps.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

bool Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// Replaces a procedural picture by its body's map, sampled at the surface point of each
// texel. True when the body has no map or its map is laid on.
bool LayMap(const SurfaceMapFolders& folders, int body, int part, int layer, const TileLayout& l,
            std::vector<uint8_t>& rgb, std::string& why)
{
    const SurfaceMapSource source = SurfaceMapFor(folders, body, part, layer);
    if (source.surface.empty())
        return true;
    SurfaceMap map, clouds;
    if (!ReadSurfaceMap(source.surface, map, why))
        return false;
    if (!source.clouds.empty()) {
        if (!ReadSurfaceMap(source.clouds, clouds, why))
            return false;
        const int common = std::min(map.width, clouds.width);
        ShrinkSurfaceMap(map, common);
        ShrinkSurfaceMap(clouds, common);
        if (!LayClouds(map, clouds)) {
            why = "the cloud map's size does not divide into the surface map's";
            return false;
        }
    }
    ShrinkSurfaceMap(map, l.U);
    for (int v = 0; v < l.H; ++v)
        for (int u = 0; u < l.U; ++u) {
            double lon, colat;
            TexelSurfacePoint(l, part, u, v, lon, colat);
            SampleSurfaceMap(map, lon, colat, &rgb[(size_t(v) * size_t(l.U) + size_t(u)) * 3]);
        }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: nx_build_textures <data root> [<planet textures folder> <Earth images folder>]\n");
        return 2;
    }
    SurfaceMapFolders folders;
    const bool maps = argc == 4;
    if (maps)
        folders = {argv[2], argv[3]};
    const std::string folder = std::string(argv[1]) + "/MEDIA/TEXTURE";
    std::filesystem::create_directories(folder);
    // Each picture name once, made at the finest level that uses it.
    std::map<std::string, std::tuple<int, int, int, int>> names;
    for (int body = 0; body < 47; ++body)
        for (int part = 0; part < 4; ++part)
            for (int layer = 0; layer < 2; ++layer)
                for (int level = 2; level >= 0; --level) {
                    const std::string name = TextureSlotName(body, part, level, layer);
                    if (!name.empty() && !names.count(name))
                        names[name] = {body, part, level, layer};
                }
    // Phobos's alternative picture (loaded after a certain run of bodies): its finest
    // picture in photographic negative.
    names["Phobos_2"] = names["Phobos_3"];
    int written = 0;
    for (const auto& [name, slot] : names) {
        const auto [body, part, level, layer] = slot;
        TileLayout layout;
        std::vector<uint8_t> rgb;
        if (ProceduralSlotPicture(body, part, level, layer, layout, rgb) != 0) {
            std::fprintf(stderr, "nx_build_textures: no picture for %s\n", name.c_str());
            return 1;
        }
        std::vector<uint8_t> jpeg;
        std::string why;
        if (maps && !LayMap(folders, body, part, layer, layout, rgb, why)) {
            std::fprintf(stderr, "nx_build_textures: %s: %s\n", name.c_str(), why.c_str());
            return 1;
        }
        if (name == "Phobos_2")
            for (uint8_t& c : rgb)
                c = uint8_t(255 - c);
        if (!EncodeJpeg(rgb, layout.U, layout.H, 90, jpeg, &why)) {
            std::fprintf(stderr, "nx_build_textures: %s: %s\n", name.c_str(), why.c_str());
            return 1;
        }
        ScrambleTextureJpeg(jpeg);
        std::vector<uint8_t> file = MakeTextureFile(jpeg, layout);
        // The reader's rules, the picture size limit and the budget.
        SlotPicture back;
        std::vector<uint8_t> copy = file;
        const uint64_t charge = uint64_t(layout.U) * layout.H * 2 + SlotMeshEstimate(layout);
        if (DecodeTextureFile(copy, part, back, why) != 0 || layout.U > 2048 || layout.H > 1024 ||
            charge > 9000000) {
            std::fprintf(stderr, "nx_build_textures: %s fails its checks: %s\n", name.c_str(), why.c_str());
            return 1;
        }
        if (!Write(folder + "/" + name, file)) {
            std::fprintf(stderr, "nx_build_textures: cannot write %s\n", name.c_str());
            return 1;
        }
        if (layout.kind == 3) {
            // The body's shape beside its picture, checked by the reader too.
            std::vector<MeshPoint> shape, shapeBack;
            const std::vector<uint8_t> bytes =
                ProceduralShape(body, layout, shape) ? MakeShapeFile(shape) : std::vector<uint8_t>();
            if (!ReadShapeFile(bytes, layout, shapeBack) || !Write(folder + "/" + name + ".s", bytes)) {
                std::fprintf(stderr, "nx_build_textures: no shape for %s\n", name.c_str());
                return 1;
            }
        }
        ++written;
    }
    std::printf("nx_build_textures: %d texture files in %s\n", written, folder.c_str());
    return 0;
}
