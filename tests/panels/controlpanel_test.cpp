// The Control panel in the running program: the cross for each quantity, the step fields
// with their corrections, the step menus and the main window's keys.
#include "framework/codes.h"
#include "panels/activityui.h"
#include "panels/controls.h"
#include "platform/doc_menu.h"
#include "tests/panels/running_panels.h"

using namespace paneltest;

namespace {

// A control's id also serves as its command id: kZoomChoice is sent to press that button, and
// kRunRight is both sent and looked up as a control. kZoomChoice equals 38094 + 4, so sending it
// does the same as Choose(4).
enum { kDegrees = 38103, kMinutes = 38104, kUnitList = 38105, kValue = 38106, kRunRight = 38087, kZoomChoice = 38098 };
constexpr double kDeg = 3.14159265358979 / 180;

// The tests act by sending commands to the panel window or typing in its fields, then compare both
// the field texts and the document's step values, which are kept in radians for angles.
class ControlPanel : public RunningPanels {
protected:
    void SetUp() override
    {
        Start();
        ShowSection(kPanelControl);
        control = Controller<NXActivityUI>(kPanelControl);
        // A fatal failure here makes googletest skip the test body, so the tests use control and w
        // without checking them again.
        ASSERT_NE(control, nullptr);
        w = control->GetPanelWnd();
        ASSERT_NE(w, nullptr);
    }
    // Quantities follow the order of the choice button's items: 0 position, 1 distance, 2
    // direction, 3 roll, 4 zoom. Roll, for example, sends 38097.
    void Choose(int quantity) { Command(w, UINT(38094 + quantity)); }
    std::string Angle() { return Text(w, kDegrees) + " " + Text(w, kMinutes); }

    NXActivityUI* control = nullptr;
    PanelWnd* w = nullptr;
};

}  // namespace

TEST_F(ControlPanel, PresetsShowTheirDegreesAndMinutesAndTheRollReachesHalfATurn)
{
    struct Case {
        int quantity;
        UINT command;
        const char* degrees;
        const char* minutes;   // null: no minute field for this quantity
    } cases[] = {
        {0, 39032, "00", "10"},   // 10'
        {2, 39063, "02", "30"},   // 2 deg 30'
        {2, 39066, "00", "02"},   // 2'
        {0, 39027, "90", "00"},
        {3, 39079, "180", nullptr},
        {3, 39082, "10", nullptr},
    };
    for (const Case& c : cases) {
        Choose(c.quantity);
        Command(w, c.command);
        EXPECT_EQ(Text(w, kDegrees), c.degrees) << c.command;
        // The null in the table does double duty: it says that the minute field must be hidden and
        // that there is no text to compare.
        EXPECT_EQ(Visible(w, kMinutes), c.minutes != nullptr) << c.command;
        if (c.minutes) {
            EXPECT_EQ(Text(w, kMinutes), c.minutes) << c.command;
        }
    }
    // x10 on a 90-degree roll step reaches 180 degrees and stops there; position stops at 90.
    Choose(3);
    Command(w, 39080);
    Command(w, 39088);
    // The expected value has to be this 15-digit constant. Pi at full double precision lies about
    // 7 units in the last place away, and EXPECT_DOUBLE_EQ allows only 4.
    EXPECT_DOUBLE_EQ(doc->GetRollStep(), 3.14159265358979);
    EXPECT_EQ(Text(w, kDegrees), "180");
    Choose(0);
    Command(w, 39029);
    Command(w, 39036);
    EXPECT_DOUBLE_EQ(doc->GetPositionStep(), 1.570796326794895);
    // A typed roll step of 200 degrees becomes 180.
    Choose(3);
    Type(w, kDegrees, "200");
    // The field already shows the corrected value before IDOK is sent; the document's step is read
    // only after it.
    EXPECT_EQ(Text(w, kDegrees), "180");
    Command(w, IDOK);
    EXPECT_NEAR(doc->GetRollStep(), 180 * kDeg, 1e-12);
}

