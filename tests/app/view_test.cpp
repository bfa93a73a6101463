// The sky view under the offscreen platform: layout, rendering on updates, the
// animation step, clock-paced time and the mouse.
#include "app/mainfrm.h"
#include "tests/support/mainframe_probe.h"
#include "app/nx3app.h"
#include "document/nx3doc.h"
#include "app/nx3view.h"
#include "document/startupservices.h"
#include "tests/support/gui_testing.h"
#include "view_fixture.h"
#include "sky/sky.h"
#include "sky/smallbody_file.h"
#include "sky/skyframe.h"
#include <gtest/gtest.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Texts of the message boxes shown so far; the tests judge both their number and their wording.
std::vector<std::string> g_boxes;
// Answers IDOK at once, so no test waits on a modal box. A null text is stored as an empty string
// because std::string must not be built from a null pointer.
int RecordBox(LPCSTR text, LPCSTR, UINT)
{
    g_boxes.push_back(text ? text : "");
    return IDOK;
}

// Seconds that move only when a test assigns them, which makes the clock-paced steps repeatable.
int32_t g_clock = 0;
int32_t TestClock() { return g_clock; }

std::vector<ViewMenuItem> g_menu;
UINT g_menuChoice = 0;
// Stands in for the view's popup menu: it copies the items, as the reference need not outlive the
// call, and returns g_menuChoice as the chosen id. SetUp leaves that at 0, so a test that does not
// change it picks nothing.
UINT RecordMenu(const std::vector<ViewMenuItem>& items, CPoint, CWnd*)
{
    g_menu = items;
    return g_menuChoice;
}

HBITMAP g_clipboard = nullptr;
// Takes ownership of the bitmap in place of the clipboard. The bitmap kept before is deleted here
// and the last one in TearDown, so each handle is freed once.
BOOL KeepBitmap(HBITMAP b)
{
    if (g_clipboard)
        DeleteObject(g_clipboard);
    g_clipboard = b;
    return TRUE;
}

// Alt needs its own switch because the MK_ flags of a mouse message have no bit for it, unlike
// Shift and Ctrl.
BOOL g_alt = FALSE;
BOOL AltDown() { return g_alt; }

// Starts the whole program for each test with message boxes, popup menu, clipboard, Alt key and
// clock replaced by the recorders above, and closes it again afterwards.
class SkyView : public viewtest::ViewFixture {
protected:
    void SetUp() override
    {
        DocumentState d;
        d.InitNewDocument();
        d.m_display.m_limitingMagnitude = d.m_display.m_baseLimitingMagnitude;
        MakeFolders("nx_view_", d);
        g_boxes.clear();
        g_menu.clear();
        g_menuChoice = 0;
        // The hooks go in before InitInstance, so a box shown during start-up is recorded rather
        // than waited on, and the first one explains a failed start.
        NXSetMessageBoxTestHook(RecordBox);
        g_ViewServices.trackViewMenu = RecordMenu;
        g_ViewServices.putClipboardBitmap = KeepBitmap;
        g_ViewServices.altDown = AltDown;
        g_ViewServices.clockSeconds = TestClock;
        ASSERT_TRUE(app.InitInstance()) << (g_boxes.empty() ? "" : g_boxes[0]);
        FindWindows();
        // A fatal assertion inside a helper returns from that helper alone, so SetUp has to check
        // for it before going on.
        if (HasFatalFailure())
            return;
        g_boxes.clear();  // start-up's own messages (the splash picture) are not the view's
    }
    void TearDown() override
    {
        // The program closes first, while its folders and the kept bitmap still exist.
        CloseProgram();
        if (g_clipboard)
            DeleteObject(g_clipboard);
        // Cleared so that the next KeepBitmap or TearDown does not delete the same handle again.
        g_clipboard = nullptr;
        g_alt = FALSE;
        RemoveFolders();
    }
    CRect SkyRect()
    {
        CRect r;
        view->GetSkyWnd()->GetWindowRect(&r);
        // GetWindowRect gives screen coordinates; the expected rectangles are relative to the
        // view's client area.
        view->ScreenToClient(&r);
        return r;
    }
};

void SetAlignment(CMainFrame* frame, int a)
{
    // Reads the whole layout, changes the alignment alone and writes it back, so the other panel
    // settings stay as they were.
    PanelLayoutState s;
    frame->GetPanelManager()->GetLayoutState(s);
    s.m_alignment = a;
    frame->GetPanelManager()->SetLayoutState(s);
}

}  // namespace

