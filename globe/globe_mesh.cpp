/*
 * Builds the tiled mesh of a globe or a two-sided ring: vertices, faces with texel coordinates
 * into one picture, and normals. TileRowSpan decides which texels a mesh row covers; the layout
 * check and the face builder call it, and TexelSurfacePoint inverts the same scheme with unrounded
 * edges. BuildTileMesh checks the layout, fills the vertices, emits the faces and computes their
 * normals; BuildVertexNormals comes after it, because it sums those. Points on the seam, the poles
 * and the equator are stored several times, so the numbering of TileVertexIndex is relied on
 * wherever copies must agree.
 */
#include "globe/globe_mesh.h"
#include "framework/constants.h"

#include "globe/globe_body.h"
#include "globe/globe_fixed.h"

#include <algorithm>
#include <cmath>

namespace {


// Adds n to the normal v and brings the sum back to length 4096 (a zero sum stays).
void AddNormal(MeshPoint& v, const int32_t n[3])
{
    for (int k = 0; k < 3; ++k)
        v[k] += n[k];
    // Rescaling after each addition keeps the components bounded but gives later faces more weight
    // than a plain sum would, so the order of the faces affects the result.
    NormaliseFixed(v.data());
}

bool PowerOfTwo(int x) { return x > 0 && (x & (x - 1)) == 0; }

// The segment of a globe triangle (kinds 1..3) of tile t: low and high texel columns
// at the equator and the apex column at the pole.
void GlobeTriangle(const TileLayout& l, int h, int t, int& lo, int& hi, int& apex)
{
    // S tiles plus the half-tile shift of the south have to fit the width: 256 columns and 8 tiles
    // give 514 / 17 = 30. An odd g is lowered by one so that g / 2 is exact.
    int g = (2 * l.U + 2) / (2 * l.S + 1);
    if (g & 1)
        --g;
    if (h == 0) {
        lo = l.f + t * g;
        hi = lo + g - 2 * l.f;
    } else {
        // The south is shifted by half a tile so that its triangles, apex down, fit between the
        // northern ones. With g = 30 and f = 1, tile 0 spans 1..29 in the north (apex 15) and
        // 16..44 in the south (apex 30).
        lo = t * g + g / 2 + l.f;
        hi = (t + 1) * g + g / 2 - l.f;
    }
    apex = (lo + hi) / 2;
}

// Ring tiles: every row spans the same columns, the second side in the tile's right half.
void RingTile(const TileLayout& l, int h, int t, int& lo, int& hi)
{
    // With 256 columns and 8 tiles, tile 0 gets columns 1..14 on the first side and 16..31 on the
    // second.
    const double U = l.U, S = l.S;
    if (h == 0) {
        lo = int(std::ceil(U * t / S + 0.5));
        hi = int(std::floor(double(l.U / 2) / S + U * t / S + 0.5)) - 2;
    } else {
        lo = int(std::ceil(U * (t + 1) / S - double(l.U / 2) / S));
        hi = int(std::floor(U * (t + 1) / S + 0.5)) - 1;
    }
}

// Kind 0 globes: a right-angled triangle per tile, apex at the tile's left edge in the
// north and at its right edge in the south.
void RawTile(const TileLayout& l, int t, int& lo, int& hi)
{
    // Neighbours round the same boundary and hi stops one column short of it, so segments neither
    // overlap nor leave a gap: 0..31, 32..63 for 256 columns and 8 tiles.
    lo = int(std::floor(double(l.U) * t / l.S + 0.5));
    hi = int(std::floor(double(l.U) * (t + 1) / l.S + 0.5)) - 1;
}

}  // namespace

// Tile S is an extra copy of tile 0 that closes the seam. A tile stores only C - 1 columns, since
// its last one is column 0 of the next tile.
int TileVertexCount(const TileLayout& l) { return 2 * (l.S + 1) * l.R * (l.C - 1); }

// Ordered by hemisphere, tile, row, column, with c below C - 1. For S = 8, R = 9, C = 5, the
// south's tile 2, row 0, column 1 is 324 + 72 + 0 + 1 = 397.
int TileVertexIndex(const TileLayout& l, int h, int t, int r, int c)
{
    const int K = l.C - 1, B = l.R * K, H = (l.S + 1) * B;
    return h * H + t * B + r * K + c;
}

int NearestDiv(int64_t a, int64_t b)
{
    // Rounds halves away from zero, working on the magnitude because integer division truncates: 7
    // / 2 gives 16 / 4 = 4 and -7 / 2 gives -4. b must be positive.
    const int64_t q = (2 * (a < 0 ? -a : a) + b) / (2 * b);
    return int(a < 0 ? -q : q);
}

