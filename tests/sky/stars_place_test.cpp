// Placing stars four and two at a time gives exactly the direction and pixel that
// placing them one at a time gives, for every kind of record and frame.
#include "sky/stars_place.h"
#include "tests/support/kernels.h"
#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Lcg {
    uint64_t s = 12345;
    uint32_t Next()
    {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(s >> 33);
    }
    int16_t Int16(int range) { return int16_t(int(Next() % uint32_t(2 * range + 1)) - range); }
    double Unit() { return Next() / 2147483648.0 - 1.0; }
};

StarRecord RandomStar(Lcg& g, int kind)
{
    StarRecord r;
    std::memset(&r, 0, sizeof r);
    double x = g.Unit(), y = g.Unit(), z = g.Unit();
    const double l = std::sqrt(x * x + y * y + z * z);
    if (l > 1e-6) {
        x /= l;
        y /= l;
        z /= l;
    }
    r.dir[0] = int16_t(std::lround(x * 32767));
    r.dir[1] = int16_t(std::lround(y * 32767));
    r.dir[2] = int16_t(std::lround(z * 32767));
    switch (kind) {
    case 0:  // no motion, yet a parallax (which then does not count)
        r.parallax = g.Int16(30000);
        break;
    case 1:  // motion in one component only
        r.motion[g.Next() % 3] = g.Int16(32767);
        r.parallax = g.Int16(30000);
        break;
    case 2:  // everything at random
        for (int k = 0; k < 3; ++k)  // by index: the record is packed
            r.motion[k] = g.Int16(32767);
        r.parallax = g.Int16(32767);
        break;
    case 3:  // no direction at all
        r.dir[0] = r.dir[1] = r.dir[2] = 0;
        r.motion[0] = g.Int16(3);
        break;
    default:  // extremes
        r.dir[0] = r.dir[1] = r.dir[2] = int16_t(g.Next() % 2 ? 32767 : -32768);
        r.motion[0] = r.motion[1] = r.motion[2] = int16_t(g.Next() % 2 ? 32767 : -32768);
        r.parallax = 32767;
        break;
    }
    return r;
}

// A view's axes towards a random direction: right, up and the view's axis.
std::array<Vector3, 3> RandomAxes(Lcg& g)
{
    const double a = g.Unit() * 3, b = g.Unit();
    const Vector3 z = Vector3Normalize({std::cos(b) * std::cos(a), std::cos(b) * std::sin(a), std::sin(b)});
    const Vector3 x = Vector3Normalize(Vector3Cross({0, 0, 1}, z));
    return {x, Vector3Cross(z, x), z};
}

// Each form of placing in lanes, and of placing from columns, this processor runs.
class StarLanes : public ::testing::TestWithParam<NXKernel> {};
class StarColumnForms : public ::testing::TestWithParam<NXKernel> {};

}  // namespace

