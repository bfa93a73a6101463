// Builds the deep-sky catalogue: non_st_float.sph, ns_names.bin, CATALOGS.TAB, the
// nine description files and the outline figures GALAXY.DAT, from the public nebula
// catalogue (decompressed), its name list and outline list, the outlines of the
// Magellanic Clouds and the authored list of radio and X-ray sources; and the
// synthetic pictures of the Messier objects and of the object families; then the
// photographs of the public picture set whose licence the package states, in place of
// the synthetic pictures, and the Photo Gallery's pages of them.
//   nx_build_deepsky <catalogue> <names> <outlines> <LMC outline> <SMC outline>
//                    <active sources> <catalogue folder> <picture folder>
//                    <picture set folder> <licence table> <package credits>
//                    <gallery folder> <gallery contents template> <gallery order template>
#include "tools/lib/deepsky_build.h"
#include "framework/constants.h"
#include "tools/lib/deepsky_figures.h"
#include "tools/lib/deepsky_photos.h"
#include "tools/lib/deepsky_pictures.h"
#include "tools/lib/figure_writer.h"
#include "tools/lib/spritefile.h"
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <algorithm>
#include <cstring>

namespace {
std::string ReadAll(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "nx_build_deepsky: cannot read %s\n", path);
        std::exit(1);
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
int Die(const std::string& why)
{
    std::fprintf(stderr, "nx_build_deepsky: %s\n", why.c_str());
    return 1;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 15)
        return Die("usage: nx_build_deepsky <catalogue> <names> <outlines> <LMC outline> <SMC outline> "
                   "<active sources> <catalogue folder> <picture folder> <picture set folder> <licence table> "
                   "<package credits> <gallery folder> <gallery contents template> <gallery order template>");
    const std::string raw = ReadAll(argv[1]);
    std::vector<NebulaSource> sources;
    std::string why;
    if (!DecodeNebulaCatalogue(std::vector<uint8_t>(raw.begin(), raw.end()), sources, &why))
        return Die(why);
    const auto names = ReadNebulaNames(ReadAll(argv[2]));
    std::vector<ActiveSource> active;
    if (!ReadActiveSources(ReadAll(argv[6]), active, &why))
        return Die(why);
    std::vector<SkyOutline> outlines;
    SkyOutline lmc, smc;
    if (!ReadNebulaOutlines(ReadAll(argv[3]), outlines, &why) || !ReadCloudOutline(ReadAll(argv[4]), lmc, &why) ||
        !ReadCloudOutline(ReadAll(argv[5]), smc, &why))
        return Die(why);
    DeepSkyBuild build;
    if (!BuildDeepSky(sources, names, active, build, &why))
        return Die(why);
    std::vector<DeepSkyPictureFile> pictures;
    std::vector<GalaxyFigureSource> figures;
    std::vector<std::string> outlinesLeft;
    if (!BuildDeepSkyPictures(build, pictures, &why))
        return Die(why);
    const size_t synthetic = pictures.size();

    // The photographs.
    const std::string set = argv[9];
    std::vector<NebulaPhoto> photos;
    std::vector<PhotoLicence> licences;
    if (!ReadNebulaPhotos(ReadAll((set + "/textures.json").c_str()), photos, &why) ||
        !ReadPhotoLicences(ReadAll(argv[10]), licences, &why) || !CheckPhotoLicences(licences, ReadAll(argv[11]), &why))
        return Die(why);
    auto load = [&](const std::string& image, PhotoPixels& out) {
        // Only a plain file name of the set's folder.
        if (image.empty() || image.find('/') != std::string::npos || image.find('\\') != std::string::npos ||
            image[0] == '.')
            return false;
        const std::string path = set + "/" + image;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            return false;
        QImage picture(QString::fromStdString(path));
        if (picture.isNull() || picture.width() > 8192 || picture.height() > 8192)
            return false;
        picture = picture.convertToFormat(QImage::Format_RGBA8888);
        out.width = picture.width();
        out.height = picture.height();
        out.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
        for (int y = 0; y < out.height; ++y)
            std::memcpy(&out.rgba[size_t(y) * size_t(out.width) * 4], picture.constScanLine(y), size_t(out.width) * 4);
        return true;
    };
    std::vector<PlacedPhoto> placed;
    PhotoReport photoReport;
    if (!BuildDeepSkyPhotos(build, photos, licences, load, pictures, placed, photoReport, &why))
        return Die(why);
    std::vector<GalleryPage> pages;
    if (!BuildGalleryPages(build, photos, placed, load, 120, pages, &why))
        return Die(why);
    std::string order;
    if (!GalleryOrder(ReadAll(argv[14]), pages, order, &why))
        return Die(why);
    const std::string gallery = argv[12];
    std::filesystem::create_directories(gallery + "/PHOTOS");
    const std::string contents = GalleryContents(ReadAll(argv[13]), pages);
    if (!WriteFileBytes(gallery + "/START.htm", std::vector<uint8_t>(contents.begin(), contents.end())) ||
        !WriteFileBytes(gallery + "/prev_next.dat", std::vector<uint8_t>(order.begin(), order.end())))
        return Die("cannot write into " + gallery);
    for (const GalleryPage& p : pages)
        if (!WriteFileBytes(gallery + "/PHOTOS/" + p.file, std::vector<uint8_t>(p.html.begin(), p.html.end())) ||
            !WriteFileBytes(gallery + "/PHOTOS/" + p.pictureName, p.picture))
            return Die("cannot write into " + gallery + "/PHOTOS");

