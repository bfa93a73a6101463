/*
 * Places the catalogue's asteroids and the selected user asteroid in the sky view, and draws them.
 * Draw loads the element and name records, filters and positions each asteroid and hands it to
 * Queue, which works out magnitude, size, screen place and label and appends a SkyItem. DrawItem
 * later paints one queued item, so Draw has to run first. Positions come from fast element records
 * for the many, and from the full description, by two-body motion or integration, for the selected
 * one or one very near the observer. The last description used and the user asteroid's values stay
 * in members that these steps share.
 */
#include "sky/asteroids.h"
#include "sky/smallbody_model.h"
#include "sky/asteroids_place.h"
#include "ephemeris/kosmil32.h"
#include "framework/byteorder.h"
#include "framework/calendar.h"
#include "framework/codes.h"
#include "framework/constants.h"
#include "framework/fixedproj.h"
#include "framework/fw.h"
#include "framework/sprite.h"
#include "sky/colourramps.h"
#include "globe/globe.h"
#include "sky/sky.h"
#include "sky/skyframe.h"
#include "sky/smallbody_integration.h"
#include "sky/smallbody_user.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A diameter in km turned into a radius in AU.
constexpr double kKmDiameterToAuRadius = 0.5 * kKmToAu;
constexpr double kMaxPhase = 2.094395100298798;  // 120 degrees
// Upper limit on what AsteroidMagnitude returns, whatever the distances and the phase.
constexpr double kFaintest = 23.3;
constexpr int kIcon = int(SmallBodyDisplayMode::Icon);
constexpr int kArea = int(SmallBodyDisplayMode::Area);
constexpr int kImage = int(SmallBodyDisplayMode::Image);

// One flag for each kind of catalogue problem, shared by every T_Asteroids object, so that a
// message is not repeated on each load attempt.
bool s_reportedElements = false, s_reportedNames = false, s_reportedCounts = false;

// Both the two-body path and the integration take their elements from here, so they start from the
// same orbit.
OrbitElements ElementsOf(const AsteroidDescription& d)
{
    return OrbitElementsFromDescription(d.size, d.e, d.i, d.node, d.peri, d.n, d.m0, d.epochDay, d.epochFraction);
}

double Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

// Without distances the result is H itself, capped at kFaintest. With them, delta and r (AU) must
// be positive for the logarithm. For example H = 10, delta = 2, r = 3 and alpha = 0 (radians) give
// 10 + 5 log10(6) = 13.89, because at zero phase both phi terms are 1 and f is 1 for any G.
double AsteroidMagnitude(double H, double G, bool withDistances, double delta, double r, double alpha)
{
    double m = H;
    if (withDistances) {
        m += 5.0 * std::log10(delta * r);
        // Past 120 degrees the phase term is left out and only the distance term remains;
        // tan(alpha / 2) grows without bound towards 180 degrees.
        if (alpha <= kMaxPhase) {
            const double t = std::tan(alpha / 2.0);
            const double phi1 = std::exp(-3.33 * std::pow(t, 0.63));
            const double phi2 = std::exp(-1.87 * std::pow(t, 1.22));
            const double f = (1.0 - G) * phi1 + G * phi2;
            // A G outside 0 to 1 can make f negative: G = -0.5 at 90 degrees gives 1.5 * 0.036 -
            // 0.5 * 0.154, about -0.023, which has no logarithm.
            if (f > 0.0)
                m -= 2.5 * std::log10(f);
        }
    }
    return std::min(m, kFaintest);
}

int AsteroidGroupSwitch(const SmallBodyElementRecord& r, bool earthCrossingOn)
{
    if (earthCrossingOn) {
        const double a = r.size, e = r.e;
        if ((1.0 - e) * a < 1.0 && (1.0 + e) * a > 1.0)
            return kAsteroidEarthCrossing;
    }
    // No group, and any value from kAsteroidOthers up, counts as Others, so a large value in the
    // file cannot index past that switch.
    return r.group == kAsteroidNoGroup || r.group >= kAsteroidOthers ? int(kAsteroidOthers) : int(r.group);
}