TEST_F(SkyView, LaysOutBesideTheColumnsAndUnderTheTourStrip)
{
    PanelColumnWnd left, right;
    LPCSTR cls = AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(left.CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, view->m_hWnd, nullptr));
    ASSERT_TRUE(right.CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, view->m_hWnd, nullptr));
    // The expected rectangles follow from these widths. With one column 800 - 200 = 600 is left,
    // with both 800 - 350 = 450. The sky begins at 350 when both columns are on its left and at
    // 200 when it lies between them.
    left.SetColumnWidth(200);
    right.SetColumnWidth(150);
    view->SetLeftPanelColumn(&left);
    view->SetRightPanelColumn(&right);

    struct Case {
        // In the narrow cases 300 - 350 is below zero: the width comes back as 0, while the hidden
        // window keeps a rectangle one pixel wide.
        int alignment, width, height;
        CRect sky;
        int skyWidth;  // what is left for the sky
        bool visible;
    } cases[] = {
        {6, 800, 600, CRect(0, 0, 800, 600), 800, true},
        {5, 800, 600, CRect(200, 0, 800, 600), 600, true},
        {4, 800, 600, CRect(350, 0, 800, 600), 450, true},
        {3, 800, 600, CRect(200, 0, 650, 600), 450, true},
        {4, 300, 600, CRect(350, 0, 351, 600), 0, false},  // too narrow: hidden, no sky area
        {3, 300, 600, CRect(200, 0, 201, 600), 0, false},
        {2, 800, 600, CRect(0, 0, 800, 600), 800, true},   // floating columns
    };
    for (const Case& c : cases) {
        SetAlignment(frame, c.alignment);
        // The manager's new layout names its own columns; these stand in for them.
        view->SetLeftPanelColumn(&left);
        view->SetRightPanelColumn(&right);
        view->GetSkyWnd()->SetWindowPos(nullptr, 0, 0, 5, 5, SWP_NOZORDER);  // size differs from the view
        // LayoutSkyWindow changes both arguments to the size left for the sky, so each case passes
        // fresh copies.
        int cx = c.width, cy = c.height;
        view->LayoutSkyWindow(cx, cy);
        EXPECT_EQ(SkyRect(), c.sky) << c.alignment << " " << c.width;
        EXPECT_EQ(cx, c.skyWidth) << c.alignment;
        EXPECT_EQ(cy, c.height) << c.alignment;
        EXPECT_EQ(view->GetSkyWnd()->IsWindowVisible() != FALSE, c.visible) << c.alignment << " " << c.width;
    }
    CRect r;
    SetAlignment(frame, 3);
    right.GetWindowRect(&r);
    view->ScreenToClient(&r);
    EXPECT_EQ(r.left, 200);  // moved next to the left column when there is no room

    // During a tour the sky starts 62 pixels lower and the tour window takes the strip.
    CWnd tour;
    ASSERT_TRUE(tour.CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, view->m_hWnd, nullptr));
    frame->SetRecorderWindow(&tour);
    MainFrameProbe::TourMode(frame) = 1;
    SetAlignment(frame, 6);
    int cx = 800, cy = 600;
    // The strip comes off the height: 600 - 62 = 538.
    view->LayoutSkyWindow(cx, cy);
    EXPECT_EQ(SkyRect(), CRect(0, 62, 800, 600));
    EXPECT_EQ(cy, 538);
    tour.GetWindowRect(&r);
    view->ScreenToClient(&r);
    EXPECT_EQ(r, CRect(0, 0, 800, 62));
    // The tour window and both columns are locals of this test, so the frame and the view must let
    // go of them before they are destroyed.
    MainFrameProbe::TourMode(frame) = 0;
    frame->SetRecorderWindow(nullptr);
    view->SetLeftPanelColumn(nullptr);
    view->SetRightPanelColumn(nullptr);
}

TEST_F(SkyView, ResizingRendersTheSkyIntoAFiveSixFiveSurface)
{
    SetAlignment(frame, 6);
    // A resize may render more than once, so the test asks only that the count has grown.
    const int before = view->m_renders;
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(320, 200));
    EXPECT_GT(view->m_renders, before);
    EXPECT_EQ(view->m_surface.GetWidth(), 320);
    EXPECT_EQ(view->m_surface.GetHeight(), 200);
    EXPECT_EQ(view->m_surface.GetPixelFormat(), PixelFormat::Rgb565);
    EXPECT_EQ(doc->m_view.m_screenSize[0], 320);
    EXPECT_EQ(view->m_halfWidth, 160);
    // Half of 320 x 200 is 160 x 100, which gives a half-diagonal of about 188.68 pixels.
    EXPECT_NEAR(doc->m_view.m_halfDiagonal, std::sqrt(160.0 * 160 + 100.0 * 100), 1e-9);
    EXPECT_GT(doc->m_view.m_projectionScale, 0);
}

