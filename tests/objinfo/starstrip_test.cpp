// The star strip's texts from a star's record.
#include "objinfo/stars/starrecord.h"
#include "objinfo/stars/starstrip.h"
#include <gtest/gtest.h>
#include <cstring>

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180;
constexpr double kMas = kDeg / 3600000;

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

// A 122-byte record with Sirius' catalogue data.
std::vector<uint8_t> SiriusBytes()
{
    std::vector<uint8_t> b(kStarInfoRecordBytes, 0);
    auto put = [&b](int offset, auto v) { std::memcpy(b.data() + offset, &v, sizeof v); };
    b[0] = kStarInHipparcos | kStarInTycho | kStarInBsc | kStarInFk5 | kStarInHd;
    put(1, int32_t(32349));
    put(6, int16_t(-146));
    put(8, 101.28715533 * kDeg);
    put(16, -16.71611586 * kDeg);
    put(24, float(-546.01 * kMas));
    put(28, float(-1223.07 * kMas));
    put(32, float(379.21 * kMas));
    put(46, int16_t(-1));
    b[48] = 255;
    b[49] = 255;
    std::memcpy(b.data() + 66, "A1V", 3);
    put(79, int16_t(5949));
    put(81, int16_t(2767));
    b[83] = 1;
    put(84, int16_t(2491));
    put(86, int32_t(48915));
    put(90, int16_t(257));
    b[92] = 0;      // alpha
    b[93] = 0x10;   // component A, no superscript
    b[94] = 9;      // 9 CMa
    b[95] = 15;     // CMa in the catalogue's order
    std::memcpy(b.data() + 96, "Sirius", 6);
    return b;
}

StarStripInput Input()
{
    StarStripInput in;
    in.ra = (6 + 45 / 60.0 + 9.5 / 3600) * 15 * kDeg;
    in.dec = -(16 + 43 / 60.0 + 30.5 / 3600) * kDeg;
    in.constellationAt = [](double, double) { return 15; };
    in.abbreviation = [](int k) { return k == 15 ? std::string("CMa") : k == 3 ? std::string("Aqr") : std::string(); };
    return in;
}

}  // namespace

TEST(StarRecord, FieldsAtTheirPlaces)
{
    const auto bytes = SiriusBytes();
    const StarInfoRecord r = ReadStarInfoRecord(bytes.data());
    EXPECT_EQ(r.hipparcos, 32349);
    EXPECT_EQ(r.tycho.region, 5949);  // the second Tycho field when there is a Hipparcos number
    EXPECT_EQ(r.tycho.number, 2767);
    EXPECT_EQ(r.magnitude, -146);
    EXPECT_EQ(r.bsc, 2491);
    EXPECT_EQ(r.hd, 48915);
    EXPECT_EQ(r.fk5, 257);
    EXPECT_EQ(r.flamsteed, 9);
    EXPECT_EQ(r.spectralType, "A1V");
    EXPECT_EQ(r.name, "Sirius");
    // A Tycho-only star carries its number at the front.
    auto tycho = bytes;
    tycho[0] = kStarInTycho;
    const StarInfoRecord t = ReadStarInfoRecord(tycho.data());
    EXPECT_EQ(t.hipparcos, -1);
    EXPECT_EQ(StarCatalogueNumber(t, kCatTycho), std::to_string(32349 & 0xFFFF) + "-0-0");
    // A name filling its whole width stays within it.
    auto longName = bytes;
    std::memset(longName.data() + 96, 'x', 26);
    EXPECT_EQ(ReadStarInfoRecord(longName.data()).name, std::string(26, 'x'));
}

TEST(StarStrip, SiriusReadsAsTheAlmanacHasIt)
{
    const auto bytes = SiriusBytes();
    const StripFields f = StarStripFields(ReadStarInfoRecord(bytes.data()), Input());
    EXPECT_EQ(Text(f, IDC_STAR_RA), "06h 45m 09s");
    EXPECT_EQ(Text(f, IDC_STAR_DEC), "-16\xB0 43' 30\"");
    EXPECT_EQ(Text(f, IDC_STAR_MAG), "-1.46");
    EXPECT_EQ(Text(f, IDC_STAR_DISTANCE), "8.6 l.y.");
    EXPECT_TRUE(Shown(f, IDC_STAR_DIST_LABEL));
    EXPECT_EQ(Text(f, 2075), "(CMa)");
    EXPECT_EQ(Text(f, IDC_STAR_FLAMSTEED), "9;");
    EXPECT_EQ(Text(f, IDC_STAR_BAYER), "a");            // alpha, drawn in the Symbol font
    EXPECT_EQ(FindField(f, IDC_STAR_BAYER)->font, 3);
    EXPECT_EQ(Text(f, IDC_STAR_DESIGNATION), "  CMaA");  // component A
    EXPECT_EQ(Text(f, IDC_STAR_NUMBER), "32349");       // Hipparcos first
    EXPECT_TRUE(Shown(f, IDC_STAR_NUMBER_WORD));
    EXPECT_EQ(Text(f, IDC_STAR_CATALOGUE), "Hipparcos");
}

