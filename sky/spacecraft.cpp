#include "sky/spacecraft.h"
#include "platform/core_regularfile.h"
#include "res/resids.h"
#include "sky/smallbody_model.h"
#include "ephemeris/kosmil32.h"
#include "ephemeris/kosmil32_integr.h"
#include "framework/bodyframe.h"
#include "framework/byteorder.h"
#include "framework/calendar.h"
#include "framework/codes.h"
#include "framework/constants.h"
#include "framework/fixedproj.h"
#include "framework/fw.h"
#include "framework/sprite.h"
#include "globe/globe.h"
#include "globe/globe_records.h"
#include "platform/afxwin.h"
#include "sky/colourramps.h"
#include "sky/orbits.h"
#include "sky/planets.h"
#include "sky/sky.h"
#include "sky/skyframe.h"
#include "sky/smallbody_file.h"
#include "sky/smallbody_integration.h"
#include "sky/usercatalog.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr double kCraftRadiusAu = 3.342293487321814e-11;  // 5 m
constexpr double kFaintest = 23.3;
constexpr double kSegmentEdge = 1e-5;                     // days
constexpr unsigned kTimeIntervalFinished = IDS_TIME_INTERVAL_FINISHED;
constexpr int kIcon = int(SmallBodyDisplayMode::Icon);
constexpr int kModel = int(SmallBodyDisplayMode::Area);
constexpr int kImage = int(SmallBodyDisplayMode::Image);

T_SpaceCraft* s_referenceLayer = nullptr;
// A missing catalogue file is told once on the error stream; a frame shows no box.
bool s_reportedMissions = false, s_reportedSegments = false;

void ShowStringBox(unsigned id) { AfxMessageBox(id, MB_OK); }

double Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void Rotate(const Matrix3& m, double v[3])
{
    const Vector3 r = Matrix3MulVector(m, {v[0], v[1], v[2]});
    v[0] = r.x, v[1] = r.y, v[2] = r.z;
}

// The heliocentric state of a central body given by its library code (1-9 the
// planets, 10 the Moon, which the library gives from the Earth); zero for the Sun.
void CentralState(int code, int32_t jd, double fraction, double position[3], double velocity[3])
{
    for (int k = 0; k < 3; ++k)
        position[k] = velocity[k] = 0.0;
    if (code <= 0)
        return;
    PlanetEphemeris(jd, fraction, code, 2, position, velocity);
    if (code == 10) {
        double earth[3], earthVelocity[3];
        PlanetEphemeris(jd, fraction, 3, 2, earth, earthVelocity);
        for (int k = 0; k < 3; ++k) {
            position[k] += earth[k];
            velocity[k] += earthVelocity[k];
        }
    }
}

bool Finite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

int SpacecraftReference(int32_t& type, int32_t& index)
{
    if (!s_referenceLayer)
        return 0;
    const int16_t body = s_referenceLayer->GetReferenceBody();
    if (body < 0)
        return 0;
    type = OBJ_BODY;
    index = body;
    return 1;
}

}  // namespace

void (*T_SpaceCraft::s_showMessage)(unsigned id) = ShowStringBox;
void (*T_SpaceCraft::s_closeObjectInfo)() = nullptr;

