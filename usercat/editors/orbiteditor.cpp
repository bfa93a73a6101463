/*
 * Runs the dialog in which the orbit of an asteroid, comet or spacecraft is edited, with m_v as
 * the one set of working values behind the controls. BuildFields makes the controls for the kind,
 * ShowFields writes m_v into them, ReadFields takes the typed text back, and ValidateFields checks
 * ranges and turns calendar dates into day numbers. Menu picks and arrow steps reach m_v through
 * HandleCommand, outside that read. Day numbers are the lasting form of a date: ShowFields derives
 * the calendar form from them anew, so a date edit lasts only once ValidateFields has converted
 * it.
 */
#include "usercat/editors/orbiteditor.h"
#include "ephemeris/kosmil32.h"
#include "panels/controls.h"
#include "panels/fieldedits.h"
#include "platform/doc_menu.h"
#include "res/resids.h"

#include <cmath>

using namespace editorrules;

namespace {
enum : int {
    // Places in the templates.
    kPlanePlace = 1960, kEquinoxPlace = 1958, kEpochPlace = 1955, kTimePlace = 1956, kElement1Place = 1951,
    kElement9Place = 1959, kDistancePlace = 1952, kEccentricityPlace = 1945, kAnglePlace = 1947, kAngleUnit = 1963,
    kInclinationPlace = 1944, kNodePlace = 1946, kPericentrePlace = 1948, kDiameterPlace = 1964,
    // The slope and the central body share place 1962; BuildFields uses it for the slope of an
    // asteroid and for the body of a spacecraft, so the two do not meet in one dialog.
    kMagnitudePlace = 1961, kSlopePlace = 1962, kBodyPlace = 1962, kFromPlace = 1953, kToPlace = 1954,
    kRadialPlace = 1949, kTransversePlace = 1950,
    // Fields.
    kEpochDay = 11000, kEpochMonth = 11001, kEpochYear = 11002, kHour = 11003, kMinute = 11004, kSecond = 11005,
    kFromDayField = 11006, kFromYear = 11008, kToDayField = 11009, kToYear = 11011,
    // TextRuleOf chooses the typing rule by id range: 11200-11204 are unsigned reals, 11300-11306
    // signed ones. A new field's id has to fall in the group that suits its sign.
    kPassageYear = 11100, kDistance = 11200, kEccentricity = 11201, kPassageDay = 11202, kDiameter = 11203,
    kSlope = 11204, kInclination = 11300, kNode = 11301, kAngle = 11302, kPericentre = 11303, kMagnitude = 11304,
    kRadial = 11305, kTransverse = 11306, kEpochEra = 11400, kFromEra = 11403, kToEra = 11406, kScale = 11409,
    kUnit = 11412, kPassageMonth = 11413, kScaleLabel = 11416, kPassageWell = 11417,
};
enum : UINT {
    kPlaneMenu = IDR_ORBIT_PLANE, kEquinoxMenu = IDR_EQUINOX, kElement1Menu = IDR_ORBIT_DISTANCE_ELEMENT, kElement9Menu = IDR_ORBIT_NINTH_ELEMENT, kEpochEraMenu = IDR_EPOCH_ERA,
    kFromEraMenu = IDR_VALID_FROM_ERA, kToEraMenu = IDR_VALID_TO_ERA, kMagnitudeMenu = IDR_MAGNITUDE_PRESETS, kUnitMenu = IDR_ORBIT_DISTANCE_UNIT, kScaleMenu = IDR_EPOCH_TIME_SCALE,
    kMonthMenu = IDR_PASSAGE_MONTH, kSlopeMenu = IDR_SLOPE_PRESETS, kBodyMenu = IDR_CENTRAL_BODIES, kCraftPlaneMenu = IDR_CRAFT_ORBIT_PLANE, kDiameterMenu = IDR_DIAMETER_PRESETS,
    // Each of these is the first command of a consecutive run, and HandleCommand subtracts it to
    // get the stored value. The order of the menu items is therefore the order of the codes in
    // m_v.
    kEquinox0 = 33073, kElement1_0 = 33076, kElement9_0 = 33080, kEpochAD = 33084, kFromAD = 33086, kToAD = 33088,
    kUT = 33090, kMagnitude0 = 33092, kUnit0 = 33096, kCraftPlane0 = 33108, kDiameter0 = 33124, kSlope0 = 33129,
    kBody0 = 33199, kPlane0 = 33303,
};
// Ids in the order day, month, year, as are the two validity groups below.
constexpr int kEpochIds[3] = {kEpochDay, kEpochMonth, kEpochYear};
constexpr int kEpochSeparators[2] = {11401, 11402};
constexpr int kFromIds[3] = {11006, 11007, 11008};
constexpr int kFromSeparators[2] = {11404, 11405};
constexpr int kToIds[3] = {11009, 11010, 11011};
constexpr int kToSeparators[2] = {11407, 11408};
constexpr char kUnitLetters[] = "TMA";
// J, M and A stand for more than one month, so the month is kept as an index 0-11 and not as its
// letter.
constexpr char kMonthLetters[] = "JFMAMJJASOND";

}  // namespace

