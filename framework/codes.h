// The codes the document, the settings files and the sky layers share. The numbers are
// stored in files and in recorded statements, so they never change; code compares a
// field with these names, never with the number. Each set lives in a namespace of its
// own so that its names read as PositionType::Surface and still compare with the
// plain int fields that hold them.
#pragma once
#include <cstdint>

// Kinds of objects in (type, index) references.
enum ObjectType : int32_t {
    OBJ_NONE = 0,           // none, or the origin
    OBJ_DEEPSKY = 1,
    OBJ_STAR = 2,
    OBJ_COMET = 3,
    OBJ_ASTEROID = 4,
    OBJ_CONSTELLATION = 5,
    OBJ_BODY = 6,           // the Sun, a planet or a moon, by body index
    OBJ_SPACECRAFT = 7,
};

// How the time moves.
namespace TimeActivity {
enum Code : int16_t { Stopped = 0, Forward = 1, Backward = -1, RealTime = 5, ClockPaced = 6 };
}

// The quantity the control panel drives.
namespace ControlledQuantity {
enum Code : int32_t { Position = 0, Distance = 1, Direction = 2, RollAngle = 3, Zoom = 4 };
}

// Where the observer is held.
namespace PositionType {
enum Code : int32_t {
    Surface = 0,       // on the owner's surface, turning with it
    TrackSurface = 1,  // above the surface, turning with it
    TrackBody = 2,     // in the owner's orbit frame
    Heliocentric = 3,  // about the Sun
};
}

// The coordinates of the position and how position steps move it.
namespace PositionCoordSys {
enum Code : int32_t {
    Surface = 3,       // latitude and longitude on the surface (position types 0 and 1)
    Unset = 4,         // before any position type was set: steps along the view's bearing
    OrbitFrame = 5,    // position type 2
    OrbitSteps = 6,    // only by statement: steps move in the orbit frame
    Heliocentric = 7,  // position type 3
};
}

// What the view direction is held against.
namespace DirectionType {
enum Code : int32_t {
    RelativeToFrame = 0,  // the horizon on a surface, the orbit frame in space
    RelativeToSky = 1,
    Locked = 2,           // kept on the centre-on object; direction changes are refused
};
}

// The frame of direction steps.
namespace DirectionCoordSys {
enum Code : int32_t { AzmAlt = 0, RaDec = 1, Screen = 2 };
}

// The plane the roll angle is measured against.
namespace BasePlane {
enum Code : int32_t { Horizon = 0, CelestialEquator = 1, ObjectEquator = 2, Ecliptic = 3, OrbitPlane = 4, Galactic = 5 };
}

// The unit the panels show and enter the time step in.
namespace TimeUnit {
enum Code : int16_t { Minute = 0, Hour = 1, Day = 2, Year = 3 };
}

// DisplaySettings::m_horizonSetting: the style, plus Shown while the horizon is drawn.
// A transparent horizon is drawn before the sky objects, an opaque one after the bodies.
namespace HorizonSetting {
enum Code : int16_t { Line = 0, Transparent = 1, Opaque = 2, Shown = 10 };
}

// DisplaySettings::m_starCatalogue: the one catalogue whose stars are shown; any other
// value (the default 14) shows the stars of every catalogue.
namespace StarCatalogue {
enum Code : uint8_t { TychoAndHipparcos = 0, Tycho = 1, Hipparcos = 2, HenryDraper = 3, FK5 = 4, Bright = 5, All = 14 };
}

// DisplaySettings::m_starDrawMode.
namespace StarDrawMode {
enum Code : int16_t { Symbols = 1, MagnitudeSprites = 3 };
}

// DisplaySettings::m_bodyDisplayMode of a Sun, planet or moon.
namespace BodyDisplayMode {
enum Code : uint8_t { Off = 0, Symbol = 1, Disc = 2, Globe = 3 };
}
