// The document's viewing state: defaults, settings files and previous-version files.
#include "document/docstate.h"
#include "document/preferences.h"
#include "document/skyhooks.h"
#include "platform/afx.h"
#include <gtest/gtest.h>
#include <cmath>
#include <chrono>
#include <cstring>

namespace {

// Checks how a document's viewing state starts, is saved and is loaded again. The settings tests
// change fields in one Doc, turn it into bytes and load these into a second Doc, where the
// corrections made on loading show. For the older format, OldFile builds a zeroed file and Put
// writes fields at fixed byte offsets. Loading also depends on the file's name, the clock, the
// home place in g_Preferences and the message and beep hooks, which one test replaces and
// restores.
struct Doc : DocumentState {
    Doc() { InitNewDocument(); }
};

double NowJd()
{
    using namespace std::chrono;
    // Seconds since 1970 January 1, 0h UTC, turned into days; that instant is Julian date
    // 2440587.5, so 43200 seconds later is 2440588.0.
    return duration<double>(system_clock::now().time_since_epoch()).count() / 86400.0 + 2440587.5;
}

// Copies bytes because some fields of the old format lie at odd offsets. The template argument
// fixes the field's width, and the caller keeps off plus that width within the buffer.
template <class T>
void Put(std::vector<uint8_t>& v, size_t off, T value)
{
    std::memcpy(v.data() + off, &value, sizeof value);
}

// A previous-version file of the given type with its blocks zeroed.
std::vector<uint8_t> OldFile(int16_t type, size_t blocks)
{
    // Six header bytes come first, with the version at 2 and the type at 4, so offset 125 of the
    // first block is byte 131 of the file. The second argument counts bytes, not blocks.
    std::vector<uint8_t> f(6 + blocks, 0);
    f[0] = 'N';
    f[1] = 'X';
    Put<uint16_t>(f, 2, 0x200);
    Put<int16_t>(f, 4, type);
    return f;
}

}  // namespace

TEST(DocumentState, FreshDocument)
{
    Doc d;
    EXPECT_EQ(d.m_jd, 2451545);
    EXPECT_EQ(d.m_dayFraction, 0.0);
    EXPECT_EQ(d.m_positionOwner[0], 6);
    EXPECT_EQ(d.m_positionOwner[1], 2);
    // The home place, its longitude kept in [0, 2 pi) as the position setter keeps it.
    EXPECT_GE(d.m_positionValue[0], 0.0);
    EXPECT_LT(d.m_positionValue[0], 2 * M_PI);
    // The preference may be a negative angle: -0.5 is kept as 5.783, a full turn away, and the
    // remainder of the difference is still 0.
    EXPECT_NEAR(std::remainder(d.m_positionValue[0] - g_Preferences.m_homeLongitude, 2 * M_PI), 0, 1e-12);
    EXPECT_EQ(d.m_positionValue[1], g_Preferences.m_homeLatitude);
    EXPECT_EQ(d.m_centerOn[0], 6);
    EXPECT_EQ(d.m_centerOn[1], 9);
    EXPECT_DOUBLE_EQ(d.GetZoomValue(), 1.0);
    EXPECT_EQ(d.m_timeActivity, 0);
    EXPECT_EQ(d.m_zoomActivity + d.m_directionActivity + d.m_positionActivity + d.m_distanceActivity +
                  d.m_rollActivity, 0);
    EXPECT_EQ(d.m_view.m_pickRadius, 8);
    EXPECT_EQ(d.m_view.m_fieldOfView, kDefaultFieldOfView);
    // The direction matrix of three zero angles looks along the x axis.
    EXPECT_EQ(d.m_view.m_directionMatrix[2][0], 1.0);
    EXPECT_EQ(d.m_view.m_directionMatrix[0][1], 1.0);
    EXPECT_EQ(d.m_infoLines.infoInFrame, 1);
    EXPECT_EQ(d.m_infoLines.group[8], 2);
}

TEST(DocumentState, ZoomFollowsALoadedFieldOfView)
{
    Doc d;
    // A stale zoom, at odds with the field of view. GetZoomValue divides the default field by the
    // present one, which gives 4, and also stores the result in m_zoom.
    d.m_zoom = 5.0;
    d.m_view.m_fieldOfView = kDefaultFieldOfView / 4;
    EXPECT_DOUBLE_EQ(d.GetZoomValue(), 4.0);
    EXPECT_DOUBLE_EQ(d.m_zoom, 4.0);
}

