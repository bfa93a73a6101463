// Settings-file bytes: the offset of every value, round trips and refused files.
#include "document/settingsfile.h"
#include <gtest/gtest.h>
#include <cstring>
#include <limits>

namespace {

// Encodes a known settings block and body into file bytes, then inspects those bytes or decodes
// them again. SampleBody supplies the body used throughout, while the display block starts from
// InitDisplaySettings and is altered by the tests that need it. The first test ties values to
// fixed offsets, and the later ones use some of those offsets to spoil a good file. Decoding has
// three outcomes here: values come back unchanged, are brought into range, or the file is refused
// and the caller's outputs stay as they were.
SettingsFileBody SampleBody()
{
    SettingsFileBody b{};
    b.m_jd = 2460000;
    b.m_dayFraction = 0.25;
    b.m_timeDisplayMode = 2;
    b.m_timeStep = 1.5;
    b.m_timeUnit = 3;
    // A negative value shows that the sign survives the 16-bit field.
    b.m_timeActivity = -1;
    b.m_positionType = 2;
    b.m_ownerType = 6;
    b.m_ownerIndex = 4;
    b.m_positionValue[0] = 0.1;
    b.m_positionValue[1] = -0.2;
    b.m_positionValue[2] = 0.003;
    b.m_distanceUnit = 4;
    b.m_positionStep = 0.04;
    b.m_distanceStep = 0.05;
    b.m_distanceStepUnit = 3;
    b.m_centerOnType = 2;
    // Too large for 16 bits: cut to a 16-bit field it would become 70000 - 65536 = 4464, so this
    // value proves the full width is stored.
    b.m_centerOnIndex = 70000;
    b.m_azmAltEntry = 1;
    b.m_azimuth = 1.1;
    b.m_altitude = 0.7;
    b.m_directionStep = 0.06;
    b.m_directionLon = 2.5;
    b.m_directionLat = -0.5;
    b.m_fieldOfView = 0.3;
    b.m_directionType = 1;
    b.m_controlledQuantity = 4;
    b.m_rollRefPlane = 5;
    b.m_rollAngleDeg = -30;
    b.m_rollStep = 0.07;
    b.m_rollLock = 1;
    b.m_rollAngle = 0.8;
    b.m_frameRoll = 0.9;
    b.m_zoom = 2.0;
    b.m_zoomStep = 1.2;
    b.m_directionCoordSys = 1;
    b.m_positionCoordSys = 5;
    return b;
}

// Copies the bytes out instead of casting the pointer, because the file's values are packed and
// often unaligned: the double at 914 is not on a multiple of 8. The value is read in the host's
// byte order, and nothing checks the bounds, so off + sizeof(T) must lie within the vector.
template <class T>
T At(const std::vector<uint8_t>& v, size_t off)
{
    T t;
    std::memcpy(&t, v.data() + off, sizeof t);
    return t;
}

}  // namespace

