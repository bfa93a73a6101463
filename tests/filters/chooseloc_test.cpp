// The Choose location dialog and its map panel: the order and limits of the checks, the
// place picked on the globe, zooming, the map options, a place found by name with its
// height, and what OK and Cancel do to the observer of the running program.
#include "document/frameservices.h"
#include "document/nx3doc.h"
#include "filters/chooseloc.h"
#include "filters/filterservices.h"
#include "filters/globepicker.h"
#include "filters/mappanel.h"
#include "framework/codes.h"
#include "panels/fieldedits.h"
#include "panels/navview.h"
#include "tests/panels/running_panels.h"
#include "tests/support/after_init.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Tests the degree and minute fields of a place on their own, then the dialog and its map panel
// inside the running program. The dialog tests share a fixture that keeps a script in a static
// function: Open stores it and sends the menu command, the after-init hook runs it with the
// dialog, and the test goes on once the dialog has closed. The place search and the message boxes
// are answered by test functions that record their calls in statics, which SetUp resets. What OK
// or Cancel did is then read back from the document's observer position.
constexpr double kDeg = 3.14159265358979323846 / 180;
// Turns heights in km into the AU that the document and the dialog use: 0.1 / kKmPerAu is 100 m.
constexpr double kKmPerAu = 149597870.66;
constexpr UINT kChooseLocationCommand = 32780;

// A longitude in (-pi, pi] (the document keeps them in [0, 2 pi)).
double Wrap(double a) { return std::remainder(a, 2 * M_PI); }

}  // namespace

// Rows with more than one bad value pin the order of the checks: 200 deg 60' must report the
// minutes, and 181 deg with 91 deg must report the longitude.
TEST(LocationFields, ChecksRunInOrderWithTheirLimits)
{
    // field and limit are what Validate must report. In the first three rows 01' is a legal
    // minute, so the fault goes to the degrees field, whose limit the whole value passes.
    const struct {
        const char* what;
        int lonDeg, lonMin, east, latDeg, latMin, south;
        int field, limit;   // 0: accepted
    } cases[] = {
        {"180 deg 01' E", 180, 1, 1, 10, 0, 0, kLonDegreesField, 180},
        {"180 deg 01' W", 180, 1, 0, 10, 0, 0, kLonDegreesField, 180},
        {"90 deg 01' S", 10, 0, 1, 90, 1, 1, kLatDegreesField, 90},
        {"60 minutes before the degrees", 200, 60, 1, 95, 0, 0, kLonMinutesField, 59},
        {"latitude minutes before its degrees", 10, 0, 1, 95, 60, 0, kLatMinutesField, 59},
        {"the longitude before the latitude", 181, 0, 1, 91, 0, 0, kLonDegreesField, 180},
        {"the antimeridian", 180, 0, 0, 0, 0, 0, 0, 0},
        {"the south pole", 0, 0, 1, 90, 0, 1, 0, 0},
        {"an ordinary place", 122, 25, 0, 37, 47, 0, 0, 0},
    };
    for (const auto& c : cases) {
        LocationFields f;
        // A known start in radians that matches no row: a refused place must leave it alone, and
        // an accepted one must count as a change.
        f.SetPlace(0.1, 0.2);
        f.lonDegrees = int16_t(c.lonDeg);
        f.lonMinutes = int16_t(c.lonMin);
        f.east = c.east;
        f.latDegrees = int16_t(c.latDeg);
        f.latMinutes = int16_t(c.latMin);
        f.south = c.south;
        int field = 0, limit = 0;
        const bool ok = f.Validate(&field, &limit);
        EXPECT_EQ(ok, c.field == 0) << c.what;
        if (!ok) {
            EXPECT_EQ(field, c.field) << c.what;
            EXPECT_EQ(limit, c.limit) << c.what;
            EXPECT_DOUBLE_EQ(f.longitude, 0.1) << c.what;   // nothing taken
            continue;
        }
        // The side gives the sign, so 122 deg 25' W is -122.4167 deg, and the antimeridian row,
        // marked west, is expected as -pi rather than pi.
        const double lon = (c.lonDeg + c.lonMin / 60.0) * kDeg * (c.east ? 1 : -1);
        const double lat = (c.latDeg + c.latMin / 60.0) * kDeg * (c.south ? -1 : 1);
        EXPECT_NEAR(f.longitude, lon, 1e-12) << c.what;
        EXPECT_NEAR(f.latitude, lat, 1e-12) << c.what;
        EXPECT_EQ(f.changed, 1) << c.what;
        // Validating the same place again is no change.
        f.changed = 0;
        // Both out pointers may be null for an accepted place, when the caller wants only the
        // verdict.
        EXPECT_TRUE(f.Validate(nullptr, nullptr));
        EXPECT_EQ(f.changed, 0) << c.what;
    }
}