TEST(DocumentState, CenterOnFallsBackToTheFrameObject)
{
    Doc d;
    // Type 0 with index -1 means that nothing is centred. A last argument of 1 then asks for the
    // frame object instead; 0 returns the empty pair as it is.
    d.m_centerOn[0] = 0;
    d.m_centerOn[1] = -1;
    d.m_view.m_frameObjectRef[0] = 4;
    d.m_view.m_frameObjectRef[1] = 1234;
    int32_t t, i;
    d.GetCenterOn(t, i, 1);
    EXPECT_EQ(t, 4);
    EXPECT_EQ(i, 1234);
    d.GetCenterOn(t, i, 0);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(i, -1);
}

TEST(DocumentState, SaveLoadSaveIsByteForByte)
{
    Doc a;
    a.m_display.m_starsOn = 1;
    a.m_display.m_selectedComet.SetInt32(int32_t(USER_OBJECT_FLAG | 77u));
    a.m_display.m_selectedAsteroid.SetCatalogueIndex(37);
    a.m_jd = 2460100;
    a.m_dayFraction = 0.375;
    a.m_timeStep = 2.0;
    a.m_directionType = 2;   // keeps the centre-on object through the time setter
    a.m_centerOn[0] = 6;
    a.m_centerOn[1] = 5;
    a.m_directionLon = 1.25;
    a.m_directionLat = 0.5;
    a.m_view.m_fieldOfView = 0.2;
    a.m_rollAngleDeg = 15;
    // Zoom and field of view are both saved and must agree, or a load could bring one into line
    // with the other and the second save would differ.
    a.m_zoom = kDefaultFieldOfView / 0.2;
    a.m_positionValue[0] = 0.5;
    a.m_positionValue[1] = 0.25;
    // Loading sets 3 for position types 0 and 1 whatever the file holds, so another number here
    // would break the byte comparison.
    a.m_positionCoordSys = 3;
    const auto first = a.SaveSettingsBytes();
    ASSERT_EQ(first.size(), kSettingsFileSize);

    Doc b;
    ASSERT_TRUE(b.LoadSettingsBytes(first.data(), first.size(), "/tmp/view.nx3").Ok());
    EXPECT_EQ(b.m_loaded, 1);
    EXPECT_EQ(b.m_jd, 2460100);
    EXPECT_EQ(b.m_centerOn[1], 5);
    EXPECT_EQ(b.m_display.m_selectedAsteroid.GetId(), 37);
    EXPECT_EQ(uint32_t(b.m_display.m_selectedComet.GetId()), USER_OBJECT_FLAG | 77u);
    EXPECT_EQ(b.m_view.m_frameObjectRef[1], -1);
    EXPECT_EQ(b.SaveSettingsBytes(), first);
}

TEST(DocumentState, PositionCoordSysFollowsTheType)
{
    const int expected[] = {3, 3, 5, 7};
    for (int type = 0; type < 4; ++type) {
        Doc a;
        a.m_positionType = type;
        // None of the four types leads to 4, so each expected number shows that the load derived
        // it from the type.
        a.m_positionCoordSys = 4;
        auto f = a.SaveSettingsBytes();
        Doc b;
        ASSERT_TRUE(b.LoadSettingsBytes(f.data(), f.size(), "x.nx3").Ok());
        EXPECT_EQ(b.m_positionCoordSys, expected[type]) << type;
        if (type == 3) {
            // A place of type 3 is measured from the Sun, so its owner becomes body 10.
            EXPECT_EQ(b.m_positionOwner[1], 10);
        }
        EXPECT_EQ(b.m_recomputeAim, type == 0 ? 0 : 1) << type;
    }
}

