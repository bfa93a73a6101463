#include "objinfo/stars/starpagesmodel.h"
#include "framework/constants.h"
#include "framework/skyutil.h"
#include "platform/afx.h"
#include "res/resids.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

std::string Res(UINT id)
{
    CString s;
    s.LoadString(id);
    return std::string((LPCSTR)s);
}

constexpr double kArcsecPerRadian = 206264.80624709657;

std::string Printf(const char* format, double v, const std::string& unit = std::string())
{
    char text[96];
    std::snprintf(text, sizeof text, format, v, unit.c_str());
    return text;
}

}  // namespace

double StarDistanceParsecs(double parallax)
{
    const double p = std::fabs(parallax);
    if (!(p > 0) || !std::isfinite(p))
        return 0;
    return 1.0000010178 / (p * kArcsecPerRadian);
}

StripFields StarPositionFields(const StarInfoRecord& r)
{
    StripFields f;
    f.push_back({IDC_SPOS_RA, FormatRightAscension(r.ra)});
    f.push_back({IDC_SPOS_PM_RA, Printf("(%+.2f %s)", r.pmRa * kArcsecPerRadian * 1000, Res(IDS_UNIT_MAS_PER_YEAR))});
    f.push_back({IDC_SPOS_DEC, FormatDeclination(r.dec)});
    f.push_back({IDC_SPOS_PM_DEC, Printf("(%+.2f %s)", r.pmDec * kArcsecPerRadian * 1000, Res(IDS_UNIT_MAS_PER_YEAR))});
    const double d = StarDistanceParsecs(r.parallax);
    const bool placed = d > 0;
    std::string distance, parallax;
    if (placed) {
        distance = d < 1000 ? Printf("%.2f %s", d, Res(IDS_UNIT_PC)) : Printf("%.2f %s", d / 1000, Res(IDS_UNIT_KPC));
        parallax = Printf("%.3f\"", std::fabs(r.parallax) * kArcsecPerRadian);
    }
    f.push_back({IDC_SPOS_DISTANCE_LABEL, "Distance:", placed});
    f.push_back({IDC_SPOS_DISTANCE, distance, placed});
    f.push_back({IDC_SPOS_RADIAL, "", placed});
    f.push_back({IDC_SPOS_PARALLAX, parallax, placed});
    return f;
}

int StarStartDistance(double parallax)
{
    const double d = StarDistanceParsecs(parallax);
    if (d == 0 || d < 10)
        return 0;
    return d < 100 ? 1 : 2;
}

int StarSpectralCode(const std::string& text)
{
    if (text.empty())
        return 255;
    const int k = ParseSpectralType(text.c_str());
    return k == 255 ? 110 : k;
}

double StarAbsoluteMagnitude(int magnitudeHundredths, double parsecs)
{
    if (!(parsecs > 0))
        return 0;
    return (magnitudeHundredths / 100.0 + 5) - 5 * std::log10(parsecs);
}

int StarHRCode(int k)
{
    if (k >= 255)
        return k;
    if (k >= 110)
        k = 74;
    if (k >= 90)
        k = 54;
    if (k >= 80)
        k = 62;
    return k;
}

unsigned StarColourNameId(int k)
{
    if (k >= 255)
        return 0;
    const int f = StarHRCode(k + 10);  // the same tests on k + 10
    // f runs from 10 (O0) to 79 (M9); each class of ten is one name.
    const int cls = std::clamp(f / 10, 1, 7);
    return unsigned(119 + cls);
}

