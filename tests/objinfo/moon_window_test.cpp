// The Moon's window as the program shows it: what its MOTION page's inclination is
// measured against.
#include "objinfo/solar/solarpages.h"
#include "tests/objinfo/infowindow_fixture.h"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

class MoonWindow : public infotest::InfoWindowFixture {
protected:
    MoonWindow() : InfoWindowFixture("nx_moonwindow_") {}
};

// The text of the first child of the window that begins with prefix ("" when none does).
std::string ChildTextStarting(HWND h, const std::string& prefix)
{
    for (HWND c = ::GetWindow(h, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        char text[256] = "";
        ::GetWindowText(c, text, sizeof text);
        if (std::string(text).rfind(prefix, 0) == 0)
            return text;
    }
    return "";
}

}  // namespace

// The page gives its elements against the planet's equator of J2000 (its heading says
// "Planetoequator"), the inclination among them: for the Moon 23 to 24 degrees in 2020,
// against the Earth's equator, where the line under "Inclination" said "of orbit to
// ecliptic" (the Moon's orbit lies 5.1 to 5.3 degrees from the ecliptic). The figure
// against ERFA's Moon: the angle between its orbit's pole (position times velocity) and
// the pole of the J2000 equator.
TEST_F(MoonWindow, MotionPageInclinationIsToTheEarthsEquatorAndSaysSo)
{
    CWnd* page = UnfoldedPage("LOAD DIALOG INFO 6 9;", 0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(ChildTextStarting(page->GetSafeHwnd(), "of orbit to"), "of orbit to equator");
    int degrees = -1, minutes = -1;
    const std::string shown = infotest::ItemText(page, IDC_MOTION_I);
    ASSERT_EQ(std::sscanf(shown.c_str(), "%d\xB0%d'", &degrees, &minutes), 2) << shown;
    double pv[2][3], pole[3];
    eraMoon98(2459205.0, 0.0, pv);  // the fixture's time, 2020 December 21, noon
    eraPxp(pv[0], pv[1], pole);
    const double want = std::acos(pole[2] / eraPm(pole)) * ERFA_DR2D;
    EXPECT_NEAR(degrees + minutes / 60.0, want, 0.05) << shown;
    EXPECT_GT(want, 20.0);  // far from the orbit's 5 degrees to the ecliptic
}
