// A user record between the file's units and the page's: distances, angles, the codes
// whose order differs, positions for another equinox, the spacecraft's integration fields,
// the defaults of a new record and the texts the pages show.
#include "ephemeris/kosmil32.h"
#include "framework/displaysettings.h"
#include "tests/usercat/usercat_fixture.h"
#include "usercat/recordunits.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace usercattest;

namespace {

constexpr double kRad = 3.14159265358979323846 / 180;

struct OrbitCase {
    UserCatalogKind kind;
    size_t size, unit, distance, incl, node, peri, choice, element;
};
const OrbitCase kOrbits[] = {
    {UserCatalogKind::Asteroid, 136, 36, 48, 64, 72, 88, 32, 80},
    {UserCatalogKind::Comet, 144, 36, 56, 72, 88, 80, 32, 96},
    {UserCatalogKind::Spacecraft, 314, 122, 158, 166, 182, 198, 118, 190},
};

}  // namespace

// Stored -> editing -> stored gives the stored record back, for every distance unit and
// element choice; the editing values are those the page shows.
TEST(RecordUnits, OrbitElementsConvertBothWays)
{
    struct Unit {
        int32_t code;
        double shown;   // 2.5 AU in that unit
    };
    const Unit units[] = {{0, 2.5 * 149597870.66 / 1000}, {1, 2.5 * 149597870.66 / 1000000}, {2, 2.5}};
    // File order of element 9 -> menu order, and whether it is an angle.
    const int32_t editingChoice[] = {2, 0, 1, 3};
    for (const OrbitCase& o : kOrbits)
        for (const Unit& u : units)
            for (int32_t choice = 0; choice < 4; ++choice) {
                SCOPED_TRACE(testing::Message() << int(o.kind) << " unit " << u.code << " choice " << choice);
                std::vector<uint8_t> stored(kMaxUserRecordSize, 0);
                PutI32(stored, o.unit, u.code);
                PutF64(stored, o.distance, 2.5);
                PutF64(stored, o.incl, 10 * kRad);
                PutF64(stored, o.node, 200 * kRad);
                PutF64(stored, o.peri, 300 * kRad);
                PutI32(stored, o.choice, choice);
                const bool angle = editingChoice[choice] < 2;
                PutF64(stored, o.element, angle ? 45 * kRad : 2451545.25);
                if (o.kind == UserCatalogKind::Spacecraft) {
                    PutI32(stored, 106, 1);     // the celestial equator
                    PutI32(stored, 134, 5);     // Saturn
                    PutF64(stored, 174, 0.1);
                }
                std::vector<uint8_t> r = stored;
                RecordToEditingUnits(o.kind, r.data());
                EXPECT_NEAR(GetF64(r.data(), o.distance), u.shown, 1e-9 * u.shown);
                EXPECT_NEAR(GetF64(r.data(), o.incl), 10, 1e-9);
                EXPECT_NEAR(GetF64(r.data(), o.node), 200, 1e-9);
                EXPECT_NEAR(GetF64(r.data(), o.peri), 300, 1e-9);
                EXPECT_EQ(GetI32(r.data(), o.choice), editingChoice[choice]);
                EXPECT_NEAR(GetF64(r.data(), o.element), angle ? 45 : 2451545.25, 1e-9);
                if (o.kind == UserCatalogKind::Spacecraft) {
                    EXPECT_EQ(GetI32(r.data(), 106), 0);   // menu order: the equator first
                }
                RecordToStoredUnits(o.kind, r.data(), 1234);
                for (size_t at : {o.distance, o.incl, o.node, o.peri, o.element})
                    EXPECT_NEAR(GetF64(r.data(), at), GetF64(stored.data(), at), 1e-12 * std::fabs(GetF64(stored.data(), at)));
                EXPECT_EQ(GetI32(r.data(), o.choice), choice);
                EXPECT_EQ(GetI32(r.data(), o.kind == UserCatalogKind::Spacecraft ? 100 : 16), 1234);
            }
}