// Minutes are cut, not rounded: 3.5 rad folds to -159.465 deg, whose 27.89 minutes show as 27, and
// -0.5 rad is -28.648 deg, whose 38.87 minutes show as 38.
TEST(LocationFields, PlacesSplitIntoFieldsAndLongitudesBeyondPiCountWest)
{
    LocationFields f;
    f.SetPlace(3.5, -0.5);   // 200.54 deg: 159 deg 27' W
    f.SplitPlace();
    // The stored longitude itself is folded into the western half, to about -2.783, not just the
    // text of the fields.
    EXPECT_NEAR(f.longitude, 3.5 - 2 * M_PI, 1e-12);
    EXPECT_EQ(f.east, 0);
    EXPECT_EQ(f.lonDegrees, 159);
    EXPECT_EQ(f.lonMinutes, 27);
    EXPECT_EQ(f.south, 1);
    EXPECT_EQ(f.latDegrees, 28);
    EXPECT_EQ(f.latMinutes, 38);
    // A place typed in whole minutes comes back as typed.
    f.lonDegrees = 12, f.lonMinutes = 30, f.east = 1, f.latDegrees = 45, f.latMinutes = 59, f.south = 0;
    // The trip through radians can land a hair below 30 minutes, which a plain cut would show as
    // 29, so whole minutes have to survive it.
    ASSERT_TRUE(f.Validate(nullptr, nullptr));
    f.SplitPlace();
    EXPECT_EQ(f.lonMinutes, 30);
    EXPECT_EQ(f.latMinutes, 59);
}

// ---- The dialog in the running program -------------------------------------------------

