#include "sky/solarsystem.h"
#include "framework/constants.h"
#include "framework/codes.h"

#include "sky/asteroids.h"
#include "sky/comets.h"
#include "sky/spacecraft.h"
#include "globe/globe.h"
#include "sky/planets.h"
#include "sky/smallbody_model.h"

#include "framework/fixedproj.h"
#include "platform/afx.h"
#include "sky/skyframe.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

void SortRange(SkyItemArray& a, ptrdiff_t lo, ptrdiff_t hi)
{
    while (lo < hi) {
        const float pivot = a[size_t(lo + (hi - lo) / 2)].m_distance;
        ptrdiff_t i = lo, j = hi;
        while (i <= j) {
            while (a[size_t(i)].m_distance > pivot)
                ++i;
            while (a[size_t(j)].m_distance < pivot)
                --j;
            if (i <= j) {
                std::swap(a[size_t(i)], a[size_t(j)]);
                ++i;
                --j;
            }
        }
        // Recurse into the smaller side, loop on the larger: the depth stays logarithmic.
        if (j - lo < hi - i) {
            if (lo < j)
                SortRange(a, lo, j);
            lo = i;
        } else {
            if (i < hi)
                SortRange(a, i, hi);
            hi = j;
        }
    }
}

// One body's entry of a per-body option array; 0 outside the bodies.
int16_t BodyOption(const uint8_t (&options)[kBodyCount], int b)
{
    return b >= 0 && b < kBodyCount ? options[b] : 0;
}

// The selected body: the whole int32 when its first word is set, else the second word.
int32_t SelectedId(const SelectionRef& r) { return r.m_kind ? r.AsInt32() : r.m_index; }

bool BodyGroupOn(const DisplaySettings& s, int b)
{
    return PlanetSettings::IsPlanetGroup(b) ? s.m_planetsOn != 0 : s.m_moonsOn != 0;
}

}  // namespace

void SortSkyItems(SkyItemArray& items)
{
    // The count is a size: no 16-bit limit on the number of bodies.
    if (items.size() > 1)
        SortRange(items, 0, ptrdiff_t(items.size()) - 1);
}

COLORREF LabelKindColour(int kind, int32_t value)
{
    switch (kind) {
    case 1: return RGB(204, 204, 51);
    case 2: return RGB(255, 0, 0);
    case 3: return RGB(0, 204, 204);
    case 4: return RGB(153, 204, 204);
    case 5: return RGB(96, 48, 207);
    case 6: {
        const BodyRgb c = BodyTextColour(value);
        return RGB(c.r, c.g, c.b);
    }
    case 7: return RGB(248, 248, 248);
    case 100: return RGB(0, 255, 34);
    default: return 0;
    }
}

void FrameListStack::PushNew()
{
    m_lists.insert(m_lists.begin(), std::vector<TrailPoint>());
    if (m_lists.size() > kMaxLists)
        m_lists.resize(kMaxLists);
    m_current = 0;
}

void FrameListStack::AddToCurrent(const TrailPoint& point)
{
    if (m_current < m_lists.size())
        m_lists[m_current].push_back(point);
}

int FrameListStack::Select(size_t i)
{
    if (i >= m_lists.size())
        return 0;
    m_current = i;
    return 1;
}

TrailPoint* FrameListStack::GetItem(size_t i)
{
    if (m_current >= m_lists.size() || i >= m_lists[m_current].size())
        return nullptr;
    return &m_lists[m_current][i];
}

void FrameListStack::FreeAll()
{
    m_lists.clear();
    m_current = SIZE_MAX;
}

bool TrailStillWanted(const TrailPoint& p, const DisplaySettings& s)
{
    switch (p.type) {
    case OBJ_COMET:
        return s.m_showSelectedComet && s.m_selectedCometPath && s.m_cometsOn && SelectedId(s.m_selectedComet) == p.index;
    case OBJ_ASTEROID:
        return s.m_selectedAsteroidPath && s.m_showSelectedAsteroid && s.m_asteroidsOn &&
               SelectedId(s.m_selectedAsteroid) == p.index;
    case OBJ_BODY:
        return BodyOption(s.m_bodyDisplayMode, p.index) != 0 && (BodyOption(s.m_bodyTrail, p.index) & 1) && BodyGroupOn(s, p.index);
    case OBJ_SPACECRAFT:
        return s.m_selectedSpacecraftPath && s.m_spacecraftOn && SelectedId(s.m_selectedSpacecraft) == p.index;
    default:
        return true;
    }
}