// What the spacecraft layer integrates from: set from the central body and e.
TEST(RecordUnits, SpacecraftIntegrationFields)
{
    struct Case {
        int32_t body;
        double e;
        int16_t objectType;
        int16_t flags[4];
        int16_t sunFlag, earthFlag;
        double sunValue, earthValue;
        std::vector<int> perturbers;
    };
    const Case cases[] = {
        {10, 0.5, 7, {0, 0, 0, 0}, 1, 0, 0.00001, 0.0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {2, 0.5, 6, {1, 3, 4, 0}, 0, 1, 0.0, 0.06, {9}},
        {5, 1.2, 7, {0, 0, 0, 0}, 0, 0, 0.0, 0.0, {}},
        {5, 0.3, 6, {0, 0, 0, 0}, 0, 0, 0.0, 0.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "body " << c.body << " e " << c.e);
        std::vector<uint8_t> r(kMaxUserRecordSize, 0xAB);
        PutI32(r, 134, c.body);
        PutF64(r, 174, c.e);
        PutI32(r, 122, 2);
        PutI32(r, 118, 0);
        PutI32(r, 106, 0);
        RecordToStoredUnits(UserCatalogKind::Spacecraft, r.data(), 99);
        auto i16 = [&](size_t at) {
            int16_t v;
            std::memcpy(&v, r.data() + at, 2);
            return v;
        };
        EXPECT_EQ(i16(104), c.objectType);
        EXPECT_EQ(GetI32(r.data(), 126), 1);
        EXPECT_EQ(GetI32(r.data(), 100), 99);
        EXPECT_EQ(GetI32(r.data(), 230), 99);
        for (size_t at = 234; at < 256; ++at)
            EXPECT_EQ(r[at], 0) << at;
        EXPECT_EQ(GetF64(r.data(), 256), 1.0);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(i16(264 + 2 * k), c.flags[k]);
        EXPECT_EQ(i16(272), c.sunFlag);
        EXPECT_EQ(GetF64(r.data(), 274), c.sunValue);
        EXPECT_EQ(i16(282), c.earthFlag);
        EXPECT_EQ(GetF64(r.data(), 284), c.earthValue);
        for (int b = 0; b <= 10; ++b) {
            const bool on = std::find(c.perturbers.begin(), c.perturbers.end(), b) != c.perturbers.end();
            EXPECT_EQ(i16(292 + 2 * b), on ? 1 : 0) << "body " << b;
        }
    }
}

// Stars and deep-sky objects are stored for J2000 and edited for their own equinox.
TEST(RecordUnits, PositionsArePrecessedToTheRecordsEquinoxAndBack)
{
    for (UserCatalogKind kind : {UserCatalogKind::Star, UserCatalogKind::DeepSky}) {
        const size_t equinox = kind == UserCatalogKind::Star ? 20 : 40, ra = equinox == 20 ? 76 : 84, dec = ra + 8;
        for (int32_t code : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << int(kind) << " equinox " << code);
            std::vector<uint8_t> stored(kMaxUserRecordSize, 0);
            PutI32(stored, equinox, code);
            PutF64(stored, ra, 1.0);
            PutF64(stored, dec, 0.3);
            std::vector<uint8_t> r = stored;
            RecordToEditingUnits(kind, r.data());
            // 50 years of precession move a point near the equator by about 0.6 degrees.
            const double moved = std::hypot(GetF64(r.data(), ra) - 1.0, GetF64(r.data(), dec) - 0.3) / kRad;
            if (code == 2)
                EXPECT_LT(moved, 1e-9);
            else
                EXPECT_NEAR(moved, code == 0 ? 0.70 : 0.35, 0.1);
            RecordToStoredUnits(kind, r.data(), 3);
            EXPECT_NEAR(GetF64(r.data(), ra), 1.0, 1e-12);
            EXPECT_NEAR(GetF64(r.data(), dec), 0.3, 1e-12);
        }
    }
}