TEST(SettingsFile, EveryValueAtItsOffset)
{
    DisplaySettings d;
    InitDisplaySettings(d);
    const SettingsFileBody b = SampleBody();
    const auto f = EncodeSettingsFile(d, b);
    // Stops the test on a wrong size, since the reads below go as far as byte 1105 without a
    // bounds check.
    ASSERT_EQ(f.size(), kSettingsFileSize);
    EXPECT_EQ(f[0], 'N');
    EXPECT_EQ(f[1], 'X');
    EXPECT_EQ(At<uint16_t>(f, 2), 0x300);
    EXPECT_EQ(At<int16_t>(f, 4), 2);
    // The body follows the display block, which starts at 6, and is packed without padding: four
    // bytes at 910 put the next value at 914, and its eight bytes put the one after at 922.
    // Widening or inserting a value shifts everything behind it.
    EXPECT_EQ(At<int32_t>(f, 910), 2460000);
    EXPECT_EQ(At<double>(f, 914), 0.25);
    EXPECT_EQ(At<int16_t>(f, 922), 2);
    EXPECT_EQ(At<double>(f, 924), 1.5);
    EXPECT_EQ(At<int16_t>(f, 932), 3);
    EXPECT_EQ(At<int16_t>(f, 934), -1);
    EXPECT_EQ(At<int16_t>(f, 936), 2);
    EXPECT_EQ(At<int16_t>(f, 938), 6);
    EXPECT_EQ(At<int32_t>(f, 940), 4);
    EXPECT_EQ(At<double>(f, 944), 0.1);
    EXPECT_EQ(At<double>(f, 952), -0.2);
    EXPECT_EQ(At<double>(f, 960), 0.003);
    EXPECT_EQ(At<int16_t>(f, 968), 4);
    EXPECT_EQ(At<double>(f, 970), 0.04);
    EXPECT_EQ(At<double>(f, 978), 0.05);
    EXPECT_EQ(At<int16_t>(f, 986), 3);
    EXPECT_EQ(At<int16_t>(f, 988), 2);
    EXPECT_EQ(At<int32_t>(f, 990), 70000);
    EXPECT_EQ(At<int16_t>(f, 994), 1);
    EXPECT_EQ(At<double>(f, 996), 1.1);
    EXPECT_EQ(At<double>(f, 1004), 0.7);
    EXPECT_EQ(At<double>(f, 1012), 0.06);
    EXPECT_EQ(At<double>(f, 1020), 2.5);
    EXPECT_EQ(At<double>(f, 1028), -0.5);
    EXPECT_EQ(At<double>(f, 1036), 0.3);
    EXPECT_EQ(At<int16_t>(f, 1044), 1);
    EXPECT_EQ(At<int32_t>(f, 1046), 4);
    EXPECT_EQ(At<int16_t>(f, 1050), 5);
    EXPECT_EQ(At<int32_t>(f, 1052), -30);
    EXPECT_EQ(At<double>(f, 1056), 0.07);
    EXPECT_EQ(At<int16_t>(f, 1064), 1);
    EXPECT_EQ(At<double>(f, 1066), 0.8);
    EXPECT_EQ(At<double>(f, 1074), 0.9);
    EXPECT_EQ(At<double>(f, 1082), 2.0);
    EXPECT_EQ(At<double>(f, 1090), 1.2);
    EXPECT_EQ(At<int32_t>(f, 1098), 1);
    EXPECT_EQ(At<int32_t>(f, 1102), 5);
    // The display block sits big-endian at 6: planets on (offset 492) reads 0, 1.
    EXPECT_EQ(f[6 + 492], 0);
    EXPECT_EQ(f[6 + 493], 1);
}

TEST(SettingsFile, DecodeEncodeIsByteForByte)
{
    DisplaySettings d;
    InitDisplaySettings(d);
    // The flag and the number 1234 share one 32-bit value, and the round trip must keep both.
    d.m_selectedComet.SetInt32(int32_t(USER_OBJECT_FLAG | 1234u));
    d.m_starsOn = 1;
    const auto f = EncodeSettingsFile(d, SampleBody());
    DisplaySettings d2;
    SettingsFileBody b2;
    // If decoding fails, d2 and b2 are not filled in, so the comparisons below would mean nothing.
    ASSERT_EQ(DecodeSettingsFile(f.data(), f.size(), d2, b2), SettingsReadResult::Ok);
    // Compares the raw bytes, so each value in d must already be in range; one that the decoder
    // clamps would differ here.
    EXPECT_EQ(std::memcmp(&d, &d2, sizeof d), 0);
    // The body is compared through its encoding, which leaves any padding inside the struct out of
    // the comparison.
    EXPECT_EQ(EncodeSettingsFile(d2, b2), f);
}

