// The deep-sky outline figures and pictures: the builder's readers of the outline
// lists, the figure ids and flags it gives the objects, GALAXY.DAT read back; the
// layer drawing a nebula's figure instead of its ellipse, an object's own picture, a
// family picture loaded once for two objects, the fallback to the family picture and
// to the sprite; the printed chart.
#include "deepsky_fixture.h"
#include "framework/raster.h"
#include "framework/rastersurface.h"
#include "platform/afx.h"
#include "legend/printlegend.h"
#include "sky/colourramps.h"
#include "sky/nonstellars.h"
#include "sky/skyframe.h"
#include "tests/support/memory_canvas.h"
#include "tests/support/sky_view.h"
#include "tools/lib/deepsky_figures.h"
#include "tools/lib/deepsky_pictures.h"
#include "tools/lib/figure_writer.h"
#include "tools/lib/spritefile.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

using namespace deepskyfx;

namespace {

// M 42 (5h 35.3m, -5.39 degrees) as a thin band 0.6 degree wide and 4 degrees long
// (points every 0.25 degree, so that smoothing keeps its shape), far beyond its 1.5 x 1
// degree ellipse; an outline of M 31 (a galaxy: not taken) and of an object not in the
// catalogue.
std::string Band()
{
    std::string t;
    char line[80];
    auto point = [&](double raDeg, double dec, const char* kind) {
        std::snprintf(line, sizeof line, "%08.5f %+09.5f %s\r\n", raDeg / 15.0, dec, kind);
        t += line;
    };
    const double ra = 83.8221, dec = -5.3911;
    for (int i = 0; i <= 16; ++i)
        point(ra - 0.3, dec - 2 + i * 0.25, i == 0 ? "start  M 42" : "vertex");
    t += "# a comment\r\n";
    for (int i = 16; i >= 0; --i)
        point(ra + 0.3, dec - 2 + i * 0.25, i == 0 ? "end" : "vertex");
    return t;
}
const std::string kOutlines = Band() +
                        "00.71231 +41.26900 start  M 31\n"
                        "00.72231 +41.26900 vertex\n"
                        "00.72231 +41.36900 end\n"
                        "12.00000 +10.00000 start  NGC 7999\n"
                        "12.01000 +10.00000 vertex\n"
                        "12.01000 +10.10000 end\n";
const char* kLmc = "M  4.93333  -66.0000\nD  5.5  -66.0\nD  5.5  -72.0\nD  4.93333  -72.0\n";
const char* kSmc = "M  0.81666  -71.7000\nD  1.0  -71.7\nD  1.0  -73.0\n";

struct Built {
    DeepSkyBuild build;
    std::vector<GalaxyFigureSource> figures;
    std::vector<DeepSkyPictureFile> pictures;
};

// The fixture catalogue with its figures and pictures, written into the folder.
bool BuildWithFigures(const std::string& folder, Built& b, std::string* why)
{
    std::vector<ActiveSource> active;
    std::vector<SkyOutline> nebulae;
    SkyOutline lmc, smc;
    if (!ReadActiveSources(kFixtureActive, active, why) || !BuildDeepSky(Fixture(), FixtureNames(), active, b.build, why) ||
        !ReadNebulaOutlines(kOutlines, nebulae, why) || !ReadCloudOutline(kLmc, lmc, why) ||
        !ReadCloudOutline(kSmc, smc, why) || !BuildDeepSkyPictures(b.build, b.pictures, why) ||
        !BuildDeepSkyFigures(b.build, nebulae, lmc, smc, b.figures, why) || !WriteDeepSkyFiles(b.build, folder, why))
        return false;
    if (!WriteFileBytes(folder + "GALAXY.DAT", WriteGalaxyFigureFile(b.figures)))
        return false;
    for (const DeepSkyPictureFile& p : b.pictures)
        if (!WriteFileBytes(folder + p.name, p.jpeg))
            return false;
    return true;
}

const DeepSkyRecord* Find(const DeepSkyBuild& b, int messier)
{
    for (const DeepSkyObject& o : b.objects)
        if (o.record.messier == messier)
            return &o.record;
    return nullptr;
}

TEST(DeepSkyOutlineLists, RefuseWhatDoesNotRead)
{
    std::vector<SkyOutline> out;
    std::string why;
    ASSERT_TRUE(ReadNebulaOutlines(kOutlines, out, &why)) << why;
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].designation, "M 42");
    EXPECT_EQ(out[0].points.size(), 34u);
    EXPECT_NEAR(out[0].points[17][0], 83.8221 + 0.3, 1e-4);
    const char* broken[] = {
        "05.5 -02.8 start M 42\n05.6 -06.3 vertex\n",                 // never ends
        "05.5 -02.8 vertex\n",                                        // outside an outline
        "05.5 -02.8 start M 42\n05.6 -06.3 end\n",                    // two points
        "05.5 -02.8 start M 42\n05.6 -06.3 corner\n05.7 -06.3 end\n",  // unknown kind
        "25.5 -02.8 start M 42\n05.6 -06.3 vertex\n05.7 -06.3 end\n",  // beyond 24 hours
        "05.5 start M 42\n",                                          // no declination
        "05.5 -02.8 start M 42\n05.5 -02.8 start M 43\n",             // starts inside another
    };
    for (const char* text : broken)
        EXPECT_FALSE(ReadNebulaOutlines(text, out, &why)) << text;
    SkyOutline cloud;
    ASSERT_TRUE(ReadCloudOutline(kLmc, cloud, &why)) << why;
    EXPECT_EQ(cloud.points.size(), 4u);
    for (const char* text : {"D 1 -70\nD 2 -70\nD 2 -71\n", "M 1 -70\nM 2 -70\nD 2 -71\n", "M 1 -70\nD 2 -70\n",
                             "M 1 -70\nD 2 -95\nD 2 -71\n"})
        EXPECT_FALSE(ReadCloudOutline(text, cloud, &why)) << text;
}