// ---- working values ---------------------------------------------------------------------------

void OrbitValues::LoadEpoch(int32_t storedDay, double fraction, int element9Code, double element9)
{
    // The sign of the stored day marks the era only. It is dropped here, and DateOfDay finds the
    // era again from the year.
    epochDay = UnsignedDay(storedDay);
    epochFraction = fraction;
    epoch = DateOfDay(epochDay, epochFraction);
    // The parameter element9 (the value) hides the member element9 (the code), so the member needs
    // this-> throughout this method.
    this->element9 = element9Code;
    if (Element9IsTime(this->element9)) {
        angle = 0;
        // floor keeps the fraction from 0 up to 1 for negative dates too: -0.25 gives day -1 and
        // fraction 0.75, and 2451545.25 gives 2451545 and 0.25. A value that is not finite becomes
        // day 0, fraction 0.
        const double whole = std::isfinite(element9) ? std::floor(element9) : 0;
        // Converting a double beyond the int32_t range is undefined, so the day is first held
        // within 2e9 either way.
        passageDay = int32_t(std::fmax(-2e9, std::fmin(2e9, whole)));
        passageFraction = std::isfinite(element9) ? element9 - whole : 0;
    } else {
        // With an angle, the passage time starts as the epoch, so its hidden fields hold a date
        // that ValidateFields can convert. In the other branch the angle is set to 0 for the same
        // reason.
        angle = element9;
        passageDay = epochDay;
        passageFraction = epochFraction;
    }
    passage = PassageOfDay(passageDay, passageFraction);
}

// Drops the sign and the fraction of the stored date and puts in 0.5, which is midnight because
// Julian days begin at noon. A stored -2451544.7 gives day 2451544, fraction 0.5; a value that is
// not finite gives day 0.
void OrbitValues::LoadValidity(double stored, int32_t& day, double& fraction)
{
    const double whole = std::isfinite(stored) ? std::trunc(std::fabs(stored)) : 0;
    day = int32_t(std::fmin(2e9, whole));
    fraction = 0.5;
}

double OrbitValues::StoredElement9() const
{
    // The inverse of LoadEpoch: the code decides whether the day and fraction are joined again or
    // the angle is returned, and the value not in use is left out.
    return Element9IsTime(element9) ? double(passageDay) + passageFraction : angle;
}

// ---- the dialog --------------------------------------------------------------------------------

COrbitEditorDialog::COrbitEditorDialog(OrbitKind kind, UINT templateId, const UserEditorTools& tools, CWnd* parent)
    : CUserEditorDialog(templateId, tools, parent), m_kind(kind)
{
}

