// Builds the five sprite files of the data tree and checks each with the
// reader's own validation. Usage: nx_build_sprites <output folder>
#include "framework/sprite.h"
#include "tools/lib/spritedesigns.h"
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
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