TEST(DocumentState, DefaultFileAndRealTimeStartNow)
{
    // The default file is recognised by the last part of its path, in upper or lower case and
    // after either kind of slash.
    for (const char* name : {"C:\\DATA\\default.nx3", "/usr/share/nimbolux/Default.NX3", "real.nx3"}) {
        Doc a;
        a.m_jd = 2400000;
        a.m_positionValue[0] = 2.0;
        a.m_positionValue[1] = -1.0;
        const bool isDefault = std::string(name) != "real.nx3";
        if (!isDefault)
            a.m_timeActivity = 5;
        auto f = a.SaveSettingsBytes();
        Doc b;
        ASSERT_TRUE(b.LoadSettingsBytes(f.data(), f.size(), name).Ok());
        EXPECT_NEAR(b.m_jd + b.m_dayFraction, NowJd(), 0.01) << name;
        if (isDefault) {
            EXPECT_NEAR(b.m_positionValue[1], g_Preferences.m_homeLatitude, 1e-12);
            EXPECT_EQ(b.m_positionOwner[1], 2);
        } else {
            // A file in real time takes the present time but keeps its stored place, unlike the
            // default file, whose place gives way to home.
            EXPECT_EQ(b.m_positionValue[0], 2.0);
        }
    }
}

namespace {
std::vector<std::string> g_warnings;
int g_beeps = 0;
// Takes the place of message boxes: it keeps the text and answers OK at once, so that a load does
// not wait for a user.
int RecordWarning(LPCSTR text, LPCSTR, UINT)
{
    g_warnings.push_back(text ? text : "");
    return IDOK;
}
std::string StringOf(UINT id)
{
    CString s;
    s.LoadString(id);
    return (LPCSTR)s;
}
}  // namespace

TEST(DocumentState, ValuesOutOfRangeAreBroughtIntoTheSettersRangesOnLoad)
{
    // spoil changes a state before it is saved, and check reads the state loaded from those bytes.
    // Both are plain function pointers, so the lambdas in the table cannot capture.
    struct Case {
        const char* name;
        void (*spoil)(Doc&);
        void (*check)(const Doc&);
        int beeps;
        UINT warning;  // the start of the one warning shown, 0: none
    };
    const Case cases[] = {
        {"a negative zoom", [](Doc& d) { d.m_zoom = -1; },
         [](const Doc& d) {
             EXPECT_EQ(d.m_zoom, 0.26);
             EXPECT_DOUBLE_EQ(d.m_view.m_fieldOfView, kDefaultFieldOfView / 0.26);
         }, 1, 0},
        {"a zoom beyond the largest", [](Doc& d) { d.m_zoom = 1e300; },
         [](const Doc& d) { EXPECT_EQ(d.m_zoom, 9999.0); }, 1, 0},
        {"the smallest field of view", [](Doc& d) { d.m_view.m_fieldOfView = 5e-324; },
         [](const Doc& d) { EXPECT_DOUBLE_EQ(d.m_view.m_fieldOfView, kDefaultFieldOfView / d.m_zoom); }, 1, 0},
        {"a distance of 1e300 AU from the Sun", [](Doc& d) {
             d.m_positionType = 3;
             d.m_directionType = 2;
             d.m_positionValue[2] = 1e300;
         },
         [](const Doc& d) { EXPECT_EQ(d.m_positionValue[2], 9999.0); }, 0, 39382},
        {"a negative height above the ground", [](Doc& d) { d.m_positionValue[2] = -5; },
         [](const Doc& d) { EXPECT_EQ(d.m_positionValue[2], 0.0); }, 0, 39381},
        {"a latitude beyond the pole and a longitude of many turns", [](Doc& d) {
             // Fifteen full turns taken from 100 radians leave 5.752. The checks ask for the
             // range, not for that number, and neither angle beeps or warns.
             d.m_positionValue[0] = 100.0;
             d.m_positionValue[1] = 3.0;
         },
         [](const Doc& d) {
             EXPECT_GE(d.m_positionValue[0], 0.0);
             EXPECT_LT(d.m_positionValue[0], 6.283185307179586);
             EXPECT_LT(d.m_positionValue[1], 1.5707963267948966);
         }, 0, 0},
        {"values in range", [](Doc&) {}, [](const Doc& d) { EXPECT_EQ(d.m_zoom, 1.0); }, 0, 0},
    };
    const NXMessageBoxTestHook savedBoxHook = NXSetMessageBoxTestHook(RecordWarning);
    void (*savedBeep)() = g_DocumentServices.warningBeep;
    g_DocumentServices.warningBeep = [] { ++g_beeps; };
    for (const Case& c : cases) {
        Doc a;
        a.m_centerOn[0] = 0;
        a.m_centerOn[1] = -1;
        c.spoil(a);
        const auto bytes = a.SaveSettingsBytes();
        // Cleared after the save, so that the counts come from the load alone.
        g_warnings.clear();
        g_beeps = 0;
        Doc b;
        ASSERT_TRUE(b.LoadSettingsBytes(bytes.data(), bytes.size(), "range.nx3").Ok()) << c.name;
        c.check(b);
        EXPECT_EQ(g_beeps, c.beeps) << c.name;
        if (c.warning) {
            ASSERT_EQ(g_warnings.size(), 1u) << c.name;
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test that leaves the rest of the text free.
            EXPECT_EQ(g_warnings[0].rfind(StringOf(c.warning), 0), 0u) << c.name << ": " << g_warnings[0];
        } else {
            EXPECT_TRUE(g_warnings.empty()) << c.name << ": " << (g_warnings.empty() ? "" : g_warnings[0]);
        }
    }
    g_DocumentServices.warningBeep = savedBeep;
    NXSetMessageBoxTestHook(savedBoxHook);
}

