// The conjunction search run: the observer taken from the document, the start of a
// search and the loop that steps it over the years.
#include "document/nx3doc.h"
#include "framework/constants.h"
#include "events/conjunctions/conjdialog.h"
#include "framework/bodyframe.h"
#include "framework/codes.h"
#include "res/resids.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Equatorial J2000 to the library's frame, the ecliptic of J2000.
void ToEclipticJ2000(const double equatorial[3], double out[3])
{
    double e[9];
    // The angle goes from arcseconds to degrees to radians: 84381.406 / 3600 is about 23.439
    // degrees.
    EquatorToEcliptical(84381.406 / 3600.0 * kPi / 180.0, e);
    mprod(e, equatorial, out, 3, 3, 1);
}

}  // namespace

// Fills only the owner and observer fields of copy. BeginSearch derives the step from the owner
// fields, so this has to run before it.
void CConjunctionsDialog::DeriveObserver(const CNX3Doc& doc, ConjunctionSearchCopy& copy, int* ownBody)
{
    int32_t type = 0, index = 0;
    doc.GetPositionOwner(type, index);
    int16_t code = 0, number = int16_t(index + 1);
    switch (type) {
    case OBJ_BODY:
        if (index == 10) {
            code = LibraryOwnerCode::Heliocentric;
            number = 11;
        } else {
            code = LibraryOwnerCode::Planet;
        }
        break;
    case OBJ_NONE: code = LibraryOwnerCode::Heliocentric; break;
    case OBJ_COMET: code = LibraryOwnerCode::Comet; break;
    case OBJ_ASTEROID: code = LibraryOwnerCode::Asteroid; break;
    case OBJ_SPACECRAFT: code = LibraryOwnerCode::Spacecraft; break;
    default: code = int16_t(type); break;
    }
    copy.m_ownerCode = code;
    copy.m_ownerNumber = number;
    // Turns the one-based number back into a BodyIndex: number 4 gives 3. Numbers above 11 give
    // -1.
    if (ownBody)
        *ownBody = (code == LibraryOwnerCode::Planet && number >= 1 && number <= 11) ? number - 1 : -1;

    // The observer: on a body, its place in the body's own frame (it turns with the
    // body); anywhere else, its heliocentric position in the library's frame.
    const int32_t positionType = doc.GetPositionType();
    int32_t day = 0;
    double fraction = 0;
    doc.GetTimeValue(day, fraction);
    copy.m_observerInBodyFrame = 0;
    if (code == LibraryOwnerCode::Planet && positionType != PositionType::Heliocentric) {
        double R[9];
        // The place is first turned from J2000 to the axes of date, to match the body matrix,
        // which is also taken at the document's time. That matrix gets the fraction less ET_UT in
        // days, because the body's rotation follows UT.
        reduction_matrix(0, 3, 2451545, 0.0, day, fraction, nullptr, nullptr, R, nullptr, nullptr, nullptr, nullptr);
        double ofDate[3];
        mprod(R, doc.m_relativeState, ofDate, 3, 3, 1);
        Matrix3 B;
        BodyFrameMatrix(0, number, day, fraction - ET_UT(day, fraction) / 86400.0, B);
        // The row vector times B: the place on the body's axes.
        copy.m_observerVector[0] = B.m00 * ofDate[0] + B.m10 * ofDate[1] + B.m20 * ofDate[2];
        copy.m_observerVector[1] = B.m01 * ofDate[0] + B.m11 * ofDate[1] + B.m21 * ofDate[2];
        copy.m_observerVector[2] = B.m02 * ofDate[0] + B.m12 * ofDate[1] + B.m22 * ofDate[2];
        copy.m_observerInBodyFrame = 1;
        // A body the library knows no rotation for: the same place, fixed in the ecliptic.
        int16_t none[11] = {};
        ConjunctionObserver o;
        ConjunctionCoords c[11];
        // A trial call with no bodies selected: just its return value counts, and o and c are
        // dropped. The flag and vector must already be set as the search will use them, since zero
        // here replaces both.
        if (!GetConjunctionPlanetCoords(number, code, 1, none, copy.m_observerVector, double(day) + fraction, &o, c)) {
            copy.m_observerInBodyFrame = 0;
            ToEclipticJ2000(doc.m_relativeState, copy.m_observerVector);
        }
    } else if (code == LibraryOwnerCode::Planet) {
        ToEclipticJ2000(doc.m_relativeState, copy.m_observerVector);
    } else {
        ToEclipticJ2000(doc.m_view.m_observerState, copy.m_observerVector);
    }
}

