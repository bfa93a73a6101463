// The navigation view's globe is reckoned on a screen of its own, whatever the screen the
// program runs on: the Observer panel's view shows the Earth as a 1024 x 768 screen does,
// the scene draws the globe where its mark is placed and dragged, and the mark is there.
#include "document/nx3doc.h"
#include "framework/codes.h"
#include "framework/constants.h"
#include "framework/skyviewstate.h"
#include "panels/navview.h"
#include "panels/observerui.h"
#include "panels/panelmanager.h"
#include "tests/panels/panel_fixture.h"

#include <cmath>

using namespace paneltest;

namespace {

constexpr double kDeg = 3.14159265358979 / 180;

CWinApp& TheApp()
{
    static CWinApp* app = AfxGetApp() ? AfxGetApp() : new CWinApp("navigation view screen test");
    return *app;
}

class NavScreen : public ::testing::Test {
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

    Recorder parent;
    PanelWnd* panel = nullptr;
    CNX3Doc doc;
    PanelManager manager{nullptr};
    NXObserverUI ui{&manager};
    SkyViewState* saved = nullptr;
    NXMessageBoxTestHook hook = nullptr;
};

}  // namespace

TEST_F(NavScreen, TheGlobeIsTheOneOfTheViewsOwnScreenAndCarriesTheMark)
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
