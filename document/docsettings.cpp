// Reading the viewing state from settings files and writing it back.
#include "document/docstate.h"
#include "framework/constants.h"
#include "document/recompute.h"
#include "document/skyhooks.h"
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// The name of a file after its folder.
const char* BaseName(const char* path)
{
    // The result points into the given string, so it lives only as long as that string does. Both
    // kinds of slash count: "a\b/c.nx3" gives "c.nx3", a path without slashes comes back whole,
    // and one ending in a slash gives an empty name. The path must not be null.
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/')
            base = p + 1;
    return base;
}

// Row-by-column product a * b.
void MatrixProduct(const double a[3][3], const double b[3][3], double out[3][3])
{
    // The result is built in a local array and copied out at the end, so out may be the same
    // matrix as a or b.
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    std::memcpy(out, r, sizeof r);
}

}  // namespace

SettingsFileBody DocumentState::CaptureSettingsBody() const
{
    // Value initialisation zeroes the body first, so a field not assigned below is written as zero
    // and not as stray memory.
    SettingsFileBody b{};
    b.m_jd = m_jd;
    b.m_dayFraction = m_dayFraction;
    b.m_timeDisplayMode = m_timeDisplayMode;
    b.m_timeStep = m_timeStep;
    b.m_timeUnit = m_timeUnit;
    b.m_timeActivity = m_timeActivity;
    // The enumerations and object types are narrowed to the 16-bit fields of the file body; their
    // values have to fit that range.
    b.m_positionType = int16_t(m_positionType);
    b.m_ownerType = int16_t(m_positionOwner[0]);
    b.m_ownerIndex = m_positionOwner[1];
    std::memcpy(b.m_positionValue, m_positionValue, sizeof b.m_positionValue);
    b.m_distanceUnit = m_distanceUnit;
    b.m_positionStep = m_positionStep;
    b.m_distanceStep = m_distanceStep;
    b.m_distanceStepUnit = m_distanceStepUnit;
    b.m_centerOnType = int16_t(m_centerOn[0]);
    b.m_centerOnIndex = m_centerOn[1];
    b.m_azmAltEntry = m_azmAltEntry;
    b.m_azimuth = m_azimuth;
    b.m_altitude = m_altitude;
    b.m_directionStep = m_directionStep;
    b.m_directionLon = m_directionLon;
    b.m_directionLat = m_directionLat;
    b.m_fieldOfView = m_view.m_fieldOfView;
    b.m_directionType = int16_t(m_directionType);
    b.m_controlledQuantity = m_controlledQuantity;
    b.m_rollRefPlane = int16_t(m_rollRefPlane);
    b.m_rollAngleDeg = m_rollAngleDeg;
    b.m_rollStep = m_rollStep;
    b.m_rollLock = int16_t(m_rollLock);
    b.m_rollAngle = m_rollAngle;
    b.m_frameRoll = m_frameRoll;
    b.m_zoom = m_zoom;
    b.m_zoomStep = m_zoomStep;
    b.m_directionCoordSys = m_directionCoordSys;
    b.m_positionCoordSys = m_positionCoordSys;
    return b;
}