TEST_F(SkyView, RunningActivitiesRedrawOnEveryIdlePass)
{
    SetAlignment(frame, 6);
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(200, 150));
    int n = view->m_renders;
    view->AnimateStep(0);
    EXPECT_EQ(view->m_renders, n);  // nothing runs: no redraw
    doc->SetZoomActivity(2);
    const double zoom = doc->GetZoomValue();
    for (int i = 0; i < 3; ++i)
        app.OnIdle(i);
    // One redraw for each of the three idle passes; the zoom value must also have moved, so the
    // frames are not mere repeats.
    EXPECT_EQ(view->m_renders, n + 3);
    EXPECT_GT(doc->GetZoomValue(), zoom);
    doc->SetZoomActivity(0);

    // Real time alone refreshes only after the refresh interval.
    doc->m_timeActivity = 5;
    n = view->m_renders;
    // Sets the last refresh to now, so the step that follows falls inside the interval.
    view->m_lastRefreshTick = GetTickCount();
    view->AnimateStep(0);
    EXPECT_EQ(view->m_renders, n);
    // Moves the last refresh back by the interval plus one millisecond, which makes the next step
    // due without a real wait.
    view->m_lastRefreshTick = GetTickCount() - DWORD(doc->m_realTimeRefreshMs) - 1;
    view->AnimateStep(0);
    EXPECT_EQ(view->m_renders, n + 1);
    doc->m_timeActivity = 0;
}

TEST_F(SkyView, ClockPacedTimeStepsWholeMinutesAndCarriesTheRest)
{
    doc->m_timeActivity = 6;
    int32_t jd;
    double start, f;
    doc->GetTimeValue(jd, start);
    const int32_t startDay = jd;
    // Adds the change in whole days to the change in the day fraction, so a move into the next day
    // still counts correctly. The factor 1440 is the minutes in a day, and lround takes up the
    // floating-point error.
    auto minutesMoved = [&] {
        doc->GetTimeValue(jd, f);
        return std::lround(((jd - startDay) + (f - start)) * 1440.0);
    };
    g_clock = 1000;
    view->AnimateStep(0);  // the first step only notes the clock
    EXPECT_EQ(minutesMoved(), 0);
    // 59 s is short of a minute, so the time stays put, but those seconds must still count at the
    // next step.
    g_clock = 1059;
    view->AnimateStep(0);
    EXPECT_EQ(minutesMoved(), 0);
    g_clock = 1061;  // 61 s: one minute, one second carried
    view->AnimateStep(0);
    EXPECT_EQ(minutesMoved(), 1);
    g_clock = 1121;  // 60 s since the last step, 61 s of real time not yet applied
    view->AnimateStep(0);
    EXPECT_EQ(minutesMoved(), 2);
    // Over UTC midnight the clock keeps going forward.
    g_clock = 86400 - 30;
    // Set by hand so that the jump of g_clock from 1121 to 86370 does not count as elapsed time.
    view->m_lastClockSeconds = 86400 - 30;
    g_clock = 100;  // 130 s later
    // The difference 100 - 86370 is negative; with a day of 86400 s added it is 130 s, which holds
    // two whole minutes and takes the total from 2 to 4.
    view->AnimateStep(0);
    EXPECT_EQ(minutesMoved(), 4);
    doc->m_timeActivity = 0;
}

TEST_F(SkyView, FieldOfViewText)
{
    SkyViewState& v = doc->m_view;
    // The angle is in radians and belongs to 500 pixels here, so 1000 pixels give 30 * 1000 / 500
    // = 60 degrees and 500 pixels give 30.
    v.m_fieldOfView = 30 * 3.14159265358979323846 / 180;
    v.m_halfScreenDiagonal = 500;
    CString text;
    view->FormatFieldOfView(text, 1000, 500, TRUE);
    EXPECT_STREQ(text, "60\xB0 x 30\xB0");
}

