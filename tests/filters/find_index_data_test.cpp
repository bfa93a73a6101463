// The keyword indexes and topic files the build wrote into the data tree (INDEX beside the
// program): every catalogue of the Find dialog opens, its names are in the reader's order,
// every name carries readable topics, and the objects users look for are there with the
// statements that reach them. Skipped when the data tree has not been built.
#include "filters/finddialog.h"
#include "filters/kwindex.h"
#include "filters/topicfile.h"
#include "framework/codes.h"
#include "framework/constellationfiles.h"
#include "sky/deepsky_catalogue.h"
#include "sky/deepsky_desc.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kIndex = std::string(NX_BUILD_DIR) + "/INDEX/";

class BuiltFindIndexes : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(kIndex + "find_all.kwd"))
            GTEST_SKIP() << "the keyword indexes have not been built";
    }
    // The links of a name as the Find dialog lists them, with their command texts.
    static std::vector<std::pair<std::string, std::string>> LinksOf(const char* stem, const char* name)
    {
        KeywordIndex index;
        TopicList topics;
        EXPECT_TRUE(index.Open((kIndex + stem + ".kwd").c_str(), UsesNaturalOrder(stem)));
        EXPECT_TRUE(topics.Open((kIndex + stem + ".idx").c_str()));
        const int row = index.FindPrefix(name);
        char text[300] = "";
        index.GetText(text, sizeof text, row);
        EXPECT_EQ(std::string(text), name) << stem;
        uint32_t ids[10];
        topics.SetTopics(ids, index.GetItemData(ids, 10, row));
        std::vector<std::pair<std::string, std::string>> out;
        std::string keyword = name;
        keyword = keyword.substr(0, keyword.find('('));
        for (int i = 0; i < topics.GetTopicListCount(); ++i) {
            char title[256];
            int lines = 0, first = 0;
            if (topics.GetSortedTopic(i, title, sizeof title, &lines, &first))
                out.push_back({TopicTitle(title, keyword.c_str()), topics.CommandText(uint32_t(first), uint32_t(lines), 1024)});
        }
        return out;
    }
};

std::vector<std::string> Commands(const std::vector<std::pair<std::string, std::string>>& links)
{
    std::vector<std::string> out;
    for (const auto& l : links)
        out.push_back(l.second);
    return out;
}

}  // namespace

TEST_F(BuiltFindIndexes, EveryCatalogueOpensSortedWithReadableTopics)
{
    for (const FindCatalogueEntry& c : kFindCatalogues) {
        SCOPED_TRACE(c.index);
        KeywordIndex index;
        TopicList topics;
        ASSERT_TRUE(index.Open((kIndex + c.index + ".kwd").c_str(), UsesNaturalOrder(c.index)));
        ASSERT_TRUE(topics.Open((kIndex + c.index + ".idx").c_str()));
        const int count = index.GetCount();
        std::string previous;
        for (int row = 0; row < count; ++row) {
            char name[300] = "";
            ASSERT_GT(index.GetText(name, sizeof name, row), 0) << row;
            if (row) {
                ASSERT_LT(index.Compare(previous.c_str(), name), 0) << previous << " / " << name;
            }
            ASSERT_EQ(index.FindPrefix(name), row) << name;
            previous = name;
            if (row % 37)
                continue;
            uint32_t ids[10];
            const int n = index.GetItemData(ids, 10, row);
            // A page of a book has the one topic that opens it.
            ASSERT_GE(n, c.code == 8 || c.code == 9 ? 1 : 2) << name;
            for (int i = 0; i < n; ++i) {
                int lines = 0, first = 0, classCode = -1;
                char title[256];
                ASSERT_TRUE(topics.GetTopic(ids[i], title, sizeof title, &lines, &first, &classCode)) << name;
                EXPECT_GE(classCode, 0);
                EXPECT_FALSE(topics.CommandText(uint32_t(first), uint32_t(lines), 1024).empty()) << name;
            }
        }
        EXPECT_EQ(index.FindPrefix("\xFF"), count);
    }
}