StripFields StarColorFields(const StarInfoRecord& r, const std::vector<std::string>& varTypes)
{
    StripFields f;
    const bool variable = r.variability != 255;
    const double d = StarDistanceParsecs(r.parallax);
    char text[96];
    if (variable)
        std::snprintf(text, sizeof text, "%+.2f - %+.2f", r.rangeLimits[0] / 100.0, r.rangeLimits[1] / 100.0);
    else
        std::snprintf(text, sizeof text, "%+.2f", r.magnitude / 100.0);
    f.push_back({IDC_SCOL_APPARENT, text});
    text[0] = 0;
    if (d > 0) {
        if (variable)
            std::snprintf(text, sizeof text, "%+.2f - %+.2f", StarAbsoluteMagnitude(r.rangeLimits[0], d),
                          StarAbsoluteMagnitude(r.rangeLimits[1], d));
        else
            std::snprintf(text, sizeof text, "%+.2f", StarAbsoluteMagnitude(r.magnitude, d));
    }
    f.push_back({IDC_SCOL_ABSOLUTE, text});
    const bool typed = r.variabilityType != 255;
    std::string description;
    if (typed && size_t(r.variabilityType) < varTypes.size())
        description = varTypes[r.variabilityType];
    f.push_back({IDC_SCOL_VARTYPE_LABEL, "Variability type:", typed});
    f.push_back({IDC_SCOL_VARTYPE, description});
    std::snprintf(text, sizeof text, "%+.2f", r.magnitude / 100.0);
    f.push_back({IDC_SCOL_V, text});
    const bool hasBV = r.colorIndex < 9998;
    std::snprintf(text, sizeof text, "%+.2f", r.colorIndex / 100.0);
    f.push_back({IDC_SCOL_BV_LABEL, "(B-V) =", hasBV});
    f.push_back({IDC_SCOL_BV, hasBV ? text : "", hasBV});
    const bool hasB = hasBV && r.magnitude < 9998;
    std::snprintf(text, sizeof text, "%+.2f", (r.colorIndex + r.magnitude) / 100.0);
    f.push_back({IDC_SCOL_B_LABEL, "B = ", hasB});
    f.push_back({IDC_SCOL_B, hasB ? text : "", hasB});
    const int k = StarSpectralCode(r.spectralType);
    const bool typedSpectrum = k != 255;
    f.push_back({IDC_SCOL_SPECTRUM, r.spectralType, typedSpectrum});
    f.push_back({IDC_SCOL_COLOUR, typedSpectrum ? Res(StarColourNameId(k)) : std::string(), typedSpectrum});
    return f;
}

std::vector<StarComponent> ReadStarComponents(const uint8_t* block)
{
    std::vector<StarComponent> out;
    if (!block)
        return out;
    const int n = std::clamp(int(block[6]), 1, 4);
    for (int i = 0; i < n; ++i) {
        const uint8_t* b = block + i * 25;
        StarComponent c;
        std::memcpy(&c.hipparcos, b + 2, 4);
        c.count = b[6];
        c.letter = char(b[7]);
        c.reference = char(b[8]);
        std::memcpy(&c.angle, b + 9, 4);
        std::memcpy(&c.separation, b + 13, 4);
        std::memcpy(&c.angleChange, b + 17, 4);
        std::memcpy(&c.separationChange, b + 21, 4);
        if (i > 0)
            c.orbit = FindPublishedOrbit(out[0].hipparcos, c.hipparcos);
        if (c.orbit) {
            double angle, separation;
            OrbitMeasure(*c.orbit, 1991.25, angle, separation);
            c.angle = float(angle);
            c.separation = float(separation);
        }
        out.push_back(c);
    }
    return out;
}

int ComponentAngleInYear(const StarComponent& c, int year)
{
    if (c.orbit) {
        double angle, separation;
        OrbitMeasure(*c.orbit, year, angle, separation);
        return int(std::trunc(angle + 0.5)) % 360;
    }
    if (!(c.angleChange < 9998) || !std::isfinite(c.angle))
        return int(std::trunc(double(c.angle) + 0.5));
    const double q = std::trunc(c.angle + (year - 1991.25) * c.angleChange + 0.5);
    if (!std::isfinite(q))
        return 0;
    int v = int(std::fmod(q, 360.0));
    if (v < 0)
        v += 360;
    return v;
}