TEST_P(StarLanes, LanesGiveThePixelsOfSingleStars)
{
    NX_SKIP_UNLESS_KERNEL_RUNS(GetParam());
    const KernelChoice form(star_place::g_placeLanesKernel, GetParam());
    Lcg g;
    const double observer[6] = {-0.9, 0.37, 0.16, -0.0073, -0.0145, -0.0063};
    struct Case {
        double years, fovDeg, cosLimit;
        bool aberration, observer;
        int w, h;
    } cases[] = {
        {23.0, 180.0, -1.0, true, true, 1920, 1080},
        {-2000.0, 37.0, std::cos(37.0 * 3.14159265358979 / 180.0), true, true, 800, 600},
        {0.0, 2.0, std::cos(2.0 * 3.14159265358979 / 180.0), false, true, 641, 479},
        {150000.0, 90.0, 0.0, true, false, 1920, 1080},
    };
    int compared = 0, inside = 0;
    for (const Case& c : cases) {
        SkyViewState vs{};
        const auto [x, y, z] = RandomAxes(g);
        vs.m_fixedUnit = 32767;
        vs.m_projectionScale = (c.w / 2.0) / std::tan(std::min(c.fovDeg, 170.0) * 3.14159265358979 / 180.0 / 4.0);
        vs.m_screenSize[0] = c.w;
        vs.m_screenSize[1] = c.h;
        vs.m_cosFieldOfView = c.cosLimit;
        star_place::Frame f;
        f.motionT = c.years * star_place::kMotionUnit;
        f.observer = c.observer ? observer : nullptr;
        if (c.aberration) {
            f.aberration.v = {observer[3] * 0.0057755, observer[4] * 0.0057755, observer[5] * 0.0057755};
            f.aberration.g = std::sqrt(1.0 - Vector3Dot(f.aberration.v, f.aberration.v));
            f.aberration.valid = true;
        }
        f.view = Matrix3FromValues(x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z);
        f.state = &vs;
        for (int i = 0; i < 20000; ++i) {
            const StarRecord s0 = RandomStar(g, int(g.Next() % 5));
            const StarRecord s1 = RandomStar(g, int(g.Next() % 5));
            const StarRecord s2 = RandomStar(g, int(g.Next() % 5));
            const StarRecord s3 = RandomStar(g, int(g.Next() % 5));
            const StarRecord* both[4] = {&s0, &s1, &s2, &s3};
            int px[6] = {}, py[6] = {};
            bool ok[6];
            Vector3 unit[6];
            star_place::PlaceQuad(both, f, px, py, ok, unit);
            // The first two again as a pair, into places 4 and 5.
            star_place::PlacePair(s0, s1, f, px + 4, py + 4, ok + 4, unit + 4);
            for (int k = 0; k < 6; ++k) {
                const StarRecord* one = both[k % 4];
                // The unit direction to the last bit.
                Vector3 d = star_place::PlaceStar(*one, f.motionT, f.observer, f.aberration);
                star_place::NormalizeStar(d);
                ASSERT_EQ(std::memcmp(&d, &unit[k], sizeof d), 0) << "case " << (&c - cases) << " pair " << i;
                int sx = 0, sy = 0;
                const bool in = star_place::PlaceOne(*one, f, sx, sy);
                ASSERT_EQ(ok[k], in) << "case " << (&c - cases) << " pair " << i << " lane " << k;
                if (in) {
                    ASSERT_EQ(px[k], sx) << "case " << (&c - cases) << " pair " << i << " lane " << k;
                    ASSERT_EQ(py[k], sy) << "case " << (&c - cases) << " pair " << i << " lane " << k;
                    ++inside;
                }
                ++compared;
            }
        }
    }
    EXPECT_GT(inside, compared / 10);  // the cases put many stars on the screen
}

// Deep-file stars are placed in single precision from columns. Against PlaceOne, on
// screens up to the largest scale that placing allows: the same stars inside the view,
// each within a tenth of a pixel of PlaceOne's place before it is cut to whole pixels,
// and cut as that place is.
INSTANTIATE_TEST_SUITE_P(Forms, StarLanes, ::testing::Values(NXKernel::Plain, NXKernel::Sse2, NXKernel::Avx),
                         KernelTestName);