bool SpacecraftElements(const SpacecraftDescription& d, OrbitElements& el, double& mu, Matrix3& toEquator)
{
    mu = GetPlanetGravity(d.centralBody);
    const double e = d.e;
    if (!(mu > 0.0) || !Finite({d.distance, e, d.i, d.node, d.peri, d.anomaly, d.epochFraction}) || e < 0.0)
        return false;
    const double u = d.angleUnit == 0 ? kDegToRadRounded : 1.0;
    el.i = d.i * u;
    el.node = d.node * u;
    el.peri = d.peri * u;
    double size = d.distance;
    if (d.distanceCode == 1 && e < 0.9999999999)
        size = size / (1.0 - e);
    else if (d.distanceCode != 1 && e > 1.0000000001)
        size = size * (1.0 - e);
    if (!(size > 0.0))
        return false;
    double n;
    if (std::fabs(e - 1.0) < 1e-10)
        n = std::sqrt(mu / (2.0 * size * size * size));
    else if (e >= 0.9999999999) {
        const double a = size / std::fabs(1.0 - e);
        n = std::sqrt(mu / (a * a * a));
    } else
        n = std::sqrt(mu / (size * size * size));
    // The anomaly field: 0 the time of pericentre, 1 the mean anomaly, 2 the true anomaly
    // (both in the angle unit), 3 the time of the ascending node, where the true anomaly is
    // minus the pericentre's argument; any other code a mean anomaly in radians.
    const double epoch = double(d.epochDay) + d.epochFraction;
    double m = d.anomaly;
    if (d.anomalyCode == 0)
        m = (epoch - d.anomaly) * n;
    else if (d.anomalyCode == 1)
        m = d.anomaly * u;
    else if (d.anomalyCode == 2)
        m = AnomalyOfTrueAnomaly(e, d.anomaly * u);
    else if (d.anomalyCode == 3)
        m = AnomalyOfTrueAnomaly(e, -el.peri) + (epoch - d.anomaly) * n;
    // A hyperbola never reaches a true anomaly beyond its asymptotes: such an angle stays
    // the mean anomaly and such a time the pericentre's, so that the craft keeps a place.
    if (!std::isfinite(m))
        m = d.anomalyCode == 2 ? d.anomaly * u : (epoch - d.anomaly) * n;
    if ((d.anomalyCode == 0 || d.anomalyCode == 3) && e < 0.9999999999) {
        m = std::fmod(m, kTwoPiRounded);
        if (m < 0.0)
            m += kTwoPiRounded;
    }
    el.size = size;
    el.e = e;
    el.n = n;
    el.m0 = m;
    el.epochDay = d.epochDay;
    el.epochFraction = d.epochFraction;

    double equinox;
    if (!EquinoxOfCode(d.equinoxCode, equinox))
        return false;
    const double whole = std::floor(equinox);
    const int32_t day = int32_t(whole);
    const double fraction = equinox - whole;
    double p[9];
    switch (d.basePlane) {
    case 0: {
        // The mean ecliptic of the equinox, turned to its mean equator, then precessed.
        reduction_matrix(0, 3, day, fraction, kEquinoxJ2000Day, 0.0, nullptr, p, nullptr, nullptr, nullptr, nullptr,
                         nullptr);
        double obliquity = 0.0, e9[9];
        nutation(day, fraction, nullptr, &obliquity, nullptr, nullptr);
        EquatorToEcliptical(obliquity, e9);
        toEquator = Matrix3Mul(Matrix3FromArray(p), Matrix3Transpose(Matrix3FromArray(e9)));
        return true;
    }
    case 1:
        reduction_matrix(0, 3, day, fraction, kEquinoxJ2000Day, 0.0, nullptr, p, nullptr, nullptr, nullptr, nullptr,
                         nullptr);
        toEquator = Matrix3FromArray(p);
        return true;
    case 2: {
        reduction_matrix(0, d.centralBody + 1, day, fraction, kEquinoxJ2000Day, 0.0, nullptr, p, nullptr, nullptr,
                         nullptr, nullptr, nullptr);
        Matrix3 body;
        BodyFrameMatrix(0, d.centralBody + 1, day, fraction, body);
        toEquator = Matrix3Mul(Matrix3FromArray(p), body);
        return true;
    }
    default:
        return false;
    }
}

SegmentStep LimitSpacecraftTime(double from, double to, bool hasPrevious, bool hasNext, double step,
                                int16_t activity, double& t)
{
    if (activity > 0 && t + step >= to) {
        if (std::fabs(t - to) >= kSegmentEdge) {
            t = to - step;
            return SegmentStep::Clamped;
        }
        if (!hasNext)
            return SegmentStep::Finished;
        t = to - step;
        return SegmentStep::Next;
    }
    if (activity < 0 && t - step < from) {
        if (std::fabs(t - from) >= kSegmentEdge) {
            t = from + step;
            return SegmentStep::Clamped;
        }
        if (!hasPrevious)
            return SegmentStep::Finished;
        t = from + step;
        return SegmentStep::Previous;
    }
    return SegmentStep::None;
}

T_SpaceCraft::T_SpaceCraft() : m_frame(Matrix3Identity()) {}

T_SpaceCraft::~T_SpaceCraft()
{
    CloseUserFile();
    if (s_referenceLayer == this) {
        s_referenceLayer = nullptr;
        SetSpacecraftReferenceSource(nullptr);
        RegisterObjectNameSource(OBJ_SPACECRAFT, nullptr);
    }
}