std::vector<TrailPoint> TrailPointsToDraw(FrameListStack& trails, const DisplaySettings& s, double farDistance,
                                          double nearDistance)
{
    std::vector<TrailPoint> out;
    if (trails.Count() < 2)
        return out;
    for (size_t l = 1; l < trails.Count(); ++l) {
        auto& list = trails.List(l);
        size_t keep = 0;
        for (size_t k = 0; k < list.size(); ++k) {
            if (!TrailStillWanted(list[k], s))
                continue;
            list[keep++] = list[k];
            if (nearDistance <= list[k].distance && list[k].distance < farDistance)
                out.push_back(list[k]);
        }
        list.resize(keep);
    }
    return out;
}

bool IsUnderObserver(const SkyViewState* view, int body)
{
    return view && view->m_onBodySurface && view->m_ownerRef[0] == OBJ_BODY && view->m_ownerRef[1] == body;
}

std::vector<BodyDraw> PlanBodyDraws(const SkyItemArray& items, const DisplaySettings& s, int brightness,
                                    double eclipseValue, const SkyViewState* view)
{
    std::vector<BodyDraw> out;
    const bool bright = brightness != 0;
    const double e = std::fabs(eclipseValue);
    long sun = -1, moon = -1;
    for (size_t k = 0; k < items.size(); ++k) {
        const SkyItem& it = items[k];
        if (it.m_type != OBJ_BODY)
            continue;
        const int b = it.m_index;
        if (!BodyGroupOn(s, b))
            continue;
        const int mode = BodyOption(s.m_bodyDisplayMode, b);
        if (IsUnderObserver(view, b))
            continue;
        if (brightness >= 1 && brightness <= 3) {
            if (b != 10 && b != 9)
                out.push_back({k, false});
        } else if (brightness == 4) {
            if (mode == 1 && b != 10 && b != 9)
                out.push_back({k, false});
        } else {
            out.push_back({k, b == 10 && s.m_planetsOn && mode == 3});
        }
        if (bright && b == 10 && s.m_planetsOn)
            sun = long(k);
        if (bright && b == 9) {
            moon = long(k);
            if (e > 0.0012)
                out.push_back({k, false});
        }
    }
    if (bright) {
        if (sun >= 0)
            out.push_back({size_t(sun), BodyOption(s.m_bodyDisplayMode, 10) == 3, true});
        if (moon >= 0 && e < 0.000135)
            out.push_back({size_t(moon), false, true});
    }
    return out;
}

int PickSolarSystemItems(const SkyItemArray& items, double x, double y, const SkyViewState& view,
                         const DisplaySettings& s, std::vector<SkyPick>& out)
{
    const double m = view.m_pickRadius;
    for (size_t k = items.size(); k-- > 0;) {
        const SkyItem& it = items[k];
        if (!it.m_visible)
            continue;
        const double e = (x - it.m_x) * (x - it.m_x) + (y - it.m_y) * (y - it.m_y);
        int mode = 0;
        switch (it.m_type) {
        case OBJ_COMET: mode = s.m_cometDisplayMode; break;
        case OBJ_ASTEROID: mode = s.m_asteroidDisplayMode; break;
        case OBJ_SPACECRAFT: mode = s.m_selectedSpacecraftMode; break;
        case OBJ_BODY: mode = BodyOption(s.m_bodyDisplayMode, it.m_index); break;
        default: break;
        }
        double R = m;
        bool inside = false;
        if ((mode == 2 || mode == 3) && it.m_radius > 0) {
            R = it.m_radius + m;
            inside = it.m_radius - m > 0 && e < (it.m_radius - m) * (it.m_radius - m);
        }
        if (!(e < R * R))
            continue;
        // A hidden body's category adds nothing and stops nothing.
        if (it.m_type == OBJ_BODY && !BodyGroupOn(s, it.m_index))
            continue;
        out.push_back({int16_t(it.m_type), it.m_index, it.m_name});
        if (inside)
            return 1;
    }
    return 0;
}

