// Tile meshes: the texture layout's rows, poles and seams, the checks a layout must
// pass, oblate globes, one-sided rings, face and vertex normals, and a shape's faces
// drawn farthest first.
#include "globe/globe_draw.h"
#include "globe/globe_mesh.h"

#include <gtest/gtest.h>
#include <cmath>
#include <string>

namespace {

TileLayout Layout(int U, int H, int S, int C, int R, int kind = 2, int f = 2)
{
    TileLayout l;
    l.U = U, l.H = H, l.N = H / 2, l.f = f, l.S = S, l.C = C, l.R = R, l.kind = kind;
    return l;
}

}  // namespace

TEST(GlobeMesh, PoleRowIsOneColumnAndRowsStayInsideThePicture)
{
    for (int level = 0; level < 3; ++level) {
        const TileLayout l = StandardTileLayout(0, level);
        EXPECT_STREQ("", TileLayoutProblem(l, 0)) << level;
        int g = (2 * l.U + 2) / (2 * l.S + 1);
        g -= g & 1;
        for (int t = 0; t < l.S; ++t) {
            int left, right, v;
            // The north pole row: every corner on the triangle's apex column.
            TileRowSpan(l, 0, 0, t, 0, left, right, v);
            const int lo = l.f + t * g, hi = lo + g - 2 * l.f;
            EXPECT_EQ((lo + hi) / 2, left);
            EXPECT_EQ(left, right);
            EXPECT_EQ(l.N, v);
            // The equator rows span the triangle's base; the south pole row is one column.
            TileRowSpan(l, 0, 0, t, l.R - 1, left, right, v);
            EXPECT_EQ(lo, left);
            EXPECT_EQ(hi, right);
            EXPECT_EQ(l.H - 1, v);
            TileRowSpan(l, 0, 1, t, l.R - 1, left, right, v);
            EXPECT_EQ(left, right);
            EXPECT_EQ(l.H - l.N - 1, v);
        }
    }
}

TEST(GlobeMesh, LayoutChecksRefuseEachBrokenRule)
{
    struct Case {
        TileLayout layout;
        const char* what;
    };
    TileLayout tooMany = Layout(1024, 512, 200, 40, 5);
    const Case cases[] = {
        {Layout(1000, 512, 16, 5, 17), "width not a power of two"},
        {Layout(1024, 512, 0, 5, 17), "no tiles"},
        {Layout(1024, 512, 16, 1, 17), "one column"},
        {Layout(1024, 512, 16, 5, 1), "one row"},
        {tooMany, "more vertices than 16-bit indices reach"},
    };
    for (const Case& c : cases) {
        EXPECT_STRNE("", TileLayoutProblem(c.layout, 0)) << c.what;
        TileMesh mesh;
        EXPECT_EQ(2, BuildTileMesh(mesh, c.layout, 9, 0, 200, 200)) << c.what;
        EXPECT_TRUE(mesh.faces.empty()) << c.what;
    }
    TileLayout n = Layout(256, 128, 8, 5, 9);
    n.N = 128;
    EXPECT_STRNE("", TileLayoutProblem(n, 0)) << "first north row below the picture";
    EXPECT_STREQ("", TileLayoutProblem(StandardTileLayout(1, 0), 1));
}

TEST(GlobeMesh, SeamPolesAndOblateness)
{
    for (int body : {9, 4, 5}) {
        const TileLayout l = StandardTileLayout(0, 1);
        TileMesh mesh;
        ASSERT_EQ(0, BuildTileMesh(mesh, l, body, 0, 200, 200)) << body;
        EXPECT_EQ(size_t(TileVertexCount(l)), mesh.vertices.size());
        EXPECT_EQ(size_t(2 * l.S * (l.R - 1) * (l.C - 1)), mesh.faces.size());
        // Tile S repeats tile 0's longitudes: the seam closes without a gap.
        for (int h = 0; h < 2; ++h)
            for (int r = 0; r < l.R; ++r)
                EXPECT_EQ(mesh.vertices[size_t(TileVertexIndex(l, h, 0, r, 0))],
                          mesh.vertices[size_t(TileVertexIndex(l, h, l.S, r, 0))]);
        // The last column of the last tile is the seam's vertex.
        const MeshFace& last = mesh.faces[size_t(l.S * (l.R - 1) * (l.C - 1) - 1)];
        EXPECT_EQ(TileVertexIndex(l, 0, l.S, l.R - 1, 0), last.index[2]);
        // Polar radius (1 - e) times the equatorial one.
        const double e = body == 4 ? 0.0649 : body == 5 ? 0.098 : 0.0;
        EXPECT_EQ(int32_t(200 * (1 - e)), mesh.vertices[size_t(TileVertexIndex(l, 0, 0, 0, 0))][2]) << body;
        EXPECT_EQ(200, mesh.vertices[size_t(TileVertexIndex(l, 0, 0, l.R - 1, 0))][0]) << body;
        // Every face normal points outwards.
        for (const MeshFace& f : mesh.faces) {
            const auto& p = mesh.vertices[f.index[1]];
            EXPECT_GT(int64_t(p[0]) * f.normal[0] + int64_t(p[1]) * f.normal[1] + int64_t(p[2]) * f.normal[2], 0);
        }
    }
}

