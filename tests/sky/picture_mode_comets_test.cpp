// What the comet layer draws of one comet in each display mode, read from the drawn
// raster: the comets' own mode or, for the selected comet (a catalogue comet or the
// user's own), its mode of its own. In picture mode a comet too small for its pictures
// draws its magnitude's sprite while it is not fainter than the limit, and nothing
// beyond it; a comet that draws nothing takes no label, and one that is drawn keeps one.
#include "document/usercatalogue.h"
#include "framework/displaysettings.h"
#include "framework/fw.h"
#include "framework/raster.h"
#include "framework/searchspace.h"
#include "framework/settingsblocks.h"
#include "sky/colourramps.h"
#include "sky/comets.h"
#include "sky/skyframe.h"
#include "sky/smallbody_file.h"
#include "tests/sky/label_crowd_fixture.h"
#include "tests/sky/planets_view_fixture.h"
#include "tests/support/small_body_sky.h"
#include "tests/support/test_folder.h"
#include "tests/support/user_orbits.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace label_crowd;

constexpr int kIcon = int(SmallBodyDisplayMode::Icon), kArea = int(SmallBodyDisplayMode::Area),
              kImage = int(SmallBodyDisplayMode::Image);

// The catalogue of one comet of one element set, in an orbit of 3 AU, of the given
// magnitude class (H x 10 + 20).
SmallBodyElementRecord WriteCatalogue(uint8_t magnitudeClass)
{
    SmallBodyElementRecord rec = ThreeAuOrbit();
    rec.group = kCometElliptic;
    rec.magnitudeClass = magnitudeClass;
    // The description holds the same orbit: the selected comet is placed from it.
    CometDescription d{};
    d.size = 3.0f;
    d.e = 0.1f;
    d.i = 0.2f;
    d.node = 1.0f;
    d.peri = 0.5f;
    d.m0 = 2.0f;
    d.epochDay = kDay;
    WriteCometCatalogue(rec, d);
    return rec;
}

// The user's comet "My comet" of absolute magnitude H, at perihelion at kDay, 2.7 AU
// from the Sun, where its tail and coma are too small for its pictures; its id.
int32_t WriteUserComet(const std::string& path, double H)
{
    UserCometRecord u = usertest::MyComet(kDay - 20, 0, 2);
    u.m_distance = 2.7;
    u.m_H = H;
    usertest::WriteUserCatalogue(path, u);
    return int32_t(USER_OBJECT_FLAG | uint32_t(u.m_id));
}

// The lit pixels of the raster, and how many of them lie within `reach` of (x, y).
struct Lit {
    int all = 0, near = 0;
};
Lit LitPixels(const RasterBuffer& raster, double x, double y, double reach)
{
    Lit lit;
    for (int py = 0; py < kHeight; ++py)
        for (int px = 0; px < kWidth; ++px)
            if (raster.Pixel(px, py) != 0) {
                ++lit.all;
                lit.near += std::hypot(px - x, py - y) <= reach ? 1 : 0;
            }
    return lit;
}

}  // namespace