// Both ends are at 0h, so the last day itself lies outside. The year 2000 alone gives 2451544.5 to
// 2451909.5, 365 days.
void CConjunctionsDialog::SearchInterval(int startYear, int endYear, double* S, double* E)
{
    int32_t day = 0;
    double fraction = 0;
    dj(&day, &fraction, int16_t(startYear), 1, 1, 0, 0, 0.0);
    *S = double(day) + fraction;
    dj(&day, &fraction, int16_t(endYear), 12, 31, 0, 0, 0.0);
    *E = double(day) + fraction;
}

// Expects the observer fields from DeriveObserver in copy. With too few bodies it returns before
// changing copy or the global state.
int16_t CConjunctionsDialog::BeginSearch(ConjunctionSearchCopy& copy, int startYear, int endYear, double limit,
                                         const int16_t selected[11])
{
    int count = 0, reference = -1;
    for (int i = 0; i < 11; ++i)
        if (selected[i]) {
            ++count;
            // The lowest checked index becomes the reference, and the engine compares it with
            // higher indices only. With 2, 4 and 5 checked, 4 and 5 are measured against 2.
            if (reference < 0)
                reference = i;
        }
    if (count < 2)
        return 0;
    dj(&copy.m_julianDay, &copy.m_dayFraction, int16_t(startYear), 1, 1, 0, 0, 0.0);
    int32_t endDay = 0;
    double endFraction = 0;
    dj(&endDay, &endFraction, int16_t(endYear), 12, 31, 0, 0, 0.0);
    copy.m_windowEnd = double(endDay) + endFraction;
    copy.m_separationLimit = limit;
    for (int i = 0; i < 11; ++i)
        copy.m_bodySelected[i] = selected[i] ? 1 : 0;
    copy.m_referenceBody = int16_t(reference);
    const bool onPlanet = copy.m_ownerCode == 0 || copy.m_ownerCode == 1;
    const int own = copy.m_ownerNumber - 1;
    // Body 9 sets the step whenever it is checked or carries the observer. Otherwise an observer
    // on a planet takes a tenth of the period of the lower index: reference 1 seen from body 2
    // uses body 1.
    if (selected[9] || (onPlanet && copy.m_ownerNumber == 10))
        copy.m_step = 0.05 * GetPlanetPeriod(9);
    else if (onPlanet)
        copy.m_step = 0.1 * GetPlanetPeriod(reference < own ? reference : own);
    else
        copy.m_step = 0.1 * GetPlanetPeriod(reference);
    // An observer on a body without a period of its own (a moon of another planet):
    // the reference body's period.
    if (!(copy.m_step > 0))
        copy.m_step = 0.1 * GetPlanetPeriod(reference);
    // Fine stepping and the cut at the end of the interval shorten m_step; this value is what
    // restores it.
    copy.m_baseStep = copy.m_step;
    copy.m_restart = 1;
    copy.m_fineMode = 0;
    copy.m_lastFound = -1.0;
    g_ConjunctionSearch.m_foundLastStep = 0;
    g_ConjunctionSearch.m_allStationaryLatch = 0;
    g_ConjunctionSearch.m_dipLatch = 0;
    // The jump works on the global state, so the store comes first. Afterwards copy may be out of
    // date, which is why RunSearchLoop begins each pass with a load.
    StoreSearchState(copy);
    JumpToNextApproach();
    return 1;
}