    // Each photograph used, with its credit and licence, beside the pictures made from it.
    std::string used = "# picture\tobject\tsky picture\tcredit\tlicence\tsection of the package's credits\n";
    for (const PlacedPhoto& p : placed) {
        const DeepSkyRecord& r = build.objects[p.object].record;
        const std::string object = r.messier != kDeepSkyNoMessier ? "M " + std::to_string(r.messier)
                                                                  : p.pictureName.substr(0, p.pictureName.size() - 4);
        used += photos[p.photo].image + "\t" + object + "\t" + p.pictureName + "\t" + photos[p.photo].credit + "\t" +
                p.licence->licence + "\t" + p.licence->section + "\n";
    }
    if (!WriteFileBytes(std::string(argv[8]) + "/PHOTOS.TXT", std::vector<uint8_t>(used.begin(), used.end())))
        return Die(std::string("cannot write into ") + argv[8]);

    if (!BuildDeepSkyFigures(build, outlines, lmc, smc, figures, &why, &outlinesLeft) ||
        !WriteDeepSkyFiles(build, argv[7], &why))
        return Die(why);
    // The figure file as the layer reads it.
    const std::vector<uint8_t> figureFile = WriteGalaxyFigureFile(figures);
    SkyFigureList check;
    if (!ReadFigureFile(figureFile.data(), figureFile.size(), FigureTag::GalaxyFile, check, &why) ||
        check.size() != figures.size())
        return Die("GALAXY.DAT does not read back: " + why);
    if (!WriteFileBytes(std::string(argv[7]) + "/GALAXY.DAT", figureFile))
        return Die(std::string("cannot write into ") + argv[7]);
    for (const DeepSkyPictureFile& p : pictures)
        if (!WriteFileBytes(std::string(argv[8]) + "/" + p.name, p.jpeg))
            return Die(std::string("cannot write into ") + argv[8]);
    static const char* const kClassNames[kDcCount] = {
        "open clusters", "globular clusters", "clusters with nebulosity", "elliptical galaxies",
        "spiral galaxies", "barred spiral galaxies", "irregular galaxies", "planetary nebulae",
        "bright nebulae", "dark nebulae", "radio sources", "X-ray sources", "quasars", "BL Lac objects"};
    int perClass[kDcCount] = {};
    for (const DeepSkyObject& o : build.objects)
        ++perClass[DeepSkyClassOf(o.record.subtype)];
    std::printf("deep sky: %zu of %zu catalogue objects, %zu names\n", build.objects.size(), sources.size(),
                build.names.size());
    for (int c = 0; c < kDcCount; ++c)
        std::printf("  %-26s %6d\n", kClassNames[c], perClass[c]);
    std::printf("  outline figures: %zu (the two Magellanic Clouds, %zu bright nebulae from %zu of %zu outlines)\n",
                figures.size(), figures.size() - 2, outlines.size() - outlinesLeft.size(), outlines.size());
    std::string left;
    for (const std::string& d : outlinesLeft)
        left += (left.empty() ? "" : ", ") + (d.empty() ? std::string("(no designation)") : d);
    std::printf("  outlines of no bright nebula in the catalogue: %s\n", left.c_str());
    std::printf("  pictures: %zu (%zu own, the rest families)\n", pictures.size(), pictures.size() - 9);
    size_t messierPhotos = 0, messierPages = 0;
    for (const PlacedPhoto& p : placed)
        messierPhotos += build.objects[p.object].record.messier != kDeepSkyNoMessier;
    for (const GalleryPage& p : pages)
        messierPages += p.file[0] == 'M';
    std::printf("  photographs: %zu placed (%zu Messier objects, %zu replacing synthetic pictures, %zu added) of %zu "
                "listed, %zu with a licence the package states\n",
                placed.size(), messierPhotos, placed.size() - (pictures.size() - synthetic), pictures.size() - synthetic,
                photoReport.listed, photoReport.licensed);
    std::printf("  licensed photographs left out: %zu naming no single object, %zu of objects not in the catalogue or "
                "without a picture name, %zu of objects without a size, %zu second photographs, %zu unreadable\n",
                photoReport.unnamed, photoReport.notInCatalogue, photoReport.noSize, photoReport.duplicates,
                photoReport.unreadable);
    std::printf("  left out, their centre farther than their object's size from it (wider fields, groups): %zu\n",
                photoReport.misplaced.size());
    for (const std::string& m : photoReport.misplaced)
        std::printf("    %s\n", m.c_str());
    constexpr double kArcminute = kPi / 180.0 / 60.0;
    double worst = 0;
    for (const PlacedPhoto& p : placed)
        worst = std::max(worst, p.offset / std::max(double(build.objects[p.object].record.major), kArcminute));
    std::printf("  every photograph within its object's size of the catalogue position (at most %.0f %%)\n",
                worst * 100);
    std::printf("  Photo Gallery: %zu pages of photographs (%zu Messier objects)\n", pages.size(), messierPages);
    return 0;
}