// Both ends are inclusive. Row 0 is the pole in the north but the equator in the south, so v runs
// N..H - 1 in the north and 0..H - N - 1 in the south. R must be at least 2, as R - 1 is a
// divisor.
void TileRowSpan(const TileLayout& l, int part, int h, int t, int r, int& left, int& right, int& v)
{
    const int R1 = l.R - 1;
    v = h == 0 ? l.N + NearestDiv(int64_t(r) * (l.H - l.N - 1), R1) : NearestDiv(int64_t(r) * (l.H - l.N - 1), R1);
    int lo, hi, a;
    if (part != 0) {
        RingTile(l, h, t, lo, hi);
        left = lo;
        right = hi;
    } else if (l.kind == 0) {
        RawTile(l, t, lo, hi);
        if (h == 0) {
            left = lo;
            right = lo + NearestDiv(int64_t(r) * (hi - lo), R1);
        } else {
            right = hi;
            left = lo - NearestDiv(int64_t(r) * (lo - hi), R1);
        }
    } else {
        GlobeTriangle(l, h, t, lo, hi, a);
        if (h == 0) {
            left = a + NearestDiv(int64_t(r) * (lo - a), R1);
            right = a + NearestDiv(int64_t(r) * (hi - a), R1);
        } else {
            // Here row 0 is the full base, and the last row lands exactly on the apex.
            left = lo - NearestDiv(int64_t(r) * (lo - a), R1);
            right = hi - NearestDiv(int64_t(r) * (hi - a), R1);
        }
    }
}

// An empty string means the layout is usable. The tests on S, C and R come before the span loop,
// which divides by S and R - 1.
const char* TileLayoutProblem(const TileLayout& l, int part)
{
    if (!PowerOfTwo(l.U) || l.U < 2 || l.U > 65536)
        return "picture width is not a power of two";
    if (l.H < 2)
        return "picture height below 2";
    if (l.S < 1)
        return "no tiles";
    if (l.C < 2 || l.R < 2)
        return "fewer than two columns or rows";
    if (l.N < 0 || l.N >= l.H)
        return "first north row outside the picture";
    // Faces hold 16-bit vertex indices, so a larger mesh could not be addressed.
    if (int64_t(2) * (l.S + 1) * l.R * (l.C - 1) > 65536)
        return "more than 65536 vertices";
    if (part < 0 || part > 3 || l.f < 0)
        return "bad part or border";
    for (int h = 0; h < 2; ++h)
        for (int t = 0; t < l.S; ++t)
            for (int r = 0; r < l.R; ++r) {
                int left, right, v;
                TileRowSpan(l, part, h, t, r, left, right, v);
                // A wide border can turn a segment inside out: g = 30 with f = 16 gives lo = 16,
                // hi = 14.
                if (left < 0 || right >= l.U || left > right || v < 0 || v >= l.H)
                    return "texel coordinates outside the picture";
            }
    return "";
}

// Returns 0 when every face got a normal, 1 otherwise.
int ComputeFaceNormals(TileMesh& mesh)
{
    for (size_t i = 0; i < mesh.faces.size(); ++i) {
        MeshFace& face = mesh.faces[i];
        const auto& v = mesh.vertices;
        if (FaceNormal(v[face.index[1]].data(), v[face.index[0]].data(), v[face.index[2]].data(), face.normal))
            continue;
        if (i == 0)
            return 1;
        // In a triangle mesh the second triangle of a pole cell has two corners on the pole; its
        // predecessor is the other half of the same cell and lends its corners. Two failing faces
        // in a row still end in 1.
        const MeshFace& prev = mesh.faces[i - 1];
        if (!FaceNormal(v[prev.index[1]].data(), v[prev.index[0]].data(), v[prev.index[2]].data(), face.normal))
            return 1;
    }
    return 0;
}