TEST(PictureModeComets, EachCometIsDrawnInItsOwnModeAndLabelledOnlyWhenDrawn)
{
    g_folder = MakeTestFolder("nx_picture_comets_");
    ASSERT_FALSE(g_folder.empty());
    // The catalogue folder, the media resolver and the limit are put back however the
    // case ends.
    struct Restore {
        uint8_t limit = g_LimitingMagnitudeCode;
        ~Restore()
        {
            g_LimitingMagnitudeCode = limit;
            FW_SetMediaResolver(nullptr);
            std::filesystem::remove_all(g_folder);
        }
    } restore;
    FW_SetMediaResolver(InFolder);
    g_LimitingMagnitudeCode = 120;  // magnitude 10

    enum Which { Catalogue, SelectedCatalogue, User };
    const struct Row {
        const char* what;
        Which which;
        int cometsMode;   // every comet's mode
        int ownMode;      // the selected comet's own mode
        double H;         // absolute magnitude
        bool drawn;
    } rows[] = {
        // A catalogue comet in picture mode: its sprite while not fainter than the limit.
        {"a comet brighter than the limit in picture mode", Catalogue, kImage, kIcon, 2.0, true},
        {"a comet fainter than the limit in picture mode", Catalogue, kImage, kIcon, 18.0, false},
        // The selected comet in a mode of its own, against the other comets'.
        {"the selected faint comet as an icon among comets in picture mode", SelectedCatalogue, kImage, kIcon, 18.0,
         true},
        {"the selected faint comet in picture mode among comets as icons", SelectedCatalogue, kIcon, kImage, 18.0,
         false},
        {"the selected bright comet in picture mode among comets as nuclei", SelectedCatalogue, kArea, kImage, 2.0,
         true},
        // H 9, but some 13th magnitude at its distances from the Sun and the Earth.
        {"the selected comet in picture mode, beyond the limit by its distances", SelectedCatalogue, kArea, kImage,
         9.0, false},
        // The user's own comet, selected, in picture mode: its own H gives its sprite.
        {"the user's bright comet in picture mode", User, kIcon, kImage, 3.0, true},
        {"the user's bright comet in picture mode among comets as nuclei", User, kArea, kImage, 3.0, true},
        {"the user's faint comet in picture mode", User, kIcon, kImage, 18.0, false},
        {"the user's comet in picture mode, beyond the limit by its distances", User, kIcon, kImage, 9.0, false},
        {"the user's faint comet as an icon among comets in picture mode", User, kImage, kIcon, 18.0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const SmallBodyElementRecord rec = WriteCatalogue(uint8_t(std::lround(row.H * 10 + 20)));
        const int32_t userId = WriteUserComet(g_folder + "/user_Comets.ctl", row.H);
        LabelMap labels;
        FixedMeasurer measurer;
        SearchSpace space;
        SetUpLabelSpace(space, labels, measurer);
        T_Comets comets;
        comets.Init(nullptr, &space, nullptr);
        comets.m_userFile = g_folder + "/user_Comets.ctl";

        // Looking from the Earth's centre at the comet the row is about.
        double p[3], v[3], sun[3], sv[3];
        if (row.which == User)
            ASSERT_EQ(comets.IntegratePosition(userId, kDay, 0.5, p, v), 1);
        else if (row.which == SelectedCatalogue)
            ASSERT_EQ(comets.IntegratePosition(0, kDay, 0.5, p, v), 1);
        else
            PositionFromFastElements(kDay, 0.5, rec, p, v);
        PlanetEphemeris(kDay, 0.5, 11, 2, sun, sv);
        const double dir[3] = {p[0] + sun[0], p[1] + sun[1], p[2] + sun[2]};
        SkyViewState view = ViewAt(kDay, 0.5, dir, 10.0 * 3.14159265358979 / 180.0, kWidth, kHeight);
        SkyFrameScope scope(&view);

        DisplaySettings s;
        ShowComets(s, row.cometsMode);
        s.m_cometKinds[0] = row.which == User ? 0 : 1;  // the user's comet alone in its rows
        if (row.which != Catalogue) {
            s.m_showSelectedComet = 1;
            if (row.which == User)
                s.m_selectedComet.SetInt32(userId);
            else
                s.m_selectedComet.SetCatalogueIndex(0);
            s.m_selectedCometMode = int16_t(row.ownMode);
            s.m_selectedCometLabel = 1;
        }
        const CometsBlock& block = *SettingsBlockView<CometsBlock>(&s.m_cometsOn);

        SearchSpaceClear(space);
        SkyItemArray items;
        comets.Draw(nullptr, block, &items);
        ASSERT_EQ(items.size(), 1u);
        SkyItem& item = items[0];
        ASSERT_EQ(item.m_visible, 1);
        ASSERT_NEAR(item.m_x, kWidth / 2, 2);
        ASSERT_NEAR(item.m_y, kHeight / 2, 2);
        if (row.which == User) {
            ASSERT_EQ(item.m_index, userId);
        }

        RasterBuffer raster(kWidth, kHeight, PixelFormat::Rgb565);
        const RasterInfo info = raster.Info();
        const int16_t drew = comets.DrawItem(nullptr, &item, &info, block);
        const Lit lit = LitPixels(raster, item.m_x, item.m_y, 8.0);
        if (row.drawn) {
            EXPECT_EQ(drew, 1);
            EXPECT_GT(lit.near, 0) << "the comet is drawn where it stands";
            EXPECT_EQ(lit.near, lit.all) << "and nowhere else";
            EXPECT_NE(item.m_label, 0) << "a drawn comet keeps its label";
            EXPECT_EQ(Family(labels, 3), 1);
        } else {
            EXPECT_EQ(drew, 0);
            EXPECT_EQ(lit.all, 0) << "nothing is drawn of a comet beyond the limit";
            EXPECT_EQ(item.m_label, 0);
            EXPECT_EQ(Family(labels, 3), 0) << "no label stands for a comet that is not drawn";
        }
    }
}