// Makes each control over a placeholder of the template. Fields that only some kinds have are made
// only for those kinds, and ShowFields, ReadFields and ValidateFields must branch on the kind in
// the same way.
void COrbitEditorDialog::BuildFields()
{
    const bool craft = m_kind == OrbitKind::Spacecraft;
    if (craft) {
        MakeMenuChoice(kBodyPlace, kBodyMenu, m_v.centralBody, false);
        // The spacecraft's plane gets a drop-down of its own because its text and its menu depend
        // on the central body; ShowBasePlane and TrackFieldMenu supply them.
        const CRect r = Placeholder(kPlanePlace);
        m_planeField = new CDropDownField;   // deletes itself with its window
        m_planeField->SetMenuId(int(kCraftPlaneMenu));
        m_planeField->CreateStyled(usereditor::kDropDown, this, r.left, r.top, r.Width(), r.Height(), TRUE);
        if (m_sansFont)
            m_planeField->SetFieldFont(m_sansFont);
        m_planeField->ShowWindow(SW_SHOW);
    } else {
        MakeMenuChoice(kPlanePlace, kPlaneMenu, m_v.basePlane, false);
    }
    MakeMenuChoice(kEquinoxPlace, kEquinoxMenu, m_v.equinox, false);
    MakeMenuChoice(kElement1Place, kElement1Menu, m_v.element1, true);
    MakeMenuChoice(kElement9Place, kElement9Menu, m_v.element9, true);

    MakeDateGroup(kEpochIds, kEpochSeparators, kEpochEra, kEpochEraMenu, MakeWell(kEpochPlace, kEpochEraMenu));
    const CRect time = MakeWell(kTimePlace, kScaleMenu);
    // x runs along the well: hour at 5, colon at 20, minute at 27, colon at 42, second at 49, and
    // the scale toggle at 67, 3 past the end of the seconds.
    int x = time.left + 5;
    const int pieces[3] = {kHour, kMinute, kSecond};
    for (int k = 0; k < 3; ++k) {
        MakeNumber(pieces[k], 1, 2, x, 15, time);
        x += 15;
        if (k < 2) {
            MakeLabel(k == 0 ? 11410 : 11411, ":", x, 7, time);
            x += 7;
        }
    }
    MakeToggle(kScale, kScaleMenu, 'U', 'T', 3, x + 3, 30, time);

    const CRect distance = MakeWell(kDistancePlace, kUnitMenu);
    MakeNumber(kDistance, 3, 11, distance.left + 5, 70, distance);
    MakeChoice(kUnit, kUnitMenu, 3, kUnitLetters, 4, distance.left + 5 + 70 + 3, 30, distance);

    MakeSingle(kEccentricityPlace, kEccentricity, 3, craft ? 9 : 8, 0);
    MakeSingle(kAnglePlace, kAngle, 4, 9, 0);
    // The passage time lies in a well of its own over the angle's place.
    CRect passage = Placeholder(kAnglePlace);
    // The pieces below end at 141 from the left edge (year 5, month 45, day 78, scale label 116
    // with width 25), so 150 holds them all. Widening one piece means moving those after it and
    // checking this width.
    passage.right = passage.left + 150;
    MakeWellAt(passage, 0, kPassageWell);
    x = passage.left + 5;
    MakeNumber(kPassageYear, 2, 5, x, 30, passage);
    MakeLabel(11414, "/", x += 30, 10, passage);
    MakeChoice(kPassageMonth, kMonthMenu, 12, kMonthLetters, 3, x += 10, 23, passage);
    MakeLabel(11415, "/", x += 23, 10, passage);
    MakeNumber(kPassageDay, 3, 6, x += 10, 35, passage);
    MakeLabel(kScaleLabel, "UT", x + 35 + 3, 25, passage);

    MakeSingle(kInclinationPlace, kInclination, 4, craft ? 9 : 10, 0);
    MakeSingle(kNodePlace, kNode, 4, craft ? 11 : 9, 0);
    MakeSingle(kPericentrePlace, kPericentre, 4, 9, 0);
    MakeSingle(kMagnitudePlace, kMagnitude, 4, craft ? 5 : 6, kMagnitudeMenu);
    if (m_kind == OrbitKind::Asteroid) {
        MakeSingle(kDiameterPlace, kDiameter, 3, 7, kDiameterMenu);
        MakeSingle(kSlopePlace, kSlope, 3, 4, kSlopeMenu);
    } else if (craft) {
        MakeSingle(kDiameterPlace, kDiameter, 3, 6, kDiameterMenu);
    } else {
        MakeSingle(kRadialPlace, kRadial, 4, 5, 0);
        MakeSingle(kTransversePlace, kTransverse, 4, 7, 0);
    }
    if (HasValidity()) {
        MakeDateGroup(kFromIds, kFromSeparators, kFromEra, kFromEraMenu, MakeWell(kFromPlace, kFromEraMenu));
        MakeDateGroup(kToIds, kToSeparators, kToEra, kToEraMenu, MakeWell(kToPlace, kToEraMenu));
    }
}