// Puts a decoded file into the document. The order matters: owner and position come first, then
// direction and zoom, then the time, and only then the frames and matrices that are worked out
// from them.
void DocumentState::ApplySettingsBody(const DisplaySettings& display, const SettingsFileBody& b,
                                      const char* fileName)
{
    m_display = display;
    // Date and fraction are held back here and handed to SetTimeValue further down, once the owner
    // and position are in place.
    const int32_t jd = b.m_jd;
    const double fraction = b.m_dayFraction;
    m_timeDisplayMode = b.m_timeDisplayMode;
    m_timeStep = b.m_timeStep;
    m_timeUnit = b.m_timeUnit;
    m_timeActivity = b.m_timeActivity;
    m_positionOwner[1] = b.m_ownerIndex;
    SetPositionType(b.m_positionType, 1);
    // Written after SetPositionType, so the owner type from the file is the one that stands
    // whatever that call did.
    m_positionOwner[0] = b.m_ownerType;
    // The view keeps its own copy of the owner pair, which must match the document's.
    m_view.m_ownerRef[0] = m_positionOwner[0];
    m_view.m_ownerRef[1] = m_positionOwner[1];
    if (m_positionType == PositionType::Surface && g_SceneHooks.setMarkersBody)
        g_SceneHooks.setMarkersBody(m_positionOwner[1]);
    std::memcpy(m_positionValue, b.m_positionValue, sizeof m_positionValue);
    m_distanceUnit = b.m_distanceUnit;
    // A file may hold values no setter would take: they are brought into the setters'
    // ranges, with the setters' own warnings.
    LimitPositionAngles(m_positionValue[0], m_positionValue[1]);
    CheckDistance(m_positionValue[2], 1);
    m_positionStep = b.m_positionStep;
    m_distanceStep = b.m_distanceStep;
    m_distanceStepUnit = b.m_distanceStepUnit;
    m_centerOn[0] = b.m_centerOnType;
    m_centerOn[1] = b.m_centerOnIndex;
    m_azmAltEntry = b.m_azmAltEntry;
    m_azimuth = b.m_azimuth;
    m_altitude = b.m_altitude;
    m_directionStep = b.m_directionStep;
    m_directionLon = b.m_directionLon;
    m_directionLat = b.m_directionLat;
    m_view.m_fieldOfView = b.m_fieldOfView;
    // Limited in a local copy; m_zoom receives the limited value below.
    double zoom = b.m_zoom;
    const bool zoomLimited = LimitZoom(zoom);
    // The field of view follows the zoom; one outside the zoom's range is taken from it.
    const bool fieldLimited = !(b.m_fieldOfView >= kDefaultFieldOfView / 9999 &&
                                b.m_fieldOfView <= kDefaultFieldOfView / 0.26);
    // The range test is written negated so that a NaN field of view also counts as out of range.
    // With a valid zoom of 2 and such a field, the field becomes kDefaultFieldOfView / 2. One beep
    // covers both corrections.
    if (zoomLimited || fieldLimited) {
        m_view.m_fieldOfView = kDefaultFieldOfView / zoom;
        if (g_DocumentServices.warningBeep)
            g_DocumentServices.warningBeep();
    }
    m_directionType = b.m_directionType;
    m_controlledQuantity = b.m_controlledQuantity;
    m_rollRefPlane = b.m_rollRefPlane;
    m_rollAngleDeg = b.m_rollAngleDeg;
    m_rollStep = b.m_rollStep;
    m_rollLock = b.m_rollLock;
    m_rollAngle = b.m_rollAngle;
    m_frameRoll = b.m_frameRoll;
    m_zoom = zoom;
    m_zoomStep = b.m_zoomStep;
    SetDirectionCoordSys(b.m_directionCoordSys);

    // Drops the frame object left from the previous state; -1 is an index that names nothing.
    m_view.m_frameObjectRef[0] = 0;
    m_view.m_frameObjectRef[1] = -1;
    // The whole state has been replaced, so these parts are all marked as changed.
    m_timeChanged = m_ownerChanged = m_positionTypeChanged = m_directionChanged = m_observerMoved = 1;
    // A centring target needs both a type and an index; with either one missing the flag stays 0.
    m_centerOnChanged = (m_centerOn[0] != OBJ_NONE && m_centerOn[1] != -1) ? 1 : 0;
    m_recomputeAim = (m_positionType == PositionType::TrackSurface || m_positionType == PositionType::TrackBody ||
                      (m_positionType == PositionType::Heliocentric && m_directionType != DirectionType::Locked)) ? 1 : 0;

    if (m_positionType == PositionType::Surface) {
        // Copied after the limits above, so the view gets the corrected angles and distance, not
        // the raw file values.
        std::memcpy(m_view.m_surfacePosition, m_positionValue, sizeof m_positionValue);
        m_view.m_onBodySurface = int16_t(IsSolarSystemBody(m_positionOwner[0]));
        if (m_positionOwner[0] == OBJ_BODY && m_positionOwner[1] == 2)
            SetTimeZone(1);
    } else {
        m_view.m_onBodySurface = 0;
    }

    // In real-time mode the stored date is ignored in favour of the clock.
    if (m_timeActivity == int16_t(TimeActivity::RealTime))
        SetTimeToNow();
    else
        SetTimeValue(jd, fraction, 1);

    // The match ignores folder and letter case, so "C:\sky\default.nx3" counts. This runs after
    // the stored time was applied and therefore overrides it. A null name skips the step.
    if (fileName && strcasecmp(BaseName(fileName), "Default.NX3") == 0) {
        SetTimeToNow();
        ReturnHome();
    }

    m_loaded = 1;
    UpdateFrameMatrices();
    UpdateHorizonFrame();
    // Azimuth and altitude are measured against the horizon, so this has to follow
    // UpdateHorizonFrame.
    if (m_azmAltEntry)
        SetDirectionAzmAlt(m_azimuth, m_altitude);

    // A matrix without roll is in place while SetRollRefPlane runs. It is then rebuilt with the
    // roll, reading m_rollAngle only after that call. m_rollAngle is in radians and m_rollAngleDeg
    // in degrees: 90 there adds pi/2.
    Matrix3FromAnglesLocal(m_directionLon, m_directionLat, 0, m_view.m_directionMatrix);
    SetRollRefPlane(m_rollRefPlane);
    Matrix3FromAnglesLocal(m_directionLon, m_directionLat,
                           m_rollAngle + m_rollAngleDeg * kPi / 180.0,
                           m_view.m_directionMatrix);
    UpdateAllFrames();
    // Comes after UpdateAllFrames so that it uses the current reduction matrix. Swapping the
    // factors would give a different view.
    MatrixProduct(m_view.m_directionMatrix, m_view.m_reductionMatrix, m_view.m_viewMatrix);

    const DisplaySettings& s = m_display;
    // Integration is requested only for an object that is both shown and set to a precise orbit.
    if (s.m_showSelectedAsteroid && s.m_asteroidPreciseOrbit)
        SkySelectForIntegration(OBJ_ASTEROID, s.m_selectedAsteroid.GetId(), s);
    if (s.m_showSelectedComet && s.m_cometPreciseOrbit)
        SkySelectForIntegration(OBJ_COMET, s.m_selectedComet.GetId(), s);
    if (s.m_spacecraftOn && s.m_spacecraftPreciseOrbit)
        SkySelectForIntegration(OBJ_SPACECRAFT, s.m_selectedSpacecraft.GetId(), s);
}

