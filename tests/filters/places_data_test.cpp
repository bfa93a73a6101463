// The Earth's location sets of the data tree as Find location reads them: typing a town's
// name finds the town with its country (the largest of its name first), and the
// observatories come with their country, state and height.
#include "filters/recordfiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct LocationSet {
    FixedRecordFile names;
    IndexedRecordFile places;
    bool Load(const char* stem)
    {
        const fs::path folder = fs::path(NX_BUILD_DIR) / "CATALOGS" / "features";
        const std::vector<uint8_t> nms = Bytes(folder / (std::string(stem) + ".nms"));
        return names.Assign(nms.data(), nms.size()) && places.Assign(Bytes(folder / (std::string(stem) + ".top")));
    }
    // The row the search lands on for the typed text, its record read.
    std::string Find(const char* typed)
    {
        const uint16_t row = names.FindName(typed);
        places.ReadRecord(row);
        return names.NameOf(row);
    }
    std::string Text(uint16_t n)
    {
        const char* t = places.GetText(n);
        return t ? t : "";
    }
};

}  // namespace

TEST(PlacesData, TownsAreFoundWithTheirCountry)
{
    LocationSet towns;
    if (!towns.Load("cities"))
        GTEST_SKIP() << "the data tree's location sets have not been built";
    EXPECT_EQ(towns.names.GetCount(), 7329) << "every town of the city list";
    struct Case {
        const char* typed;
        const char* found;
        const char* country;
        const char* province;
        double lat;
    } cases[] = {
        {"paris", "Paris", "France", "\xCEle-de-France", 48.9},
        {"Lima", "Lima", "Peru", "", -12.0},  // the larger of two
        {"Sydney", "Sydney", "Australia", "New South Wales", -33.9},
        {"Reykjav", "Reykjav\xEDk", "Iceland", "Su\xF0urnes", 64.1},
        {"Z\xFCrich", "Z\xFCrich", "Switzerland", "", 47.4},
        {"Nuuk", "Nuuk", "Greenland", "Kommuneqarfik Sermersooq", 64.2},
        {"Ulaanbaatar", "Ulaanbaatar", "Mongolia", "", 47.9},
        {"Springfield", "Springfield", "United States of America", "Massachusetts", 42.1},
        {"Mexico City", "Mexico City", "Mexico", "Distrito Federal", 19.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(towns.Find(c.typed), c.found);
        EXPECT_EQ(towns.Text(0), c.country);
        EXPECT_EQ(towns.Text(1), c.province);
        EXPECT_NEAR(towns.places.GetFloat(0), c.lat, 0.2);
    }
    // A town of the short list keeps its height, also where the city list spells it
    // otherwise.
    const struct {
        const char* typed;
        float height;
    } heights[] = {{"Mexico City", 2240}, {"Bogota", 2640}, {"Sao Paulo", 760}, {"Bengaluru", 920}};
    for (const auto& h : heights) {
        EXPECT_EQ(towns.Find(h.typed), h.typed);
        EXPECT_EQ(towns.places.GetFloat(2), h.height) << h.typed;
    }
}

TEST(PlacesData, ObservatoriesComeWithTheirCountryStateAndHeight)
{
    LocationSet observatories;
    if (!observatories.Load("observat"))
        GTEST_SKIP() << "the data tree's location sets have not been built";
    EXPECT_GT(observatories.names.GetCount(), 400);
    EXPECT_EQ(observatories.places.GetKind(), 4) << "the third value is a height";
    struct Case {
        const char* typed;
        const char* country;
        const char* state;
        double height;
    } cases[] = {
        {"Mauna Kea Observatory", "United States of America", "Hawaii", 4190},
        {"Paranal Observatory", "Chile", "Cerro Paranal", 2635},
        {"Teide Observatory", "Spain", "Tenerife", 2390},
        {"Siding Spring Observatory", "Australia", "New South Wales", 1165},
        {"Pic du Midi Observatory", "France", "Pic du Midi de Bigorre", 2877},
        {"Special Astrophysical Observatory", "Russia", "Mount Pastukhov", 2070},
        {"Zimmerwald Observatory", "Switzerland", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(observatories.Find(c.typed), c.typed);
        EXPECT_EQ(observatories.Text(0), c.country);
        EXPECT_EQ(observatories.Text(1), c.state);
        EXPECT_EQ(observatories.places.GetFloat(2), c.height);
    }
}

TEST(PlacesData, EarthAndMoonLongitudesReadEastOrWestAndOtherBodiesRunAllRound)
{
    // The Earth's and the Moon's places lie within 180 degrees east or west, so a place
    // west of Greenwich shows its W; Mars keeps its longitudes east, 0 to 360 degrees.
    const struct {
        const char* set;
        const char* typed;
        double longitude;
        const char* shown;
    } cases[] = {
        {"cities", "Dallas", -96.8, "W"},
        {"cities", "Tokyo", 139.7, "E"},
        {"observat", "Royal Observatory (Greenwich)", -0.0015, "W"},
        {"observat", "Griffith Observatory", -118.3, "W"},
        {"moon", "Mare Imbrium", -15.6, "W"},
        {"mars", "Olympus Mons", 226.2, "E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        LocationSet places;
        if (!places.Load(c.set))
            GTEST_SKIP() << "the data tree's location sets have not been built";
        EXPECT_EQ(places.Find(c.typed), c.typed);
        EXPECT_NEAR(places.places.GetFloat(1), c.longitude, 0.1);
        const std::string text = places.places.GetFieldText(1);
        EXPECT_EQ(text.substr(text.size() - 2), std::string(c.shown) + " ") << text;
    }
    // Every place of the Earth and the Moon, west ones too.
    for (const char* set : {"cities", "observat", "moon", "moon_lp"}) {
        LocationSet places;
        ASSERT_TRUE(places.Load(set)) << set;
        int west = 0;
        for (uint16_t i = 0; i < places.names.GetCount(); ++i) {
            places.places.ReadRecord(i);
            const float longitude = places.places.GetFloat(1);
            EXPECT_LE(std::fabs(longitude), 180.0f) << set << " " << places.names.NameOf(i);
            west += longitude < 0;
        }
        EXPECT_GT(west, 0) << set;
    }
}

TEST(PlacesData, ObservatoriesHaveTheHeightOfTheirSource)
{
    // The location list gives none for these two: the site table's heights are taken.
    LocationSet observatories;
    if (!observatories.Load("observat"))
        GTEST_SKIP() << "the data tree's location sets have not been built";
    const struct {
        const char* typed;
        double height;
    } cases[] = {
        {"Royal Observatory (Greenwich)", 46},
        {"Griffith Observatory", 346},
        {"Mauna Kea Observatory", 4190},  // the location list's own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(observatories.Find(c.typed), c.typed);
        EXPECT_EQ(observatories.places.GetFloat(2), c.height);
        EXPECT_EQ(std::string(observatories.places.GetFieldText(2)), std::to_string(int(c.height)));
    }
}

TEST(PlacesData, NamesAreSpelledInTheProgramsLetters)
{
    // A letter outside the program's character set is written as its Latin base letter,
    // never as a question mark. (The city list itself writes three provinces with a '?',
    // so the towns' texts are not checked.)
    LocationSet observatories;
    if (!observatories.Load("observat"))
        GTEST_SKIP() << "the data tree's location sets have not been built";
    EXPECT_EQ(observatories.Find("Ondokuz"), "Ondokuz Mayis University Observatory");
    for (const char* set : {"cities", "observat"}) {
        LocationSet places;
        ASSERT_TRUE(places.Load(set)) << set;
        for (uint16_t i = 0; i < places.names.GetCount(); ++i) {
            const std::string name = places.names.NameOf(i);
            places.places.ReadRecord(i);
            std::string texts;
            for (uint16_t k = 0; places.places.GetText(k); ++k)
                texts += std::string(places.places.GetText(k)) + " ";
            EXPECT_EQ(name.find('?'), std::string::npos) << set << ": " << name;
            if (std::string(set) == "observat") {
                EXPECT_EQ(texts.find('?'), std::string::npos) << set << ": " << name << ": " << texts;
            }
        }
    }
}