// The display block is checked as the rest of the file is: a magnitude or a small-body range
// that is not a number refuses the file; a value out of the range the program works in is
// brought into it.
TEST(SettingsFile, TheDisplayBlockIsCheckedOnReading)
{
    // These are constexpr so that the lambdas in the tables can use them without capturing; a
    // capturing lambda would not convert to the plain function pointers the tables hold.
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // Spoils one default block, encodes it and returns the decoder's verdict. The encoder has to
    // write the bad value as it stands, otherwise the refused cases would never reach the
    // decoder's check.
    auto decode = [](void (*spoil)(DisplaySettings&), DisplaySettings& out) {
        DisplaySettings d;
        InitDisplaySettings(d);
        spoil(d);
        const auto f = EncodeSettingsFile(d, SampleBody());
        SettingsFileBody body;
        return DecodeSettingsFile(f.data(), f.size(), out, body);
    };
    struct Refused {
        const char* name;
        void (*spoil)(DisplaySettings&);
    };
    // Each row spoils a single float in an otherwise good block, so a Damaged result can only come
    // from that value. Infinities of either sign are refused just like NaN, whereas a huge finite
    // value such as 1e30 is clamped.
    const Refused refused[] = {
        {"limiting magnitude not a number", [](DisplaySettings& d) { d.m_limitingMagnitude = kNaN; }},
        {"base limiting magnitude infinite", [](DisplaySettings& d) { d.m_baseLimitingMagnitude = kInf; }},
        {"comet perihelia not a number", [](DisplaySettings& d) { d.m_cometPerihelionRange[1] = kNaN; }},
        {"comet periods not a number", [](DisplaySettings& d) { d.m_cometPeriodRange[0] = kNaN; }},
        {"comet label perihelion infinite", [](DisplaySettings& d) { d.m_cometLabelPerihelion = -kInf; }},
        {"asteroid diameters not a number", [](DisplaySettings& d) { d.m_asteroidDiameterRange[0] = kNaN; }},
        {"asteroid eccentricities not a number", [](DisplaySettings& d) { d.m_asteroidEccentricityRange[1] = kNaN; }},
        {"asteroid label diameter infinite", [](DisplaySettings& d) { d.m_asteroidLabelDiameter = kInf; }},
    };
    for (const Refused& c : refused) {
        DisplaySettings out;
        EXPECT_EQ(decode(c.spoil, out), SettingsReadResult::Damaged) << c.name;
    }
    struct Clamped {
        const char* name;
        void (*spoil)(DisplaySettings&);
        bool (*held)(const DisplaySettings&);
    };
    const Clamped clamped[] = {
        {"limiting magnitude 1e30", [](DisplaySettings& d) { d.m_limitingMagnitude = 1e30f; },
         [](const DisplaySettings& d) { return d.m_limitingMagnitude == 100.0f; }},
        {"base limiting magnitude -1e30", [](DisplaySettings& d) { d.m_baseLimitingMagnitude = -1e30f; },
         [](const DisplaySettings& d) { return d.m_baseLimitingMagnitude == -100.0f; }},
        {"star limits 255, the bright one above the faint one",
         [](DisplaySettings& d) {
             d.m_starBrightLimit = 255;
             d.m_starFaintLimit = 120;
             d.m_starLabelLimit = 255;
         },
         [](const DisplaySettings& d) {
             // Two rules meet here: magnitude limits stop at 250, and the bright limit may not
             // exceed the faint one. The bright limit therefore goes from 255 to 120, while the
             // label limit, not tied to the faint one, stops at 250.
             return d.m_starBrightLimit == 120 && d.m_starFaintLimit == 120 && d.m_starLabelLimit == 250;
         }},
        {"spectral classes 0 to 127",
         [](DisplaySettings& d) {
             d.m_starSpectralRange[0] = 0;
             d.m_starSpectralRange[1] = 127;
         },
         [](const DisplaySettings& d) { return d.m_starSpectralRange[0] == 10 && d.m_starSpectralRange[1] == 80; }},
        {"luminosity classes -5 to 100",
         [](DisplaySettings& d) {
             // Ends at 0 only if the sign is kept; read as unsigned, -5 would be a large number
             // and end at 7.
             d.m_starLuminosityRange[0] = -5;
             d.m_starLuminosityRange[1] = 100;
         },
         [](const DisplaySettings& d) { return d.m_starLuminosityRange[0] == 0 && d.m_starLuminosityRange[1] == 7; }},
        {"saturation 127", [](DisplaySettings& d) { d.m_starSaturation = 127; },
         [](const DisplaySettings& d) { return d.m_starSaturation == 100; }},
        {"deep-sky magnitudes 255",
         [](DisplaySettings& d) {
             d.m_deepSkyMagnitudeRange[0] = 255;
             d.m_deepSkyMagnitudeRange[1] = 255;
             d.m_deepSkyLabelLimit = 255;
         },
         [](const DisplaySettings& d) {
             return d.m_deepSkyMagnitudeRange[0] == 250 && d.m_deepSkyMagnitudeRange[1] == 250 &&
                    d.m_deepSkyLabelLimit == 250;
         }},
    };
    for (const Clamped& c : clamped) {
        DisplaySettings out;
        // A refused file would leave out unfilled, and held would then judge meaningless values.
        ASSERT_EQ(decode(c.spoil, out), SettingsReadResult::Ok) << c.name;
        EXPECT_TRUE(c.held(out)) << c.name;
    }
}