TEST(DocumentState, RefusedFileChangesNothing)
{
    Doc a;
    auto good = a.SaveSettingsBytes();
    auto bad = good;
    // Changes the version word to one the loader refuses while the length stays right; shortFile
    // is the opposite, a good header with too few bytes.
    Put<uint16_t>(bad, 2, 0x301);
    auto shortFile = std::vector<uint8_t>(good.begin(), good.begin() + 1000);
    Doc b;
    // Differs from a fresh document's 2451545, so a reset would show as well as a partial load.
    b.m_jd = 2440000;
    b.m_display.m_starsOn = 1;
    b.m_fileHeader[1] = 0x300;
    const Doc before = b;
    EXPECT_EQ(b.LoadSettingsBytes(bad.data(), bad.size(), "a.nx3").m_outcome, SettingsLoadOutcome::BadHeader);
    EXPECT_EQ(b.LoadSettingsBytes(shortFile.data(), shortFile.size(), "a.nx3").m_outcome,
              SettingsLoadOutcome::Incomplete);
    EXPECT_EQ(b.m_jd, before.m_jd);
    EXPECT_EQ(std::memcmp(&b.m_display, &before.m_display, sizeof b.m_display), 0);
    EXPECT_EQ(std::memcmp(&b.m_view, &before.m_view, sizeof b.m_view), 0);
    EXPECT_EQ(b.m_fileHeader[1], 0x300);
    EXPECT_EQ(b.m_loaded, 0);
}

TEST(DocumentState, OldDataFileLeavesTheDisplaySettings)
{
    auto f = OldFile(1, kOldDataBlockSize);
    const size_t o = 6;
    Put<double>(f, o + 0, 1.5);      // right ascension
    Put<double>(f, o + 8, 0.25);     // declination
    // The old file stores the zoom multiplied by the screen width: 2048 over the width 1024 passed
    // to the load gives 2.
    Put<int32_t>(f, o + 54, 2048);   // zoom x screen width
    Put<double>(f, o + 74, 0.1);
    Put<int32_t>(f, o + 924, 2450000);
    Put<double>(f, o + 928, 0.5);
    Put<double>(f, o + 972, 0.3);    // latitude
    Put<double>(f, o + 980, 1.0);    // longitude
    Put<int16_t>(f, o + 996, 1);     // a planet
    // Planets are numbered from 1 in the old format, so 3 becomes index 2; the old kind 1 becomes
    // type 6.
    Put<int16_t>(f, o + 998, 3);     // the Earth + 1
    Put<int16_t>(f, o + 1186, 1);    // on the surface
    Put<int16_t>(f, o + 1194, 1);    // roll against the horizon
    Doc d;
    d.m_display.m_starsOn = 1;
    const DisplaySettings display = d.m_display;
    ASSERT_EQ(d.LoadSettingsBytes(f.data(), f.size(), "old.nxd", 1024).m_outcome, SettingsLoadOutcome::LoadedOld);
    EXPECT_EQ(d.m_fileHeader[1], 0x200);
    EXPECT_EQ(d.m_jd, 2450000);
    EXPECT_EQ(d.m_dayFraction, 0.5);
    EXPECT_EQ(d.m_directionLon, 1.5);
    EXPECT_EQ(d.m_directionStep, 0.1);
    EXPECT_EQ(d.m_positionOwner[0], 6);
    EXPECT_EQ(d.m_positionOwner[1], 2);
    EXPECT_EQ(d.m_positionType, 0);
    EXPECT_EQ(d.m_positionValue[0], 1.0);
    EXPECT_EQ(d.m_positionValue[1], 0.3);
    EXPECT_DOUBLE_EQ(d.m_zoom, 2.0);
    EXPECT_EQ(d.m_rollRefPlane, 0);
    EXPECT_EQ(std::memcmp(&d.m_display, &display, sizeof display), 0);
}