namespace {

using namespace paneltest;

// The after-init callback captures nothing, so it reaches the script of the current Open through
// this static.
std::function<void(CChooseLocationDialog&)>& Script()
{
    static std::function<void(CChooseLocationDialog&)> s;
    return s;
}

// The texts of the message boxes in the order they came up. A static for the same reason as the
// script: the hook is a plain function without captures.
std::vector<std::string>& Boxes()
{
    static std::vector<std::string> b;
    return b;
}

// What the replaced place search hands to the dialog: angles in radians, height in AU, and the
// button code it returns. The search counts its calls here, so a test can tell that the button
// reached it.
struct FoundPlace {
    double lon = 0, lat = 0, height = 0;
    int result = IDCANCEL;
    int calls = 0;
};
FoundPlace g_found;

// Puts the program into a known state for each dialog test: a surface observer, a scripted dialog,
// a scripted place search and recorded message boxes. Tests change g_found or the observer before
// they call Open.
class ChooseLocation : public RunningPanels {
protected:
    void SetUp() override
    {
        Start();
        // The script is looked up at each call, so one registration serves every Open of the test.
        SetAfterInit<CChooseLocationDialog>([](CChooseLocationDialog* d) { Script()(*d); });
        // The service table is global and outlives the test, so the real search is kept here for
        // TearDown to put back.
        m_savedFind = g_FilterServices.findPlace;
        g_FilterServices.findPlace = [](CWnd*, double& lon, double& lat, double& height) {
            ++g_found.calls;
            lon = g_found.lon;
            lat = g_found.lat;
            height = g_found.height;
            return g_found.result;
        };
        g_found = FoundPlace{};
        // Answering IDOK at once keeps a box from waiting for a user, and a null text is recorded
        // as an empty string.
        NXSetMessageBoxTestHook([](LPCSTR text, LPCSTR, UINT) {
            Boxes().push_back(text ? text : "");
            return IDOK;
        });
        Boxes().clear();
        // The observer on the Earth's surface at 10 deg E, 50 deg N, 100 m up.
        doc->SetPositionType(PositionType::Surface, 1);
        doc->SetPositionValue(10 * kDeg, 50 * kDeg, 0.1 / kKmPerAu, 1);
        Refresh();
    }
    void TearDown() override
    {
        // The hook, the search and the script are taken back before the base class shuts down, so
        // the next test does not inherit them.
        SetAfterInit<CChooseLocationDialog>(nullptr);
        g_FilterServices.findPlace = m_savedFind;
        Script() = nullptr;
        RunningPanels::TearDown();
    }
    // Control > Choose Location with the script run inside the dialog.
    void Open(std::function<void(CChooseLocationDialog&)> script)
    {
        // Catches a command that opened nothing: without it a script that did not run would pass
        // with none of its checks made.
        bool ran = false;
        Script() = [&](CChooseLocationDialog& d) {
            ran = true;
            script(d);
            if (d.GetSafeHwnd())
                d.EndDialog(IDCANCEL);   // a script that left it open
        };
        // SendMessage returns only when the command is done, dialog included, so scripts may
        // capture the test's locals by reference and the test may read them straight afterwards.
        frame->SendMessage(WM_COMMAND, kChooseLocationCommand);
        EXPECT_TRUE(ran) << "the dialog did not open";
    }
    static void Type(CChooseLocationDialog& d, int id, const char* text)
    {
        d.SetDlgItemText(id, text);   // the field's change notification comes with it
    }
    static std::string Text(CChooseLocationDialog& d, int id)
    {
        char text[32] = {};
        d.GetDlgItemText(id, text, sizeof text);
        return text;
    }
    // Longitude and latitude come back in radians and the distance in AU. The longitude is in the
    // document's own range, so callers pass it through Wrap before comparing it with a western
    // place.
    void Position(double& lon, double& lat, double& dist) { doc->GetPositionValue(lon, lat, dist); }

    int (*m_savedFind)(CWnd*, double&, double&, double&) = nullptr;
};

}  // namespace

