// The deep-sky layer over the test catalogue: the walk's filters by class, group style,
// magnitude and sky brightness; outlines only for objects large enough on the screen;
// picking around a direction; drawing a symbol into a memory raster and noting the
// object under the centre of the view. (Outlines are checked by the golden picture.)
#include "deepsky_fixture.h"
#include "framework/objectref.h"
#include "framework/raster.h"
#include "framework/sprite.h"
#include "platform/afx.h"
#include "sky/nonstellars.h"
#include "sky/skyframe.h"
#include "tests/support/sky_view.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

using namespace deepskyfx;

namespace {

SkyViewState ViewTowards(double ra, double dec, double fieldDeg, int w, int h)
{
    return skyview::ViewTowards(ra, dec, fieldDeg * kDeg, w, h);
}

DeepSkyBlock AllShown()
{
    DeepSkyBlock s{};
    s.m_deepSkyOn = 1;
    s.m_deepSkyLabels = 0;
    for (int16_t& g : s.m_deepSkyGroupStyle)
        g = kDsGroupShown | kDsGroupSymbol;
    s.m_activeSourcesOn = 1;
    for (int16_t& c : s.m_deepSkyClassOn)
        c = 1;
    s.m_deepSkyMagnitudeRange[0] = 0;
    s.m_deepSkyMagnitudeRange[1] = 254;
    s.m_deepSkyLabelLimit = 254;
    s.m_deepSkyUndefinedMagnitude = 1;
    return s;
}

class DeepSkyLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = TempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::string why;
        ASSERT_TRUE(BuildFixture(folder, build, &why)) << why;
        DeepSkyCatalogue::s_report = nullptr;
        layer.Catalogue().SetFolder(folder);
        layer.Catalogue().SetUserFile(folder + "/user_DeepSky.ctl");
        g_SkyBrightness = 0;
        g_LimitingMagnitudeCode = 254;
        view = ViewTowards(0, 0, 60, 320, 240);
        g_pSkyViewState = &view;
    }
    void TearDown() override
    {
        g_pSkyViewState = nullptr;
        std::filesystem::remove_all(folder);
    }
    int Count(const DeepSkyBlock& s)
    {
        layer.LoadCatalogue();
        DeepSkyWalk w;
        DeepSkyShown o;
        int n = 0;
        while (layer.NextObject(nullptr, s, w, o))
            ++n;
        return n;
    }
    void WriteUserObject(const char* name, uint8_t subtype, int32_t id, double raDeg, double decDeg, double mag)
    {
        std::vector<uint8_t> f(kDeepSkyUserHeaderSize + kDeepSkyUserRecordSize, 0);
        uint8_t* e = f.data() + kDeepSkyUserHeaderSize;
        std::memcpy(e, name, std::strlen(name));
        std::memcpy(e + 36, &id, 4);
        e[44] = subtype;
        const double v[6] = {mag, 1.0, 1.0, -1.0, raDeg * kDeg, decDeg * kDeg};
        std::memcpy(e + 52, v, sizeof v);
        std::ofstream(folder + "/user_DeepSky.ctl", std::ios::binary)
            .write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
    }
    SkyFrameScope scope;
    std::string folder;
    DeepSkyBuild build;
    T_NonStellars layer;
    SkyViewState view;
};

TEST_F(DeepSkyLayer, FiltersByClassStyleMagnitudeAndSkyBrightness)
{
    // The fixture: 63 galaxies (60 elliptical), M 42, M 57, a PK planetary, NGC 869,
    // LDN 1630 (no magnitude), a quasar, a radio and two X-ray sources: 72 objects.
    struct Case {
        const char* what;
        void (*change)(DeepSkyBlock&);
        int brightness;
        int shown;
    } cases[] = {
        {"everything", [](DeepSkyBlock&) {}, 0, 72},
        {"deep sky off", [](DeepSkyBlock& s) { s.m_deepSkyOn = 0; }, 0, 0},
        {"no magnitude hidden", [](DeepSkyBlock& s) { s.m_deepSkyUndefinedMagnitude = 0; }, 0, 71},
        {"elliptical galaxies off", [](DeepSkyBlock& s) { s.m_deepSkyClassOn[kDcEllipticalGalaxy] = 0; }, 0, 12},
        {"active sources off", [](DeepSkyBlock& s) { s.m_activeSourcesOn = 0; }, 0, 68},
        {"nebulae group hidden", [](DeepSkyBlock& s) { s.m_deepSkyGroupStyle[2] = kDsGroupSymbol; }, 0, 68},
        // Codes up to 60 (V 4.0): M 31, M 42, the Clouds; the unknown magnitude passes as 252.
        {"magnitude range", [](DeepSkyBlock& s) { s.m_deepSkyMagnitudeRange[1] = 60; }, 0, 5},
        // Codes from 130 (V 11): the PK planetary, the quasar, the radio and X-ray sources, LDN 1630.
        {"bright limit", [](DeepSkyBlock& s) { s.m_deepSkyMagnitudeRange[0] = 130; }, 0, 6},
        {"galaxy pictures in twilight",
         [](DeepSkyBlock& s) { s.m_deepSkyGroupStyle[1] = kDsGroupShown | kDsGroupPicture; }, 2, 9},
        {"galaxy outlines in twilight",
         [](DeepSkyBlock& s) { s.m_deepSkyGroupStyle[1] = kDsGroupShown | kDsGroupOutline; }, 2, 72},
    };
    for (const Case& c : cases) {
        DeepSkyBlock s = AllShown();
        c.change(s);
        g_SkyBrightness = int16_t(c.brightness);
        EXPECT_EQ(Count(s), c.shown) << c.what;
    }
}