// The angle and the passage time occupy the same spot, so exactly one of the two groups is shown,
// according to the code of element 9. Hiding does not clear a field, and a switch back finds the
// earlier entry.
void COrbitEditorDialog::ShowElement9Fields()
{
    const bool time = Element9IsTime(m_v.element9);
    // The casts give the list a single type; enumerators mixed with the plain 11414 and 11415
    // would not deduce one.
    for (int id : {int(kPassageWell), int(kPassageYear), 11414, int(kPassageMonth), 11415, int(kPassageDay),
                   int(kScaleLabel)})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(time ? SW_SHOW : SW_HIDE);
    for (int id : {int(kAngle), int(kAngleUnit)})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(time ? SW_HIDE : SW_SHOW);
}

void COrbitEditorDialog::ShowBasePlane()
{
    // The field exists for a spacecraft only, once BuildFields has run.
    if (!m_planeField)
        return;
    // In the full menu, item 0 is the celestial equator, items 1-10 are the equators of bodies 0-9
    // and item 11 is the ecliptic. Plane 1 with body 4 therefore reads item 5.
    const int item = m_v.basePlane == 0 ? 0 : m_v.basePlane == 1 ? m_v.centralBody + 1 : 11;
    m_planeField->SetWindowText(MenuItemText(kCraftPlaneMenu, item, 19).c_str());
    m_planeField->Invalidate(FALSE);
}