TEST_F(ChooseLocation, OpensOnTheObserversPlaceAndOkMovesTheObserver)
{
    Open([&](CChooseLocationDialog& d) {
        EXPECT_EQ(Text(d, kLonDegreesField), "010");
        EXPECT_EQ(Text(d, kLonMinutesField), "00");
        EXPECT_EQ(Text(d, kLatDegreesField), "50");
        EXPECT_NEAR(d.GetLocation().height, 0.1 / kKmPerAu, 1e-15);
        // The globe shows the place, drawn from a private document.
        CMapPanel* panel = d.GetMapPanel();
        // A failed ASSERT in a script leaves only the script; Open then ends the dialog and the
        // rest of the test still runs.
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->GetGlobeView(), nullptr);
        EXPECT_GT(panel->GetGlobeView()->GetRenders(), 0);
        // The globe must not share the program's document, or turning it would move the user's own
        // observer.
        EXPECT_NE(panel->GetGlobeDocument(), doc);
        EXPECT_NEAR(panel->GetGlobeView()->GetDistance(), kGlobeFarDistance, 1e-15);
        Type(d, kLonDegreesField, "122");
        Type(d, kLonMinutesField, "25");
        d.SendMessage(UM_FIELD_UP, kLonSideField, 0);   // W
        Type(d, kLatDegreesField, "37");
        Type(d, kLatMinutesField, "47");
        // Typing a degree clears the height: OK puts the observer on the ground.
        EXPECT_EQ(d.GetLocation().height, 0);
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    double lon = 0, lat = 0, dist = 0;
    Position(lon, lat, dist);
    // The document holds 122 deg 25' W as about 237.58 deg; Wrap brings it back to -122.42 for the
    // comparison.
    EXPECT_NEAR(Wrap(lon), -(122 + 25 / 60.0) * kDeg, 1e-9);
    EXPECT_NEAR(lat, (37 + 47 / 60.0) * kDeg, 1e-9);
    EXPECT_NEAR(dist, 0, 1e-15);
    EXPECT_TRUE(Boxes().empty());
}

// Each row spoils one field of an otherwise valid place, so the message and the focus can come
// from that field alone.
TEST_F(ChooseLocation, OutOfRangeValuesKeepTheDialogOpenWithTheFocusOnTheField)
{
    double lon0 = 0, lat0 = 0, dist0 = 0;
    Position(lon0, lat0, dist0);
    const struct {
        const char* what;
        int field;
        const char* text;
        const char* message;
    } cases[] = {
        {"181 deg", kLonDegreesField, "181", "Enter a value from 0 to 180"},
        {"60 minutes", kLatMinutesField, "60", "Enter a value from 0 to 59"},
        {"91 deg", kLatDegreesField, "91", "Enter a value from 0 to 90"},
    };
    for (const auto& c : cases) {
        bool open = false;
        Boxes().clear();
        Open([&](CChooseLocationDialog& d) {
            Type(d, c.field, c.text);
            d.SendMessage(WM_COMMAND, IDOK, 0);
            // An accepted OK would have ended the dialog, so a window still visible after the
            // command shows that the value was refused.
            open = d.IsWindowVisible() != FALSE;
            CWnd* field = d.GetDlgItem(c.field);
            EXPECT_EQ(::GetFocus(), field ? field->GetSafeHwnd() : nullptr) << c.what;
            // The box's focus coming back to the field runs no second check.
            d.SendMessage(WM_COMMAND, MAKEWPARAM(c.field, EN_SETFOCUS), 0);
            d.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_TRUE(open) << c.what;
        // The list must hold exactly one text: a second check set off by the focus message would
        // have added another.
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.message}) << c.what;
    }
    double lon = 0, lat = 0, dist = 0;
    Position(lon, lat, dist);   // Cancel changed nothing
    // Exact comparison is right here, since a cancelled dialog writes nothing and no rounding can
    // come in.
    EXPECT_EQ(lon, lon0);
    EXPECT_EQ(lat, lat0);
    EXPECT_EQ(dist, dist0);
}

TEST_F(ChooseLocation, AFoundPlaceMovesTheGlobeAndKeepsItsHeightUntilADegreeIsTyped)
{
    // 70.73 deg W is 70 deg 43.8' and 29.26 deg S is 29 deg 15.6', so the fields read 43 and 15
    // while the place itself keeps its fractions.
    g_found = {-70.73 * kDeg, -29.26 * kDeg, 2.4 / kKmPerAu, IDOK, 0};
    double kept = -1, afterTyping = -1;
    Open([&](CChooseLocationDialog& d) {
        d.SendMessage(WM_COMMAND, MAKEWPARAM(kFindPlaceButton, BN_CLICKED), 0);
        EXPECT_EQ(g_found.calls, 1);
        EXPECT_EQ(Text(d, kLonDegreesField), "070");
        EXPECT_EQ(Text(d, kLonMinutesField), "43");
        EXPECT_EQ(Text(d, kLatDegreesField), "29");
        EXPECT_EQ(Text(d, kLatMinutesField), "15");
        CMapPanel* panel = d.GetMapPanel();
        double lon = 0, lat = 0, dist = 0;
        panel->GetGlobeDocument()->GetPositionValue(lon, lat, dist);
        // The globe is turned to the exact place found, -70.73 deg, and not to the -70 deg 43'
        // shown in the fields.
        EXPECT_NEAR(Wrap(lon), -70.73 * kDeg, 1e-9);
        EXPECT_NEAR(dist, kGlobeFarDistance, 1e-15);   // the globe keeps its distance
        // The navigation view follows the globe.
        ASSERT_NE(panel->GetNavView(), nullptr);
        // The difference is wrapped, not the two values, so longitudes a full turn apart still
        // count as equal.
        EXPECT_NEAR(Wrap(panel->GetNavView()->GetMarkLon() - lon), 0, 1e-9);
        kept = d.GetLocation().height;
        // A redisplay after a focus change keeps it.
        d.UpdateData(TRUE);
        EXPECT_EQ(d.GetLocation().height, kept);
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_NEAR(kept, 2.4 / kKmPerAu, 1e-15);
    double lon = 0, lat = 0, dist = 0;
    Position(lon, lat, dist);
    EXPECT_NEAR(lat, -(29 + 15 / 60.0) * kDeg, 1e-9);   // the fields' whole minutes
    EXPECT_NEAR(dist, 2.4 / kKmPerAu, 1e-15);

    Open([&](CChooseLocationDialog& d) {
        d.SendMessage(WM_COMMAND, MAKEWPARAM(kFindPlaceButton, BN_CLICKED), 0);
        // Changing the minutes from 15 to 16 clears the height just as a degree does, because the
        // place is no longer the one that was found.
        Type(d, kLatMinutesField, "16");
        afterTyping = d.GetLocation().height;
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(afterTyping, 0);
    Position(lon, lat, dist);
    EXPECT_NEAR(dist, 0, 1e-15);
}

TEST_F(ChooseLocation, AnObserverAboveTheGroundKeepsItsDistance)
{
    doc->SetPositionType(PositionType::TrackSurface, 1);
    doc->SetPositionValue(10 * kDeg, 50 * kDeg, 0.001, 1);
    Refresh();
    double lon0 = 0, lat0 = 0, dist0 = 0;
    Position(lon0, lat0, dist0);
    Open([&](CChooseLocationDialog& d) {
        Type(d, kLatDegreesField, "20");
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    double lon = 0, lat = 0, dist = 0;
    Position(lon, lat, dist);
    EXPECT_NEAR(lat, 20 * kDeg, 1e-9);
    EXPECT_EQ(dist, dist0);
}

TEST_F(ChooseLocation, ADoubleClickTurnsTheEarthToThePlaceUnderTheMouse)
{
    Open([&](CChooseLocationDialog& d) {
        CLocationGlobeView* globe = d.GetMapPanel()->GetGlobeView();
        ASSERT_NE(globe, nullptr);
        const CSize size = globe->GetClientSize();
        // The middle of the client area is where the cross-hair lies, and it is the reference for
        // each pick below.
        const CPoint centre(size.cx / 2, size.cy / 2);
        // On the cross-hair: the place already shown.
        ASSERT_TRUE(globe->Pick(centre));
        // A pick lands on a whole pixel, so the place is only good to a fraction of a degree; 0.3
        // deg allows for that.
        EXPECT_NEAR(d.GetLocation().longitude, 10 * kDeg, 0.3 * kDeg);
        EXPECT_NEAR(d.GetLocation().latitude, 50 * kDeg, 0.3 * kDeg);
        // Off the Earth's disc (the globe drawn smaller): nothing changes.
        CNX3Doc* globeDoc = d.GetMapPanel()->GetGlobeDocument();
        const double zoom = globeDoc->GetZoomValue();
        // At a quarter of the zoom the corner pixel (1, 1) lies off the disc. The zoom is put back
        // afterwards, because the picks that follow count on the full-size globe.
        globeDoc->SetZoomValue(zoom / 4);
        d.GetMapPanel()->RefreshGlobe();
        const double lon = d.GetLocation().longitude;
        EXPECT_FALSE(globe->Pick(CPoint(1, 1)));
        EXPECT_EQ(d.GetLocation().longitude, lon);
        globeDoc->SetZoomValue(zoom);
        d.GetMapPanel()->RefreshGlobe();
        // West of the centre the longitude falls; the clicked place comes to the centre.
        ASSERT_TRUE(globe->Pick(CPoint(centre.x - 40, centre.y)));
        const double picked = d.GetLocation().longitude;
        // Forty pixels must move the place by more than one degree, yet not past Greenwich, since
        // the side field is still expected to read E.
        EXPECT_LT(picked, 10 * kDeg - 1 * kDeg);
        EXPECT_EQ(Text(d, kLonSideField), "E");
        double again = 0, lat = 0;
        // PlaceAt reads the place under a point, so asking for the centre shows whether the globe
        // really turned to the picked place.
        ASSERT_TRUE(globe->PlaceAt(centre, again, lat));
        EXPECT_NEAR(Wrap(again - picked), 0, 0.3 * kDeg);
        // A pick across the date line shows a western longitude.
        for (int i = 0; i < 12 && d.GetLocation().longitude > -90 * kDeg; ++i)
            globe->Pick(CPoint(centre.x - 100, centre.y));
        // Each pick brings its place to the centre, so repeated picks 100 pixels to the left walk
        // westward. The loop stops at 90 deg W or after 12 picks, so a globe that no longer turns
        // cannot hang the test.
        EXPECT_LT(d.GetLocation().longitude, 0);
        EXPECT_EQ(Text(d, kLonSideField), "W");
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
}

TEST_F(ChooseLocation, ZoomAndTheMapOptionsChangeOnlyThePrivateDocuments)
{
    // A copy, not a reference, so that it still holds the old settings for the comparison at the
    // end.
    const DisplaySettings before = doc->GetDisplaySettings();
    Open([&](CChooseLocationDialog& d) {
        CMapPanel* panel = d.GetMapPanel();
        CWnd* cities = d.GetDlgItem(kShowCitiesBox);
        CWnd* observatories = d.GetDlgItem(kShowObservatoriesBox);
        ASSERT_TRUE(cities && observatories);
        // Cities and observatories can be chosen only while the globe is zoomed in, so both boxes
        // start disabled and follow the toggle.
        EXPECT_FALSE(cities->IsWindowEnabled());
        EXPECT_FALSE(observatories->IsWindowEnabled());
        CNX3Doc* globe = panel->GetGlobeDocument();
        const double zoom = globe->GetZoomValue();
        // The toggle goes down with the click, then tells the dialog.
        CWnd* toggle = d.GetDlgItem(kZoomToggle);
        ASSERT_NE(toggle, nullptr);
        toggle->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        toggle->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        NXPumpMessages(10);
        EXPECT_TRUE(panel->IsZoomedIn());
        EXPECT_TRUE(cities->IsWindowEnabled());
        EXPECT_TRUE(observatories->IsWindowEnabled());
        double lon = 0, lat = 0, dist = 0;
        globe->GetPositionValue(lon, lat, dist);
        EXPECT_NEAR(dist, kGlobeNearDistance, 1e-15);
        // Zooming in moves the globe to the near distance and also multiplies its zoom by 1.3;
        // zooming out has to undo both, so that repeated toggling does not drift.
        EXPECT_NEAR(globe->GetZoomValue(), zoom * 1.3, zoom * 1e-6);
        toggle->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        toggle->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        NXPumpMessages(10);
        EXPECT_FALSE(panel->IsZoomedIn());
        EXPECT_FALSE(cities->IsWindowEnabled());
        EXPECT_NEAR(globe->GetZoomValue(), zoom, zoom * 1e-6);

        // The grid follows its box in both globes; the cities in the big one.
        const int grid = panel->GetOption(0);
        // CheckDlgButton changes the mark without sending a click, so the notification is sent by
        // hand. The new state is the opposite of the current option, which makes the test work
        // from either start.
        d.CheckDlgButton(kShowGridBox, grid ? BST_UNCHECKED : BST_CHECKED);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(kShowGridBox, BN_CLICKED), 0);
        EXPECT_EQ(panel->GetOption(0), grid ? 0 : 1);
        EXPECT_EQ(globe->GetDisplaySettings().m_planetGrid, grid ? 0 : 1);
        EXPECT_EQ(globe->GetDisplaySettings().m_planetNumbering, grid ? 0 : 1);
        EXPECT_EQ(panel->GetNavDocument()->GetDisplaySettings().m_planetGrid, grid ? 0 : 1);
        const int citiesOn = panel->GetOption(1);
        d.CheckDlgButton(kShowCitiesBox, citiesOn ? BST_UNCHECKED : BST_CHECKED);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(kShowCitiesBox, BN_CLICKED), 0);
        // Cities are the lowest bit of this entry, so the mask keeps its other bits out of the
        // check. The box is disabled again by now, but a command sent straight to the dialog still
        // gets through.
        EXPECT_EQ(globe->GetDisplaySettings().m_bodyFeatures[2] & 1, citiesOn ? 0 : 1);
        // Closing with OK is the stricter case: even an accepted dialog must not carry the grid or
        // the cities over to the user's document.
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    // The user's own sky kept its settings.
    EXPECT_EQ(std::memcmp(&before, &doc->GetDisplaySettings(), sizeof before), 0);
}