TEST(DocumentState, OldBothBlocksLetTheSettingsWin)
{
    auto f = OldFile(2, kOldDataBlockSize + kOldSettingsBlockSize);
    const size_t o = 6, s = 6 + kOldDataBlockSize;
    Put<int32_t>(f, o + 924, 2450000);
    Put<int32_t>(f, o + 54, 1024);
    // Both blocks describe a place: the Earth at longitude 1.0 here, asteroid 433 at longitude
    // 0.75 in the settings, which are expected to win.
    Put<int16_t>(f, o + 996, 1);
    Put<int16_t>(f, o + 998, 3);
    Put<double>(f, o + 980, 1.0);
    Put<int16_t>(f, s + 1148, 2);    // an asteroid
    // An asteroid's number is taken as it is, without the 1 subtracted for planets; the old kind 2
    // becomes type 4.
    Put<int16_t>(f, s + 1150, 433);
    Put<double>(f, s + 1132, 0.75);  // longitude
    Put<double>(f, s + 1140, 0.01);  // distance
    Put<int16_t>(f, s + 125, 1);     // planets on
    Put<int16_t>(f, s + 53, 1);      // stars on
    Doc d;
    ASSERT_TRUE(d.LoadSettingsBytes(f.data(), f.size(), "old.nxb").Ok());
    EXPECT_EQ(d.m_positionOwner[0], 4);
    EXPECT_EQ(d.m_positionOwner[1], 433);
    EXPECT_EQ(d.m_positionType, 2);
    EXPECT_EQ(d.m_positionValue[0], 0.75);
    EXPECT_EQ(d.m_display.m_starsOn, 1);
}

TEST(DocumentState, OldFilesThatAreRefused)
{
    struct Case {
        std::vector<uint8_t> bytes;
        SettingsLoadOutcome expected;
    };
    auto badPlanet = OldFile(1, kOldDataBlockSize);
    Put<int16_t>(badPlanet, 6 + 998, 99);
    auto shortBoth = OldFile(2, kOldDataBlockSize + 100);
    // A valid planet lets the data block pass, so the refusal must come from the settings block,
    // of which 100 bytes are there.
    Put<int16_t>(shortBoth, 6 + 998, 3);
    const Case cases[] = {
        {OldFile(3, 4000), SettingsLoadOutcome::OldInvalidType},
        {OldFile(1, 1000), SettingsLoadOutcome::OldDataError},
        {OldFile(0, 1161), SettingsLoadOutcome::OldSettingsError},
        {badPlanet, SettingsLoadOutcome::OldDataError},
        {shortBoth, SettingsLoadOutcome::OldSettingsError},
    };
    for (const Case& c : cases) {
        Doc d;
        // The complete first block of shortBoth holds date 0, so a date still at its default shows
        // that this block was not applied before the second was checked.
        const int32_t jd = d.m_jd;
        EXPECT_EQ(d.LoadSettingsBytes(c.bytes.data(), c.bytes.size(), "x.nxb").m_outcome, c.expected);
        EXPECT_EQ(d.m_jd, jd);
        EXPECT_NE(d.m_fileHeader[1], 0x200);
    }
}

