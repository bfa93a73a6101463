// Where the star layer draws a star, against its apparent place worked out with ERFA from
// its catalogue values (J2000 place, proper motion and parallax, as its description
// holds them): proper motion and parallax for the observer's heliocentric place, then the
// aberration of the observer's velocity. The view is centred on the first star of a
// close pair (as when the star is locked), at zooms from 100 to 1000 (37 degrees over
// the zoom), and the drawn frame tells where each star landed.
#include "framework/codes.h"
#include "framework/displaysettings.h"
#include "framework/objectref.h"
#include "framework/raster.h"
#include "framework/skyviewstate.h"
#include "framework/sprite.h"
#include "legend/printlegend.h"
#include "sky/stars.h"
#include "tests/legend/canvas_fixture.h"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

std::unique_ptr<SpriteSet> LoadSprites(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto set = std::make_unique<SpriteSet>();
    if (bytes.empty() || !set->Parse(bytes.data(), bytes.size()))
        return nullptr;
    return set;
}

struct ViewScope {
    SkyViewState* saved = g_pSkyViewState;
    explicit ViewScope(SkyViewState* v) { g_pSkyViewState = v; }
    ~ViewScope() { g_pSkyViewState = saved; }
};

// A pixel of the screen.
struct Mark {
    double x, y;
};

// The pixels (from the pixel it is drawn at) a symbol lights.
using Shape = std::vector<std::pair<int, int>>;

// Where on the raster the shape is drawn, of the places within 40 pixels of near
// (each axis), the one nearest near; none: (1e9, 1e9).
Mark FindSymbol(const RasterBuffer& b, const Shape& shape, const Mark& near)
{
    Mark best{1e9, 1e9};
    for (int y = int(near.y) - 40; y <= int(near.y) + 40; ++y)
        for (int x = int(near.x) - 40; x <= int(near.x) + 40; ++x) {
            bool all = true;
            for (const auto& [dx, dy] : shape) {
                const int u = x + dx, v = y + dy;
                if (u < 0 || v < 0 || u >= kWidth || v >= kHeight || b.Pixel(u, v) == 0) {
                    all = false;
                    break;
                }
            }
            if (all && std::hypot(x - near.x, y - near.y) < std::hypot(best.x - near.x, best.y - near.y))
                best = {double(x), double(y)};
        }
    return best;
}

// A star's catalogue values from its description record.
struct Catalogue {
    double ra, dec;       // J2000, radians
    double pmRa, pmDec;   // radians a year (of right ascension itself, and of declination)
    double parallax;      // radians
};

class StarPlaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path build(NX_BUILD_DIR);
        symbols = LoadSprites(build / "MEDIA/SKYOBJCT/ICONS/ASSPRITE.DAT");
        ASSERT_TRUE(symbols) << "the symbol sprites are not built";
        layer.SetCatalogueFolder((build / "CATALOGS").string());
        layer.SetUserStarFile((build / "CATALOGS/none.ctl").string());
        layer.SetSprites(symbols.get(), symbols.get());
        // The stars to magnitude 6, each drawn as its symbol.
        std::memset(&settings, 0, sizeof settings);
        settings.m_starsOn = 1;
        settings.m_starCatalogue = 14;
        settings.m_starDrawMode = StarDrawMode::Symbols;
        settings.m_starFaintLimit = 80;
        settings.m_starSpectralRange[0] = 0;
        settings.m_starSpectralRange[1] = 127;
        settings.m_starLuminosityRange[1] = 7;
        settings.m_starUndefinedFlags = 3;
        layer.SetSettings(&settings.m_starsOn);
        ASSERT_EQ(layer.LoadCatalogue(), 1) << "the star catalogue is not built";
    }

    // The layer's record of a Hipparcos star.
    bool Find(int32_t hip, StarRecord& out)
    {
        int16_t zones[kStarZoneCount];
        std::fill(zones, zones + kStarZoneCount, int16_t(1));
        StarWalk w;
        Vector3 d;
        while (layer.NextStar(zones, w, out, d))
            if ((out.flags & kStarHasHip) && out.hip == hip)
                return true;
        return false;
    }

    Catalogue Values(const StarRecord& r)
    {
        const uint8_t* p = nullptr;
        EXPECT_EQ(layer.GetInfoRecord(r.number, 0, &p), 1);
        Catalogue c{};
        if (!p)
            return c;
        float pa, pd, px;
        std::memcpy(&c.ra, p + 8, 8);
        std::memcpy(&c.dec, p + 16, 8);
        std::memcpy(&pa, p + 24, 4);
        std::memcpy(&pd, p + 28, 4);
        std::memcpy(&px, p + 32, 4);
        c.pmRa = pa, c.pmDec = pd, c.parallax = px;
        return c;
    }

    // The apparent direction (J2000 axes) of a star on the view's date, seen from its
    // observer.
    static void Apparent(const Catalogue& c, const SkyViewState& v, double out[3])
    {
        const double years = (v.m_jd - 2451545.0 + v.m_dayFraction) / 365.25;
        double pob[3] = {v.m_observerState[0], v.m_observerState[1], v.m_observerState[2]};
        double p[3];
        eraPmpx(c.ra, c.dec, c.pmRa, c.pmDec, c.parallax / ERFA_DAS2R, 0.0, years, pob, p);
        const double cAuPerDay = ERFA_CMPS * ERFA_DAYSEC / ERFA_DAU;
        double vel[3];
        for (int k = 0; k < 3; ++k)
            vel[k] = v.m_observerState[3 + k] / cAuPerDay;
        const double bm1 = std::sqrt(1.0 - eraPdp(vel, vel));
        eraAb(p, vel, eraPm(pob), bm1, out);
    }

    // A view of 1920 x 1080 pixels at the zoom, centred on the direction c (north up), on
    // 2026 December 18, 0h, with the Earth's heliocentric place and velocity.
    static SkyViewState View(const double c[3])
    {
        SkyViewState v{};
        double north[3] = {0, 0, 1}, centre[3] = {c[0], c[1], c[2]}, side[3], x[3], y[3], length;
        eraPxp(north, centre, side);
        eraPn(side, &length, x);
        eraPxp(centre, x, y);
        const double m[9] = {x[0], x[1], x[2], y[0], y[1], y[2], c[0], c[1], c[2]};
        std::memcpy(v.m_viewMatrix, m, sizeof m);
        std::memcpy(v.m_directionMatrix, m, sizeof m);
        v.m_jd = 2461392;
        v.m_dayFraction = 0.5;  // the Julian day starts at noon
        double pvh[2][3], pvb[2][3];
        eraEpv00(2461392.5, 0.0, pvh, pvb);
        for (int k = 0; k < 3; ++k) {
            v.m_observerState[k] = pvh[0][k];
            v.m_observerState[3 + k] = pvh[1][k];
        }
        return v;
    }
    static void Zoom(SkyViewState& v, double zoom)
    {
        const double fov = kDefaultFieldOfView / zoom;
        const double d = 0.5 * std::hypot(double(kWidth), double(kHeight));
        v.m_fieldOfView = v.m_windowFieldOfView = fov;
        v.m_cosFieldOfView = std::cos(fov);
        v.m_fixedUnit = 32767;
        v.m_projectionScale = d / std::tan(fov / 2);
        v.m_halfScreenDiagonal = v.m_halfDiagonal = d;
        v.m_screenSize[0] = kWidth;
        v.m_screenSize[1] = kHeight;
    }

    // The pixel the screen's projection gives a direction (J2000 axes) in the view:
    // stereographic about the view's axis, x to the left and y up on the screen,
    // cut to whole pixels towards the centre's side.
    static Mark Pixel(const SkyViewState& v, const double d[3])
    {
        const double* m = &v.m_viewMatrix[0][0];
        const double rx = m[0] * d[0] + m[1] * d[1] + m[2] * d[2];
        const double ry = m[3] * d[0] + m[4] * d[1] + m[5] * d[2];
        const double rz = m[6] * d[0] + m[7] * d[1] + m[8] * d[2];
        const double k = v.m_projectionScale / (1.0 + rz);
        return {kWidth / 2 - std::trunc(k * rx), kHeight / 2 - std::trunc(k * ry)};
    }

    // The pixels the symbol of a star of that kind lights, from the pixel it is drawn at.
    Shape Symbol(int kind)
    {
        RasterBuffer b(kWidth, kHeight, PixelFormat::Rgb565);
        SetSpriteRaster(b.Info());
        SetSpriteColour(203, 203, 203);
        symbols->DrawSolid(500, 400, kind == 0 ? 2 : kind == 2 ? 3 : 4);
        Shape shape;
        for (int y = 300; y < 500; ++y)
            for (int x = 400; x < 600; ++x)
                if (b.Pixel(x, y) != 0)
                    shape.push_back({x - 500, y - 400});
        EXPECT_FALSE(shape.empty());
        return shape;
    }

    T_Stars layer;
    std::unique_ptr<SpriteSet> symbols;
    DisplaySettings settings;
};

}  // namespace