TEST(GlobeMesh, VertexNormalsAgreeAcrossCopies)
{
    const TileLayout l = StandardTileLayout(0, 0);
    TileMesh mesh;
    ASSERT_EQ(0, BuildTileMesh(mesh, l, 9, 0, 200, 200));
    BuildVertexNormals(mesh, false);
    const auto north = mesh.normals[size_t(TileVertexIndex(l, 0, 0, 0, 0))];
    EXPECT_NEAR(4096, north[2], 40);
    for (int t = 0; t <= l.S; ++t)
        for (int c = 0; c < l.C - 1; ++c) {
            EXPECT_EQ(north, mesh.normals[size_t(TileVertexIndex(l, 0, t, 0, c))]) << t << " " << c;
            EXPECT_EQ(mesh.normals[size_t(TileVertexIndex(l, 1, 0, l.R - 1, 0))],
                      mesh.normals[size_t(TileVertexIndex(l, 1, t, l.R - 1, c))]);
        }
    for (int h = 0; h < 2; ++h)
        for (int r = 0; r < l.R; ++r)
            EXPECT_EQ(mesh.normals[size_t(TileVertexIndex(l, h, 0, r, 0))],
                      mesh.normals[size_t(TileVertexIndex(l, h, l.S, r, 0))]);
    // The equator's northern and southern copies.
    for (int t = 0; t < l.S; ++t)
        EXPECT_EQ(mesh.normals[size_t(TileVertexIndex(l, 0, t, l.R - 1, 1))],
                  mesh.normals[size_t(TileVertexIndex(l, 1, t, 0, 1))]);
    // With the rings on, the pole copies keep their own faces' normals.
    BuildVertexNormals(mesh, true);
    int differ = 0;
    for (int t = 1; t < l.S; ++t)
        differ += mesh.normals[size_t(TileVertexIndex(l, 0, t, 0, 0))] != north;
    EXPECT_GT(differ, 0);
}

TEST(GlobeMesh, DegenerateFaceNormals)
{
    TileMesh mesh;
    mesh.vertices = {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {0, 100, 0}};
    MeshFace collinear;
    collinear.count = 3;
    collinear.index[0] = 0, collinear.index[1] = 1, collinear.index[2] = 2;
    MeshFace good = collinear;
    good.index[2] = 3;
    mesh.faces = {collinear, good};
    EXPECT_EQ(1, ComputeFaceNormals(mesh)) << "a degenerate first face";
    mesh.faces = {good, collinear};
    EXPECT_EQ(0, ComputeFaceNormals(mesh)) << "a degenerate later face takes the one before";
    EXPECT_EQ(mesh.faces[0].normal[2], mesh.faces[1].normal[2]);
    EXPECT_NE(0, mesh.faces[1].normal[2]);
    mesh.faces = {good, collinear, collinear};
    EXPECT_EQ(1, ComputeFaceNormals(mesh)) << "two degenerate faces in a row";
}

namespace {

// Draws the mesh with its centre at the middle of a 64 x 64 raster, 200 mesh units to
// 20 pixels, the body's frame turned by the rows of o; returns the faces filled.
int DrawMesh(const TileMesh& mesh, const double o[9], RasterBuffer& buf, const uint16_t* texels, int texShift)
{
    GlobeScan scan;
    const RasterInfo info = buf.Info();
    EXPECT_TRUE(scan.Bind(info));
    scan.texels = texels;
    scan.texShift = texShift;
    const double P = 4096, s = 0.1;
    GlobeTransform top;
    for (int i = 0; i < 9; ++i)
        top.m[i] = int32_t(std::floor(o[i] * s * 4096));
    top.tx = top.ty = 0;
    top.tz = int32_t(P / 2 * 4096);
    MeshDrawParams q;
    q.cx = 32, q.cy = 32;
    q.projectionScale = P;
    q.centreDepth = top.tz;
    return DrawTileMesh(scan, mesh, top, q);
}

}  // namespace

