// The night diagram's shading of the sky hidden at night, drawn for places and months
// whose nights are known: no dark period, dark all day, an ordinary night.
#include "events/skydiary/diagram.h"
#include "ephemeris/kosmil32.h"
#include "platform/afx.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kDeg = M_PI / 180;
constexpr int kW = 480, kH = 200;
const COLORREF kTeal = RGB(0, 102, 102);

// The shading alone, drawn for the month (its first day) at a latitude.
struct Shading {
    CBitmap bitmap;
    CDC dc;
    CBitmap* previous = nullptr;
    Shading(int year, int month, double latitude, double longitude = 0)
    {
        HDC screenHandle = ::GetDC(nullptr);
        CDC* screen = CDC::FromHandle(screenHandle);
        dc.CreateCompatibleDC(screen);
        bitmap.CreateCompatibleBitmap(screen, kW, kH);
        ::ReleaseDC(nullptr, screenHandle);
        previous = dc.SelectObject(&bitmap);
        CBrush black(RGB(0, 0, 0));
        CRect all(0, 0, kW, kH);
        dc.FillRect(&all, &black);
        CSkyDiaryDiagramWnd diagram;
        dj(&diagram.m_monthStartJd, &diagram.m_monthStartFraction, year, month, 1, 0, 0, 0.0);
        diagram.m_latitude = latitude;
        diagram.m_longitude = longitude;
        diagram.DrawNightShading(&dc, kW, kH);
    }
    ~Shading() { dc.SelectObject(previous); }
    bool Teal(int x, int y) { return (dc.GetPixel(x, y) & 0xFFFFFF) == kTeal; }
    int TealInRow(int y)
    {
        int n = 0;
        for (int x = 0; x < kW; ++x)
            n += Teal(x, y);
        return n;
    }
    // The chart point of a right ascension and declination of the date.
    static CPoint At(double ra, double dec) { return CSkyDiaryDiagramWnd::MapAngles(ra, dec, kW, kH); }
};

TEST(NightShading, WithoutADarkPeriodTheWholeChartIsShaded)
{
    Shading s(2024, 6, 65 * kDeg);  // midsummer at 65 degrees north: the Sun stays above -18
    for (int y : {0, kH / 2, kH - 1})
        EXPECT_EQ(s.TealInRow(y), kW) << y;
}

TEST(NightShading, DarkAllDayShadesOnlyTheDeclinationsThatNeverRise)
{
    // 88 degrees north in December: never up are declinations below -2 degrees, from
    // y = bh / 2 + 2 bh / 100 down; 88 south in June the mirror image.
    const int north = int(kH / 2 - (88 * kDeg - M_PI / 2) * kH * 57.29577951308238 / 100);
    Shading n(2024, 12, 88 * kDeg);
    EXPECT_EQ(north, 104);
    EXPECT_EQ(n.TealInRow(north + 1), kW);
    EXPECT_EQ(n.TealInRow(kH - 1), kW);
    EXPECT_EQ(n.TealInRow(north - 2), 0);
    EXPECT_EQ(n.TealInRow(0), 0);
    Shading s(2024, 6, -88 * kDeg);
    EXPECT_EQ(s.TealInRow(0), kW);
    EXPECT_EQ(s.TealInRow(kH - north - 2), kW);
    EXPECT_EQ(s.TealInRow(kH - north + 2), 0);
    EXPECT_EQ(s.TealInRow(kH - 1), 0);
}

TEST(NightShading, AnOrdinaryNightHidesTheSunsSideAndShowsTheOpposite)
{
    struct Case {
        int month;
        double latitude;
    } cases[] = {{3, 50 * kDeg}, {9, 50 * kDeg}, {12, 40 * kDeg}, {6, -35 * kDeg}, {1, -35 * kDeg}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "month " << c.month << " latitude " << c.latitude / kDeg);
        Shading s(2024, c.month, c.latitude);
        // The Sun's place on the 15th and the point of the equator opposite it.
        int32_t day;
        double fraction;
        dj(&day, &fraction, 2024, c.month, 15, 0, 0, 0.0);
        double sun[3], v[3];
        PlanetEphemeris(day, fraction, 11, 0, sun, v);
        double ra = std::atan2(sun[1], sun[0]);
        const double dec = std::asin(sun[2] / std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]));
        const CPoint sunPoint = Shading::At(ra < 0 ? ra + 2 * M_PI : ra, dec);
        EXPECT_TRUE(s.Teal(std::min(sunPoint.x, kW - 1), sunPoint.y));
        const double opposite = std::fmod(ra + M_PI + 2 * M_PI, 2 * M_PI);
        const CPoint night = Shading::At(opposite, 0);
        EXPECT_FALSE(s.Teal(std::min(night.x, kW - 1), night.y));
        // The pole the place sees all night is not hidden, the other edge's far south is.
        const CPoint seenPole = Shading::At(opposite, c.latitude >= 0 ? 49 * kDeg : -49 * kDeg);
        EXPECT_FALSE(s.Teal(std::min(seenPole.x, kW - 1), seenPole.y));
        // Declinations that never rise, where the chart holds them.
        const double neverUp = -(M_PI / 2 - std::fabs(c.latitude)) - 3 * kDeg;
        if (neverUp > -50 * kDeg) {
            const CPoint hidden = Shading::At(opposite, c.latitude >= 0 ? neverUp : -neverUp);
            EXPECT_TRUE(s.Teal(std::min(hidden.x, kW - 1), hidden.y));
        }
    }
    // On the equator the first points of the curves are moved and the closing piece is
    // left out; the Sun's place is still hidden.
    Shading equator(2024, 3, 0.0);
    EXPECT_GT(equator.TealInRow(kH / 2), 0);
}

}  // namespace
