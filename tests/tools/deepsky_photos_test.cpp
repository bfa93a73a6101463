// The deep-sky photographs: the picture list's reader, the licence table checked against
// the package's credits, the object a picture's file names, the sky picture made from a
// photograph (north up, east left, centred on the object and its major diameter across,
// whichever way the photograph lies), the builder placing photographs in place of the
// synthetic pictures and refusing one far from its object, and the gallery's pages.
#include "deepsky_fixture.h"
#include "framework/picture.h"
#include "framework/picturequad.h"
#include "framework/raster.h"
#include "platform/afx.h"
#include "sky/deepsky_catalogue.h"
#include "tools/lib/deepsky_photos.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

using namespace deepskyfx;

namespace {

struct V3 {
    double x, y, z;
};
V3 UnitOf(double raDeg, double decDeg)
{
    const double a = raDeg * kDeg, d = decDeg * kDeg;
    return {std::cos(d) * std::cos(a), std::cos(d) * std::sin(a), std::sin(d)};
}

// The sky point (degrees) at tangent-plane offsets east and north (degrees) of a centre.
void Offset(double ra0, double dec0, double east, double north, double& ra, double& dec)
{
    const V3 c = UnitOf(ra0, dec0);
    const V3 e{-std::sin(ra0 * kDeg), std::cos(ra0 * kDeg), 0};
    const V3 n{c.y * e.z - c.z * e.y, c.z * e.x - c.x * e.z, c.x * e.y - c.y * e.x};
    const double x = std::tan(east * kDeg), y = std::tan(north * kDeg);
    const V3 p{c.x + x * e.x + y * n.x, c.y + x * e.y + y * n.y, c.z + x * e.z + y * n.z};
    ra = std::atan2(p.y, p.x) / kDeg;
    dec = std::atan2(p.z, std::hypot(p.x, p.y)) / kDeg;
}

// A photograph `side` degrees square centred at (ra0, dec0), its top turned `turn`
// degrees from north through east; mirrored, its left lies west of its top instead of east.
NebulaPhoto PhotoAt(double ra0, double dec0, double side, double turn, bool mirrored = false,
                    const char* image = "m42.png", const char* credit = "Kind Photographer")
{
    NebulaPhoto p;
    p.image = image;
    p.credit = credit;
    const double t = turn * kDeg, h = side / 2;
    const double ux = std::sin(t), uy = std::cos(t);  // up, (east, north)
    double lx = std::cos(t), ly = -std::sin(t);       // left
    if (mirrored)
        lx = -lx, ly = -ly;
    // Bottom left, bottom right, top right, top left.
    const int left[4] = {1, -1, -1, 1}, up[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i)
        Offset(ra0, dec0, h * (left[i] * lx + up[i] * ux), h * (left[i] * ly + up[i] * uy), p.ra[i], p.dec[i]);
    return p;
}

// A w x h photograph: a sky of level 40 with one bright spot at pixel (sx, sy).
PhotoPixels Spot(int w, int h, int sx, int sy)
{
    PhotoPixels p;
    p.width = w, p.height = h;
    p.rgba.assign(size_t(w) * size_t(h) * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* q = &p.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            const double d2 = double((x - sx) * (x - sx) + (y - sy) * (y - sy));
            const uint8_t v = uint8_t(40 + std::lround(215 * std::exp(-d2 / 4.0)));
            q[0] = q[1] = q[2] = v;
            q[3] = 255;
        }
    return p;
}

// The centre of the brightest spot: the mean place of the pixels within 80 % of the peak
// (a saturated spot has many pixels at the peak).
void Brightest(const std::vector<uint8_t>& grey, int size, double& bx, double& by)
{
    const int peak = *std::max_element(grey.begin(), grey.end());
    double sx = 0, sy = 0, n = 0;
    for (size_t i = 0; i < grey.size(); ++i)
        if (grey[i] * 5 >= peak * 4) {
            sx += double(i % size_t(size)) + 0.5, sy += double(i / size_t(size)) + 0.5, n += 1;
        }
    bx = n > 0 ? sx / n : -1;
    by = n > 0 ? sy / n : -1;
}

}  // namespace