void COrbitEditorDialog::ShowFields()
{
    // The count is raised while the code itself writes the fields. A return added before the
    // matching decrement would leave it raised.
    ++m_updating;
    if (m_kind == OrbitKind::Spacecraft) {
        ShowMenuChoice(kBodyPlace, m_v.centralBody);
        ShowBasePlane();
    } else {
        ShowMenuChoice(kPlanePlace, m_v.basePlane);
    }
    ShowMenuChoice(kEquinoxPlace, m_v.equinox);
    ShowMenuChoice(kElement1Place, m_v.element1);
    ShowMenuChoice(kElement9Place, m_v.element9);

    // Overwrites the calendar epoch, so an era picked or a date read but not yet validated is lost
    // here.
    m_v.epoch = DateOfDay(m_v.epochDay, m_v.epochFraction);
    ShowDate(kEpochIds, kEpochEra, kEpochEraMenu, m_v.epoch);
    SetField(kHour, NXFormatString("%02d", m_v.epoch.hour));
    SetField(kMinute, NXFormatString("%02d", m_v.epoch.minute));
    // Cut, not rounded: 59.7 reads 59, where rounding would give 60.
    SetField(kSecond, NXFormatString("%02d", int(m_v.epoch.second)));
    ShowEra(kScale, kScaleMenu, m_v.timeScale);
    // The passage time has no scale of its own; its label repeats the scale of the epoch.
    SetField(kScaleLabel, m_v.timeScale == 1 ? "TDT" : "UT");

    SetField(kDistance, FormatDistance(m_v.distance));
    if (auto* unit = dynamic_cast<CChoiceEdit*>(GetDlgItem(kUnit)))
        unit->SetChoice(m_v.unit);
    SetField(kEccentricity, NXFormatString("%.6f", m_v.e));
    SetField(kInclination, NXFormatString("%.5f", m_v.inclination));
    SetField(kNode, NXFormatString("%.5f", m_v.node));
    SetField(kAngle, NXFormatString("%.5f", m_v.angle));
    SetField(kPericentre, NXFormatString("%.5f", m_v.pericentre));
    m_v.passage = PassageOfDay(m_v.passageDay, m_v.passageFraction);
    SetField(kPassageYear, FormatPassageYear(m_v.passage.year));
    if (auto* month = dynamic_cast<CChoiceEdit*>(GetDlgItem(kPassageMonth)))
        month->SetChoice(m_v.passage.monthIndex);
    SetField(kPassageDay, NXFormatString("%.3f", m_v.passage.dayWithFraction));
    SetField(kMagnitude, NXFormatString("%.2f", m_v.H));
    if (m_kind != OrbitKind::Comet)
        SetField(kDiameter, NXFormatString("%.2f", m_v.diameter));
    if (m_kind == OrbitKind::Asteroid)
        SetField(kSlope, NXFormatString("%.2f", m_v.G));
    if (m_kind == OrbitKind::Comet) {
        SetField(kRadial, NXFormatString("%.2f", m_v.radialForce));
        SetField(kTransverse, NXFormatString("%.4f", m_v.transverseForce));
    }
    if (HasValidity()) {
        m_v.validFrom = DateOfDay(m_v.fromDay, m_v.fromFraction);
        m_v.validTo = DateOfDay(m_v.toDay, m_v.toFraction);
        ShowDate(kFromIds, kFromEra, kFromEraMenu, m_v.validFrom);
        ShowDate(kToIds, kToEra, kToEraMenu, m_v.validTo);
    }
    ShowElement9Fields();
    --m_updating;
}

// Reads typed text only. Eras, unit, time scale, passage month and the menu choices are already in
// m_v, put there by HandleCommand and HandleFieldMessage.
void COrbitEditorDialog::ReadFields(CDataExchange* pDX)
{
    ReadDate(pDX, kEpochIds, m_v.epoch);
    ReadNumber(pDX, kHour, m_v.epoch.hour);
    ReadNumber(pDX, kMinute, m_v.epoch.minute);
    ReadNumber(pDX, kSecond, m_v.epoch.second);
    ReadNumber(pDX, kDistance, m_v.distance);
    ReadNumber(pDX, kInclination, m_v.inclination);
    ReadNumber(pDX, kEccentricity, m_v.e);
    ReadNumber(pDX, kNode, m_v.node);
    ReadNumber(pDX, kAngle, m_v.angle);
    ReadNumber(pDX, kPassageYear, m_v.passage.year);
    ReadNumber(pDX, kPassageDay, m_v.passage.dayWithFraction);
    ReadNumber(pDX, kPericentre, m_v.pericentre);
    ReadNumber(pDX, kMagnitude, m_v.H);
    if (m_kind != OrbitKind::Comet)
        ReadNumber(pDX, kDiameter, m_v.diameter);
    if (m_kind == OrbitKind::Asteroid)
        ReadNumber(pDX, kSlope, m_v.G);
    if (m_kind == OrbitKind::Comet) {
        ReadNumber(pDX, kRadial, m_v.radialForce);
        ReadNumber(pDX, kTransverse, m_v.transverseForce);
    }
    if (HasValidity()) {
        ReadDate(pDX, kFromIds, m_v.validFrom);
        ReadDate(pDX, kToIds, m_v.validTo);
    }
}