void DocumentState::ApplyOldDataBlock(const OldDataBlock& b, int screenWidth)
{
    SetTimeValue(b.m_jd, b.m_dayFraction, 1);
    SetDirectionAzmAlt(b.m_azimuth, b.m_altitude);
    // Set after azimuth and altitude, so this pair wins wherever the two calls touch the same
    // state.
    SetDirectionRaDec(b.m_ra, b.m_dec);
    m_directionStep = b.m_directionStep;
    // The old flag is turned into the position code MapOldOwner expects: 0 on a surface, 2
    // otherwise.
    const OldOwnerMapping m = MapOldOwner(b.m_observer, b.m_onSurface ? 0 : 2);
    SetPositionOwner(m.m_type, m.m_index, 0);
    // An owner outside the solar system cannot keep a surface or similar position: unless the
    // mapping is heliocentric, it becomes TrackBody.
    SetPositionType(IsSolarSystemBody(m.m_type) || m.m_positionType == PositionType::Heliocentric ? m.m_positionType : PositionType::TrackBody);
    SetPositionValue(b.m_observer.m_longitude, b.m_observer.m_latitude, b.m_observer.m_distance, 1);
    // The old block stores zoom multiplied by screen width: 1600 on an 800-pixel screen gives 2. A
    // width of zero or less is replaced by 1 to avoid dividing by zero.
    SetZoomValue(double(b.m_zoomTimesWidth) / (screenWidth > 0 ? screenWidth : 1));
    // The old codes 0 and 1 are swapped relative to the current ones; other values leave the plane
    // alone.
    if (b.m_rollRef == 0)
        SetRollRefPlane(1);
    else if (b.m_rollRef == 1)
        SetRollRefPlane(0);
}