TEST(DeepSkyOutlineFigures, TakeTheCloudsAndTheBrightNebulaeOnlyWithUnsignedIds)
{
    const std::string folder = TempFolder("figures") + "/";
    Built b;
    std::string why;
    ASSERT_TRUE(BuildWithFigures(folder, b, &why)) << why;
    // The two clouds and M 42 (NGC 1976); M 31 is a galaxy and NGC 7999 is not there.
    ASSERT_EQ(b.figures.size(), 3u);
    EXPECT_EQ(uint16_t(b.figures[0].id), kDeepSkyLmcFigure);
    EXPECT_EQ(uint16_t(b.figures[1].id), kDeepSkySmcFigure);
    EXPECT_EQ(uint16_t(b.figures[2].id), 1976);
    EXPECT_TRUE(Find(b.build, 42)->flags & kDsHasOutline);
    EXPECT_FALSE(Find(b.build, 31)->flags & kDsHasOutline);
    // The file reads back, an id beyond 32767 included.
    std::vector<GalaxyFigureSource> figures = b.figures;
    figures[2].id = int16_t(uint16_t(kDeepSkyNebulaFigureBase + 7));
    const std::vector<uint8_t> file = WriteGalaxyFigureFile(figures);
    SkyFigureList read;
    ASSERT_TRUE(ReadFigureFile(file.data(), file.size(), FigureTag::GalaxyFile, read, &why)) << why;
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(uint16_t(read[2]->m_id), 40007);
    // A nebula without an NGC or IC number takes 40000 + its record number.
    DeepSkyRecord r{};
    r.ngc = kDeepSkyNoNgc;
    r.number = 12;
    EXPECT_EQ(DeepSkyNebulaFigureId(r), 40012);
    r.number = 30000;  // cut to 16 bits
    EXPECT_EQ(DeepSkyNebulaFigureId(r), uint16_t(70000 - 65536));
    r.ngc = int16_t(kDeepSkyIcBit | 434);
    EXPECT_EQ(DeepSkyNebulaFigureId(r), 0x8000 + 434);
    std::filesystem::remove_all(folder);
}

