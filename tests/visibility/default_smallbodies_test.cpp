// The small-body layers of the program's default settings, in the running program
// (offscreen) over the data tree the build wrote: off at start, and once a layer is
// ticked in the Display menu it draws and names what a user looks for (Ceres, a bright
// comet, the default spacecraft) at once, with no Filter page opened.
#include "document/defaultsettings.h"
#include "document/settingsfile.h"
#include "framework/codes.h"
#include "sky/comets.h"
#include "sky/sky.h"
#include "tests/app/view_fixture.h"
#include "tests/support/gui_testing.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class DefaultSmallBodies : public viewtest::DataTreeFixture {
protected:
    void SetUp() override
    {
        const std::filesystem::path build(NX_BUILD_DIR);
        for (const char* f : {"CATALOGS/AST_SPH.DAT", "CATALOGS/COM_SPH.DAT", "CATALOGS/UOO_Desc.dat",
                              "MEDIA/SKYOBJCT/ICONS/ASSPRITE.DAT"})
            if (!std::filesystem::exists(build / f))
                GTEST_SKIP() << f << " has not been built";
        DocumentState d;
        d.InitNewDocument();
        StartInDataTree("nx_default_smallbodies_", d);
    }
    std::vector<DWORD> Grab(int& w, int& h) { return NXGrabWindow(view->GetSkyWnd()->m_hWnd, &w, &h); }
};

TEST_F(DefaultSmallBodies, EachLayerTickedDrawsAndNamesItsBodies)
{
    const std::vector<uint8_t> bytes = BuiltInDefaultSettings();
    DisplaySettings defaults;
    SettingsFileBody body;
    ASSERT_EQ(DecodeSettingsFile(bytes.data(), bytes.size(), defaults, body), SettingsReadResult::Ok);
    EXPECT_EQ(defaults.m_asteroidsOn, 0);
    EXPECT_EQ(defaults.m_cometsOn, 0);
    EXPECT_EQ(defaults.m_spacecraftOn, 0);
    // The view of the default settings without the ground and the blue sky, so that
    // each body can be looked at whatever its altitude at the home place.
    defaults.m_localGuidesOn = 0;
    defaults.m_naturalSkyColor = 0;

    T_Comets* comets = GetSky() ? GetSky()->GetCometsLayer() : nullptr;
    ASSERT_NE(comets, nullptr);
    ASSERT_EQ(comets->LoadCatalogue(), 1);
    int32_t haleBopp = -1;
    for (const CometNameEntry& e : comets->NameEntries())
        if (std::strstr(e.name, "Hale-Bopp"))
            haleBopp = e.first;
    ASSERT_GE(haleBopp, 0);

    struct Case {
        const char* what;
        UINT menuItem;  // Display menu
        int type;
        int32_t index;
        double jd;
        const char* name;
    } const cases[] = {
        {"Ceres", 32871, OBJ_ASTEROID, 0, 2461393.5, "Ceres"},            // 2026 December 18, midnight
        {"Hale-Bopp", 32872, OBJ_COMET, haleBopp, 2450540.5, "Hale-Bopp"}, // 1997 April 1
        {"the default craft", 32873, OBJ_SPACECRAFT, 0, 2461393.5, "Voyager 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExecuteString(doc, viewtest::FilterStatement(doc->GetDisplaySettings(), defaults).c_str());
        ASSERT_EQ(std::memcmp(&doc->GetDisplaySettings(), &defaults, sizeof defaults), 0);
        FillScreenAndSetTime(c.jd);
        // Looking at the body (which the document finds while its layer is ticked), zoom
        // 10, first with the layer off again, then ticked in the Display menu.
        auto tick = [&] {
            frame->SendMessage(WM_COMMAND, c.menuItem, 0);
            doc->Refresh(nullptr, 0, nullptr);
            NXPumpMessages(10);
        };
        tick();
        doc->SetCenterOn(c.type, c.index);
        doc->SetZoomValue(10.0);
        tick();
        int w = 0, h = 0;
        const std::vector<DWORD> before = Grab(w, h);
        EXPECT_EQ(DrawnItem(c.type, c.index), nullptr) << "drawn with its layer off";
        tick();
        int w2 = 0, h2 = 0;
        const std::vector<DWORD> after = Grab(w2, h2);
        ASSERT_EQ(w, w2);
        ASSERT_EQ(h, h2);
        const SkyItem* item = DrawnItem(c.type, c.index);
        ASSERT_NE(item, nullptr) << "not in the sky";
        EXPECT_EQ(item->m_visible, 1);
        // In the middle of the view, and drawn there.
        EXPECT_NEAR(item->m_x, w / 2.0, 20);
        EXPECT_NEAR(item->m_y, h / 2.0, 20);
        auto changed = [&](int x0, int y0, int x1, int y1) {
            int n = 0;
            for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
                for (int x = std::max(0, x0); x < std::min(w, x1); ++x)
                    n += before[size_t(y) * w + x] != after[size_t(y) * w + x];
            return n;
        };
        const int x = int(item->m_x), y = int(item->m_y);
        EXPECT_GT(changed(x - 4, y - 4, x + 5, y + 5), 0) << "nothing drawn at the body";
        // Named beside it.
        ASSERT_NE(item->m_label, 0) << "no label";
        const LabelMap& labels = GetSky()->GetScreenLabels();
        const auto label = labels.find(uint32_t(item->m_label));
        ASSERT_NE(label, labels.end());
        EXPECT_NE(std::string(label->second.text).find(c.name), std::string::npos) << label->second.text;
        const int lx = label->second.x, ly = label->second.y;
        EXPECT_GT(changed(lx, ly, lx + 6 * int(std::strlen(label->second.text)), ly + 14), 10) << "no label text";
    }
}

}  // namespace
