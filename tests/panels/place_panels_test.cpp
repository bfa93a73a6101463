// The Location and Aim panels: coordinates in each body's longitude convention, entries
// corrected as they are typed, owners remembered, the menus' distances and presets, recent
// owners and targets, and the zoom, roll and direction fields.
#include "document/history.h"
#include "document/nx3doc.h"
#include "framework/constants.h"
#include "ephemeris/kosmil32.h"
#include "framework/codes.h"
#include "framework/constellationtable.h"
#include "framework/objectnames.h"
#include "panels/aimui.h"
#include "panels/locationui.h"
#include "panels/objectmenus.h"
#include "panels/panelmanager.h"
#include "panels/panelservices.h"
#include "panels/panelunits.h"
#include "tests/panels/panel_fixture.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace paneltest;

namespace {

constexpr double kDeg = 3.14159265358979 / 180;

std::vector<std::string> g_boxes;
int Box(CWnd*, LPCSTR text, LPCSTR, UINT)
{
    g_boxes.push_back(text);
    return IDOK;
}
// The document's distance warnings.
std::vector<std::string> g_documentBoxes;
int DocumentBox(LPCSTR text, LPCSTR, UINT)
{
    g_documentBoxes.push_back(text ? text : "");
    return IDOK;
}
int AimBox(LPCSTR text)
{
    g_boxes.push_back(text);
    return IDOK;
}

// Names of the Sun, planets and moons for the panels' texts (the scene's layer is not
// made here).
class BodyNames : public ObjectNameSource {
public:
    int GetName(int32_t index, char* buffer, size_t size) override
    {
        static const char* const kNames[] = {"Mercury", "Venus", "Earth", "Mars", "Jupiter", "Saturn",
                                             "Uranus", "Neptune", "Pluto", "Moon", "Sun"};
        if (index < 0 || index > 10)
            return 0;
        std::snprintf(buffer, size, "%s", kNames[index]);
        return 1;
    }
};
BodyNames g_names;

// A panel window built by a controller, over a document of its own.
template <class UI>
class PanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectNameSource(OBJ_BODY, &g_names);
        ASSERT_TRUE(parent.Make());
        panel = new PanelWnd;
        ASSERT_TRUE(panel->Create(&parent, 3, &Resources()));
        manager.GetObjectMenus().Initialize();
        ui.SetDocument(&doc);
        ui.AttachWindow(panel);
        g_PanelServices.messageBox = Box;
        g_PanelServices.aimMessageBox = AimBox;
        g_boxes.clear();
        g_documentBoxes.clear();
        m_savedHook = NXSetMessageBoxTestHook(DocumentBox);
        g_PanelEditTracking = 1;
        g_PanelEditsCommitted = 1;
    }
    void TearDown() override
    {
        ui.DetachWindow(nullptr);
        parent.DestroyWindow();
        RegisterObjectNameSource(OBJ_BODY, nullptr);
        NXSetMessageBoxTestHook(m_savedHook);
    }
    NXMessageBoxTestHook m_savedHook = nullptr;
    std::string Text(int id)
    {
        CString s;
        panel->GetControlString(id, s);
        return std::string(LPCSTR(s));
    }
    void Type(int id, const char* text)
    {
        panel->SetControlText(id, text);   // the edit reports the change as typing does
    }
    void Place(int32_t owner, int32_t type, double lonDeg, double latDeg, double distAu)
    {
        doc.SetPositionOwner(OBJ_BODY, owner, 1);
        doc.SetPositionType(type, 1);
        doc.SetPositionValue(lonDeg * kDeg, latDeg * kDeg, distAu, 0);
        doc.RecomputeState();
        ui.UpdateFromDocument();
    }

    Recorder parent;
    PanelWnd* panel = nullptr;
    CNX3Doc doc;
    PanelManager manager{nullptr};
    UI ui{&manager};
};

using Location = PanelTest<NXLocationUI>;
using Aim = PanelTest<NXViewUI>;

}  // namespace

