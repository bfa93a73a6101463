// The view description every sky layer reads while a frame is drawn: time, observer,
// direction and view matrices, field of view, reference frames and the projection and
// screen geometry. It sits at the start of the document's viewing-state block and is
// copied as plain bytes together with it, so it holds no pointers.
//
// Field order and sizes are fixed; the record uses the natural alignment of the
// platform so that every matrix can be handed out as double[3][3].
#pragma once
#include <cstddef>
#include <cstdint>

struct SkyViewState {
    int32_t m_jd;                       // Julian day number of the view time (ephemeris time)
    double m_dayFraction;               // fraction of that day
    double m_observerState[6];          // heliocentric observer position (AU) and velocity (AU/day)
    double m_directionMatrix[3][3];     // rotation of the view direction
    double m_fieldOfView;               // field of view across the screen diagonal, radians
    double m_viewMatrix[3][3];          // direction matrix x reduction matrix: the projection rotation
    union {
        double m_frameMatrices[9][3][3];    // reference-frame matrices of the view time
        struct {
            double m_galacticMatrix[3][3];          // [0] equatorial -> galactic at the view time
            double m_frameMatrix1[3][3];            // [1] not set by the document
            double m_eclipticOfDateMatrix[3][3];    // [2] ecliptic matrix x reduction matrix
            double m_eclipticMatrix[3][3];          // [3] equator -> ecliptic, obliquity of date
            double m_frameMatrix4[3][3];            // [4] not set by the document
            double m_reductionMatrix[3][3];         // [5] precession-nutation J2000 -> view time
            double m_bodyFrameMatrix[3][3];         // [6] transpose of the owner's body frame
            double m_horizonMatrix[3][3];           // [7] transpose of the place's horizon frame
            double m_horizonDirectionMatrix[3][3];  // [8] view direction against the horizon
        };
    };
    int16_t m_onBodySurface;            // 1 when the observer stands on a solar-system body
    int32_t m_fixedUnit;                // 32767: unit of the 16-bit fixed-point directions
    double m_projectionScale;           // pixels per unit of tangent
    double m_visibilityLimit;           // (cos(field of view) + 1) x 32767
    int32_t m_viewCenter[2];            // left and top pixel of the drawing rectangle
    int32_t m_screenSize[2];            // width and height (right and bottom of the rectangle)
    double m_windowFieldOfView;         // field of view across the window diagonal
    double m_halfDiagonal;              // half the window diagonal in pixels
    double m_cosFieldOfView;            // cos(m_fieldOfView)
    double m_halfScreenDiagonal;        // half the screen diagonal in pixels
    int16_t m_pickRadius;               // pick radius in pixels (8)
    int32_t m_frameObjectRef[2];        // object (type, index) recorded by the layers in the last frame
    int32_t m_ownerRef[2];              // copy of the document's position owner (type, index)
    double m_surfacePosition[3];        // copy of the document's position value
    int16_t m_drawFlags;                // frame drawing flags (bit 2: low-memory warning shown)
};

// Indices into SkyViewState::m_frameMatrices.
enum SkyFrameMatrix : int {
    kGalacticMatrix = 0,            // equatorial -> galactic at the view time
    kFrameMatrix1 = 1,              // not set by the document
    kEclipticOfDateMatrix = 2,      // ecliptic matrix x reduction matrix
    kEclipticMatrix = 3,            // equator -> ecliptic for the obliquity of date
    kFrameMatrix4 = 4,              // not set by the document
    kReductionMatrix = 5,           // precession and nutation J2000 -> view time
    kBodyFrameMatrix = 6,           // transpose of the position owner's body frame
    kHorizonMatrix = 7,             // transpose of the horizon frame of the observer's place
    kHorizonDirectionMatrix = 8,    // view direction relative to the horizon (on a surface)
};

// The layout is the same on every 64-bit target this program is built for.
static_assert(offsetof(SkyViewState, m_jd) == 0);
static_assert(offsetof(SkyViewState, m_dayFraction) == 8);
static_assert(offsetof(SkyViewState, m_observerState) == 16);
static_assert(offsetof(SkyViewState, m_directionMatrix) == 64);
static_assert(offsetof(SkyViewState, m_fieldOfView) == 136);
static_assert(offsetof(SkyViewState, m_viewMatrix) == 144);
static_assert(offsetof(SkyViewState, m_frameMatrices) == 216);
static_assert(offsetof(SkyViewState, m_reductionMatrix) == 216 + 5 * 72);
static_assert(offsetof(SkyViewState, m_horizonDirectionMatrix) == 216 + 8 * 72);
static_assert(offsetof(SkyViewState, m_onBodySurface) == 864);
static_assert(offsetof(SkyViewState, m_fixedUnit) == 868);
static_assert(offsetof(SkyViewState, m_projectionScale) == 872);
static_assert(offsetof(SkyViewState, m_visibilityLimit) == 880);
static_assert(offsetof(SkyViewState, m_viewCenter) == 888);
static_assert(offsetof(SkyViewState, m_screenSize) == 896);
static_assert(offsetof(SkyViewState, m_windowFieldOfView) == 904);
static_assert(offsetof(SkyViewState, m_halfDiagonal) == 912);
static_assert(offsetof(SkyViewState, m_cosFieldOfView) == 920);
static_assert(offsetof(SkyViewState, m_halfScreenDiagonal) == 928);
static_assert(offsetof(SkyViewState, m_pickRadius) == 936);
static_assert(offsetof(SkyViewState, m_frameObjectRef) == 940);
static_assert(offsetof(SkyViewState, m_ownerRef) == 948);
static_assert(offsetof(SkyViewState, m_surfacePosition) == 960);
static_assert(offsetof(SkyViewState, m_drawFlags) == 984);
static_assert(sizeof(SkyViewState) == 992);

// Field of view of zoom 1.0 (37 degrees), radians.
constexpr double kDefaultFieldOfView = 0.6457718232379;

// The view state being drawn (the main document's, a second document's or a print copy).
// Defined here (inline) so that every library reading it links on its own.
extern SkyViewState* g_pSkyViewState;
inline SkyViewState* g_pSkyViewState = nullptr;

// Keeps g_pSkyViewState on a view state for the life of the object (a private view's
// drawing, pick or set-up), the previous one back afterwards.
struct ViewStateScope {
    SkyViewState* saved;
    explicit ViewStateScope(SkyViewState* v) : saved(g_pSkyViewState) { g_pSkyViewState = v; }
    ~ViewStateScope() { g_pSkyViewState = saved; }
    ViewStateScope(const ViewStateScope&) = delete;
    ViewStateScope& operator=(const ViewStateScope&) = delete;
};