TEST_F(BuiltFindIndexes, TheCataloguesHoldWhatUsersLookFor)
{
    const auto jupiter = LinksOf("find_all", "Jupiter");
    ASSERT_EQ(jupiter.size(), 6u);
    EXPECT_EQ(jupiter[0].first, "Look at Jupiter");
    EXPECT_EQ(jupiter[0].second, "SET DIRECTION CENTERON 6 4;");
    EXPECT_EQ(jupiter[1].second, "SET DIRECTION CENTERON 6 4;\nSET DIRECTION TYPE 2;");
    EXPECT_EQ(jupiter[2].first, "Locate on Jupiter");
    EXPECT_EQ(jupiter[2].second.rfind("SET POSITION OWNER 6 4;\nSET POSITION TYPE 2;\nSET POSITION VALUE 0.000000 0.000000 0.", 0), 0u);
    EXPECT_EQ(jupiter[3].second, "LOAD DIALOG INFO 6 4;");
    EXPECT_EQ(jupiter[4].second, "LOAD DIALOG REPORT 6 4;");
    EXPECT_EQ(jupiter[5].second, "LOAD DIALOG EPHEMER 6 4;");

    // Fixed objects have no Locate on; constellations only Look at and Lock on.
    const auto lyra = LinksOf("find_constellations_lat", "Lyra (Lyr)");
    ASSERT_EQ(lyra.size(), 2u);
    EXPECT_EQ(lyra[0].second, "SET DIRECTION CENTERON 5 51;");
    EXPECT_EQ(LinksOf("find_constellations_english", "Lyre (Lyra)").size(), 2u);
    const auto vega = LinksOf("find_stars", "Vega");
    ASSERT_EQ(vega.size(), 4u);
    EXPECT_EQ(vega[0].second.rfind("SET DIRECTION CENTERON 2 ", 0), 0u);
    EXPECT_EQ(Commands(LinksOf("find_stars_BSC5", "HR 7001 (Vega)")), Commands(vega));
    EXPECT_EQ(Commands(LinksOf("find_stars_BFN", "Alpha Lyr (Vega)")), Commands(vega));
    EXPECT_EQ(LinksOf("find_deepsky_m", "M 31 (Andromeda Nebula)")[0].second,
              LinksOf("find_deepsky_ngc_ic", "NGC 224 (M 31)")[0].second);
    EXPECT_EQ(LinksOf("find_comets", "Halley (1P)")[2].first, "Locate on Halley ");
    EXPECT_EQ(LinksOf("find_asteroids", "Ceres (1)").size(), 6u);

    struct {
        const char* stem;
        int least, most;
    } counts[] = {{"find_planets", 11, 11},   {"find_moons", 36, 36},  {"find_deepsky_m", 100, 110},
                  {"find_constellations_lat", 88, 88}, {"find_constellations_english", 88, 88},
                  {"find_asteroids", 2000, 7098}, {"find_dictionary", 400, 600}, {"find_photogalery", 117, 300}};
    for (const auto& c : counts) {
        KeywordIndex index;
        ASSERT_TRUE(index.Open((kIndex + c.stem + ".kwd").c_str(), UsesNaturalOrder(c.stem)));
        EXPECT_GE(index.GetCount(), c.least) << c.stem;
        EXPECT_LE(index.GetCount(), c.most) << c.stem;
    }
}