TEST_F(Location, LongitudesFollowEachBodysConvention)
{
    *manager.LocationExpanded() = 1;
    ui.BuildControls();
    struct Case {
        int body, type;
        double lonDeg, latDeg;
        const char *degrees, *minutes, *letter, *latDegrees, *latLetter;
    };
    const Case cases[] = {
        {2, PositionType::Surface, 200, 10, "160", "00", "W", "10", "N"},   // E/W up to 180
        {2, PositionType::Surface, 45.5, -33.25, "045", "30", "E", "33", "S"},
        {3, PositionType::TrackSurface, 30, 0, "330", "00", "W", "00", "N"},  // Mars: west 0-360
        {3, PositionType::TrackSurface, 0, 0, "000", "00", "W", "00", "N"},
        {1, PositionType::Surface, 30, 0, "030", "00", "E", "00", "N"},      // Venus: east 0-360
        {9, PositionType::Surface, 359.99, 0, "000", "01", "W", "00", "N"},  // the Moon: E/W
    };
    for (const Case& c : cases) {
        Place(c.body, c.type, c.lonDeg, c.latDeg, 0);
        EXPECT_EQ(Text(37713), c.degrees) << c.body << " " << c.lonDeg;
        EXPECT_EQ(Text(37714), c.minutes) << c.body << " " << c.lonDeg;
        CString letter;
        ui.GetListFieldText(37716, letter);
        EXPECT_STREQ(letter, c.letter) << c.body << " " << c.lonDeg;
        EXPECT_EQ(Text(37718), c.latDegrees) << c.body;
        ui.GetListFieldText(37721, letter);
        EXPECT_STREQ(letter, c.latLetter) << c.body;
    }
    // In space the seconds show, with the latitude's sign.
    Place(2, PositionType::TrackBody, 200.5, -1.5, 0.01);
    EXPECT_EQ(Text(37713), "200");
    EXPECT_EQ(Text(37714), "30");
    EXPECT_EQ(Text(37715), "00");
    CString sign;
    ui.GetListFieldText(37717, sign);
    EXPECT_STREQ(sign, "-");
}

// Every text of the tall panel shows whole in each position type: the captions, the
// seconds and the latitude's sign of the space form, the letters of the surface form and
// each unit of the distance list.
TEST_F(Location, EveryShownTextFitsItsControlInEachPositionType)
{
    *manager.LocationExpanded() = 1;
    ui.BuildControls();
    struct Case {
        int body, type;
        double lonDeg, latDeg, distAu;
    };
    const Case cases[] = {
        {2, PositionType::Surface, 200, -33.5, 0},          // W and S letters
        {2, PositionType::Surface, 100, 51.5, 0},           // E and N
        {3, PositionType::TrackSurface, 30, 10, 2e-5},      // a fixed letter
        {2, PositionType::TrackBody, 359.9, 51.5, 2e-4},    // "+" and the orbit captions
        {2, PositionType::TrackBody, 10, -51.5, 2e-4},      // "-"
        {2, PositionType::Heliocentric, 120, 5, 5},
    };
    for (const Case& c : cases) {
        Place(c.body, c.type, c.lonDeg, c.latDeg, c.distAu);
        EXPECT_EQ(CutTexts(panel), std::vector<std::string>{}) << "type " << c.type << ", latitude " << c.latDeg;
    }
}

TEST_F(Location, TypedCoordinatesGoBackAsEastLongitudes)
{
    ui.BuildControls();
    // 160 W on the Earth is 200 east.
    Place(2, PositionType::Surface, 10, 0, 0);
    Type(37713, "160");
    panel->ScrollListField(37716, 1);
    ui.CommitEdits();
    double lon, lat, dist;
    doc.GetPositionValue(lon, lat, dist);
    EXPECT_NEAR(std::fmod(lon + 8 * kPiRounded, 2 * kPiRounded) / kDeg, 200, 1e-6);
    // Mars 330 W is 30 east.
    Place(3, PositionType::TrackSurface, 100, 0, 1e-5);
    Type(37713, "330");
    ui.CommitEdits();
    doc.GetPositionValue(lon, lat, dist);
    EXPECT_NEAR(std::fmod(lon + 8 * kPiRounded, 2 * kPiRounded) / kDeg, 30, 1e-6);
}