bool AsteroidPassesFilters(const SmallBodyElementRecord& r, const AsteroidsBlock& s)
{
    // Switch 0 is the Earth-crossing one; it both turns the orbit test on and, through the
    // returned index, lets its asteroids pass.
    const int g = AsteroidGroupSwitch(r, s.m_asteroidGroups[0] != 0);
    if (!s.m_asteroidGroups[g])
        return false;
    // The lower limit is loosened by 1 km. With a range starting at 10, a diameter of 9 gives 9.01
    // and passes, while 8 gives 8.01 and fails.
    const double dEff = double(r.diameter) + 0.01;
    if (!(double(s.m_asteroidDiameterRange[0]) - 1.0 <= dEff && dEff <= double(s.m_asteroidDiameterRange[1])))
        return false;
    return s.m_asteroidEccentricityRange[0] <= r.e && r.e <= s.m_asteroidEccentricityRange[1];
}

T_Asteroids::~T_Asteroids() = default;

// Elements and names have separate flags because FreeCatalogue drops only the elements; a reload
// then reads just those. Returns 1 only when the names are there too. If the names fail, m_loaded
// stays set, and later calls return 0 without reading again until FreeCatalogue clears it.
int16_t T_Asteroids::LoadCatalogue()
{
    if (!m_loaded) {
        if (!LoadElementRecords("CATALOGS:AST_SPH.DAT", "AST_SPH.DAT", m_elements, s_reportedElements))
            return 0;
        // Kept after FreeCatalogue, so that GetDescription can check an id without the elements in
        // memory.
        m_knownCount = m_elements.size();
        m_loaded = true;
        if (!m_namesLoaded) {
            std::vector<uint8_t> names;
            const long n = ReadCatalogueBytes("CATALOGS:AST_ND.DAT", names)
                               ? SmallBodyRecordCount(names.size(), kAsteroidNameRecordSize)
                               : -1;
            // A negative count covers both a file that could not be read and one that is not a
            // whole number of records, hence the double message.
            if (n < 0) {
                ReportCatalogueProblemOnce("'AST_ND.DAT'\nCan't open file, or not a whole number of records", s_reportedNames);
                return 0;
            }
            RecordReader nin(names.data(), names.size());
            m_names.resize(size_t(n));
            uint8_t rawName[kAsteroidNameRecordSize];
            for (long k = 0; k < n; ++k) {
                if (!nin.ReadBytes(rawName, sizeof rawName))
                    return 0;
                DecodeAsteroidName(rawName, m_names[size_t(k)]);
            }
            m_namesLoaded = true;
            // The element, name and description files hold one record an asteroid: a file
            // cut short (or one of another catalogue) is said once; the asteroids all files
            // describe still draw.
            const CatalogueFileCount counts[] = {
                {"AST_SPH.DAT", long(m_elements.size())},
                {"AST_ND.DAT", n},
                {"AST_DESC.DAT", CatalogueFileRecords("CATALOGS:AST_DESC.DAT", kAsteroidDescriptionSize)},
            };
            const std::string disagree = CatalogueCountsDisagree(counts, std::size(counts));
            if (!disagree.empty())
                ReportCatalogueProblemOnce(disagree.c_str(), s_reportedCounts);
        }
    }
    return m_namesLoaded ? 1 : 0;
}

// Releases the elements only. The names and m_knownCount stay, since labels and id checks still
// need them.
void T_Asteroids::FreeCatalogue()
{
    m_elements.clear();
    // clear() alone keeps the vector's capacity; this asks for the memory back.
    m_elements.shrink_to_fit();
    m_loaded = false;
}