void T_SpaceCraft::Init(OrbitMap* orbits, SearchSpace* space, void* integration)
{
    T_SmallBodyLayer::Init(orbits, space, integration);
    if (Record())
        Record()->m_restart = 1;
    m_heldId = -1;
    m_integratedId = -1;
    s_referenceLayer = this;
    SetSpacecraftReferenceSource(&SpacecraftReference);
    RegisterObjectNameSource(OBJ_SPACECRAFT, this);
}

int T_SpaceCraft::GetName(int32_t, char* buffer, size_t size)
{
    char name[sizeof m_held.name];
    if (!buffer || !size || !GetCurrentName(name))
        return 0;
    std::snprintf(buffer, size, "%s", name);
    return 1;
}

void T_SpaceCraft::ForgetSelection()
{
    m_heldId = -1;
    m_integratedId = -1;
    m_elementsValid = false;
    T_SmallBodyLayer::ForgetSelection();
}

int16_t T_SpaceCraft::CloseUserFile()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_fileIsUser = false;
    return 1;
}

int16_t T_SpaceCraft::GetReferenceBody() const { return m_heldId == -1 ? int16_t(-1) : int16_t(m_held.centralBody); }

int16_t T_SpaceCraft::GetCurrentName(char* buffer) const
{
    if (m_heldId == -1 || !buffer)
        return 0;
    std::memcpy(buffer, m_held.name, sizeof m_held.name);
    buffer[sizeof m_held.name - 1] = 0;
    return 1;
}

int16_t T_SpaceCraft::SegmentIndex() const
{
    const SpacecraftBlock* s = Block();
    return s ? s->m_selectedSpacecraftIndex : int16_t(0);
}

bool T_SpaceCraft::ReadBuiltIn(int32_t id, int16_t segment, SpacecraftDescription* out)
{
    if (id < 0 || segment < 0)
        return false;
    if (!m_file || m_fileIsUser) {
        CloseUserFile();
        m_file = NXOpenRegularStream(FW_ResolveMediaPath("Catalogs:UO_Desc.dat"), "rb");
        if (!m_file) {
            ReportCatalogueProblemOnce("'UO_Desc.dat'\nCan't open file", s_reportedMissions);
            return false;
        }
    }
    // The record must lie wholly inside the file.
    if (std::fseek(m_file, 0, SEEK_END) != 0)
        return false;
    const long length = std::ftell(m_file);
    if (length < 0 || uint64_t(id) + 1 > uint64_t(length) / kSpacecraftMissionRecordSize)
        return false;
    uint8_t mission[kSpacecraftMissionRecordSize];
    if (std::fseek(m_file, long(id) * long(kSpacecraftMissionRecordSize), SEEK_SET) != 0 ||
        std::fread(mission, 1, sizeof mission, m_file) != sizeof mission)
        return false;
    const int16_t k = MissionOfRecord(mission);
    if (k < 0)
        return false;

    bool found = false;
    const std::vector<uint8_t> bytes = ReadWholeFile(FW_ResolveMediaPath("Catalogs:UOO_Desc.dat"), found);
    if (!found)
        ReportCatalogueProblemOnce("'UOO_Desc.dat'\nCan't open file", s_reportedSegments);
    const size_t count = bytes.size() / kTrajectorySegmentRecordSize;
    for (size_t i = 0; i < count; ++i) {
        if (MissionOfSegment(&bytes[i * kTrajectorySegmentRecordSize]) != k)
            continue;
        // Segment s of the mission is the record s places after its first; it must
        // exist and belong to the same mission.
        const size_t j = i + size_t(segment);
        if (j >= count || MissionOfSegment(&bytes[j * kTrajectorySegmentRecordSize]) != k)
            return false;
        TrajectorySegment seg;
        DecodeTrajectorySegment(&bytes[j * kTrajectorySegmentRecordSize], seg);
        DescriptionFromSegment(seg, *out);
        m_fileIsUser = false;
        return true;
    }
    return false;
}

