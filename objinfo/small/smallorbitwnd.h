// The orbit diagrams of the asteroid and comet windows: the planets' diagram with the
// body's osculating orbit as a green line that darkens with depth, its place marked by
// a glyph and its name.
#pragma once
#include "objinfo/solar/orbitwnd.h"
#include "sky/smallbody_file.h"
#include <vector>

// Draws glyph `frame` (9 x 9 at rows 9 frame.., columns 1-9; index 255 the glyph's
// pixels) of the strip centred on (x, y) in (159, 255, 255).
void DrawSmallBodyGlyph(const OrbitIconStrip* glyphs, int frame, int x, int y, CDC* dc);

class CSmallBodyOrbitWnd : public CPlanetOrbitWnd {
public:
    ~CSmallBodyOrbitWnd() override;

    void UpdatePositions() override;
    void Rotate(double dAz, double dEl) override;
    void DrawScene() override;
    void ComputeOrbits() override;

    // The body's heliocentric ecliptic state at a time and the epoch its orbit is
    // spread around when it does not close; false when the layer has no state for it.
    struct BodyState {
        double r[3] = {}, v[3] = {};
        int32_t epochDay = 0;
        double epochFraction = 0;
        bool opens = false;  // sample around the epoch, not over a period
    };
    virtual bool StateAt(int32_t jd, double fraction, BodyState& out) = 0;

    int BodyId() const { return ~m_highlight; }

    std::vector<Point3D> m_bodyOrbitModel, m_bodyOrbitView;
    Point3D m_bodyModel, m_bodyView;
    double m_orbitEnergy = 0;
    OrbitIconStrip* m_pGlyphs = nullptr;
    float m_maxDistance = 0;
    OrbitalElements m_elements{};

protected:
    CSmallBodyOrbitWnd(int bodyId, int objectType, int glyph);
    // Samples the orbit of m_elements into the arrays.
    void Sample(int32_t jd, double fraction, const BodyState& s);
    void PlaceBody(int32_t jd, double fraction);
    // The elements of a state, epoch set to the time.
    bool ElementsOf(int32_t jd, double fraction, BodyState& s, double& energy);

    int m_objectType;
    int m_glyph;
};

class CAsteroidOrbitWnd : public CSmallBodyOrbitWnd {
public:
    explicit CAsteroidOrbitWnd(int asteroidId) : CSmallBodyOrbitWnd(asteroidId, 4, 0) {}
    bool StateAt(int32_t jd, double fraction, BodyState& out) override;
};

class CCometOrbitWnd : public CSmallBodyOrbitWnd {
public:
    explicit CCometOrbitWnd(int cometId) : CSmallBodyOrbitWnd(cometId, 3, 1) {}
    bool StateAt(int32_t jd, double fraction, BodyState& out) override;
};
