// Writes the program's default settings file ("Default.NX3") from its built-in settings.
#include "document/defaultsettings.h"
#include "platform/core_atomicfile.h"
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    const std::vector<uint8_t> bytes = BuiltInDefaultSettings();
    if (const int error = NXReplaceFile(argv[1], bytes.data(), bytes.size())) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[1], std::strerror(error));
        return 1;
    }
    return 0;
}
