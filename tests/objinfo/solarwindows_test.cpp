// The planet, Sun, moon, asteroid and comet windows in the running program (offscreen),
// driven by the command language: their pages unfolded, their fields and diagrams.
#include "objinfo/objectinfo.h"
#include "objinfo/small/smalldialogs.h"
#include "objinfo/small/smallorbitwnd.h"
#include "objinfo/solar/planetpages.h"
#include "objinfo/solar/solarinfo.h"
#include "objinfo/stars/starspace.h"
#include "document/frameservices.h"
#include "panels/controls.h"
#include "sky/asteroids.h"
#include "sky/comets.h"
#include "sky/sky.h"
#include "tests/objinfo/infowindow_fixture.h"
#include "tests/support/memory_canvas.h"

namespace {

using infotest::ItemText;
using infotest::Visible;

class SolarWindows : public infotest::InfoWindowFixture {
protected:
    SolarWindows() : InfoWindowFixture("nx_solarwindows_") {}
};

}  // namespace

TEST_F(SolarWindows, JupiterUnfoldsToItsMotionAt30Au)
{
    CObjectInfoDialog* dialog = Unfold("LOAD DIALOG INFO 6 4;");
    ASSERT_NE(dialog, nullptr);
    auto* jupiter = dynamic_cast<CPlanetInfoDialog*>(dialog);
    ASSERT_NE(jupiter, nullptr);
    ASSERT_NE(dialog->m_pSheet, nullptr);
    EXPECT_EQ(dialog->m_pSheet->GetPageCount(), 3);
    CPlanetMotionPage* motion = jupiter->m_pMotionPage;
    ASSERT_NE(motion, nullptr);
    ASSERT_TRUE(motion->GetSafeHwnd());
    EXPECT_TRUE(motion->IsWindowVisible());
    ASSERT_NE(motion->m_pOrbitWnd, nullptr);
    ASSERT_TRUE(motion->m_pOrbitWnd->GetSafeHwnd());
    EXPECT_EQ(motion->m_pOrbitWnd->m_range, 30);
    ASSERT_NE(motion->m_pRangeField, nullptr);
    char range[32] = "";
    motion->m_pRangeField->GetWindowText(range, sizeof range);
    EXPECT_STREQ(range, "30 a.u.");
    EXPECT_EQ(ItemText(motion, 1994).substr(0, 4), "5.20");
    EXPECT_EQ(ItemText(motion, 2000), "11.87 years");
    EXPECT_EQ(ItemText(motion, 2002), "9h55m");

    // A refresh of the document moves the diagram's planets and keeps the page.
    doc->Refresh(nullptr, 0, nullptr);
    NXPumpMessages(10);
    EXPECT_EQ(jupiter->m_pMotionPage, motion);

    // The range field's commands change the range.
    motion->SendMessage(WM_COMMAND, 33173, 0);
    EXPECT_EQ(motion->m_pOrbitWnd->m_range, 150);
    motion->m_pRangeField->GetWindowText(range, sizeof range);
    EXPECT_STREQ(range, "150 a.u.");

    // PHYSICAL DATA: the Earth's ratios, "?" rows hidden for a planet without a field.
    dialog->m_pSheet->SetActivePage(1);
    auto* physical = dynamic_cast<CPlanetPhysicalPage*>(dialog->m_pSheet->GetActivePage());
    ASSERT_NE(physical, nullptr);
    EXPECT_EQ(physical->m_pPicture->GetWidth(), 300);  // its picture from the data tree
    EXPECT_EQ(ItemText(physical, 2027), "11.21");
    EXPECT_TRUE(Visible(physical, 2019));
    physical->SendMessage(WM_COMMAND, 33176, 0);
    EXPECT_EQ(ItemText(physical, 2032), "142984");
    EXPECT_TRUE(Visible(physical, 2032));
    EXPECT_FALSE(Visible(physical, 2027));

    // Folding forgets the pages; Mercury and Venus unfold to two pages.
    dialog->SendMessage(WM_COMMAND, IDC_INFO_MORE, 0);
    EXPECT_EQ(jupiter->m_pMotionPage, nullptr);
    EXPECT_TRUE(jupiter->m_pages.empty());
    CObjectInfoDialog* venus = Unfold("LOAD DIALOG INFO 6 1;");
    ASSERT_NE(venus, nullptr);
    ASSERT_NE(venus->m_pSheet, nullptr);
    EXPECT_EQ(venus->m_pSheet->GetPageCount(), 2);
    venus->m_pSheet->SetActivePage(1);
    CWnd* venusData = venus->m_pSheet->GetActivePage();
    for (int id : {2019, 2020, 2021, 2022, 2043, 2044})
        EXPECT_FALSE(Visible(venusData, id)) << id;
    EXPECT_TRUE(Visible(venusData, 2027));
}