// The place under the pointer and the angle a Ctrl-drag spans: hours and degrees with two
// digits, seconds in a field of five; seconds that show as 60.00 at two decimals belong to
// the next minute, and a minute of 60 to the next hour or degree (the hour after 23 being 00).
TEST_F(SkyView, ThePaneAnglesCarrySecondsThatRoundToAMinute)
{
    // 59.994 still prints as 59.99, while 59.996 would print as 60.00 and so turns 13 minutes into
    // 14. In -89 59 59.999 the carry runs through the minutes to -90. The sign is a field of its
    // own because -0 degrees could not show it in an integer, as the last case needs.
    const struct {
        AngleParts ra, dec;
        const char* text;
    } cases[] = {
        {{'+', 5, 13, 2.69f}, {'-', 5, 23, 28.0f}, "RA:05 13  2.69, Dec: -05\xB0 23' 28.00"},
        {{'+', 5, 13, 59.994f}, {'+', 0, 0, 0.0f}, "RA:05 13 59.99, Dec: +00\xB0 00'  0.00"},
        {{'+', 5, 13, 59.996f}, {'+', 12, 59, 59.997f}, "RA:05 14  0.00, Dec: +13\xB0 00'  0.00"},
        {{'+', 5, 59, 60.0f}, {'-', 89, 59, 59.999f}, "RA:06 00  0.00, Dec: -90\xB0 00'  0.00"},
        {{'+', 23, 59, 59.999f}, {'-', 0, 0, 59.9999f}, "RA:00 00  0.00, Dec: -00\xB0 01'  0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CNX3View::PointerPlaceText(c.ra, c.dec), c.text);
    // Here the degrees do not wrap and may take three digits: 179 stays 179, and 59.9949 rounds
    // down to 59.99, so nothing carries.
    const struct {
        AngleParts angle;
        const char* text;
    } drags[] = {
        {{'+', 12, 5, 30.25f}, "+12\xB0 05' 30.25"},
        {{'+', 0, 0, 59.996f}, "+00\xB0 01'  0.00"},
        {{'+', 89, 59, 59.997f}, "+90\xB0 00'  0.00"},
        {{'+', 179, 59, 59.9949f}, "+179\xB0 59' 59.99"},
    };
    for (const auto& d : drags)
        EXPECT_EQ(CNX3View::SignedAngleText(d.angle), d.text);
}

TEST_F(SkyView, DoubleClickAimsAndRectanglesZoom)
{
    SetAlignment(frame, 6);
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(400, 300));
    const double fov = doc->m_view.m_fieldOfView;
    const double D = doc->m_view.m_halfDiagonal;
    // A double click right of the centre turns the view.
    const double lon0 = doc->m_directionLon;
    // Sends the order in which Windows reports a double click: the first press and release arrive
    // as a plain click before WM_LBUTTONDBLCLK. The view must therefore drop the pick that click
    // would have led to.
    view->GetSkyWnd()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 150));
    view->GetSkyWnd()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(300, 150));
    view->GetSkyWnd()->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(300, 150));
    EXPECT_NE(doc->m_directionLon, lon0);
    EXPECT_EQ(doc->m_centerOn[0], 0);
    EXPECT_EQ(doc->m_centerOn[1], -1);
    // No pick follows a double click.
    NXPumpMessages(GetDoubleClickTime() + 100);
    EXPECT_TRUE(g_menu.empty());

    // Shift: a rectangle of the view's proportions centred where the drag began, here
    // reaching 160 x 120 from it (half-diagonal 200), zooms in to it.
    const int w = 160, h = 120;
    // Half of 400 x 300 is 200 x 150, so the half-diagonal is 250; the zoom factor below rests on
    // it.
    ASSERT_NEAR(D, 250.0, 1e-9);
    const int x0 = 100, y0 = 80;
    view->GetSkyWnd()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(x0, y0));
    view->GetSkyWnd()->SendMessage(WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(x0 + w, y0 + h));
    view->GetSkyWnd()->SendMessage(WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(x0 + w, y0 + h));
    const double d = std::sqrt(double(w) * w + double(h) * h);
    // The tangent of half the field scales with the half-diagonals, here by 200 / 250 = 0.8,
    // rather than the angle itself.
    EXPECT_NEAR(doc->m_view.m_fieldOfView, 2 * std::atan(std::tan(fov / 2) * d / D), 1e-9);
    // Alt: the same rectangle zooms back out.
    const double fov2 = doc->m_view.m_fieldOfView;
    g_alt = TRUE;
    view->GetSkyWnd()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x0, y0));
    view->GetSkyWnd()->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x0 + w, y0 + h));
    view->GetSkyWnd()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x0 + w, y0 + h));
    g_alt = FALSE;
    // The inverse factor, 250 / 200 = 1.25, brings the field back to where it was before the Shift
    // drag.
    EXPECT_NEAR(doc->m_view.m_fieldOfView, 2 * std::atan(std::tan(fov2 / 2) / d * D), 1e-9);
    EXPECT_TRUE(g_boxes.empty());

    // A locked direction refuses the aim but keeps the zoom.
    doc->m_directionType = 2;
    const double lon1 = doc->m_directionLon;
    view->GetSkyWnd()->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_EQ(doc->m_directionLon, lon1);
    // No box had been shown up to this point, so the single one comes from the refused aim.
    ASSERT_EQ(g_boxes.size(), 1u);
    doc->m_directionType = 0;
}