TEST(DeepSkyPictureFiles, NamesAndOwnPicturesOfTheMessierObjects)
{
    DeepSkyRecord r{};
    r.subtype = kDsBrightNebula;
    r.ngc = kDeepSkyNoNgc;
    r.number = 7;
    EXPECT_EQ(DeepSkyOwnPictureName(r), "LBN07.pic");
    r.subtype = kDsSpiralGalaxy;
    EXPECT_EQ(DeepSkyOwnPictureName(r), "") << "only bright nebulae have pictures without a number";
    r.ngc = 224;
    EXPECT_EQ(DeepSkyOwnPictureName(r), "NGC0224.pic");
    r.ngc = int16_t(kDeepSkyIcBit | 2118);
    EXPECT_EQ(DeepSkyOwnPictureName(r), "IC2118.pic");
    EXPECT_STREQ(DeepSkyFamilyPictureName(kDsClusterNebula), "FAM_OSCL.PIC");
    EXPECT_STREQ(DeepSkyFamilyPictureName(kDsXRaySource), "FAMILY.PIC");
    EXPECT_STREQ(DeepSkyFamilyPictureName(99), "");

    const std::string folder = TempFolder("pictures") + "/";
    Built b;
    std::string why;
    ASSERT_TRUE(BuildWithFigures(folder, b, &why)) << why;
    // M 31, M 42 and M 57 have their own; the nine families follow.
    std::vector<std::string> names;
    for (const DeepSkyPictureFile& p : b.pictures)
        names.push_back(p.name);
    EXPECT_EQ(names.size(), 12u);
    for (const char* n : {"NGC0224.pic", "NGC1976.pic", "NGC6720.pic", "FAM_SGAL.PIC", "FAMILY.PIC"})
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
    EXPECT_TRUE(Find(b.build, 42)->flags & kDsHasPicture);
    // The same catalogue gives the same bytes.
    Built again;
    ASSERT_TRUE(BuildWithFigures(folder, again, &why)) << why;
    for (size_t i = 0; i < b.pictures.size(); ++i)
        EXPECT_EQ(b.pictures[i].jpeg, again.pictures[i].jpeg) << b.pictures[i].name;
    std::filesystem::remove_all(folder);
}

// The layer over the fixture with figures and pictures, looking at M 42.
class DeepSkyFiguresLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = TempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "/";
        std::string why;
        ASSERT_TRUE(BuildWithFigures(folder, built, &why)) << why;
        DeepSkyCatalogue::s_report = nullptr;
        Attach(layer);
        g_SkyBrightness = 0;
        g_LimitingMagnitudeCode = 254;
        view = skyview::ViewTowards(83.8221 * kDeg, -5.3911 * kDeg, 20 * kDeg, kW, kH);
        g_pSkyViewState = &view;
        s.m_deepSkyOn = 1;
        for (int16_t& g : s.m_deepSkyGroupStyle)
            g = kDsGroupShown | kDsGroupNothing;
        s.m_deepSkyGroupStyle[2] = kDsGroupShown | kDsGroupOutline;
        for (int16_t& c : s.m_deepSkyClassOn)
            c = 1;
        s.m_deepSkyMagnitudeRange[1] = 254;
        s.m_deepSkyUndefinedMagnitude = 0;
    }
    void TearDown() override
    {
        g_pSkyViewState = nullptr;
        std::filesystem::remove_all(folder);
    }
    // The grey extents (degrees) of a frame drawn with the outline figures, then by a
    // fresh layer after GALAXY.DAT is removed.
    std::pair<double, double> ExtentsWithAndWithoutFigures()
    {
        RasterBuffer buffer(kW, kH, PixelFormat::Rgb565);
        const RasterInfo info = buffer.Info();
        MemoryCanvas withFigure(kW, kH);
        layer.Draw(CDC::FromHandle(withFigure.dc), &info, &s);
        EXPECT_EQ(layer.Figures().size(), 3u);
        std::filesystem::remove(folder + "GALAXY.DAT");
        T_NonStellars plain;
        Attach(plain);
        MemoryCanvas withEllipse(kW, kH);
        plain.Draw(CDC::FromHandle(withEllipse.dc), &info, &s);
        EXPECT_EQ(plain.Figures().size(), 0u);
        return {GreyExtent(withFigure), GreyExtent(withEllipse)};
    }
    // The fixture's elliptical galaxies at 150..209 degrees, 10 degrees north, made 3
    // degrees across (each with an own picture of `own` when given) and shown as pictures
    // at a 40-degree field, the other galaxies and the nebulae hidden.
    void EllipticalsAsPictures(const std::vector<uint8_t>& own)
    {
        for (DeepSkyObject& o : built.build.objects)
            if (o.record.subtype == kDsEllipticalGalaxy) {
                o.record.major = o.record.minor = float(3.0 * kDeg);
                if (!own.empty()) {
                    o.record.flags |= kDsHasPicture;
                    ASSERT_TRUE(WriteFileBytes(folder + DeepSkyOwnPictureName(o.record), own));
                }
            }
        std::string why;
        ASSERT_TRUE(WriteDeepSkyFiles(built.build, folder, &why)) << why;
        view = skyview::ViewTowards(160 * kDeg, 10 * kDeg, 40 * kDeg, kW, kH);
        s.m_deepSkyGroupStyle[2] = kDsGroupShown | kDsGroupNothing;
        s.m_deepSkyGroupStyle[1] = kDsGroupShown | kDsGroupPicture;
        s.m_deepSkyClassOn[kDcSpiralGalaxy] = s.m_deepSkyClassOn[kDcBarredGalaxy] = 0;
    }
    // A layer reading the test's folder, without sprites.
    void Attach(T_NonStellars& l) const
    {
        l.Catalogue().SetFolder(folder);
        l.Catalogue().SetUserFile(folder + "none.ctl");
        l.SetPictureFolder(folder);
        l.SetSprites(nullptr, nullptr);
    }
    // The diagonal of the box around the grey (64, 64, 64) pixels, in degrees.
    double GreyExtent(const MemoryCanvas& c) const
    {
        int x0 = kW, y0 = kH, x1 = -1, y1 = -1;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if ((c.bits[y * kW + x] & 0xFFFFFF) == 0x404040) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        return x1 < 0 ? 0 : std::hypot(x1 - x0, y1 - y0) / (view.m_halfScreenDiagonal / view.m_fieldOfView * kDeg);
    }
    static constexpr int kW = 400, kH = 300;
    SkyFrameScope scope;
    std::string folder;
    Built built;
    T_NonStellars layer;
    SkyViewState view;
    DeepSkyBlock s{};
};

