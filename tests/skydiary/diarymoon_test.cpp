// The Moon the Sky Diary's Events page draws into a close approach's picture, read back
// from the drawn pixels: its lit part is the illuminated fraction the event states, on
// the side the Sun lights.
#include "events/skydiary/diarypicture.h"
#include "tests/support/memory_canvas.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

struct Seen {
    double litShare = 0;   // lit pixels over the disc's pixels
    double litMeanX = 0;   // mean column of the lit pixels less the centre's, in radii
    int outside = 0;       // pixels drawn beyond the disc of radius r + 2
};

// The Moon drawn on a black sky, measured over its disc.
Seen Draw(const DiaryMoonPhase& phase, double r = 40)
{
    const int size = int(2 * r) + 20;
    MemoryCanvas canvas(size, size);
    RECT all{0, 0, size, size};
    FillRect(canvas.dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    const double c = size / 2.0;
    DrawDiaryMoon(CDC::FromHandle(canvas.dc), c, c, r, phase);
    Seen s;
    int disc = 0, lit = 0;
    double sumX = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const uint32_t p = canvas.bits[size_t(y) * size + x] & 0xFFFFFF;
            const int sum = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
            const double dx = x + 0.5 - c, dy = y + 0.5 - c;
            const double d = std::hypot(dx, dy);
            if (d > r + 2)
                s.outside += p != 0;
            if (d > r)
                continue;
            ++disc;
            if (sum > 384) {
                ++lit;
                sumX += dx / r;
            }
        }
    s.litShare = disc ? double(lit) / disc : 0;
    s.litMeanX = lit ? sumX / lit : 0;
    return s;
}

}  // namespace

TEST(SkyDiaryMoonPicture, TheLitPartIsTheStatedFractionOnTheSunwardSide)
{
    const struct Case {
        double lit;
        bool waxing;
    } cases[] = {{0.0, true}, {0.03, true}, {0.25, true}, {0.5, true}, {0.75, true}, {0.99, true}, {1.0, true},
                 {0.03, false}, {0.25, false}, {0.5, false}, {0.75, false}, {0.99, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lit) + (c.waxing ? " waxing" : " waning"));
        const Seen s = Draw({c.lit, c.waxing});
        EXPECT_NEAR(s.litShare, c.lit, 0.03);
        // Waxing, the Moon stands east of the Sun and its lit limb faces west: right on a
        // chart with north up and east left; waning, left.
        if (c.lit > 0.01 && c.lit < 0.97) {
            EXPECT_GT(c.waxing ? s.litMeanX : -s.litMeanX, 0.15) << s.litMeanX;
        }
        EXPECT_EQ(s.outside, 0);
    }
    // Smaller, as in the picture on the screen, and larger, as on paper.
    for (double r : {26.0, 120.0}) {
        EXPECT_NEAR(Draw({0.99, true}, r).litShare, 0.99, 0.03) << r;
        EXPECT_NEAR(Draw({0.4, false}, r).litShare, 0.4, 0.03) << r;
    }
    // No phase stated: nothing drawn.
    const Seen none = Draw({-1, true});
    EXPECT_EQ(none.litShare, 0);
    EXPECT_EQ(none.outside, 0);
}
