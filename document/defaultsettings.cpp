// The built-in settings: the sky of the home place now, stars to magnitude 6.5 of every
// class, constellation figures and names, the Messier objects and the brightest NGC
// objects with their labels, the Milky Way, the horizon with its ground and compass
// points, the Sun, the Moon, the planets and their major moons lit from the Sun, and the
// sky's natural colour by day and at twilight; the asteroids, comets and spacecraft off,
// ready to show when their layer is ticked. The arrow keys turn the view.
#include "document/defaultsettings.h"
#include "document/docstate.h"
#include "framework/codes.h"
#include "framework/constants.h"
#include "sky/nonstellars.h"

std::vector<uint8_t> BuiltInDefaultSettings()
{
    DocumentState doc;
    doc.InitNewDocument();
    DisplaySettings& s = doc.m_display;

    s.m_baseLimitingMagnitude = 6.5f;
    s.m_limitingMagnitude = 6.5f;
    s.m_magnitudeLinkedToZoom = 1;

    s.m_naturalSkyColor = 1;      // a blue sky by day, as on the ground

    s.m_starsOn = 1;
    s.m_starCatalogue = StarCatalogue::All;
    s.m_starDrawMode = StarDrawMode::MagnitudeSprites;
    s.m_starBrightLimit = 0;         // magnitude -2
    s.m_starFaintLimit = 85;         // magnitude 6.5
    s.m_starLabelLimit = 30;         // names of stars to magnitude 1
    s.m_starLabels = 10;             // names, shown
    s.m_starSpectralRange[0] = 10;
    s.m_starSpectralRange[1] = 80;
    s.m_starLuminosityRange[0] = 0;
    s.m_starLuminosityRange[1] = 7;
    s.m_starUndefinedFlags = 3;      // stars without a class too
    s.m_starSaturation = 50;

    s.m_constellationsOn = 1;
    for (int i = 0; i < kConstellationCount; ++i)
        s.m_constellationOn[i] = 1;
    s.m_constellationBoundaries = 0;
    s.m_constellationPatterns = 1;
    s.m_constellationImages = 0;     // pictures off (10 or more draws them)
    s.m_constellationNames = 11;     // full Latin names, shown

    // Deep sky: every cluster, galaxy and nebula to magnitude 10.5 (all the Messier
    // objects and the brightest NGC objects), as pictures where they are large enough,
    // labelled with their Messier numbers.
    s.m_deepSkyOn = 1;
    for (int c = kDcOpenCluster; c <= kDcDarkNebula; ++c)
        s.m_deepSkyClassOn[c] = 1;
    s.m_activeSourcesOn = 0;
    for (int16_t& group : s.m_deepSkyGroupStyle)
        group = int16_t(kDsGroupShown | kDsGroupPicture);
    s.m_deepSkyMagnitudeRange[0] = 0;
    s.m_deepSkyMagnitudeRange[1] = 125;     // (V + 2) x 10
    s.m_deepSkyLabelLimit = 125;
    s.m_deepSkyUndefinedMagnitude = 0;
    s.m_deepSkyLabels = kDsLabelMessier;

    s.m_milkyWayOn = 1;
    s.m_guidesOn = 1;
    s.m_localGuidesOn = 1;           // the horizon, its ground drawn over what lies below it
    s.m_horizonSetting = HorizonSetting::Shown + HorizonSetting::Opaque;
    s.m_localCompass = 1;            // N, E, S, W on the horizon

    s.m_planetsOn = 1;
    s.m_moonsOn = 1;
    // Every body in display mode 3: a sprite while it is small, a picture or a globe
    // once it is larger, lit from the Sun (the phases of planets and moons).
    for (int i = 0; i <= 8; ++i) {
        s.m_bodyDisplayMode[i] = 3;
        s.m_bodyLabel[i] = 1;
    }
    s.m_bodyDisplayMode[9] = 3;      // the Moon
    s.m_bodyLabel[9] = 1;
    s.m_bodyDisplayMode[10] = 3;     // the Sun as a picture
    s.m_bodyLabel[10] = 1;
    // The major moons, drawn and labelled as the Moon is; the small ones stay off, so
    // that their labels do not crowd the planets. Bodies by BodyIndex (the library
    // code less one).
    static constexpr int kMajorMoons[] = {
        11, 12,                      // Phobos, Deimos
        13, 14, 15, 16,              // Io, Europa, Ganymede, Callisto
        29, 30, 31, 32, 33, 34, 36,  // Mimas, Enceladus, Tethys, Dione, Rhea, Titan, Iapetus
        38, 39, 40, 41, 42,          // Ariel, Umbriel, Titania, Oberon, Miranda
        43,                          // Triton
        45,                          // Charon
    };
    for (int moon : kMajorMoons) {
        s.m_bodyDisplayMode[moon] = 3;
        s.m_bodyLabel[moon] = 1;
    }
    s.m_planetPhases = 1;
    s.m_moonPhases = 1;

    // The asteroids, the comets and the spacecraft are off at start; ticked, each shows
    // at once what a user expects of it. The asteroids of every group, each by its
    // brightness (a sprite while small, its model once large), with the names of those
    // of 50 km and more: the bright numbered ones.
    s.m_asteroidsOn = 0;
    for (int g = 0; g < 13; ++g)
        s.m_asteroidGroups[g] = 1;
    s.m_asteroidDisplayMode = 3;
    s.m_asteroidLabels = 10;         // names, shown
    s.m_asteroidLabelDiameter = 50.0f;
    // The periodic comets (periods of a year to a thousand years) and those on
    // near-parabolic and hyperbolic orbits, each drawn with its coma and tail when it
    // is bright enough to be seen, and named.
    s.m_cometsOn = 0;
    for (int16_t& kind : s.m_cometKinds)
        kind = 1;
    s.m_cometPeriodRange[0] = 1.0f;
    s.m_cometPeriodRange[1] = 1000.0f;
    s.m_cometDisplayMode = 3;
    s.m_cometLabels = 10;            // names, shown
    // The first craft of the catalogue on its way out of the planets' region (its
    // third leg, from 1980 into 2030), with its name and its path: its orbit about
    // the Sun and the trail it leaves as the time runs.
    s.m_spacecraftOn = 0;
    s.m_selectedSpacecraft.SetCatalogueIndex(0);
    s.m_selectedSpacecraftIndex = 2;
    s.m_selectedSpacecraftMode = 1;  // its icon
    s.m_selectedSpacecraftLabel = 1;
    s.m_selectedSpacecraftOrbit = 1;
    s.m_selectedSpacecraftPath = 1;

    // On the Earth at the home place, looking south 20 degrees above the horizon;
    // the default file always starts at the current time.
    doc.m_positionType = PositionType::Surface;
    doc.m_positionOwner[0] = OBJ_BODY;
    doc.m_positionOwner[1] = 2;
    doc.m_centerOn[0] = OBJ_NONE;
    doc.m_centerOn[1] = -1;
    doc.m_directionType = DirectionType::RelativeToFrame;
    doc.m_azmAltEntry = 1;
    doc.m_azimuth = kPi;
    doc.m_altitude = 0.3490658503988659;
    doc.m_timeDisplayMode = 2;
    doc.m_timeActivity = 0;
    doc.m_rollRefPlane = 0;          // level with the horizon
    doc.m_positionCoordSys = 3;
    doc.m_controlledQuantity = ControlledQuantity::Direction;  // the arrow keys turn the view

    return doc.SaveSettingsBytes();
}
