// Writes the surface-feature files Venus_g1, Earth_g1, Mars_g1 and Moon_g1 and the icon
// strip emmv_g into the data tree's texture folder.
//   nx_build_features <texture folder> <icon drawing> <nomenclature text> <location list>
//                     <city list>
#include "tools/lib/feature_build.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// False means only that the file could not be opened, and out is then left as it was. An empty
// file still returns true with empty text, so it is left to the checks after each parser in main.
bool ReadAll(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Replaces whatever the file held. A failed open needs no test of its own: writing to a failed
// stream does nothing, and the stream state returned is then false.
bool Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

int Fail(const std::string& what)
{
    std::fprintf(stderr, "nx_build_features: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
        return Fail("usage: nx_build_features <texture folder> <icon drawing> <nomenclature> <locations> <cities>");
    const std::string folder = argv[1];
    std::string drawing, gazetteerText, locationsText, citiesText, why;
    if (!ReadAll(argv[2], drawing) || !ReadAll(argv[3], gazetteerText) || !ReadAll(argv[4], locationsText) ||
        !ReadAll(argv[5], citiesText))
        return Fail("cannot read the sources");
    // The strip is built first but written last, so a bad drawing stops the run before any output
    // file is touched.
    const std::vector<uint8_t> strip = IconStripFromDrawing(drawing, why);
    if (strip.empty())
        return Fail("icon drawing: " + why);
    int skipped = 0;
    const std::vector<NomenclatureEntry> gazetteer = ParseNomenclature(gazetteerText, &skipped);
    // Two separate tests: a list that is too short, or even one refused line. 1500 good entries
    // with 1 skipped line still stop the run, while a short list without bad lines stops with "0
    // lines refused".
    if (gazetteer.size() < 1000 || skipped > 0)
        return Fail("the nomenclature list did not read (" + std::to_string(skipped) + " lines refused)");
    const std::vector<BaseLocation> locations =
        ParseBaseLocations(std::vector<uint8_t>(locationsText.begin(), locationsText.end()), why);
    if (locations.empty())
        return Fail("location list: " + why);
    const std::vector<FeaturePlace> cities = ParseCityList(citiesText, why);
    if (cities.empty())
        return Fail("city list: " + why);
    const auto places = CollectFeaturePlaces(gazetteer, locations, cities);
    // body is the key looked up in places, and file is the name written in the texture folder.
    const struct {
        const char* body;
        const char* file;
    } files[] = {{"Venus", "Venus_g1"}, {"Earth", "Earth_g1"}, {"Mars", "Mars_g1"}, {"Moon", "Moon_g1"}};
    for (const auto& f : files) {
        const std::vector<uint8_t> bytes = WriteFeatureFile(places.at(f.body), why);
        // An empty result means failure, with the reason in why. Files of earlier passes stay
        // written: a failure on Mars leaves the new Venus_g1 and Earth_g1 in place.
        if (bytes.empty())
            return Fail(std::string(f.file) + ": " + why);
        if (!Write(folder + "/" + f.file, bytes))
            return Fail(std::string("cannot write ") + f.file);
        std::printf("%s: %zu features\n", f.file, places.at(f.body).size());
    }
    if (!Write(folder + "/emmv_g", strip))
        return Fail("cannot write emmv_g");
    return 0;
}
