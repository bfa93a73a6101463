// nx_text_to_1252 <UTF-8 text> <out>: writes an authored text file of the data tree (the
// panels' tooltip table) in the program's character set, as nx_resgen stores the texts of
// res/. A file that is not UTF-8, or holds a character the set cannot show, stops the
// build with the line it is on.
#include "platform/core_cp1252.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: nx_text_to_1252 <UTF-8 text> <out>\n");
        return 2;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(argv[1], ec)) {
        std::fprintf(stderr, "nx_text_to_1252: %s: not a readable file\n", argv[1]);
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out;
    size_t pos = 0;
    for (int line = 1; pos < text.size(); ++line) {
        size_t end = text.find('\n', pos);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string converted, why;
        if (!NXUtf8To1252(text.substr(pos, end - pos), converted, why)) {
            std::fprintf(stderr, "nx_text_to_1252: %s:%d: %s\n", argv[1], line, why.c_str());
            return 1;
        }
        out += converted;
        pos = end;
    }
    const std::string tmp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << out;
        if (!f) {
            std::fprintf(stderr, "nx_text_to_1252: cannot write %s\n", tmp.c_str());
            return 1;
        }
    }
    std::filesystem::rename(tmp, argv[2], ec);
    if (ec) {
        std::fprintf(stderr, "nx_text_to_1252: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