TEST_F(SolarWindows, TheMoonAndAMoonOfJupiter)
{
    CObjectInfoDialog* dialog = Unfold("LOAD DIALOG INFO 6 9;");
    ASSERT_NE(dialog, nullptr);
    auto* moon = dynamic_cast<CMoonInfoDialog*>(dialog);
    ASSERT_NE(moon, nullptr);
    EXPECT_EQ(moon->m_planetIndex, 2);
    EXPECT_EQ(ItemText(dialog, 2006), "Distance from Earth:");
    EXPECT_NE(ItemText(dialog, 2007).find("mln.km"), std::string::npos);  // about 0.38
    ASSERT_NE(dialog->m_pSheet, nullptr);
    EXPECT_EQ(dialog->m_pSheet->GetPageCount(), 2);
    ASSERT_NE(moon->m_pMotionPage, nullptr);
    EXPECT_EQ(ItemText(moon->m_pMotionPage, 2000), "27.3 days");
    EXPECT_EQ(moon->m_pMotionPage->m_distanceItem, 1);  // about 60 Earth radii
    dialog->m_pSheet->SetActivePage(1);
    CWnd* data = dialog->m_pSheet->GetActivePage();
    EXPECT_EQ(ItemText(data, 2027), "1.0000");
    EXPECT_EQ(ItemText(data, 2194), "1.0000");
    EXPECT_FALSE(Visible(data, 2017));
    // The relative values stand right-aligned in one column, the mass without its power of
    // ten among them.
    auto rightOf = [data](int id) {
        CRect r;
        data->GetDlgItem(id)->GetWindowRect(&r);
        data->ScreenToClient(&r);
        return r.right;
    };
    for (int id : {2194, 2037, 2040, 2041})
        EXPECT_EQ(rightOf(id), rightOf(2027)) << "value " << id << " out of the column";
    // MOTION: the distance's unit stands whole between its field and the orbit's scene.
    dialog->m_pSheet->SetActivePage(0);
    CWnd* motion = dialog->m_pSheet->GetActivePage();
    CWnd* unit = motion->GetDlgItem(2033);
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(moon->m_pMotionPage->m_pOrbitWnd, nullptr);
    CRect unitRect, scene;
    unit->GetWindowRect(&unitRect);
    moon->m_pMotionPage->m_pOrbitWnd->GetWindowRect(&scene);
    CString unitText;
    unit->GetWindowText(unitText);
    int unitWidth = 0;
    {
        CClientDC dc(unit);
        CFont* old = dc.SelectObject(unit->GetFont());
        unitWidth = dc.GetTextExtent(unitText).cx;
        dc.SelectObject(old);
    }
    EXPECT_LE(unitRect.left + unitWidth, scene.left) << "\"" << unitText << "\" runs under the scene";

    // Io: Jupiter's family, the diagram at 50 radii.
    CObjectInfoDialog* io = Open("LOAD DIALOG INFO 6 13;");
    ASSERT_NE(io, nullptr);
    auto* ioDialog = dynamic_cast<CMoonInfoDialog*>(io);
    ASSERT_NE(ioDialog, nullptr);
    EXPECT_EQ(ioDialog->m_planetIndex, 4);
    EXPECT_EQ(ItemText(io, 2006), "Distance from Jupiter:");
    ASSERT_TRUE(io->m_expanded);  // replaced in place, unfolded
    ASSERT_NE(ioDialog->m_pMotionPage, nullptr);
    EXPECT_EQ(ioDialog->m_pMotionPage->m_pOrbitWnd->MoonCount(), 16);
    EXPECT_EQ(ioDialog->m_pMotionPage->m_distanceItem, 0);
}

