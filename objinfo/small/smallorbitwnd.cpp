#include "objinfo/small/smallorbitwnd.h"
#include "document/nx3doc.h"
#include "ephemeris/kosmil32.h"
#include "framework/displaysettings.h"
#include "framework/objectnames.h"
#include "objinfo/objectinfo.h"
#include "objinfo/small/smalldialogs.h"
#include "objinfo/solar/orbitsampling.h"
#include "sky/asteroids.h"
#include "sky/comets.h"
#include "sky/sky.h"
#include <cmath>

namespace {
// The J2000 equator into the J2000 ecliptic.
void ToEcliptic(const double in[3], double out[3])
{
    static double Q[9];
    static bool ready = false;
    if (!ready) {
        double obliquity = 0;
        nutation(2451545, 0.0, nullptr, &obliquity, nullptr, nullptr);
        EquatorToEcliptical(obliquity, Q);
        ready = true;
    }
    mprod(Q, in, out, 3, 3, 1);
}
}  // namespace

void DrawSmallBodyGlyph(const OrbitIconStrip* glyphs, int frame, int x, int y, CDC* dc)
{
    if (!glyphs || !dc || glyphs->Width() == 0)
        return;
    MainPaletteScope paletteScope(dc);
    const COLORREF colour = (dc->GetDeviceCaps(RASTERCAPS) & RC_PALETTE) ? PALETTERGB(159, 255, 255)
                                                                          : RGB(159, 255, 255);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j)
            if (glyphs->Index(1 + j, 9 * frame + i) == 255)
                dc->SetPixel(x - 4 + j, y - 4 + i, colour);
}

CSmallBodyOrbitWnd::CSmallBodyOrbitWnd(int bodyId, int objectType, int glyph)
    : CPlanetOrbitWnd(~bodyId), m_objectType(objectType), m_glyph(glyph)
{
    m_pGlyphs = new OrbitIconStrip;
    m_pGlyphs->Load("Media:SkyObjct:Icons:Asteroid.bmp");
}

CSmallBodyOrbitWnd::~CSmallBodyOrbitWnd() { delete m_pGlyphs; }

bool CSmallBodyOrbitWnd::ElementsOf(int32_t jd, double fraction, BodyState& s, double& energy)
{
    if (!StateAt(jd, fraction, s))
        return false;
    const double gm = GetPlanetGravity(10);
    m_elements = OrbitalElements{};
    VectorToElements(gm, s.r, s.v, &m_elements);
    m_elements.epochDay = jd;
    m_elements.epochFraction = fraction;
    const double v = vmod(s.v), r = vmod(s.r);
    energy = v * v - 2 * gm / r;
    return true;
}

void CSmallBodyOrbitWnd::Sample(int32_t jd, double fraction, const BodyState& s)
{
    m_bodyOrbitModel.clear();
    m_bodyOrbitView.clear();
    m_maxDistance = 0;
    double t0 = 0, h = 0, maxDistance = 0;
    std::vector<OrbitPoint> points;
    if (OrbitSpan(m_elements, s.opens, jd, fraction, s.epochDay, s.epochFraction, t0, h))
        SampleOrbit(GetPlanetGravity(10), jd, m_elements, t0, h, points, maxDistance);
    for (const OrbitPoint& p : points) {
        m_bodyOrbitModel.push_back(Point3D(p.x, p.y, p.z));
        m_bodyOrbitView.push_back(Point3D(p.x, p.y, p.z));
    }
    m_maxDistance = float(maxDistance);
}

void CSmallBodyOrbitWnd::PlaceBody(int32_t jd, double fraction)
{
    double p[3], w[3];
    kepler(2, GetPlanetGravity(10), jd, fraction, m_elements, p, w);
    m_bodyModel.Set(p[0], p[1], p[2]);
}

void CSmallBodyOrbitWnd::ComputeOrbits()
{
    CPlanetOrbitWnd::ComputeOrbits();
    int32_t jd = 0;
    double fraction = 0;
    m_clock.Now(jd, fraction);
    BodyState s;
    double energy = 0;
    if (!ElementsOf(jd, fraction, s, energy))
        return;
    Sample(jd, fraction, s);
    PlaceBody(jd, fraction);
}

void CSmallBodyOrbitWnd::UpdatePositions()
{
    CPlanetOrbitWnd::UpdatePositions();
    int32_t jd = 0;
    double fraction = 0;
    m_clock.Now(jd, fraction);
    BodyState s;
    double energy = 0;
    if (ElementsOf(jd, fraction, s, energy)) {
        if (m_orbitEnergy == 0.0)
            m_orbitEnergy = energy;
        if (std::fabs(m_orbitEnergy - energy) > 0.001 * std::fabs(m_orbitEnergy)) {
            Sample(jd, fraction, s);
            m_orbitEnergy = energy;
        }
        PlaceBody(jd, fraction);
    }
    Rotate(0, 0);
    DrawScene();
}