// Converts a date into locals first, so day and fraction are assigned from a finished conversion.
// It relies on FailBadDate not returning; otherwise the failed result would be stored.
void COrbitEditorDialog::CheckDate(CDataExchange* pDX, const FieldDate& date, int32_t& day, double& fraction,
                                   int yearId)
{
    int32_t d = 0;
    double f = 0;
    if (!DayOfDate(date, d, f))
        FailBadDate(pDX, yearId);
    day = d;
    fraction = f;
}

void COrbitEditorDialog::DistanceBounds(double& low, double& high) const
{
    // Asteroids and comets circle the Sun whatever centralBody holds; for a spacecraft 9 means the
    // Sun.
    if (m_kind != OrbitKind::Spacecraft || m_v.centralBody >= 9) {
        SunDistanceBounds(m_v.unit, low, high);
        return;
    }
    const int b = m_v.centralBody;
    // The planet functions take 10 for the Sun, while the body menu uses 9. The branch above keeps
    // 9 from reaching them.
    PlanetDistanceBounds(m_v.unit, GetPlanetRadius(b), GetPlanetGravity(b), GetPlanetGravity(10), GetPlanetPeriod(b),
                         low, high);
}

// Needs the values ReadFields has just stored. Checks run in sequence and day numbers are stored
// along the way, so a failure at a later field leaves the earlier dates already converted.
void COrbitEditorDialog::ValidateFields(CDataExchange* pDX)
{
    CheckDate(pDX, m_v.epoch, m_v.epochDay, m_v.epochFraction, kEpochYear);
    double low = 0, high = 0;
    // The bounds are in the chosen unit, as is the typed distance, so neither has to be converted.
    DistanceBounds(low, high);
    CheckReal(pDX, m_v.distance, low, high, kDistance);
    CheckReal(pDX, m_v.inclination, -180, 180, kInclination);
    if (m_kind == OrbitKind::Asteroid) {
        CheckReal(pDX, m_v.e, 0, 0.99999, kEccentricity);
    } else {
        // Comets and spacecraft may have open orbits, up to e = 3, but above 0.99999 only with the
        // second choice of element 1: e = 1 passes when element1 is 1 and fails when it is 0.
        CheckReal(pDX, m_v.e, 0, 3, kEccentricity);
        if (m_v.e > 1 - 0.00001 && m_v.element1 == 0)
            FailHyperbolic(pDX, kDistance);
    }
    CheckReal(pDX, m_v.node, -360, 360, kNode);
    CheckReal(pDX, m_v.angle, -360, 360, kAngle);
    // The passage fields are checked whatever element 9 is: they hold the epoch when it is
    // an angle.
    int32_t day = 0;
    double fraction = 0;
    if (!DayOfPassage(m_v.passage, day, fraction))
        FailBadDate(pDX, kPassageYear);
    // Stored even when element 9 is an angle; StoredElement9 then returns the angle and leaves the
    // passage time aside.
    m_v.passageDay = day;
    m_v.passageFraction = fraction;
    CheckReal(pDX, m_v.pericentre, -360, 360, kPericentre);
    CheckReal(pDX, m_v.H, -2, 20, kMagnitude);
    if (m_kind == OrbitKind::Asteroid) {
        CheckReal(pDX, m_v.diameter, 0.01, 1000, kDiameter);
        CheckReal(pDX, m_v.G, 0.1, 0.5, kSlope);
        // An asteroid has neither validity dates nor force terms, so its checks end here.
        return;
    }
    // The validity dates mean midnight: their fraction is not kept.
    CheckDate(pDX, FieldDate{m_v.validFrom.day, m_v.validFrom.month, m_v.validFrom.year, m_v.validFrom.era},
              m_v.fromDay, m_v.fromFraction, kFromYear);
    // Only day, month, year and era are passed; hour, minute and second take their zero defaults.
    // 1 January 2000 gives day 2451544, fraction 0.5.
    CheckDate(pDX, FieldDate{m_v.validTo.day, m_v.validTo.month, m_v.validTo.year, m_v.validTo.era}, m_v.toDay,
              m_v.toFraction, kToYear);
    // An end before the start is not refused but moved to the start: from 2451544.5 to 2451000.5
    // becomes a span that begins and ends at 2451544.5. The calendar form in validTo follows at
    // the next ShowFields.
    if (double(m_v.toDay) + m_v.toFraction < double(m_v.fromDay) + m_v.fromFraction) {
        m_v.toDay = m_v.fromDay;
        m_v.toFraction = m_v.fromFraction;
    }
    if (m_kind == OrbitKind::Comet) {
        CheckReal(pDX, m_v.radialForce, -9.99, 9.99, kRadial);
        CheckReal(pDX, m_v.transverseForce, -9.9999, 9.9999, kTransverse);
    } else {
        CheckReal(pDX, m_v.diameter, 0.1, 100, kDiameter);
    }
}

