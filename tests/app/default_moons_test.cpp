// The planets' major moons in the default settings file the build writes: drawn as the
// Moon is and labelled, the small moons left off; and with those settings the running
// program (offscreen) shows Jupiter's four large moons beside it, each with its name.
#include "document/nx3doc.h"
#include "framework/constants.h"
#include "framework/objectnames.h"
#include "sky/sky.h"
#include "tests/app/view_fixture.h"
#include "tests/support/aim_from_greenwich.h"
#include "tests/support/gui_testing.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> ShippedSettings()
{
    std::ifstream in(std::filesystem::path(NX_BUILD_DIR) / "Default.NX3", std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DefaultMoons : public viewtest::DataTreeFixture {
protected:
    void SetUp() override
    {
        const std::vector<uint8_t> bytes = ShippedSettings();
        ASSERT_FALSE(bytes.empty()) << "build the data first (nx_data)";
        DocumentState d;
        d.InitNewDocument();
        ASSERT_TRUE(d.LoadSettingsBytes(bytes.data(), bytes.size(), "Default.NX3").Ok());
        StartInDataTree("nx_default_moons_", d);
    }
};

}  // namespace

// Which moons the shipped file shows, by the names the program gives the bodies.
TEST_F(DefaultMoons, TheShippedFileDrawsAndLabelsTheMajorMoonsOnly)
{
    ASSERT_FALSE(HasFatalFailure());
    const std::set<std::string> major = {"Phobos", "Deimos",  "Io",    "Europa",  "Ganymede", "Callisto", "Mimas",
                                         "Enceladus", "Tethys", "Dione", "Rhea", "Titan", "Iapetus", "Ariel",
                                         "Umbriel", "Titania", "Oberon", "Miranda", "Triton", "Charon"};
    DocumentState d;
    d.InitNewDocument();
    const std::vector<uint8_t> bytes = ShippedSettings();
    ASSERT_TRUE(d.LoadSettingsBytes(bytes.data(), bytes.size(), "Default.NX3").Ok());
    const DisplaySettings& s = d.m_display;
    EXPECT_EQ(s.m_moonsOn, 1);
    std::set<std::string> shown;
    for (int b = 0; b < kBodyCount; ++b) {
        char name[64] = "";
        ASSERT_TRUE(GetObjectName(6, b, name, sizeof name)) << b;
        // The planets, the Moon and the Sun are drawn and labelled too.
        const bool expected = b <= 10 || major.count(name);
        EXPECT_EQ(s.m_bodyDisplayMode[b], expected ? 3 : 0) << name;
        EXPECT_EQ(s.m_bodyLabel[b], expected ? 1 : 0) << name;
        if (b > 10 && s.m_bodyDisplayMode[b] == 3)
            shown.insert(name);
    }
    EXPECT_EQ(shown, major);
}

// Jupiter at opposition, high in the south of Greenwich at midnight, at a zoom where its
// moons stand apart from its disc: each of the four is drawn at its place, at most
// 12 arc minutes from the planet, and named beside it.
TEST_F(DefaultMoons, JupitersFourMoonsAreDrawnAndNamedBesideIt)
{
    ASSERT_FALSE(HasFatalFailure());
    const int W = 640, H = 480;
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(W, H));
    NXPumpMessages(10);
    int32_t day = 0;
    double fraction = 0;
    ASSERT_TRUE(AimFromGreenwich(doc, 2023, 11, 3, 0, 51.4769 * kDegToRad, 4, 100.0, day, fraction));

    const SkyItemArray& items = view->GetHitList();
    const SkyItem* jupiter = nullptr;
    for (const SkyItem& it : items)
        if (it.m_type == 6 && it.m_index == 4)
            jupiter = &it;
    ASSERT_NE(jupiter, nullptr);
    ASSERT_EQ(jupiter->m_visible, 1);
    T_Sky* sky = GetSkyScene();
    ASSERT_TRUE(sky);
    int w = 0, h = 0;
    const std::vector<DWORD> pixels = NXGrabWindow(view->GetSkyWnd()->m_hWnd, &w, &h);
    ASSERT_EQ(w, W);
    ASSERT_EQ(h, H);
    // The sky's colour: the picture's corner, far from the planet.
    const DWORD sky0 = pixels[0];
    auto lit = [&](int x0, int y0, int reach) {
        int n = 0;
        for (int y = std::max(0, y0 - reach); y <= std::min(H - 1, y0 + reach); ++y)
            for (int x = std::max(0, x0 - reach); x <= std::min(W - 1, x0 + reach); ++x)
                n += pixels[size_t(y) * size_t(W) + size_t(x)] != sky0;
        return n;
    };
    for (const char* name : {"Io", "Europa", "Ganymede", "Callisto"}) {
        SCOPED_TRACE(name);
        const SkyItem* moon = nullptr;
        for (const SkyItem& it : items)
            if (it.m_type == 6 && it.m_name == name)
                moon = &it;
        ASSERT_NE(moon, nullptr);
        EXPECT_EQ(moon->m_visible, 1);
        const double la = jupiter->m_lat, lb = moon->m_lat, dl = double(jupiter->m_lon) - moon->m_lon;
        const double sep = std::acos(std::min(1.0, std::cos(la) * std::cos(lb) * std::cos(dl) + std::sin(la) * std::sin(lb)));
        EXPECT_LT(sep * kRadToDeg * 60, 12.0);
        // Apart from the disc, where its sprite lights the sky.
        const double off = std::hypot(moon->m_x - jupiter->m_x, moon->m_y - jupiter->m_y);
        EXPECT_GT(off, jupiter->m_radius + 4);
        EXPECT_GT(lit(int(moon->m_x), int(moon->m_y), 1), 0);
        // Its name, placed near it.
        ASSERT_NE(moon->m_label, 0);
        const auto l = sky->GetScreenLabels().find(uint32_t(moon->m_label));
        ASSERT_NE(l, sky->GetScreenLabels().end());
        EXPECT_STREQ(l->second.text, name);
        EXPECT_LT(std::hypot(l->second.x - moon->m_x, l->second.y - moon->m_y), 60.0);
    }
}
