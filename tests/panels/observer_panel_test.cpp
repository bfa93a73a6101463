// The Observer panel and its navigation view: the height scale's ends, the situation
// picture, turning the globe and dragging the observer's mark.
#include "document/nx3doc.h"
#include "framework/constants.h"
#include "ephemeris/kosmil32.h"
#include "framework/codes.h"
#include "framework/objectnames.h"
#include "framework/skyviewstate.h"
#include "panels/navview.h"
#include "panels/observerui.h"
#include "panels/panelmanager.h"
#include "panels/panelunits.h"
#include "tests/panels/panel_fixture.h"

#include <cmath>

using namespace paneltest;

namespace {

constexpr double kDeg = 3.14159265358979 / 180;

CWinApp& TheApp()
{
    static CWinApp* app = AfxGetApp() ? AfxGetApp() : new CWinApp("observer panel test");
    return *app;
}

class Observer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.Make());
        TheApp().m_pMainWnd = &parent;
        saved = g_pSkyViewState;
        panel = new PanelWnd;
        ASSERT_TRUE(panel->Create(&parent, kObserverPanelId, &Resources()));
        ui.SetDocument(&doc);
        ui.AttachWindow(panel);
        hook = NXSetMessageBoxTestHook([](LPCSTR, LPCSTR, UINT) { return IDOK; });
    }
    void TearDown() override
    {
        ui.DetachWindow(nullptr);
        parent.DestroyWindow();
        TheApp().m_pMainWnd = nullptr;
        g_pSkyViewState = saved;
        NXSetMessageBoxTestHook(hook);
    }
    void Place(int32_t ownerType, int32_t owner, int32_t type, double lonDeg, double latDeg, double km)
    {
        doc.SetPositionOwner(ownerType, owner, 1);
        doc.SetPositionType(type, 1);
        doc.SetPositionValue(lonDeg * kDeg, latDeg * kDeg, km / kAuKm, 0);
        doc.RecomputeState();
    }
    // The panel built for an observer on the Earth at 0 E 0 N, the given type and
    // distance; its navigation view.
    NX3NavView* BuildOnEarth(int32_t type, double km)
    {
        Place(OBJ_BODY, 2, type, 0, 0, km);
        ui.BuildControls();
        return ui.GetNavView();
    }
    double DistanceKm()
    {
        double lon, lat, dist;
        doc.GetPositionValue(lon, lat, dist);
        return dist * kAuKm;
    }

    Recorder parent;
    PanelWnd* panel = nullptr;
    CNX3Doc doc;
    PanelManager manager{nullptr};
    NXObserverUI ui{&manager};
    SkyViewState* saved = nullptr;
    NXMessageBoxTestHook hook = nullptr;
};

}  // namespace

TEST(ObserverScale, EndsOfTheHeightScale)
{
    const struct { int32_t type, ownerType, owner; double km; } maxima[] = {
        {PositionType::TrackSurface, OBJ_BODY, 2, 1200000.0},
        {PositionType::TrackBody, OBJ_BODY, 5, 45000000.0},
        {PositionType::TrackSurface, OBJ_BODY, 9, 1200000.0},     // the Moon: the Earth's
        {PositionType::TrackBody, OBJ_BODY, 13, 90000000.0},      // Io: Jupiter's
        {PositionType::TrackBody, OBJ_ASTEROID, 7, 1200000.0},    // no body: the Earth's
        {PositionType::Surface, OBJ_BODY, 2, 19.13},              // "%f" of 0.003 R cut to "19.13"
    };
    for (const auto& m : maxima)
        EXPECT_NEAR(NXObserverUI::ScrollMaximumFor(m.type, m.ownerType, m.owner) * kAuKm, m.km, 1e-6 * m.km)
            << m.type << " " << m.owner;
    EXPECT_DOUBLE_EQ(NXObserverUI::ScrollMaximumFor(PositionType::Heliocentric, OBJ_BODY, 10), 150);
    EXPECT_DOUBLE_EQ(NXObserverUI::ScrollMinimumFor(PositionType::Heliocentric, OBJ_BODY, 10), 0.001);
    EXPECT_NEAR(NXObserverUI::ScrollMinimumFor(PositionType::TrackBody, OBJ_BODY, 2) * kAuKm, 0.001, 1e-12);
    // 0.03 Earth radii is 191.3 km: one tenth of a km above it.
    EXPECT_NEAR(NXObserverUI::ScrollMinimumFor(PositionType::TrackSurface, OBJ_BODY, 2) * kAuKm, 191.4, 1e-9);
    EXPECT_EQ(NXObserverUI::ScrollMinimumFor(PositionType::Surface, OBJ_BODY, 2), 0);
}

