// Encodes folders of frames into movies:
//   nx_movie_encode <frames folder> <movie.mov|movie.avi> [fps]
//   nx_movie_encode --preview <frames root> <data folder> [fps]
// The second form encodes <frames root>/MP00 ... MP11 into MEDIA/MPREVIEW/MP00.mov ...
// and writes MEDIA/MPREVIEW/MPNAMES.TXT, the motion preview's list of its movies (row
// 3 x position type + direction type).
#include "tools/movies/movie_writer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

int Fps(int argc, char** argv, int at)
{
    return argc > at ? std::atoi(argv[at]) : 12;
}

int Preview(const std::filesystem::path& frames, const std::filesystem::path& data, int fps)
{
    const std::filesystem::path dir = data / "MEDIA" / "MPREVIEW";
    std::filesystem::create_directories(dir);
    std::string names = "# The motion preview's movies: row 3 x position type + direction type.\n";
    for (int row = 0; row < 12; ++row) {
        char stem[8];
        std::snprintf(stem, sizeof stem, "MP%02d", row);
        const std::string movie = std::string(stem) + ".mov";
        std::string why;
        if (!EncodeFrameFolder((frames / stem).string(), (dir / movie).string(), fps, &why)) {
            std::fprintf(stderr, "%s: %s\n", (frames / stem).string().c_str(), why.c_str());
            return 1;
        }
        names += "Media:Mpreview:" + movie + "\n";
    }
    std::ofstream out(dir / "MPNAMES.TXT", std::ios::binary | std::ios::trunc);
    out << names;
    return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::string(argv[1]) == "--preview")
        return Preview(argv[2], argv[3], Fps(argc, argv, 4));
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: nx_movie_encode <frames folder> <movie.mov|.avi> [fps]\n"
                     "       nx_movie_encode --preview <frames root> <data folder> [fps]\n");
        return 2;
    }
    std::string why;
    if (!EncodeFrameFolder(argv[1], argv[2], Fps(argc, argv, 3), &why)) {
        std::fprintf(stderr, "%s: %s\n", argv[2], why.c_str());
        return 1;
    }
    return 0;
}