// Needs a successful BeginSearch. The global state is the master: each pass loads it into copy,
// changes copy and stores it back before any jump. Each hook may be empty.
void CConjunctionsDialog::RunSearchLoop(ConjunctionSearchCopy& copy, double S, double E,
                                        const ConjunctionRunHooks& hooks)
{
    auto& g = g_ConjunctionSearch;
    const bool sun = g.m_bodySelected[10] != 0;
    for (bool searching = true; searching;) {
        LoadSearchState(copy);
        adjust_JD(&copy.m_julianDay, &copy.m_dayFraction);
        double t = double(copy.m_julianDay) + copy.m_dayFraction;
        // The tolerance lets the final shortened step run although its sum may round just past E;
        // doubles near 2451545 are about 4.7e-10 apart.
        if (t + copy.m_step > E + 1e-9) {
            searching = false;
        } else {
            StoreSearchState(copy);
            double time = 0, separation = 0;
            bool foundNow = false;
            if (SearchStep(&time, &separation) == 0) {
                const int32_t day = int32_t(std::trunc(time));
                // Taking off ET_UT can make the fraction negative just after the day's start, and
                // it is passed on that way: 0.0002 less 60 seconds is about -0.0005.
                const double fraction = time - day - ET_UT(day, time - day) / 86400.0;
                if (hooks.found)
                    hooks.found(day, fraction, separation);
                foundNow = true;
            }
            // SearchStep may have changed the time, step and mode in the global state. Without
            // this reload the store below would undo that.
            LoadSearchState(copy);
            if (hooks.pump && hooks.pump())
                searching = false;
            // SearchStep sets its time back with this advance in mind. With a coarse step of 10, a
            // fine step of 1 and a start of 100, it sets 89 and this gives 90, one coarse step
            // back.
            copy.m_dayFraction += copy.m_step;
            adjust_JD(&copy.m_julianDay, &copy.m_dayFraction);
            t = double(copy.m_julianDay) + copy.m_dayFraction;
            // The last stretch before the end is searched with the step cut to fit (and
            // the coarse step comes back when a jump has moved the time away from it).
            if (t < E) {
                if (!copy.m_fineMode && copy.m_step < copy.m_baseStep)
                    copy.m_step = copy.m_baseStep;
                // With E at 1000 and t at 995, a step of 10 becomes 5. This follows the reset to
                // the coarse step, which would otherwise cancel the cut.
                if (t + copy.m_step > E)
                    copy.m_step = E - t;
            }
            StoreSearchState(copy);
            if (foundNow) {
                if (t > g.m_windowEnd || sun)
                    JumpToNextApproach();
            } else if (t > g.m_windowEnd) {
                // Makes the next SearchStep compute the rates at its start afresh instead of
                // reusing those from the last step's end. Set after the store, which would
                // overwrite it.
                if (sun)
                    g.m_restart = 1;
                JumpToNextApproach();
            }
        }
        if (hooks.progress) {
            // The half rounds to the nearest percent. The figure can drop when fine stepping moves
            // the time back.
            const double p = (t - S) / (E - S) * 100.0 + 0.5;
            hooks.progress(p < 0 ? 0 : p > 100 ? 100 : int(p));
        }
    }
}

std::string CConjunctionsDialog::FormatLine(const ConjunctionResult& r)
{
    int16_t year = 0, month = 1, day = 1, hour = 0, minute = 0;
    double x = 0, y = 0;
    jd(r.m_day, r.m_fraction, &year, &month, &day, &x, &hour, &minute, &y);
    CString letters;
    letters.LoadString(IDS_MONTH_LETTERS);
    char mon[4] = "";
    const int m = month >= 1 && month <= 12 ? month : 1;
    // The month names are packed three letters each: month 4 takes offsets 9 to 11 and needs a
    // length of 12. A shorter string leaves the name blank.
    if (letters.GetLength() >= 3 * m)
        std::snprintf(mon, sizeof mon, "%s", static_cast<const char*>(letters.Mid(3 * (m - 1), 3)));
    CString era;
    era.LoadString(year >= 0 ? IDS_ERA_AD : IDS_ERA_BC);
    char line[96];
    std::snprintf(line, sizeof line, " %s  %2.2d,  %d%s   %2.2d:%2.2d  %6.3f", mon, int(day), std::abs(int(year)),
                  static_cast<const char*>(era), int(hour), int(minute), r.m_separation);
    return line;
}