TEST_F(SkyView, WideCtrlDragReportsTheLimitOncePerDrag)
{
    SetAlignment(frame, 6);
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(400, 300));
    doc->SetZoomValue(0.3);  // a field of view wider than 90 degrees
    view->GetSkyWnd()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(100, 100));
    for (int i = 0; i < 5; ++i)
        view->GetSkyWnd()->SendMessage(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, MAKELPARAM(110 + i, 100));
    view->GetSkyWnd()->SendMessage(WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(115, 100));
    // Five moves lie beyond the limit, yet the drag shows one box.
    EXPECT_EQ(g_boxes.size(), 1u);
    // A narrow field measures; the same point gives an angle of zero (never NaN).
    doc->SetZoomValue(1.0);
    view->GetSkyWnd()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(100, 100));
    view->GetSkyWnd()->SendMessage(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, MAKELPARAM(100, 100));
    view->GetSkyWnd()->SendMessage(WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(100, 100));
    EXPECT_EQ(g_boxes.size(), 1u);
}

TEST_F(SkyView, ASingleClickPicksAfterTheDoubleClickTime)
{
    SetAlignment(frame, 6);
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(400, 300));
    // Sixty bodies under the point (the frame's hit list of the view).
    auto& hits = const_cast<SkyItemArray&>(view->GetHitList());
    // Empties what the resize may have put there, so the counts below depend on the sixty added
    // bodies alone.
    hits.clear();
    for (int i = 0; i < 60; ++i) {
        SkyItem item;
        item.m_type = 6;
        item.m_index = i;
        // The x positions run from 50 to 52, so bodies slightly off the clicked point have to be
        // picked too.
        item.m_x = 50 + (i % 3);
        item.m_y = 60;
        item.m_visible = 1;
        item.m_name = "Body " + std::to_string(i);
        hits.push_back(item);
    }
    view->GetSkyWnd()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 60));
    view->GetSkyWnd()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(50, 60));
    EXPECT_TRUE(g_menu.empty());  // not before the double-click time
    // A deadline one second past the double-click time makes a missing menu fail the test instead
    // of hanging it.
    const DWORD until = GetTickCount() + GetDoubleClickTime() + 1000;
    while (g_menu.empty() && GetTickCount() < until)
        NXPumpMessages(20);
    // The menu stops at 50 entries, with ids 2000 to 2049, while the picked list keeps all 60.
    // Index 59 is therefore still valid although no menu entry leads to it.
    ASSERT_EQ(g_menu.size(), 50u);
    EXPECT_EQ(g_menu.front().id, 2000u);
    EXPECT_EQ(g_menu.back().id, 2049u);
    EXPECT_EQ(view->GetPickedObjects().GetSize(), 60);
    ObjectRef ref;
    EXPECT_TRUE(view->GetPickedObject(59, ref));
    EXPECT_FALSE(view->GetPickedObject(60, ref));
    EXPECT_FALSE(view->GetPickedObject(-1, ref));
    // A click on empty sky shows no menu.
    g_menu.clear();
    // Sending the popup message directly skips the double-click wait. The earlier picks must go
    // too, or a later command could reach an old object.
    view->SendMessage(UM_POPUP_MENU, MK_LBUTTON, MAKELPARAM(300, 250));
    EXPECT_TRUE(g_menu.empty());
    EXPECT_EQ(view->GetPickedObjects().GetSize(), 0);
}