TEST_F(Location, WrongEntriesAreCorrectedAsTheyAreTyped)
{
    ui.BuildControls();
    Place(2, PositionType::Surface, 10, 20, 0);
    struct Case {
        int field;
        const char* typed;
        int otherField;
        const char* otherBefore;
        const char *shown, *other;
        bool message;
    };
    const Case cases[] = {
        {37713, "181", 37714, "30", "180", "00", true},    // over the limit: the limit, minutes 00
        {37713, "180", 37714, "30", "180", "00", false},   // at the limit: the minutes go
        {37714, "45", 37713, "180", "45", "179", false},   // minutes at the limit lower the degrees
        {37714, "75", 37713, "010", "59", "010", true},
        {37714, "0", 37713, "010", "0", "010", false},
        {37718, "95", 37719, "10", "90", "00", true},
        {37719, "30", 37718, "90", "30", "89", false},
    };
    for (const Case& c : cases) {
        panel->SetControlText(c.otherField, c.otherBefore);
        g_boxes.clear();
        Type(c.field, c.typed);
        EXPECT_EQ(Text(c.field), c.shown) << c.field << " " << c.typed;
        EXPECT_EQ(Text(c.otherField), c.other) << c.field << " " << c.typed;
        EXPECT_EQ(g_boxes.size(), c.message ? 1u : 0u) << c.field << " " << c.typed;
    }
}

TEST_F(Location, EachOwnerKeepsItsLastPosition)
{
    ui.BuildControls();
    Place(2, PositionType::Surface, 13.4, 52.5, 0);
    ui.UpdateFromDocument();   // remembered under the Earth
    ui.SetOwner(OBJ_BODY, 3);
    EXPECT_EQ(doc.GetPositionType(), PositionType::TrackSurface);
    double lon, lat, dist;
    doc.GetPositionValue(lon, lat, dist);
    EXPECT_NEAR(dist * kAuKm, 3 * GetPlanetRadius(3), 1e-3);
    int32_t type, index;
    doc.GetCenterOn(type, index, 0);
    EXPECT_EQ(type, OBJ_BODY);
    EXPECT_EQ(index, 3);
    ui.UpdateFromDocument();
    ui.SetOwner(OBJ_BODY, 2);
    EXPECT_EQ(doc.GetPositionType(), PositionType::Surface);
    doc.GetPositionValue(lon, lat, dist);
    EXPECT_NEAR(lon / kDeg, 13.4, 1e-9);
    EXPECT_NEAR(lat / kDeg, 52.5, 1e-9);
}

TEST_F(Location, HeliocentricPutsTheSunAtTheCentreFiveAuAway)
{
    ui.BuildControls();
    Place(2, PositionType::Surface, 0, 0, 0);
    ui.OnPositionType(37739);
    int32_t ot, oi;
    doc.GetPositionOwner(ot, oi);
    EXPECT_EQ(ot, OBJ_BODY);
    EXPECT_EQ(oi, 10);
    double lon, lat, dist;
    doc.GetPositionValue(lon, lat, dist);
    EXPECT_DOUBLE_EQ(dist, 5);
    // Only the heliocentric choice is offered now.
    for (UINT id = 37736; id <= 37739; ++id) {
        CCmdUI state;
        state.m_nID = id;
        ui.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
        EXPECT_EQ(state.m_bEnabled != 0, id == 37739) << id;
    }
}

TEST_F(Location, AnotherUnitReadsTheSameNumberInThatUnit)
{
    ui.BuildControls();
    Place(2, PositionType::TrackSurface, 0, 0, 5000 / kAuKm);
    EXPECT_EQ(Text(37722), "5.000");   // thousand km
    CString unit;
    ui.GetListFieldText(37723, unit);
    EXPECT_STREQ(unit, "t km");
    ui.OnDistanceUnit(38564);   // million km
    ui.CommitEdits();
    double lon, lat, dist;
    doc.GetPositionValue(lon, lat, dist);
    EXPECT_NEAR(dist * kAuKm, 5e6, 1e-3);   // 5.000 read as million km
}