TEST(NavViewLabels, DistancesByPositionType)
{
    const struct { double au; int32_t type; const char* text; } cases[] = {
        {3.5 / kAuKm, PositionType::Surface, "3,500 m"},
        {1234567.4 / kAuKm, PositionType::TrackBody, "1,234,567 km"},
        {12.34, PositionType::Heliocentric, "12.3 au"},
        {5000 / kAuKm, PositionType::Surface, "5,000,000 m"},
        {4294967.0 / kAuKm, PositionType::Surface, "???????? m"},   // no whole metres in 32 bits
        {1e10 / kAuKm, PositionType::TrackSurface, "???????? km"},
    };
    for (const auto& c : cases) {
        CString text;
        NX3NavView::FormatDistance(c.au, c.type, text);
        EXPECT_STREQ(text, c.text) << c.text;
    }
}

TEST_F(Observer, TheScrollBarSetsTheHeight)
{
    Place(OBJ_BODY, 2, PositionType::TrackSurface, 10, 20, 600000);
    ui.BuildControls();
    EXPECT_EQ(ui.GetScrollPosition(), 25);
    auto* bar = dynamic_cast<CScrollBar*>(panel->GetControl(38149));
    ASSERT_NE(bar, nullptr);
    // Tracking the thumb moves nothing yet.
    ui.OnHScroll(SB_THUMBTRACK, 50, bar);
    EXPECT_NEAR(DistanceKm(), 600000, 1e-3);
    ui.OnHScroll(SB_THUMBPOSITION, 50, bar);
    EXPECT_NEAR(DistanceKm(), 1200000, 1e-3);
    ui.OnHScroll(SB_PAGELEFT, 0, bar);
    EXPECT_NEAR(DistanceKm(), 1080000, 1e-3);
    ui.OnHScroll(SB_THUMBPOSITION, 0, bar);   // the bottom end is the minimum height
    EXPECT_NEAR(DistanceKm(), 191.4, 1e-6);
}

TEST_F(Observer, PicturesAndSwitchesFollowThePositionType)
{
    Place(OBJ_BODY, 10, PositionType::Heliocentric, 0, 0, 5 * kAuKm);
    ui.BuildControls();
    ASSERT_NE(ui.GetPicture(), nullptr);
    EXPECT_STREQ(ui.GetPicture()->GetPicturePath(), "Media:Panels:Observer:Observ03.pic");
    EXPECT_FALSE(panel->GetControl(38146)->IsWindowEnabled());   // Shadow
    NX3NavView* nav = ui.GetNavView();
    ASSERT_NE(nav, nullptr);
    // Grid switches the private document's ecliptic plane.
    const int16_t before = nav->GetPrivateDocument()->GetDisplaySettings().m_eclipticPlane;
    ui.OnGrid();
    EXPECT_NE(nav->GetPrivateDocument()->GetDisplaySettings().m_eclipticPlane, before);
    EXPECT_DOUBLE_EQ(nav->GetViewDistance(), 30);
    // Without its picture the heliocentric panel writes the scale in au on its face.
    CString helioScale;
    ui.GetPicture()->GetScaleText(helioScale);
    EXPECT_STREQ(helioScale, "150 au");
    // A body without a picture of its own gets the generic one with the scale written on it.
    Place(OBJ_BODY, 30, PositionType::TrackSurface, 0, 0, 50000);
    ui.GetPicture()->SetPicture(30, PositionType::TrackSurface);
    EXPECT_STREQ(ui.GetPicture()->GetPicturePath(), "Media:Panels:Observer:ObservS1.pic");
    EXPECT_TRUE(ui.GetPicture()->UsesFallback());
    CString scale;
    ui.GetPicture()->GetScaleText(scale);
    EXPECT_STREQ(scale, "45,000,000 km");   // Mimas: Saturn's scale
}