namespace {

void DrawTrailRange(CDC* dc, const RasterInfo& raster, DisplaySettings& s, T_Planets& planets,
                    const SkyViewState* view, double farDistance, double nearDistance)
{
    if (!view)
        return;
    const Matrix3 V = Matrix3FromArray(&view->m_viewMatrix[0][0]);
    for (const TrailPoint& p : TrailPointsToDraw(planets.m_trails, s, farDistance, nearDistance)) {
        if (p.type != OBJ_BODY || p.index < 0 || p.index >= kBodyCount)
            continue;  // the small-body layers draw their own trails
        Vector3 d = VectorFromAngles(p.lon, p.lat);
        ProjPointD at{0, 0};
        if (!ProjectDirection(d, V, *view, at))
            continue;
        SkyItem item;
        item.m_type = 6;
        item.m_index = p.index;
        item.m_x = at.x;
        item.m_y = at.y;
        item.m_distance = p.distance;
        item.m_visible = 1;
        uint8_t& mode = s.m_bodyDisplayMode[p.index];
        const uint8_t saved = mode;
        mode = 1;
        planets.DrawItem(dc, &item, &raster, &s.m_planetsOn, 1);
        mode = saved;
    }
}

}  // namespace

int DrawOrbitWithRenderer(int curve, CDC* dc, const RasterInfo* raster, OrbitEntry* entry, COLORREF colour)
{
    if (!g_GlobeRenderer)
        return 0;
    switch (curve) {
    case kOrbitFromMap: return g_GlobeRenderer->DrawOrbitFromMap(dc, raster, entry, colour);
    case kOrbitInFront: return g_GlobeRenderer->DrawOrbit(dc, raster, entry, colour);
    case kOrbitArcInFront: return g_GlobeRenderer->DrawOrbitWithGap(dc, raster, entry, colour);
    default: return 0;
    }
}

COLORREF OrbitColour(const OrbitEntry& e)
{
    return e.m_record.colour ? COLORREF(e.m_record.colour) : RGB(178, 178, 178);
}

int RedrawOrbitsInFront(CDC* dc, const RasterInfo& raster, const SkyItem& item, const DisplaySettings& s,
                        OrbitMap& orbits, const SkyViewState& view, double r, double p, OrbitTraces* traces)
{
    if (orbits.empty() || !(p > 8.0))
        return 0;
    const double cl = std::cos(double(item.m_lat));
    const Vector3 away = {-(cl * std::cos(double(item.m_lon))), -(cl * std::sin(double(item.m_lon))),
                          -std::sin(double(item.m_lat))};
    const Vector3 P = Vector3Scale(double(item.m_distance) * kAuKm,
                                   Matrix3MulVector(Matrix3FromArray(&view.m_viewMatrix[0][0]), away));
    const bool body = item.m_type == OBJ_BODY && item.m_index >= 0 && item.m_index < kBodyCount;
    const int16_t magnification = body && BodyOption(s.m_bodyMagnified, item.m_index) ? s.m_bodyMagnification[item.m_index] : 1;
    const uint32_t ownKey = uint32_t(item.m_type * 10000 + item.m_index);
    const bool ownInMode3 = body && BodyOption(s.m_bodyDisplayMode, item.m_index) == 3;
    // Only the body's own picture changes what the orbits look like: with the frame's
    // traces the orbits are painted again over its box alone.
    const double reach = p + 2.0;
    const int box[4] = {int(std::floor(std::clamp(item.m_x - reach, -1.0e9, 1.0e9))),
                        int(std::floor(std::clamp(item.m_y - reach, -1.0e9, 1.0e9))),
                        int(std::ceil(std::clamp(item.m_x + reach, -1.0e9, 1.0e9))),
                        int(std::ceil(std::clamp(item.m_y + reach, -1.0e9, 1.0e9)))};
    const bool fromTraces = traces && g_GlobeRenderer && g_SkySceneServices.drawOrbitCurve == DrawOrbitWithRenderer;
    auto trace = fromTraces ? traces->begin() : OrbitTraces::iterator{};
    int drawn = 0;
    for (auto& [key, entry] : orbits) {
        const bool own = key == ownKey && ownInMode3;
        if (own)
            entry.m_drawn = 1;  // the near-body switch, kept for the redraws over nearer bodies
        // The frame's trace of this orbit (the traces hold the map's keys in its order).
        const OrbitTrace* traced = nullptr;
        if (fromTraces) {
            while (trace != traces->end() && trace->first < key)
                ++trace;
            if (trace != traces->end() && trace->first == key)
                traced = &trace->second;
        }
        if (traced && !own && !OrbitTraceMeets(*traced, box))
            continue;  // nothing of it over the body
        OrbitEntry copy = entry;
        copy.m_record.occluderPosition[0] = P.x;
        copy.m_record.occluderPosition[1] = P.y;
        copy.m_record.occluderPosition[2] = P.z;
        copy.m_record.occluderDistance = double(item.m_distance) * kAuKm;
        copy.m_record.centralRadius = r;
        copy.m_record.occluderMultiplier = magnification;
        if (traced && !own) {
            drawn += g_GlobeRenderer->RedrawOrbitInFront(&raster, copy, *traced, box) ? 1 : 0;
            continue;
        }
        drawn += g_SkySceneServices.drawOrbitCurve(own ? kOrbitArcInFront : kOrbitInFront, dc, &raster, &copy, OrbitColour(entry)) ? 1 : 0;
    }
    return drawn;
}