TEST_F(Location, MenuDistancesAndPresets)
{
    ui.BuildControls();
    struct Case {
        int owner, type;
        UINT command;
        double km;   // expected distance, km (negative: unchanged)
        double lonDeg, latDeg;
    };
    const double rMars = GetPlanetRadius(3), rEarth = GetPlanetRadius(2);
    const Case cases[] = {
        {2, PositionType::Surface, 39403, 8.848, 10, 20},                  // Everest
        {2, PositionType::TrackSurface, 39411, 0.4 * rEarth, 10, 20},      // map height
        {3, PositionType::TrackBody, 39414, 2 * rMars, 10, 20},
        {2, PositionType::TrackSurface, 39392, 2000, 10, 20},              // x2 of 1000 km
        {2, PositionType::TrackSurface, 39396, 500, 10, 20},               // /2
        {2, PositionType::TrackBody, 38596, 1000, 0, 0},                   // "Inward"
        {2, PositionType::TrackBody, 38599, 1000, 90, 0},                  // "Trailing"
        {2, PositionType::Surface, 38583, 0, 10, 90},                      // north pole
        {2, PositionType::TrackSurface, 38581, 1000, 190, -20},            // inverse
    };
    for (const Case& c : cases) {
        Place(c.owner, c.type, 10, 20, 1000 / kAuKm);
        ui.OnCmdMsg(c.command, CN_COMMAND, nullptr, nullptr);
        double lon, lat, dist;
        doc.GetPositionValue(lon, lat, dist);
        EXPECT_NEAR(dist * kAuKm, c.km, 1e-6 * std::max(1.0, c.km)) << c.command;
        EXPECT_NEAR(std::fmod(lon / kDeg + 720, 360), c.lonDeg, 1e-6) << c.command;
        EXPECT_NEAR(lat / kDeg, c.latDeg, 1e-3) << c.command;
    }
    // Heliocentric orbit radii.
    Place(10, PositionType::Heliocentric, 0, 0, 5);
    ui.OnDistanceCommand(39428);
    double lon, lat, dist;
    doc.GetPositionValue(lon, lat, dist);
    EXPECT_DOUBLE_EQ(dist, 1.5237);
}