TEST_F(Observer, TurningTheGlobeMovesNothingDraggingTheMarkMovesTheObserver)
{
    NX3NavView* nav = BuildOnEarth(PositionType::Surface, 0);
    ASSERT_NE(nav, nullptr);
    ASSERT_GT(nav->GetDiscRadius(), 10);
    EXPECT_FALSE(nav->IsMarkHidden());
    const CPoint mark = nav->GetMarkPos();
    EXPECT_NEAR(mark.x, 100, 1);
    EXPECT_NEAR(mark.y, 100, 1);

    // A 250-pixel drag over the globe (away from the mark) turns it half round.
    const double lon0 = nav->GetViewLon();
    nav->ButtonDown(CPoint(30, 170));
    nav->MouseMoved(CPoint(30 + 125, 170));
    nav->MouseMoved(CPoint(30 + 250, 170));
    EXPECT_NEAR(lon0 - nav->GetViewLon(), 3.14159265358979, 1e-9);
    // Tilting stops at 60 degrees.
    nav->MouseMoved(CPoint(280, 170 + 400));
    EXPECT_NEAR(nav->GetViewLat(), NX3NavView::kMaxViewLat, 1e-12);
    nav->ButtonUp(CPoint(280, 570));
    EXPECT_NEAR(DistanceKm(), 0, 1e-9);
    double lon, lat, dist;
    doc.GetPositionValue(lon, lat, dist);
    EXPECT_NEAR(lon, 0, 1e-9);
    EXPECT_NEAR(lat, 0, 1e-9);
}

TEST_F(Observer, AMoveWhileAnotherWaitsIsSkippedAndTheLatestPositionTurnsTheGlobe)
{
    NX3NavView* nav = BuildOnEarth(PositionType::Surface, 0);
    ASSERT_NE(nav, nullptr);
    const double lon0 = nav->GetViewLon();
    nav->ButtonDown(CPoint(30, 170));
    const int renders = nav->GetRenders();
    // Two moves queued before either is delivered: the first sees the second waiting.
    ASSERT_TRUE(::PostMessage(nav->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30 + 125, 170)));
    ASSERT_TRUE(::PostMessage(nav->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30 + 250, 170)));
    MSG waiting{};
    EXPECT_TRUE(::PeekMessage(&waiting, nav->m_hWnd, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE));
    EXPECT_EQ(waiting.message, UINT(WM_MOUSEMOVE));
    EXPECT_EQ(waiting.lParam, MAKELPARAM(30 + 125, 170));
    EXPECT_FALSE(::PeekMessage(&waiting, nav->m_hWnd, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
    NXPumpMessages(0);
    EXPECT_EQ(nav->GetRenders(), renders + 1);
    EXPECT_NEAR(lon0 - nav->GetViewLon(), 3.14159265358979, 1e-9);
    EXPECT_FALSE(::PeekMessage(&waiting, nav->m_hWnd, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE));
    // A move alone is acted on.
    ASSERT_TRUE(::PostMessage(nav->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30 + 125, 170)));
    NXPumpMessages(0);
    EXPECT_EQ(nav->GetRenders(), renders + 2);
    EXPECT_NEAR(lon0 - nav->GetViewLon(), 3.14159265358979 / 2, 1e-9);
    nav->ButtonUp(CPoint(155, 170));
}