bool T_SpaceCraft::ReadUser(int32_t id, SpacecraftDescription* out)
{
    if (!m_file || !m_fileIsUser) {
        CloseUserFile();
        const std::string path = m_userFile.empty() ? UserCatalogFilePath("user_Spacecraft.ctl") : m_userFile;
        m_file = NXOpenRegularStream(path.c_str(), "rb");
        if (!m_file)
            return false;
        m_fileIsUser = true;
    }
    const int32_t wanted = int32_t(uint32_t(id) & ~USER_OBJECT_FLAG);
    long length = -1;
    if (std::fseek(m_file, 0, SEEK_END) == 0)
        length = std::ftell(m_file);
    const long count = length >= 4 ? (length - 4) / long(kSpacecraftDescriptionSize) : 0;
    SpacecraftDescription record;
    for (long k = 0; k < count; ++k) {
        if (std::fseek(m_file, 4 + k * long(kSpacecraftDescriptionSize), SEEK_SET) != 0 ||
            std::fread(&record, 1, sizeof record, m_file) != sizeof record)
            break;
        if (record.id == wanted) {
            record.name[sizeof record.name - 1] = 0;
            *out = record;
            return true;
        }
    }
    if (s_closeObjectInfo)
        s_closeObjectInfo();
    return false;
}

int16_t T_SpaceCraft::GetDescription(int32_t id, SpacecraftDescription* out)
{
    if (!out)
        return 0;
    const int16_t segment = SegmentIndex();
    if (segment < 0)
        return 0;
    return (id < 0 ? ReadUser(id, out) : ReadBuiltIn(id, segment, out)) ? 1 : 0;
}

bool T_SpaceCraft::Hold(int32_t id)
{
    SpacecraftDescription d;
    m_elementsValid = false;
    if (!GetDescription(id, &d))
        return false;
    m_held = d;
    m_heldId = id;
    m_user = id < 0;
    m_segment = SegmentIndex();
    m_elementsValid = SpacecraftElements(m_held, m_elements, m_mu, m_frame);
    return m_elementsValid;
}

int16_t T_SpaceCraft::SelectForIntegration(int32_t id, int16_t twoBody)
{
    IntegrationRecord* r = Record();
    if (!r)
        return 0;
    r->m_restart = 1;
    m_integratedId = -1;
    if (!Hold(id)) {
        r->m_kind = kIntegrationNone;
        return 0;
    }
    m_integratedId = id;
    m_integratedUser = m_user;
    m_integratedSegment = m_segment;
    const SpacecraftDescription& d = m_held;

    int16_t kind = d.kind;
    int16_t code = d.centralBody == 10 ? int16_t(0) : int16_t(d.centralBody + 1);
    double mu = m_mu;
    double p[3], v[3];
    PositionFromElements(2, mu, m_elements.epochDay, m_elements.epochFraction, m_elements, p, v);
    Rotate(m_frame, p);
    Rotate(m_frame, v);
    if (m_elements.e > 0.99995 && code != 0) {
        // An escape from a planet is followed about the Sun.
        double cp[3], cv[3];
        CentralState(code, m_elements.epochDay, m_elements.epochFraction, cp, cv);
        for (int k = 0; k < 3; ++k) {
            p[k] += cp[k];
            v[k] += cv[k];
        }
        code = 0;
        mu = GetPlanetGravity(10);
        kind = kIntegrationAboutSun;
    }
    r->m_kind = kind;
    r->m_startDay = m_elements.epochDay;
    r->m_startFraction = m_elements.epochFraction;
    r->m_targetDay = m_elements.epochDay;
    r->m_targetFraction = m_elements.epochFraction;
    r->m_centralBody = code;
    r->m_mu = mu;
    std::memcpy(r->m_startPosition, p, sizeof p);
    std::memcpy(r->m_startVelocity, v, sizeof v);
    r->m_step = 0.25 * Length(v) * Length(p) * Length(p) / mu;
    r->m_optionA = d.optionA;
    r->m_optionB = 0;
    r->m_optionC = d.optionC;
    r->m_optionD = d.optionD;
    r->m_optionE = d.optionE;
    r->m_optionF = r->m_optionFCopy = d.optionF;
    r->m_optionG = d.optionG;
    r->m_optionH = d.optionH;
    r->m_optionI = d.optionI;
    r->m_optionJ = d.optionJ;
    r->m_optionK = d.optionK;
    int16_t switches[46] = {};
    for (int b = 0; b <= 10; ++b)
        switches[b] = d.perturbers[b];
    if (code != 0)
        switches[code - 1] = 0;
    else
        switches[10] = 0;
    if (twoBody) {
        r->m_optionA = r->m_optionF = r->m_optionFCopy = r->m_optionI = r->m_optionK = 0;
        std::fill(std::begin(switches), std::end(switches), int16_t(0));
    }
    std::memcpy(r->m_perturbers, switches, sizeof switches);
    r->m_anyPerturber = std::any_of(std::begin(switches), std::end(switches), [](int16_t s) { return s != 0; });
    r->m_stepProc = &SmallBodyIntegrationStep;
    if (!FillIntegrationData(r)) {
        r->m_kind = kIntegrationNone;
        m_integratedId = -1;
        return 0;
    }
    return 1;
}

