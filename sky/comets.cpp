/*
 * Loads a comet catalogue, works out where each comet stands at the view's time, and draws it as
 * an icon, a nucleus disc or tail and coma pictures. Draw walks the element sets, picks one set
 * for each named elliptic comet, gets its place from the fast elements or, for the selected comet,
 * from IntegratePosition, and hands it to Queue. Queue turns the place into a screen item with
 * radius, magnitude and label, which DrawItem later paints. The steps share the current name, the
 * first and last set of the comet in hand, the held description and the validity limits, so a name
 * must be set before Queue runs. Negative ids stand for user comets and take their description
 * from the user's data instead of the catalogue files.
 */
#include "sky/comets.h"
#include "sky/smallbody_model.h"
#include "ephemeris/kosmil32.h"
#include "ephemeris/k32_apparent.h"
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
#include "sky/smallbody_user.h"
#include "framework/picture.h"
#include "platform/afxwin.h"
#include "framework/fw.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The nucleus is given a fixed diameter of 1 km for every comet; this is half of that in AU,
// matching the m_diameter of 1.0 that Queue stores.
constexpr double kKmDiameterToAuRadius = 0.5 * kKmToAu;
// Upper limit of the magnitude stored in Image mode: a comet computed at 27 is kept as 23.3.
constexpr double kFaintest = 23.3;
constexpr double kYear = 365.25;
constexpr int kIcon = int(SmallBodyDisplayMode::Icon);
constexpr int kArea = int(SmallBodyDisplayMode::Area);
constexpr int kImage = int(SmallBodyDisplayMode::Image);

// These flags are file-wide, so each problem is reported once for all T_Comets objects together
// and not again on every failed load.
bool s_reportedElements = false, s_reportedIndex = false, s_reportedDesignations = false, s_reportedCounts = false;

double Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Elements of a description with the mean motion computed afresh from the size.
OrbitElements ElementsOf(const CometDescription& d, double mu)
{
    // What size means depends on e: the perihelion distance for parabolas and hyperbolas, the
    // semi-major axis for ellipses. Each branch therefore needs its own form of Kepler's third
    // law.
    const double e = d.e, size = d.size;
    double n;
    // A parabola has no finite semi-major axis, so the motion comes from the perihelion distance.
    // Testing this first also keeps the division by 1 - e below away from zero.
    if (std::fabs(e - 1.0) < 1e-6)
        n = std::sqrt(mu / (2.0 * size * size * size));
    else if (e >= 0.999999) {
        // Hyperbola: the semi-major axis is recovered from the perihelion distance. With size 3
        // and e 1.5 it is 3 / 0.5 = 6 AU.
        const double a = size / std::fabs(1.0 - e);
        n = std::sqrt(mu / (a * a * a));
    } else
        n = std::sqrt(mu / (size * size * size));
    return OrbitElementsFromDescription(d.size, d.e, d.i, d.node, d.peri, float(n), d.m0, d.epochDay,
                                        d.epochFraction);
}

}  // namespace

// Coma radius in AU at r AU from the Sun. The formulas give a diameter, which is halved at the
// end: at r = 2 it is (5.329 - 0.88) * 0.001 = 0.004449, so the radius is about 0.0022 AU.
double CometComaRadius(double r, bool doubled)
{
    // The cut at 12 AU comes before the middle formula reaches zero (near 12.11 AU), so the result
    // stays positive at any distance.
    double c;
    if (r > 12.0)
        c = 1e-8;
    else if (r > 1.0)
        c = (5.329 - 0.44 * r) * 0.001;
    else
        c = (1.171 + 3.361 * r) * 0.001;
    return c * 0.5 * (doubled ? 2.0 : 1.0);
}

// Tail length in AU, falling off exponentially with the distance from the Sun: about 0.0123 AU at
// r = 1, and twenty times that with longTail. Queue does not use it for size; ItemShows and
// DrawPictures do.
double CometTailLength(double r, bool longTail)
{
    return 0.7094 * std::exp(-4.053 * r) * (longTail ? 20.0 : 1.0);
}

// The k32 constants give byte offsets into CometDescription. Moving or inserting a field ahead of
// these three stops the build here instead of letting offset-based reads pick up the wrong floats.
static_assert(offsetof(CometDescription, H) == k32::kCometDescriptionH);
static_assert(offsetof(CometDescription, K) == k32::kCometDescriptionK);
static_assert(offsetof(CometDescription, M2) == k32::kCometDescriptionNucleusH);

// Unpacks the brightness held in an element record. A magnitudeClass of 85 gives H = 6.5; a slope
// word of 0xAA28 gives K = 40 * 0.25 = 10 from the low byte and a nucleus H of (170 - 20) * 0.1 =
// 15 from the high byte.
CometBrightness CometBrightnessOfRecord(const SmallBodyElementRecord& rec)
{
    CometBrightness b;
    b.H = (rec.magnitudeClass - 20.0) * 0.1;
    // The word is made unsigned first: a high byte of 128 or more makes the stored value negative,
    // and shifting that would spread the sign bit into the result.
    const uint16_t word = uint16_t(rec.slope);
    b.K = (word & 0xFF) * 0.25;
    // A zero high byte means that no nucleus magnitude is recorded, so the default of
    // CometBrightness is left in place.
    if (word >> 8)
        b.nucleusH = ((word >> 8) - 20.0) * 0.1;
    return b;
}

// The inverse of the slope decoding in CometBrightnessOfRecord. K = 10 and nucleusH = 15 give the
// bytes 40 and 170, so the word 0xAA28, which reads as -21976 in an int16_t.
int16_t CometSlopeWord(double K, double nucleusH)
{
    unsigned low = 0, high = 0;
    // Zero in the low byte is kept for K that is zero or less. A small positive K such as 0.1
    // rounds to 0 and is lifted to 1, and values above 63.75 are held at 255.
    if (K > 0.0)
        low = unsigned(std::clamp(std::lround(K * 4.0), 1L, 255L));
    // Values of 90 and more count as no nucleus, as does the 99 that GetUserDescription stores.
    // The lower clamp of 21 keeps a tiny positive magnitude apart from the zero byte; the upper
    // one holds the value at 23.5.
    if (nucleusH > 0.0 && nucleusH < 90.0)
        high = unsigned(std::clamp(std::lround(nucleusH * 10.0) + 20, 21L, 255L));
    return int16_t(uint16_t(high << 8 | low));
}