TEST_F(DeepSkyFiguresLayer, ABrightNebulaWithAFigureDrawsItInsteadOfItsEllipse)
{
    const auto [figure, ellipse] = ExtentsWithAndWithoutFigures();
    // The band: 4 degrees long; without the figure file, the 1.5 x 1 degree ellipse.
    EXPECT_GT(figure, 3.3);
    EXPECT_GT(ellipse, 1.2);
    EXPECT_LT(ellipse, 1.9);
}

TEST_F(DeepSkyFiguresLayer, TheLargeMagellanicCloudDrawsItsFigure)
{
    // The fixture's cloud is 10.75 x 9.17 degrees; its figure a box of about 3 x 6. The
    // Small Cloud, 20 degrees away, stays out of the 16-degree field.
    view = skyview::ViewTowards(80.89 * kDeg, -69.76 * kDeg, 16 * kDeg, kW, kH);
    s.m_deepSkyGroupStyle[1] = kDsGroupShown | kDsGroupOutline;
    s.m_deepSkyGroupStyle[2] = kDsGroupShown | kDsGroupNothing;
    const auto [figure, ellipse] = ExtentsWithAndWithoutFigures();
    EXPECT_GT(figure, 5.5);
    EXPECT_LT(figure, 8.0);
    EXPECT_GT(ellipse, 12.0);
}