// A negative id is a user asteroid, any other a record number in AST_DESC.DAT, read from the file
// on each call. Returns 1 on success; on 0, *out is left as it was. For a user asteroid the call
// also refreshes the m_user members.
int16_t T_Asteroids::GetDescription(int32_t id, AsteroidDescription* out)
{
    if (!out)
        return 0;
    if (id < 0)
        return GetUserDescription(id, out);
    // A zero count means no load has succeeded yet. The elements are loaded only to learn how many
    // there are, then released again.
    if (m_knownCount == 0) {
        LoadCatalogue();
        FreeCatalogue();
    }
    if (size_t(id) >= m_knownCount)
        return 0;
    uint8_t raw[kAsteroidDescriptionSize];
    const int read = ReadCatalogueRecord("CATALOGS:AST_DESC.DAT", size_t(id), sizeof raw, raw);
    // Only a file that cannot be opened is reported; any other failed read just returns 0.
    if (read < 0)
        ReportCatalogueProblemOnce("'AST_DESC.DAT'\nCan't open file", m_reportedDescription);
    if (read != 1)
        return 0;
    DecodeAsteroidDescription(raw, *out);
    return 1;
}

bool T_Asteroids::CatalogueNames(int32_t id, std::string& name, std::string& second)
{
    uint8_t raw[kAsteroidDescriptionSize];
    if (id < 0 || ReadCatalogueRecord("CATALOGS:AST_DESC.DAT", size_t(id), sizeof raw, raw) != 1)
        return false;
    AsteroidDescription d{};
    DecodeAsteroidDescription(raw, d);
    // The name may fill its field without a terminating zero, so the length is bounded by the
    // field.
    name.assign(d.name, strnlen(d.name, sizeof d.name));
    second.clear();
    return true;
}

// GetDescription leaves the elements in the frame FrameOf(id) tells of; here they are converted in
// place, so they must not be paired with that frame again.
int16_t T_Asteroids::GetEclipticDescription(int32_t id, AsteroidDescription* out)
{
    if (!out || !GetDescription(id, out))
        return 0;
    ToEclipticJ2000(id, *out);
    return 1;
}

// Besides filling *out, this sets m_userName, m_userH, m_userDiameter and m_userG, which Draw and
// Queue read afterwards. Nothing is changed if the user body cannot be read.
int16_t T_Asteroids::GetUserDescription(int32_t id, AsteroidDescription* out)
{
    UserSmallBody u;
    UserOrbit o;
    if (!ReadUserBody(id, u, o))
        return 0;
    AsteroidDescription d{};
    FillDescriptionOrbit(o, d);
    // Keeps the low 16 bits of the id: -2 stays -2, but -65537 becomes -1, so this field does not
    // identify every user id.
    d.word = int16_t(uint32_t(id) & 0xFFFF);
    d.H = float(u.H);
    d.G = float(u.G);
    d.diameter = float(u.diameter);
    d.group = kAsteroidNoGroup;
    d.rotation = 9999.0f;
    d.moid = 9999.0f;
    d.albedo = -1.0f;
    // d starts zeroed and at most size - 1 bytes are copied, so the name stays terminated.
    std::memcpy(d.name, u.name, std::min(sizeof d.name - 1, sizeof u.name));
    d.further106 = -1;
    *out = d;
    // The whole record is reset first, so that nothing of the previous user asteroid's name is
    // left behind a shorter one.
    m_userName = AsteroidNameRecord{};
    std::memcpy(m_userName.name, u.name, std::min(sizeof m_userName.name - 1, std::strlen(u.name)));
    m_userH = u.H;
    m_userDiameter = u.diameter;
    m_userG = u.G;
    return 1;
}

// True only for the selected asteroid with the precise orbit switched on and an integration record
// present. It reads the current settings block, so SetSettingsBlock has to come before it, as in
// Draw.
bool T_Asteroids::SelectedAndIntegrated(int32_t id) const
{
    const AsteroidsBlock* b = Block();
    return b && b->m_showSelectedAsteroid && b->m_asteroidPreciseOrbit && b->m_selectedAsteroid.GetId() == id &&
           Record();
}