int DrawOrbitMap(CDC* dc, const RasterInfo& raster, OrbitMap& orbits, OrbitTraces* traces)
{
    int count = 0;
    for (auto& [key, entry] : orbits) {
        OrbitEntry drawn = entry;
        drawn.m_drawn = 0;  // the near-body switch starts each frame cleared
        if (traces && g_GlobeRenderer && g_SkySceneServices.drawOrbitCurve == DrawOrbitWithRenderer)
            count += g_GlobeRenderer->DrawOrbitFromMap(dc, &raster, &drawn, OrbitColour(entry), &(*traces)[key]) ? 1 : 0;
        else
            count += g_SkySceneServices.drawOrbitCurve(kOrbitFromMap, dc, &raster, &drawn, OrbitColour(entry)) ? 1 : 0;
        entry = drawn;  // with the ranges the drawer wrote
    }
    return count;
}

namespace {
void DrawItemLabel(CDC* dc, const LabelMap& labels, const SkyItem& item)
{
    if (!item.m_label || !dc)
        return;
    const auto it = labels.find(uint32_t(item.m_label));
    if (it == labels.end())
        return;
    char text[sizeof it->second.text + 1];
    std::memcpy(text, it->second.text, sizeof it->second.text);
    text[sizeof it->second.text] = 0;
    dc->SetTextColor(LabelKindColour(item.m_type, item.m_index));
    dc->TextOut(it->second.x, it->second.y, text, int(std::strlen(text)));
}
}  // namespace