TEST(DeepSkyPhotos, TheSkyPictureIsNorthUpEastLeftCentredOnTheObjectWhicheverWayThePhotographLies)
{
    // The spot lies at the photograph's pixel (16, 16) of 64 x 64: a quarter of the side
    // left of and above its middle. Where it must land on a picture `width` degrees across,
    // centred `shiftEast` degrees east of the photograph's centre: its sky offset from the
    // object, east left and north up.
    struct Case {
        double turn;
        bool mirrored;
        double width, shiftEast;
    } cases[] = {
        {0, false, 1.0, 0},    {90, false, 1.0, 0},   {200, false, 1.0, 0},
        {30, true, 1.0, 0},    {0, false, 2.0, 0},    {0, false, 1.0, 0.1},
    };
    const double ra0 = 83.8, dec0 = -5.4, side = 1.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "turn " << c.turn << (c.mirrored ? " mirrored" : "") << ", width "
                                        << c.width << ", shift " << c.shiftEast);
        const NebulaPhoto photo = PhotoAt(ra0, dec0, side, c.turn, c.mirrored);
        double ra = 0, dec = 0;
        Offset(ra0, dec0, c.shiftEast, 0, ra, dec);
        const V3 u = UnitOf(ra, dec);
        const double dir[3] = {u.x, u.y, u.z};
        const int size = 128;
        const std::vector<uint8_t> grey = PhotoSkyPicture(Spot(64, 64, 16, 16), photo, dir, c.width * kDeg, size);
        // The spot's offset from the photograph's centre, (east, north) in degrees.
        // (The spot's pixel centre, 16.5 of 64, lies 15.5 / 64 of the side from the middle.)
        const double t = c.turn * kDeg, q = side * 15.5 / 64;
        double lx = std::cos(t), ly = -std::sin(t);
        if (c.mirrored)
            lx = -lx, ly = -ly;
        const double east = q * (lx + std::sin(t)) - c.shiftEast, north = q * (ly + std::cos(t));
        const double ex = size * (0.5 - east / c.width), ey = size * (0.5 - north / c.width);
        double bx = 0, by = 0;
        Brightest(grey, size, bx, by);
        EXPECT_NEAR(bx, ex, 1.5);
        EXPECT_NEAR(by, ey, 1.5);
        EXPECT_GT(*std::max_element(grey.begin(), grey.end()), 200) << "the spot keeps its light";
        // The photograph's sky (level 40 all over) is taken off.
        EXPECT_EQ(grey[size_t(size / 2) * size + size_t(size / 2 + 7)], 0);
        // Where the photograph does not reach, the picture is black.
        if (c.width > side * 1.5) {
            EXPECT_EQ(grey[3 * size_t(size) + 3], 0);
            EXPECT_EQ(grey[size_t(size - 4) * size + size_t(size - 4)], 0);
        }
    }
}