TEST_F(SolarWindows, TheSunUnfoldsToThreePages)
{
    CObjectInfoDialog* dialog = Unfold("LOAD DIALOG INFO 6 10;");
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->m_pSheet, nullptr);
    EXPECT_EQ(dialog->m_pSheet->GetPageCount(), 3);
    // POSITION IN SPACE opens at 10 pc with the neighbourhood window; 1000 pc re-scales it.
    auto* position = dynamic_cast<CSunPositionPage*>(dialog->m_pSheet->GetActivePage());
    ASSERT_NE(position, nullptr);
    ASSERT_TRUE(position->m_pSpaceWnd->GetSafeHwnd());
    char distance[32] = "";
    position->m_pDistanceField->GetWindowText(distance, sizeof distance);
    EXPECT_STREQ(distance, "10 pc");
    position->SendMessage(WM_COMMAND, 32863, 0);
    position->m_pDistanceField->GetWindowText(distance, sizeof distance);
    EXPECT_STREQ(distance, "1000 pc");
    EXPECT_EQ(position->m_distanceItem, 2);
    EXPECT_DOUBLE_EQ(position->m_pSpaceWnd->m_eyeDistance, 1000);
    // COLOR & LUMINOSITY: the upright "Luminosity" beside the diagram is a link too.
    dialog->m_pSheet->SetActivePage(1);
    auto* colour = dynamic_cast<CInfoPage*>(dialog->m_pSheet->GetActivePage());
    ASSERT_NE(colour, nullptr);
    bool luminosityLink = false;
    for (const CInfoPage::PageLink& l : colour->m_links)
        luminosityLink |= l.labelId == 1600 && l.link && l.link->GetSafeHwnd();
    EXPECT_TRUE(luminosityLink);
    // Its scale labels are blue.
    MemoryCanvas canvas(4, 4);
    EXPECT_NE(colour->SendMessage(WM_CTLCOLORSTATIC, WPARAM(canvas.dc), LPARAM(colour->GetDlgItem(1624)->GetSafeHwnd())), 0);
    EXPECT_EQ(GetTextColor(canvas.dc), RGB(0, 0, 255));
    dialog->m_pSheet->SetActivePage(2);
    CWnd* data = dialog->m_pSheet->GetActivePage();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(ItemText(data, 2033).substr(0, 3), "332");
    data->SendMessage(WM_COMMAND, 33176, 0);
    EXPECT_EQ(ItemText(data, 2034), "1.989");
    EXPECT_EQ(ItemText(data, 2063), "30");
}

TEST_F(SolarWindows, CeresUnfoldsToItsMotionAndSize)
{
    T_Asteroids* asteroids = AsteroidsLayer();
    ASSERT_NE(asteroids, nullptr);
    AsteroidDescription ceres{};
    if (!asteroids->GetDescription(0, &ceres))
        GTEST_SKIP() << "no asteroid catalogue in the data tree";
    CObjectInfoDialog* dialog = Unfold("LOAD DIALOG INFO 4 0;");
    ASSERT_NE(dialog, nullptr);
    auto* asteroid = dynamic_cast<CAsteroidInfoDialog*>(dialog);
    ASSERT_NE(asteroid, nullptr);
    EXPECT_NE(ItemText(dialog, 2007).find("a.u."), std::string::npos);
    ASSERT_NE(asteroid->m_pMotionPage, nullptr);
    auto* orbit = dynamic_cast<CSmallBodyOrbitWnd*>(asteroid->m_pMotionPage->m_pOrbitWnd);
    ASSERT_NE(orbit, nullptr);
    EXPECT_GT(orbit->m_bodyOrbitModel.size(), 20u);
    EXPECT_NEAR(orbit->m_maxDistance, 2.98, 0.1);
    EXPECT_EQ(orbit->m_range, 5);  // below 3.5 AU
    EXPECT_EQ(ItemText(asteroid->m_pMotionPage, 1994).substr(0, 3), "2.7");
    EXPECT_EQ(dialog->m_pSheet->GetPageCount(), AsteroidHasPhysicalPage(ceres) ? 2 : 1);
}