int16_t T_SpaceCraft::IntegratePosition(int32_t id, int32_t jd, double dayFraction, double position[3],
                                        double velocity[3], double centralPosition[3], double centralVelocity[3])
{
    const SpacecraftBlock* s = Block();
    const int16_t segment = SegmentIndex();
    const bool user = id < 0;
    double p[3], v[3], cp[3], cv[3];
    if (s && s->m_spacecraftPreciseOrbit) {
        IntegrationRecord* r = Record();
        if (!r)
            return 0;
        if ((m_integratedId != id || m_integratedUser != user || m_integratedSegment != segment || r->m_restart) &&
            !SelectForIntegration(id, 0))
            return 0;
        // The integration runs to the time asked for (which need not be the view's); in a
        // frame it does the frame's share and goes on at the next one.
        if (!AdvanceSelectedSmallBody(r, jd, dayFraction, p, v))
            return 0;
        CentralState(r->m_centralBody, jd, dayFraction, cp, cv);
    } else {
        if ((id != m_heldId || user != m_user || segment != m_segment || !m_elementsValid) && !Hold(id))
            return 0;
        PositionFromElements(2, m_mu, jd, dayFraction, m_elements, p, v);
        Rotate(m_frame, p);
        Rotate(m_frame, v);
        CentralState(m_held.centralBody == 10 ? 0 : m_held.centralBody + 1, jd, dayFraction, cp, cv);
    }
    for (int k = 0; k < 3; ++k) {
        position[k] = p[k] + cp[k];
        velocity[k] = v[k] + cv[k];
        if (centralPosition)
            centralPosition[k] = cp[k];
        if (centralVelocity)
            centralVelocity[k] = cv[k];
    }
    return 1;
}

int16_t T_SpaceCraft::LimitTimeStep(SpacecraftBlock& s, int32_t* jd, double* dayFraction, double* timeStep,
                                    int16_t* timeActivity)
{
    if (!jd || !dayFraction || !timeStep || !timeActivity)
        return 0;
    const int32_t id = s.m_selectedSpacecraft.GetId();
    if (s.m_selectedSpacecraftIndex < 0 || s.m_selectedSpacecraft.m_index == -1)
        return 0;
    // The interval is that of the current segment, read again when it changed. The
    // settings given are read for it; the layer keeps the ones it draws with.
    if (id != m_heldId || (id < 0) != m_user || s.m_selectedSpacecraftIndex != m_segment) {
        const void* kept = m_settings;
        m_settings = &s.m_spacecraftOn;
        SpacecraftDescription d;
        const bool read = GetDescription(id, &d) != 0;
        if (read)
            Hold(id);
        m_settings = kept;
        if (!read)
            return 0;
    }
    double t = double(*jd) + *dayFraction;
    const SegmentStep what = LimitSpacecraftTime(m_held.validFrom, m_held.validTo, m_held.hasPrevious != 0,
                                                 m_held.hasNext != 0, *timeStep, *timeActivity, t);
    switch (what) {
    case SegmentStep::None:
    case SegmentStep::Clamped:
        break;
    case SegmentStep::Next:
        if (s.m_selectedSpacecraftIndex < kMaxSegmentsPerMission - 1)
            ++s.m_selectedSpacecraftIndex;
        if (Record())
            Record()->m_restart = 1;
        break;
    case SegmentStep::Previous:
        if (s.m_selectedSpacecraftIndex > 0)
            --s.m_selectedSpacecraftIndex;
        if (Record())
            Record()->m_restart = 1;
        break;
    case SegmentStep::Finished:
        *timeActivity = 0;
        if (s_showMessage)
            s_showMessage(kTimeIntervalFinished);
        break;
    }
    // A time that is no date of the calendar (damaged segments) leaves the clock alone.
    if (what != SegmentStep::None && what != SegmentStep::Finished && std::fabs(t) < 2147483647.0) {
        const double whole = std::floor(t);
        *jd = int32_t(whole);
        *dayFraction = t - whole;
    }
    if (s.m_spacecraftOn && s.m_selectedSpacecraftIndex != -1 && s.m_spacecraftPreciseOrbit &&
        s.m_spacecraftIntegratorStep && Record())
        *timeStep = RecordStep(Record());
    return what == SegmentStep::None ? 0 : 1;
}

