#include "sky/solarsystem.h"

#include "framework/dibsurface.h"
#include "platform/afxwin.h"
#include "sky/planets.h"
#include "sky/skyframe.h"
#include "framework/fixedproj.h"

#include <gtest/gtest.h>
#include <cstring>
#include <cmath>
#include <random>

namespace {

DisplaySettings Settings(uint8_t mode = 3)
{
    DisplaySettings s;
    std::memset(&s, 0, sizeof s);
    s.m_planetsOn = 1;
    s.m_moonsOn = 1;
    for (int b = 0; b < kBodyCount; ++b)
        s.m_bodyOptions[0][b] = mode;
    return s;
}

SkyItem Body(int b, float distance, double x = 0, double y = 0, float radius = 0)
{
    SkyItem i;
    i.m_type = 6;
    i.m_index = b;
    i.m_distance = distance;
    i.m_x = x;
    i.m_y = y;
    i.m_radius = radius;
    i.m_visible = 1;
    return i;
}

}  // namespace

TEST(SolarSystem, SortsFarToNearForAnyCount)
{
    std::mt19937 rng(7);
    for (size_t n : {size_t(0), size_t(1), size_t(2), size_t(46), size_t(70000)}) {
        SkyItemArray items;
        for (size_t k = 0; k < n; ++k)
            items.push_back(Body(int(k % 46), float(rng() % 1000) * 0.01f));
        SortSkyItems(items);
        for (size_t k = 1; k < items.size(); ++k)
            ASSERT_GE(items[k - 1].m_distance, items[k].m_distance) << n;
    }
}

TEST(SolarSystem, TrailStackKeepsFortyNineLists)
{
    FrameListStack trails;
    EXPECT_EQ(0, trails.Select(0));
    trails.AddToCurrent({6, 4, 0, 0, 5});  // no list yet: dropped
    EXPECT_EQ(nullptr, trails.GetItem(0));
    for (int k = 0; k < 49; ++k) {
        trails.PushNew();
        trails.AddToCurrent({6, 4, 0, 0, float(k)});
    }
    EXPECT_EQ(49u, trails.Count());
    trails.PushNew();  // the 50th frees the oldest
    EXPECT_EQ(49u, trails.Count());
    EXPECT_EQ(0u, trails.List(0).size());
    EXPECT_EQ(48.0f, trails.List(1)[0].distance);
    EXPECT_EQ(1.0f, trails.List(48)[0].distance);  // list 0 of the first frame is gone
    ASSERT_EQ(1, trails.Select(48));
    ASSERT_NE(nullptr, trails.GetItem(0));
    EXPECT_EQ(nullptr, trails.GetItem(1));
    trails.FreeAll();
    EXPECT_EQ(0u, trails.Count());
}

TEST(SolarSystem, TrailsOfBodiesSwitchedOffAreDropped)
{
    DisplaySettings s = Settings();
    s.m_bodyOptions[4][4] = 1;  // Jupiter's trail
    FrameListStack trails;
    trails.PushNew();
    trails.AddToCurrent({6, 4, 0, 0, 5.0f});
    trails.AddToCurrent({6, 5, 0, 0, 9.0f});  // Saturn: no trail wanted
    trails.AddToCurrent({6, 4, 0, 0, 4.0f});
    trails.PushNew();  // the newest list is being filled and not drawn
    trails.AddToCurrent({6, 4, 0, 0, 4.5f});
    const auto drawn = TrailPointsToDraw(trails, s, 4.8, 4.0);
    ASSERT_EQ(1u, drawn.size());
    EXPECT_EQ(4.0f, drawn[0].distance);
    EXPECT_EQ(2u, trails.List(1).size());  // Saturn's point freed
    s.m_planetsOn = 0;
    EXPECT_TRUE(TrailPointsToDraw(trails, s, 100, -100).empty());
    EXPECT_EQ(0u, trails.List(1).size());
    EXPECT_EQ(1u, trails.List(0).size());
}