// The sky picture as the sky's picture drawer shows it: drawn at the object's place with
// its major diameter across D pixels, a star of the photograph lands where the
// photograph's corners put it (D pixels per degree here), near the edge as at the middle.
TEST(DeepSkyPhotos, TheDrawnPictureShowsThePhotographsStarsAtTheirPlaces)
{
    const double ra0 = 10.7, dec0 = 41.3, side = 1.0;  // one degree, north up
    const NebulaPhoto photo = PhotoAt(ra0, dec0, side, 0);
    const V3 u = UnitOf(ra0, dec0);
    const double dir[3] = {u.x, u.y, u.z};
    const int x0 = 400, y0 = 400;
    for (const int size : {64, 128, 256}) {
        // Spots out to 0.38 of the side from the middle (the picture fades from 0.425).
        for (const auto& [spotX, spotY] : {std::pair{8, 32}, std::pair{56, 32}, std::pair{32, 7}, std::pair{32, 56},
                                           std::pair{20, 44}}) {
            SCOPED_TRACE(testing::Message() << "picture of " << size << ", spot at " << spotX << ", " << spotY);
            const std::vector<uint8_t> grey =
                PhotoSkyPicture(Spot(64, 64, spotX, spotY), photo, dir, side * kDeg, size);
            RasterBuffer raster(800, 800, PixelFormat::Rgb565);
            uint16_t ramp[256];
            for (int i = 0; i < 256; ++i)
                ramp[i] = uint16_t((i >> 3) << 11 | (i >> 2) << 5 | (i >> 3));
            const double D = 700;  // pixels for the one-degree major diameter
            DrawPictureCentred(GreyPicture{grey.data(), size, size}, raster.Info(), x0, y0, D / size, D / size, 0.0,
                               ramp, 0);
            // The brightest spot on the raster: the mean place of the pixels within 80 % of
            // the peak (red channel).
            int peak = 0;
            for (int y = 0; y < 800; ++y)
                for (int x = 0; x < 800; ++x)
                    peak = std::max(peak, int(raster.Pixel(x, y) >> 11));
            double sx = 0, sy = 0, n = 0;
            for (int y = 0; y < 800; ++y)
                for (int x = 0; x < 800; ++x)
                    if (int(raster.Pixel(x, y) >> 11) * 5 >= peak * 4)
                        sx += x, sy += y, n += 1;
            ASSERT_GT(peak, 20) << "the spot is not drawn";
            // The spot's pixel middle lies (spot + 0.5) / 64 of the side from the
            // photograph's left and top: that far west and north of its centre.
            const double west = side * (spotX + 0.5 - 32.0) / 64, north = side * (32.0 - spotY - 0.5) / 64;
            EXPECT_NEAR(sx / n, x0 + west * D, 1.0);
            EXPECT_NEAR(sy / n, y0 - north * D, 1.0);
        }
    }
}

TEST(DeepSkyPhotos, TheGalleryPictureShowsTheWholePhotographNorthUp)
{
    // Turned by 90 degrees: the photograph's top is east and its left south.
    const NebulaPhoto photo = PhotoAt(10.0, 40.0, 0.5, 90);
    const PhotoPixels pixels = Spot(64, 64, 16, 16);
    const std::vector<uint8_t> rgb = PhotoGalleryPicture(pixels, photo, 100);
    std::vector<uint8_t> red(100 * 100);
    for (size_t i = 0; i < red.size(); ++i)
        red[i] = rgb[i * 3];
    double gx = 0, gy = 0;
    Brightest(red, 100, gx, gy);
    // Up is east: the spot (up-left of the middle) lies east and south: left and below.
    EXPECT_LT(gx, 45);
    EXPECT_GT(gy, 55);
    // The photograph's own sky stays (the gallery shows it as it is) and fills the middle.
    EXPECT_EQ(red[50 * 100 + 60], 40);
}

TEST(DeepSkyPhotos, PictureNamesGiveTheirObject)
{
    struct Case {
        const char* image;
        PhotoDesignation::Kind kind;
        int number;
    } cases[] = {
        {"m31.png", PhotoDesignation::Messier, 31},  {"M8.png", PhotoDesignation::Messier, 8},
        {"n2903oleg.png", PhotoDesignation::Ngc, 2903}, {"ngc7000.png", PhotoDesignation::Ngc, 7000},
        {"ic434.png", PhotoDesignation::Ic, 434},       {"ngc4038-4039.png", PhotoDesignation::None, 0},
        {"Medusa-vasey.png", PhotoDesignation::None, 0}, {"m111.png", PhotoDesignation::None, 0},
        {"lmc.png", PhotoDesignation::None, 0},          {"n0.png", PhotoDesignation::None, 0},
        {"m31-2.png", PhotoDesignation::None, 0},        {"barnard142-vasey.png", PhotoDesignation::None, 0},
    };
    for (const Case& c : cases) {
        const PhotoDesignation d = PhotoDesignationOf(c.image);
        EXPECT_EQ(d.kind, c.kind) << c.image;
        if (c.kind != PhotoDesignation::None) {
            EXPECT_EQ(d.number, c.number) << c.image;
        }
    }
}