void T_SpaceCraft::PutOrbit(const double position[3], const double velocity[3], const double central[3],
                            const double centralVelocity[3])
{
    const SkyViewState* view = g_pSkyViewState;
    const SpacecraftBlock* s = Block();
    if (!view || !m_orbits || !s)
        return;
    const double* obs = view->m_observerState;
    const int body = m_held.centralBody;
    const Matrix3 V = Matrix3FromArray(&view->m_viewMatrix[0][0]);
    const Vector3 c = {central[0] - obs[0], central[1] - obs[1], central[2] - obs[2]};
    double r[3], v[3];
    for (int k = 0; k < 3; ++k) {
        r[k] = position[k] - central[k];
        v[k] = velocity[k] - centralVelocity[k];
    }
    const double mu = GetPlanetGravity(body);
    if (!(mu > 0.0))
        return;
    OrbitEntry entry{};
    OrbitRecord& o = entry.m_record;
    const Vector3 oc = Vector3Scale(-kAuKm, Matrix3MulVector(V, c));
    const Vector3 ob = Vector3Scale(
        kAuKm, Matrix3MulVector(V, {obs[0] - position[0], obs[1] - position[1], obs[2] - position[2]}));
    o.observerFromCentre[0] = oc.x, o.observerFromCentre[1] = oc.y, o.observerFromCentre[2] = oc.z;
    o.observerFromBody[0] = ob.x, o.observerFromBody[1] = ob.y, o.observerFromBody[2] = ob.z;
    o.centreDistance = std::sqrt(Vector3Dot(c, c)) * kAuKm;
    o.orbitRadius = Length(r) * kAuKm;
    FillOrbitConic(mu, r, v, V, o);
    o.viewWidth = 2.0 * view->m_fieldOfView;
    o.bodyRadius = 0.0;
    o.centralRadius = GetPlanetRadius(body);
    o.colour = 0;
    o.magnification = 1;
    (*m_orbits)[uint32_t(70000 + int32_t(s->m_selectedSpacecraft.m_index))] = entry;
}

