// Builds the five sprite files of the data tree and checks each with the
// reader's own validation.
//   nx_build_sprites <output folder>     writes ASSPRITE.DAT ... STSPRITE.DAT
//   nx_build_sprites --check <file>...   checks existing sprite files
#include "framework/sprite.h"
#include "tools/lib/spritedesigns.h"
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {
int Check(int count, char** files)
{
    int bad = 0;
    for (int i = 0; i < count; ++i) {
        std::ifstream in(files[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot read\n", files[i]);
            ++bad;
            continue;
        }
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string why;
        if (ValidateSpriteFile(bytes.data(), bytes.size(), &why)) {
            std::printf("%s: %d frames\n", files[i], bytes[0]);
        } else {
            std::fprintf(stderr, "%s: %s\n", files[i], why.c_str());
            ++bad;
        }
    }
    return bad ? 1 : 0;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--check") == 0)
        return Check(argc - 2, argv + 2);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder> | --check <file>...\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    for (const SpriteSetDesign& d : AllSpriteDesigns()) {
        std::string why;
        std::vector<uint8_t> bytes = EncodeSpriteFile(d.box, d.frames, &why);
        if (bytes.empty()) {
            std::fprintf(stderr, "%s: %s\n", d.fileName, why.c_str());
            return 1;
        }
        SpriteSet check;
        if (!check.Parse(bytes.data(), bytes.size()) || check.FrameCount() != int(d.frames.size())) {
            std::fprintf(stderr, "%s: refused by the reader: %s\n", d.fileName, check.ParseError().c_str());
            return 1;
        }
        const std::string path = folder + "/" + d.fileName;
        if (!WriteFileBytes(path, bytes)) {
            std::fprintf(stderr, "%s: cannot write\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
