// The Earth's location sets: the towns with their country and province, the observatories
// with the country of the towns around them (their state's first, then their region's).
#include "tools/lib/places_build.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TownRecord Town(const char* name, double lat, double lon, double pop, const char* country, const char* iso2,
                const char* province, const char* ascii = "")
{
    TownRecord t;
    t.place.name = name;
    t.place.latitude = lat;
    t.place.longitude = lon;
    t.place.rank = pop;
    t.asciiName = ascii;
    t.country = country;
    t.iso2 = iso2;
    t.province = province;
    return t;
}

BaseLocation Observatory(const char* name, const char* state, const char* region, double lat, double lon,
                         char role = 'O', const char* planet = "Earth")
{
    BaseLocation l;
    l.name = name;
    l.state = state;
    l.region = region;
    l.role = role;
    l.planet = planet;
    l.latitude = lat;
    l.longitude = lon;
    l.altitude = 1234;
    return l;
}

const std::vector<TownRecord> kTowns = {
    Town("Lima", 40.74, -84.11, 54135, "United States of America", "US", "Ohio"),
    Town("Lima", -12.05, -77.05, 7385117, "Peru", "PE", "Lima"),
    Town("Hilo", 19.70, -155.09, 40000, "United States of America", "US", "Hawaii"),
    Town("Papeete", -17.53, -149.57, 130000, "French Polynesia", "PF", "Windward Islands"),
    Town("Vancouver", 49.27, -123.12, 2000000, "Canada", "CA", "British Columbia"),
    Town("Bellingham", 48.76, -122.49, 90000, "United States of America", "US", "Washington"),
    Town("Como", 45.81, 9.09, 84000, "Italy", "IT", "Lombardy"),
    Town("Lugano", 46.00, 8.96, 63000, "Switzerland", "CH", "Ticino"),
    Town("H\xC3\xA0 N\xE1\xBB\x99i", 21.03, 105.85, 8000000, "Vietnam", "VN", "Th\xC3\xA0nh ph\xE1\xBB\x91 H\xC3\xA0 N\xE1\xBB\x99i", "Hanoi"),
};

}  // namespace

TEST(PlacesBuild, TownsKeepTheirCountryAndProvinceLargestFirst)
{
    const std::vector<LocationSite> towns = TownSites(kTowns);
    ASSERT_EQ(towns.size(), kTowns.size());
    EXPECT_EQ(towns[0].name, "Hanoi") << "a name Windows-1252 cannot hold takes the list's ASCII form";
    EXPECT_EQ(towns[0].fields, (std::vector<std::string>{"Vietnam", "Th\xE0nh pho H\xE0 Noi"}));
    // The two Limas: Peru's, the larger, first; a province named as the town is left out.
    std::vector<std::string> limas;
    for (const LocationSite& t : towns)
        if (t.name == "Lima")
            limas.push_back(t.fields[0] + "/" + std::to_string(t.fields.size()));
    EXPECT_EQ(limas, (std::vector<std::string>{"Peru/1", "United States of America/2"}));
}

TEST(PlacesBuild, AnObservatorysCountryIsThatOfTheTownsOfItsStateThenOfItsRegion)
{
    const auto regions = ParseRegionCountries("# comment\n"
                                              "09\tEarth\tNorthern America\tBM,CA,GL,PM,US\n"
                                              "20\tEarth\tWestern Europe\tAT,BE,FR,DE,LI,LU,MC,NL,CH\n"
                                              "24\tEarth\tPolynesia\tAS,CK,PF,NU,PN,WS,TK,TO,TV,WF\n"
                                              "401\tMars\tTharsis\t\n");
    ASSERT_EQ(regions.size(), 3u);
    struct Case {
        BaseLocation where;
        const char* country;
        const char* why;
    } cases[] = {
        {Observatory("Summit", "Hawaii", "Polynesia", 19.82, -155.47), "United States of America",
         "its state's town, though the region's countries are others"},
        {Observatory("Border", "Washington", "Northern America", 49.20, -123.00), "United States of America",
         "its state's town, though a town across the border is nearer"},
        {Observatory("Lakes", "", "Western Europe", 45.90, 9.05), "Switzerland",
         "its region's town, though a town of another region is nearer"},
        {Observatory("Andes", "", "Southern America", -12.5, -76.8), "Peru", "no town of its region: the nearest"},
    };
    std::vector<BaseLocation> list;
    for (const Case& c : cases)
        list.push_back(c.where);
    list.push_back(Observatory("Landing", "", "", 0, 0, 'L'));
    list.push_back(Observatory("Olympus", "", "", 18, 226, 'O', "Mars"));
    const std::vector<LocationSite> sites = ObservatorySites(list, kTowns, regions);
    ASSERT_EQ(sites.size(), std::size(cases)) << "only the Earth's observatories";
    for (size_t k = 0; k < sites.size(); ++k) {
        SCOPED_TRACE(cases[k].why);
        EXPECT_EQ(sites[k].name, cases[k].where.name);
        ASSERT_FALSE(sites[k].fields.empty());
        EXPECT_EQ(sites[k].fields[0], cases[k].country);
        EXPECT_EQ(sites[k].fields.size(), cases[k].where.state.empty() ? 1u : 2u);
        EXPECT_EQ(sites[k].height, 1234);
    }
}