TEST_F(SolarWindows, AnAsteroidThatCannotBeComputedGivesUpItsPageSafely)
{
    CObjectInfoDialog* dialog = Unfold("LOAD DIALOG INFO 4 30000;");  // beyond the catalogue
    ASSERT_NE(dialog, nullptr);
    auto* asteroid = dynamic_cast<CAsteroidInfoDialog*>(dialog);
    ASSERT_NE(asteroid, nullptr);
    ASSERT_NE(dialog->m_pSheet, nullptr);
    EXPECT_EQ(dialog->m_pSheet->GetPageCount(), 1);  // no description: no PHYSICAL DATA
    doc->Refresh(nullptr, 0, nullptr);
    NXPumpMessages(10);
    // Refreshes no longer reach the page, which lives on with the sheet.
    EXPECT_EQ(asteroid->m_pMotionPage, nullptr);
    ASSERT_EQ(asteroid->m_pages.size(), 1u);
    EXPECT_TRUE(asteroid->m_pages[0]->GetSafeHwnd());
    auto* orbit = dynamic_cast<CSmallBodyOrbitWnd*>(static_cast<CAsteroidMotionPage*>(asteroid->m_pages[0].get())->m_pOrbitWnd);
    ASSERT_NE(orbit, nullptr);
    EXPECT_TRUE(orbit->m_bodyOrbitModel.empty());
    dialog->SendMessage(WM_COMMAND, IDC_INFO_MORE, 0);
    EXPECT_TRUE(asteroid->m_pages.empty());
}

namespace {
ReportObjectRecord g_reported;
// Keeps the record the visibility report would be opened with while it lives.
struct ReportCatcher {
    decltype(g_FrameServices.runVisibilityReport) old = g_FrameServices.runVisibilityReport;
    ReportCatcher()
    {
        g_FrameServices.runVisibilityReport = [](FrameLink*, const ReportObjectRecord& r) { g_reported = r; };
    }
    ~ReportCatcher() { g_FrameServices.runVisibilityReport = old; }
};
}  // namespace

TEST_F(SolarWindows, ReportOfAnAsteroidUnderPreciseOrbitCarriesHGAndItsDiameter)
{
    T_Asteroids* asteroids = AsteroidsLayer();
    ASSERT_NE(asteroids, nullptr);
    AsteroidDescription ceres{};
    if (!asteroids->GetDescription(0, &ceres))
        GTEST_SKIP() << "no asteroid catalogue in the data tree";
    ASSERT_GT(+ceres.diameter, 0);
    ReportCatcher catcher;
    CObjectInfoDialog* dialog = Open("LOAD DIALOG INFO 4 0;");
    ASSERT_NE(dialog, nullptr);
    const struct {
        bool precise;
        int16_t kind;
        float diameter;
        size_t orbitRecord;
    } cases[] = {
        {false, 2, 0, sizeof(AsteroidDescription)},  // from its elements: no diameter
        {true, 4, ceres.diameter, 0},                 // integrated: H, G and the diameter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.precise);
        DisplaySettings& s = doc->GetDisplaySettings();
        s.m_asteroidPreciseOrbit = c.precise ? 1 : 0;
        s.m_selectedAsteroid.SetCatalogueIndex(0);
        g_reported = ReportObjectRecord{};
        dialog->SendMessage(WM_COMMAND, IDC_INFO_REPORT, 0);
        NXPumpMessages(3);
        EXPECT_EQ(g_reported.m_type, 4);
        EXPECT_EQ(g_reported.m_kind, c.kind);
        EXPECT_FLOAT_EQ(float(g_reported.m_magnitude), ceres.H);
        EXPECT_FLOAT_EQ(float(g_reported.m_slope), ceres.G);
        EXPECT_FLOAT_EQ(g_reported.m_diameterKm, c.diameter);
        EXPECT_EQ(g_reported.m_orbitRecord.size(), c.orbitRecord);
    }
}