double ComponentSeparationInYear(const StarComponent& c, int year, bool limit)
{
    if (c.orbit) {
        double angle, separation;
        OrbitMeasure(*c.orbit, year, angle, separation);
        return separation;
    }
    if (!(c.separationChange < 9998))
        return c.separation;
    const double s = c.separation + (year - 1991.25) * c.separationChange;
    if (!limit)
        return s;
    // The table keeps a close pair's straight-line figure within 0..99"; a companion
    // already beyond 99" at 1991.25 shows its extrapolated figure, as 99" would
    // contradict the 1991.25 column.
    return c.separation > kTableSeparationLimit ? std::max(s, 0.0) : std::clamp(s, 0.0, kTableSeparationLimit);
}

float StructureScale(float s)
{
    const struct {
        float above, scale;
    } steps[] = {{10, 50}, {20.0f / 3, 30}, {10.0f / 3, 20}, {5.0f / 3, 10}, {1, 5},
                 {2.0f / 3, 3}, {1.0f / 3, 2}, {1.0f / 6, 1}, {0.1f, 0.5f}};
    for (const auto& st : steps)
        if (s > st.above)
            return st.scale;
    return 0.3f;
}

int CurrentStarComponent(const std::vector<StarComponent>& c, int32_t hipparcos)
{
    int matches = 0, index = -1;
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i].hipparcos == hipparcos) {
            ++matches;
            index = int(i);
        }
    return matches >= 2 ? 0 : index;
}

StripFields StarStructureFields(const std::vector<StarComponent>& c, int year)
{
    StripFields f;
    char text[96];
    std::snprintf(text, sizeof text, "%d", year);
    f.push_back({2090, text});
    CString rowFormat;
    rowFormat.LoadString(IDS_RELATIVE_ROW_FORMAT);
    for (int i = 1; i <= 3; ++i) {
        const bool shown = size_t(i) < c.size();
        const StarComponent k = shown ? c[size_t(i)] : StarComponent{};
        std::string a, s, a2, s2, title;
        if (shown) {
            a = Printf("%.0f\xB0", k.angle);
            s = Printf("%.1f\"", k.separation);
            std::snprintf(text, sizeof text, "%d\xB0", ComponentAngleInYear(k, year));
            a2 = text;
            s2 = Printf("%.1f\"", ComponentSeparationInYear(k, year, true));
            std::snprintf(text, sizeof text, (LPCSTR)rowFormat, k.letter ? k.letter : '?',
                          k.reference ? k.reference : '?');
            title = text;
        }
        f.push_back({2107 + i, a, shown});
        f.push_back({2098 + i, s, shown});
        f.push_back({2110 + i, a2, shown});
        f.push_back({2104 + i, s2, shown});
        f.push_back({2090 + i, title, shown});
        f.push_back({2093 + i, title, shown});
    }
    return f;
}

std::vector<int> StructureReferences(const std::vector<StarComponent>& c)
{
    std::vector<int> refs(c.size(), 0);
    for (size_t i = 1; i < c.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (c[j].letter == c[i].reference) {
                refs[i] = int(j);
                break;
            }
    return refs;
}

std::vector<std::pair<int, int>> StructureDiagramPoints(const std::vector<StarComponent>& c, bool current, int year,
                                                        int W, float scale, int cx, int cy)
{
    std::vector<std::pair<int, int>> p(c.size(), {cx, cy});
    const std::vector<int> refs = StructureReferences(c);
    for (size_t i = 1; i < c.size(); ++i) {
        const auto [rx, ry] = p[size_t(refs[i])];
        double sep = c[i].separation, angle = c[i].angle;
        if (current) {
            sep = ComponentSeparationInYear(c[i], year, false);
            angle = ComponentAngleInYear(c[i], year);
            if (sep <= 0) {
                p[i] = {rx, ry};
                continue;
            }
        }
        const double a = angle * kPiRounded / 180;
        const double x = std::sin(a) * sep * W / scale + rx, y = -std::cos(a) * sep * W / scale + ry;
        p[i] = {std::isfinite(x) ? int(std::clamp(x, -1e6, 1e6)) : rx, std::isfinite(y) ? int(std::clamp(y, -1e6, 1e6)) : ry};
    }
    return p;
}
