#include "sky/comets.h"
#include "ephemeris/kosmil32.h"
#include "framework/byteorder.h"
#include "framework/calendar.h"
#include "framework/codes.h"
#include "framework/constants.h"
#include "framework/fixedproj.h"
#include "framework/sprite.h"
#include "sky/colourramps.h"
#include "globe/globe.h"
#include "sky/sky.h"
#include "sky/skyframe.h"
#include "sky/smallbody_integration.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kKmDiameterToAuRadius = 0.5 * kKmToAu;
constexpr double kFaintest = 23.3;
constexpr double kYear = 365.25;
constexpr int kIcon = int(SmallBodyDisplayMode::Icon);
constexpr int kArea = int(SmallBodyDisplayMode::Area);
constexpr int kImage = int(SmallBodyDisplayMode::Image);

bool s_reportedElements = false, s_reportedIndex = false, s_reportedDesignations = false;

double Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Elements of a description with the mean motion computed afresh from the size.
OrbitElements ElementsOf(const CometDescription& d, double mu)
{
    const double e = d.e, size = d.size;
    double n;
    if (std::fabs(e - 1.0) < 1e-6)
        n = std::sqrt(mu / (2.0 * size * size * size));
    else if (e >= 0.999999) {
        const double a = size / std::fabs(1.0 - e);
        n = std::sqrt(mu / (a * a * a));
    } else
        n = std::sqrt(mu / (size * size * size));
    return OrbitElementsFromDescription(d.size, d.e, d.i, d.node, d.peri, float(n), d.m0, d.epochDay,
                                        d.epochFraction);
}

}  // namespace

double CometComaRadius(double r, bool doubled)
{
    double c;
    if (r > 12.0)
        c = 1e-8;
    else if (r > 1.0)
        c = (5.329 - 0.44 * r) * 0.001;
    else
        c = (1.171 + 3.361 * r) * 0.001;
    return c * 0.5 * (doubled ? 2.0 : 1.0);
}

double CometTailLength(double r, bool longTail)
{
    return 0.7094 * std::exp(-4.053 * r) * (longTail ? 20.0 : 1.0);
}

bool CometPassesFilters(const SmallBodyElementRecord& rec, const CometsBlock& s)
{
    if (!s.m_cometKinds[std::min<int>(rec.group, 2)])
        return false;
    const double q = rec.e >= 1.0f ? double(rec.size) : (1.0 - double(rec.e)) * double(rec.size);
    if (!(double(s.m_cometPerihelionRange[0]) <= q && q <= double(s.m_cometPerihelionRange[1])))
        return false;
    if (rec.group != kCometElliptic)
        return true;
    // Periods equal to a limit are outside.
    const double period = kRecordMotionDays / double(rec.n);
    return double(s.m_cometPeriodRange[0]) * kYear < period && period < double(s.m_cometPeriodRange[1]) * kYear;
}

T_Comets::~T_Comets() = default;

int16_t T_Comets::LoadCatalogue()
{
    if (!m_loaded) {
        if (!LoadElementRecords("CATALOGS:COM_SPH.DAT", "COM_SPH.DAT", m_elements, s_reportedElements))
            return 0;
        m_knownCount = m_elements.size();
        m_loaded = true;
    }
    if (!m_indexLoaded) {
        std::vector<uint8_t> bytes;
        std::string why;
        if (!ReadCatalogueBytes("INDEX:FCOMNAM.IDX", bytes) ||
            !ValidateCometNameIndex(bytes.data(), bytes.size(), long(m_knownCount), &why)) {
            ReportCatalogueProblemOnce(("'FCOMNAM.IDX': " + (why.empty() ? std::string("file not found") : why)).c_str(),
                                       s_reportedIndex);
            return 0;
        }
        RecordReader in(bytes.data(), bytes.size());
        m_entries.resize(bytes.size() / kCometNameEntrySize);
        uint8_t raw[kCometNameEntrySize];
        for (CometNameEntry& e : m_entries) {
            if (!in.ReadBytes(raw, sizeof raw))
                return 0;
            DecodeCometNameEntry(raw, e);
        }
        std::sort(m_entries.begin(), m_entries.end(),
                  [](const CometNameEntry& a, const CometNameEntry& b) { return a.first < b.first; });
        std::vector<uint8_t> names;
        if (!ReadCatalogueBytes("CATALOGS:COM_DIDX.DAT", names) ||
            names.size() != m_knownCount * kCometDesignationSize) {
            ReportCatalogueProblemOnce("'COM_DIDX.DAT': missing or not one designation per element set",
                                       s_reportedDesignations);
            return 0;
        }
        m_designations.assign(names.begin(), names.end());
        for (size_t k = 0; k < m_knownCount; ++k)
            m_designations[k * kCometDesignationSize + kCometDesignationSize - 1] = '\0';
        m_indexLoaded = true;
    }
    return 1;
}

