// The viewing state of a document: time and how it moves, the observer and the body
// that carries it, the view direction, roll and zoom, the display filters and the
// local time zone. CNX3Doc (app/nx3doc.h) adds the document machinery on top.
#pragma once
#include "framework/codes.h"
#include "framework/displaysettings.h"
#include "document/oldsettings.h"
#include "document/settingsfile.h"
#include "framework/skyviewstate.h"
#include <cstdint>
#include <string>
#include <vector>

#include "document/timezone.h"

// How reading a settings file ended; anything but Loaded and LoadedOld changed nothing.
enum class SettingsLoadOutcome {
    Loaded,
    LoadedOld,        // a previous-version file
    BadHeader,        // "File's header invalid"
    Incomplete,       // too short or holding values no viewing state can have
    OldInvalidType,   // "Invalid file type", caption "Nimbolux 2.0 File"
    OldDataError,     // "File Read Error", caption "Nimbolux 2.0 Data"
    OldSettingsError, // "File Read Error", caption "Nimbolux 2.0 Settings"
};
struct SettingsLoadResult {
    SettingsLoadOutcome m_outcome;
    bool Ok() const { return m_outcome == SettingsLoadOutcome::Loaded || m_outcome == SettingsLoadOutcome::LoadedOld; }
};

class T_Sky;
class PrintLegend;
class CCommandHistory;
class PanelManager;
class PanelLink;

// Activities of the six continuous motions, in this order.
struct ActivityState {
    int16_t m_zoom, m_time, m_distance, m_position, m_direction, m_roll;
};

// The movie recorder's information lines: line k (0 field of view .. 7 universal time)
// is drawn when show[k] is 1 and the master switch is on; a line whose group differs
// from the line drawn before it is set 20 pixels above it instead of 10. Held while the
// program runs, not written to settings files.
struct InfoLineOptions {
    int32_t show[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    int32_t infoInFrame = 1;
    int32_t group[9] = {0, 0, 1, 1, 1, 2, 2, 2, 2};
};
static_assert(sizeof(InfoLineOptions) == 72, "the recorder's options dialog copies 72 bytes");

constexpr double kDirectionStepDefault = 0.17453292519943278;  // 10 degrees
constexpr double kTimeStepDefault = 0.041666666666666664;      // one hour
constexpr double kDistanceStepDefault = 6.684587124055794e-08; // 10 km in AU
constexpr int32_t kJ2000Day = 2451545;

// The block copied as one unit: by the settings reader to the main frame after every
// load and save, and by the filter box into its own document.
struct ViewingState {
    SkyViewState m_view;
    double m_directionLon;
    double m_directionLat;
    double m_rollAngle;
    DisplaySettings m_display;
};

struct DocumentServices {
    // The short sound of a setter that kept a value within its range.
    void (*warningBeep)();
};
extern DocumentServices g_DocumentServices;

struct DocumentState : ViewingState {
    int16_t m_continuousTransitions = 0;
    T_Sky* m_pSky = nullptr;
    double m_frameRoll = 0;
    PrintLegend* m_pPrintLegend = nullptr;
    int32_t m_realTimeRefreshMs = 20000;
    int16_t m_loaded = 0;
    CCommandHistory* m_pHistory = nullptr;
    int16_t m_fileHeader[3] = {};  // magic, version, file type of the last settings file
    double m_relativeState[6] = {};
    double m_ownerState[6] = {};
    double m_orbitNormal[3] = {};
    double m_ownerOrbitPos[3] = {};
    double m_ownerOrbitVel[3] = {};
    double m_centralState[6] = {};
    TimeZoneRecord m_timeZone = {};
    double m_dstSpan[3] = {};
    PanelManager* m_pPanelManager = nullptr;
    // The same manager as the document calls it (SetPanelManager stores both).
    PanelLink* m_pPanelLink = nullptr;
    int32_t m_controlledQuantity = ControlledQuantity::Position;
    double m_directionStep = kDirectionStepDefault;
    int16_t m_directionActivity = 0;
    int32_t m_jd = kJ2000Day;
    double m_dayFraction = 0;
    int16_t m_timeDisplayMode = 1;
    double m_timeStep = kTimeStepDefault;
    int16_t m_timeUnit = TimeUnit::Day;
    int16_t m_timeActivity = 0;
    int16_t m_positionTypeChanged = 1;
    int32_t m_positionType = PositionType::Surface;
    int16_t m_ownerChanged = 1;
    int32_t m_positionOwner[2] = {OBJ_BODY, 2};  // the Earth
    int16_t m_centerOnChanged = 1;
    int16_t m_directionChanged = 1;
    int32_t m_centerOn[2] = {OBJ_BODY, 9};       // the Moon
    int16_t m_timeChanged = 1;
    // The observer was placed anew (its body, its kind of place or the place itself) since the
    // last recompute: the view is then levelled in whole degrees, as after a new time alone it
    // keeps its own roll.
    int16_t m_observerMoved = 1;
    double m_positionValue[3] = {};
    int16_t m_distanceUnit = 0;
    double m_distanceStep = kDistanceStepDefault;
    int16_t m_distanceStepUnit = 0;
    int16_t m_distanceActivity = 0;
    double m_positionStep = kDirectionStepDefault;
    int16_t m_positionActivity = 0;
    int32_t m_rollRefPlane = BasePlane::CelestialEquator;
    int32_t m_rollAngleDeg = 0;
    double m_rollStep = kDirectionStepDefault;
    int16_t m_rollActivity = 0;
    double m_zoom = 1.0;
    double m_zoomStep = 1.1;
    int16_t m_zoomActivity = 0;
    int16_t m_azmAltEntry = 0;
    double m_azimuth = 0;
    double m_altitude = 0;
    int32_t m_directionType = DirectionType::RelativeToFrame;
    double m_aimVector[3] = {};
    int16_t m_recomputeAim = 0;
    int32_t m_rollLock = 0;
    double m_timeFactor = 1.0;
    int32_t m_captureRect[4] = {};
    InfoLineOptions m_infoLines;
    int32_t m_directionCoordSys = DirectionCoordSys::Screen;
    int32_t m_positionCoordSys = PositionCoordSys::Unset;
    double m_dstYear[2] = {};
    SavedTimeZone m_savedTimeZone;