TEST(OldSettings, DisplayMapping)
{
    std::vector<uint8_t> old(kOldSettingsBlockSize, 0);
    auto p16 = [&](size_t off, int16_t v) { std::memcpy(old.data() + off, &v, 2); };
    auto p32 = [&](size_t off, int32_t v) { std::memcpy(old.data() + off, &v, 4); };
    p16(125, 1);
    // Planets have a byte each from 127 and a 16-bit magnification from 369, indexed by body, so
    // Jupiter, body 4, is at 131 and 377.
    old[127 + 4] = 3;            // Jupiter drawn as a globe
    p16(369 + 2 * 4, 7);         // magnified 7 times
    p16(273, 1);
    // The orbit switch is the low byte: read as a 16-bit number, 0x0101 would be 257, not 1.
    p16(275 + 2 * 4, 0x0101);    // orbit byte: low byte 1
    old[718 + 20] = 2;           // a moon as a disc
    p16(888 + 2 * 20, 3);
    old[367] = 1;                // planet page option
    // This byte is read as signed, like the 0xFE at offset 30, which comes out as -2.
    old[368] = 0xFF;             // switch -1
    // The result is the stored number plus one, over 65536: 65535 gives 1.0, and a field left at
    // zero gives 1/65536, not 0.
    p32(487, 65535);             // fixed 1.0 after + 1
    // Here the unit is 2 to the 30th, 1073741824, so this number plus one is 1.0.
    p32(499, 1073741823);        // fract 1.0 after + 1
    p16(503, 1);
    p16(507, 3);
    p32(515, 2 * 65536);
    // This is 100.0 in 16.16 fixed point, yet the resulting limit is 10.0, so the field is
    // converted further; offset 515 gives its 2.0 unchanged.
    p32(523, 100 * 65536);
    old[55] = 1;
    old[60] = 5;
    old[61] = 40;
    old[62] = 90;
    p16(73, -2);                 // 65534 as unsigned: saturation 100
    p16(93, 1);                  // an open-cluster switch
    old[124] = 0;
    p16(113, 1);
    old[726] = 2;
    // Index 87 is the last of the 88 constellations, so a loop that stops early would fail here.
    p16(546 + 2 * 87, 1);
    p16(28, 1);
    old[30] = 0xFE;
    p16(531, 1);
    DisplaySettings s;
    InitDisplaySettings(s);
    ApplyOldDisplaySettings(s, old.data());
    EXPECT_EQ(s.m_planetsOn, 1);
    EXPECT_EQ(s.m_bodyDisplayMode[4], 3);
    EXPECT_EQ(s.m_bodyMagnification[4], 7);
    EXPECT_EQ(s.m_bodyMagnified[4], 1);
    EXPECT_EQ(s.m_bodyOrbit[4], 1);
    EXPECT_EQ(s.m_bodyDisplayMode[20], 2);
    EXPECT_EQ(s.m_bodyMagnification[20], 3);
    EXPECT_EQ(s.m_planetPhases, -1);
    EXPECT_EQ(s.m_planetGuidesOn, 1);
    EXPECT_EQ(s.m_planetGrid, 0);
    EXPECT_EQ(s.m_planetPoles, 1);
    EXPECT_EQ(s.m_asteroidLabels, 0);
    // Labels of kind 0 take the lower diameter limit (old 487).
    EXPECT_FLOAT_EQ(s.m_asteroidDiameterRange[0], 1.0f / 65536);
    EXPECT_FLOAT_EQ(s.m_asteroidDiameterRange[1], 1.0f);
    EXPECT_FLOAT_EQ(s.m_asteroidLabelDiameter, 1.0f);
    EXPECT_FLOAT_EQ(s.m_asteroidEccentricityRange[0], 1.0f);
    EXPECT_EQ(s.m_asteroidDisplayMode, 1);
    EXPECT_EQ(s.m_cometLabels, 11);
    EXPECT_FLOAT_EQ(s.m_cometLabelPerihelion, 2.0f);
    EXPECT_FLOAT_EQ(s.m_cometPeriodRange[1], 10.0f);
    EXPECT_EQ(s.m_starCatalogue, 4);
    EXPECT_EQ(s.m_starLabelLimit, 90);   // label kind 5 takes byte 62
    EXPECT_EQ(s.m_starBrightLimit, 40);
    EXPECT_EQ(s.m_starSaturation, 100);
    EXPECT_EQ(s.m_starLabels, 0);
    EXPECT_EQ(int(s.m_starDrawMode), 1);  // odd offset: read by value
    EXPECT_EQ(s.m_deepSkyClassOn[0], 1);
    EXPECT_EQ(s.m_clusterOptions, 4);
    EXPECT_EQ(s.m_galaxyOptions, 1);
    EXPECT_EQ(s.m_activeSourcesOn, 3);
    EXPECT_EQ(s.m_constellationNames, 11);
    EXPECT_EQ(s.m_constellationOn[87], 1);
    EXPECT_EQ(s.m_constellationImages, 1);
    EXPECT_EQ(s.m_horizonSetting, -2);
    EXPECT_EQ(s.m_localGuidesOn, 1);
    EXPECT_EQ(s.m_celestialEquator, 1);
    EXPECT_EQ(s.m_celestialGuidesOn, 1);
    EXPECT_EQ(s.m_galacticGuidesOn, 0);
}
