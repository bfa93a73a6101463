// The running program at the great conjunction of 2020 December 21: started under the
// offscreen platform with its data tree, taken through its own command language to
// the date, a place (Greenwich, in the evening twilight) and a view centred on
// Jupiter, its sky window is compared with a small golden picture. Jupiter and Saturn,
// 0.1 degree apart, are both drawn and labelled at their places.
#include "document/command.h"
#include "framework/calendar.h"
#include "sky/planets.h"
#include "sky/sky.h"
#include "tests/app/view_fixture.h"
#include "tests/support/aim_from_greenwich.h"
#include "tests/support/gui_testing.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<std::string> g_boxes;
int RecordBox(LPCSTR text, LPCSTR, UINT)
{
    g_boxes.push_back(text ? text : "");
    return IDOK;
}

class ConjunctionGolden : public viewtest::ViewFixture {
protected:
    void SetUp() override
    {
        DocumentState d;
        d.InitNewDocument();
        MakeFolders("nx_conjunction_", d);
        // The whole data tree the build wrote: the program's default settings,
        // catalogues, sprites and planet data.
        const std::filesystem::path defaults = std::filesystem::path(NX_BUILD_DIR) / "Default.NX3";
        ASSERT_TRUE(std::filesystem::exists(defaults));
        std::filesystem::copy_file(defaults, base / "prog" / "Default.NX3",
                                   std::filesystem::copy_options::overwrite_existing);
        for (const char* folder : {"CATALOGS", "MEDIA", "INDEX"}) {
            const std::filesystem::path from = std::filesystem::path(NX_BUILD_DIR) / folder;
            if (std::filesystem::exists(from))
                std::filesystem::create_directory_symlink(from, base / "prog" / folder);
        }
        g_boxes.clear();
        savedHook = NXSetMessageBoxTestHook(RecordBox);
        ASSERT_TRUE(app.InitInstance()) << (g_boxes.empty() ? "" : g_boxes[0]);
        FindWindows();
    }
    void TearDown() override
    {
        CloseProgram();
        RemoveFolders();
        // The other tests of this program answer their message boxes through theirs.
        NXSetMessageBoxTestHook(savedHook);
    }
    NXMessageBoxTestHook savedHook = nullptr;
};

}  // namespace

TEST_F(ConjunctionGolden, JupiterAndSaturnFromGreenwich)
{
    ASSERT_FALSE(HasFatalFailure());
    const int W = 320, H = 240;
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(W, H));
    NXPumpMessages(10);

    // The picture shows the planets against the night sky: the default file's twilight
    // colour is left out of it.
    doc->m_display.m_naturalSkyColor = 0;
    // 2020 December 21, 17:00 UT.
    int32_t day = 0;
    double fraction = 0;
    ASSERT_TRUE(AimFromGreenwich(doc, 2020, 12, 21, 17, 51.4769 * kPi / 180, 4, 50.0, day, fraction));
    int32_t jd = 0;
    double f = 0;
    doc->GetTimeValue(jd, f);
    EXPECT_NEAR(double(day) + fraction, double(jd) + f, 1e-9);
    double lon = 1, lat = 0, dist = 1;
    doc->GetPositionValue(lon, lat, dist);
    EXPECT_NEAR(0.0, lon, 1e-12);
    EXPECT_NEAR(51.4769 * kPi / 180, lat, 1e-12);

    // Both planets drawn, Jupiter at the centre, Saturn 0.1 degree from it, labelled.
    const SkyItemArray& items = view->GetHitList();
    const SkyItem* jupiter = nullptr;
    const SkyItem* saturn = nullptr;
    for (const SkyItem& it : items) {
        if (it.m_type == 6 && it.m_index == 4)
            jupiter = &it;
        if (it.m_type == 6 && it.m_index == 5)
            saturn = &it;
    }
    ASSERT_TRUE(jupiter && saturn) << items.size() << " items; first message: " << (g_boxes.empty() ? "" : g_boxes[0]);
    EXPECT_EQ(1, jupiter->m_visible);
    EXPECT_EQ(1, saturn->m_visible);
    // Centred on Jupiter by the document, where the planets layer draws it.
    EXPECT_NEAR(W / 2, jupiter->m_x, 1.0);
    EXPECT_NEAR(H / 2, jupiter->m_y, 1.0);
    const double sep = std::acos(std::cos(jupiter->m_lat) * std::cos(saturn->m_lat) *
                                     std::cos(jupiter->m_lon - saturn->m_lon) +
                                 std::sin(jupiter->m_lat) * std::sin(saturn->m_lat));
    EXPECT_NEAR(0.1, sep * 180 / kPi, 0.01);
    const double scale = doc->m_view.m_projectionScale;
    EXPECT_NEAR(scale * std::tan(sep / 2), std::hypot(saturn->m_x - jupiter->m_x, saturn->m_y - jupiter->m_y),
                3.0);
    T_Sky* sky = GetSkyScene();
    ASSERT_TRUE(sky);
    for (const SkyItem* it : {jupiter, saturn}) {
        ASSERT_NE(0, it->m_label) << it->m_index;
        const auto l = sky->GetScreenLabels().find(uint32_t(it->m_label));
        ASSERT_NE(sky->GetScreenLabels().end(), l);
        EXPECT_STREQ(it->m_index == 4 ? "Jupiter" : "Saturn", l->second.text);
    }

    // The picture: the two discs, their major moons and their labels light the golden's
    // pixels; at most 5% of those may differ by more than 24 in a channel (the fonts'
    // edges and the ephemeris's last digits may move a few pixels). A blank frame or a
    // missing label differs in far more.
    int w = 0, h = 0;
    const std::vector<DWORD> pixels = NXGrabWindow(view->GetSkyWnd()->m_hWnd, &w, &h);
    ASSERT_EQ(W, w);
    ASSERT_EQ(H, h);
    std::string why;
    const std::string golden = std::string(NX_TEST_DATA) + "/../golden/conjunction_2020.png";
    const std::string actual = std::string(NX_BUILD_DIR) + "/tests/conjunction_2020_actual.png";
    EXPECT_TRUE(NXCompareWithGolden(pixels, w, h, golden.c_str(), 24, 0.05, actual.c_str(), &why)) << why;
}
