/*
 * Reads fixed-column Tycho catalogue lines into entries and gives each star of a list the Tycho
 * number that fits it. Parsing brings both line layouts to radians, one epoch where proper motion
 * is given, and a single V magnitude, so that matching can compare entries directly. Matching then
 * runs in two passes that share a record of taken entries: first by Hipparcos number, then by
 * place and brightness among the entries left over. The second pass finds its candidates through
 * an index of declination bands, which must be built before it is searched.
 */
#include "tools/lib/star_tycho.h"
#include "framework/constants.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace {
constexpr double kDeg = kPi / 180.0;
constexpr double kArcsec = kDeg / 3600.0;
// Milliarcseconds to radians, the unit of the proper motions.
constexpr double kMasToRad = kArcsec / 1000.0;

// Columns from..to (counted from 1, as the catalogue's description counts them).
std::string Field(const std::string& line, size_t from, size_t to)
{
    // Column 16 is index 15, so columns 16 to 27 give 12 characters. substr throws if the start
    // lies past the end, so callers check the line length first.
    return line.substr(from - 1, to - from + 1);
}

bool Blank(const std::string& f)
{
    return f.find_first_not_of(' ') == std::string::npos;
}

// A number filling its field (spaces around it allowed); false when blank or not a number.
bool Number(const std::string& f, double& out)
{
    if (Blank(f))
        return false;
    const char* start = f.c_str();
    char* end = nullptr;
    out = std::strtod(start, &end);
    if (end == start)
        return false;
    // strtod stops at the first character it can't use; anything but spaces after that point, as
    // in "12.3x", rejects the field.
    for (; *end; ++end)
        if (*end != ' ')
            return false;
    return std::isfinite(out);
}

// Goes through Number and so accepts "12.0" but not "12.5".
bool Integer(const std::string& f, long& out)
{
    double d;
    if (!Number(f, d) || d != std::floor(d))
        return false;
    out = long(d);
    return true;
}

bool Fail(std::string* why, const std::string& what)
{
    if (why)
        *why = what;
    return false;
}

// Johnson V from the Tycho magnitudes (the catalogue's own approximation when both are
// given; the one given otherwise).
double JohnsonV(bool hasBt, double bt, bool hasVt, double vt)
{
    if (hasBt && hasVt)
        return vt - 0.090 * (bt - vt);
    return hasVt ? vt : bt;
}

// Entries by place: declination bands as wide as the match radius, each sorted by
// right ascension.
class TychoPlaces {
public:
    explicit TychoPlaces(double radius) : m_radius(radius), m_bands(int(std::ceil(kPi / radius)) + 1) {}

    // Keeps a pointer to entries, which must outlive the index and stay unchanged. Near may be
    // called only after this.
    void Build(const std::vector<TychoEntry>& entries, const std::vector<size_t>& which)
    {
        m_entries = &entries;
        m_sorted = which;
        std::sort(m_sorted.begin(), m_sorted.end(), [&](size_t a, size_t b) {
            const int ba = Band(entries[a].dec), bb = Band(entries[b].dec);
            return ba != bb ? ba < bb : entries[a].ra < entries[b].ra;
        });
        // Counts each band one slot higher, then sums up, so band b occupies m_sorted from
        // m_start[b] up to m_start[b + 1]. Bands holding 2, 0 and 3 entries give 0, 2, 2, 5.
        m_start.assign(size_t(m_bands) + 1, 0);
        for (size_t i : m_sorted)
            ++m_start[size_t(Band(entries[i].dec)) + 1];
        for (int b = 0; b < m_bands; ++b)
            m_start[size_t(b) + 1] += m_start[size_t(b)];
    }