TEST_P(StarColumnForms, ColumnsInFloatsStayWithinATenthOfAPixel)
{
    NX_SKIP_UNLESS_KERNEL_RUNS(GetParam());
    const KernelChoice form(star_place::g_placeColumnsKernel, GetParam());
    Lcg g;
    const double observer[6] = {-0.9, 0.37, 0.16, -0.0073, -0.0145, -0.0063};
    const double kDeg = 3.14159265358979 / 180.0;
    struct Case {
        double years, fovDeg;
        int w, h;
    } cases[] = {
        {23.0, 180.0, 1920, 1080}, {-2000.0, 37.0, 800, 600}, {500.0, 90.0, 3840, 2160}, {26.0, 0.0, 1920, 1080},
    };
    int compared = 0, onScreen = 0, oneOff = 0;
    double worst = 0;
    for (const Case& c : cases) {
        SkyViewState vs{};
        const auto [x, y, z] = RandomAxes(g);
        vs.m_fixedUnit = 32767;
        // A field of 0 asks for the largest scale single precision is allowed.
        vs.m_projectionScale = c.fovDeg > 0 ? (c.w / 2.0) / std::tan(c.fovDeg * kDeg / 4.0) : star_place::kFloatScaleLimit;
        const double fov = 4 * std::atan(std::hypot(c.w, c.h) / 2 / vs.m_projectionScale);
        vs.m_cosFieldOfView = c.fovDeg >= 180.0 ? -1.0 : std::cos(fov / 2);
        vs.m_screenSize[0] = c.w;
        vs.m_screenSize[1] = c.h;
        star_place::Frame f;
        f.motionT = c.years * star_place::kMotionUnit;
        f.observer = observer;
        f.aberration.v = {observer[3] * 0.0057755, observer[4] * 0.0057755, observer[5] * 0.0057755};
        f.aberration.g = std::sqrt(1.0 - Vector3Dot(f.aberration.v, f.aberration.v));
        f.aberration.valid = true;
        const double rows[9] = {x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z};  // the axis is the last row
        f.view = Matrix3FromArray(rows);
        f.state = &vs;
        ASSERT_TRUE(star_place::FloatPlacementFits(f));
        // Stars around the view's axis, most of them on the screen, as catalogue records.
        std::vector<StarRecord> stars(20000);
        for (StarRecord& r : stars) {
            r = RandomStar(g, int(g.Next() % 3));
            const double spread = std::min(0.6 * fov, 3.2);
            const double t = spread * std::sqrt((g.Unit() + 1) / 2), u = g.Unit() * 3.14159265358979;
            Vector3 d = Vector3Add(Vector3Scale(std::cos(t), z), Vector3Add(Vector3Scale(std::sin(t) * std::cos(u), x),
                                                                           Vector3Scale(std::sin(t) * std::sin(u), y)));
            r.dir[0] = int16_t(std::lround(d.x * 32767));
            r.dir[1] = int16_t(std::lround(d.y * 32767));
            r.dir[2] = int16_t(std::lround(d.z * 32767));
        }
        star_place::StarColumns columns;
        columns.Build(stars.data(), stars.size());
        // Every third star left out, so that the lanes also gather.
        std::vector<int> entries;
        for (int i = 0; i < int(stars.size()); ++i)
            if (i % 3 != 2 || i > 10000)
                entries.push_back(i);
        std::vector<int> px(entries.size()), py(entries.size());
        const int before = onScreen;
        std::vector<float> offsets(2 * entries.size());
        std::unique_ptr<bool[]> ok(new bool[entries.size()]);
        star_place::PlaceColumns(columns, entries.data(), int(entries.size()), f, px.data(), py.data(), ok.get(),
                                 offsets.data());
        for (size_t k = 0; k < entries.size(); ++k) {
            const StarRecord& r = stars[size_t(entries[k])];
            int sx = 0, sy = 0;
            const bool in = star_place::PlaceOne(r, f, sx, sy);
            ++compared;
            if (!in || sx < -8 || sy < -8 || sx > c.w + 8 || sy > c.h + 8)
                continue;  // off the screen: not drawn either way
            ++onScreen;
            ASSERT_TRUE(ok[k]) << "case " << (&c - cases) << " star " << entries[k];
            // PlaceOne's exact place before it is cut to whole pixels.
            Vector3 d = star_place::PlaceStar(r, f.motionT, f.observer, f.aberration);
            star_place::NormalizeStar(d);
            const Vector3 v = Matrix3MulVector(f.view, d);
            const double s = vs.m_projectionScale / (vs.m_fixedUnit + 32767.0 * v.z) * 32767.0;
            const double exact[2] = {s * v.x, s * v.y};
            const int got[2] = {vs.m_screenSize[0] / 2 - px[k], vs.m_screenSize[1] / 2 - py[k]};
            for (int axis = 0; axis < 2; ++axis) {
                const double e = exact[axis], placed = offsets[2 * k + size_t(axis)];
                worst = std::max(worst, std::abs(placed - e));
                ASSERT_LT(std::abs(placed - e), 0.1) << "case " << (&c - cases) << " star " << entries[k] << " axis " << axis;
                ASSERT_EQ(got[axis], int(placed)) << "case " << (&c - cases) << " star " << entries[k];
                if (got[axis] != int(e))
                    ++oneOff;
            }
        }
        EXPECT_GT(onScreen - before, 1000) << "case " << (&c - cases);
    }
    EXPECT_GT(onScreen, compared / 10);
    // A pixel one off only where PlaceOne's place lies that close to a pixel's edge.
    EXPECT_LT(oneOff, onScreen / 100);
    RecordProperty("WorstPixels", std::to_string(worst));
}

INSTANTIATE_TEST_SUITE_P(Forms, StarColumnForms, ::testing::Values(NXKernel::Plain, NXKernel::Avx, NXKernel::Avx2),
                         KernelTestName);
