// Texture files: the reader refuses each broken rule, reads what the builder's writer
// makes, and a longitude/latitude checkerboard laid out by the texture layout and drawn
// by DrawBody lands where the sphere's own coordinates say.
#include "globe/globe.h"
#include "globe/globe_texfile.h"

#include "tests/support/globe_scene.h"
#include "tools/lib/jpegwriter.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

// Builds a whole texture file around a plain picture: encode, scramble, then attach the trailer
// for l. The picture's size is passed separately from l, so a case can make the stream and its
// trailer disagree.
std::vector<uint8_t> JpegFile(const TileLayout& l, int width, int height, bool grey = false)
{
    std::vector<uint8_t> jpeg;
    std::string why;
    if (grey)
        EXPECT_TRUE(EncodeGreyJpeg(std::vector<uint8_t>(size_t(width) * height, 128), width, height, 90, jpeg, &why));
    else
        EXPECT_TRUE(EncodeJpeg(std::vector<uint8_t>(size_t(width) * height * 3, 200), width, height, 90, jpeg, &why));
    ScrambleTextureJpeg(jpeg);
    return MakeTextureFile(jpeg, l);
}

}  // namespace

TEST(GlobeTexFile, ReadsWhatIsWrittenAndRefusesBrokenFiles)
{
    const TileLayout l = StandardTileLayout(0, 0);
    {
        std::vector<uint8_t> file = JpegFile(l, l.U, l.H);
        SlotPicture pic;
        std::string why;
        ASSERT_EQ(0, DecodeTextureFile(file, 0, pic, why)) << why;
        EXPECT_EQ(l.U, pic.layout.U);
        EXPECT_EQ(l.S, pic.layout.S);
        EXPECT_EQ(size_t(l.U) * l.H, pic.texels.size());
        // The top five bits of a 5-6-5 texel are red, so 200 becomes 25. JPEG is lossy, hence one
        // step of tolerance.
        EXPECT_NEAR(200 >> 3, pic.texels[100] >> 11, 1);
    }
    TileLayout raw = l;
    raw.kind = 0;
    // Two bytes per texel, stored without JPEG coding or scrambling. With every byte 0xFF the
    // expected texel is 0xFFFF in either byte order, and checking the last one shows the rows were
    // read to the end.
    std::vector<uint8_t> rawData(size_t(l.U) * l.H * 2, 0xFF);
    {
        std::vector<uint8_t> file = MakeTextureFile(rawData, raw);
        SlotPicture pic;
        std::string why;
        ASSERT_EQ(0, DecodeTextureFile(file, 0, pic, why)) << why;
        EXPECT_EQ(0xFFFF, pic.texels.back());
    }
    TileLayout notPow2 = l;
    notPow2.U = 250;
    TileLayout badKind = l;
    badKind.kind = 5;
    TileLayout noTiles = l;
    noTiles.S = 0;
    TileLayout oneRow = l;
    oneRow.R = 1;
    struct Case {
        std::vector<uint8_t> file;
        int result;
        const char* what;
    };
    std::vector<uint8_t> shortRaw = MakeTextureFile(std::vector<uint8_t>(100, 0), raw);
    // Each entry breaks one rule and keeps the rest. The 250-wide layout, for example, gets a JPEG
    // that is also 250 wide, so a size mismatch cannot be what refuses it.
    const Case cases[] = {
        {std::vector<uint8_t>(10, 0), 2, "shorter than a trailer"},
        {JpegFile(notPow2, 250, l.H), 2, "width not a power of two"},
        {JpegFile(badKind, l.U, l.H), 2, "unknown kind"},
        {JpegFile(noTiles, l.U, l.H), 2, "no tiles"},
        {JpegFile(oneRow, l.U, l.H), 2, "one row"},
        {shortRaw, 2, "raw rows missing"},
        {JpegFile(l, l.U, l.H / 2), 2, "picture not the trailer's size"},
        {JpegFile(l, l.U, l.H, true), 2, "one colour component"},
        {MakeTextureFile(std::vector<uint8_t>(2000, 0x55), l), 1, "not a JPEG stream"},
    };
    for (Case c : cases) {
        SlotPicture pic;
        std::string why;
        EXPECT_EQ(c.result, DecodeTextureFile(c.file, 0, pic, why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    // Shape files: exactly one point per mesh vertex.
    const std::vector<MeshPoint> pts(size_t(TileVertexCount(l)), MeshPoint{1, -2, 150});
    std::vector<MeshPoint> back;
    EXPECT_TRUE(ReadShapeFile(MakeShapeFile(pts), l, back));
    EXPECT_EQ(pts, back);
    std::vector<uint8_t> shape = MakeShapeFile(pts);
    shape.pop_back();
    EXPECT_FALSE(ReadShapeFile(shape, l, back)) << "one byte short";
    std::vector<MeshPoint> wild = pts;
    // The point count stays right, so only the range check can refuse this file.
    wild[7][0] = kMaxShapeUnits + 1;
    EXPECT_FALSE(ReadShapeFile(MakeShapeFile(wild), l, back)) << "a point far outside the drawing range";
}

TEST(GlobeTexFile, CheckerboardLandsOnTheSphere)
{
    // Cells of 20 degrees in longitude and colatitude, white and black, not lined up with
    // the layout's tiles.
    constexpr double kCell = 3.14159265358979 / 9;
    // Parity of the two cell numbers: longitude 30, colatitude 50 degrees gives 1 + 2 = 3, white;
    // longitude 50 gives 2 + 2 = 4, black. Eighteen cells go round, an even number, so the pattern
    // also alternates across longitude 0.
    auto cell = [](double lon, double colat) {
        return (int(std::floor(lon / kCell)) + int(std::floor(colat / kCell))) & 1;
    };
    T_GlobeRenderer g;
    // Paints whatever level is asked for by taking each texel's surface point from the layout, so
    // the test does not depend on the level DrawBody picks.
    g.DrawState().slots.source = [&](int, int part, int level, int, SlotPicture& out) {
        out.layout = StandardTileLayout(part, level);
        out.texels.resize(size_t(out.layout.U) * out.layout.H);
        for (int v = 0; v < out.layout.H; ++v)
            for (int u = 0; u < out.layout.U; ++u) {
                double lon, colat;
                TexelSurfacePoint(out.layout, part, u, v, lon, colat);
                out.texels[size_t(v) * out.layout.U + u] = cell(lon, colat) ? 0xFFFF : 0x0000;
            }
        return 0;
    };
    const double R = 100;
    double o[9];
    TiltedPoleUp(0.5, o);
    RasterBuffer buf(256, 256, PixelFormat::Rgb565);
    FillRaster(buf.Info(), RGB(0, 0, 128));
    const RasterInfo info = buf.Info();
    ASSERT_EQ(0, g.DrawBody(nullptr, &info, 128, 128, 1e9, 13, o, 1.0, 1, nullptr, R));
    int checked = 0, wrong = 0;
    for (int row = 0; row < 256; ++row)
        for (int col = 0; col < 256; ++col) {
            // Pixel centre in units of the radius; q is the squared depth left on the unit sphere.
            // Column 178, row 128 gives dx 0.505, dy 0.005 and q about 0.745.
            const double dx = (col + 0.5 - 128) / R, dy = (row + 0.5 - 128) / R, q = 1 - dx * dx - dy * dy;
            if (q < 0.05)
                continue;  // the rim
            double p[3];
            // The negative root picks the half facing the viewer. The matrix is the one DrawBody
            // was given.
            ToBody(o, dx, dy, -std::sqrt(q), p);
            const double colat = std::acos(std::clamp(p[2], -1.0, 1.0));
            // atan2 gives negative angles for half the sphere. Left so, fmod would be negative too
            // and the border test below would skip all those pixels.
            double lon = std::atan2(p[1], p[0]);
            if (lon < 0)
                lon += 2 * 3.14159265358979;
            // Away from the cell borders by three pixels' worth of arc.
            const double margin = 3.0 / (R * std::max(0.2, std::sin(colat))), marginC = 3.0 / R;
            // Circles of latitude shrink towards the poles, so the longitude margin grows: 0.06
            // radians where the sine is 0.5, against 0.03 in colatitude.
            const double fl = std::fmod(lon, kCell), fc = std::fmod(colat, kCell);
            if (fl < margin || kCell - fl < margin || fc < marginC || kCell - fc < marginC || std::sin(colat) < 0.2)
                continue;
            ++checked;
            const bool white = buf.Pixel(col, row) == 0xFFFF;
            wrong += white != (cell(lon, colat) == 1);
        }
    // Guards against passing because nearly everything was skipped. The allowance is an integer
    // division: 5001 checked pixels permit at most 49 wrong.
    EXPECT_GT(checked, 5000);
    EXPECT_LT(wrong, checked / 100) << wrong << " of " << checked;
}
