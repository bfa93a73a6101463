// A comet's label and the labels of the stars around it. The comet layer places its
// labels before the bodies are drawn, and a comet label outranks a star's: where the
// stars' labels fill every place around the comet, the comet's label pushes one of them
// out. That is right for a comet that is drawn; one that draws nothing (too faint, a
// nucleus too small) must leave the stars' labels as they are.
#include "framework/displaysettings.h"
#include "framework/fw.h"
#include "framework/raster.h"
#include "framework/searchspace.h"
#include "sky/colourramps.h"
#include "sky/comets.h"
#include "sky/skyframe.h"
#include "sky/smallbody_file.h"
#include "tests/sky/label_crowd_fixture.h"
#include "tests/sky/planets_view_fixture.h"
#include "tests/support/small_body_sky.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace label_crowd;

// One comet of one element set, in an orbit of 3 AU, of the given magnitude class.
SmallBodyElementRecord CometRecord(uint8_t magnitudeClass)
{
    SmallBodyElementRecord r = ThreeAuOrbit();
    r.group = kCometElliptic;
    r.magnitudeClass = magnitudeClass;
    return r;
}

}  // namespace

TEST(CometLabels, OnlyADrawnCometTakesALabelAmongTheStars)
{
    g_folder = MakeTestFolder("nx_comet_labels_");
    ASSERT_FALSE(g_folder.empty());
    FW_SetMediaResolver(InFolder);
    const uint8_t savedLimit = g_LimitingMagnitudeCode;
    g_LimitingMagnitudeCode = 80;  // magnitude 6

    const int kIcon = int(SmallBodyDisplayMode::Icon), kArea = int(SmallBodyDisplayMode::Area),
              kImage = int(SmallBodyDisplayMode::Image);
    const struct Case {
        const char* what;
        int mode;
        uint8_t magnitudeClass;  // H x 10 + 20
        bool drawn;
    } cases[] = {
        {"too faint for its sprite", kImage, 220, false},  // H 20: far beyond magnitude 6
        {"a nucleus too small to show", kArea, 60, false},
        {"bright enough for its sprite", kImage, 20, true},  // H 0
        {"an icon", kIcon, 220, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SmallBodyElementRecord rec = CometRecord(c.magnitudeClass);
        WriteCometCatalogue(rec, CometDescription{});

        // Looking at the comet from the Earth.
        double p[3], v[3], sun[3], sv[3];
        PositionFromFastElements(kDay, 0.5, rec, p, v);
        PlanetEphemeris(kDay, 0.5, 11, 2, sun, sv);
        const double dir[3] = {p[0] + sun[0], p[1] + sun[1], p[2] + sun[2]};
        SkyViewState view = ViewAt(kDay, 0.5, dir, 10.0 * 3.14159265358979 / 180.0, kWidth, kHeight);
        SkyFrameScope scope(&view);

        LabelMap labels;
        FixedMeasurer measurer;
        SearchSpace space;
        SetUpLabelSpace(space, labels, measurer);

        DisplaySettings s;
        ShowComets(s, c.mode);
        const CometsBlock& block = *SettingsBlockView<CometsBlock>(&s.m_cometsOn);

        T_Comets comets;
        comets.Init(nullptr, &space, nullptr);
        SkyItemArray items;
        comets.Draw(nullptr, block, &items);  // no labels yet: where the comet stands
        ASSERT_EQ(items.size(), 1u);
        ASSERT_EQ(items[0].m_visible, 1);
        const int x = int(items[0].m_x), y = int(items[0].m_y);
        ASSERT_NEAR(x, kWidth / 2, 20);
        ASSERT_NEAR(y, kHeight / 2, 20);

        ExpectALabelOnlyWhenDrawn(comets, block, space, labels, x, y, 3, c.drawn);
    }

    g_LimitingMagnitudeCode = savedLimit;
    FW_SetMediaResolver(nullptr);
    std::filesystem::remove_all(g_folder);
}
