// The view's roll about its axis when the observer is placed anew. Turns on the screen
// leave the view rolled by a fraction of a degree against its reference plane (here the
// celestial equator); a time step alone keeps that roll, but a new body, a new kind of
// place, a new town, or a settings file opened, each levels the view again in the whole
// degrees of the roll setting, also while the clock runs. The roll is measured in the
// test from the view's own axes: the angle between the screen's up and the direction of
// the celestial pole.
#include "cmd_fixture.h"
#include "document/docstate.h"
#include "framework/codes.h"
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr double kDegree = M_PI / 180;

// The roll of the view (degrees): the angle from the screen's up to the celestial pole's
// direction, turning towards the screen's right. Rows of the direction matrix: the
// screen's right, its up and the view's axis, in the equator of the date.
double RollAgainstEquator(const CNX3Doc& d)
{
    const double(*m)[3] = d.m_view.m_directionMatrix;
    // The pole (0, 0, 1) in the screen's axes: its right and up components.
    return std::atan2(m[0][2], m[1][2]) / kDegree;
}

// The part of a number of degrees beyond the nearest whole one.
double Fraction(double degrees) { return std::fabs(std::remainder(degrees, 1.0)); }

}  // namespace

TEST(RollLevelling, ANewPlaceForTheObserverLevelsTheViewInWholeDegrees)
{
    struct Row {
        const char* what;
        std::function<void(CNX3Doc&)> change;
        bool levelled;   // false: the view keeps its own roll
        int fileRoll;    // the roll of the settings file opened, degrees
    };
    const auto step = [](CNX3Doc& d) {
        d.SetTimeActivity(1);
        d.MoveTimeForward();
        d.SetTimeActivity(0);
    };
    const Row rows[] = {
        {"a time step alone", step, false, 0},
        {"a new body while the clock runs",
         [&](CNX3Doc& d) {
             d.SetPositionOwner(OBJ_BODY, 3, 1);  // Mars
             step(d);
         },
         true, 0},
        {"a new kind of place while the clock runs",
         [&](CNX3Doc& d) {
             d.SetPositionType(PositionType::TrackSurface, 1);
             step(d);
         },
         true, 0},
        {"a new town",
         [](CNX3Doc& d) { d.SetPositionValue(d.m_positionValue[0] + 0.2, d.m_positionValue[1] - 0.1, 0.0, 0); },
         true, 0},
        {"a settings file opened, the observer on the same kind of place", nullptr, true, 7},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CmdDoc f;
        CNX3Doc& d = f.doc;
        ASSERT_EQ(d.m_positionType, PositionType::Surface);
        d.m_directionType = DirectionType::RelativeToSky;
        d.SetDirectionCoordSys(DirectionCoordSys::Screen);
        d.SetRollRefPlane(BasePlane::CelestialEquator);
        d.SetDirectionRaDec(1.0, 0.3);
        const auto refresh = [&] {
            d.Refresh(nullptr, 0, nullptr);
            d.UpdateRollAngle();  // a panel shows the roll in whole degrees
        };
        refresh();
        for (void (DocumentState::*turn)() :
             {&DocumentState::MoveDirectionLeft, &DocumentState::MoveDirectionUp, &DocumentState::MoveDirectionLeft}) {
            (d.*turn)();
            refresh();
        }
        const double before = RollAgainstEquator(d);
        ASSERT_GT(Fraction(before), 0.05) << "the turns left a roll of whole degrees";
        ASSERT_NEAR(std::fabs(before), std::fabs(d.m_rollAngleDeg), 0.5) << "the panel's degrees are the view's";

        int expected = d.m_rollAngleDeg;
        if (r.change) {
            r.change(d);
        } else {
            // A file of the same kind of place (on the surface), its roll in whole degrees.
            DocumentState other;
            other.InitNewDocument();
            ASSERT_EQ(other.m_positionType, d.m_positionType);
            other.m_directionType = DirectionType::RelativeToSky;
            other.m_rollRefPlane = BasePlane::CelestialEquator;
            other.m_rollAngleDeg = r.fileRoll;
            const std::vector<uint8_t> bytes = other.SaveSettingsBytes();
            ASSERT_TRUE(d.LoadSettingsBytes(bytes.data(), bytes.size(), "Rolled.NX3").Ok());
            expected = r.fileRoll;
        }
        d.Refresh(nullptr, 0, nullptr);
        const double after = RollAgainstEquator(d);
        if (r.levelled) {
            EXPECT_LT(Fraction(after), 1e-6) << "roll " << after << " degrees";
            EXPECT_NEAR(std::fabs(after), std::fabs(double(expected)), 1e-6);
        } else {
            EXPECT_NEAR(after, before, 1e-8) << "the view keeps its own roll";
        }
    }
}
