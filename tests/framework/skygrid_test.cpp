// The coordinate grid: its spacings, its cells, the values queued at the rectangle's
// edges and those written beside the meridians.
#include "framework/dibsurface.h"
#include "framework/line.h"
#include "framework/skygrid.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

TEST(SkyGrid, ChooseSpacingRoundsToTheGridSteps)
{
    struct Case { double in, out; } cases[] = {
        {20, 30}, {31, 60}, {15, 15}, {10, 15}, {5, 7.5}, {2, 3.75}, {1.5, 1.875}, {0.5, 0.46875}, {1.4, 1.875}, {1.0, 0.9375},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ChooseSpacing(c.in), c.out) << c.in;
}

struct GridFixture {
    static constexpr int W = 300, H = 200;
    DibSurface surface{4};
    SkyViewState view{};
    GridState state;
    GridCells cells;
    std::vector<GridEdgeLabel> labels;

    explicit GridFixture(double fov, const Matrix3& m)
    {
        EXPECT_EQ(surface.Create(W, H), 1);
        view.m_fieldOfView = fov;
        Matrix3ToArray(m, &view.m_viewMatrix[0][0]);
        view.m_fixedUnit = 32767;
        view.m_projectionScale = W / 2 / std::tan(fov / 2);
        view.m_screenSize[0] = W;
        view.m_screenSize[1] = H;
        view.m_cosFieldOfView = std::cos(fov);
        view.m_visibilityLimit = (std::cos(fov) + 1) * 32767;
        state.rotation = m;
        state.edgeLabels = &labels;
        state.drawWithDC = false;
        BuildGridCells(cells, &state);
    }
    int Draw()
    {
        RasterInfo info;
        surface.Lock(0, info);
        SetLineRaster(info);
        SetLineColour(200, 200, 200);
        SetGridView(state, view, nullptr);
        FigureDrawContext ctx;
        ctx.view = &view;
        for (const auto& c : cells.sets)
            c->Draw(ctx);
        surface.Unlock();
        return state.segments;
    }
    // Draws through the surface's device context: lines to the DC, edge values queued.
    void DrawThroughDC()
    {
        HDC dc = surface.GetDC();
        state.drawWithDC = true;
        SetGridView(state, view, dc);
        FigureDrawContext ctx;
        ctx.view = &view;
        for (const auto& c : cells.sets)
            c->Draw(ctx);
        surface.ReleaseDC(dc);
    }
};

TEST(SkyGrid, CellsCoverTheSphereAndDrawWhereTheyAreSeen)
{
    GridFixture f(1.0, Matrix3Identity());  // towards the north pole
    EXPECT_EQ(f.cells.sets.size(), 40u);
    f.state.spacing = 15;
    f.state.step = 5;
    EXPECT_GT(f.Draw(), 20);
}

TEST(SkyGrid, LargeCellsSplitAtSmallFields)
{
    // Looking at (lon 0, lat 0) with a field of 2 degrees: the 45 x 30 degree cell is
    // more than 8 fields across and draws through sub-cells; lines still appear.
    const Matrix3 m = Matrix3Make(0, 1, 0, 0, 0, 1, 1, 0, 0);  // x axis to the view's z
    GridFixture f(2 * 3.14159265358979 / 180, m);
    f.state.fine = true;
    EXPECT_GT(f.Draw(), 0);
}

TEST(SkyGrid, EdgeValuesAreQueuedWhenDrawingThroughADeviceContext)
{
    const Matrix3 m = Matrix3Make(0, 1, 0, 0, 0, 1, 1, 0, 0);
    GridFixture f(0.8, m);
    f.state.spacing = 10;
    f.state.step = 2;
    f.DrawThroughDC();
    ASSERT_FALSE(f.labels.empty());
    bool right = false, left = false;
    for (const GridEdgeLabel& l : f.labels) {
        right |= l.side == GridEdge::Right && l.x == GridFixture::W - 1;
        left |= l.side == GridEdge::Left && l.x == 0;
    }
    EXPECT_TRUE(right);
    EXPECT_TRUE(left);
}

TEST(SkyGrid, ValuesBesideTheMeridiansKeepClearOfTheSidesAndComeInPairs)
{
    const Matrix3 m = Matrix3Make(0, 1, 0, 0, 0, 1, 1, 0, 0);
    GridFixture f(0.8, m);
    f.state.spacing = 10;
    f.state.step = 2;
    std::vector<GridInlineLabel> beside{{1, 2, 3, 1}};
    SetGridLabels(f.state, &beside);
    EXPECT_TRUE(beside.empty()) << "turning the values on empties the buffer";
    f.DrawThroughDC();
    ASSERT_FALSE(beside.empty());
    ASSERT_EQ(beside.size() % 2, 0u);
    for (size_t i = 0; i < beside.size(); i += 2) {
        const GridInlineLabel& lon = beside[i];
        const GridInlineLabel& lat = beside[i + 1];
        EXPECT_EQ(lon.flag, 1);
        EXPECT_EQ(lat.flag, 0);
        EXPECT_EQ(lat.x, lon.x);
        EXPECT_EQ(lat.y - lon.y, 19);  // (x + 2, y - 17) and (x + 2, y + 2)
        const int x = lon.x - 2, y = lat.y - 2;
        EXPECT_GT(x, 50);
        EXPECT_LT(x, GridFixture::W - 50);
        EXPECT_GT(y, 20);
        EXPECT_LT(y, GridFixture::H - 20);
        // Meridians only: the longitude is one of the meridians' and the latitude a
        // band edge of the 10-degree spacing.
        EXPECT_NEAR(std::remainder(lon.value, 1.875), 0.0, 1e-6) << lon.value;
        EXPECT_NEAR(std::remainder(lat.value, 10.0), 0.0, 1e-6) << lat.value;
    }
    SetGridLabels(f.state, nullptr);
    beside.clear();
    f.DrawThroughDC();
    EXPECT_TRUE(beside.empty()) << "switched off, nothing is written";
}

TEST(SkyGrid, HorizonMeridiansCarryAzimuthsFromNorthThroughEast)
{
    // The horizon system's longitudes run from north through west; its meridians'
    // values are the azimuths 360 - longitude, so east and west of south differ.
    const Matrix3 m = Matrix3Make(0, 1, 0, 0, 0, 1, 1, 0, 0);
    std::vector<double> values[2];
    for (int k = 0; k < 2; ++k) {
        GridFixture f(0.8, m);
        f.state.system = int16_t(k == 0 ? GuideSystem::Equatorial : GuideSystem::Horizon);
        f.state.spacing = 10;
        f.state.step = 2;
        std::vector<GridInlineLabel> beside;
        SetGridLabels(f.state, &beside);
        f.DrawThroughDC();
        for (const GridInlineLabel& l : beside)
            if (l.flag == 1)
                values[k].push_back(l.value);
    }
    ASSERT_FALSE(values[0].empty());
    ASSERT_EQ(values[0].size(), values[1].size());
    for (size_t i = 0; i < values[0].size(); ++i)
        EXPECT_NEAR(values[1][i], values[0][i] == 0 ? 0 : 360 - values[0][i], 1e-9);
}

}  // namespace