    // Fills the viewing-state block with the defaults of a fresh document.
    void InitViewingState();
    // The whole state of a fresh document: the defaults, the time zone and the home
    // place of the preferences (which must be loaded first).
    void InitNewDocument();

    // Setters of the viewing state. These store the value and raise the change flags;
    // recording for undo and the full recomputation come with the command language.
    void SetTimeValue(int32_t jd, double fraction, int warn);
    // Stores the time in the document and in its view state, the one place both are set.
    void StoreTime(int32_t jd, double fraction);
    void SetTimeToNow();
    void SetPositionOwner(int32_t type, int32_t index, int16_t flag);
    void SetPositionType(int32_t type, int unused = 0);
    void SetPositionValue(double lon, double lat, double distance, int warn);
    void SetDirectionAzmAlt(double azimuth, double altitude);
    void SetDirectionRaDec(double lon, double lat);
    void SetDirectionCoordSys(int32_t coordSys);
    void SetRollRefPlane(int32_t plane);
    void SetZoomValue(double zoom);
    // Brings a zoom into the range the zoom setter keeps (0.26 to 9999); true when it
    // was outside.
    static bool LimitZoom(double& zoom);
    // Brings a position's longitude into [0, 2 pi) and its latitude within the poles, as
    // the position setter does.
    static void LimitPositionAngles(double& lon, double& lat);
    void ReturnHome();
    // Mode 0: the system's zone; 1: from the observer's longitude; 2: the record given.
    void SetTimeZone(int mode, const TimeZoneRecord* zone = nullptr);
    // Hours to add to universal time for local time at the document's time.
    float GetUtcOffset();
    // The same at another instant.
    float GetUtcOffsetAt(int32_t jd, double fraction);
    void UpdateFrameMatrices();
    void UpdateHorizonFrame();
    void UpdateAllFrames();
    double GetZoomValue();
    int GetCenterOn(int32_t& type, int32_t& index, int useFrameObject) const;
    void GetCenterOrFrameObject(int32_t& type, int32_t& index) const;