TEST(PlacesBuild, LettersOutsideTheCharacterSetAreSpelledWithTheirBaseLetters)
{
    const struct {
        const char* utf8;
        const char* text;
        bool spelledOtherwise;
    } cases[] = {
        {"Ondokuz May\xC4\xB1s", "Ondokuz Mayis", true},                    // dotless i
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "L\xF3" "dz", true},                 // L with stroke, o acute kept, z acute
        {"\xC8\x98tef\xC4\x83ne\xC8\x99ti", "Stefanesti", true},             // s and t with comma below, a breve
        {"Gy\xC5\x91r", "Gy\xF6r", true},                                    // o with double acute
        {"\xC4\xB2sselmeer", "IJsselmeer", true},
        {"\xC4\x90\xC3\xA0 N\xE1\xBA\xB5ng", "D\xE0 Nang", true},           // d with stroke, a with breve and tilde
        {"Hawai\xCA\xBBi", "Hawai'i", true},
        {"\xC6\x8Fli Bayraml\xC4\xB1", "Ali Bayramli", true},                  // the schwa
        {"\xC5\xA0ibenik", "\x8A" "ibenik", false},                           // in the character set itself
        {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "", true},  // no Latin letters to write: nothing, never '?'
        {"Cafe\xCC\x81 \xCE\xB1 Cen", "Cafe  Cen", true},                 // a combining acute, a Greek letter
        // Spaces, dashes and marks outside the set are written as their plain forms.
        {"Hunting\xE2\x80\x85" "Dogs", "Hunting Dogs", false},            // four-per-em space (constellation names)
        {"Sa\xC2\xA0Pa", "Sa Pa", false},                                  // no-break space
        {"Rio\xE2\x80\xAF" "Branco\xE2\x80\x89" "Acre\xE2\x80\x8A" "AC", "Rio Branco Acre AC", false},  // narrow, thin, hair
        {"Saint\xE2\x80\x91" "Denis \xE2\x80\x90 \xE2\x88\x92" "5 \xE2\x80\x95", "Saint-Denis - -5 -", false},
        {"5\xE2\x80\xB2 10\xE2\x80\xB3 \xE2\x80\x9B" "a\xE2\x80\x9F", "5' 10\" 'a\"", false},  // primes, reversed quotes
        {"Zero\xE2\x80\x8B" "width\xEF\xBB\xBF", "Zerowidth", false},    // zero-width space, byte order mark
        {"It\xE2\x80\x99s \xE2\x80\x9C" "a\xE2\x80\x9D \xE2\x80\x93 b", "It\x92s \x93" "a\x94 \x96 b", false},  // in the set
    };
    for (const auto& c : cases) {
        bool spelledOtherwise = !c.spelledOtherwise;
        EXPECT_EQ(ToWindows1252(c.utf8, &spelledOtherwise), c.text) << c.utf8;
        EXPECT_EQ(spelledOtherwise, c.spelledOtherwise) << c.utf8;
    }
    // A town without an ASCII form of its name keeps its spelled name.
    const std::vector<LocationSite> towns =
        TownSites({Town("\xC5\x81\xC3\xB3" "d\xC5\xBA", 51.77, 19.45, 680000, "Poland", "PL", "\xC5\x81\xC3\xB3" "d\xC5\xBA Voivodeship")});
    ASSERT_EQ(towns.size(), 1u);
    EXPECT_EQ(towns[0].name, "L\xF3" "dz");
    EXPECT_EQ(towns[0].fields, (std::vector<std::string>{"Poland", "L\xF3" "dz Voivodeship"}));
}