// Ephemerides are offered for what the Ephemerides dialog opens on: the Sun, the planets
// but the Earth, the moons, asteroids and comets; never for stars, deep-sky objects or
// constellations, where the dialog would only say that none are available.
TEST_F(BuiltFindIndexes, EphemeridesAndReportsAreOfferedOnlyWhereTheyExist)
{
    const struct {
        const char* stem;
        const char* name;
        bool ephemerides;
        bool report;
    } cases[] = {
        {"find_planets", "Sun", true, true},
        {"find_planets", "Jupiter", true, true},
        {"find_planets", "Earth", false, false},
        {"find_moons", "Io", true, true},
        {"find_asteroids", "Ceres (1)", true, true},
        {"find_comets", "Halley (1P)", true, true},
        {"find_stars", "Vega", false, true},
        {"find_stars_BSC5", "HR 7001 (Vega)", false, true},
        {"find_deepsky_m", "M 31 (Andromeda Nebula)", false, true},
        {"find_deepsky", "Great Orion Nebula (M 42)", false, true},
        {"find_all", "Earth", false, false},
        {"find_all", "Mars", true, true},
        {"find_all", "M 42 (Great Orion Nebula)", false, true},
    };
    const struct {
        const char* command;
        const char* title;
    } kinds[] = {{"LOAD DIALOG EPHEMER ", "Ephemerides for "}, {"LOAD DIALOG REPORT ", "Report on "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stem) + ": " + c.name);
        const auto links = LinksOf(c.stem, c.name);
        ASSERT_FALSE(links.empty());
        bool offered[2] = {false, false};
        for (const auto& l : links)
            for (int k = 0; k < 2; ++k) {
                const bool opens = l.second.rfind(kinds[k].command, 0) == 0;
                EXPECT_EQ(opens, l.first.rfind(kinds[k].title, 0) == 0) << l.first;
                offered[k] = offered[k] || opens;
            }
        EXPECT_EQ(offered[0], c.ephemerides) << "Ephemerides";
        EXPECT_EQ(offered[1], c.report) << "Report";
    }
}

// The catalogue of all objects (the one Find opens on at first) lists the Messier, NGC and
// IC numbers beside the names, however their blank and letter case are typed, and finds a
// comet by its designation with its name; each leads to the same object as its own
// catalogue.
TEST_F(BuiltFindIndexes, AllObjectsFindsDesignationsAsTheyAreTyped)
{
    KeywordIndex all;
    ASSERT_TRUE(all.Open((kIndex + "find_all.kwd").c_str(), UsesNaturalOrder("find_all")));
    const struct {
        const char* typed;
        const char* found;
        const char* stem;   // the designation's own catalogue
    } cases[] = {
        {"M 42", "M 42 (Great Orion Nebula)", "find_deepsky_m"},
        {"M42", "M 42 (Great Orion Nebula)", "find_deepsky_m"},
        {"m 42", "M 42 (Great Orion Nebula)", "find_deepsky_m"},
        {"m42", "M 42 (Great Orion Nebula)", "find_deepsky_m"},
        {"M 31", "M 31 (Andromeda Nebula)", "find_deepsky_m"},
        {"M 1", "M 1 (Crab Nebula)", "find_deepsky_m"},
        {"NGC 1976", "NGC 1976 (M 42)", "find_deepsky_ngc_ic"},
        {"ngc1976", "NGC 1976 (M 42)", "find_deepsky_ngc_ic"},
        {"NGC 7000", "NGC 7000 (North America Nebula)", "find_deepsky_ngc_ic"},
        {"NGC 224", "NGC 224 (M 31)", "find_deepsky_ngc_ic"},
        {"ic434", "IC 434 (Horsehead Nebula)", "find_deepsky_ngc_ic"},
        {"Great Orion", "Great Orion Nebula", nullptr},
        // A comet's designation with its name, as the comet designations list it.
        {"2P/Encke", "Encke (2P)", "find_comets"},
        {"1P/Halley", "Halley (1P)", "find_comets"},
        {"C/1995 O1 (Hale-Bopp)", "Hale-Bopp (C/1995 O1)", "find_comets"},
    };
    for (const auto& c : cases) {
        char text[300] = "";
        all.GetText(text, sizeof text, all.FindTyped(c.typed));
        EXPECT_STREQ(text, c.found) << c.typed;
        if (c.stem && std::string(text) == c.found) {
            EXPECT_EQ(Commands(LinksOf("find_all", c.found)), Commands(LinksOf(c.stem, c.found))) << c.typed;
        }
    }
    EXPECT_EQ(Commands(LinksOf("find_all", "M 42 (Great Orion Nebula)")), Commands(LinksOf("find_all", "Great Orion Nebula")));
}