TEST_F(SkyView, KeyNTogglesConstellationPicturesAndCopyFillsTheClipboard)
{
    SetAlignment(frame, 6);
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(64, 48));
    // A reference to the live setting, so the checks see what each key press changed.
    int16_t& option = doc->GetDisplaySettings().m_constellationOptions[2];
    option = 10;
    view->SendMessage(WM_KEYDOWN, 'N', 0);
    EXPECT_EQ(option, 11);
    view->SendMessage(WM_KEYDOWN, 'N', 0);
    EXPECT_EQ(option, 10);

    // 248 is 31 * 8, the largest blue that five bits hold, so it passes through the 5-6-5 surface
    // unchanged.
    view->m_surface.Clear(RGB(0, 0, 248));
    view->OnCopySkyWindow();
    ASSERT_NE(g_clipboard, nullptr);
    BITMAP bm;
    ASSERT_NE(GetObject(g_clipboard, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, 64);
    EXPECT_EQ(bm.bmHeight, 48);
    ASSERT_NE(bm.bmBits, nullptr);
    // A COLORREF keeps blue in its high byte, but a 32-bit bitmap pixel keeps it in the low one,
    // hence the mask 0xFF. With one colour all over, the row order does not matter.
    const uint32_t pixel = static_cast<const uint32_t*>(bm.bmBits)[5];
    EXPECT_EQ(pixel & 0xFF, 0xF8u);       // blue
    EXPECT_EQ(pixel & 0xFFFF00, 0u);      // no red or green
}

TEST_F(SkyView, FrameMessagesAreShownOnceAfterTheFrame)
{
    SetAlignment(frame, 6);
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(120, 90));
    g_boxes.clear();
    GetSkyScene()->ReportFrameMessage("Can't initialise sprite");
    GetSkyScene()->ReportFrameMessage("Can't initialise sprite");
    doc->Refresh(nullptr, 0, nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Can't initialise sprite");
    // A second frame without new reports must stay silent, which shows that the first one emptied
    // the queue.
    doc->Refresh(nullptr, 0, nullptr);
    EXPECT_EQ(g_boxes.size(), 1u);
}

TEST_F(SkyView, ADamagedSmallBodyFileIsToldOnceAfterTheFrame)
{
    SetAlignment(frame, 6);
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(120, 90));
    g_boxes.clear();
    // The flag belongs to the caller and is passed on both calls; once set, it keeps the second
    // call from reporting again.
    bool told = false;
    const char* text = "'AST_SPH.DAT'\nFile damaged: record 2 holds no orbit";
    ReportCatalogueProblemOnce(text, told);
    EXPECT_TRUE(g_boxes.empty());   // not from inside the frame
    ReportCatalogueProblemOnce(text, told);
    doc->Refresh(nullptr, 0, nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], text);
    doc->Refresh(nullptr, 0, nullptr);
    EXPECT_EQ(g_boxes.size(), 1u);
}

TEST_F(SkyView, TheMarkerIsDrawnOnTheWindowAndErasedFromTheSurface)
{
    SetAlignment(frame, 6);
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(120, 90));
    // Lets pending paints finish first, since a late one could cover the marker drawn straight
    // onto the window.
    NXPumpMessages(10);
    const int r = doc->m_view.m_pickRadius;
    view->DrawMarker(60, 45);
    int w = 0, h = 0;
    std::vector<DWORD> img = NXGrabWindow(view->GetSkyWnd()->m_hWnd, &w, &h);
    // The pixel indexes below are row * 120 + column, so the width has to be exactly 120.
    ASSERT_EQ(w, 120);
    EXPECT_EQ(img[size_t(45 - r) * 120 + 60 - r] & 0xFFFFFF, 0xFF0000u);  // corner of the square
    EXPECT_EQ(img[size_t(45 - r - 6) * 120 + 60] & 0xFFFFFF, 0xFF0000u);  // shaft of the upper arrow
    EXPECT_EQ(view->m_markerX, 60);
    view->EraseInfoObjectMarker();
    img = NXGrabWindow(view->GetSkyWnd()->m_hWnd, &w, &h);
    // Pixel 5 of the top row lies well away from the marker and serves as the sample of plain sky.
    EXPECT_EQ(img[size_t(45 - r) * 120 + 60 - r] & 0xFFFFFF, img[5] & 0xFFFFFF);  // the sky again
}

TEST_F(SkyView, TheGuidesLearnTheBodyTheObserverStandsOn)
{
    T_Markers* markers = GetSkyScene()->GetMarkersLayer();
    ASSERT_NE(markers, nullptr);
    // Two bodies in turn show that the layer follows each change and not just the first.
    for (int32_t body : {4, 2}) {
        doc->SetPositionOwner(OBJ_BODY, body, 1);
        EXPECT_EQ(markers->m_horizonBody, body);
    }
}