TEST(DeepSkyPhotos, TheListReadsTolerantlyAndTheLicencesMustBeThePackagesOwn)
{
    // Numbers written ".97", a key spelt "Short", a picture without four corners and one
    // with other texture corners.
    const std::string list = R"({"subTiles": [
        {"imageCredits": {"Short": "  Kind   Photographer ", "infoUrl": "x"}, "imageUrl": "m1.png",
         "worldCoords": [[[83.6, -.97], [83.5, -.97], [83.5, 1.0], [83.6, 1.0]]],
         "textureCoords": [[[0,0], [1,0], [1,1], [0,1]]]},
        {"imageCredits": {"short": "B"}, "imageUrl": "m2.png", "worldCoords": [[[1, 1], [2, 1], [2, 2]]]},
        {"imageCredits": {"short": "C"}, "imageUrl": "m3.png",
         "worldCoords": [[[1, 1], [2, 1], [2, 2], [1, 2]]], "textureCoords": [[[0,0], [0.5,0], [0.5,1], [0,1]]]}]})";
    std::vector<NebulaPhoto> photos;
    std::string why;
    ASSERT_TRUE(ReadNebulaPhotos(list, photos, &why)) << why;
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos[0].credit, "Kind Photographer");
    EXPECT_DOUBLE_EQ(photos[0].dec[0], -0.97);
    EXPECT_FALSE(ReadNebulaPhotos("{\"subTiles\": [", photos, &why));

    const std::string credits = "## Full Reference & Credits\n"
                                "\t4.24 Images of M1 from Kind Photographer\n"
                                "\t     License: Creative Commons Attribution 4.0 International\n"
                                "\t4.25 Images of M2 from Silent Observatory\n"
                                "\t     http://example.org/\n"
                                "\t4.26 Images of M3 from Someone Else\n"
                                "\t     License: public domain\n";
    struct Case {
        const char* row;
        bool ok;
    } cases[] = {
        {"Kind Photographer\t4.24\tCC BY 4.0\tCreative Commons Attribution 4.0 International\n", true},
        // A section that states no licence does not borrow the next one's.
        {"Silent Observatory\t4.25\tpublic domain\tpublic domain\n", false},
        {"Kind Photographer\t4.26\tpublic domain\tpublic domain\n", false},
        {"Nobody\t4.99\tpublic domain\tpublic domain\n", false},
    };
    for (const Case& c : cases) {
        std::vector<PhotoLicence> licences;
        ASSERT_TRUE(ReadPhotoLicences(std::string("# comment\n") + c.row, licences, &why)) << why;
        EXPECT_EQ(CheckPhotoLicences(licences, credits, &why), c.ok) << c.row;
    }
    std::vector<PhotoLicence> licences;
    EXPECT_FALSE(ReadPhotoLicences("Kind Photographer\t4.24\tCC BY 4.0\n", licences, &why)) << "three fields";
}