CometBrightness CometBrightnessOfDescription(const CometDescription& d)
{
    CometBrightness b;
    b.H = d.H;
    b.K = d.K;
    b.nucleusH = d.M2;
    return b;
}

// Takes the distance to the observer first and the distance to the Sun second, both in AU.
// Swapping them would still compile.
double CometMagnitudeOf(const CometBrightness& b, double delta, double r)
{
    return k32::CometMagnitude(b.H, b.K, b.nucleusH, delta, r);
}

bool CometPassesFilters(const SmallBodyElementRecord& rec, const CometsBlock& s)
{
    // Groups above 2 share the third switch, which also keeps the index inside the array.
    if (!s.m_cometKinds[std::min<int>(rec.group, 2)])
        return false;
    // The filter works on perihelion distance, but size is the semi-major axis when e is below 1.
    // With size 17.8 and e 0.967, q is 0.033 * 17.8, about 0.59 AU. Both limits are inclusive, and
    // a NaN fails the test because the range is tested positively and then negated.
    const double q = rec.e >= 1.0f ? double(rec.size) : (1.0 - double(rec.e)) * double(rec.size);
    if (!(double(s.m_cometPerihelionRange[0]) <= q && q <= double(s.m_cometPerihelionRange[1])))
        return false;
    // Comets of the other groups are not tested for period, so they pass once kind and perihelion
    // fit.
    if (rec.group != kCometElliptic)
        return true;
    // Periods equal to a limit are outside.
    const double period = kRecordMotionDays / double(rec.n);
    // The period is in days and the limits are in years, so an upper limit of 20 becomes 7305
    // days.
    return double(s.m_cometPeriodRange[0]) * kYear < period && period < double(s.m_cometPeriodRange[1]) * kYear;
}

T_Comets::~T_Comets() = default;

namespace {

// Reads a grey picture of the media tree; false when it is missing or cannot be decoded.
bool LoadGreyPicture(const char* virtualPath, std::vector<uint8_t>& pixels, GreyPicture& picture)
{
    std::vector<uint8_t> bytes;
    PicImage image;
    // The last test covers a decoder that reports success but gives no handle; locking it would
    // yield no pixels.
    if (!ReadCatalogueBytes(virtualPath, bytes) ||
        LoadPicImageFromBytes(bytes.data(), bytes.size(), &image, &g_GreyColorTable) <= 0 || !image.handle) {
        // A failed decode can still have left a handle behind, which has to be freed here because
        // nobody else knows of it.
        if (image.handle)
            FW_HandleFree(image.handle);
        return false;
    }
    // The picture is copied as one byte a pixel with rows of exactly width bytes, after which the
    // image handle is no longer needed.
    const auto* p = static_cast<const uint8_t*>(FW_HandleLock(image.handle));
    pixels.assign(p, p + size_t(image.width) * size_t(image.height));
    FW_HandleUnlock(image.handle);
    FW_HandleFree(image.handle);
    // The picture points into the caller's vector and owns nothing. Changing or destroying that
    // vector leaves the pointer dangling, so the two must be kept and reset together.
    picture = {pixels.data(), image.width, image.height};
    return true;
}

bool s_reportedPictures = false;

}  // namespace

void T_Comets::Init(OrbitMap* orbits, SearchSpace* space, void* integration)
{
    T_IntegratedSmallBodyLayer::Init(orbits, space, integration);
    // The pictures are emptied before their buffers, since they point into them.
    m_tail = m_head = GreyPicture{};
    m_tailPixels.clear();
    m_headPixels.clear();
    // The head is only tried when the tail loaded.
    if (!LoadGreyPicture("MEDIA:SKYOBJCT:IMAGES:COMET:COMET.JPG", m_tailPixels, m_tail) ||
        !LoadGreyPicture("MEDIA:SKYOBJCT:IMAGES:COMET:COMET_HEAD.JPG", m_headPixels, m_head)) {
        // Both pictures or neither: if the head fails after the tail has loaded, the tail is
        // dropped too. DrawPictures then returns false and comets in Image mode fall back to the
        // sprite.
        m_tail = m_head = GreyPicture{};
        ReportCatalogueProblemOnce("'COMET.JPG', 'COMET_HEAD.JPG'\nCan't open file", s_reportedPictures);
    }
}

