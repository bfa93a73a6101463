// The running program (offscreen, in the built data tree), the observer at Greenwich,
// locked on a body of the solar system at a high zoom, the way the object information
// window's Lock button does it: the body the sky window then draws stands in the middle
// of the window. A few arc seconds between the aim and the planets layer's own place of
// the body are a hundred pixels here.
#include "document/command.h"
#include "document/docstate.h"
#include "sky/sky.h"
#include "tests/app/view_fixture.h"
#include "tests/support/aim_from_greenwich.h"
#include "tests/support/gui_testing.h"

#include <gtest/gtest.h>
#include <cmath>
#include <filesystem>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

class LockedBodyCentre : public viewtest::DataTreeFixture {
protected:
    void SetUp() override { StartInBuiltDataTree("nx_locked_centre_"); }
};

struct LockCase {
    const char* name;
    int body;   // body index: 4 Jupiter, 9 the Moon, 10 the Sun, 13 Io
    int hour;   // UT on 2020 December 21, the body above Greenwich's horizon
    double zoom;
};

}  // namespace

TEST_F(LockedBodyCentre, DrawnBodyStandsInTheMiddle)
{
    ASSERT_FALSE(HasFatalFailure());
    const int W = 640, H = 480;
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(W, H));
    NXPumpMessages(10);
    doc->m_display.m_naturalSkyColor = 0;

    const LockCase cases[] = {
        {"Jupiter", 4, 17, 1000.0},
        {"Sun", 10, 12, 1000.0},
        {"Io", 13, 17, 1000.0},
        {"Moon", 9, 17, 1000.0},
        {"Jupiter, closer", 4, 17, 9000.0},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        doc->m_display.m_bodyDisplayMode[c.body] = 3;
        int32_t day = 0;
        double fraction = 0;
        ASSERT_TRUE(AimFromGreenwich(doc, 2020, 12, 21, c.hour, 51.4769 * kPi / 180, c.body, c.zoom, day, fraction));
        // Lock on, as the object information window does.
        doc->SetCenterOn(OBJ_BODY, c.body);
        doc->SetDirectionType(DirectionType::Locked);
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(10);
        const SkyItem* drawn = DrawnItem(OBJ_BODY, c.body);
        ASSERT_TRUE(drawn);
        EXPECT_NEAR(drawn->m_x, W / 2.0, 2.0);
        EXPECT_NEAR(drawn->m_y, H / 2.0, 2.0);
    }
}