TEST(GlobeMesh, RingsShowOneSideAndNoneEdgeOn)
{
    const TileLayout l = StandardTileLayout(1, 0);
    TileMesh ring;
    ASSERT_EQ(0, BuildTileMesh(ring, l, 5, 1, 120, 200));
    const size_t half = ring.faces.size() / 2;
    for (size_t i = 0; i < ring.faces.size(); ++i)
        EXPECT_EQ(i < half ? 4096 : -4096, ring.faces[i].normal[2]) << i;
    std::vector<uint16_t> texels(size_t(l.U) * l.H, 0xFFFF);
    RasterBuffer buf(64, 64, PixelFormat::Rgb565);
    // Seen from the north (the body's z towards the viewer): only the first side.
    const double fromNorth[9] = {1, 0, 0, 0, 1, 0, 0, 0, -1};
    EXPECT_EQ(int(half), DrawMesh(ring, fromNorth, buf, texels.data(), 7));
    const double fromSouth[9] = {1, 0, 0, 0, -1, 0, 0, 0, 1};
    EXPECT_EQ(int(half), DrawMesh(ring, fromSouth, buf, texels.data(), 7));
    // Edge-on (the body's z across the screen): no face of either side.
    const double edgeOn[9] = {1, 0, 0, 0, 0, 1, 0, 1, 0};
    EXPECT_EQ(0, DrawMesh(ring, edgeOn, buf, texels.data(), 7));
}

TEST(GlobeMesh, ShapeFacesAreDrawnFarthestFirst)
{
    // Two triangles of a shape (kind 3) covering the same pixels, the near one (white)
    // listed first: drawn farthest first, the near one ends on top.
    TileMesh mesh;
    mesh.layout.kind = 3;
    mesh.vertices = {{-150, -150, -50}, {150, -150, -50}, {0, 150, -50},   // near (towards the viewer)
                     {-150, -150, 50},  {150, -150, 50},  {0, 150, 50}};   // far
    MeshFace nearFace;
    nearFace.count = 3;
    nearFace.index[0] = 0, nearFace.index[1] = 2, nearFace.index[2] = 1;
    nearFace.normal[2] = -4096;
    for (auto& uv : nearFace.uv)
        uv[0] = 0, uv[1] = 0;
    MeshFace farFace = nearFace;
    farFace.index[0] = 3, farFace.index[1] = 5, farFace.index[2] = 4;
    for (auto& uv : farFace.uv)
        uv[0] = 1, uv[1] = 0;
    mesh.faces = {nearFace, farFace};
    const uint16_t texels[2] = {0xFFFF, 0x001F};  // texel 0 white, texel 1 blue
    RasterBuffer buf(64, 64, PixelFormat::Rgb565);
    FillRaster(buf.Info(), RGB(0, 0, 0));
    const double o[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(2, DrawMesh(mesh, o, buf, texels, 15));
    EXPECT_EQ(0xFFFFu, buf.Pixel(32, 32));
    // Listed the other way round the order on the screen is the same.
    mesh.faces = {farFace, nearFace};
    FillRaster(buf.Info(), RGB(0, 0, 0));
    DrawMesh(mesh, o, buf, texels, 15);
    EXPECT_EQ(0xFFFFu, buf.Pixel(32, 32));
}

TEST(GlobeMesh, TexelsMapBackToTheirSurfacePoint)
{
    // A texel inside a triangle names the surface point whose face corner it is.
    const TileLayout l = StandardTileLayout(0, 2);
    for (int h = 0; h < 2; ++h)
        for (int t : {0, 5, l.S - 1})
            for (int r : {2, l.R / 2, l.R - 2}) {
                int left, right, v;
                TileRowSpan(l, 0, h, t, r, left, right, v);
                double lon, colat;
                TexelSurfacePoint(l, 0, left + (right - left) / 2, v, lon, colat);
                const double wantColat = (h == 0 ? 0.0 : M_PI / 2) + r * (M_PI / 2) / (l.R - 1);
                const double wantLon = (t + 0.5) * 2 * M_PI / l.S;
                EXPECT_NEAR(wantColat, colat, 0.01) << h << " " << t << " " << r;
                EXPECT_NEAR(wantLon, lon, 0.02) << h << " " << t << " " << r;
            }
}