    // Calls take(entry index, separation) for every entry within the radius.
    template <typename Take>
    void Near(double ra, double dec, Take take) const
    {
        const double cd = std::cos(dec);
        // Half the right-ascension span of the search circle, which widens towards the poles: at
        // declination 60 degrees it is about twice the radius. When the circle reaches a pole
        // every right ascension is possible and the whole band is scanned. The tiny addition keeps
        // rounding from dropping entries on the edge.
        const double width = cd > std::sin(m_radius) ? std::min(kPi, std::asin(std::min(1.0, std::sin(m_radius) / cd)) + 1e-12) : kPi;
        const double x = cd * std::cos(ra), y = cd * std::sin(ra), z = std::sin(dec);
        const double cosRadius = std::cos(m_radius);
        const int band = Band(dec);
        // Two places within the radius differ by at most that much in declination, and a band is
        // one radius high, so the neighbouring bands are enough.
        for (int b = std::max(0, band - 1); b <= std::min(m_bands - 1, band + 1); ++b) {
            auto scan = [&](double from, double to) {
                const auto first = m_sorted.begin() + std::ptrdiff_t(m_start[size_t(b)]);
                const auto last = m_sorted.begin() + std::ptrdiff_t(m_start[size_t(b) + 1]);
                auto it = std::lower_bound(first, last, from, [&](size_t i, double v) { return (*m_entries)[i].ra < v; });
                for (; it != last && (*m_entries)[*it].ra <= to; ++it) {
                    const TychoEntry& e = (*m_entries)[*it];
                    const double ce = std::cos(e.dec);
                    const double c = x * ce * std::cos(e.ra) + y * ce * std::sin(e.ra) + z * std::sin(e.dec);
                    // Comparing cosines avoids an acos for each rejected entry. The cap at 1 below
                    // is needed because rounding can push the product of identical places slightly
                    // above 1, where acos gives NaN.
                    if (c >= cosRadius)
                        take(*it, std::acos(std::min(1.0, c)));
                }
            };
            if (width >= kPi) {
                scan(0, 2 * kPi);
                continue;
            }
            // The span may cross right ascension 0, where the sorted order breaks. With ra 0.001
            // and width 0.003 the scans cover 0 to 0.004 and then 2 pi - 0.002 to 2 pi. As width
            // is below pi here, the parts don't overlap and no entry is reported twice.
            const double from = ra - width, to = ra + width;
            scan(std::max(0.0, from), std::min(2 * kPi, to));
            if (from < 0)
                scan(from + 2 * kPi, 2 * kPi);
            if (to > 2 * kPi)
                scan(0, to - 2 * kPi);
        }
    }

private:
    // Clamped so that declinations at or just past a pole still fall into an existing band.
    int Band(double dec) const { return std::clamp(int(std::floor((dec + kPi / 2) / m_radius)), 0, m_bands - 1); }
    double m_radius;
    int m_bands;
    const std::vector<TychoEntry>* m_entries = nullptr;
    std::vector<size_t> m_sorted;
    std::vector<size_t> m_start;
};
}  // namespace

// The line length alone selects the layout. A false return may leave out partly filled, so callers
// should use it only on success.
bool ParseTychoLine(const std::string& line, TychoEntry& out, std::string* why)
{
    const bool main = line.size() == kTychoMainLineLength;
    if (!main && line.size() != kTychoSupplementLineLength)
        return Fail(why, "a line of " + std::to_string(line.size()) + " characters");
    out = TychoEntry();
    long region, number, component;
    // The upper limit on the number is what the 16-bit field can hold.
    if (!Integer(Field(line, 1, 4), region) || !Integer(Field(line, 6, 10), number) ||
        !Integer(Field(line, 12, 12), component) || region < 1 || region > 9537 || number < 1 || number > 32767 ||
        component < 1 || component > 4)
        return Fail(why, "a Tycho number out of range");
    out.number = {int16_t(region), int16_t(number), uint8_t(component)};
    double ra, dec, pmRa = 0, pmDec = 0, years = 0;
    double bt = 0, vt = 0;
    bool hasBt, hasVt;
    const std::string hipField = main ? Field(line, 143, 148) : Field(line, 116, 121);
    if (main) {
        // The mean place at J2000, or, for the entries without one, the observed place
        // (about 1991.5; no proper motion).
        const bool mean = line[13] != 'X';
        if (!Number(mean ? Field(line, 16, 27) : Field(line, 153, 164), ra) ||
            !Number(mean ? Field(line, 29, 40) : Field(line, 166, 177), dec))
            return Fail(why, "an entry without a place");
        hasBt = Number(Field(line, 111, 116), bt);
        hasVt = Number(Field(line, 124, 129), vt);
    } else {
        // The places of the supplement are of 1991.25; its Hipparcos entries move.
        if (!Number(Field(line, 16, 27), ra) || !Number(Field(line, 29, 40), dec))
            return Fail(why, "an entry without a place");
        // years stays 0 unless both components were read, so a half-read proper motion has no
        // effect on the place. With both, the place moves 8.75 years: 1000 mas a year shifts it by
        // 8.75 arcseconds.
        if (Number(Field(line, 42, 48), pmRa) && Number(Field(line, 50, 56), pmDec))
            years = 2000.0 - 1991.25;
        hasBt = Number(Field(line, 84, 89), bt);
        hasVt = Number(Field(line, 97, 102), vt);
    }
    if (!(ra >= 0 && ra <= 360 && dec >= -90 && dec <= 90))
        return Fail(why, "a place out of range");
    if (!hasBt && !hasVt)
        return Fail(why, "an entry without a magnitude");
    long hip = -1;
    // A blank field is normal and leaves -1, but a filled one that is unreadable or out of range
    // rejects the whole line.
    if (!Blank(hipField) && (!Integer(hipField, hip) || hip < 1 || hip > 120404))
        return Fail(why, "a Hipparcos number out of range");
    out.hip = int32_t(hip);
    out.dec = dec * kDeg + pmDec * kMasToRad * years;
    const double cd = std::cos(out.dec);
    // The motion in right ascension is measured along the sky, so it is divided by the cosine of
    // the declination: 8.75 arcseconds at 60 degrees become 17.5 in coordinate. Very near a pole
    // the division would blow up and the shift is dropped.
    out.ra = ra * kDeg + (cd > 1e-9 ? pmRa * kMasToRad * years / cd : 0.0);
    // Brings the value into 0 up to 2 pi, as the searches expect: 360 degrees becomes 0 and a
    // slightly negative value lands just below 2 pi.
    out.ra = std::fmod(out.ra + 2 * kPi, 2 * kPi);
    out.dec = std::clamp(out.dec, -kPi / 2, kPi / 2);
    out.vmag = JohnsonV(hasBt, bt, hasVt, vt);
    return true;
}