TEST_F(DeepSkyFiguresLayer, PicturesOwnThenFamilyLoadedOnceThenSprite)
{
    RasterBuffer buffer(kW, kH, PixelFormat::Rgb565);
    const RasterInfo info = buffer.Info();
    BuildSkyRamp(0, 0, 0, &info);
    s.m_deepSkyGroupStyle[2] = kDsGroupShown | kDsGroupPicture;
    layer.Draw(nullptr, &info, &s);
    // M 42's own picture, lit around the centre; LDN 1630 (no magnitude) is hidden.
    EXPECT_EQ(layer.PictureName(), "NGC1976.pic");
    EXPECT_EQ(layer.PictureFamily(), -1);
    EXPECT_EQ(layer.PictureLoads(), 1);
    EXPECT_GT(LitAround(buffer, kW / 2, kH / 2, 10), 100);
    EXPECT_EQ(buffer.Pixel(2, 2), 0u);
    // The same frame again reads no file.
    layer.Draw(nullptr, &info, &s);
    EXPECT_EQ(layer.PictureLoads(), 1);

    // Without its own file M 42 takes its family's picture, and keeps it for the next
    // frame.
    std::filesystem::remove(folder + "NGC1976.pic");
    T_NonStellars fresh;
    Attach(fresh);
    fresh.Draw(nullptr, &info, &s);
    EXPECT_EQ(fresh.PictureName(), "FAM_OC_N.PIC");
    EXPECT_EQ(fresh.PictureFamily(), kDsBrightNebula);
    EXPECT_EQ(fresh.PictureLoads(), 1);
    fresh.Draw(nullptr, &info, &s);
    EXPECT_EQ(fresh.PictureLoads(), 1) << "a family picture already loaded is reused";

    // No pictures at all: the star-like sprite, and nothing fails.
    std::filesystem::remove(folder + "FAM_OC_N.PIC");
    T_NonStellars none;
    Attach(none);
    none.Draw(nullptr, &info, &s);
    EXPECT_EQ(none.PictureLoads(), 0);
}

// Drawn as pictures without photographs, an open cluster (h Persei, half a degree) and a
// dark nebula (LDN 1630, 2 x 1.5 degrees) are faint rings of the outlines' grey along
// their extents: the sky inside and beyond them stays black, so that no grey disc covers
// the stars.
TEST_F(DeepSkyFiguresLayer, OpenClustersAndDarkNebulaeAsPicturesAreFaintRings)
{
    struct Case {
        const char* what;
        double ra, dec, field, major;  // degrees
        int group;
    };
    for (const Case c : {Case{"open cluster", 34.7417, 57.1339, 2.0, 0.5, 0}, Case{"dark nebula", 85.2458, -1.9, 2.5, 2.0, 2}}) {
        SCOPED_TRACE(c.what);
        T_NonStellars fresh;
        Attach(fresh);
        view = skyview::ViewTowards(c.ra * kDeg, c.dec * kDeg, c.field * kDeg, kW, kH);
        for (int16_t& g : s.m_deepSkyGroupStyle)
            g = kDsGroupShown | kDsGroupNothing;
        s.m_deepSkyGroupStyle[c.group] = kDsGroupShown | kDsGroupPicture;
        s.m_deepSkyUndefinedMagnitude = 1;  // the dark nebula has no magnitude
        RasterBuffer buffer(kW, kH, PixelFormat::Rgb565);
        const RasterInfo info = buffer.Info();
        BuildSkyRamp(0, 0, 0, &info);
        fresh.Draw(nullptr, &info, &s);
        ASSERT_EQ(fresh.PictureFamily() >= 0, true) << "no family picture drawn";
        // The shape's half-axes in pixels (the dark nebula: 1.5 of 2 degrees).
        const double k = view.m_halfScreenDiagonal / view.m_fieldOfView * kDeg;
        const double majorHalf = k * c.major / 2, minorHalf = majorHalf * (c.group == 2 ? 0.75 : 1.0);
        int inside = 0, insideLit = 0, band = 0, bandLit = 0, outsideLit = 0;
        double level = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const double d = std::hypot(x - kW / 2, y - kH / 2);
                const int red = int(buffer.Pixel(x, y) >> 11) * 8;
                if (d < 0.6 * minorHalf) {
                    ++inside;
                    insideLit += red != 0;
                } else if (c.group == 0 && d > 0.89 * majorHalf && d < 0.93 * majorHalf) {
                    ++band;  // the open cluster's ring, a circle
                    bandLit += red != 0;
                    level += red;
                } else if (d > 1.1 * majorHalf) {
                    outsideLit += red != 0;
                }
            }
        ASSERT_GT(inside, 100);
        EXPECT_EQ(insideLit, 0) << "the middle is filled";
        EXPECT_EQ(outsideLit, 0) << "light beyond the shape";
        if (c.group == 0) {
            ASSERT_GT(band, 100);
            EXPECT_EQ(bandLit, band) << "gaps in the ring";
            EXPECT_NEAR(level / band, 64, 16) << "not the outlines' grey";
        }
    }
}