// Returns 0 when built, 2 with an empty mesh otherwise. The mesh is cleared first, so shape must
// not point at its own vertices.
int BuildTileMesh(TileMesh& mesh, const TileLayout& l, int body, int part, double radius, double outerRadius,
                  const std::vector<MeshPoint>* shape)
{
    mesh = TileMesh{};
    if (*TileLayoutProblem(l, part))
        return 2;
    const int count = TileVertexCount(l);
    if (shape && int(shape->size()) != count)
        return 2;
    mesh.layout = l;
    mesh.vertices.resize(size_t(count));
    const int S = l.S, C = l.C, R = l.R;
    const double e = GlobeFlattening(body);
    if (shape) {
        mesh.vertices = *shape;
    } else {
        for (int h = 0; h < 2; ++h)
            for (int t = 0; t <= S; ++t)
                for (int r = 0; r < R; ++r)
                    for (int c = 0; c < C - 1; ++c) {
                        // Tile S uses angle 0 instead of a full turn, so its coordinates equal
                        // those of tile 0 exactly.
                        const double phi =
                            c * 2 * kPi / (double(S) * (C - 1)) + (t < S ? t * 2 * kPi / S : 0.0);
                        double x, y, z;
                        if (part == 0) {
                            const double theta = (h == 0 ? 0.0 : kPi / 2) + r * (kPi / 2) / (R - 1);
                            const double st = std::sin(theta);
                            // Radius of the flattened ellipse at this colatitude: radius * (1 - e)
                            // at the poles and, as the root becomes 1 - e, radius at the equator.
                            const double rho =
                                e == 0.0 ? radius : radius * (1 - e) / std::sqrt(1 - e * st * st * (2 - e));
                            x = rho * st * std::cos(phi);
                            y = rho * st * std::sin(phi);
                            z = rho * std::cos(theta);
                        } else {
                            // The second side runs from the outer edge inwards, so its row 0 meets
                            // the last row of the first side, as at a globe's equator.
                            const int k = h == 0 ? r : R - 1 - r;
                            const double rho = radius + k * (outerRadius - radius) / (R - 1);
                            x = rho * std::cos(phi);
                            y = rho * std::sin(phi);
                            z = 0.0;
                        }
                        mesh.vertices[size_t(TileVertexIndex(l, h, t, r, c))] = {int32_t(x), int32_t(y), int32_t(z)};
                    }
    }
    const bool triangles = l.kind == 3;
    mesh.faces.reserve(size_t(2 * S * (R - 1) * (C - 1) * (triangles ? 2 : 1)));
    for (int h = 0; h < 2; ++h)
        for (int t = 0; t < S; ++t) {
            int spanL[2], spanR[2], rowV[2];
            for (int r = 1; r < R; ++r) {
                TileRowSpan(l, part, h, t, r - 1, spanL[0], spanR[0], rowV[0]);
                TileRowSpan(l, part, h, t, r, spanL[1], spanR[1], rowV[1]);
                for (int c = 1; c < C; ++c) {
                    // Grid point (rr, cc) of this tile: its vertex and its texel.
                    struct Corner {
                        uint16_t index;
                        int32_t u, v;
                    };
                    auto G = [&](int rr, int cc) {
                        // The last column belongs to the next tile, which exists even for tile S -
                        // 1. Texels are kept per face because such a shared vertex has a different
                        // texel in each tile.
                        const int vi = cc < C - 1 ? TileVertexIndex(l, h, t, rr, cc) : TileVertexIndex(l, h, t + 1, rr, 0);
                        const int s = rr - (r - 1);
                        const int u = spanL[s] + int(int64_t(cc) * (spanR[s] - spanL[s]) / (C - 1));
                        return Corner{uint16_t(vi), u, rowV[s]};
                    };
                    Corner q[4];
                    if (h == 0) {
                        q[0] = G(r - 1, c - 1), q[1] = G(r, c - 1), q[2] = G(r, c), q[3] = G(r - 1, c);
                    } else {
                        // Starting from the opposite corner keeps the winding outward on both
                        // halves of a globe, and makes the two sides of a ring face opposite ways.
                        q[0] = G(r, c), q[1] = G(r - 1, c), q[2] = G(r - 1, c - 1), q[3] = G(r, c - 1);
                    }
                    auto emit = [&](std::initializer_list<int> corners) {
                        MeshFace f;
                        f.count = int(corners.size());
                        int k = 0;
                        for (int i : corners) {
                            f.index[k] = q[i].index;
                            f.uv[k][0] = q[i].u;
                            f.uv[k][1] = q[i].v;
                            ++k;
                        }
                        mesh.faces.push_back(f);
                    };
                    if (triangles) {
                        // This triangle has to come first: at a pole the second one borrows its
                        // normal in ComputeFaceNormals.
                        emit({0, 1, 2});
                        emit({0, 2, 3});
                    } else {
                        emit({0, 1, 2, 3});
                    }
                }
            }
        }
    if (ComputeFaceNormals(mesh)) {
        mesh = TileMesh{};
        return 2;
    }
    return 0;
}