TEST(SettingsFile, RefusedFilesLeaveTheOutputsAlone)
{
    DisplaySettings d;
    InitDisplaySettings(d);
    const auto good = EncodeSettingsFile(d, SampleBody());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        SettingsReadResult expected;
    };
    // Returns a copy of the good file with some bytes replaced. Multi-byte values are given low
    // byte first, so {0x01, 0x03} at offset 2 is version 0x301. The offset plus the number of
    // bytes must stay inside the file.
    auto patched = [&](size_t off, std::initializer_list<uint8_t> bytes) {
        auto f = good;
        std::copy(bytes.begin(), bytes.end(), f.begin() + off);
        return f;
    };
    auto nan = good;
    const double q = std::numeric_limits<double>::quiet_NaN();
    std::memcpy(nan.data() + 1036, &q, 8);
    // Zero and negative fields of view are finite numbers, yet they are refused rather than
    // clamped. Offset 1036 is the one checked in the first test.
    auto fieldOfView = [&](double value) {
        auto f = good;
        std::memcpy(f.data() + 1036, &value, 8);
        return f;
    };
    // Each case has one defect, so the expected result does not depend on which check runs first.
    // The bad values are whole, readable numbers: distance unit 5, for example, is one above the 4
    // that SampleBody uses and the decoder accepts.
    const Case cases[] = {
        {"version 0x301", patched(2, {0x01, 0x03}), SettingsReadResult::BadHeader},
        {"other magic", patched(0, {'N', 'Y'}), SettingsReadResult::BadHeader},
        {"previous version", patched(2, {0x00, 0x02}), SettingsReadResult::OldFormat},
        {"empty", {}, SettingsReadResult::Short},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 6), SettingsReadResult::Short},
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1), SettingsReadResult::Short},
        {"field of view not a number", nan, SettingsReadResult::Damaged},
        {"field of view 0", fieldOfView(0.0), SettingsReadResult::Damaged},
        {"field of view -1", fieldOfView(-1.0), SettingsReadResult::Damaged},
        {"position type 9", patched(936, {9, 0}), SettingsReadResult::Damaged},
        {"owner body 46", patched(940, {46, 0, 0, 0}), SettingsReadResult::Damaged},
        {"time activity 3", patched(934, {3, 0}), SettingsReadResult::Damaged},
        {"distance unit 5", patched(968, {5, 0}), SettingsReadResult::Damaged},
    };
    for (const Case& c : cases) {
        DisplaySettings out;
        // A fill pattern makes any write to the outputs visible.
        std::memset(&out, 0x77, sizeof out);
        SettingsFileBody body;
        std::memset(&body, 0x77, sizeof body);
        // For the empty case data() may be null, so the size has to be checked before any byte is
        // read.
        EXPECT_EQ(DecodeSettingsFile(c.bytes.data(), c.bytes.size(), out, body), c.expected) << c.name;
        EXPECT_EQ(reinterpret_cast<uint8_t*>(&out)[100], 0x77) << c.name;
        // Catches a decoder that fills the body as it goes: with a bad distance unit at 968, the
        // day number at 910 would already have been overwritten with 2460000.
        EXPECT_EQ(body.m_jd, 0x77777777) << c.name;
    }
}