// Albireo and Cor Caroli, each pair with its first star locked at the centre: both stars
// within a pixel of their places (each axis), so their drawn separation within a pixel
// and a half of theirs. The zooms of 100 and 300 took the records' directions, good to
// 6.3", and drew the stars up to 8 pixels off, the locked star too.
TEST_F(StarPlaces, ALockedStarAndItsCompanionLieOnTheirPlacesAtEveryZoom)
{
    struct Pair {
        const char* name;
        int32_t first, second;
    } const pairs[] = {{"Albireo", 95947, 95951}, {"Cor Caroli", 63125, 63121}};
    for (const Pair& pair : pairs) {
        StarRecord a, b;
        ASSERT_TRUE(Find(pair.first, a)) << pair.name;
        ASSERT_TRUE(Find(pair.second, b)) << pair.name;
        const Shape symbolA = Symbol(a.kind), symbolB = Symbol(b.kind);
        double centre[3];
        const double anywhere[3] = {1, 0, 0};
        Apparent(Values(a), View(anywhere), centre);
        for (const double zoom : {100.0, 300.0, 600.0, 1000.0}) {
            SCOPED_TRACE(std::string(pair.name) + " at zoom " + std::to_string(int(zoom)));
            SkyViewState v = View(centre);
            Zoom(v, zoom);
            ViewScope scope(&v);
            double pa[3], pb[3];
            Apparent(Values(a), v, pa);
            Apparent(Values(b), v, pb);
            const Mark wantA = Pixel(v, pa), wantB = Pixel(v, pb);
            RasterBuffer raster(kWidth, kHeight, PixelFormat::Rgb565);
            const RasterInfo info = raster.Info();
            SetSpriteRaster(info);
            layer.Draw(&info, &settings.m_starsOn);
            const Mark gotA = FindSymbol(raster, symbolA, wantA), gotB = FindSymbol(raster, symbolB, wantB);
            EXPECT_NEAR(gotA.x, kWidth / 2, 1.0);
            EXPECT_NEAR(gotA.y, kHeight / 2, 1.0);
            EXPECT_NEAR(gotA.x, wantA.x, 1.0);
            EXPECT_NEAR(gotA.y, wantA.y, 1.0);
            EXPECT_NEAR(gotB.x, wantB.x, 1.0);
            EXPECT_NEAR(gotB.y, wantB.y, 1.0);
            // The separation: stereographic, the scale times the tangent of half the angle.
            const double want = v.m_projectionScale * std::tan(eraSepp(pa, pb) / 2);
            EXPECT_NEAR(std::hypot(gotB.x - gotA.x, gotB.y - gotA.y), want, 1.5);
            EXPECT_GT(want, 12.0);  // the pair stands well apart on the screen
        }
    }
}

// Picking looks for stars where they are drawn: within two pixels of its place a zoom of
// 300 finds the companion (and not its primary), as a click on the drawn star does. The
// records' places, up to 8 pixels off there, missed it.
TEST_F(StarPlaces, PickingAtAStarsPlaceFindsIt)
{
    StarRecord a, b;
    ASSERT_TRUE(Find(95947, a));
    ASSERT_TRUE(Find(95951, b));
    for (const double zoom : {100.0, 300.0, 1000.0}) {
        SCOPED_TRACE("zoom " + std::to_string(int(zoom)));
        const double anywhere[3] = {1, 0, 0};
        double centre[3], place[3];
        Apparent(Values(a), View(anywhere), centre);
        SkyViewState v = View(centre);
        Zoom(v, zoom);
        ViewScope scope(&v);
        Apparent(Values(b), v, place);
        double ra, dec;
        eraC2s(place, &ra, &dec);
        ObjectRefArray found;
        layer.FindNear(eraAnp(ra), dec, &found, 2.0 / (v.m_projectionScale / 2));
        std::vector<int32_t> ids;
        for (INT_PTR i = 0; i < found.GetSize(); ++i)
            ids.push_back(found[i].m_id);
        EXPECT_EQ(ids, std::vector<int32_t>{b.number});
    }
}

// The printed chart at the screen's zooms: the disc of each star of the pair centred
// within a pixel of its place (its black pixels' extent, each axis).
TEST_F(StarPlaces, APrintedChartPutsThePairOnTheirPlaces)
{
    StarRecord a, b;
    ASSERT_TRUE(Find(95947, a));
    ASSERT_TRUE(Find(95951, b));
    PrintLegend legend;
    legend.SetMagnitudeRange(-1.0, 6.0);
    for (const double zoom : {100.0, 300.0}) {
        SCOPED_TRACE("zoom " + std::to_string(int(zoom)));
        const double anywhere[3] = {1, 0, 0};
        double centre[3], pa[3], pb[3];
        Apparent(Values(a), View(anywhere), centre);
        SkyViewState v = View(centre);
        Zoom(v, zoom);
        ViewScope scope(&v);
        Apparent(Values(a), v, pa);
        Apparent(Values(b), v, pb);
        PaperCanvas paper(kWidth, kHeight);
        layer.DrawForPrint(paper.dc, &settings.m_starsOn, &legend, nullptr);
        // The middle of the run of black pixels about a place, along each axis.
        auto middle = [&](const Mark& near) {
            int x = int(near.x), y = int(near.y);
            for (int k = 0; k < 20 && !paper.Black(x, y); ++k)
                for (int dy = -k; dy <= k && !paper.Black(x, y); ++dy)
                    for (int dx = -k; dx <= k; ++dx)
                        if (paper.Black(int(near.x) + dx, int(near.y) + dy)) {
                            x = int(near.x) + dx, y = int(near.y) + dy;
                            break;
                        }
            int l = x, r = x, t = y, u = y;
            while (paper.Black(l - 1, y))
                --l;
            while (paper.Black(r + 1, y))
                ++r;
            const int cx = (l + r) / 2;
            while (paper.Black(cx, t - 1))
                --t;
            while (paper.Black(cx, u + 1))
                ++u;
            return Mark{(l + r) / 2.0, (t + u) / 2.0};
        };
        for (const double* p : {pa, pb}) {
            const Mark want = Pixel(v, p), got = middle(want);
            EXPECT_NEAR(got.x, want.x, 1.0);
            EXPECT_NEAR(got.y, want.y, 1.0);
        }
    }
}