int16_t T_Asteroids::SelectForIntegration(int32_t id)
{
    // The frame is read after the description, which sets it for a user asteroid.
    return SelectSmallBodyForIntegration(
        Record(), kIntegrationAsteroid, id, [this](int32_t k, AsteroidDescription* d) { return GetDescription(k, d); },
        [](const AsteroidDescription& d) { return ElementsOf(d); }, FrameOf(id), m_held,
        m_heldId, m_integratedId);
}

// Overwrites *timeStep with the record's step when all the conditions hold, and otherwise leaves
// it alone.
void T_Asteroids::LimitTimeStep(const AsteroidsBlock& s, double* timeStep) const
{
    if (timeStep && Record() && s.m_asteroidsOn && s.m_showSelectedAsteroid && s.m_asteroidPreciseOrbit &&
        s.m_asteroidIntegratorStep)
        *timeStep = RecordStep(Record());
}

// Gives the heliocentric position and velocity, by integration for the selected asteroid with a
// precise orbit, by two-body motion for any other. Returns 0 if the two-body path finds no
// description.
int16_t T_Asteroids::IntegratePosition(int32_t id, int32_t jd, double dayFraction, double position[3],
                                       double velocity[3])
{
    if (SelectedAndIntegrated(id)) {
        // The integration runs to the time asked for, which need not be the view's.
        return IntegratedSmallBodyPosition(
            Record(), m_integratedId, id, [this](int32_t k) { return SelectForIntegration(k); }, jd, dayFraction,
            position, velocity);
    }
    // One description is held, so asking for the same asteroid at many times reads the file once.
    // It is read into a local first: a failed read leaves m_held and m_heldId still matching each
    // other. The m_user members, too, are refreshed on this path only when a read takes place.
    if (id != m_heldId) {
        AsteroidDescription d;
        if (!GetDescription(id, &d))
            return 0;
        m_held = d;
        m_heldId = id;
    }
    PositionFromEclipticElements(ElementsOf(m_held), FrameOf(id), jd, dayFraction, position, velocity);
    return 1;
}

// What every asteroid of one frame step shares.
struct T_Asteroids::Frame {
    // References to the caller's data: a Frame must not outlive the Draw call that builds it.
    const AsteroidsBlock& s;
    SkyViewState& view;
    Matrix3 viewMatrix;
    int width, height;
    double R;           // the observer's distance from the Sun
    double limit;       // limiting magnitude
};

// One asteroid to place: its state, how it is shown and what it is filtered by.
struct T_Asteroids::Candidate {
    int32_t index;      // catalogue index or user id
    double p[3], v[3];  // heliocentric, AU and AU/day
    // dEff is the diameter in km used for sizes: the record's value plus 0.01 for the catalogue,
    // the user's value unchanged.
    double H, G, dEff;
    int mode;
    bool labelWanted;
    bool isSelected;
    // When false, index is a user id and must not be used as an index into m_names.
    bool catalogue;
};

namespace {

// The mode an item is drawn in: the selected asteroid's own, or that of every asteroid.
int ItemMode(const SkyItem& item, const AsteroidsBlock& s)
{
    // Queue and DrawItem both ask here, so the choice to give a label and the choice to draw
    // follow the same mode.
    const bool isSelected = s.m_showSelectedAsteroid && s.m_selectedAsteroid.GetId() == item.m_index;
    return isSelected ? s.m_selectedAsteroidMode : s.m_asteroidDisplayMode;
}

// Whether DrawItem draws anything for an item seen in the view: an icon, a sprite or a
// disc in image mode, a disc in area mode only from a radius of 3 pixels.
bool ItemShows(const SkyItem& item, int mode)
{
    if (mode == kIcon || mode == kImage)
        return true;
    if (mode == kArea)
        return item.m_radius >= 3.0f;  // a smaller disc is not drawn
    return false;
}

}  // namespace