TEST_F(ControlPanel, DegreesAndMinutesAreCorrectedWhileTyping)
{
    // The two fields together may not exceed 90 degrees, and the field typed last wins. A number
    // outside its own range is cut to the limit with a message box (75 minutes become 59), while a
    // conflict between the fields is settled silently: 30 minutes typed at 90 degrees give 89 30,
    // and 90 degrees typed over 15 minutes clear the minutes.
    Choose(2);
    struct Case {
        const char* degrees;
        const char* minutes;
        int typed;   // which field is typed last
        std::string want;
        size_t boxes;
    } cases[] = {
        {"10", "59", kMinutes, "10 59", 0},
        {"10", "75", kMinutes, "10 59", 1},
        {"90", "30", kMinutes, "89 30", 0},
        {"95", "00", kDegrees, "90 00", 1},
        {"90", "15", kDegrees, "90 00", 0},
    };
    for (const Case& c : cases) {
        PanelBoxes().clear();
        if (c.typed == kMinutes) {
            Type(w, kDegrees, c.degrees);
            // The first field is typed over what the previous case left behind, so any box it
            // raises is dropped and only the last field's boxes are counted.
            PanelBoxes().clear();
            Type(w, kMinutes, c.minutes);
        } else {
            Type(w, kMinutes, c.minutes);
            PanelBoxes().clear();
            Type(w, kDegrees, c.degrees);
        }
        EXPECT_EQ(Angle(), c.want) << c.degrees << " " << c.minutes;
        EXPECT_EQ(PanelBoxes().size(), c.boxes) << c.degrees << " " << c.minutes;
        Command(w, IDOK);
        // This relies on two-digit degrees followed by one space: "89 30" splits into 89 and 30, a
        // step of 89.5 degrees.
        const long d = std::stol(c.want.substr(0, 2)), m = std::stol(c.want.substr(3));
        EXPECT_NEAR(doc->GetDirectionStep(), d * kDeg + m * kDeg / 60, 1e-12) << c.want;
    }
}

TEST_F(ControlPanel, TheZoomAndDistanceStepsAreCheckedAndConverted)
{
    Choose(4);
    Type(w, kValue, "12");
    Command(w, IDOK);
    EXPECT_EQ(PanelBoxes().size(), 1u);
    // The typed 12 is cut to 9.9 with one box, whereas the preset below may reach 10.
    EXPECT_DOUBLE_EQ(doc->GetZoomStep(), 9.9);
    Command(w, 39102);   // "*10": a preset is not checked
    EXPECT_DOUBLE_EQ(doc->GetZoomStep(), 10.0);
    EXPECT_EQ(Text(w, kValue), "10.00");
    // Distance 10 km, then the unit "meters": 10 m.
    Choose(1);
    w->ScrollListField(kUnitList, 1);
    Type(w, kValue, "10");
    Command(w, IDOK);
    // The document keeps the distance step in astronomical units, so 10 km is divided by the
    // kilometres in one unit.
    EXPECT_NEAR(doc->GetDistanceStep(), 10 / 149597870.66, 1e-20);
    Command(w, 39044);
    // Choosing another unit keeps the number in the field and changes what it means. The step
    // shrinks a thousandfold; the 10 km are not rewritten as 10000 m.
    EXPECT_NEAR(doc->GetDistanceStep(), 10 / 149597870660.0, 1e-22);
    EXPECT_EQ(doc->GetDistanceStepUnit(), 0);
    EXPECT_EQ(Text(w, kValue), "10.00");
}

TEST_F(ControlPanel, TheOwnerRadiusItemNamesTheBodyAndIsGreyForOtherOwners)
{
    Choose(1);
    CMenu* menu = control->GetPopupMenu(779);
    ASSERT_NE(menu, nullptr);
    CMenu* step = menu->GetSubMenu(0);
    // The menu is never opened here, so its update handlers are run by hand to set the item's text
    // and grey state.
    NXUpdateMenuItems(w, step->GetSafeHmenu());
    CString text;
    step->GetMenuString(39049, text, MF_BYCOMMAND);
    // "<name> radius" (the name as the program's name sources give it).
    EXPECT_NE(std::string(text), "Object radius");
    EXPECT_NE(std::string(text).find(" radius"), std::string::npos);
    EXPECT_FALSE(step->GetMenuState(39049, MF_BYCOMMAND) & MF_GRAYED);
    Command(w, 39049);
    // The step is turned back from astronomical units into kilometres to compare it with the
    // radius of body 2, the Earth.
    EXPECT_NEAR(doc->GetDistanceStep() * 149597870.66, PlanetRadius(2), 1e-6);
    // The owner is written straight into the document without its setter, so the update is run
    // again before the item is read.
    doc->m_positionOwner[0] = OBJ_ASTEROID;
    doc->m_positionOwner[1] = 1;
    NXUpdateMenuItems(w, step->GetSafeHmenu());
    step->GetMenuString(39049, text, MF_BYCOMMAND);
    EXPECT_EQ(std::string(text), "Object radius");
    EXPECT_TRUE(step->GetMenuState(39049, MF_BYCOMMAND) & MF_GRAYED);
    doc->m_positionOwner[0] = OBJ_BODY;
    doc->m_positionOwner[1] = 2;
}