TychoMatchCounts AssignTychoNumbers(std::vector<StarSource>& stars, const std::vector<TychoEntry>& entries)
{
    TychoMatchCounts counts;
    std::unordered_multimap<int32_t, size_t> byHip;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].hip > 0)
            byHip.insert({entries[i].hip, i});
    std::vector<bool> entryTaken(entries.size(), false);
    auto separation = [](const StarSource& s, const TychoEntry& e) {
        const double c = std::sin(s.dec) * std::sin(e.dec) + std::cos(s.dec) * std::cos(e.dec) * std::cos(s.ra - e.ra);
        return std::acos(std::clamp(c, -1.0, 1.0));
    };
    // Hipparcos stars: the entry of their number (the nearest of several components).
    for (StarSource& s : stars) {
        if (s.hip <= 0)
            continue;
        s.tycho = TychoDesignation();
        const auto range = byHip.equal_range(s.hip);
        // entries.size() stands for "none found yet".
        size_t best = entries.size();
        double bestSeparation = 0;
        for (auto it = range.first; it != range.second; ++it) {
            const double d = separation(s, entries[it->second]);
            if (best == entries.size() || d < bestSeparation) {
                best = it->second;
                bestSeparation = d;
            }
        }
        // No distance limit applies here: a shared Hipparcos number is enough, however far apart
        // the places are.
        if (best < entries.size()) {
            s.tycho = entries[best].number;
            entryTaken[best] = true;
            ++counts.byHipparcos;
        } else {
            ++counts.hipparcosMissing;
        }
    }
    // The other stars: every pair of a star and an entry close in place and brightness,
    // nearest pairs first, each star and entry taken once. The entries are those no
    // Hipparcos star took (a component of a Hipparcos star listed apart may carry its
    // Hipparcos number).
    std::vector<size_t> placed;
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entryTaken[i])
            placed.push_back(i);
    TychoPlaces places(kTychoMatchArcsec * kArcsec);
    places.Build(entries, placed);
    struct Pair {
        double separation;
        size_t star, entry;
    };
    std::vector<Pair> pairs;
    for (size_t k = 0; k < stars.size(); ++k) {
        StarSource& s = stars[k];
        if (s.hip > 0)
            continue;
        // Cleared first, so a star that finds no partner doesn't keep an earlier designation.
        s.tycho = TychoDesignation();
        places.Near(s.ra, s.dec, [&](size_t i, double d) {
            // The brightness test is waived for places that practically coincide.
            if (std::abs(entries[i].vmag - s.vmag) <= kTychoMatchMagnitude || d <= kTychoSamePlaceArcsec * kArcsec)
                pairs.push_back({d, k, i});
        });
    }
    // The tie-breaks on the indices make the order, and so the assignment, repeatable when
    // separations are equal.
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
        if (a.separation != b.separation)
            return a.separation < b.separation;
        return a.star != b.star ? a.star < b.star : a.entry < b.entry;
    });
    std::vector<bool> starTaken(stars.size(), false);
    std::vector<double> taken;
    // If stars 1 and 2 both lie near entry 7, at 0.3 and 0.1 arcseconds, star 2 takes it and star
    // 1 falls back to its next free pair, if it has one.
    for (const Pair& p : pairs) {
        if (starTaken[p.star] || entryTaken[p.entry])
            continue;
        starTaken[p.star] = entryTaken[p.entry] = true;
        stars[p.star].tycho = entries[p.entry].number;
        taken.push_back(p.separation / kArcsec);
        ++counts.byPlace;
    }
    if (!taken.empty()) {
        // The pairs were taken nearest first.
        counts.medianPlaceArcsec = taken[taken.size() / 2];
        // With 20 pairs this is index 18 and the median index 10; both stay below the size for any
        // non-empty list.
        counts.p90PlaceArcsec = taken[taken.size() * 9 / 10];
    }
    for (size_t k = 0; k < stars.size(); ++k)
        if (stars[k].hip <= 0 && !starTaken[k])
            ++counts.placeMissing;
    return counts;
}