// Takes a placed candidate through the observer-relative vector, light time, magnitude and
// projection, and appends an item unless it is too faint or out of view. The candidate is not
// const because the more exact path below replaces its position and velocity.
void T_Asteroids::Queue(const Frame& f, Candidate& c, SkyItemArray* items)
{
    const double* observer = f.view.m_observerState;
    const double* observerVelocity = f.view.m_observerState + 3;
    double rel[3] = {c.p[0] - observer[0], c.p[1] - observer[1], c.p[2] - observer[2]};
    double r = Length(c.p);
    // 0.01 AU is about 1.5 million km. The full description is read for each such asteroid, which
    // also replaces the held one; if that fails, the fast position stands.
    if (c.catalogue && !c.isSelected && Length(rel) < 0.01 &&
        IntegratePosition(c.index, f.view.m_jd, f.view.m_dayFraction, c.p, c.v)) {
        // Close to the observer the single-precision path is not good enough.
        for (int k = 0; k < 3; ++k)
            rel[k] = c.p[k] - observer[k];
        r = Length(c.p);
    }
    const double relVelocity[3] = {c.v[0] - observerVelocity[0], c.v[1] - observerVelocity[1],
                                   c.v[2] - observerVelocity[2]};
    // Has to come before delta is taken, so that distance, magnitude, size and direction all use
    // the corrected vector.
    ApplyLightTime(rel, relVelocity);
    const double delta = Length(rel);
    // Written as a negation so that a NaN distance is dropped as well as zero; delta is a divisor
    // below.
    if (!(delta > 0.0))
        return;
    double alpha = 0.0;
    if (c.mode == kImage && f.R > 0.0 && r > 0.0) {
        // The angle at the observer between the direction away from the Sun and the asteroid,
        // scaled by R / r, is close to the phase angle by the sine rule when small: 0.5 rad with R
        // = 1 and r = 2.5 gives 0.2. The clamp stops rounding from pushing the cosine past 1,
        // where acos gives NaN.
        const double cosine = (rel[0] * observer[0] + rel[1] * observer[1] + rel[2] * observer[2]) / (delta * f.R);
        alpha = std::acos(std::clamp(cosine, -1.0, 1.0)) * f.R / r;
    }
    // Outside image mode the item carries H, capped, not an apparent magnitude.
    const double m = AsteroidMagnitude(c.H, c.G, c.mode == kImage, delta, r, alpha);
    double radius = -1.0, angle = 0.0;
    if (c.mode != kIcon)
        radius = ProjectedRadiusAngle(c.dEff * kKmDiameterToAuRadius, delta, f.view.m_projectionScale, angle);
    // The selected asteroid, a user one, and any whose disc has a radius of 5 pixels or more stay,
    // however faint.
    if (c.catalogue && !c.isSelected && c.mode == kImage && m > f.limit && radius < 5.0)
        return;

    Vector3 dir{rel[0] / delta, rel[1] / delta, rel[2] / delta};
    ProjPointD screen{0, 0};
    // Lets an item whose centre is just off the screen still show its edge: a radius of 20 on a
    // width of 800 accepts x between -28 and 828.
    const double margin = std::max(radius, 0.0) + 8.0;
    const bool inView = ProjectDirection(dir, f.viewMatrix, f.view, screen) != 0 && screen.x > -margin &&
                        screen.y > -margin && screen.x < f.width + margin && screen.y < f.height + margin;
    // The selected asteroid is queued even out of view when its path is wanted, but marked
    // invisible, so DrawItem passes it over.
    const bool keepPath = c.isSelected && f.s.m_selectedAsteroidPath;
    if (!items || (!inView && !keepPath))
        return;
    double lon = 0.0, lat = 0.0;
    AnglesFromVector(rel[0], rel[1], rel[2], lon, lat);
    SkyItem item;
    item.m_type = OBJ_ASTEROID;
    item.m_index = c.index;
    item.m_lon = float(lon);
    item.m_lat = float(lat);
    item.m_distance = float(delta);
    item.m_diameter = float(c.dEff);
    item.m_magnitude = float(m);
    item.m_x = screen.x;
    item.m_y = screen.y;
    item.m_radius = float(radius);
    if (!inView) {
        item.m_visible = 0;
        items->push_back(std::move(item));
        return;
    }
    // The name file may hold fewer records than the element file, so the index is checked; without
    // a record the item gets no name here.
    const AsteroidNameRecord* name = c.catalogue ? (size_t(c.index) < m_names.size() ? &m_names[size_t(c.index)] : nullptr)
                                                 : &m_userName;
    // An asteroid that will draw nothing takes no label: its label would stand on empty
    // sky, or push out the label of a star or a deep-sky object there for nothing.
    if (c.labelWanted && m_space && ItemShows(item, ItemMode(item, f.s))) {
        uint32_t number = 0;
        const void* savedSource = m_space->labelSource;
        const int32_t savedCount = m_space->labelSourceCount;
        if (!c.catalogue) {
            // The user asteroid's label comes from its own name record.
            m_space->labelSource = &m_userName;
            m_space->labelSourceCount = 1;
        }
        // Catalogue labels take the last digit of the setting plus 10, so 23 gives kind 13. A user
        // asteroid uses kind 10 and index 0, the single record put in as the source above.
        const int kind = c.catalogue ? f.s.m_asteroidLabels % 10 + 10 : 10;
        if (PlaceLabel(*m_space, kind, c.catalogue ? c.index : 0, int(screen.x), int(screen.y), OBJ_ASTEROID,
                       number))
            item.m_label = int32_t(number);
        // Put back at once, so that later labels do not look up their names in the user record.
        m_space->labelSource = savedSource;
        m_space->labelSourceCount = savedCount;
    }
    item.m_visible = 1;
    if (name)
        item.m_name = name->name[0] ? name->name : name->designation;
    items->push_back(std::move(item));
}