void T_Comets::FreeCatalogue()
{
    m_elements.clear();
    m_elements.shrink_to_fit();
    m_loaded = false;
}

const char* T_Comets::Designation(size_t set) const
{
    return set < m_designations.size() / kCometDesignationSize ? &m_designations[set * kCometDesignationSize] : "";
}

const CometNameEntry* T_Comets::EntryOf(int set) const
{
    auto it = std::upper_bound(m_entries.begin(), m_entries.end(), set,
                               [](int s, const CometNameEntry& e) { return s < e.first; });
    if (it == m_entries.begin())
        return nullptr;
    --it;
    return set >= it->first && set <= it->last ? &*it : nullptr;
}

int16_t T_Comets::ChooseElementSet(int16_t* set, int16_t* last)
{
    if (!set || !LoadCatalogue())
        return set ? 0 : 1;
    const CometNameEntry* e = EntryOf(*set);
    if (!e || size_t(e->last) >= m_elements.size())
        return 1;
    const SkyViewState* view = g_pSkyViewState;
    const double t = view ? double(view->m_jd) + view->m_dayFraction : 2451545.0;
    int best = e->first;
    double bestGap = HUGE_VAL;
    for (int k = e->first; k <= e->last; ++k) {
        const SmallBodyElementRecord& r = m_elements[size_t(k)];
        const double gap = std::fabs(t - (double(r.epochDay) + r.epochFraction));
        if (gap < bestGap) {
            bestGap = gap;
            best = k;
        }
    }
    *set = int16_t(best);
    if (last)
        *last = e->last;
    m_first = e->first;
    m_last = e->last;
    std::memcpy(m_currentName, e->name, sizeof m_currentName);
    return 1;
}

int16_t T_Comets::GetDescription(int32_t id, CometDescription* out)
{
    if (!out || id < 0)
        return 0;
    if (m_knownCount == 0) {
        LoadCatalogue();
        if (!m_elements.empty())
            FreeCatalogue();
    }
    if (size_t(id) >= m_knownCount)
        return 0;
    uint8_t raw[kCometDescriptionSize];
    const int read = ReadCatalogueRecord("CATALOGS:COM_DESC.DAT", size_t(id), sizeof raw, raw);
    if (read < 0)
        ReportCatalogueProblemOnce("'COM_DESC.DAT': file not found", m_reportedDescription);
    if (read != 1)
        return 0;
    DecodeCometDescription(raw, *out);
    m_validStart = 0.0;
    m_validEnd = 5373484.0;
    return 1;
}

bool T_Comets::SelectedAndIntegrated(int32_t id) const
{
    return m_block && m_block->m_showSelectedComet && m_block->m_cometPreciseOrbit &&
           m_block->m_selectedComet.GetId() == id && Record();
}

int16_t T_Comets::SelectForIntegration(int32_t id)
{
    return SelectSmallBodyForIntegration(
        Record(), kIntegrationComet, id, [this](int32_t k, CometDescription* d) { return GetDescription(k, d); },
        [](const CometDescription& d) { return ElementsOf(d, GetPlanetGravity(10)); }, m_eclToEqu, m_held, m_heldId,
        m_integratedId);
}

int16_t T_Comets::IntegratePosition(int32_t id, int32_t jd, double dayFraction, double position[3],
                                    double velocity[3])
{
    if (SelectedAndIntegrated(id))
        return IntegratedSmallBodyPosition(
            Record(), m_integratedId, id, [this](int32_t k) { return SelectForIntegration(k); }, jd, dayFraction,
            position, velocity);
    CometDescription local;
    const CometDescription* d = &m_held;
    if (id != m_heldId) {
        if (!GetDescription(id, &local))
            return 0;
        d = &local;
        if (m_block && m_block->m_selectedComet.GetId() == id) {
            m_held = local;
            m_heldId = id;
            d = &m_held;
        }
    }
    PositionFromEclipticElements(ElementsOf(*d, GetPlanetGravity(10)), m_eclToEqu, jd, dayFraction, position,
                                 velocity);
    return 1;
}