void CSmallBodyOrbitWnd::Rotate(double dAz, double dEl)
{
    CPlanetOrbitWnd::Rotate(dAz, dEl);
    const Matrix4x4 Mz = Matrix4x4RotationZ(m_azimuth), Mx = Matrix4x4RotationX(m_elevation);
    for (size_t i = 0; i < m_bodyOrbitModel.size(); ++i)
        m_bodyOrbitView[i] = TransformPoint(Mx, TransformPoint(Mz, m_bodyOrbitModel[i]));
    m_bodyView = TransformPoint(Mx, TransformPoint(Mz, m_bodyModel));
}

void CSmallBodyOrbitWnd::DrawScene()
{
    CPlanetOrbitWnd::DrawScene();
    if (!m_memDC.GetSafeHdc())
        return;
    CDC& dc = m_memDC;
    MainPaletteScope paletteScope(&dc);
    const Matrix4x4 P = Perspective();
    CRect client;
    GetClientRect(&client);
    const int W = client.Width(), H = client.Height();
    CPen green(PS_SOLID, 1, PALETTERGB(0, 255, 0));
    CPen* oldPen = dc.SelectObject(&green);
    bool open = false;
    for (size_t i = 0; i < m_bodyOrbitView.size(); ++i) {
        const Point3D& q = m_bodyOrbitView[i];
        const Point3D p = TransformPoint(P, q);
        if (p.z == 1.0 || q.z <= -2 * m_range) {
            open = false;
            continue;
        }
        CPen* depth = nullptr;
        if (q.z < 0) {
            const int g = int(std::trunc(255 - (-q.z * 200) / (2 * m_range))) & 0xFF;
            depth = new CPen(PS_SOLID, 1, PALETTERGB(0, g, 0));
            dc.SelectObject(depth);
        }
        const int x = int(std::trunc(W / m_extentX * p.x + W / 2));
        const int y = int(std::trunc(-p.y * H / m_extentY + H / 2));
        if (-W < x && x < 2 * W && -H < y && y < 2 * H) {
            if (i > 0 && open)
                dc.LineTo(x, y);
            else
                dc.MoveTo(x, y);
            open = true;
        }
        if (depth) {
            dc.SelectObject(&green);
            delete depth;
        }
    }
    const Point3D b = TransformPoint(P, m_bodyView);
    if (b.z != 1.0 && m_bodyView.z > -2 * m_range) {
        const int x = int(std::trunc(W / m_extentX * b.x + W / 2));
        const int y = int(std::trunc(-b.y * H / m_extentY + H / 2));
        char name[128] = "";
        GetObjectName(m_objectType, BodyId(), name, sizeof name);
        dc.SetTextColor(PALETTERGB(255, 255, 0));
        if (-W < x && x < 2 * W && -H < y && y < 2 * H) {
            if (m_showLabels)
                dc.TextOut(x + 3, y + 3, name);
            DrawSmallBodyGlyph(m_pGlyphs, m_glyph, x, y, &dc);
        }
    }
    dc.SelectObject(oldPen);
    CopyToWindow();
}

bool CAsteroidOrbitWnd::StateAt(int32_t jd, double fraction, BodyState& out)
{
    T_Asteroids* layer = AsteroidsLayer();
    AsteroidDescription d{};
    double r[3], v[3];
    if (!layer || !layer->GetDescription(BodyId(), &d) || !layer->IntegratePosition(BodyId(), jd, fraction, r, v))
        return false;
    ToEcliptic(r, out.r);
    ToEcliptic(v, out.v);
    out.epochDay = d.epochDay;
    out.epochFraction = d.epochFraction;
    // An orbit that does not close is spread over a century around its epoch, as a
    // comet's is, instead of over a period it does not have.
    out.opens = d.e >= 1.0f;
    return true;
}

bool CCometOrbitWnd::StateAt(int32_t jd, double fraction, BodyState& out)
{
    T_Comets* layer = CometsLayer();
    const int32_t set = ChosenCometSet(BodyId());
    CometDescription d{};
    double r[3], v[3];
    if (!layer || !layer->GetDescription(set, &d) || !layer->IntegratePosition(set, jd, fraction, r, v))
        return false;
    ToEcliptic(r, out.r);
    ToEcliptic(v, out.v);
    out.epochDay = d.epochDay;
    out.epochFraction = d.epochFraction;
    double el[7] = {};
    VectorToElements(GetPlanetGravity(10), out.r, out.v, el);
    out.opens = el[1] >= 0.9999;
    return true;
}