// Fills the item list and paints nothing itself. The catalogue goes first and a selected user
// asteroid last. With no item list, positions and orbits are still worked out, but nothing is
// queued.
void T_Asteroids::Draw(const RasterInfo* raster, const AsteroidsBlock& s, SkyItemArray* items)
{
    SkyViewState* view = g_pSkyViewState;
    if (!view)
        return;
    if (g_SkyBrightness > 1 && s.m_asteroidDisplayMode == kImage && !s.m_showSelectedAsteroid)
        return;
    // With every group switched off nothing is shown, not even the selected asteroid.
    if (std::none_of(std::begin(s.m_asteroidGroups), std::end(s.m_asteroidGroups), [](int16_t v) { return v != 0; }))
        return;
    // Has to precede any IntegratePosition call, which consults the block to choose between
    // integration and two-body motion.
    SetSettingsBlock(&s);
    if (!LoadCatalogue())
        return;

    // The limiting magnitude code counts tenths from 20, so 85 means 6.5. Without a raster the
    // view's own screen size is used.
    const Frame f{s,
                  *view,
                  Matrix3FromArray(&view->m_viewMatrix[0][0]),
                  raster ? raster->width : view->m_screenSize[0],
                  raster ? raster->height : view->m_screenSize[1],
                  Length(view->m_observerState),
                  (int(g_LimitingMagnitudeCode) - 20) * 0.1};
    // Only a catalogue selection gives an index here; -1 matches no i in the loop, and a user
    // selection is handled after it.
    const int32_t selected =
        s.m_showSelectedAsteroid && s.m_selectedAsteroid.m_kind == 0 ? int32_t(s.m_selectedAsteroid.m_index) : -1;

    const void* savedSource = nullptr;
    int32_t savedCount = -1;
    // Label lookups point into m_names during the loop and are put back after it. The loop skips
    // asteroids with continue only; a return inside it would leave the pointer behind.
    if (m_space) {
        savedSource = m_space->labelSource;
        savedCount = m_space->labelSourceCount;
        m_space->labelSource = m_names.data();
        m_space->labelSourceCount = int32_t(m_names.size());
    }

    const size_t count = m_elements.size();
    for (size_t i = 0; i < count; ++i) {
        const SmallBodyElementRecord rec = m_elements[i];
        Candidate c{};
        c.index = int32_t(i);
        c.catalogue = true;
        c.dEff = double(rec.diameter) + 0.01;
        c.H = MagnitudeFromClass(rec.magnitudeClass);
        // The slope is stored in hundredths: 15 is G = 0.15.
        c.G = rec.slope * 0.01;
        // A setting below 10 turns labels off for all but the selected asteroid. The 1 km
        // allowance matches the diameter filter.
        c.labelWanted = c.dEff >= double(s.m_asteroidLabelDiameter) - 1.0 && s.m_asteroidLabels >= 10;
        c.mode = s.m_asteroidDisplayMode;
        c.isSelected = int32_t(i) == selected;
        // The selected asteroid skips the filters and uses its own mode, label and orbit settings.
        if (c.isSelected) {
            c.mode = s.m_selectedAsteroidMode;
            c.labelWanted = s.m_selectedAsteroidLabel != 0;
            if (!IntegratePosition(c.index, view->m_jd, view->m_dayFraction, c.p, c.v))
                continue;
            if (s.m_selectedAsteroidOrbit && m_orbits)
                PutSmallBodyOrbit(*m_orbits, uint32_t(OBJ_ASTEROID * 10000 + c.index), c.p, c.v, c.dEff * 0.5, true);
        } else {
            // Filtering comes before placing, so no position is computed for an asteroid that is
            // switched off.
            if (!AsteroidPassesFilters(rec, s))
                continue;
            // The fast elements are the fallback for a record that PlaceEllipticRecord does not
            // place.
            if (!PlaceEllipticRecord(view->m_jd, view->m_dayFraction, rec, c.p, c.v))
                PositionFromFastElements(view->m_jd, view->m_dayFraction, rec, c.p, c.v);
        }
        Queue(f, c, items);
    }
    if (m_space) {
        m_space->labelSource = savedSource;
        m_space->labelSourceCount = savedCount;
    }

    // The user's selected asteroid, after the catalogue.
    if (s.m_showSelectedAsteroid && s.m_selectedAsteroid.m_kind != 0 && s.m_selectedAsteroid.m_index != -1) {
        Candidate c{};
        c.index = s.m_selectedAsteroid.GetId();
        c.mode = s.m_selectedAsteroidMode;
        c.isSelected = true;
        c.catalogue = false;
        // Must come before the m_user members are read below: loading the user description is what
        // fills them.
        if (!IntegratePosition(c.index, view->m_jd, view->m_dayFraction, c.p, c.v))
            return;
        // The user's own values are H and G themselves, as the editor takes them.
        c.H = m_userH;
        c.G = m_userG;
        c.dEff = m_userDiameter;
        c.labelWanted = s.m_selectedAsteroidLabel != 0;
        // Unsigned addition makes a negative id count down from the base: an id of -3 gives the
        // base less 3.
        if (s.m_selectedAsteroidOrbit && m_orbits)
            PutSmallBodyOrbit(*m_orbits, uint32_t(OBJ_ASTEROID * 10000) + uint32_t(c.index), c.p, c.v,
                              m_userDiameter * 0.5, false);
        Queue(f, c, items);
    }
}