TEST(RecordUnits, NewRecordsCarryTheDefaults)
{
    std::vector<uint8_t> r(kMaxUserRecordSize, 0xFF);
    int32_t epoch;
    double fraction;
    dj(&epoch, &fraction, 1996, 4, 19, 11, 7, 25);

    FillNewUserRecord(UserCatalogKind::Asteroid, r.data());
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(GetI32(r.data(), 24), 2);
    EXPECT_EQ(GetI32(r.data(), 32), 1);
    EXPECT_EQ(GetI32(r.data(), 44), epoch);
    EXPECT_EQ(GetF64(r.data(), 128), fraction);
    EXPECT_EQ(GetF64(r.data(), 56), 0.3);
    EXPECT_EQ(GetF64(r.data(), 120), 0.15);

    FillNewUserRecord(UserCatalogKind::Comet, r.data());
    int32_t from, to;
    dj(&from, &fraction, 1996, 4, 19);
    dj(&to, &fraction, 2000, 4, 19);
    EXPECT_EQ(GetI32(r.data(), 48), from);
    EXPECT_EQ(GetI32(r.data(), 52), to);
    EXPECT_EQ(GetF64(r.data(), 128), 16.0);

    FillNewUserRecord(UserCatalogKind::Spacecraft, r.data());
    EXPECT_EQ(GetI32(r.data(), 134), 2);
    EXPECT_EQ(GetF64(r.data(), 158), 1000.0);
    EXPECT_EQ(GetF64(r.data(), 182), 119.196938);
    EXPECT_EQ(r[313], 0);

    FillNewUserRecord(UserCatalogKind::Star, r.data());
    EXPECT_EQ(GetI32(r.data(), 28), 52);
    EXPECT_EQ(GetF64(r.data(), 92), 10.0);

    FillNewUserRecord(UserCatalogKind::DeepSky, r.data());
    EXPECT_EQ(GetI32(r.data(), 44), 10);
    EXPECT_EQ(GetF64(r.data(), 68), 0.01);
}

TEST(RecordUnits, ReferencesCarryTheUserFlagAndTheDeepSkySubtype)
{
    std::vector<uint8_t> r(kMaxUserRecordSize, 0);
    PutI32(r, 16, 12345);
    EXPECT_EQ(UserObjectReference(UserCatalogKind::Asteroid, r.data()), int32_t(0x80003039u));
    EXPECT_LT(UserObjectReference(UserCatalogKind::Star, r.data()), 0);
    PutI32(r, 36, 5);
    PutI32(r, 44, 21);
    EXPECT_EQ(UserObjectReference(UserCatalogKind::DeepSky, r.data()), int32_t(0x80000000u + 21 * 65536 + 5));
}

TEST(RecordTexts, NumbersDatesAndAngles)
{
    struct Distance {
        double value;
        const char* text;
    };
    const Distance distances[] = {
        {2.5, "2.50000 a.u."},           {12345.678, "12345.67800 a.u."}, {123456.789, "123456.7890 a.u."},
        {1234567.891, "1234567.891 a.u."}, {123456789.5, "123456789.5 a.u."}, {1234567890.5, "1234567890"},
    };
    for (const Distance& d : distances)
        EXPECT_EQ(FormatUserDistance(d.value, "a.u."), d.text);

    int32_t day;
    double fraction;
    dj(&day, &fraction, 1996, 4, 19, 11, 7, 25);
    EXPECT_EQ(FormatUserDate(day, fraction), "19/04/1996 AD");
    dj(&day, &fraction, -44, 3, 15);
    EXPECT_EQ(FormatUserDate(-day, 0.5), "15/03/  44 BC");

    EXPECT_EQ(FormatUserRightAscension((6 + 45.0 / 60 + 8.9 / 3600) * 15 * kRad), "06 h 45 m 8.90 s");
    EXPECT_EQ(FormatUserRightAscension((24 - 0.001 / 3600) * 15 * kRad), "00 h 00 m 0.00 s");
    EXPECT_EQ(FormatUserDeclination((16 + 42.0 / 60 + 58 / 3600.0) * kRad), " 16 \260 42 ' 58.0 \"");
    EXPECT_EQ(FormatUserDeclination(-(16 + 42.0 / 60 + 58 / 3600.0) * kRad), " -16 \260 42 ' 58.0 \"");
    EXPECT_EQ(FormatUserDeclination(-0.5 * kRad), " -0 \260 30 ' 0.0 \"");

    // Around zero the sign is that of what is shown: a declination that shows as zero in
    // every part is not negative.
    const struct {
        double degrees;
        const char* text;
    } nearZero[] = {
        {0.0, " 00 \260 00 ' 0.0 \""},
        {-0.0, " 00 \260 00 ' 0.0 \""},
        {-0.000001, " 00 \260 00 ' 0.0 \""},
        {-0.04 / 3600, " 00 \260 00 ' 0.0 \""},
        {-0.06 / 3600, " -0 \260 00 ' 0.1 \""},
        {-1.0 / 3600, " -0 \260 00 ' 1.0 \""},
        {-59.96 / 3600, " -0 \260 01 ' 0.0 \""},   // the seconds carry into a minute
        {0.04 / 3600, " 00 \260 00 ' 0.0 \""},
    };
    for (const auto& c : nearZero)
        EXPECT_EQ(FormatUserDeclination(c.degrees * kRad), c.text) << c.degrees;
}