int16_t T_Comets::LimitTimeStep(const CometsBlock& s, int32_t* jd, double* dayFraction, double* timeStep,
                                int16_t* activity)
{
    if (!jd || !dayFraction || !timeStep || !activity)
        return 0;
    int16_t finished = 0;
    double t = double(*jd) + *dayFraction;
    const double step = *timeStep;
    if (*activity > 0 && t + step >= m_validEnd) {
        if (std::fabs(t - m_validEnd) < 1e-5) {
            *activity = 0;
            finished = 1;
        } else {
            t = m_validEnd - step;
        }
    } else if (*activity < 0 && t - step < m_validStart) {
        if (std::fabs(t - m_validStart) < 1e-5) {
            *activity = 0;
            finished = 1;
        } else {
            t = m_validStart + step;
        }
    }
    *jd = int32_t(std::floor(t));
    *dayFraction = t - std::floor(t);
    if (Record() && s.m_cometsOn && s.m_showSelectedComet && s.m_cometPreciseOrbit && s.m_cometIntegratorStep)
        *timeStep = RecordStep(Record());
    return finished;
}

void T_Comets::Draw(const RasterInfo* raster, const CometsBlock& s, SkyItemArray* items)
{
    SkyViewState* view = g_pSkyViewState;
    if (!view)
        return;
    m_block = &s;
    if (!LoadCatalogue() || m_elements.empty())
        return;
    const bool anyKind = s.m_cometKinds[0] || s.m_cometKinds[1] || s.m_cometKinds[2];
    if (!s.m_showSelectedComet && !anyKind)
        return;
    const int32_t selectedJ =
        s.m_showSelectedComet && s.m_selectedComet.m_kind == 0 ? int32_t(s.m_selectedComet.m_index) : -1;
    int begin = 0, end = int(m_elements.size());
    if (!anyKind) {
        // Only the selected comet; a user comet is not kept by this layer.
        if (selectedJ < 0 || size_t(selectedJ) >= m_elements.size())
            return;
        begin = selectedJ;
        end = selectedJ + 1;
    }
    const double* observer = view->m_observerState;
    const double* observerVelocity = view->m_observerState + 3;
    const Matrix3 viewMatrix = Matrix3FromArray(&view->m_viewMatrix[0][0]);
    const int width = raster ? raster->width : view->m_screenSize[0];
    const int height = raster ? raster->height : view->m_screenSize[1];
    const int labelKind = s.m_cometLabels % 10 + 10;

    const void* savedSource = nullptr;
    int32_t savedCount = -1;
    if (m_space) {
        savedSource = m_space->labelSource;
        savedCount = m_space->labelSourceCount;
    }
    for (int set = begin; set < end;) {
        int16_t s16 = int16_t(set), last = int16_t(set);
        m_first = m_last = int16_t(set);
        int next = set + 1;
        if (m_elements[size_t(set)].group == kCometElliptic) {
            ChooseElementSet(&s16, &last);
            next = std::max(int(last) + 1, set + 1);
        } else if (const CometNameEntry* e = EntryOf(set)) {
            std::memcpy(m_currentName, e->name, sizeof m_currentName);
        }
        int index = s16;
        set = next;
        if (size_t(index) >= m_elements.size())
            continue;
        const SmallBodyElementRecord rec = m_elements[size_t(index)];
        const double q = rec.e >= 1.0f ? double(rec.size) : (1.0 - double(rec.e)) * double(rec.size);
        bool labelWanted = q <= double(s.m_cometLabelPerihelion) && s.m_cometLabels >= 10;
        int mode = s.m_cometDisplayMode;
        const bool isSelected = selectedJ >= m_first && selectedJ <= m_last;
        double p[3], v[3];
        if (isSelected) {
            mode = s.m_selectedCometMode;
            labelWanted = s.m_selectedCometLabel != 0;
            if (s.m_cometPreciseOrbit)
                index = selectedJ;
            if (!IntegratePosition(index, view->m_jd, view->m_dayFraction, p, v))
                continue;
        } else {
            if (!CometPassesFilters(rec, s))
                continue;
            PositionFromFastElements(view->m_jd, view->m_dayFraction, rec, p, v);
        }
        const double r = Length(p);
        double rel[3] = {p[0] - observer[0], p[1] - observer[1], p[2] - observer[2]};
        const double relV[3] = {v[0] - observerVelocity[0], v[1] - observerVelocity[1], v[2] - observerVelocity[2]};
        ApplyLightTime(rel, relV);
        const double delta = Length(rel);
        if (!(delta > 0.0))
            continue;
        double lon = 0.0, lat = 0.0;
        AnglesFromVector(rel[0], rel[1], rel[2], lon, lat);
        double radius = -1.0, magnitude = MagnitudeFromClass(rec.magnitudeClass);
        Vector3 dir{rel[0] / delta, rel[1] / delta, rel[2] / delta};
        if (mode == kImage) {
            const double coma = CometComaRadius(r, rec.word == kGreatCometSet);
            const double t = coma / delta;
            if (t > view->m_fieldOfView * 0.001)
                radius = std::asin(std::min(t, 1.0)) * view->m_projectionScale;
            else
                radius = ProjectedRadius(kKmDiameterToAuRadius, delta, view->m_projectionScale);
            magnitude = std::min(magnitude + 5.0 * std::log10(delta * r), kFaintest);
        } else if (mode == kArea) {
            radius = ProjectedRadius(kKmDiameterToAuRadius, delta, view->m_projectionScale);
        }
        ProjPointD screen{0, 0};
        const double margin = std::max(radius, 0.0) + 8.0;
        const bool inView = ProjectDirection(dir, viewMatrix, *view, screen) != 0 && screen.x > -margin &&
                            screen.y > -margin && screen.x < width + margin && screen.y < height + margin;
        const bool keepPath = isSelected && s.m_selectedCometPath;
        SkyItem item;
        item.m_type = OBJ_COMET;
        item.m_index = keepPath ? selectedJ : index;
        item.m_lon = float(lon);
        item.m_lat = float(lat);
        item.m_distance = float(delta);
        item.m_diameter = 1.0f;
        item.m_magnitude = float(magnitude);
        item.m_x = screen.x;
        item.m_y = screen.y;
        item.m_radius = float(radius);
        if (inView) {
            if (labelWanted && m_space) {
                uint32_t number = 0;
                int placed;
                if (labelKind == 10) {
                    m_space->labelSource = m_currentName;
                    m_space->labelSourceCount = 1;
                    placed = int(PlaceLabel(*m_space, 10, 0, int(screen.x), int(screen.y), OBJ_COMET, number));
                } else {
                    m_space->labelSource = m_designations.data();
                    m_space->labelSourceCount = int32_t(m_designations.size() / kCometDesignationSize);
                    placed = int(PlaceLabel(*m_space, labelKind, index, int(screen.x), int(screen.y), OBJ_COMET,
                                            number));
                }
                if (placed)
                    item.m_label = int32_t(number);
            }
            item.m_visible = 1;
            item.m_name = m_currentName;
            if (items)
                items->push_back(std::move(item));
        } else if (keepPath && items) {
            item.m_visible = 0;
            items->push_back(std::move(item));
        }
    }
    if (m_space) {
        m_space->labelSource = savedSource;
        m_space->labelSourceCount = savedCount;
    }
}