// Paints one item queued by Draw and returns 1 if its mode and size show anything. It also records
// the item in the view when it lies at the centre of the raster.
int16_t T_Asteroids::DrawItem(CDC* dc, SkyItem* item, const RasterInfo* raster, const AsteroidsBlock& s)
{
    SkyViewState* view = g_pSkyViewState;
    SetSettingsBlock(&s);
    if (!item || !item->m_visible || !raster)
        return 0;
    const bool isSelected = s.m_showSelectedAsteroid && s.m_selectedAsteroid.GetId() == item->m_index;
    const int mode = ItemMode(*item, s);
    // Pale cyan by default; the selected asteroid is red with a precise orbit and blue without.
    int red = 153, green = 255, blue = 255;
    if (isSelected) {
        if (s.m_asteroidPreciseOrbit)
            red = 255, green = 0, blue = 0;
        else
            red = 0, green = 0, blue = 255;
    }
    // Converting a double outside the range of int is undefined, and a projected point can lie far
    // off the screen, so it is clamped first. The small addition keeps 99.999995 from being cut
    // down to 99.
    const int x = int(std::clamp(item->m_x + 0.00001, -2.0e9, 2.0e9));
    const int y = int(std::clamp(item->m_y + 0.00001, -2.0e9, 2.0e9));
    double hit = item->m_radius;
    // Whether anything is drawn is decided as the label was (Queue).
    const int16_t drew = ItemShows(*item, mode) ? 1 : 0;
    const bool canSprite = raster->pixels != nullptr;
    // Discs are duller than icons: the default colour becomes 178, 178, 160 and the selected blue
    // 0, 0, 160, while the selected red is unchanged.
    auto disc = [&](double radius) {
        FillRasterDisc(*raster, x, y, std::max(radius, 0.5), RGB(red == 153 ? 178 : red, green == 255 ? 178 : green,
                                                                  blue == 255 ? 160 : blue));
    };
    if (mode == kIcon) {
        if (canSprite && g_ASSprite.FrameCount() > 0) {
            SetSpriteColour(red, green, blue);
            g_ASSprite.DrawSolid(x, y, 0);
        } else {
            FillRasterDisc(*raster, x, y, 1.5, RGB(red, green, blue));
        }
        hit = 4.0;
    } else if (mode == kArea) {
        if (drew && !DrawSmallBodyModelItem(dc, *item, *raster))  // a smaller disc is not shown
            disc(item->m_radius);
        hit = 4.0;
    } else if (mode == kImage) {
        // From a radius of 8 pixels the body itself is drawn, and hit stays at its radius; below
        // that it is a star-like point sized by magnitude.
        if (item->m_radius >= 8.0) {
            if (!DrawSmallBodyModelItem(dc, *item, *raster))
                disc(item->m_radius);
        } else {
            const double m = std::max(double(item->m_magnitude), -2.0);
            // The class counts tenths of a magnitude from -2, so 6.5 gives 85. The limits on both
            // sides keep it within a byte.
            const uint8_t cls = uint8_t(std::min(255.0, (m + 2.0) * 10.0));
            if (canSprite && g_PLSprite.FrameCount() > 0) {
                SpriteDescriptor desc{};
                desc.sizeMode = 2;
                SpriteIndexFromMagnitude(desc, cls, 50);
                g_PLSprite.Draw(x, y, desc);
            } else {
                // Brighter points are larger: magnitude 4 gives a radius of 2, and from 10 on it
                // stays at 0.5.
                FillRasterDisc(*raster, x, y, std::max(0.5, std::min(3.0, 3.0 - 0.25 * m)), RGB(178, 178, 160));
            }
            hit = 4.0;
        }
    }
    if (view) {
        const double cx = raster->width / 2, cy = raster->height / 2;
        const double dx = item->m_x - cx, dy = item->m_y - cy;
        const double h = std::max(hit, 4.0);
        // An item within its hit radius, at least 4 pixels, of the raster's centre becomes the
        // frame's object. A later item that also qualifies replaces it, and an area-mode item too
        // small to be drawn still counts.
        if (dx * dx + dy * dy < h * h) {
            view->m_frameObjectRef[0] = OBJ_ASTEROID;
            view->m_frameObjectRef[1] = item->m_index;
        }
    }
    return drew;
}