TEST_F(DeepSkyFiguresLayer, TwoObjectsOfOneFamilyLoadItsPictureOnce)
{
    ASSERT_NO_FATAL_FAILURE(EllipticalsAsPictures({}));
    RasterBuffer buffer(kW, kH, PixelFormat::Rgb565);
    const RasterInfo info = buffer.Info();
    BuildSkyRamp(0, 0, 0, &info);
    layer.Draw(nullptr, &info, &s);
    EXPECT_EQ(layer.PictureName(), "FAM_EGAL.PIC");
    EXPECT_EQ(layer.PictureLoads(), 1);
    EXPECT_GT(LitAround(buffer, kW / 2, kH / 2, kH / 2 - 1), 2000) << "many galaxies drawn from the one picture";
}

TEST_F(DeepSkyFiguresLayer, OwnPicturesOfAFrameAreDecodedOnceNotEveryFrame)
{
    // The elliptical galaxies each with an own picture (M 42's bytes): several in the
    // field, drawn one after the other every frame.
    const std::vector<uint8_t> bytes = [&] {
        std::ifstream in(folder + "NGC1976.pic", std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    ASSERT_FALSE(bytes.empty());
    ASSERT_NO_FATAL_FAILURE(EllipticalsAsPictures(bytes));
    RasterBuffer buffer(kW, kH, PixelFormat::Rgb565);
    const RasterInfo info = buffer.Info();
    BuildSkyRamp(0, 0, 0, &info);
    layer.Draw(nullptr, &info, &s);
    const int first = layer.PictureLoads();
    EXPECT_GT(first, 5) << "several own pictures in the field";
    EXPECT_LE(size_t(first), T_NonStellars::kPictureCacheSize);
    const std::vector<uint8_t> drawn = buffer.Memory();
    for (int frame = 0; frame < 2; ++frame) {
        std::fill(buffer.Memory().begin(), buffer.Memory().end(), 0);
        layer.Draw(nullptr, &info, &s);
    }
    EXPECT_EQ(layer.PictureLoads(), first) << "the next frames decode nothing again";
    EXPECT_EQ(buffer.Memory(), drawn) << "and draw the same";
}

TEST_F(DeepSkyFiguresLayer, PrintedChartGetsSymbolsOutlinesAndPictures)
{
    // A paper of the view's size; the legend's print surface a fifth of it.
    MemoryCanvas paper(kW, kH);
    PrintLegend legend;
    ASSERT_EQ(legend.CreatePrintSurface(0, SIZE{kW / 5, kH / 5}), 1);
    RasterInfo probe{};
    ASSERT_TRUE(legend.m_pPrintSurface->Lock(0, probe));
    legend.m_pPrintSurface->Unlock();
    BuildSkyRamp(0, 0, 0, &probe);
    CDC* dc = CDC::FromHandle(paper.dc);
    const HGDIOBJ pen = GetCurrentObject(paper.dc, OBJ_PEN), brush = GetCurrentObject(paper.dc, OBJ_BRUSH);
    // Outlines: M 42's figure on the paper.
    layer.DrawForPrint(dc, &s, &legend, nullptr);
    EXPECT_GT(GreyExtent(paper), 3.3);
    EXPECT_EQ(legend.m_surfaceUsed, 0);
    EXPECT_EQ(GetCurrentObject(paper.dc, OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(paper.dc, OBJ_BRUSH), brush);
    // Pictures: into the print surface, which is then marked used.
    s.m_deepSkyGroupStyle[2] = kDsGroupShown | kDsGroupPicture;
    layer.DrawForPrint(dc, &s, &legend, nullptr);
    EXPECT_EQ(legend.m_surfaceUsed, 1);
    // Symbols: marks on the paper, nothing grey.
    MemoryCanvas symbols(kW, kH);
    s.m_deepSkyGroupStyle[2] = kDsGroupShown | kDsGroupSymbol;
    layer.DrawForPrint(CDC::FromHandle(symbols.dc), &s, &legend, nullptr);
    int ink = 0;
    for (int i = 0; i < kW * kH; ++i)
        ink += (symbols.bits[i] & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_GT(ink, 4);
    EXPECT_EQ(GreyExtent(symbols), 0.0);
}

}  // namespace