void DrawSolarSystem(CDC* dc, const RasterInfo& raster, SkyItemArray& items, DisplaySettings& s, T_Planets& planets,
                     const LabelMap& labels, const SkyViewState* view, T_Asteroids* asteroids,
                     T_Comets* comets, T_SpaceCraft* spaceCraft)
{
    if (g_TrailCommand == 2) {
        planets.m_trails.FreeAll();
        g_TrailCommand = 0;
    } else if (g_TrailCommand == 1) {
        planets.m_trails.PushNew();
    }
    // What each orbit drew, so it is painted again over the bodies in front of it
    // without being worked out again.
    OrbitTraces traces;
    if (planets.m_orbitMap)
        DrawOrbitMap(dc, raster, *planets.m_orbitMap, &traces);
    if (items.empty())
        return;
    int oldMode = 0;
    if (dc)
        oldMode = dc->SetBkMode(TRANSPARENT);
    const std::vector<BodyDraw> plan =
        PlanBodyDraws(items, s, g_SkyBrightness, planets.m_sunEclipseFactor, view);
    DrawTrailRange(dc, raster, s, planets, view, FLT_MAX, items[0].m_distance);
    // The bodies drawn after all others (the Sun and the Moon in a bright sky) take their
    // labels after that, so that their own discs do not cover them.
    std::vector<bool> drawnLast(items.size(), false);
    for (const BodyDraw& d : plan)
        if (d.atEnd)
            drawnLast[d.item] = true;
    int drawn = 0;
    size_t next = 0;
    for (size_t k = 0; k < items.size(); ++k) {
        SkyItem& item = items[k];
        bool sunPictureDrawn = false, bodyDrawn = false;
        for (; next < plan.size() && !plan[next].atEnd && plan[next].item == k; ++next) {
            if (plan[next].sunPicture)
                sunPictureDrawn = planets.DrawSunPicture(&raster, &item) != 0;
            planets.DrawItem(dc, &item, &raster, &s.m_planetsOn, drawn);
            drawn = 1;
            bodyDrawn = true;
        }
        // A small body drawn as a model hides the orbits behind it as a planet does.
        const unsigned modelsBefore = SmallBodyModelsDrawn();
        // A small body that draws nothing (too faint, too small, off the view) leaves
        // no label standing on empty sky.
        if (item.m_type == OBJ_ASTEROID && asteroids && s.m_asteroidsOn) {
            if (asteroids->DrawItem(dc, &item, &raster, *SettingsBlockView<AsteroidsBlock>(&s.m_asteroidsOn)))
                DrawItemLabel(dc, labels, item);
        }
        if (item.m_type == OBJ_COMET && comets && s.m_cometsOn) {
            if (comets->DrawItem(dc, &item, &raster, *SettingsBlockView<CometsBlock>(&s.m_cometsOn)))
                DrawItemLabel(dc, labels, item);
        }
        if (item.m_type == OBJ_SPACECRAFT && spaceCraft && s.m_spacecraftOn) {
            if (spaceCraft->DrawItem(dc, &item, &raster, &s.m_spacecraftOn))
                DrawItemLabel(dc, labels, item);
        }
        if (SmallBodyModelsDrawn() != modelsBefore)
            bodyDrawn = true;
        if (item.m_type == OBJ_BODY && item.m_index >= 0 && item.m_index < kBodyCount &&
            (PlanetSettings::IsPlanetGroup(item.m_index) ? s.m_planetsOn : s.m_moonsOn)) {
            if (g_TrailCommand == 1 && s.m_bodyTrail[item.m_index])
                planets.m_trails.AddToCurrent(
                    {6, item.m_index, item.m_lon, item.m_lat, item.m_distance});
            if (!drawnLast[k] && !IsUnderObserver(view, item.m_index))
                DrawItemLabel(dc, labels, item);
        }
        if (bodyDrawn && view && planets.m_orbitMap && item.m_visible) {
            // The orbits in front of a large body are drawn again over it.
            double r = double(item.m_diameter) / 2.0, p = item.m_radius;
            if (sunPictureDrawn) {
                const double scaled = double(planets.m_sunPicture.width) * p * 0.027777778;
                if (scaled > 10.0 && p > 0.0) {
                    r *= scaled / p;
                    p = scaled / 2.0;
                }
            }
            RedrawOrbitsInFront(dc, raster, item, s, *planets.m_orbitMap, *view, r, p, &traces);
        }
        const double nearer = k + 1 < items.size() ? items[k + 1].m_distance : -FLT_MAX;
        DrawTrailRange(dc, raster, s, planets, view, item.m_distance, nearer);
    }
    for (; next < plan.size(); ++next) {
        SkyItem& item = items[plan[next].item];
        if (plan[next].sunPicture)
            planets.DrawSunPicture(&raster, &item);
        planets.DrawItem(dc, &item, &raster, &s.m_planetsOn, drawn);
        drawn = 1;
    }
    for (size_t k = 0; k < items.size(); ++k)
        if (drawnLast[k] && !IsUnderObserver(view, items[k].m_index))
            DrawItemLabel(dc, labels, items[k]);
    if (dc)
        dc->SetBkMode(oldMode);
}
