// The outlines of the constellation pictures: the drawing's silhouette followed on a
// coarse grid, placed on the sky between the picture's corners and written as the
// figure's outlined child.
#include "framework/skyfigure.h"
#include "tools/lib/constellation_art.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

// A width x height picture with a circle of the radius drawn as a 2-pixel stroke.
std::vector<uint8_t> Ring(int width, int height, double cx, double cy, double radius)
{
    std::vector<uint8_t> grey(size_t(width) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (std::fabs(std::hypot(x - cx, y - cy) - radius) < 1.0)
                grey[size_t(y) * width + x] = 200;
    return grey;
}

TEST(ConstellationArt, OutlineFollowsTheDrawingsOuterEdge)
{
    constexpr int W = 120, H = 80;
    const auto outline = TracePictureOutline(Ring(W, H, 60, 40, 25), W, H);
    ASSERT_GE(outline.size(), 8u);
    EXPECT_LE(outline.size(), size_t(kOutlinePoints));
    EXPECT_EQ(outline.front(), outline.back()) << "a closed ring";
    // Every point lies on the stroke's outer side, none inside the circle: what the
    // stroke encloses belongs to the silhouette.
    for (const auto& p : outline) {
        const double r = std::hypot(p[0] * W - 60, p[1] * H - 40);
        EXPECT_GT(r, 23.0) << p[0] << " " << p[1];
        EXPECT_LT(r, 29.0) << p[0] << " " << p[1];
    }
}

TEST(ConstellationArt, OutlineTakesTheLargestPieceAndNothingFromABlankPicture)
{
    constexpr int W = 200, H = 100;
    std::vector<uint8_t> grey = Ring(W, H, 140, 50, 30);
    const std::vector<uint8_t> small = Ring(W, H, 30, 50, 8);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = std::max(grey[i], small[i]);
    const auto outline = TracePictureOutline(grey, W, H);
    ASSERT_FALSE(outline.empty());
    for (const auto& p : outline)
        EXPECT_GT(p[0] * W, 100.0) << "only the larger circle";

    const std::vector<uint8_t> faint(size_t(W) * H, kOutlineThreshold);  // at the threshold: not drawn
    EXPECT_TRUE(TracePictureOutline(faint, W, H).empty());
    EXPECT_TRUE(TracePictureOutline(grey, W, H + 1).empty()) << "fewer bytes than the size says";
    EXPECT_TRUE(TracePictureOutline(grey, 0, H).empty());
}

TEST(ConstellationArt, OutlinesArePlacedBetweenTheCornersAndWrittenAsOutlinedShapes)
{
    // A picture 20 degrees wide and high around right ascension 90, declination 0.
    const double corners[4][2] = {{80, 10}, {100, 10}, {100, -10}, {80, -10}};
    const SkyPointDeg centre = PicturePointOnSky(corners, 0.5, 0.5);
    EXPECT_NEAR(centre.ra, 90, 1e-9);
    EXPECT_NEAR(centre.dec, 0, 1e-9);
    for (int k = 0; k < 4; ++k) {
        const SkyPointDeg c = PicturePointOnSky(corners, k == 1 || k == 2, k >= 2);
        EXPECT_NEAR(c.ra, corners[k][0], 1e-9) << k;
        EXPECT_NEAR(c.dec, corners[k][1], 1e-9) << k;
    }

    ConstellationPictureFigure with, without;
    with.constellation = 59;
    without.constellation = 60;
    for (int k = 0; k < 4; ++k) {
        with.corners[size_t(2 * k)] = without.corners[size_t(2 * k)] = corners[k][0];
        with.corners[size_t(2 * k + 1)] = without.corners[size_t(2 * k + 1)] = corners[k][1];
    }
    with.outline = {{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}, {0.25, 0.25}};
    const std::vector<uint8_t> bytes = WriteConstellationPictureFigures({with, without});
    SkyFigureList figures;
    std::string why;
    ASSERT_TRUE(ReadFigureFile(bytes.data(), bytes.size(), FigureTag::ConstellationFile, figures, &why)) << why;
    ASSERT_EQ(figures.size(), 2u);
    const auto* f = dynamic_cast<const ConstellationFigure*>(figures[0].get());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->m_id, 59);
    const auto* shape = dynamic_cast<const FigureShape*>(f->m_children.at(0).get());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_flags, kShapeOutlined);
    EXPECT_EQ(shape->m_patches.size(), 4u);
    const auto* empty = dynamic_cast<const FigureShape*>(
        dynamic_cast<const ConstellationFigure*>(figures[1].get())->m_children.at(0).get());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->m_flags, 0);
    EXPECT_TRUE(empty->m_patches.empty());
}

}  // namespace