TEST(DeepSkyPhotos, LicensedPhotographsReplaceTheSyntheticPicturesAndFarOnesAreLeftOut)
{
    DeepSkyBuild build;
    std::vector<ActiveSource> active;
    std::string why;
    ASSERT_TRUE(ReadActiveSources(kFixtureActive, active, &why)) << why;
    ASSERT_TRUE(BuildDeepSky(Fixture(), FixtureNames(), active, build, &why)) << why;
    std::vector<DeepSkyPictureFile> pictures;
    ASSERT_TRUE(BuildDeepSkyPictures(build, pictures, &why)) << why;
    const size_t synthetic = pictures.size();
    auto find = [&](const char* name) {
        return std::find_if(pictures.begin(), pictures.end(), [&](const DeepSkyPictureFile& f) { return f.name == name; });
    };
    ASSERT_NE(find("NGC1976.pic"), pictures.end());
    const std::vector<uint8_t> syntheticM42 = find("NGC1976.pic")->jpeg;

    const std::vector<PhotoLicence> licences = {{"Kind Photographer", "4.1", "CC BY 4.0", "x"}};
    std::vector<NebulaPhoto> photos = {
        PhotoAt(83.8221, -5.3911, 2.0, 10, false, "m42.png", "Kind Photographer"),
        // No licence: the synthetic picture of M 31 stays.
        PhotoAt(10.6847, 41.2690, 3.0, 0, false, "m31.png", "Unknown Author"),
        // NGC 869, no Messier number: its picture is added.
        PhotoAt(34.7417, 57.1339, 0.6, 0, false, "n869.png", "Kind Photographer"),
        // A second photograph of M 42 is left out.
        PhotoAt(83.8221, -5.3911, 2.0, 0, false, "m42b.png", "Kind Photographer"),
        // Names no single object.
        PhotoAt(83.8221, -5.3911, 2.0, 0, false, "orion-wide.png", "Kind Photographer"),
    };
    int loads = 0;
    auto load = [&](const std::string&, PhotoPixels& out) {
        ++loads;
        out = Spot(64, 64, 32, 32);
        return true;
    };
    std::vector<PlacedPhoto> placed;
    PhotoReport report;
    ASSERT_TRUE(BuildDeepSkyPhotos(build, photos, licences, load, pictures, placed, report, &why)) << why;
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(report.listed, 5u);
    EXPECT_EQ(report.licensed, 4u);
    EXPECT_EQ(report.duplicates, 1u);
    EXPECT_EQ(report.unnamed, 1u);
    EXPECT_EQ(pictures.size(), synthetic + 1) << "M 42's picture replaced, NGC 869's added";
    ASSERT_NE(find("NGC1976.pic"), pictures.end());
    EXPECT_NE(find("NGC1976.pic")->jpeg, syntheticM42);
    ASSERT_NE(find("NGC0869.pic"), pictures.end());
    for (const PlacedPhoto& p : placed) {
        EXPECT_TRUE(build.objects[p.object].record.flags & kDsHasPicture);
        EXPECT_LT(p.offset, 0.02 * kDeg);
    }

    // The gallery: M 42 first (a Messier object), then NGC 869, each with its credit.
    std::vector<GalleryPage> pages;
    ASSERT_TRUE(BuildGalleryPages(build, photos, placed, load, 100, pages, &why)) << why;
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].file, "M42.HTM");
    EXPECT_EQ(pages[0].title, "Orion Nebula (M42)");
    EXPECT_EQ(pages[1].file, "NGC869.HTM");
    EXPECT_NE(pages[1].html.find("Distance: 6,800 light-years"), std::string::npos) << pages[1].html;
    EXPECT_NE(pages[0].html.find("Kind Photographer (CC BY 4.0)"), std::string::npos);
    EXPECT_NE(pages[0].html.find("Type: Bright nebula"), std::string::npos);
    const std::string contents = GalleryContents("<P>a</P>\n<!--PHOTOGRAPHS-->\n<P>b</P>", pages);
    EXPECT_NE(contents.find("<A HREF=\"PHOTOS/M42.HTM\">Orion Nebula (M42)</A>"), std::string::npos);
    EXPECT_NE(contents.find("PHOTOS/NGC869.HTM"), std::string::npos);
    std::string order;
    ASSERT_TRUE(GalleryOrder("! order\nA\nB\n@PHOTOS@\n}\nMEDIA:PHOTOGAL:\nSubDirs\nP:\t0\nPHOTOS:\t@FIRST@\n}\n", pages,
                             order, &why))
        << why;
    EXPECT_EQ(order, "! order\nA\nB\nM42\nNGC869\n}\nMEDIA:PHOTOGAL:\nSubDirs\nP:\t0\nPHOTOS:\t2\n}\n");

    // A photograph whose centre lies two diameters from its object is left out and listed;
    // when most lie so, the build fails.
    DeepSkyBuild again;
    ASSERT_TRUE(BuildDeepSky(Fixture(), FixtureNames(), active, again, &why)) << why;
    std::vector<NebulaPhoto> many;
    for (int i = 0; i < 10; ++i) {
        const std::string name = "n" + std::to_string(3000 + i) + ".png";
        many.push_back(PhotoAt(150.0 + i, 10.0, 0.2, 0, false, name.c_str(), "Kind Photographer"));
    }
    many.push_back(PhotoAt(83.8221 + 3.0, -5.3911, 2.0, 0, false, "m42.png", "Kind Photographer"));
    for (DeepSkyObject& o : again.objects)
        if (o.record.subtype == kDsEllipticalGalaxy)
            o.record.major = float(0.1 * kDeg);
    ASSERT_TRUE(BuildDeepSkyPhotos(again, many, licences, load, pictures, placed, report, &why)) << why;
    EXPECT_EQ(placed.size(), 10u);
    ASSERT_EQ(report.misplaced.size(), 1u);
    EXPECT_NE(report.misplaced[0].find("m42.png"), std::string::npos) << report.misplaced[0];
    for (NebulaPhoto& p : many)
        for (double& ra : p.ra)
            ra += 1.0;
    DeepSkyBuild third;
    ASSERT_TRUE(BuildDeepSky(Fixture(), FixtureNames(), active, third, &why)) << why;
    for (DeepSkyObject& o : third.objects)
        if (o.record.subtype == kDsEllipticalGalaxy)
            o.record.major = float(0.1 * kDeg);
    EXPECT_FALSE(BuildDeepSkyPhotos(third, many, licences, load, pictures, placed, report, &why));
    EXPECT_NE(why.find("photographs lie farther"), std::string::npos) << why;
}