// Loads in two independent halves, each with its own flag: the elements, which FreeCatalogue can
// drop and a later call reads again, and the names with their designations, which stay. It returns
// 1 only when both are present; after a failure the next call tries again.
int16_t T_Comets::LoadCatalogue()
{
    if (!m_loaded) {
        if (!LoadElementRecords("CATALOGS:COM_SPH.DAT", "COM_SPH.DAT", m_elements, s_reportedElements))
            return 0;
        // This count outlives FreeCatalogue, so ids can be checked and descriptions read without
        // the elements in memory.
        m_knownCount = m_elements.size();
        m_loaded = true;
        m_places.clear();  // other elements: no place kept
    }
    if (!m_indexLoaded) {
        // The element, designation and description files hold one record an element set:
        // a file cut short (or one of another catalogue) is said once, by its name. The
        // element sets cannot be paired with their names then; a short description file
        // leaves only the information on the sets beyond it out.
        const CatalogueFileCount counts[] = {
            {"COM_SPH.DAT", long(m_knownCount)},
            {"COM_DIDX.DAT", CatalogueFileRecords("CATALOGS:COM_DIDX.DAT", kCometDesignationSize)},
            {"COM_DESC.DAT", CatalogueFileRecords("CATALOGS:COM_DESC.DAT", kCometDescriptionSize)},
        };
        const std::string disagree = CatalogueCountsDisagree(counts, std::size(counts));
        if (!disagree.empty()) {
            ReportCatalogueProblemOnce(disagree.c_str(), s_reportedCounts);
            // Searching from position 0 makes this a prefix test. A disagreement that names the
            // description file first is only reported; any other stops the load, because sets
            // could then be given the names of other comets.
            if (disagree.rfind("'COM_DESC.DAT'\n", 0) != 0)
                return 0;
        }
        std::vector<uint8_t> bytes;
        std::string why;
        if (!ReadCatalogueBytes("INDEX:FCOMNAM.IDX", bytes) ||
            !ValidateCometNameIndex(bytes.data(), bytes.size(), long(m_knownCount), &why)) {
            ReportCatalogueProblemOnce(("'FCOMNAM.IDX'\n" + (why.empty() ? std::string("Can't open file") : "File damaged: " + why)).c_str(),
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
        // EntryOf relies on this order, both for its binary search and for its walk forward from a
        // hint.
        std::sort(m_entries.begin(), m_entries.end(),
                  [](const CometNameEntry& a, const CometNameEntry& b) { return a.first < b.first; });
        std::vector<uint8_t> names;
        // The size is checked again on the bytes really read, because the loop below writes at the
        // end of every record up to m_knownCount.
        if (!ReadCatalogueBytes("CATALOGS:COM_DIDX.DAT", names) ||
            names.size() != m_knownCount * kCometDesignationSize) {
            ReportCatalogueProblemOnce("'COM_DIDX.DAT'\nCan't open file, or not one designation per element set",
                                       s_reportedDesignations);
            return 0;
        }
        m_designations.assign(names.begin(), names.end());
        // The last byte of each designation is overwritten with a terminator, so that Designation
        // can return a plain C string even when the field is full.
        for (size_t k = 0; k < m_knownCount; ++k)
            m_designations[k * kCometDesignationSize + kCometDesignationSize - 1] = '\0';
        m_indexLoaded = true;
    }
    return 1;
}

// Drops the elements and the places derived from them. The count, name entries and designations
// stay, so GetDescription, EntryOf and Designation go on working.
void T_Comets::FreeCatalogue()
{
    m_elements.clear();
    m_elements.shrink_to_fit();
    m_places.clear();
    m_places.shrink_to_fit();
    m_loaded = false;
}

// Returns an empty string for a set past the end. Otherwise the pointer leads into m_designations
// and holds until that vector is filled again.
const char* T_Comets::Designation(size_t set) const
{
    return set < m_designations.size() / kCometDesignationSize ? &m_designations[set * kCometDesignationSize] : "";
}

// Finds the name entry that covers a set, or null when the set falls in a gap between entries.
// With entries starting at 0, 5 and 9, set 7 leads to the one starting at 5, which counts only if
// its last set is 7 or more.
const CometNameEntry* T_Comets::EntryOf(int set, size_t* hint) const
{
    // The last entry (in the order of their first sets) that begins at or before the set.
    size_t i;
    // The hint is used only if its entry begins at or before the set. For rising sets this makes
    // the search a short walk forward; a hint that lies too far ahead falls through to the binary
    // search.
    if (hint && *hint < m_entries.size() && m_entries[*hint].first <= set) {
        i = *hint;
        while (i + 1 < m_entries.size() && m_entries[i + 1].first <= set)
            ++i;
    } else {
        auto it = std::upper_bound(m_entries.begin(), m_entries.end(), set,
                                   [](int s, const CometNameEntry& e) { return s < e.first; });
        if (it == m_entries.begin())
            return nullptr;
        i = size_t(it - m_entries.begin()) - 1;
    }
    // The hint is kept even when the set turns out to lie past the entry, since it is still the
    // right starting point for the next higher set.
    if (hint)
        *hint = i;
    const CometNameEntry& e = m_entries[i];
    return set >= e.first && set <= e.last ? &e : nullptr;
}

// Replaces *set by the set of the same comet whose epoch is nearest to the view's time, and leaves
// the comet's range and name in m_first, m_last and m_currentName for Draw. It returns 0 only when
// the catalogue cannot be loaded.
int16_t T_Comets::ChooseElementSet(int16_t* set, int16_t* last, size_t* entryHint)
{
    if (!set || !LoadCatalogue())
        return set ? 0 : 1;
    const CometNameEntry* e = EntryOf(*set, entryHint);
    // With no name entry, or one reaching past the loaded elements, the set is left as it came and
    // the members keep their former values. Draw presets m_first and m_last for this case.
    if (!e || size_t(e->last) >= m_elements.size())
        return 1;
    const SkyViewState* view = g_pSkyViewState;
    // Without a view the epoch J2000.0 stands in for the time.
    const double t = view ? double(view->m_jd) + view->m_dayFraction : 2451545.0;
    int best = e->first;
    double bestGap = HUGE_VAL;
    for (int k = e->first; k <= e->last; ++k) {
        const SmallBodyElementRecord& r = m_elements[size_t(k)];
        const double gap = std::fabs(t - (double(r.epochDay) + r.epochFraction));
        // With epochs 2450000 and 2452000 and a time of 2451545 the gaps are 1545 and 455, so the
        // second set wins. On a tie the earlier set stays.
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

// Reads one description, from the user's data for negative ids and from the catalogue file
// otherwise. It also sets m_validStart and m_validEnd, which LimitTimeStep uses, so a call for
// another comet changes the limits of a running animation.
int16_t T_Comets::GetDescription(int32_t id, CometDescription* out)
{
    if (!out)
        return 0;
    if (id < 0)
        return GetUserDescription(id, out);
    // Only the number of sets is needed here. The catalogue is loaded to learn it, and the
    // elements are freed again at once.
    if (m_knownCount == 0) {
        LoadCatalogue();
        if (!m_elements.empty())
            FreeCatalogue();
    }
    if (size_t(id) >= m_knownCount)
        return 0;
    uint8_t raw[kCometDescriptionSize];
    const int read = ReadCatalogueRecord("CATALOGS:COM_DESC.DAT", size_t(id), sizeof raw, raw);
    // A negative result means the file could not be read and is reported. Another result than 1
    // just means there is no such record, as with a description file shorter than the element
    // file.
    if (read < 0)
        ReportCatalogueProblemOnce("'COM_DESC.DAT'\nCan't open file", m_reportedDescription);
    if (read != 1)
        return 0;
    DecodeCometDescription(raw, *out);
    // Catalogue comets get this wide range of Julian days; user comets bring their own first and
    // last day.
    m_validStart = 0.0;
    m_validEnd = 5373484.0;
    return 1;
}

// Reads the record directly instead of through GetDescription, so the validity limits and the
// reported flag stay untouched.
bool T_Comets::CatalogueNames(int32_t id, std::string& name, std::string& second)
{
    uint8_t raw[kCometDescriptionSize];
    if (id < 0 || ReadCatalogueRecord("CATALOGS:COM_DESC.DAT", size_t(id), sizeof raw, raw) != 1)
        return false;
    CometDescription d{};
    DecodeCometDescription(raw, d);
    // strnlen bounds the copy, since a name that fills its field may have no terminator.
    name.assign(d.name, strnlen(d.name, sizeof d.name));
    second.assign(d.designation, strnlen(d.designation, sizeof d.designation));
    return true;
}

int16_t T_Comets::GetEclipticDescription(int32_t id, CometDescription* out)
{
    if (!out || !GetDescription(id, out))
        return 0;
    ToEclipticJ2000(id, *out);
    return 1;
}

// Builds a description from the user's data and, as a side effect, sets m_currentName,
// m_userMagnitudeClass and the validity limits to this comet's.
int16_t T_Comets::GetUserDescription(int32_t id, CometDescription* out)
{
    UserSmallBody u;
    UserOrbit o;
    if (!ReadUserBody(id, u, o))
        return 0;
    CometDescription d{};
    FillDescriptionOrbit(o, d);
    // At most size - 1 bytes are copied into the zeroed struct, so the name stays terminated when
    // it is cut, as the strlen further down requires.
    std::memcpy(d.name, u.name, std::min(sizeof d.name - 1, std::strlen(u.name)));
    d.word = -1;
    d.raw72[0] = d.raw72[1] = 255;
    d.kind = 0;
    d.H = float(u.H);
    d.M2 = 99.0f;  // no nucleus of its own: the law is the user's H with the plain slope
    *out = d;
    std::memset(m_currentName, 0, sizeof m_currentName);
    std::memcpy(m_currentName, d.name, std::strlen(d.name));
    // The user's H on the element records' magnitude-class scale.
    m_userMagnitudeClass = float(u.H * 10.0 + 20.0);
    // The magnitude class just set undoes the scale used in Queue: H = 6.5 is stored as 85 and
    // comes back as (85 - 20) * 0.1.
    m_validStart = double(u.firstValidDay);
    m_validEnd = double(u.lastValidDay);
    return 1;
}

// True only for the selected comet, shown and with the precise orbit on, while an integration
// record exists. In every other case IntegratePosition uses the plain two-body orbit.
bool T_Comets::SelectedAndIntegrated(int32_t id) const
{
    const CometsBlock* b = Block();
    return b && b->m_showSelectedComet && b->m_cometPreciseOrbit && b->m_selectedComet.GetId() == id && Record();
}

int16_t T_Comets::SelectForIntegration(int32_t id)
{
    // The frame is read after the description, which sets it for a user comet.
    return SelectSmallBodyForIntegration(
        Record(), kIntegrationComet, id, [this](int32_t k, CometDescription* d) { return GetDescription(k, d); },
        [](const CometDescription& d) { return ElementsOf(d, GetPlanetGravity(10)); }, FrameOf(id), m_held,
        m_heldId, m_integratedId);
}

// Gives heliocentric position and velocity by one of two ways: numerical integration when
// SelectedAndIntegrated allows it, or else the two-body orbit of the description.
int16_t T_Comets::IntegratePosition(int32_t id, int32_t jd, double dayFraction, double position[3],
                                    double velocity[3])
{
    if (SelectedAndIntegrated(id))
        return IntegratedSmallBodyPosition(
            Record(), m_integratedId, id, [this](int32_t k) { return SelectForIntegration(k); }, jd, dayFraction,
            position, velocity);
    CometDescription local;
    const CometDescription* d = &m_held;
    // The selected comet's description is held between frames, so the file is not read for every
    // position. Other comets use the local copy and do not push the held one out.
    if (id != m_heldId) {
        if (!GetDescription(id, &local))
            return 0;
        d = &local;
        const CometsBlock* b = Block();
        if (b && b->m_selectedComet.GetId() == id) {
            m_held = local;
            m_heldId = id;
            d = &m_held;
        }
    }
    // FrameOf comes after GetDescription, because reading a user comet is what sets its frame.
    PositionFromEclipticElements(ElementsOf(*d, GetPlanetGravity(10)), FrameOf(id), jd, dayFraction, position,
                                 velocity);
    return 1;
}

// Keeps an animation inside the validity limits. It returns 1 and sets *activity to 0 once the
// limit is reached; otherwise it may move the time so that a full step ends on the limit.
int16_t T_Comets::LimitTimeStep(const CometsBlock& s, int32_t* jd, double* dayFraction, double* timeStep,
                                int16_t* activity)
{
    if (!jd || !dayFraction || !timeStep || !activity)
        return 0;
    int16_t finished = 0;
    double t = double(*jd) + *dayFraction;
    const double step = *timeStep;
    // With an end of 5373484, a step of 10 and a time of 5373480, the step would overshoot, so the
    // time goes back to 5373474. One step later it is at the end, within the 1e-5 tolerance, and
    // the run is finished.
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
    // With the integrator's step switched on, the record's own step replaces the caller's. This
    // comes after the limit tests, which used the step as it was passed in.
    if (Record() && s.m_cometsOn && s.m_showSelectedComet && s.m_cometPreciseOrbit && s.m_cometIntegratorStep)
        *timeStep = RecordStep(Record());
    return finished;
}

// What every comet of one frame step shares.
struct T_Comets::Frame {
    // Settings and view are held by reference, so a Frame must not outlive the Draw call that
    // builds it.
    const CometsBlock& s;
    SkyViewState& view;
    Matrix3 viewMatrix;
    int width, height;
    int32_t selectedJ;  // the selected catalogue set, -1 none
};

// One comet to place.
struct T_Comets::Candidate {
    int32_t index;      // element set or user id
    double p[3], v[3];  // heliocentric, AU and AU/day
    // Ten times the magnitude plus 20, as in the element records. Queue decodes it for the modes
    // that show no computed brightness.
    double magnitudeClass;
    CometBrightness brightness;  // H, K and the nucleus's H
    bool doubleComa;
    int mode;
    bool labelWanted;
    bool keepPath;      // queued off screen too, so that its path goes on
    // Tells Queue whether index is an element set, and so has a designation, or a user id that can
    // be labelled by name only.
    bool catalogue;
};

namespace {

// The mode an item is drawn in: the selected comet's own, or that of every comet.
int ItemMode(const SkyItem& item, const CometsBlock& s)
{
    // Queue asks this before placing a label and DrawItem before painting. Both must get the same
    // answer, or a label could stand where nothing is drawn.
    const bool isSelected = s.m_showSelectedComet && s.m_selectedComet.GetId() == item.m_index;
    return isSelected ? s.m_selectedCometMode : s.m_cometDisplayMode;
}

// Whether DrawItem draws anything for an item seen in the view.
bool ItemShows(const SkyItem& item, int mode, const SkyViewState& view)
{
    if (mode == kIcon)
        return true;
    if (mode == kArea)
        return item.m_radius >= 4.0f;  // a smaller nucleus is not drawn
    if (mode != kImage)
        return false;
    // The pictures (or, when they are too small, the sprite) where the tail or the coma
    // is large enough against the field; elsewhere the sprite while the comet is not
    // fainter than the limit.
    const double cl = std::cos(double(item.m_lat));
    const double delta = item.m_distance;
    const double v[3] = {delta * cl * std::cos(double(item.m_lon)), delta * cl * std::sin(double(item.m_lon)),
                         delta * std::sin(double(item.m_lat))};
    // The observer's heliocentric position. The comet's own is this plus v, so the negated sum
    // points from the comet to the Sun.
    const double* o = view.m_observerState;
    const double sun[3] = {-v[0] - o[0], -v[1] - o[1], -v[2] - o[2]};
    const double r = Length(sun);
    const double L = CometTailLength(r, item.m_index == kGreatCometSet);
    const double fov = view.m_fieldOfView;
    // The drawn radius in pixels against a hundredth of the field as an angle.
    const double pixelsPerRadian = fov > 0.0 ? view.m_halfScreenDiagonal / (fov * 0.5) : 0.0;
    // The tail must span more than a hundredth of the field, or the coma radius must pass the same
    // angle in pixels. With a field of 0.5 radian and a half diagonal of 500 there are 2000 pixels
    // a radian, and the radius limit is 10 pixels. DrawItem repeats this test, so change both
    // together.
    if (r > 0.0 && (L / delta > 0.01 * fov || item.m_radius > 0.01 * fov * pixelsPerRadian))
        return true;
    // The limit is coded like the magnitude class: 85 means 6.5, and a comet of exactly that
    // magnitude is not shown.
    return (int(g_LimitingMagnitudeCode) - 20) * 0.1 > item.m_magnitude;
}

}  // namespace

// Turns one placed comet into a sky item: place relative to the observer, light time, size and
// magnitude, projection, then label. The label and name come from m_currentName, which the caller
// has to set first.
void T_Comets::Queue(const Frame& f, Candidate& c, SkyItemArray* items)
{
    const double* observer = f.view.m_observerState;
    const double* observerVelocity = f.view.m_observerState + 3;
    // The distance from the Sun is taken before the light-time step, which alters only the vector
    // from the observer.
    const double r = Length(c.p);
    double rel[3] = {c.p[0] - observer[0], c.p[1] - observer[1], c.p[2] - observer[2]};
    const double relV[3] = {c.v[0] - observerVelocity[0], c.v[1] - observerVelocity[1], c.v[2] - observerVelocity[2]};
    ApplyLightTime(rel, relV);
    const double delta = Length(rel);
    // Also rejects NaN, and protects the divisions by delta below.
    if (!(delta > 0.0))
        return;
    // Icon mode keeps the radius of -1, meaning no size, and the plain H as magnitude. The other
    // modes replace one or both.
    double radius = -1.0, magnitude = (c.magnitudeClass - 20.0) * 0.1;
    Vector3 dir{rel[0] / delta, rel[1] / delta, rel[2] / delta};
    if (c.mode == kImage) {
        const double coma = CometComaRadius(r, c.doubleComa);
        // The sine of the coma's angular radius. It is held at 1 for asin because an observer
        // inside the coma has coma greater than delta. Below a thousandth of the field the 1 km
        // nucleus gives the radius instead.
        const double t = coma / delta;
        if (t > f.view.m_fieldOfView * 0.001)
            radius = std::asin(std::min(t, 1.0)) * f.view.m_projectionScale;
        else
            radius = ProjectedRadius(kKmDiameterToAuRadius, delta, f.view.m_projectionScale);
        magnitude = std::min(CometMagnitudeOf(c.brightness, delta, r), kFaintest);
    } else if (c.mode == kArea) {
        radius = ProjectedRadius(kKmDiameterToAuRadius, delta, f.view.m_projectionScale);
    }
    ProjPointD screen{0, 0};
    // A comet whose centre is just outside the screen still counts as in view if its disc, plus 8
    // pixels, can reach in.
    const double margin = std::max(radius, 0.0) + 8.0;
    const bool inView = ProjectDirection(dir, f.viewMatrix, f.view, screen) != 0 && screen.x > -margin &&
                        screen.y > -margin && screen.x < f.width + margin && screen.y < f.height + margin;
    if (!items || (!inView && !c.keepPath))
        return;
    double lon = 0.0, lat = 0.0;
    AnglesFromVector(rel[0], rel[1], rel[2], lon, lat);
    SkyItem item;
    item.m_type = OBJ_COMET;
    // The set chosen for the time can change during an animation. A comet with a path is therefore
    // stored under the selected set's number, so its path stays with one object.
    item.m_index = c.keepPath && c.catalogue ? f.selectedJ : c.index;
    item.m_lon = float(lon);
    item.m_lat = float(lat);
    item.m_distance = float(delta);
    item.m_diameter = 1.0f;
    item.m_magnitude = float(magnitude);
    item.m_x = screen.x;
    item.m_y = screen.y;
    item.m_radius = float(radius);
    // Queued for its path only: marked invisible, which DrawItem refuses, and without a label or
    // name.
    if (!inView) {
        item.m_visible = 0;
        items->push_back(std::move(item));
        return;
    }
    // A comet that will draw nothing takes no label: its label would stand on empty sky,
    // or push out the label of a star or a deep-sky object there for nothing.
    if (c.labelWanted && m_space && ItemShows(item, ItemMode(item, f.s), f.view)) {
        // The label source belongs to the shared search space, so it is saved here and put back
        // after the label is placed.
        const void* savedSource = m_space->labelSource;
        const int32_t savedCount = m_space->labelSourceCount;
        // Keeps the last digit of the setting, so 23 becomes kind 13. Kind 10 is the name, passed
        // as a table of one entry with index 0; the others look up the designation table by set
        // number.
        const int labelKind = c.catalogue ? f.s.m_cometLabels % 10 + 10 : 10;
        uint32_t number = 0;
        int placed;
        if (labelKind == 10) {
            m_space->labelSource = m_currentName;
            m_space->labelSourceCount = 1;
            placed = int(PlaceLabel(*m_space, 10, 0, int(screen.x), int(screen.y), OBJ_COMET, number));
        } else {
            m_space->labelSource = m_designations.data();
            m_space->labelSourceCount = int32_t(m_designations.size() / kCometDesignationSize);
            placed = int(PlaceLabel(*m_space, labelKind, c.index, int(screen.x), int(screen.y), OBJ_COMET, number));
        }
        // The number is stored only if the label found room, so otherwise the item keeps its
        // default.
        if (placed)
            item.m_label = int32_t(number);
        m_space->labelSource = savedSource;
        m_space->labelSourceCount = savedCount;
    }
    item.m_visible = 1;
    item.m_name = m_currentName;
    items->push_back(std::move(item));
}

void T_Comets::Draw(const RasterInfo* raster, const CometsBlock& s, SkyItemArray* items)
{
    SkyViewState* view = g_pSkyViewState;
    if (!view)
        return;
    // Must come before any position is computed: IntegratePosition and SelectedAndIntegrated read
    // the settings through Block().
    SetSettingsBlock(&s);
    if (!LoadCatalogue() || m_elements.empty())
        return;
    const bool anyKind = s.m_cometKinds[0] || s.m_cometKinds[1] || s.m_cometKinds[2];
    // With every kind switched off there is still work to do if a selected comet is shown.
    if (!s.m_showSelectedComet && !anyKind)
        return;
    const Frame f{s,
                  *view,
                  Matrix3FromArray(&view->m_viewMatrix[0][0]),
                  raster ? raster->width : view->m_screenSize[0],
                  raster ? raster->height : view->m_screenSize[1],
                  s.m_showSelectedComet && s.m_selectedComet.m_kind == 0 ? int32_t(s.m_selectedComet.m_index) : -1};
    const int32_t selectedJ = f.selectedJ;
    int begin = 0, end = int(m_elements.size());
    if (!anyKind) {
        // Only the selected comet: a catalogue set, or the user comet after the loop.
        begin = end = 0;
        if (selectedJ >= 0 && size_t(selectedJ) < m_elements.size()) {
            begin = selectedJ;
            end = selectedJ + 1;
        }
    }
    // Places are kept while the time stays the same, so redrawing a still view costs no orbit
    // computation. The fraction is compared bit by bit, so any change at all counts as another
    // time.
    if (m_places.size() != m_elements.size() || m_placesDay != view->m_jd ||
        std::memcmp(&m_placesFraction, &view->m_dayFraction, sizeof m_placesFraction) != 0) {
        // Another time (or other elements): every place is worked out anew.
        if (m_places.size() != m_elements.size() || ++m_placesStamp == 0)
            m_places.assign(m_elements.size(), KeptPlace{{0, 0, 0}, {0, 0, 0}, 0});
        // Raising the stamp makes all kept places stale without touching them. Stamp 0 marks a
        // place never computed, so when the counter wraps round to 0 the table is cleared and
        // counting starts again at 1.
        if (m_placesStamp == 0)
            m_placesStamp = 1;
        m_placesDay = view->m_jd;
        m_placesFraction = view->m_dayFraction;
    }
    size_t entryHint = 0;  // the sets go up: each name entry is looked for from the last one
    for (int set = begin; set < end;) {
        int16_t s16 = int16_t(set), last = int16_t(set);
        // A comet without a name entry is a range of one set; ChooseElementSet widens the range
        // when it finds more.
        m_first = m_last = int16_t(set);
        int next = set + 1;
        if (m_elements[size_t(set)].group == kCometElliptic) {
            ChooseElementSet(&s16, &last, &entryHint);
            // Skips the comet's remaining sets, so it is drawn once: for sets 10 to 14 the loop
            // goes on at 15. The max guarantees progress when no entry was found.
            next = std::max(int(last) + 1, set + 1);
        } else if (const CometNameEntry* e = EntryOf(set, &entryHint)) {
            std::memcpy(m_currentName, e->name, sizeof m_currentName);
        }
        set = next;
        if (size_t(s16) >= m_elements.size())
            continue;
        const SmallBodyElementRecord rec = m_elements[size_t(s16)];
        const double q = rec.e >= 1.0f ? double(rec.size) : (1.0 - double(rec.e)) * double(rec.size);
        Candidate c{};
        c.index = s16;
        c.catalogue = true;
        c.magnitudeClass = rec.magnitudeClass;
        c.brightness = CometBrightnessOfRecord(rec);
        // This compares the record's own word, not the set's position in the file.
        c.doubleComa = rec.word == kGreatCometSet;
        c.labelWanted = q <= double(s.m_cometLabelPerihelion) && s.m_cometLabels >= 10;
        c.mode = s.m_cometDisplayMode;
        // Any set of the same comet counts as selected, because the set chosen for the time need
        // not be the one the user picked.
        const bool isSelected = selectedJ >= m_first && selectedJ <= m_last;
        if (isSelected) {
            c.mode = s.m_selectedCometMode;
            c.labelWanted = s.m_selectedCometLabel != 0;
            c.keepPath = s.m_selectedCometPath != 0;
            // SelectedAndIntegrated compares with the selected id itself, so the precise orbit
            // needs that set and not the one nearest in epoch.
            if (s.m_cometPreciseOrbit)
                c.index = selectedJ;
            // The selected comet is placed without passing the filters, so it stays visible even
            // when its kind is switched off.
            if (!IntegratePosition(c.index, view->m_jd, view->m_dayFraction, c.p, c.v))
                continue;
            if (s.m_selectedCometOrbit && m_orbits)
                PutSmallBodyOrbit(*m_orbits, uint32_t(OBJ_COMET * 10000 + c.index), c.p, c.v, 0.0, true);
        } else {
            if (!CometPassesFilters(rec, s))
                continue;
            // Computed on first need for this stamp, so comets that the filters reject cost
            // nothing.
            KeptPlace& kept = m_places[size_t(s16)];
            if (kept.stamp != m_placesStamp) {
                PositionFromFastElements(view->m_jd, view->m_dayFraction, rec, kept.p, kept.v);
                kept.stamp = m_placesStamp;
            }
            std::memcpy(c.p, kept.p, sizeof c.p);
            std::memcpy(c.v, kept.v, sizeof c.v);
        }
        Queue(f, c, items);
    }

    // The user's selected comet, after the catalogue.
    if (s.m_showSelectedComet && s.m_selectedComet.m_kind != 0 && s.m_selectedComet.m_index != -1) {
        Candidate c{};
        c.index = s.m_selectedComet.GetId();
        c.catalogue = false;
        c.mode = s.m_selectedCometMode;
        c.labelWanted = s.m_selectedCometLabel != 0;
        c.keepPath = s.m_selectedCometPath != 0;
        if (!IntegratePosition(c.index, view->m_jd, view->m_dayFraction, c.p, c.v))
            return;
        // User ids are negative, so the sum is done in unsigned arithmetic, which wraps by
        // definition: an id of -3 gives the base number minus 3.
        if (s.m_selectedCometOrbit && m_orbits)
            PutSmallBodyOrbit(*m_orbits, uint32_t(OBJ_COMET * 10000) + uint32_t(c.index), c.p, c.v, 0.0, false);
        // The label is the held description's name.
        std::memset(m_currentName, 0, sizeof m_currentName);
        // One byte less than the held field is copied into the cleared buffer, which leaves a
        // terminator.
        std::memcpy(m_currentName, m_held.name, strnlen(m_held.name, sizeof m_held.name - 1));
        c.magnitudeClass = m_userMagnitudeClass;
        c.brightness.H = (m_userMagnitudeClass - 20.0) * 0.1;  // the user's H alone: no slope, no nucleus
        Queue(f, c, items);
    }
}

namespace {

// A comet too small for its pictures: the sprite of its magnitude.
int16_t DrawCometSprite(const RasterInfo& raster, int x, int y, double magnitude)
{
    // Magnitudes are held at -2 on the bright side so that the sprite code starts at 0: magnitude
    // 3 gives 50, and 255 is reached at 23.5.
    const double m = std::max(magnitude, -2.0);
    if (raster.pixels && g_PLSprite.FrameCount() > 0) {
        SpriteDescriptor desc{};
        desc.sizeMode = 2;
        SpriteIndexFromMagnitude(desc, uint8_t(std::clamp((m + 2.0) * 10.0, 0.0, 255.0)), 60);
        g_PLSprite.Draw(x, y, desc);
    } else {
        // Without sprites a disc stands in, shrinking with magnitude: radius 2 at magnitude 4, at
        // most 3 and at least 0.5 pixels.
        FillRasterDisc(raster, x, y, std::max(0.5, std::min(3.0, 3.0 - 0.25 * m)), RGB(220, 220, 220));
    }
    return 1;
}

}  // namespace

// Draws the tail and then the head over it. It returns false, with nothing drawn, when the
// pictures are absent or would come out too small, and DrawItem then uses the sprite.
bool T_Comets::DrawPictures(CDC* dc, const SkyItem& item, const RasterInfo& raster, const SkyViewState& view,
                            const double sun[3], double r, double L)
{
    // The height must be at least 4, because a quarter of it is a divisor below.
    if (!m_tail.pixels || !m_head.pixels || m_tail.width <= 0 || m_tail.height < 4)
        return false;
    const double delta = item.m_distance;
    const double fov = view.m_fieldOfView;
    const double S = view.m_halfScreenDiagonal;
    if (!(fov > 0.0) || !(S > 0.0))
        return false;
    // The observer as seen from the comet, and the phase angle between it and the Sun.
    const double cl = std::cos(double(item.m_lat));
    const double toObserver[3] = {-delta * cl * std::cos(double(item.m_lon)),
                                  -delta * cl * std::sin(double(item.m_lon)), -delta * std::sin(double(item.m_lat))};
    const double cosAlpha =
        (toObserver[0] * sun[0] + toObserver[1] * sun[1] + toObserver[2] * sun[2]) / (delta * r);
    // Rounding can push the cosine slightly beyond 1, where acos would give NaN.
    const double alpha = std::acos(std::clamp(cosAlpha, -1.0, 1.0));
    const int P = m_tail.width, Hh = m_tail.height, H4 = Hh / 4;
    // The drawn radius is in pixels; the head scale wants it as an angle.
    const double comaAngle = item.m_radius / (S / (fov * 0.5));
    // Scale along the tail: its apparent angle, foreshortened by the phase angle, against the
    // picture's width. The tangent is negative beyond 90 degrees, hence the absolute value.
    const double k = std::fabs(std::atan2(std::tan(alpha) * L, L + delta) * S / (fov * P));
    // Scale across the tail, chosen so that a quarter of the picture's height covers the coma
    // radius. With a radius of 30 pixels and a height of 200 it is 30 / 50 = 0.6.
    const double kh = S * comaAngle / (H4 * fov * 0.5);
    if (!(P * k > 5.0 || Hh * kh > 5.0))
        return false;
    const Vector3 w = Matrix3MulVector(Matrix3FromArray(&view.m_viewMatrix[0][0]), {sun[0], sun[1], sun[2]});
    const double theta = std::atan2(-w.y, w.x);
    const void* ramp = dc && dc->IsPrinting() ? static_cast<const void*>(g_GreyRamp) : g_SkyRamp;
    // Grows by one for every three magnitudes: magnitude 12 gives 9 / 3 = 3, and anything brighter
    // than 9 gives 1.
    const int shift = std::max(1, int(double(item.m_magnitude) - 3.0) / 3);
    // Converting a double outside the range of int is undefined, so the position is clamped first.
    const int x = int(std::clamp(item.m_x, -2.0e9, 2.0e9));
    const int y = int(std::clamp(item.m_y, -2.0e9, 2.0e9));
    const int U = P / 2;
    // DrawPictureCentred takes the middle of the picture, so the tail is moved along theta by half
    // its drawn width, which puts one end at the comet. The head stays centred and uses kh both
    // ways, keeping its proportions.
    DrawPictureCentred(m_tail, raster, x + int(U * k * std::cos(theta)), y - int(U * k * std::sin(theta)), k, kh,
                       theta, ramp, shift);
    DrawPictureCentred(m_head, raster, x, y, kh, kh, theta, ramp, shift);
    return true;
}

// Paints one queued item and returns 1 if something was drawn. It also notes the comet as the
// object at the screen centre when it lies there.
int16_t T_Comets::DrawItem(CDC* dc, SkyItem* item, const RasterInfo* raster, const CometsBlock& s)
{
    SkyViewState* view = g_pSkyViewState;
    SetSettingsBlock(&s);
    if (!item || !item->m_visible || !raster || !view)
        return 0;
    const bool isSelected = s.m_showSelectedComet && s.m_selectedComet.GetId() == item->m_index;
    const int mode = ItemMode(*item, s);
    // The icon of the selected comet is red with the precise orbit and blue without it; other
    // comets are pale cyan.
    COLORREF colour = isSelected ? (s.m_cometPreciseOrbit ? RGB(255, 0, 0) : RGB(0, 0, 255)) : RGB(153, 255, 255);
    const int x = int(std::clamp(item->m_x, -2.0e9, 2.0e9));
    const int y = int(std::clamp(item->m_y, -2.0e9, 2.0e9));
    double hit = item->m_radius;
    // Whether anything is drawn is decided as the label was (Queue).
    const int16_t drew = ItemShows(*item, mode, *view) ? 1 : 0;
    if (mode == kIcon) {
        // Frame 1 is the one drawn, so the sprite needs at least two frames.
        if (raster->pixels && g_ASSprite.FrameCount() > 1) {
            SetSpriteColour(GetRValue(colour), GetGValue(colour), GetBValue(colour));
            g_ASSprite.DrawSolid(x, y, 1);
        } else {
            FillRasterDisc(*raster, x, y, 1.5, colour);
        }
        hit = 4.0;
    } else if (mode == kArea) {
        if (drew) {
            // The shape model is tried first, and a plain grey disc replaces it when none was
            // drawn.
            if (!DrawSmallBodyModelItem(dc, *item, *raster))
                FillRasterDisc(*raster, x, y, item->m_radius, RGB(200, 200, 200));
        } else {
            hit = 4.0;  // the nucleus too small to show
        }
    } else if (mode == kImage && drew) {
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
        const double pixelsPerRadian = fov > 0.0 ? view->m_halfScreenDiagonal / (fov * 0.5) : 0.0;
        // Even with a large tail or coma, DrawPictures can decline. The sprite then takes over, so
        // an item that ItemShows accepted does not stay empty.
        if (r > 0.0 && (L / delta > 0.01 * fov || item->m_radius > 0.01 * fov * pixelsPerRadian) &&
            DrawPictures(dc, *item, *raster, *view, sun, r, L)) {
            hit = item->m_radius;
        } else {
            DrawCometSprite(*raster, x, y, item->m_magnitude);
            hit = 4.0;
        }
    }
    const double cx = raster->width / 2, cy = raster->height / 2;
    // The comet is noted when the centre lies within its drawn radius, or within 4 pixels for
    // small ones. On an 800 by 600 raster an item at (402, 303) has 4 + 9 = 13, below 16, and is
    // taken. A later item that also fits overwrites it.
    const double dx = item->m_x - cx, dy = item->m_y - cy, h = std::max(hit, 4.0);
    if (dx * dx + dy * dy < h * h) {
        view->m_frameObjectRef[0] = OBJ_COMET;
        view->m_frameObjectRef[1] = item->m_index;
    }
    return drew;
}
