// The Location panel built while its column is hidden (at start-up, with the panel left
// expanded the last time) in the running program under the window manager: an observer on
// the Earth's surface sees the longitude and latitude with their hemisphere letters.
#include "wm_session.h"

using namespace nxwm;

namespace {

// The panels in two docked columns, all shown and tall (the left: the Settings header, Time,
// Location, Aim); the Home window closed.
// Pixels of text (dark) in a picture.
int TextPixels(const Picture& p)
{
    int n = 0;
    for (uint32_t v : p.pixels)
        n += ((v >> 16) & 0xFF) < 0x60 && ((v >> 8) & 0xFF) < 0x60 && (v & 0xFF) < 0x60;
    return n;
}

}  // namespace

TEST(WindowManager, TheExpandedLocationPanelShowsItsHemisphereLettersAtStartUp)
{
    Session s("nx-wm-letters-");
    ASSERT_EQ(StartDocked(s, kDockedColumns), "");
    NX_TAKE_WINDOW(main, s.Main());
    // The letters right of the minutes of the longitude (W) and the latitude (N) of London,
    // in the Location panel (its letter fields at (75, 101) and (75, 115)), whose position
    // type button (5, 18) stands at (33, 162) of the main window's client area less its
    // middle.
    const int px = main.client.x, py = main.client.y + 162 - 18 - 15;
    // (inside the fields' frame, right of the minutes' mark)
    // (read until both show, the panel's drawing may follow the column's)
    Picture lon, lat;
    s.WaitFor(
        [&] {
            lon = s.Capture({px + 77, py + 105, 11, 10});
            lat = s.Capture({px + 77, py + 119, 11, 10});
            return TextPixels(lon) > 10 && TextPixels(lat) > 10;
        },
        milliseconds(60000));
    EXPECT_GT(TextPixels(lon), 10) << "no letter after the longitude";
    EXPECT_GT(TextPixels(lat), 10) << "no letter after the latitude";
    s.Keep(s.Capture({px, py, 120, 163}), "letters");
}