TEST(DeepSkyPhotos, DistancesReadInLightYears)
{
    EXPECT_EQ(DistanceText(0), "not known");
    EXPECT_EQ(DistanceText(0.49), "1,600 light-years");
    EXPECT_EQ(DistanceText(0.1), "330 light-years");
    EXPECT_EQ(DistanceText(778), "2.5 million light-years");
    EXPECT_EQ(DistanceText(16000), "52 million light-years");
}

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A grey .pic file decoded: its pixels, rows top to bottom; empty when it does not decode.
std::vector<uint8_t> DecodeGrey(const std::string& path, int& w, int& h)
{
    const std::string bytes = ReadText(path);
    static ColorTable16 grey;
    static const bool built = (BuildGreyRamp(&grey), true);
    (void)built;
    PicImage image;
    std::vector<uint8_t> out;
    w = h = 0;
    if (LoadPicImageFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &image, &grey) > 0 &&
        image.handle && image.width > 0 && image.height > 0) {
        const auto* p = static_cast<const uint8_t*>(FW_HandleLock(image.handle));
        out.assign(p, p + size_t(image.width) * size_t(image.height));
        FW_HandleUnlock(image.handle);
        w = image.width, h = image.height;
    }
    if (image.handle)
        FW_HandleFree(image.handle);
    return out;
}

const std::string kData = std::string(NX_BUILD_DIR) + "/";

}  // namespace

// The family pictures the data tree holds for open clusters (FAM_OSCL.PIC) and for dark
// nebulae and the other classes without a family of their own (FAMILY.PIC): a faint ring
// of the outlines' grey along the picture's rim, black inside and outside it.
TEST(BuiltFamilyPictures, OpenClustersAndTheOthersAreFaintRings)
{
    const std::string folder = kData + "MEDIA/SKYOBJCT/IMAGES/NONSTELL/";
    if (!std::filesystem::exists(folder + "FAMILY.PIC"))
        GTEST_SKIP() << "the deep-sky pictures have not been built";
    for (const char* name : {"FAM_OSCL.PIC", "FAMILY.PIC"}) {
        SCOPED_TRACE(name);
        int w = 0, h = 0;
        const std::vector<uint8_t> px = DecodeGrey(folder + name, w, h);
        ASSERT_GT(w, 100);
        ASSERT_EQ(w, h);
        const double c = (w - 1) / 2.0, half = w / 2.0;
        int inside = 0, insideLit = 0, ring = 0, outsideLit = 0, brightest = 0;
        double level = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double r = std::hypot(x - c, y - c) / half;
                const int v = px[size_t(y) * size_t(w) + size_t(x)];
                brightest = std::max(brightest, v);
                if (r < 0.75) {
                    ++inside;
                    insideLit += v > 4;
                } else if (r > 0.89 && r < 0.93) {
                    ++ring;
                    level += v;
                } else if (r > 1.0) {
                    outsideLit += v > 4;
                }
            }
        EXPECT_EQ(insideLit, 0) << "a filled disc, not a ring";
        EXPECT_EQ(outsideLit, 0);
        ASSERT_GT(ring, 100);
        EXPECT_NEAR(level / ring, 48, 6) << "not faint";
        EXPECT_LE(brightest, 60);
    }
}