// Takes a command from a menu or, through HandleFieldMessage, from a field's arrows, and returns
// false for one that does not belong to this kind of orbit.
bool COrbitEditorDialog::HandleCommand(UINT id)
{
    // The range excludes its end: in(kEpochAD, 2) accepts 33084 and 33085, which give era 0 and 1.
    auto in = [id](UINT first, UINT count) { return id >= first && id < first + count; };
    if (in(kEpochAD, 2)) {
        // Changes the era alone; epochDay keeps its old value until ValidateFields converts the
        // date.
        m_v.epoch.era = int(id - kEpochAD);
        ShowEra(kEpochEra, kEpochEraMenu, m_v.epoch.era);
    } else if (HasValidity() && in(kFromAD, 2)) {
        m_v.validFrom.era = int(id - kFromAD);
        ShowEra(kFromEra, kFromEraMenu, m_v.validFrom.era);
    } else if (HasValidity() && in(kToAD, 2)) {
        m_v.validTo.era = int(id - kToAD);
        ShowEra(kToEra, kToEraMenu, m_v.validTo.era);
    } else if (in(kUT, 2)) {
        m_v.timeScale = int(id - kUT);
        ShowEra(kScale, kScaleMenu, m_v.timeScale);
        SetField(kScaleLabel, m_v.timeScale == 1 ? "TDT" : "UT");
    } else if (in(kMagnitude0, 4)) {
        // A preset only fills in the field's text; m_v.H takes the number at the next ReadFields,
        // as it would a typed one. The diameter and slope presets work alike.
        SetField(kMagnitude, MenuItemText(kMagnitudeMenu, int(id - kMagnitude0), 9));
    } else if (m_kind != OrbitKind::Comet && in(kDiameter0, 4)) {
        SetField(kDiameter, MenuItemText(kDiameterMenu, int(id - kDiameter0), 9));
    } else if (m_kind == OrbitKind::Asteroid && in(kSlope0, 3)) {
        SetField(kSlope, MenuItemText(kSlopeMenu, int(id - kSlope0), 9));
    } else if (in(kUnit0, 3)) {
        // The number is not converted: it is read in the new unit.
        m_v.unit = int(id - kUnit0);
        if (auto* unit = dynamic_cast<CChoiceEdit*>(GetDlgItem(kUnit)))
            unit->SetChoice(m_v.unit);
    } else if (in(kEquinox0, 3)) {
        m_v.equinox = int(id - kEquinox0);
        ShowMenuChoice(kEquinoxPlace, m_v.equinox);
    } else if (in(kElement1_0, 2)) {
        // Only the meaning of the distance changes; the number in its field stays.
        m_v.element1 = int(id - kElement1_0);
        ShowMenuChoice(kElement1Place, m_v.element1);
    } else if (in(kElement9_0, 4)) {
        m_v.element9 = int(id - kElement9_0);
        ShowMenuChoice(kElement9Place, m_v.element9);
        ShowElement9Fields();
    } else if (m_kind != OrbitKind::Spacecraft && in(kPlane0, 2)) {
        m_v.basePlane = int(id - kPlane0);
        ShowMenuChoice(kPlanePlace, m_v.basePlane);
    } else if (m_kind == OrbitKind::Spacecraft && in(kCraftPlane0, 3)) {
        m_v.basePlane = int(id - kCraftPlane0);
        ShowBasePlane();
    } else if (m_kind == OrbitKind::Spacecraft && in(kBody0, 10)) {
        m_v.centralBody = int(id - kBody0);
        ShowMenuChoice(kBodyPlace, m_v.centralBody);
        // The plane's text names the equator of the central body, so it must be rewritten when the
        // body changes.
        ShowBasePlane();
    } else {
        return false;
    }
    return true;
}