int16_t T_Comets::DrawItem(CDC*, SkyItem* item, const RasterInfo* raster, const CometsBlock& s)
{
    SkyViewState* view = g_pSkyViewState;
    m_block = &s;
    if (!item || !item->m_visible || !raster || !view)
        return 0;
    const bool isSelected = s.m_showSelectedComet && s.m_selectedComet.GetId() == item->m_index;
    const int mode = isSelected ? s.m_selectedCometMode : s.m_cometDisplayMode;
    COLORREF colour = isSelected ? (s.m_cometPreciseOrbit ? RGB(255, 0, 0) : RGB(0, 0, 255)) : RGB(153, 255, 255);
    const int x = int(std::clamp(item->m_x, -2.0e9, 2.0e9));
    const int y = int(std::clamp(item->m_y, -2.0e9, 2.0e9));
    double hit = item->m_radius;
    int16_t drew = 1;
    if (mode == kIcon) {
        if (raster->pixels && g_ASSprite.FrameCount() > 1) {
            SetSpriteColour(GetRValue(colour), GetGValue(colour), GetBValue(colour));
            g_ASSprite.DrawSolid(x, y, 1);
        } else {
            FillRasterDisc(*raster, x, y, 1.5, colour);
        }
        hit = 4.0;
    } else if (mode == kArea) {
        if (item->m_radius >= 4.0)
            FillRasterDisc(*raster, x, y, item->m_radius, RGB(200, 200, 200));
        else
            hit = 4.0;
    } else if (mode == kImage) {
        // From the comet towards the Sun: s = -(observer to comet) - observer.
        const double cl = std::cos(double(item->m_lat));
        const double delta = item->m_distance;
        const double v[3] = {delta * cl * std::cos(double(item->m_lon)), delta * cl * std::sin(double(item->m_lon)),
                             delta * std::sin(double(item->m_lat))};
        const double* o = view->m_observerState;
        const double sun[3] = {-v[0] - o[0], -v[1] - o[1], -v[2] - o[2]};
        const double r = Length(sun);
        const double L = CometTailLength(r, item->m_index == kGreatCometSet);
        const double fov = view->m_fieldOfView;
        if (r > 0.0 && (L / delta > 0.01 * fov || item->m_radius > 0.01 * fov)) {
            // The tail's tip, L AU beyond the comet away from the Sun, on the screen.
            const double tip[3] = {v[0] - sun[0] / r * L, v[1] - sun[1] / r * L, v[2] - sun[2] / r * L};
            const double tl = Length(tip);
            Vector3 tipDir{tip[0] / tl, tip[1] / tl, tip[2] / tl};
            ProjPointD tipScreen{double(x), double(y)};
            const bool tipShown =
                ProjectDirection(tipDir, Matrix3FromArray(&view->m_viewMatrix[0][0]), *view, tipScreen) != 0;
            const double length = tipShown ? std::hypot(tipScreen.x - x, tipScreen.y - y) : 0.0;
            const double head = std::max(1.0, double(item->m_radius));
            if (length > 5.0 || head > 5.0) {
                // The tail fades and widens from the head to the tip.
                const int steps = int(std::min(length, 4000.0));
                for (int k = steps; k > 0; --k) {
                    const double f = double(k) / std::max(1, steps);
                    const int grey = int(200 * (1.0 - f) + 30);
                    FillRasterDisc(*raster, x + (tipScreen.x - x) * f, y + (tipScreen.y - y) * f,
                                   std::max(0.5, head * (0.4 + 1.2 * f)), RGB(grey, grey, grey));
                }
                FillRasterDisc(*raster, x, y, head, RGB(235, 235, 225));
                hit = item->m_radius;
            } else {
                FillRasterDisc(*raster, x, y, 1.0, RGB(220, 220, 220));
                hit = 4.0;
            }
        } else if ((int(g_LimitingMagnitudeCode) - 20) * 0.1 > item->m_magnitude) {
            const double m = std::max(double(item->m_magnitude), -2.0);
            if (raster->pixels && g_PLSprite.FrameCount() > 0) {
                SpriteDescriptor desc{};
                desc.sizeMode = 2;
                SpriteIndexFromMagnitude(desc, uint8_t(std::min(255.0, (m + 2.0) * 10.0)), 60);
                g_PLSprite.Draw(x, y, desc);
            } else {
                FillRasterDisc(*raster, x, y, std::max(0.5, std::min(3.0, 3.0 - 0.25 * m)), RGB(220, 220, 220));
            }
            hit = 4.0;
        } else {
            drew = 0;
        }
    }
    const double cx = raster->width / 2, cy = raster->height / 2;
    const double dx = item->m_x - cx, dy = item->m_y - cy, h = std::max(hit, 4.0);
    if (dx * dx + dy * dy < h * h) {
        view->m_frameObjectRef[0] = OBJ_COMET;
        view->m_frameObjectRef[1] = item->m_index;
    }
    return drew;
}