TEST(RecordTexts, APageShowsTheRecordsFields)
{
    std::vector<uint8_t> r(kMaxUserRecordSize, 0);
    FillNewUserRecord(UserCatalogKind::Star, r.data());
    PutF64(r, 36, 3.25);
    PutF64(r, 44, 100.0 / (57.29577951308238 * 3600 * 1000));
    PutF64(r, 92, -1);
    std::map<int, std::string> shown;
    for (const auto& [id, text] : UserRecordTexts(UserCatalogKind::Star, r.data()))
        shown[id] = text;
    EXPECT_EQ(shown[1868], "3.25");
    EXPECT_EQ(shown[1941], "100.00 mas/yr");
    EXPECT_EQ(shown[1874], "10 km/s");
    EXPECT_EQ(shown[1875], "1.00");
    EXPECT_EQ(shown[1919], "00 h 00 m 0.00 s");
    EXPECT_EQ(shown[1925].back(), '2');   // the class letter of menu 290, then the digit

    FillNewUserRecord(UserCatalogKind::Comet, r.data());
    PutF64(r, 112, 1.5);
    PutF64(r, 120, -0.25);
    PutI32(r, 40, 1);
    shown.clear();
    for (const auto& [id, text] : UserRecordTexts(UserCatalogKind::Comet, r.data()))
        shown[id] = text;
    EXPECT_EQ(shown[1920], "11:07:25 TDT");
    EXPECT_EQ(shown[1925], "0.800000");
    EXPECT_EQ(shown[1923], "0.00000 deg");
    EXPECT_EQ(shown[1937], "19/04/1996 AD");
    EXPECT_EQ(shown[1938], "19/04/2000 AD");
    EXPECT_EQ(shown[1939], "1.50    E  - 8");
    EXPECT_EQ(shown[1940], "-0.2500 E  - 8");
    EXPECT_EQ(shown[1914], MenuItemText(285, 9));

    FillNewUserRecord(UserCatalogKind::DeepSky, r.data());
    PutI32(r, 48, 7);
    shown.clear();
    for (const auto& [id, text] : UserRecordTexts(UserCatalogKind::DeepSky, r.data()))
        shown[id] = text;
    EXPECT_EQ(shown[1927], "007 deg");
    EXPECT_EQ(shown[1923], "0.01 arcmin");
    EXPECT_EQ(shown[1873], "10.00 kpc");
}

// Records come from files: any bytes must show without undefined conversions (the
// sanitizer build checks that) and give the texts of out-of-range values.
TEST(RecordTexts, AnyBytesShowWithoutFailing)
{
    const double nan = std::nan(""), huge = 1e300;
    EXPECT_EQ(FormatUserDistance(huge, "a.u."), "-2147483648");
    EXPECT_EQ(FormatUserDistance(nan, "a.u."), "-2147483648");
    EXPECT_EQ(FormatUserRightAscension(nan), "00 h 00 m 0.00 s");
    EXPECT_FALSE(FormatUserDate(INT32_MIN, 0.5).empty());
    for (UserCatalogKind kind : {UserCatalogKind::Asteroid, UserCatalogKind::Comet, UserCatalogKind::Spacecraft,
                                 UserCatalogKind::Star, UserCatalogKind::DeepSky})
        for (uint8_t fill : {uint8_t(0x00), uint8_t(0x80), uint8_t(0xFF), uint8_t(0x7F)}) {
            SCOPED_TRACE(testing::Message() << int(kind) << " fill " << int(fill));
            std::vector<uint8_t> r(kMaxUserRecordSize, fill);
            RecordToEditingUnits(kind, r.data());
            EXPECT_FALSE(UserRecordTexts(kind, r.data()).empty());
            RecordToStoredUnits(kind, r.data(), 1);
            PutF64(r, 36, nan);
            PutI32(r, 44, INT32_MIN);
            EXPECT_FALSE(UserRecordTexts(kind, r.data()).empty());
        }
}
