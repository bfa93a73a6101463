// An asteroid's label and the labels of the stars around it. The asteroid layer places
// its labels before the bodies are drawn, and an asteroid label outranks a star's: where
// the stars' labels fill every place around the asteroid, its label pushes one of them
// out. That is right for an asteroid that is drawn; one that draws nothing (a disc too
// small to show, a hidden mode) must leave the stars' labels as they are. The mode is the
// selected asteroid's own for the selected one, every asteroid's for the others.
#include "framework/displaysettings.h"
#include "framework/fw.h"
#include "framework/raster.h"
#include "framework/searchspace.h"
#include "sky/asteroids.h"
#include "sky/colourramps.h"
#include "sky/skyframe.h"
#include "sky/smallbody_file.h"
#include "tests/sky/label_crowd_fixture.h"
#include "tests/sky/planets_view_fixture.h"
#include "tests/support/small_body_sky.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace label_crowd;

constexpr double kDegree = 3.14159265358979 / 180.0;

// One asteroid in an orbit of 3 AU, of the given diameter (km) and magnitude class:
// its element record, name and description.
SmallBodyElementRecord WriteCatalogue(float diameter, uint8_t magnitudeClass)
{
    SmallBodyElementRecord r = ThreeAuOrbit();
    r.group = kAsteroidNoGroup;
    r.diameter = diameter;
    r.magnitudeClass = magnitudeClass;
    r.slope = 15;
    uint8_t bytes[kAsteroidDescriptionSize];
    EncodeSmallBodyRecord(r, bytes);
    Write("AST_SPH.DAT", bytes, kSmallBodyRecordSize);

    AsteroidNameRecord name{};
    name.number = 4321;
    std::strcpy(name.name, "Vesperina");
    std::strcpy(name.designation, "1989 QX");
    EncodeAsteroidName(name, bytes);
    Write("AST_ND.DAT", bytes, kAsteroidNameRecordSize);

    // The selected asteroid is placed from its description (the same orbit, in the
    // ecliptic).
    AsteroidDescription d{};
    d.size = 3.0f;
    d.e = 0.1f;
    d.i = 0.2f;
    d.node = 1.0f;
    d.peri = 0.5f;
    d.m0 = 2.0f;
    d.n = float(0.01720209895 / std::pow(3.0, 1.5));
    d.epochDay = kDay;
    d.word = 4321;
    d.H = float(MagnitudeFromClass(magnitudeClass));
    d.G = 0.15f;
    d.diameter = diameter;
    d.group = kAsteroidNoGroup;
    d.rotation = d.moid = 9999.0f;
    d.albedo = -1.0f;
    std::strcpy(d.name, "Vesperina");
    d.further106 = -1;
    EncodeAsteroidDescription(d, bytes);
    Write("AST_DESC.DAT", bytes, kAsteroidDescriptionSize);
    return r;
}

}  // namespace

TEST(AsteroidLabels, OnlyADrawnAsteroidTakesALabelAmongTheStars)
{
    g_folder = MakeTestFolder("nx_asteroid_labels_");
    ASSERT_FALSE(g_folder.empty());
    FW_SetMediaResolver(InFolder);
    const uint8_t savedLimit = g_LimitingMagnitudeCode;
    g_LimitingMagnitudeCode = 100;  // magnitude 8

    const int kHidden = int(SmallBodyDisplayMode::Hidden), kIcon = int(SmallBodyDisplayMode::Icon),
              kArea = int(SmallBodyDisplayMode::Area), kImage = int(SmallBodyDisplayMode::Image);
    const struct Case {
        const char* what;
        int everyMode;     // every asteroid's mode
        int selectedMode;  // the asteroid is the selected one in this mode; -1 not selected
        float diameter;    // km
        double field;      // degrees
        bool drawn;
    } cases[] = {
        {"a disc too small to show", kArea, -1, 10.0f, 10.0, false},
        {"a disc large enough to show", kArea, -1, 5000.0f, 0.02, true},
        {"an icon", kIcon, -1, 10.0f, 10.0, true},
        {"a sprite", kImage, -1, 10.0f, 10.0, true},
        {"hidden", kHidden, -1, 10.0f, 10.0, false},
        {"selected, its disc too small, among icons", kIcon, kArea, 10.0f, 10.0, false},
        {"selected as an icon, among discs too small", kArea, kIcon, 10.0f, 10.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SmallBodyElementRecord rec = WriteCatalogue(c.diameter, 20);  // H 0: about magnitude 6.5, bright enough for its sprite

        DisplaySettings s;
        std::memset(&s, 0, sizeof s);
        s.m_asteroidsOn = 1;
        s.m_asteroidDisplayMode = int16_t(c.everyMode);
        for (int16_t& g : s.m_asteroidGroups)
            g = 1;
        s.m_asteroidLabels = 10;  // names shown
        s.m_asteroidDiameterRange[1] = 1.0e6f;
        s.m_asteroidEccentricityRange[1] = 1.0f;
        s.m_asteroidLabelDiameter = 0.0f;
        s.m_selectedAsteroid.SetCatalogueIndex(-1);
        if (c.selectedMode >= 0) {
            s.m_showSelectedAsteroid = 1;
            s.m_selectedAsteroid.SetCatalogueIndex(0);
            s.m_selectedAsteroidMode = int16_t(c.selectedMode);
            s.m_selectedAsteroidLabel = 1;
        }
        const AsteroidsBlock& block = *SettingsBlockView<AsteroidsBlock>(&s.m_asteroidsOn);

        LabelMap labels;
        FixedMeasurer measurer;
        SearchSpace space;
        SetUpLabelSpace(space, labels, measurer);
        T_Asteroids asteroids;
        asteroids.Init(nullptr, &space, nullptr);

        // Looking at the asteroid from the Earth: roughly from its elements first, then
        // along the direction the layer finds for it, with the case's field.
        double p[3], v[3], sun[3], sv[3];
        PositionFromFastElements(kDay, 0.5, rec, p, v);
        PlanetEphemeris(kDay, 0.5, 11, 2, sun, sv);
        const double rough[3] = {p[0] + sun[0], p[1] + sun[1], p[2] + sun[2]};
        SkyViewState wide = ViewAt(kDay, 0.5, rough, 30.0 * kDegree, kWidth, kHeight);
        SkyItemArray items;
        {
            SkyFrameScope scope(&wide);
            asteroids.Draw(nullptr, block, &items);
        }
        ASSERT_EQ(items.size(), 1u);
        ASSERT_EQ(items[0].m_visible, 1);
        const double lon = items[0].m_lon, lat = items[0].m_lat;
        const double dir[3] = {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
        SkyViewState view = ViewAt(kDay, 0.5, dir, c.field * kDegree, kWidth, kHeight);
        SkyFrameScope scope(&view);
        items.clear();
        asteroids.Draw(nullptr, block, &items);  // where the asteroid stands
        ASSERT_EQ(items.size(), 1u);
        ASSERT_EQ(items[0].m_visible, 1);
        const int x = int(items[0].m_x), y = int(items[0].m_y);
        ASSERT_NEAR(x, kWidth / 2, 20);
        ASSERT_NEAR(y, kHeight / 2, 20);

        ExpectALabelOnlyWhenDrawn(asteroids, block, space, labels, x, y, OBJ_ASTEROID, c.drawn);
    }

    g_LimitingMagnitudeCode = savedLimit;
    FW_SetMediaResolver(nullptr);
    std::filesystem::remove_all(g_folder);
}