// Alpha Centauri B is drawn where its published orbit (Pourbaix & Boffin 2016: P 79.91 y,
// T 1875.66, a 17.66", e 0.524, i 79.32, node 205.07, periastron 232.3 degrees) puts it
// from A: the orbit by the classical formulae (Kepler's equation by bisection), the
// offset applied to A's place with ERFA. Its own catalogue motion, measured in 1991
// along the orbit, took it to 8.4" at 275 degrees from A in 2026, 14" from its place
// (12 degrees, 9.3").
TEST_F(StarPlaces, AlphaCentauriBStandsOnItsOrbitAboutA)
{
    StarRecord a, b;
    ASSERT_TRUE(Find(71683, a));
    ASSERT_TRUE(Find(71681, b));
    const Shape symbolB = Symbol(b.kind);
    for (const double zoom : {100.0, 300.0, 1000.0}) {
        SCOPED_TRACE("zoom " + std::to_string(int(zoom)));
        const double anywhere[3] = {1, 0, 0};
        double pa[3];
        Apparent(Values(a), View(anywhere), pa);
        SkyViewState v = View(pa);
        Zoom(v, zoom);
        ViewScope scope(&v);
        // B's position angle and separation on the view's date.
        const double year = 2000 + (v.m_jd - 2451545.0 + v.m_dayFraction) / 365.25;
        const double P = 79.91, T = 1875.66, axis = 17.66, e = 0.524;
        const double i = 79.32 * ERFA_DD2R, node = 205.07 * ERFA_DD2R, w = 232.3 * ERFA_DD2R;
        const double M = eraAnp(ERFA_D2PI * (year - T) / P);
        double lo = 0, hi = ERFA_D2PI;
        for (int k = 0; k < 200; ++k) {
            const double mid = (lo + hi) / 2;
            (mid - e * std::sin(mid) < M ? lo : hi) = mid;
        }
        const double E = (lo + hi) / 2;
        const double nu = 2 * std::atan2(std::sqrt(1 + e) * std::sin(E / 2), std::sqrt(1 - e) * std::cos(E / 2));
        const double u = nu + w;
        const double angle = node + std::atan2(std::sin(u) * std::cos(i), std::cos(u));
        const double separation =
            axis * (1 - e * std::cos(E)) * std::hypot(std::cos(u), std::sin(u) * std::cos(i)) * ERFA_DAS2R;
        // A's place moved by the separation towards the position angle.
        double ra, dec, pb[3];
        eraC2s(pa, &ra, &dec);
        const double sd = std::sin(dec) * std::cos(separation) + std::cos(dec) * std::sin(separation) * std::cos(angle);
        const double rb = ra + std::atan2(std::sin(angle) * std::sin(separation) * std::cos(dec),
                                          std::cos(separation) - std::sin(dec) * sd);
        eraS2c(rb, std::asin(sd), pb);
        RasterBuffer raster(kWidth, kHeight, PixelFormat::Rgb565);
        const RasterInfo info = raster.Info();
        SetSpriteRaster(info);
        layer.Draw(&info, &settings.m_starsOn);
        const Mark want = Pixel(v, pb), got = FindSymbol(raster, symbolB, want);
        EXPECT_NEAR(got.x, want.x, 1.0);
        EXPECT_NEAR(got.y, want.y, 1.0);
        // Picking at that place finds B.
        ObjectRefArray found;
        double pr, pd;
        eraC2s(pb, &pr, &pd);
        layer.FindNear(eraAnp(pr), pd, &found, 2.0 / (v.m_projectionScale / 2));
        ASSERT_EQ(found.GetSize(), 1);
        EXPECT_EQ(found[0].m_id, b.number);
    }
}