// Every page of the two books is filed under its title (a gallery page also under the
// designation its title ends with) with the one link that opens it.
TEST_F(BuiltFindIndexes, TheBooksPagesAreFiledUnderTheirTitles)
{
    using Links = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(LinksOf("find_dictionary", "Nebula"),
              (Links{{"Dictionary entry Nebula", "LOAD DIALOG DICTIONARY NEBULA.HTM;"}}));
    EXPECT_EQ(LinksOf("find_dictionary", "Longitude of Ascending Node")[0].second,
              "LOAD DIALOG DICTIONARY LONGITUDE_OF_ASCENDING_NODE.HTM;");
    const Links crab{{"Show Photo of The Crab Nebula ", "LOAD DIALOG PHOTOGAL DEEPSKY:CRAB.HTM;"}};
    EXPECT_EQ(LinksOf("find_photogalery", "The Crab Nebula (M1)"), crab);
    EXPECT_EQ(Commands(LinksOf("find_photogalery", "M1 (The Crab Nebula)")), Commands(crab));
    EXPECT_EQ(Commands(LinksOf("find_photogalery", "Saturn")),
              std::vector<std::string>{"LOAD DIALOG PHOTOGAL PLANETS:SATURN.HTM;"});
    // The pages of photographs, by name and by designation.
    const std::vector<std::string> m42{"LOAD DIALOG PHOTOGAL PHOTOS:M42.HTM;"};
    EXPECT_EQ(Commands(LinksOf("find_photogalery", "Great Orion Nebula (M42)")), m42);
    EXPECT_EQ(Commands(LinksOf("find_photogalery", "M42 (Great Orion Nebula)")), m42);
}