TEST_F(ControlPanel, ChoosingAnotherQuantityStopsEveryMotionAndShowsItsButtons)
{
    Choose(2);
    Command(w, kRunRight);
    EXPECT_EQ(doc->GetDirectionActivity(), 1);
    EXPECT_TRUE(w->GetControl(kRunRight) && static_cast<CBevelButton*>(w->GetControl(kRunRight))->GetCheck());
    Command(w, kZoomChoice);
    EXPECT_EQ(doc->GetControlledQuantity(), 4);
    EXPECT_EQ(doc->GetDirectionActivity(), 0);
    // For the zoom the cross keeps its up button, relabelled "In", and the plain value field is
    // shown; the choice of directions at 38113 is hidden.
    EXPECT_TRUE(Visible(w, 38081));
    EXPECT_FALSE(Visible(w, 38083));   // no left or right for the zoom
    EXPECT_EQ(Text(w, 801), "In");
    EXPECT_TRUE(Visible(w, kValue));
    EXPECT_FALSE(Visible(w, 38113));
    // Zoom steps with the buttons and the numeric-pad keys.
    const double zoom = doc->GetZoomValue();
    Command(w, 38081);
    // A zoom step multiplies instead of adding, so one step in and one step out return to the
    // starting zoom. That is why the three checks share the value read at the start.
    EXPECT_NEAR(doc->GetZoomValue(), zoom * doc->GetZoomStep(), 1e-9);
    ASSERT_TRUE(NXPressAccelerator(frame->m_hWnd, "Num+-"));
    // Messages are pumped so that whatever the key set off has been handled before the zoom is
    // read.
    NXPumpMessages(10);
    EXPECT_NEAR(doc->GetZoomValue(), zoom, 1e-9);
    // The arrow keys step the controlled quantity: Up zooms in.
    ASSERT_TRUE(NXPressAccelerator(frame->m_hWnd, "Up"));
    NXPumpMessages(10);
    EXPECT_NEAR(doc->GetZoomValue(), zoom * doc->GetZoomStep(), 1e-9);
}

TEST_F(ControlPanel, AStepOfThePositionReleasesTheCentreOnObjectUnlessItTracksTheOwner)
{
    Choose(0);
    doc->SetCenterOn(OBJ_BODY, 9);   // the Moon, from the Earth's surface
    Refresh();
    Command(w, 38081);
    int32_t type, index;
    doc->GetCenterOn(type, index, 0);
    // An index of -1 means that the document is centred on no object.
    EXPECT_EQ(index, -1);
    doc->SetPositionType(PositionType::TrackBody);
    doc->SetDirectionType(DirectionType::RelativeToFrame);
    // In space tracking the Moon, centred on it: the step keeps the centre.
    doc->SetPositionOwner(OBJ_BODY, 9, 0);
    doc->SetCenterOn(OBJ_BODY, 9);
    // In this half a release is looked for as CENTERON text in the history, from the top noted
    // just before the step.
    const int top = doc->GetHistory()->GetTop();
    Command(w, 38081);
    bool released = false;
    for (int i = top; i < doc->GetHistory()->GetSize(); ++i)
        released |= std::string(doc->GetHistory()->GetAt(i)).find("CENTERON") != std::string::npos;
    EXPECT_FALSE(released);
}

TEST_F(ControlPanel, ALockedDirectionRefusesToTurn)
{
    Choose(2);
    // Setting the member directly puts the lock in place without going through SetDirectionType.
    doc->m_directionType = DirectionType::Locked;
    double lon, lat;
    doc->GetDirectionValue(lon, lat);
    Command(w, 38083);
    ASSERT_EQ(PanelBoxes().size(), 1u);
    EXPECT_EQ(PanelBoxes()[0], "Can't change direction of view");
    double lon2, lat2;
    doc->GetDirectionValue(lon2, lat2);
    // The comparison is exact because a refused turn must leave the direction untouched, without
    // even a rounding difference.
    EXPECT_EQ(lon, lon2);
    EXPECT_EQ(lat, lat2);
}