TEST(SolarSystem, PickOrderDiscsAndHiddenMoon)
{
    DisplaySettings s = Settings();
    SkyViewState view{};
    view.m_pickRadius = 8;
    SkyItemArray items = {Body(5, 9.0f, 100, 100, 3), Body(4, 5.0f, 102, 100, 30), Body(9, 0.0026f, 101, 100, 40)};
    std::vector<SkyPick> out;
    // Inside the Moon's disc: the Moon alone, the walk ends.
    EXPECT_EQ(1, PickSolarSystemItems(items, 101, 100, view, s, out));
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(9, out[0].m_id);
    // The Moon switched off: it falls through; Jupiter's disc ends the walk.
    s.m_moonsOn = 0;
    out.clear();
    EXPECT_EQ(1, PickSolarSystemItems(items, 101, 100, view, s, out));
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(4, out[0].m_id);
    // Near a small dot: every body within the pick radius, nearest first, and 0 so
    // that stars are searched too.
    s.m_moonsOn = 1;
    for (SkyItem& i : items)
        i.m_radius = 2;
    out.clear();
    EXPECT_EQ(0, PickSolarSystemItems(items, 100, 100, view, s, out));
    ASSERT_EQ(3u, out.size());
    EXPECT_EQ(9, out[0].m_id);
    EXPECT_EQ(4, out[1].m_id);
    EXPECT_EQ(5, out[2].m_id);
    // Invisible items are never picked.
    items[0].m_visible = 0;
    out.clear();
    PickSolarSystemItems(items, 100, 100, view, s, out);
    EXPECT_EQ(2u, out.size());
}

TEST(SolarSystem, EclipseDrawOrder)
{
    const DisplaySettings s = Settings(3);
    // Far to near: Saturn, the Sun, Jupiter, the Moon.
    const SkyItemArray items = {Body(5, 9.5f), Body(10, 0.98f), Body(4, 0.9f), Body(9, 0.0026f)};
    auto order = [&](int brightness, double e) {
        std::vector<int> bodies;
        for (const BodyDraw& d : PlanBodyDraws(items, s, brightness, e, nullptr))
            bodies.push_back(items[d.item].m_index * (d.sunPicture ? -1 : 1) - (d.sunPicture ? 100 : 0));
        return bodies;
    };
    // Night: everything far to near, the Sun with its picture first.
    EXPECT_EQ((std::vector<int>{5, -110, 4, 9}), order(0, 1.0));
    // Twilight, Moon far from the Sun: the Sun last.
    EXPECT_EQ((std::vector<int>{5, 4, 9, -110}), order(2, 0.9));
    // Total eclipse in daylight: the Moon skipped in its place and drawn after the Sun.
    EXPECT_EQ((std::vector<int>{5, 4, -110, 9}), order(2, 1e-7));
    // Daylight with globes: only the Sun; a Moon between the limits is not drawn.
    EXPECT_EQ((std::vector<int>{-110}), order(4, 0.0005));
    EXPECT_EQ((std::vector<int>{9, -110}), order(4, -0.5));
}

TEST(SolarSystem, LabelColours)
{
    EXPECT_EQ(RGB(255, 0, 0), LabelKindColour(2, 0));
    EXPECT_EQ(RGB(96, 48, 207), LabelKindColour(5, 0));
    EXPECT_EQ(RGB(0, 255, 34), LabelKindColour(100, 0));
    EXPECT_EQ(RGB(255, 204, 0), LabelKindColour(6, 10));   // the Sun
    EXPECT_EQ(RGB(234, 234, 234), LabelKindColour(6, 9));  // the Moon
    EXPECT_EQ(RGB(204, 153, 51), LabelKindColour(6, 20));
    EXPECT_EQ(RGB(204, 153, 51), LabelKindColour(6, 45));
    EXPECT_EQ(RGB(153, 204, 204), LabelKindColour(6, 38));
}