// Each of the 88 constellations is found in both constellation catalogues under the names
// the rest of the program gives it (the constellation file's Latin and English names), and
// leads to its own constellation.
TEST_F(BuiltFindIndexes, EveryConstellationIsFoundByItsLatinAndEnglishNames)
{
    std::ifstream f(std::string(NX_BUILD_DIR) + "/CATALOGS/CS_INFO.DAT", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<ConstellationInfoRecord> info;
    std::string why;
    ASSERT_TRUE(ParseInfoFile(bytes.data(), bytes.size(), info, &why)) << why;
    ASSERT_EQ(info.size(), 88u);
    auto text = [](const char* field, size_t size) { return std::string(field, strnlen(field, size)); };
    for (size_t c = 0; c < info.size(); ++c) {
        const std::string latin = text(info[c].name, sizeof info[c].name);
        const std::string english = text(info[c].english, sizeof info[c].english);
        const std::string abbreviation = text(info[c].abbreviation, sizeof info[c].abbreviation);
        SCOPED_TRACE(abbreviation);
        const std::string look = "SET DIRECTION CENTERON 5 " + std::to_string(c) + ";";
        // "Andromeda", "Ara": a name the same in both is written once.
        auto row = [](const std::string& a, const std::string& b) { return a == b ? a : a + " (" + b + ")"; };
        const std::string englishRow = row(english, latin);
        const auto en = LinksOf("find_constellations_english", englishRow.c_str());
        ASSERT_EQ(en.size(), 2u);
        EXPECT_EQ(en[0].second, look);
        const std::string latinRow = row(latin, abbreviation);
        const auto la = LinksOf("find_constellations_lat", latinRow.c_str());
        ASSERT_EQ(la.size(), 2u);
        EXPECT_EQ(la[0].second, look);
    }
}

namespace {

// Every name of an index with the object its Look at reaches ("1 65543"), read once.
std::map<std::string, std::string> NamesAndObjects(const std::string& stem)
{
    KeywordIndex index;
    TopicList topics;
    std::map<std::string, std::string> out;
    EXPECT_TRUE(index.Open((kIndex + stem + ".kwd").c_str(), UsesNaturalOrder(stem.c_str())));
    EXPECT_TRUE(topics.Open((kIndex + stem + ".idx").c_str()));
    const std::string look = "SET DIRECTION CENTERON ";
    for (int32_t row = 0, count = index.GetCount(); row < count; ++row) {
        char name[300] = "";
        index.GetText(name, sizeof name, row);
        uint32_t ids[10];
        const int n = index.GetItemData(ids, 10, row);
        for (int i = 0; i < n; ++i) {
            int lines = 0, first = 0, classCode = 0;
            if (!topics.GetTopic(ids[i], nullptr, 0, &lines, &first, &classCode))
                continue;
            const std::string text = topics.CommandText(uint32_t(first), uint32_t(lines), 1024);
            if (text.rfind(look, 0) == 0) {
                out[name] = text.substr(look.size(), text.find(';') - look.size());
                break;
            }
        }
    }
    return out;
}

}  // namespace

// Every named object of the deep-sky tables (the 127 label names are the first few of them)
// is found by its name among the proper names and among all objects, and an object without
// a Messier, NGC or IC number by its catalogue designation too ("3C 405 (Cygnus A)"), among
// the other objects and among all objects.
TEST_F(BuiltFindIndexes, EveryNamedDeepSkyObjectIsFoundByEachOfItsNames)
{
    DeepSkyCatalogue::s_report = [](const char*) {};
    DeepSkyCatalogue catalogue;
    catalogue.SetFolder(std::string(NX_BUILD_DIR) + "/CATALOGS/");
    catalogue.SetUserFile(kIndex + "no_user_objects");
    ASSERT_TRUE(catalogue.Load());
    const auto properNames = NamesAndObjects("find_deepsky");
    const auto all = NamesAndObjects("find_all");
    const auto others = NamesAndObjects("find_deepsky_rest");
    // The named objects, by name and catalogue designation (those of a galaxy group may
    // share both, and a duplicated record of the catalogue does: one row names them all).
    struct Named {
        std::string name, designation, ref;
        bool numbered;   // a Messier, NGC or IC number, which the other objects leave out
    };
    std::vector<Named> objects;
    std::map<std::string, std::set<std::string>> alike;   // name and designation: their objects
    for (int i = 0; i < catalogue.RecordCount(); ++i) {
        const DeepSkyRecord& r = catalogue.Record(i);
        const int32_t id = int32_t(uint32_t(r.subtype) << 16 | uint16_t(r.number));
        uint8_t description[kDeepSkyDescMaxSize];
        const DeepSkyDescClass c = DeepSkyDescClassOf(r.subtype);
        ASSERT_TRUE(c != kDdNone && catalogue.GetDescription(id, description)) << id;
        const DeepSkyDescLayout& l = DeepSkyDescLayoutOf(c);
        Named o;
        o.name = DescText(description, l.name, l.nameSize);
        if (o.name.empty())
            continue;
        PutDescText(description, l.name, l.nameSize, std::string());
        o.designation = c == kDdXRaySource ? std::string()   // its name is its designation
                                           : DeepSkyDesignation(r.subtype, description, catalogue.Table().data(),
                                                                catalogue.Table().size());
        o.ref = std::to_string(OBJ_DEEPSKY) + " " + std::to_string(id);
        o.numbered = r.messier != kDeepSkyNoMessier || r.ngc != kDeepSkyNoNgc;
        alike[o.name + "\t" + o.designation].insert(o.ref);
        objects.push_back(o);
    }
    EXPECT_GT(objects.size(), 127u);
    std::vector<std::string> missing;
    for (const Named& o : objects) {
        const std::set<std::string>& mine = alike[o.name + "\t" + o.designation];
        // A row of the name itself or of the name and a designation ("Double Cluster (NGC 869)").
        bool found = false;
        for (auto it = properNames.lower_bound(o.name); it != properNames.end() && it->first.rfind(o.name, 0) == 0; ++it)
            found = found || ((it->first.size() == o.name.size() || it->first.compare(o.name.size(), 2, " (") == 0) &&
                              mine.count(it->second));
        if (!found)
            missing.push_back(o.name + " (" + o.ref + "): not among the proper names");
        if (!all.count(o.name))
            missing.push_back(o.name + ": not among all objects");
        if (o.numbered || o.designation.empty())
            continue;   // known by its name alone ("Cetus Dwarf Galaxy")
        const std::string row = o.designation + " (" + o.name + ")";
        if (!others.count(row) || !mine.count(others.at(row)))
            missing.push_back(row + ": not among the other objects");
        if (!all.count(row) || !mine.count(all.at(row)))
            missing.push_back(row + ": not among all objects");
    }
    std::string list;
    for (size_t k = 0; k < missing.size() && k < 40; ++k)
        list += missing[k] + "\n";
    EXPECT_TRUE(missing.empty()) << missing.size() << " names not found, the first:\n" << list;
    for (const char* radio : {"3C 461 (Cassiopeia A)", "3C 405 (Cygnus A)"})
        EXPECT_TRUE(all.count(radio)) << radio;
}