// The data tree the build wrote: the photographed Messier objects' pictures are the
// package's photographs, not the synthetic stand-ins, and the gallery has a page for
// each with its credit, listed on the contents page and in the page order.
TEST(BuiltPhotographs, MessierPicturesAreThePhotographsAndTheGalleryListsThem)
{
    const std::string gallery = kData + "MEDIA/PHOTOGAL/";
    if (!std::filesystem::exists(gallery + "PHOTOS/M42.HTM"))
        GTEST_SKIP() << "the photographs have not been built";
    DeepSkyCatalogue cat;
    cat.SetFolder(kData + "CATALOGS");
    cat.SetUserFile(kData + "CATALOGS/none.ctl");
    ASSERT_TRUE(cat.Load());
    // M 42 (HG731GZ), M 6 (Grasslands Observatory), M 13 (Starhopper).
    struct Case {
        int messier;
        const char* credit;
    } cases[] = {{42, "HG731GZ"}, {6, "Grasslands Observatory"}, {13, "Starhopper"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "M " << c.messier);
        const DeepSkyRecord* r = nullptr;
        for (int i = 0; i < cat.RecordCount() && !r; ++i)
            if (cat.Record(i).messier == c.messier)
                r = &cat.Record(i);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->flags & kDsHasPicture);
        int w = 0, h = 0;
        const std::vector<uint8_t> built =
            DecodeGrey(kData + "MEDIA/SKYOBJCT/IMAGES/NONSTELL/" + DeepSkyOwnPictureName(*r), w, h);
        ASSERT_FALSE(built.empty());
        ASSERT_EQ(w, h);
        // The synthetic picture at the same size, compared pixel by pixel: the built one
        // differs from it far beyond a JPEG's rounding.
        const double q = r->minor > 0 ? double(r->minor) / double(r->major) : 1.0;
        const std::vector<uint8_t> drawn = RenderDeepSkyPicture(r->subtype, q, r->positionAngle, true, r->messier, w);
        double difference = 0;
        for (size_t i = 0; i < built.size(); ++i)
            difference += std::abs(int(built[i]) - int(drawn[i]));
        EXPECT_GT(difference / double(built.size()), 8.0) << "the picture is the synthetic one";
        // Lit: a photograph of the object, not an empty frame.
        EXPECT_GT(*std::max_element(built.begin(), built.end()), 200);

        const std::string page = ReadText(gallery + "PHOTOS/M" + std::to_string(c.messier) + ".HTM");
        EXPECT_NE(page.find(std::string("Photograph: ") + c.credit), std::string::npos) << page;
    }
    // At least 100 pages, each on the contents page, in the page order and with its picture.
    const std::string contents = ReadText(gallery + "START.htm");
    const std::string order = ReadText(gallery + "prev_next.dat");
    size_t pages = 0;
    for (const auto& e : std::filesystem::directory_iterator(gallery + "PHOTOS")) {
        const std::string name = e.path().filename().string();
        if (e.path().extension() != ".HTM")
            continue;
        ++pages;
        const std::string stem = name.substr(0, name.size() - 4);
        EXPECT_NE(contents.find("\"PHOTOS/" + name + "\""), std::string::npos) << name;
        EXPECT_TRUE(std::regex_search(order, std::regex("\n" + stem + "\n"))) << name;
        EXPECT_TRUE(std::filesystem::is_regular_file(gallery + "PHOTOS/" + stem + ".pic")) << name;
    }
    EXPECT_GE(pages, 100u);
}