TEST(SolarSystem, TrailPointsAreKeptAndDrawnBetweenTheBodies)
{
    SkyViewState view{};
    const Matrix3 id = Matrix3Make(0, 1, 0, 0, 0, 1, 1, 0, 0);  // looking along +x
    std::memcpy(view.m_viewMatrix, &id, sizeof id);
    view.m_fieldOfView = 0.5;
    view.m_cosFieldOfView = std::cos(0.5);
    view.m_fixedUnit = 32767;
    view.m_screenSize[0] = 60;
    view.m_screenSize[1] = 40;
    view.m_projectionScale = 100;
    SkyViewState* saved = g_pSkyViewState;
    g_pSkyViewState = &view;
    DisplaySettings s = Settings(2);
    s.m_bodyOptions[4][4] = 1;  // Jupiter leaves a trail
    T_Planets planets;
    LabelMap labels;
    RasterBuffer raster(60, 40, PixelFormat::Rgb565);
    const RasterInfo info = raster.Info();
    auto frame = [&](double lon) {
        SkyItemArray items = {Body(4, 5.0f)};
        items[0].m_lon = float(lon);
        items[0].m_lat = 0.0f;
        Vector3 d = VectorFromAngles(lon, 0.0);
        ProjPointD at{};
        ProjectDirection(d, id, view, at);
        items[0].m_x = at.x;
        items[0].m_y = at.y;
        items[0].m_radius = 1;
        g_TrailCommand = 1;
        DrawSolarSystem(nullptr, info, items, s, planets, labels, &view);
        g_TrailCommand = 0;
        return at;
    };
    const ProjPointD first = frame(0.0);
    EXPECT_EQ(1u, planets.m_trails.Count());
    // Two steps later the first position is drawn again as a point (the newest list,
    // being filled, is not drawn).
    SkyItemArray none;
    frame(0.05);
    std::memset(raster.Memory().data(), 0, raster.Memory().size());
    const ProjPointD last = frame(0.10);
    EXPECT_EQ(3u, planets.m_trails.Count());
    const uint16_t jupiter = Rgb565FromColour(RGB(204, 102, 51));
    EXPECT_EQ(jupiter, raster.Pixel(int(first.x), int(first.y)));
    EXPECT_EQ(jupiter, raster.Pixel(int(last.x), int(last.y)));
    EXPECT_GT(std::fabs(first.x - last.x) + std::fabs(first.y - last.y), 5.0);
    g_TrailCommand = 2;
    DrawSolarSystem(nullptr, info, none, s, planets, labels, &view);
    EXPECT_EQ(0u, planets.m_trails.Count());
    EXPECT_EQ(0, g_TrailCommand);
    g_pSkyViewState = saved;
}

// The labels of the Sun and the Moon in a bright sky, where both are drawn after every
// other body (the Moon over the Sun in a total eclipse), are written after them: the
// label boxes hold the same pixels as in a night sky, where each body is drawn in its
// place and its label straight after it.
TEST(SolarSystem, TheSunsAndTheMoonsLabelsAreWrittenOverTheirRedrawnDiscs)
{
    SkyFrameScope frameScope;
    const int W = 200, H = 120;
    SkyViewState view{};
    view.m_screenSize[0] = W;
    view.m_screenSize[1] = H;
    g_pSkyViewState = &view;
    DisplaySettings s = Settings(2);  // discs
    s.m_bodyOptions[3][9] = s.m_bodyOptions[3][10] = 10;
    LabelMap labels;
    labels[1] = PlacedLabel{86, 54, 6, 9, "Moon"};  // inside the Moon's disc
    labels[2] = PlacedLabel{104, 84, 6, 10, "Sun"};  // on the Sun, beside the Moon
    struct Render {
        std::vector<uint16_t> pixels;
        uint16_t At(int x, int y) const { return pixels[size_t(y) * W + x]; }
    };
    auto render = [&](int brightness, double eclipse, Render& out) {
        DibSurface surface(7);
        ASSERT_EQ(1, surface.Create(W, H));
        if (surface.GetPixelFormat() != PixelFormat::Rgb565)
            GTEST_SKIP() << "the display gives no 5-6-5 surface";
        SkyItemArray items = {Body(10, 0.98f, 100, 60, 45), Body(9, 0.0026f, 100, 60, 20)};
        items[0].m_label = 2;
        items[1].m_label = 1;
        T_Planets planets;
        planets.m_sunEclipseFactor = eclipse;
        g_SkyBrightness = int16_t(brightness);
        RasterInfo r{};
        ASSERT_EQ(1, surface.Lock(0, r));
        HDC hdc = surface.GetDC();
        ASSERT_NE(nullptr, hdc);
        DrawSolarSystem(CDC::FromHandle(hdc), r, items, s, planets, labels, &view);
        surface.ReleaseDC(hdc);
        out.pixels.resize(size_t(W) * H);
        for (int y = 0; y < H; ++y)
            std::memcpy(&out.pixels[size_t(y) * W], r.pixels + ptrdiff_t(y) * r.pitch, size_t(W) * 2);
        surface.Unlock();
    };
    Render night, eclipse;
    render(0, 1.0, night);
    if (night.pixels.empty())
        return;  // skipped
    render(2, 1e-7, eclipse);  // a total eclipse in a bright sky
    for (const auto& [number, label] : labels) {
        SCOPED_TRACE(label.text);
        const uint16_t disc = night.At(label.x - 2, label.y + 6);
        int text = 0, differ = 0;
        for (int y = label.y; y < label.y + 14; ++y)
            for (int x = label.x; x < label.x + 7 * int(std::strlen(label.text)); ++x) {
                text += night.At(x, y) != disc;
                differ += eclipse.At(x, y) != night.At(x, y);
            }
        EXPECT_GT(text, 10) << "no label in the night sky";
        EXPECT_EQ(0, differ) << "the label is covered in the eclipse";
    }
}