    // ---- Setters, steppers and recording; state recomputation (docsetters.cpp,
    // recompute.cpp). Each setter records the difference from the current value as a
    // statement into m_pHistory before it stores the new value.
    int16_t m_suppressAimRecord = 0;   // AimAtCenterObject records nothing while set
    int16_t m_suppressRollRecord = 0;  // SetRollRefPlane records nothing while set
    void Record(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Records the change of a plain field with a one-value statement format ("%f;"
    // for a real, "%d;" for a whole number) and stores the new value.
    void SetRecorded(const char* format, double& field, double value);
    void SetRecorded(const char* format, int32_t& field, int32_t value);
    void SetDirectionValue(double lon, double lat);
    void SetDirectionStep(double step);
    void GetDirectionAzmAlt(double& azimuth, double& altitude);
    void SetDirectionByEntryMode(double a, double b);
    void SetCenterOn(int32_t type, int32_t index);
    void SetDirectionType(int32_t type);
    void SetControlledQuantity(int32_t q);
    void RotateDirection(int kind);
    void MoveDirectionRight();
    void MoveDirectionLeft();
    void MoveDirectionUp();
    void MoveDirectionDown();
    // Distance limits of the position type; returns 0, 39381 (raised to the minimum)
    // or 39382 (lowered to the maximum).
    int CheckDistance(double& distance, int warn);
    void MoveDistanceUp();
    void MoveDistanceDown();
    void MovePositionUp();
    void MovePositionDown();
    void MovePositionLeft();
    void MovePositionRight();
    void MovePosition(int kind);
    static void StepOnSphere(double& lon, double& lat, double step, double bearing);
    void StepInOrbitFrame(double step, int code, double& lon, double& lat);
    void SetPositionStep(double step);
    void SetDistanceStep(double step);
    void SetPositionCoordSys(int32_t c);
    // Keeps the time in UT Julian days 0 to 5373484; returns 1 when it was limited.
    int CheckJulianDate(int32_t& jd, double& fraction, int warn);
    void MoveTimeForward();
    void MoveTimeBackward();
    void StepTimeForwardOnce();
    void StepTimeBackwardOnce();
    void AdaptTimeStep();
    int IsTimeStepAdaptive() const;
    void SetTimeStep(double step);
    void SetTimeUnit(int16_t unit);
    void MoveZoomUp();
    void MoveZoomDown();
    void SetZoomStep(double step);
    int32_t UpdateRollAngle();
    void SetRollAngle(int32_t degrees);
    void MoveRollLeft();
    void MoveRollRight();
    void SetRollLock(int32_t lock);
    void SetRollStep(double step);
    // The frame of a reference plane (rows are its axes in the equatorial frame).
    void RollPlaneFrame(int32_t plane, double out[3][3]);
    // The name of the roll reference plane for the panels ("Horizon", "Eq. Mars" ...).
    std::string GetRollRefPlaneName() const;
    void SuspendActivities(ActivityState& saved);
    void RestoreActivities(const ActivityState& saved);
    int RecomputeState();
    void SetupProjection(SkyViewState& s, int clientCx, int clientCy);
    void UpdateBodyFrame();
    void UpdateHorizonDirection();
    void UpdateCentralBody();
    void ComputeOwnerPosition();
    void ComputeRelativePosition();
    void ComputeOrbitPlaneFrame(const double r[3], const double v[3], double out[3][3]);
    void UpdateAim();
    void AimAtCenterObject();
    void AimAlongOrbitFrame();

    // Settings files. Loading checks the whole file before it changes anything: a file
    // that is refused leaves the document exactly as it was.
    SettingsLoadResult LoadSettingsBytes(const uint8_t* data, size_t size, const char* fileName,
                                         int screenWidth = 1024);
    std::vector<uint8_t> SaveSettingsBytes();
    SettingsFileBody CaptureSettingsBody() const;
    void ApplySettingsBody(const DisplaySettings& display, const SettingsFileBody& body,
                           const char* fileName);
    void ApplyOldDataBlock(const OldDataBlock& block, int screenWidth);
    void ApplyOldSettingsBlock(const OldSettingsBlock& block);
};

// 1 for the Sun, planets and moons (type 6).
inline int IsSolarSystemBody(int32_t type) { return type == OBJ_BODY ? 1 : 0; }

// Largest Julian day number the program shows.
constexpr int32_t kLastJulianDay = 5373484;

// Builds the rotation of the view direction from yaw (longitude), pitch (latitude) and roll.
void Matrix3FromAnglesLocal(double yaw, double pitch, double roll, double m[3][3]);