void T_SpaceCraft::ComputePositions(const RasterInfo* raster, const void* block, SkyItemArray* items)
{
    SetSettingsBlock(block);
    SpacecraftBlock* s = Block();
    SkyViewState* view = g_pSkyViewState;
    if (!s || !view || s->m_selectedSpacecraft.m_index == -1)
        return;
    const int32_t id = s->m_selectedSpacecraft.GetId();
    double p[3], v[3], cp[3], cv[3];
    if (!IntegratePosition(id, view->m_jd, view->m_dayFraction, p, v, cp, cv))
        return;
    const double* observer = view->m_observerState;
    const double toCraft[3] = {p[0] - observer[0], p[1] - observer[1], p[2] - observer[2]};
    const double lightTime = Length(toCraft) * kLightDaysPerAu;
    if (!IntegratePosition(id, view->m_jd, view->m_dayFraction - lightTime, p, v, cp, cv))
        return;

    // Seen where it was when its light left it, turned by the aberration of the
    // observer's motion, as the planets are.
    double rel[3] = {p[0] - observer[0], p[1] - observer[1], p[2] - observer[2]};
    AberrateForObserver(rel, observer + 3);
    if (s->m_selectedSpacecraftOrbit) {
        // The orbit is moved as the craft is, so that it still runs through it.
        double shifted[3], shiftedCentral[3];
        for (int k = 0; k < 3; ++k) {
            const double shift = rel[k] - (p[k] - observer[k]);
            shifted[k] = p[k] + shift;
            shiftedCentral[k] = cp[k] + shift;
        }
        PutOrbit(shifted, v, shiftedCentral, cv);
    }
    const double r = Length(p), delta = Length(rel);
    if (!(delta > 0.0))
        return;
    double lon = 0.0, lat = 0.0;
    AnglesFromVector(rel[0], rel[1], rel[2], lon, lat);
    for (double& x : rel)
        x /= delta;

    const int mode = s->m_selectedSpacecraftMode;
    const double magnitudeClass = std::clamp(double(m_held.magnitudeClass), 0.0, 1e9);
    double m = (double(int64_t(magnitudeClass) % 256) - 20.0) * 0.1;
    if (mode == kImage) {
        m += 5.0 * std::log10(delta * r);
        if (m > (int(g_LimitingMagnitudeCode) - 20) * 0.1)
            return;
    }
    m = std::min(m, kFaintest);

    const int width = raster ? raster->width : view->m_screenSize[0];
    const int height = raster ? raster->height : view->m_screenSize[1];
    Vector3 dir{rel[0], rel[1], rel[2]};
    ProjPointD screen{0, 0};
    const Matrix3 viewMatrix = Matrix3FromArray(&view->m_viewMatrix[0][0]);
    const bool projected = ProjectDirection(dir, viewMatrix, *view, screen) != 0;
    const double radius = mode == kIcon ? 0.0 : ProjectedRadius(kCraftRadiusAu, delta, view->m_projectionScale);
    const double margin = std::max(radius, 0.0) + 8.0;
    const bool inView = projected && screen.x > -margin && screen.y > -margin && screen.x < width + margin &&
                        screen.y < height + margin;
    if (!items || (!inView && !s->m_selectedSpacecraftPath))
        return;
    SkyItem item;
    item.m_type = OBJ_SPACECRAFT;
    item.m_index = id;
    item.m_lon = float(lon);
    item.m_lat = float(lat);
    item.m_distance = float(delta);
    item.m_diameter = 0.01f;
    item.m_magnitude = float(m);
    item.m_x = screen.x;
    item.m_y = screen.y;
    item.m_radius = float(radius);
    item.m_name = m_held.name;
    if (inView) {
        if (s->m_selectedSpacecraftLabel && m_space) {
            const void* savedSource = m_space->labelSource;
            const int32_t savedCount = m_space->labelSourceCount;
            m_space->labelSource = m_held.name;
            m_space->labelSourceCount = 1;
            uint32_t number = 0;
            if (PlaceLabel(*m_space, s->m_selectedSpacecraftLabel, id, int(screen.x), int(screen.y), OBJ_SPACECRAFT,
                           number))
                item.m_label = int32_t(number);
            m_space->labelSource = savedSource;
            m_space->labelSourceCount = savedCount;
        }
        item.m_visible = 1;
    } else {
        item.m_visible = 0;
    }
    items->push_back(std::move(item));
}

int16_t T_SpaceCraft::DrawItem(CDC* dc, SkyItem* item, const RasterInfo* raster, const void* block)
{
    if (block)
        SetSettingsBlock(block);
    const SpacecraftBlock* s = Block();
    if (!item || !item->m_visible || !raster || !s)
        return 0;
    const int x = int(std::clamp(item->m_x + 0.00001, -2.0e9, 2.0e9));
    const int y = int(std::clamp(item->m_y + 0.00001, -2.0e9, 2.0e9));
    const bool canSprite = raster->pixels != nullptr;
    const COLORREF grey = RGB(203, 203, 203);
    // The small-body model; a small disc when there is no renderer to draw it.
    auto model = [&] {
        if (!DrawSmallBodyModelItem(dc, *item, *raster))
            FillRasterDisc(*raster, x, y, std::max(double(item->m_radius), 1.0), grey);
    };
    switch (s->m_selectedSpacecraftMode) {
    case kIcon:
        if (canSprite && g_ASSprite.FrameCount() > 5) {
            SetSpriteColour(203, 203, 203);
            g_ASSprite.DrawSolid(x, y, 5);
        } else {
            FillRasterDisc(*raster, x, y, 1.5, grey);
        }
        break;
    case kModel:
        model();
        break;
    case kImage:
        if (item->m_radius < 4.0) {
            const double m = std::clamp(double(item->m_magnitude), -2.0, 23.3);
            const uint8_t cls = uint8_t((m + 2.0) * 10.0);
            if (canSprite && g_PLSprite.FrameCount() > 0) {
                SpriteDescriptor desc{};
                desc.sizeMode = 2;
                SpriteIndexFromMagnitude(desc, cls, 50);
                g_PLSprite.Draw(x, y, desc);
            } else {
                FillRasterDisc(*raster, x, y, std::max(0.5, std::min(3.0, 3.0 - 0.25 * m)), grey);
            }
        } else {
            model();
        }
        break;
    default:
        return 0;
    }
    return 1;
}