TEST_F(DeepSkyLayer, OutlinesOnlyForObjectsLargeOnTheScreen)
{
    DeepSkyBlock s = AllShown();
    s.m_deepSkyGroupStyle[1] = kDsGroupShown | kDsGroupOutline;
    layer.LoadCatalogue();
    auto m31 = [&](double fieldDeg, int width) {
        view = ViewTowards(0, 0, fieldDeg, width, width * 3 / 4);
        DeepSkyWalk w;
        DeepSkyShown o;
        while (layer.NextObject(nullptr, s, w, o))
            if (o.record.messier == 31)
                return o;
        return DeepSkyShown{};
    };
    // 3.17 degrees: 10 pixels across at 90 degrees on a 284-pixel screen, 63 at 20 degrees on 400.
    EXPECT_EQ(m31(90, 284).style, kDsOutline);
    EXPECT_FALSE(m31(90, 284).outlineAllowed);
    EXPECT_TRUE(m31(20, 400).outlineAllowed);
}

TEST_F(DeepSkyLayer, FindNearWidensTheRadiusByHalfAnOutlinedObject)
{
    // M 31: 3.17 degrees; picked 2 degrees north of its centre with a radius of 0.5 degree.
    const double ra = 10.6847 * kDeg, dec = (41.2690 + 2.0) * kDeg, r = 0.5 * kDeg;
    DeepSkyBlock s = AllShown();
    layer.SetSettings(&s);
    EXPECT_EQ(layer.FindNear(ra, dec, nullptr, r), 0) << "a symbol is found only within the radius";
    EXPECT_EQ(layer.FindNear(ra, dec - 1.8 * kDeg, nullptr, r), 1);
    s.m_deepSkyGroupStyle[1] = kDsGroupShown | kDsGroupOutline;
    EXPECT_EQ(layer.FindNear(ra, dec, nullptr, r), 1) << "an outline within radius + half its size";
    EXPECT_EQ(layer.FindNear(ra, dec + 0.2 * kDeg, nullptr, r), 0);
    layer.Init(nullptr, nullptr);  // the layer answers the names of the pick list
    ObjectRefArray refs;
    layer.FindNear(ra, dec, &refs, r);
    ASSERT_EQ(refs.GetSize(), 1);
    EXPECT_NE(std::string(LPCSTR(refs[0].m_name)).find("Andromeda Galaxy"), std::string::npos)
        << LPCSTR(refs[0].m_name);
    EXPECT_EQ(refs[0].m_type, OBJ_DEEPSKY);
    EXPECT_EQ((refs[0].m_id >> 16) & 0xFF, kDsSpiralGalaxy);
}

TEST_F(DeepSkyLayer, DrawsASymbolAndNotesTheUserObjectUnderTheCentre)
{
    auto symbols = skyview::LoadIcons(NX_BUILD_DIR, "NSSPRITE.DAT");
    auto stars = skyview::LoadIcons(NX_BUILD_DIR, "STSPRITE.DAT");
    if (!symbols || !stars)
        GTEST_SKIP() << "sprite files not built";
    layer.SetSprites(symbols.get(), stars.get());
    WriteUserObject("My cluster", kDsOpenCluster, 5, 200.0, -30.0, 7.0);
    const int w = 160, h = 120;
    // Towards the user's cluster: it sits at the centre.
    view = ViewTowards(200.0 * kDeg, -30.0 * kDeg, 20, w, h);
    RasterBuffer buffer(w, h, PixelFormat::Rgb565);
    SetSpriteRaster(buffer.Info());
    const RasterInfo info = buffer.Info();
    DeepSkyBlock s = AllShown();
    layer.Draw(nullptr, &info, &s);
    EXPECT_EQ(view.m_frameObjectRef[0], OBJ_DEEPSKY);
    EXPECT_EQ(uint32_t(view.m_frameObjectRef[1]), USER_OBJECT_FLAG | uint32_t(kDsOpenCluster) << 16 | 5u);
    // The open-cluster symbol (a dotted ring) around the centre; nothing in a corner.
    EXPECT_GT(LitAround(buffer, w / 2, h / 2, 6), 4);
    EXPECT_EQ(buffer.Pixel(5, 5), 0u);
}

}  // namespace