void DocumentState::ApplyOldSettingsBlock(const OldSettingsBlock& b)
{
    // When a file holds both old blocks this one is applied second, so its observer and roll
    // reference replace those of the data block.
    const OldOwnerMapping m = MapOldOwner(b.m_observer, b.m_positionType);
    SetPositionOwner(m.m_type, m.m_index, 0);
    SetPositionType(IsSolarSystemBody(m.m_type) || m.m_positionType == PositionType::Heliocentric ? m.m_positionType : PositionType::TrackBody);
    SetPositionValue(b.m_observer.m_longitude, b.m_observer.m_latitude, b.m_observer.m_distance, 1);
    if (b.m_rollRef == 0)
        SetRollRefPlane(1);
    else if (b.m_rollRef == 1)
        SetRollRefPlane(0);
    ApplyOldDisplaySettings(m_display, b.m_raw);
    LimitDisplaySettings(m_display);   // the old block gives whole numbers only: always finite
}

// Everything is decoded into locals before a member is touched, so a failed load leaves the
// document as it was.
SettingsLoadResult DocumentState::LoadSettingsBytes(const uint8_t* data, size_t size,
                                                    const char* fileName, int screenWidth)
{
    SettingsHeader h;
    if (!ReadSettingsHeader(data, size, h))
        return {SettingsLoadOutcome::Incomplete};
    switch (CheckSettingsHeader(h)) {
    case SettingsReadResult::BadHeader:
        return {SettingsLoadOutcome::BadHeader};
    case SettingsReadResult::OldFormat: {
        const uint8_t* p = data + kSettingsHeaderSize;
        // The subtraction is unsigned: size must be at least the header size, or left would wrap
        // to a huge number.
        const size_t left = size - kSettingsHeaderSize;
        OldDataBlock dataBlock{};
        OldSettingsBlock settingsBlock{};
        // Type 0 holds settings, 1 holds data, and 2 holds both with the data block first.
        const bool wantData = h.m_type == 1 || h.m_type == 2;
        const bool wantSettings = h.m_type == 0 || h.m_type == 2;
        if (!wantData && !wantSettings)
            return {SettingsLoadOutcome::OldInvalidType};
        // Offset of the settings block: 0 for type 0, kOldDataBlockSize for type 2. The data check
        // has already shown that left is at least this large, so left - need does not wrap.
        size_t need = 0;
        if (wantData) {
            if (left < kOldDataBlockSize || !DecodeOldDataBlock(p, dataBlock))
                return {SettingsLoadOutcome::OldDataError};
            need = kOldDataBlockSize;
        }
        if (wantSettings) {
            if (left - need < kOldSettingsBlockSize || !DecodeOldSettingsBlock(p + need, settingsBlock))
                return {SettingsLoadOutcome::OldSettingsError};
        }
        std::memcpy(m_fileHeader, &h, sizeof m_fileHeader);
        if (wantData)
            ApplyOldDataBlock(dataBlock, screenWidth);
        if (wantSettings)
            ApplyOldSettingsBlock(settingsBlock);
        g_ColourRampsDirty = 1;
        g_TrailCommand = 2;
        return {SettingsLoadOutcome::LoadedOld};
    }
    default:
        break;
    }
    DisplaySettings display;
    SettingsFileBody body;
    // Any result but Ok is reported as Incomplete.
    if (DecodeSettingsFile(data, size, display, body) != SettingsReadResult::Ok)
        return {SettingsLoadOutcome::Incomplete};
    std::memcpy(m_fileHeader, &h, sizeof m_fileHeader);
    ApplySettingsBody(display, body, fileName);
    g_ColourRampsDirty = 1;
    g_TrailCommand = 2;
    return {SettingsLoadOutcome::Loaded};
}

std::vector<uint8_t> DocumentState::SaveSettingsBytes()
{
    // Loading may have left an old-format header here; it is stamped with the current values,
    // which is why this method is not const. The bytes are only returned, and storing them is up
    // to the caller.
    m_fileHeader[0] = kSettingsMagic;
    m_fileHeader[1] = int16_t(kSettingsVersion);
    m_fileHeader[2] = kSettingsFileType;
    return EncodeSettingsFile(m_display, CaptureSettingsBody());
}
