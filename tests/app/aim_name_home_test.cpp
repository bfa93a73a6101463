// The running program (offscreen, in the built data tree), centred on a planet from the
// observer's home: Return Home lets the centred object go while the view stays where it
// was, and the Aim panel and the printed legend then name the object under the centre of
// the view, the planet itself, not a moon drawn beside it.
#include "app/printcaption.h"
#include "document/docstate.h"
#include "document/framelink.h"
#include "document/preferences.h"
#include "framework/calendar.h"
#include "panels/panelmanager.h"
#include "tests/app/view_fixture.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class AimNameAfterHome : public viewtest::DataTreeFixture {
protected:
    void SetUp() override
    {
        // Home at Greenwich, on 2022 September 26 at 0h UT: Jupiter, near opposition, high
        // in the south, its four large moons a few pixels from it at the starting zoom.
        g_Preferences.m_homeLonDegrees = 0;
        g_Preferences.m_homeLonMinutes = 0;
        g_Preferences.m_homeEast = 1;
        g_Preferences.m_homeLatDegrees = 51;
        g_Preferences.m_homeLatMinutes = 28;
        g_Preferences.m_homeSouth = 0;
        g_Preferences.m_homeAltitude = 0;
        // The program's own default settings, as the program starts with them.
        std::ifstream in(std::filesystem::path(NX_BUILD_DIR) / "Default.NX3", std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        if (bytes.empty() || !std::filesystem::exists(std::filesystem::path(NX_BUILD_DIR) / "CATALOGS"))
            GTEST_SKIP() << "the data tree has not been built";
        DocumentState d;
        ASSERT_TRUE(d.LoadSettingsBytes(bytes.data(), bytes.size(), "Default.NX3").Ok());
        StartInDataTree("nx_aim_home_", d);
        if (HasFatalFailure())
            return;
        view->SendMessage(WM_SIZE, 0, MAKELPARAM(640, 480));
        NXPumpMessages(10);
        int32_t day = 0;
        double fraction = 0;
        DateToJulianDay(day, fraction, 2022, 9, 26, 0, 0, 0);
        doc->SetTimeValue(day, fraction, 0);
        frame->SendMessage(WM_COMMAND, ID_RETURN_HOME);
        NXPumpMessages(10);
    }
    void TearDown() override
    {
        DataTreeFixture::TearDown();
        g_Preferences = savedPreferences;
    }
    std::string AimText()
    {
        CString text;
        frame->GetPanelManager()->GetAimTargetText(text);
        return static_cast<const char*>(text);
    }
    const PreferencesRecord savedPreferences = g_Preferences;
};

}  // namespace

TEST_F(AimNameAfterHome, PanelAndLegendNameThePlanetTheViewStaysOn)
{
    if (IsSkipped())
        return;
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        UINT command;  // the centre-on command of the Ctrl+digit key
        int body;
        const char* name;
    } cases[] = {{32891, 4, "Jupiter"}, {32892, 5, "Saturn"}, {32895, 8, "Pluto"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame->SendMessage(WM_COMMAND, c.command);
        NXPumpMessages(10);
        ASSERT_EQ(AimText(), c.name);
        double lon = 0, lat = 0;
        doc->GetDirectionValue(lon, lat);
        frame->SendMessage(WM_COMMAND, ID_RETURN_HOME);
        NXPumpMessages(10);
        // The object is let go; the view has not turned.
        int32_t type = 0, index = 0;
        doc->GetCenterOn(type, index, 0);
        EXPECT_EQ(type, OBJ_NONE);
        double lon2 = 0, lat2 = 0;
        doc->GetDirectionValue(lon2, lat2);
        EXPECT_NEAR(lon2, lon, 1e-9);
        EXPECT_NEAR(lat2, lat, 1e-9);
        doc->GetCenterOn(type, index, 1);
        EXPECT_EQ(type, OBJ_BODY);
        EXPECT_EQ(index, c.body);
        EXPECT_EQ(AimText(), c.name);
        EXPECT_EQ(ComposePrintCaption(*doc, "").targetName, c.name);
    }
}