TEST_F(Location, TheDistanceMenuFollowsThePositionType)
{
    ui.BuildControls();
    Place(2, PositionType::Surface, 0, 0, 0);
    CMenu* menu = ui.GetPopupMenu(773);
    ASSERT_NE(menu, nullptr);
    CMenu* popup = menu->GetSubMenu(0);
    CString text;
    popup->GetMenuString(39400, text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Earth surface");
    popup->GetMenuString(39403, text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Everest(8.848 km)");
    popup->GetMenuString(38561, text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "meters");
    Place(3, PositionType::TrackBody, 0, 0, 0.001);
    popup = ui.GetPopupMenu(773)->GetSubMenu(0);
    popup->GetMenuString(39413, text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Mars center");
    EXPECT_NE(popup->GetMenuString(39414, text, MF_BYCOMMAND), 0);
    EXPECT_EQ(popup->GetMenuString(39403, text, MF_BYCOMMAND), 0);
}

TEST_F(Location, ThePreviousOwnersNewestFirst)
{
    ui.BuildControls();
    Place(2, PositionType::Surface, 0, 0, 0);
    for (int body : {3, 1, 4, 5}) {
        ui.SetOwner(OBJ_BODY, body);
        ui.UpdateFromDocument();
    }
    const CRecentCommands* recent = ui.GetRecentOwners();
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(recent->GetLabels().size(), 3u);
    EXPECT_EQ(recent->GetLabels()[0], "Jupiter");
    EXPECT_EQ(recent->GetLabels()[1], "Venus");
    EXPECT_EQ(recent->GetLabels()[2], "Mars");
    // The menu lists them; choosing one makes it the owner again with its own place.
    CMenu* menu = ui.GetPopupMenu(771);
    ASSERT_NE(menu, nullptr);
    CMenu* popup = menu->GetSubMenu(0);
    CMenu* previous = popup->GetSubMenu(int(popup->GetMenuItemCount()) - 1);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->GetMenuItemCount(), 3u);
    ui.OnRecentOwner(38035);
    int32_t ot, oi;
    doc.GetPositionOwner(ot, oi);
    EXPECT_EQ(ot, OBJ_BODY);
    EXPECT_EQ(oi, 1);
}

TEST_F(Location, AnOwnerWithoutANameSendsTheObserverHomeAfterTheUpdate)
{
    static CWinApp* app = AfxGetApp() ? AfxGetApp() : new CWinApp("place panels test");
    app->m_pMainWnd = &parent;
    ui.BuildControls();
    struct NoAsteroids : ObjectNameSource {
        int GetName(int32_t, char* buffer, size_t) override
        {
            buffer[0] = 0;
            return 0;
        }
    } none;
    RegisterObjectNameSource(OBJ_ASTEROID, &none);
    doc.SetPositionOwner(OBJ_ASTEROID, 12345, 1);   // the asteroid layer does not know it
    doc.SetPositionType(PositionType::TrackBody, 1);
    parent.commands.clear();
    ui.UpdateFromDocument();
    // Nothing happened inside the update; "User's home" is posted and comes afterwards.
    int32_t ot, oi;
    doc.GetPositionOwner(ot, oi);
    EXPECT_EQ(ot, OBJ_ASTEROID);
    NXPumpMessages(5);
    app->m_pMainWnd = nullptr;
    RegisterObjectNameSource(OBJ_ASTEROID, nullptr);
    ASSERT_EQ(parent.commands.size(), 1u);
    EXPECT_EQ(parent.commands[0].id, 38580u);
}

// ---- Aim ----------------------------------------------------------------------------------

TEST_F(Aim, DirectionsAreShownRoundedToTheMinute)
{
    *manager.AimExpanded() = 1;
    ui.BuildControls();
    doc.SetAzmAltMode(0);
    doc.SetDirectionRaDec((23 + 59.6 / 60) * 15 * kDeg, 20.5 * kDeg);
    ui.UpdateFromDocument();
    EXPECT_EQ(Text(37793), "24");
    EXPECT_EQ(Text(37795), "00");
    EXPECT_EQ(Text(37797), "20");
    EXPECT_EQ(Text(37798), "30");
}

// Every text of the tall panel shows whole in both direction forms, with either sign of
// the declination and the roll, and on each base plane.
TEST_F(Aim, EveryShownTextFitsItsControlInEachForm)
{
    *manager.AimExpanded() = 1;
    ui.BuildControls();
    doc.SetPositionOwner(OBJ_BODY, 2, 1);
    struct Case {
        int azmAlt;
        double first, secondDeg, roll;
        int plane;
    };
    const Case cases[] = {
        {0, 13.75 * 15, 51.5, 45, BasePlane::Horizon},     // "h", "m" and "+"
        {0, 23.99 * 15, -51.5, -45, BasePlane::CelestialEquator},
        {1, 359.5, -89.5, 180, BasePlane::ObjectEquator},  // degree and minute marks
        {1, 100, 10, -180, BasePlane::Ecliptic},
        {0, 0, 0, 0, BasePlane::OrbitPlane},
        {0, 0, 0, 0, BasePlane::Galactic},
    };
    for (const Case& c : cases) {
        doc.SetAzmAltMode(int16_t(c.azmAlt));
        if (c.azmAlt)
            doc.SetDirectionAzmAlt(c.first * kDeg, c.secondDeg * kDeg);
        else
            doc.SetDirectionRaDec(c.first * kDeg, c.secondDeg * kDeg);
        doc.SetRollRefPlane(c.plane);
        doc.SetRollAngle(c.roll);
        doc.RecomputeState();
        ui.UpdateFromDocument();
        EXPECT_EQ(CutTexts(panel), std::vector<std::string>{}) << "form " << c.azmAlt << ", plane " << c.plane;
    }
}

TEST_F(Aim, WrongEntriesAreCorrected)
{
    *manager.AimExpanded() = 1;
    ui.BuildControls();
    doc.SetAzmAltMode(0);
    doc.SetDirectionRaDec(10 * kDeg, 10 * kDeg);
    ui.UpdateFromDocument();
    struct Case {
        int field;
        const char* typed;
        int otherField;
        const char* otherBefore;
        const char *shown, *other;
        bool message;
    };
    const Case cases[] = {
        {37793, "24", 37795, "30", "24", "00", false},   // hours 24 with minutes: minutes 00
        {37793, "25", 37795, "00", "24", "00", true},
        {37795, "59", 37793, "24", "59", "23", false},
        {37797, "95", 37798, "00", "90", "00", true},    // declination +95
        {37798, "59", 37797, "10", "59", "10", false},
        {37768, "200", 37797, "10", "180", "10", true},  // roll 200
    };
    for (const Case& c : cases) {
        panel->SetControlText(c.otherField, c.otherBefore);
        g_boxes.clear();
        Type(c.field, c.typed);
        EXPECT_EQ(Text(c.field), c.shown) << c.field << " " << c.typed;
        EXPECT_EQ(Text(c.otherField), c.other) << c.field << " " << c.typed;
        EXPECT_EQ(g_boxes.size(), c.message ? 1u : 0u) << c.field << " " << c.typed;
    }
}

TEST_F(Aim, ZoomAndRollReachTheDocumentWithinRange)
{
    *manager.AimExpanded() = 1;
    ui.BuildControls();
    Type(37765, "0.1");
    g_boxes.clear();
    ui.CommitEdits();
    EXPECT_NEAR(doc.GetZoomValue(), 0.26, 1e-9);
    EXPECT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(Text(37765), "0.26");
    ui.OnZoomPreset(37781);
    EXPECT_NEAR(doc.GetZoomValue(), 1, 1e-9);
    // Roll -45 shows as "-" and "045".
    doc.SetRollAngle(-45);
    doc.RecomputeState();
    ui.UpdateFromDocument();
    EXPECT_EQ(Text(37768), "045");
    CString sign;
    ui.GetListFieldText(37767, sign);
    EXPECT_STREQ(sign, "-");
}

// Enter applies the fields that were typed in and no other: the direction fields hold
// whole minutes and the roll whole degrees, so applying them again with a typed zoom
// would move the view off the object it is centred on (and the zoom field's three
// digits would change a typed roll's zoom). The roll's sign belongs to the roll.
TEST_F(Aim, EnterAppliesOnlyTheFieldsTypedIn)
{
    *manager.AimExpanded() = 1;
    g_PanelEditTracking = 0;   // as the panel manager builds a panel
    ui.BuildControls();
    g_PanelEditTracking = 1;
    doc.SetAzmAltMode(0);
    struct Case {
        int field;
        const char* typed;   // nullptr: the sign field turned to its second line, "-"
        bool zoom, direction;
        int roll;            // the roll afterwards, from 20 before
    };
    const Case cases[] = {
        {37765, "10.8", true, false, 20},
        {37768, "030", false, false, 30},
        {37767, nullptr, false, false, -20},
        {37795, "17", false, true, 20},
    };
    for (const Case& c : cases) {
        doc.SetZoomValue(1.2345);
        doc.SetRollAngle(20);
        doc.SetCenterOn(OBJ_BODY, 4);   // Jupiter
        doc.RecomputeState();
        ui.UpdateFromDocument();
        double ra0 = 0, dec0 = 0;
        doc.GetDirectionValue(ra0, dec0);
        const double minutes = ra0 / (15 * kDeg) * 60;
        ASSERT_GT(std::fabs(minutes - std::round(minutes)), 0.02) << "the target's RA is a whole minute";
        double matrix0[9];
        std::memcpy(matrix0, doc.m_view.m_directionMatrix, sizeof matrix0);   // with the roll

        if (c.typed) {
            Type(c.field, c.typed);
        } else {
            panel->ScrollListField(c.field, 1);   // and the field tells the panel, as typing does
            panel->SendMessage(WM_COMMAND, MAKEWPARAM(c.field, EN_CHANGE),
                               LPARAM(panel->GetControl(c.field)->GetSafeHwnd()));
        }
        ui.CommitEdits();   // Enter; the refresh that follows updates the panel
        doc.RecomputeState();
        ui.UpdateFromDocument();

        double ra = 0, dec = 0;
        doc.GetDirectionValue(ra, dec);
        int32_t type = 0, index = -1;
        doc.GetCenterOn(type, index, 0);
        if (c.zoom)
            EXPECT_NEAR(doc.GetZoomValue(), 10.8, 1e-9) << c.field;
        else
            EXPECT_EQ(doc.GetZoomValue(), 1.2345) << c.field;
        if (c.direction) {
            EXPECT_NEAR(ra / (15 * kDeg) * 60, std::floor(minutes / 60) * 60 + 17, 1e-6) << c.field;
        } else {
            // (the recomputation aims at the object again, to the last bits)
            EXPECT_NEAR(ra, ra0, 1e-9) << c.field;
            EXPECT_NEAR(dec, dec0, 1e-9) << c.field;
            EXPECT_EQ(type, OBJ_BODY) << c.field;
            EXPECT_EQ(index, 4) << c.field;
        }
        EXPECT_EQ(doc.UpdateRollAngle(), c.roll) << c.field;
        if (c.roll == 20 && !c.direction) {
            for (int i = 0; i < 9; ++i)
                EXPECT_NEAR(matrix0[i], (&doc.m_view.m_directionMatrix[0][0])[i], 1e-9) << c.field;
        }
    }
}

// A zoom applied when its field was left is not applied again, from the field's three
// digits, by an Enter that commits a direction typed afterwards.
TEST_F(Aim, AZoomAppliedOnLeavingItsFieldIsNotAppliedAgain)
{
    *manager.AimExpanded() = 1;
    g_PanelEditTracking = 0;
    ui.BuildControls();
    g_PanelEditTracking = 1;
    doc.SetAzmAltMode(0);
    doc.SetDirectionRaDec(10 * kDeg, 10 * kDeg);
    doc.RecomputeState();
    ui.UpdateFromDocument();
    Type(37765, "10.83");
    CWnd* zoom = panel->GetControl(37765);
    ASSERT_NE(zoom, nullptr);
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(37765, EN_KILLFOCUS), LPARAM(zoom->GetSafeHwnd()));
    EXPECT_NEAR(doc.GetZoomValue(), 10.83, 1e-9);
    EXPECT_EQ(Text(37765), "10.8");
    Type(37798, "17");   // the declination's minutes
    ui.CommitEdits();
    doc.RecomputeState();
    EXPECT_NEAR(doc.GetZoomValue(), 10.83, 1e-9);
    double ra = 0, dec = 0;
    doc.GetDirectionValue(ra, dec);
    EXPECT_NEAR(std::fmod(std::fabs(dec) / kDeg * 60, 60), 17, 1e-6);
}

TEST_F(Aim, LockingNeedsAnObject)
{
    ui.BuildControls();
    doc.SetCenterOn(0, -1);
    doc.m_view.m_frameObjectRef[0] = 0;
    doc.m_view.m_frameObjectRef[1] = -1;
    ui.OnTargetLock();
    EXPECT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(doc.GetDirectionType(), DirectionType::Locked);
    // The view holds an object: it can be locked and unlocked.
    doc.m_view.m_frameObjectRef[0] = OBJ_BODY;
    doc.m_view.m_frameObjectRef[1] = 4;
    g_boxes.clear();
    ui.OnTargetLock();
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(doc.GetDirectionType(), DirectionType::Locked);
    ui.OnTargetLock();
    EXPECT_EQ(doc.GetDirectionType(), DirectionType::RelativeToFrame);
}

TEST_F(Aim, InverseOfTheCurrentDirection)
{
    *manager.AimExpanded() = 1;
    ui.BuildControls();
    doc.SetPositionOwner(OBJ_BODY, 2, 1);
    doc.SetPositionType(PositionType::Surface, 1);
    doc.SetAzmAltMode(1);
    doc.RecomputeState();
    doc.SetDirectionAzmAlt(10 * kDeg, 20 * kDeg);
    doc.RecomputeState();
    ui.OnDirectionPreset(37805);
    double azm, alt;
    doc.GetDirectionAzmAlt(azm, alt);
    EXPECT_NEAR(azm / kDeg, 190, 1e-6);
    EXPECT_NEAR(alt / kDeg, -20, 1e-6);
}

TEST_F(Aim, ThePreviousTargetsNewestFirst)
{
    ui.BuildControls();
    for (int body : {4, 5, 6, 3}) {
        doc.SetCenterOn(OBJ_BODY, body);
        ui.UpdateFromDocument();
    }
    const CRecentCommands* recent = ui.GetRecentTargets();
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(recent->GetLabels().size(), 3u);
    EXPECT_EQ(recent->GetLabels()[0], "Uranus");
    EXPECT_EQ(recent->GetLabels()[1], "Saturn");
    EXPECT_EQ(recent->GetLabels()[2], "Jupiter");
    EXPECT_STREQ(recent->GetAt(0), "SET DIRECTION CENTERON 6 6;");
}

// ---- Shared services -----------------------------------------------------------------------

TEST(PanelUnits, SignificantDigitsAndUnits)
{
    struct Case {
        double value;
        int digits;
        const char* text;
    };
    const Case cases[] = {{123.456, 5, "123.46"}, {0.5, 5, "0.5000"}, {123456, 5, "123456"},
                          {0.26, 3, "0.26"},      {9999, 3, "9999"},  {5000, 4, "5000"}};
    for (const Case& c : cases) {
        char text[64];
        FormatSignificant(c.value, c.digits, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.value;
    }
}

TEST(PanelUnits, MoonsBelongToTheirPlanets)
{
    // The low half of the planet's satellite word is the library code of its first moon,
    // the high half the count: their sum less 2 is the planet's last moon.
    const struct { int moon, planet; } cases[] = {{9, 2}, {11, 3}, {12, 3}, {13, 4}, {28, 4}, {29, 5},
                                                  {37, 5}, {38, 6}, {42, 6}, {43, 7}, {44, 7}, {45, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(PlanetCarryingMoon(c.moon), c.planet) << c.moon;
    EXPECT_EQ(PlanetCarryingMoon(10), -1);
    EXPECT_EQ(PlanetCarryingMoon(3), -1);
}

TEST(PanelMenus, TheConstellationMenuNamesWhatItsIdsAre)
{
    // The menu file of the build's data tree: each constellation entry's id is the
    // constellation of that name.
    std::ifstream in(std::string(NX_BUILD_DIR) + "/MEDIA/panels/Pop_menu.dat", std::ios::binary);
    if (!in)
        GTEST_SKIP() << "the data tree has not been built";
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ObjectMenus menus;
    menus.Initialize();
    ASSERT_EQ(menus.LoadObjectMenus(bytes.data(), bytes.size()), 1);
    CMenu* menu = menus.GetCatalogueMenu(kConstellations);
    ASSERT_NE(menu, nullptr);
    ASSERT_GE(menu->GetMenuItemCount(), 10u);
    for (int i = 0; i < int(menu->GetMenuItemCount()); ++i) {
        CString shown;
        menu->GetMenuString(UINT(i), shown, MF_BYPOSITION);
        const int32_t id = menus.GetObjectIds(kConstellations)[size_t(i)];
        ASSERT_GE(id, 0);
        ASSERT_LT(id, kConstellationTotal);
        EXPECT_STREQ(shown, kConstellationNames[id].latin) << id;
    }
}