TEST(StarStrip, DesignationsAndCatalogueNumbers)
{
    // Bayer codes: a Greek letter by index, a Latin letter as code + 100, none at 100/255.
    const struct {
        uint8_t code;
        const char* text;
        bool greek;
    } letters[] = {{0, "a", true}, {23, "w", true}, {24, "", true}, {100, "", false}, {175, "K", false}, {255, "", false}};
    for (const auto& l : letters) {
        bool greek = false;
        EXPECT_EQ(BayerLetter(l.code, &greek), l.text) << int(l.code);
        EXPECT_EQ(greek, l.greek) << int(l.code);
    }
    // Flamsteed 21, alpha, superscript 1, component A, Aquarius.
    auto bytes = SiriusBytes();
    bytes[93] = 0x11;
    bytes[94] = 21;
    bytes[95] = 3;
    StarInfoRecord r = ReadStarInfoRecord(bytes.data());
    StripFields f = StarStripFields(r, Input());
    EXPECT_EQ(Text(f, IDC_STAR_FLAMSTEED), "21;");
    EXPECT_EQ(Text(f, IDC_STAR_DESIGNATION), "1  AqrA");
    // No superscript, component B: two spaces, the abbreviation, then the letter.
    r.superscript = 0x20;
    EXPECT_EQ(Text(StarStripFields(r, Input()), IDC_STAR_DESIGNATION), "  AqrB");
    r.superscript = 255;
    r.flamsteed = 255;
    r.constellation = 255;
    f = StarStripFields(r, Input());
    EXPECT_EQ(Text(f, IDC_STAR_FLAMSTEED), "");
    EXPECT_EQ(Text(f, IDC_STAR_DESIGNATION), "  ");

    // The catalogue shown first: Hipparcos, Tycho, BSC, FK5, then HD; "number" with all
    // but Tycho.
    const struct {
        uint8_t flags;
        const char* number;
        bool word;
    } firsts[] = {{kStarInHd | kStarInBsc, "2491", true},
                  {kStarInHd | kStarInFk5, "257", true},
                  {kStarInHd, "48915", true},
                  {kStarInTycho | kStarInHd, "32349-0-0", false}};
    for (const auto& c : firsts) {
        auto b = SiriusBytes();
        b[0] = c.flags;
        f = StarStripFields(ReadStarInfoRecord(b.data()), Input());
        EXPECT_EQ(Text(f, IDC_STAR_NUMBER), c.number) << int(c.flags);
        EXPECT_EQ(Shown(f, IDC_STAR_NUMBER_WORD), c.word) << int(c.flags);
    }
}

// A star without a Flamsteed number leaves the number's field empty, whether its record
// carries the catalogue's 0 or 255 for none; Sirius (9 CMa) and Vega (3 Lyr) show theirs.
TEST(StarStrip, FlamsteedNumberOnlyWhenTheStarHasOne)
{
    StarStripInput in = Input();
    in.abbreviation = [](int k) { return k == 15 ? std::string("CMa") : k == 9 ? std::string("Cen") : std::string("Lyr"); };
    const struct {
        const char* star;
        uint8_t flamsteed, superscript, constellation;
        const char* number;
        const char* designation;
    } stars[] = {
        {"Sirius", 9, 0x10, 15, "9;", "  CMaA"},
        {"Vega", 3, 0, 49, "3;", "  Lyr"},
        {"Rigil Kentaurus", 0, 1, 9, "", "1  Cen"},
        {"Rigil Kentaurus, 255 for none", 255, 1, 9, "", "1  Cen"},
    };
    for (const auto& s : stars) {
        auto bytes = SiriusBytes();
        bytes[93] = s.superscript;
        bytes[94] = s.flamsteed;
        bytes[95] = s.constellation;
        const StripFields f = StarStripFields(ReadStarInfoRecord(bytes.data()), in);
        EXPECT_EQ(Text(f, IDC_STAR_FLAMSTEED), s.number) << s.star;
        EXPECT_EQ(Text(f, IDC_STAR_BAYER), "a") << s.star;
        EXPECT_EQ(Text(f, IDC_STAR_DESIGNATION), s.designation) << s.star;
    }
}

TEST(StarStrip, UserStarsAndMissingParallax)
{
    auto bytes = SiriusBytes();
    bytes[0] = 0;
    StarInfoRecord r = ReadStarInfoRecord(bytes.data());
    r.parallax = 0;
    const StripFields f = StarStripFields(r, Input());
    EXPECT_EQ(Text(f, IDC_STAR_NUMBER), "User's object");
    for (int id : {IDC_STAR_LABEL, IDC_STAR_FLAMSTEED, IDC_STAR_BAYER, IDC_STAR_DESIGNATION, IDC_STAR_NUMBER_LABEL,
                   IDC_STAR_FROM, IDC_STAR_NUMBER_WORD})
        EXPECT_FALSE(Shown(f, id)) << id;
    EXPECT_FALSE(Shown(f, IDC_STAR_DISTANCE));
    EXPECT_FALSE(Shown(f, IDC_STAR_DIST_LABEL));
    // A parallax read as negative gives the distance of its size; one that is not a
    // number gives none.
    r.parallax = float(-379.21 * kMas);
    EXPECT_EQ(Text(StarStripFields(r, Input()), IDC_STAR_DISTANCE), "8.6 l.y.");
    r.parallax = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Shown(StarStripFields(r, Input()), IDC_STAR_DISTANCE));
}