// Gives each face's normal to its corners and to the other copies of the same point. With
// ringSplit only the seam is joined, so the two sides of a ring keep separate normals.
void BuildVertexNormals(TileMesh& mesh, bool ringSplit)
{
    const TileLayout& l = mesh.layout;
    const int S = l.S, R = l.R, K = l.C - 1, B = R * K, H = (S + 1) * B;
    mesh.normals.assign(mesh.vertices.size(), MeshPoint{0, 0, 0});
    auto& out = mesh.normals;
    const int total = int(out.size());
    auto add = [&](int f, const int32_t n[3]) {
        if (f >= 0 && f < total)
            AddNormal(out[size_t(f)], n);
    };
    for (const MeshFace& face : mesh.faces) {
        const int32_t* n = face.normal;
        for (int i = 0; i < face.count; ++i) {
            const int f = face.index[i];
            add(f, n);
            // Undoes TileVertexIndex: hemisphere, tile, then row * K + column within the tile.
            const int h = f >= H ? 1 : 0, local = f - h * H, tile = local / B, inTile = local - tile * B;
            const bool northPole = h == 0 && inTile < K, southPole = h == 1 && inTile >= B - K;
            // The longitude seam: tile 0's first column and its copy in tile S. A pole
            // vertex's copies all get the face's normal below, so it is not given to the
            // seam copy twice (which would leave the pole copies unequal and shade a seam).
            if (f % K == 0 && (ringSplit || !(northPole || southPole))) {
                if (local <= (R - 1) * K)
                    add(f + S * B, n);
                else if (local >= S * B && local <= ((S + 1) * R - 1) * K)
                    add(f - S * B, n);
            }
            if (ringSplit)
                continue;
            // Faces use only column 0 of tile S, so no other column of that tile passes a normal
            // on.
            if (northPole && (tile < S || inTile == 0)) {
                // The north pole: every copy on row 0 of the north.
                for (int t = 0; t <= S; ++t)
                    for (int c = 0; c < K; ++c)
                        if (t * B + c != f)
                            add(t * B + c, n);
            }
            if (southPole && f <= H + S * B + (R - 1) * K) {
                for (int t = 0; t <= S; ++t)
                    for (int c = 0; c < K; ++c) {
                        const int g = H + t * B + (R - 1) * K + c;
                        if (g != f)
                            add(g, n);
                    }
            }
            if (h == 0 && inTile >= B - K) {
                // Same tile and column on the south's row 0: with K = 4, B = 36, S = 8, vertex 105
                // maps to 105 + 288 + 4 = 397. The two tests below also reach the seam copy across
                // the equator.
                add(f + S * B + K, n);
                if (f == (R - 1) * K)
                    add(H + S * B, n);
                if (f == S * B + (R - 1) * K)
                    add(H, n);
            }
            if (h == 1 && inTile < K) {
                add(f - S * B - K, n);
                if (f == H)
                    add(H - K, n);
                if (f == H + S * B)
                    add((R - 1) * K, n);
            }
        }
    }
}

// Finds the tile segment nearest to texel (u, v) and interpolates within it, so texels outside
// every segment also get a point. Expects a layout that TileLayoutProblem accepts.
void TexelSurfacePoint(const TileLayout& l, int part, int u, int v, double& longitude, double& colatitude)
{
    // A band of a single row would otherwise divide by zero.
    const double span = l.H - l.N - 1 > 0 ? l.H - l.N - 1 : 1;
    const double R1 = l.R - 1;
    double best = 1e30;
    longitude = colatitude = 0;
    for (int h = 0; h < 2; ++h) {
        // Rows beyond a hemisphere's band are clamped to its nearest row.
        double rf = h == 0 ? (v - l.N) / span : v / span;
        const double rowMiss = rf < 0 ? -rf : rf > 1 ? rf - 1 : 0;
        rf = std::clamp(rf, 0.0, 1.0);
        const double rr = rf * R1;
        for (int t = 0; t < l.S; ++t) {
            double left, right;
            int lo, hi, a;
            if (part != 0) {
                RingTile(l, h, t, lo, hi);
                left = lo, right = hi;
            } else if (l.kind == 0) {
                RawTile(l, t, lo, hi);
                if (h == 0)
                    left = lo, right = lo + rr * (hi - lo) / R1;
                else
                    right = hi, left = lo - rr * (lo - hi) / R1;
            } else {
                GlobeTriangle(l, h, t, lo, hi, a);
                if (h == 0)
                    left = a + rr * (lo - a) / R1, right = a + rr * (hi - a) / R1;
                else
                    left = lo - rr * (lo - a) / R1, right = hi - rr * (hi - a) / R1;
            }
            const double x = u;
            // The row miss is a fraction of the band, so H brings it roughly to texels: with N = 8
            // and H = 64, v = 5 misses the north by 3 / 55 * 64, about 3.5. On a tie the earlier
            // segment stays.
            const double miss = (x < left ? left - x : x > right ? x - right : 0.0) + rowMiss * l.H;
            if (miss >= best)
                continue;
            best = miss;
            // At an apex the span has no width, so the middle of the tile is taken.
            const double cf = right > left ? std::clamp((x - left) / (right - left), 0.0, 1.0) : 0.5;
            longitude = (t + cf) * 2 * kPi / l.S;
            // For a ring this is a fraction from 0 to 1, not an angle; the second side is flipped
            // because its rows run inwards.
            if (part != 0)
                colatitude = h == 0 ? rf : 1.0 - rf;  // inner to outer edge
            else
                colatitude = (h == 0 ? 0.0 : kPi / 2) + rf * kPi / 2;
        }
    }
}
