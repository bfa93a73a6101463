// The radio sources of the built deep-sky catalogue (CATALOGS beside the program) on
// their TYPE & EMISSION page: the flux densities are the published spectra evaluated at
// the page's five frequencies, shown only within the range each spectrum was fitted
// over, and the optical identification is the one published for the source. Skipped
// when the data tree has not been built.
#include "objinfo/deepsky/deepskypages.h"
#include "objinfo/deepsky/deepskyrecords.h"
#include "sky/deepsky_catalogue.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

namespace {

const std::string kCatalogs = std::string(NX_BUILD_DIR) + "/CATALOGS";

// log S = a + b log f + c (log f)^2, f in MHz, over [low, high] MHz.
struct Spectrum {
    double low, high, a, b, c;
};

std::string Text(const StripFields& f, int id)
{
    const StripField* field = FindField(f, id);
    return field ? field->text : "<none>";
}
bool Shown(const StripFields& f, int id)
{
    const StripField* field = FindField(f, id);
    return field && field->shown;
}

TEST(BuiltRadioSources, TypePageShowsThePublishedSpectraAndIdentifications)
{
    if (!std::filesystem::exists(kCatalogs + "/non_st_float.sph"))
        GTEST_SKIP() << "the deep-sky catalogue has not been built";
    DeepSkyCatalogue cat;
    cat.SetFolder(kCatalogs);
    cat.SetUserFile(kCatalogs + "/none.ctl");
    ASSERT_TRUE(cat.Load());
    std::map<std::string, RadioSourceDescRecord> records;
    uint8_t buffer[kDeepSkyDescMaxSize];
    for (int i = 0; i < cat.RecordCount(); ++i) {
        const DeepSkyRecord& r = cat.Record(i);
        const int32_t id = int32_t(r.subtype) << 16 | uint16_t(r.number);
        if (r.subtype != kDsRadioSource)
            continue;
        ASSERT_TRUE(cat.GetDescription(id, buffer));
        const auto rec = DeepSkyRecordFrom<RadioSourceDescRecord>(buffer);
        records[rec.m_name] = rec;
    }
    // Baars et al. 1977 (A&A 61, 99): Cas A at its epoch 1965.0; none for the sources
    // of the southern sky and the Galactic Centre, which stay without flux densities.
    struct Case {
        const char* name;
        const char* identification;
        int identifiedRow, unidentifiedRow;
        std::vector<Spectrum> spectra;
    } cases[] = {
        {"Cassiopeia A", "SNR", 13, 0, {{22, 300, 5.625, -0.634, -0.023}, {300, 31000, 5.880, -0.792, 0}}},
        {"Cygnus A", "G", 1, 0, {{20, 2000, 4.695, 0.085, -0.178}, {2000, 31000, 7.161, -1.244, 0}}},
        {"Taurus A", "SNR", 13, 0, {{1000, 35000, 3.915, -0.299, 0}}},
        {"Virgo A", "E", 2, 0, {{400, 25000, 5.023, -0.856, 0}}},
        {"Hercules A", "G", 1, 0, {{405, 10700, 4.963, -1.052, 0}}},
        {"Hydra A", "G", 1, 0, {{405, 10700, 4.497, -0.910, 0}}},
        {"Centaurus A", "G", 1, 0, {}},
        {"Fornax A", "D", 3, 0, {}},
        {"Sagittarius A", "?O", 0, 4, {}},
    };
    const double frequencies[5] = {178, 408, 1400, 2700, 5000};
    const int values[5] = {2172, 2174, 2176, 2178, 2180};
    EXPECT_EQ(records.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto it = records.find(c.name);
        ASSERT_NE(it, records.end());
        const EmissionModel m = RadioSourceType(it->second);
        EXPECT_EQ(Text(m.fields, 2148), c.identification);
        EXPECT_EQ(m.markedRow1, c.identifiedRow);
        EXPECT_EQ(m.unidentifiedRow, c.unidentifiedRow);
        int shown = 0;
        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE(frequencies[k]);
            std::string expected;
            for (const Spectrum& s : c.spectra)
                if (expected.empty() && frequencies[k] >= s.low && frequencies[k] <= s.high) {
                    const double x = std::log10(frequencies[k]);
                    char text[32];
                    std::snprintf(text, sizeof text, "%.1f Jy", std::pow(10.0, s.a + s.b * x + s.c * x * x));
                    expected = text;
                }
            EXPECT_EQ(Text(m.fields, values[k]), expected);
            EXPECT_EQ(Shown(m.fields, values[k] - 1), !expected.empty());
            shown += !expected.empty();
        }
        EXPECT_EQ(Shown(m.fields, 2151), shown > 0);
    }
}

}  // namespace
