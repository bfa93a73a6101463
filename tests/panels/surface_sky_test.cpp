// Standing on a body other than the Earth, chosen in the Location panel as a user does:
// the view is left looking at the horizon, the ground fills the view below the horizon
// and the sky shows above it, whether the bodies are drawn as discs or as globes; the
// body under the observer is never drawn over its own sky.
#include "document/nx3doc.h"
#include "framework/raster.h"
#include "panels/locationui.h"
#include "sky/planets.h"
#include "tests/panels/running_panels.h"
#include "tests/support/gui_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace paneltest;

namespace {

constexpr double kDeg = M_PI / 180;
constexpr UINT kObserveFromSurface = 37736;

class SurfaceSky : public RunningPanels {
protected:
    void SetUp() override { Start(); }
    // The pixel in the middle of the sky picture as 0xRRGGBB.
    uint32_t MiddlePixel()
    {
        view->RenderSky();
        RasterInfo info;
        if (!view->GetSurface().Lock(0, info))
            return 0xFFFFFFFF;
        uint16_t v = 0;
        std::memcpy(&v, info.pixels + ptrdiff_t(info.height / 2) * info.pitch + 2 * (info.width / 2), 2);
        view->GetSurface().Unlock();
        return (uint32_t((v >> 11) << 3) << 16) | (uint32_t(((v >> 5) & 63) << 2) << 8) | uint32_t((v & 31) << 3);
    }
    // The whole sky picture as 0xRRGGBB, top row first.
    std::vector<DWORD> Picture(int& width, int& height)
    {
        std::vector<DWORD> out;
        view->RenderSky();
        RasterInfo info;
        if (!view->GetSurface().Lock(0, info))
            return out;
        width = info.width;
        height = info.height;
        for (int y = 0; y < info.height; ++y)
            for (int x = 0; x < info.width; ++x) {
                uint16_t v = 0;
                std::memcpy(&v, info.pixels + ptrdiff_t(y) * info.pitch + 2 * x, 2);
                out.push_back(DWORD((uint32_t((v >> 11) << 3) << 16) | (uint32_t(((v >> 5) & 63) << 2) << 8) |
                                    uint32_t((v & 31) << 3)));
            }
        view->GetSurface().Unlock();
        return out;
    }
};

bool Near(uint32_t pixel, const BodyRgb& c)
{
    const int channels[3][2] = {{int(pixel >> 16) & 255, c.r}, {int(pixel >> 8) & 255, c.g}, {int(pixel) & 255, c.b}};
    for (const auto& ch : channels)
        if (std::abs(ch[0] - ch[1]) > 12)
            return false;
    return true;
}

}  // namespace

TEST_F(SurfaceSky, OnMarsTheMoonAndTitanTheGroundIsBelowAndTheSkyAboveInDiscAndGlobeModes)
{
    auto* location = Controller<NXLocationUI>(kPanelLocation);
    ASSERT_NE(location, nullptr);
    const struct {
        const char* name;
        int body;
    } bodies[] = {{"Mars", 3}, {"Moon", 9}, {"Titan", 34}};
    for (int mode : {2, 3}) {
        for (const auto& b : bodies) {
            SCOPED_TRACE(std::string(b.name) + (mode == 2 ? " as discs" : " as globes"));
            for (int k = 0; k < 46; ++k)
                doc->m_display.m_bodyDisplayMode[k] = uint8_t(mode);
            // The program's own settings: the horizon with its ground drawn over what lies below.
            DisplaySettings& d = doc->m_display;
            d.m_planetsOn = d.m_moonsOn = d.m_guidesOn = d.m_localGuidesOn = 1;
            d.m_horizonSetting = HorizonSetting::Shown + HorizonSetting::Opaque;
            // From the Earth's surface to the body, then down onto its surface.
            location->SetOwner(OBJ_BODY, 2);
            location->OnPositionType(kObserveFromSurface);
            location->SetOwner(OBJ_BODY, b.body);
            location->OnPositionType(kObserveFromSurface);
            ASSERT_EQ(doc->GetPositionType(), PositionType::Surface);
            Refresh();
            double azimuth = 0, altitude = 0;
            doc->GetDirectionAzmAlt(azimuth, altitude);
            if (mode == 2) {  // the first time on this body: the horizon in the lower half of the view
                EXPECT_GT(altitude, 0.5 * kDeg);
                EXPECT_LT(altitude, 15 * kDeg);
            }

            const BodyRgb ground = BodyDiscColour(b.body);
            doc->SetDirectionAzmAlt(azimuth, -20 * kDeg);
            Refresh();
            location->ResetRollReference();  // level with the horizon
            Refresh();
            const uint32_t below = MiddlePixel();
            EXPECT_TRUE(Near(below, ground)) << std::hex << below;
            doc->SetDirectionAzmAlt(azimuth, 20 * kDeg);
            Refresh();
            location->ResetRollReference();
            Refresh();
            const uint32_t above = MiddlePixel();
            EXPECT_FALSE(Near(above, ground)) << std::hex << above;
        }
    }
}

TEST_F(SurfaceSky, TheMartianHorizonLooksAsItsGoldenPicture)
{
    auto* location = Controller<NXLocationUI>(kPanelLocation);
    ASSERT_NE(location, nullptr);
    DisplaySettings& d = doc->m_display;
    d.m_planetsOn = d.m_moonsOn = d.m_guidesOn = d.m_localGuidesOn = d.m_starsOn = 1;
    d.m_horizonSetting = HorizonSetting::Shown + HorizonSetting::Opaque;
    for (int k = 0; k <= 10; ++k)
        d.m_bodyDisplayMode[k] = 2;
    SetUniversal(2026, 12, 15, 3, 0);
    location->SetOwner(OBJ_BODY, 3);
    location->OnPositionType(kObserveFromSurface);
    Refresh();
    int w = 0, h = 0;
    const std::vector<DWORD> picture = Picture(w, h);
    ASSERT_FALSE(picture.empty());
    const std::string golden = std::string(NX_TEST_DATA) + "/../golden/mars_horizon.png";
    const std::string actual = std::string(NX_BUILD_DIR) + "/tests/mars_horizon_actual.png";
    std::string why;
    EXPECT_TRUE(NXCompareWithGolden(picture, w, h, golden.c_str(), 8, 0.02, actual.c_str(), &why)) << why;
}