bool COrbitEditorDialog::HandleFieldMessage(UINT message, int id, LPARAM lParam)
{
    if (message == UM_FIELD_UP || message == UM_FIELD_DOWN) {
        // Up selects the first command of a pair and down the second, without wrapping: on an era,
        // up gives 0 and down gives 1, before Christ.
        const UINT down = message == UM_FIELD_DOWN ? 1 : 0;
        switch (id) {
        case kEpochEra: return HandleCommand(kEpochAD + down);
        case kFromEra: return HandleCommand(kFromAD + down);
        case kToEra: return HandleCommand(kToAD + down);
        case kScale: return HandleCommand(kUT + down);
        default: return false;
        }
    }
    if (message == UM_FIELD_CHOICE) {
        if (id == kUnit && lParam >= 0 && lParam < 3)
            return HandleCommand(kUnit0 + UINT(lParam));
        if (id == kPassageMonth && lParam >= 0 && lParam < 12) {
            // The month has no command range in HandleCommand, so its index is stored here
            // directly.
            m_v.passage.monthIndex = int16_t(lParam);
            if (auto* month = dynamic_cast<CChoiceEdit*>(GetDlgItem(kPassageMonth)))
                month->SetChoice(int(lParam));
            return true;
        }
    }
    return false;
}

// The passage year takes a sign because it has no era field. Ids outside these groups, such as the
// epoch's date and time, get false and leave rule untouched.
bool COrbitEditorDialog::TextRuleOf(int id, TextRule& rule) const
{
    if (id == kPassageYear)
        rule = TextRule::Integer;
    else if (id >= 11200 && id <= 11204)
        rule = TextRule::UnsignedReal;
    else if (id >= 11300 && id <= 11306)
        rule = TextRule::SignedReal;
    else
        return false;
    return true;
}

void COrbitEditorDialog::TrackFieldMenu(UINT menuId, LPARAM point)
{
    if (menuId != kCraftPlaneMenu) {
        CUserEditorDialog::TrackFieldMenu(menuId, point);
        return;
    }
    // The spacecraft's planes: the celestial equator, the central body's equator, the ecliptic.
    HMENU menu = NXLoadMenu(menuId);
    if (!menu)
        return;
    if (HMENU popup = GetSubMenu(menu, 0)) {
        // Removes the equators of the other nine bodies. Positions close up after each deletion:
        // for body 4, four deletions at 1 take bodies 0-3, then five at 2 take bodies 5-9.
        for (int i = 0; i < 9; ++i)
            DeleteMenu(popup, i < m_v.centralBody ? 1 : 2, MF_BYPOSITION);
        // Three items remain, at positions 0, 1 and 2, which match the basePlane codes; the check
        // mark must therefore come after the deletions.
        CheckMenuItem(popup, UINT(m_v.basePlane), MF_BYPOSITION | MF_CHECKED);
        // LOWORD and HIWORD are unsigned; the casts restore negative screen coordinates, as on a
        // monitor left of the main one, where 65436 means -100.
        TrackPopupMenu(popup, TPM_RIGHTALIGN, short(LOWORD(point)), short(HIWORD(point)), 0, m_hWnd, nullptr);
    }
    // The menu belongs to no window, so it has to be destroyed here, its popup with it. Each
    // opening loads the full list again, which the deletions above depend on.
    DestroyMenu(menu);
}
