// nx_build_constellation_art <western sky culture folder> <CATALOGS folder> <picture folder>
// Writes the constellation pictures CSL_nnn.pic (nnn: the constellation number) into the
// picture folder and their figures into CATALOGS/CONSTELL.DAT, placing each picture by
// its three anchor stars as the star files already built there hold them; each figure
// carries the outline of its picture's drawing.
#include "framework/skyfigure.h"
#include "tools/lib/constellation_art.h"
#include "tools/lib/jpegwriter.h"
#include "tools/lib/stars_build.h"
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: nx_build_constellation_art <sky culture> <CATALOGS folder> <picture folder>\n");
        return 2;
    }
    const std::string culture = argv[1], catalogs = argv[2], pictures = argv[3];
    try {
        const HipparcosPlaces stars = ReadHipparcosPlaces(catalogs);
        std::vector<ConstellationPictureFigure> quads;
        for (const ConstellationArt& art : ReadArtSource(culture + "/constellationsart.fab")) {
            int w = 0, h = 0;
            std::vector<uint8_t> grey = ReadGreyPng(culture + "/" + art.file, w, h);
            double corners[4][2];
            ArtCorners(art, w, h, stars, corners);
            grey = ShrinkGrey(std::move(grey), w, h, 256);
            ConstellationPictureFigure figure;
            figure.constellation = art.constellation;
            figure.outline = TracePictureOutline(grey, w, h);
            if (figure.outline.empty())
                throw std::runtime_error(art.file + ": no drawing to outline");
            std::vector<uint8_t> jpeg;
            std::string why;
            if (!EncodeGreyJpeg(grey, w, h, 85, jpeg, &why))
                throw std::runtime_error(art.file + ": " + why);
            char name[32];
            std::snprintf(name, sizeof name, "/CSL_%03d.pic", art.constellation);
            if (!WriteBytes(pictures + name, jpeg))
                throw std::runtime_error("cannot write " + pictures + name);
            for (int k = 0; k < 4; ++k) {
                figure.corners[size_t(2 * k)] = corners[k][0];
                figure.corners[size_t(2 * k + 1)] = corners[k][1];
            }
            quads.push_back(std::move(figure));
        }
        const std::vector<uint8_t> file = WriteConstellationPictureFigures(quads);
        SkyFigureList check;
        std::string why;
        if (!ReadFigureFile(file.data(), file.size(), FigureTag::ConstellationFile, check, &why) ||
            check.size() != quads.size())
            throw std::runtime_error("CONSTELL.DAT does not read back: " + why);
        if (!WriteBytes(catalogs + "/CONSTELL.DAT", file))
            throw std::runtime_error("cannot write CONSTELL.DAT");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "nx_build_constellation_art: %s\n", e.what());
        return 1;
    }
    return 0;
}