TEST_F(Observer, ReleasingTheMarkMovesTheWatchedObserver)
{
    NX3NavView* nav = BuildOnEarth(PositionType::TrackSurface, 1000);
    ASSERT_NE(nav, nullptr);
    const CPoint mark = nav->GetMarkPos();
    const int r = nav->GetDiscRadius();
    ASSERT_GT(r, 10);
    // Grab the mark at its foot and drag it a third of the radius aside.
    nav->ButtonDown(mark);
    const CPoint target(mark.x + r / 3, mark.y);
    // The knob stays under the cursor: the cursor is further out than the foot.
    const double f = double(r + 25) / r;
    nav->MouseMoved(CPoint(100 + int(std::lround((target.x - 100) * f)), target.y));
    nav->ButtonUp(CPoint(0, 0));
    double lon, lat, dist;
    doc.GetPositionValue(lon, lat, dist);
    EXPECT_GT(std::fabs(std::remainder(lon, 2 * 3.14159265358979)), 5 * kDeg);
    EXPECT_NEAR(lat, 0, 2 * kDeg);
    EXPECT_NEAR(dist * kAuKm, 1000, 1e-6);   // the distance stays

    // Dragged far outside the globe the mark stays on its edge.
    const CPoint before = nav->GetMarkPos();
    nav->ButtonDown(before);
    nav->MouseMoved(CPoint(100 + 3 * r + 25, 100));
    nav->ButtonUp(CPoint(0, 0));
    const CPoint after = nav->GetMarkPos();
    EXPECT_LE(std::hypot(after.x - 100.0, after.y - 100.0), r + 1.0);
}

TEST_F(Observer, AnotherOwnerClosesThePanelAndOpensItAgain)
{
    Place(OBJ_BODY, 2, PositionType::TrackSurface, 0, 0, 1000);
    ui.BuildControls();
    NX3NavView* nav = ui.GetNavView();
    ASSERT_NE(nav, nullptr);
    parent.commands.clear();
    doc.SetPositionOwner(OBJ_BODY, 3, 1);
    nav->OnDocumentUpdate();
    NXPumpMessages(5);
    int opened = 0;
    for (const auto& c : parent.commands)
        opened += c.id == 37709;
    EXPECT_EQ(opened, 2);   // closed and opened again for Mars
    parent.commands.clear();
    ui.BuildControls();
    doc.SetPositionOwner(OBJ_ASTEROID, 1, 1);
    ui.GetNavView()->OnDocumentUpdate();
    NXPumpMessages(5);
    opened = 0;
    for (const auto& c : parent.commands)
        opened += c.id == 37709;
    EXPECT_EQ(opened, 1);   // closed only
}

// The navigation view's globe is reckoned on a screen of its own, whatever the screen the
// program runs on: the view shows the Earth as a 1024 x 768 screen does, the scene draws
// the globe where its mark is placed and dragged, and the mark is there.
TEST_F(Observer, TheNavigationGlobeIsTheOneOfTheViewsOwnScreenAndCarriesTheMark)
{
    // This screen is not the view's own, so a globe reckoned on it would differ.
    const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(sw, 0);
    ASSERT_NE(std::hypot(double(sw), double(sh)),
              std::hypot(double(NX3NavView::kScreenWidth), double(NX3NavView::kScreenHeight)));

    doc.SetPositionOwner(OBJ_BODY, 2, 1);
    doc.SetPositionType(PositionType::Surface, 1);
    doc.SetPositionValue(10 * kDeg, 20 * kDeg, 0, 0);
    doc.RecomputeState();
    ui.BuildControls();
    NX3NavView* nav = ui.GetNavView();
    ASSERT_NE(nav, nullptr);

    // The Earth seen from 7.5 of its radii, in the panel's 200-pixel view, on a 1024 x 768
    // screen: a disc of 79 pixels' radius.
    EXPECT_EQ(nav->GetDiscRadius(), 79);
    // The view looks down on the observer: the mark stands in the middle, seen.
    EXPECT_FALSE(nav->IsMarkHidden());
    EXPECT_NEAR(nav->GetMarkPos().x, 100, 1);
    EXPECT_NEAR(nav->GetMarkPos().y, 100, 1);
    // The scene draws the globe on that disc (its night side dark, not black).
    const double disc = 3.14159265358979 * 79 * 79;
    EXPECT_NEAR(nav->CountLitPixels(), disc, 0.08 * disc);
}
