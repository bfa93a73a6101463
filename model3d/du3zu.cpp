#include "model3d/du3zu.h"

#include "model3d/model_file.h"
#include "model3d/model_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// A picture in the depth of the target: 16-bit pixels (5-6-5 or 5-5-5) or palette indexes.
struct Level {
    int width = 0, height = 0;
    std::vector<uint16_t> pixels;  // 5-6-5 or 5-5-5
    std::vector<uint8_t> indexes;  // 8 bits
};

struct Model {
    ModelMesh mesh;
    double reach = 0;              // largest distance of a vertex from the model's origin
    int depth = 16;
    std::vector<Level> levels;     // the picture, then halved while wider than 64
    uint16_t palette[256] = {};         // the palette the indexes were made for
    std::vector<uint16_t> pixels565;    // the picture as read, kept for another palette
    bool lit = false;
    Tw3dLight light;
    ModelDither dither;
    // Work buffers of the drawing.
    std::vector<double> sx, sy, brightness;
    // The meshes to draw: the model's own, then its coarser versions, each with the
    // widest drawing (px across) it serves and its vertices' distances from the origin.
    struct Version {
        uint32_t widest = 0;
        const std::vector<float>* vertices = nullptr;
        const std::vector<uint32_t>* triangles = nullptr;
        std::vector<double> length;
    };
    std::vector<Version> versions;
};

std::map<const void*, std::unique_ptr<Model>>& Models()
{
    static std::map<const void*, std::unique_ptr<Model>> models;
    return models;
}

uint16_t To555(uint16_t p) { return uint16_t(((p >> 1) & 0x7FE0) | (p & 0x1F)); }

// Halves a 5-6-5 picture (2 x 2 averages per channel).
std::vector<uint16_t> Halve(const std::vector<uint16_t>& src, int w, int h)
{
    const int w2 = std::max(1, w / 2), h2 = std::max(1, h / 2);
    std::vector<uint16_t> out(size_t(w2) * size_t(h2));
    for (int y = 0; y < h2; ++y)
        for (int x = 0; x < w2; ++x) {
            int r = 0, g = 0, b = 0;
            for (int k = 0; k < 4; ++k) {
                const int sx = std::min(w - 1, 2 * x + (k & 1)), sy = std::min(h - 1, 2 * y + (k >> 1));
                const uint16_t p = src[size_t(sy) * size_t(w) + size_t(sx)];
                r += p >> 11, g += (p >> 5) & 63, b += p & 31;
            }
            out[size_t(y) * size_t(w2) + size_t(x)] = uint16_t((r + 2) / 4 << 11 | (g + 2) / 4 << 5 | (b + 2) / 4);
        }
    return out;
}

// The palette entry nearest to a 5-5-5 colour.
uint8_t Nearest(const uint16_t* palette, uint16_t c)
{
    const int r = (c >> 10) & 31, g = (c >> 5) & 31, b = c & 31;
    int best = 0, bestD = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        const int pr = (palette[i] >> 10) & 31, pg = (palette[i] >> 5) & 31, pb = palette[i] & 31;
        const int d = (pr - r) * (pr - r) * 3 + (pg - g) * (pg - g) * 4 + (pb - b) * (pb - b) * 2;
        if (d < bestD)
            bestD = d, best = i;
    }
    return uint8_t(best);
}

// Makes the levels of the picture in the model's depth.
void MakeLevels(Model& m, int width, int height)
{
    m.levels.clear();
    std::vector<uint16_t> cur = m.pixels565;
    int w = width, h = height;
    std::vector<int16_t> nearest;
    if (m.depth == 8)
        nearest.assign(32768, -1);
    for (;;) {
        Level l;
        l.width = w, l.height = h;
        if (m.depth == 16) {
            l.pixels.reserve(cur.size() + 1);
            l.pixels.assign(cur.begin(), cur.end());
        } else if (m.depth == 15) {
            l.pixels.reserve(cur.size() + 1);
            l.pixels.resize(cur.size());
            std::transform(cur.begin(), cur.end(), l.pixels.begin(), To555);
        } else {
            l.indexes.resize(cur.size());
            for (size_t i = 0; i < cur.size(); ++i) {
                const uint16_t c = To555(cur[i]);
                if (nearest[c] < 0)
                    nearest[c] = Nearest(m.palette, c);
                l.indexes[i] = uint8_t(nearest[c]);
            }
        }
        // One pixel more than the picture shows: the fast filler reads whole words.
        if (!l.pixels.empty())
            l.pixels.push_back(0);
        m.levels.push_back(std::move(l));
        if (w <= 64 || h <= 2)
            break;
        cur = Halve(cur, w, h);
        w = std::max(1, w / 2), h = std::max(1, h / 2);
    }
}

bool ReadPicture(RiffFile* file, uint32_t position, std::vector<uint16_t>& out, int& width, int& height)
{
    // The chunk's header lies just before its data: its id and size bound the picture.
    uint8_t head[16];
    if (position < 8 || RiffSeek(file, long(position - 8)) < 0 || RiffRead(file, head, 16) != 16 ||
        std::memcmp(head, "_img", 4) != 0)
        return false;
    auto word = [&](int at) { return uint32_t(head[at]) | uint32_t(head[at + 1]) << 8 | uint32_t(head[at + 2]) << 16 | uint32_t(head[at + 3]) << 24; };
    const uint32_t size = word(4), w = word(8), h = word(12);
    if (w < 1 || h < 1 || w > kModelMaxPictureSide || h > kModelMaxPictureSide || uint64_t(size) != 8 + uint64_t(w) * h * 2 ||
        uint64_t(position) + size > RiffLength(file))
        return false;
    std::vector<uint8_t> bytes(size_t(w) * h * 2);
    if (RiffRead(file, bytes.data(), long(bytes.size())) != long(bytes.size()))
        return false;
    out.resize(size_t(w) * h);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    width = int(w), height = int(h);
    return true;
}

// The brightness at a model point: from the cosine between its direction from the
// model's origin and the light's, through the light's curve (straight between its
// values), rounded.
double Brightness(const Tw3dLight& light, const float* p, double r)
{
    const double* d = light.direction;
    const double g = r > 0.0 ? std::clamp((p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / r, -1.0, 1.0) : 0.0;
    const double at = (g + 1.0) * 40.0;
    const int i = std::min(79, int(at));
    const double f = light.curve[i] + (light.curve[i + 1] - light.curve[i]) * (at - i);
    return double(int(std::clamp(f, 0.0, 4096.0) + 0.5));  // rounded (never below 0.5 here)
}

// The nearest point of the 1/256 px grid, halves away from zero (|v| <= 10^7).
inline double OnGrid(double v)
{
    const double t = v * 256.0;
    const int64_t n = t >= 0.0 ? int64_t(t + 0.5) : -int64_t(-t + 0.5);
    return double(n) / 256.0;
}

}  // namespace

int tw3dInitData(const void* modelData, uint32_t, RiffFile* file, uint32_t imagePosition, int32_t, int32_t,
                 int32_t depth, const uint16_t* palette)
{
    if (!modelData)
        return kTw3dBadData;
    if (depth != 8 && depth != 15 && depth != 16)
        return kTw3dBadTarget;
    if (depth == 8 && !palette)
        return kTw3dBadTarget;
    try {
        // The mesh block begins with its size (the wrapper's block is the chunk's data).
        auto m = std::make_unique<Model>();
        uint32_t size;
        std::memcpy(&size, modelData, 4);
        std::string why;
        if (!ParseModelMesh(static_cast<const uint8_t*>(modelData) + 4, size, m->mesh, why))
            return kTw3dBadData;
        m->versions.push_back({UINT32_MAX, &m->mesh.vertices, &m->mesh.triangles, {}});
        for (const ModelMesh::Coarser& c : m->mesh.coarser)
            m->versions.push_back({c.widest, &c.vertices, &c.triangles, {}});
        for (Model::Version& v : m->versions)
            for (size_t i = 0; i < v.vertices->size(); i += 5) {
                const double x = (*v.vertices)[i], y = (*v.vertices)[i + 1], z = (*v.vertices)[i + 2];
                v.length.push_back(std::sqrt(x * x + y * y + z * z));
                m->reach = std::max(m->reach, v.length.back());
            }
        m->depth = depth;
        if (depth == 8)
            std::memcpy(m->palette, palette, sizeof m->palette);
        int w = 1, h = 1;
        if (imagePosition != 0) {
            if (!file || !ReadPicture(file, imagePosition, m->pixels565, w, h))
                return kTw3dBadData;
        } else {
            m->pixels565.assign(1, 0x8410);  // no picture: grey
        }
        MakeLevels(*m, w, h);
        Models()[modelData] = std::move(m);
    } catch (const std::bad_alloc&) {
        return kTw3dNoMemory;
    }
    return 0;
}

void tw3dMarkAllDirty(const void*) {}

void tw3dSetLight(const void* modelData, const Tw3dLight* light)
{
    const auto it = Models().find(modelData);
    if (!modelData || it == Models().end())
        return;
    it->second->lit = light != nullptr;
    if (light) {
        it->second->light = *light;
        PrepareModelDither(light->dither, it->second->dither);
    }
}

bool g_modelFillPlain = false;

void tw3dShutData(const void* modelData) { Models().erase(modelData); }

int tw3dDrawModel(const void* modelData, const Model3DTarget* target, const double T[12], double scale, int32_t,
                  int32_t, int32_t)
{
    const auto it = Models().find(modelData);
    if (!modelData || it == Models().end())
        return kTw3dUnknown;
    Model& m = *it->second;
    if (!target || !T || !target->bits || target->width < 1 || target->height < 1 || target->width > 32767 ||
        target->height > 32767 || target->depth != m.depth || (m.depth == 8 && !target->palette) ||
        std::abs(int64_t(target->stride)) < int64_t(target->width) * (m.depth == 8 ? 1 : 2))
        return kTw3dBadTarget;
    for (int i = 0; i < 12; ++i)
        if (!std::isfinite(T[i]))
            return kTw3dBadData;
    if (!(std::isfinite(scale) && scale > 0.0))
        return kTw3dBadData;
    // The model's bounding sphere must lie wholly in front of the eye.
    double norm = 0;
    for (int r = 0; r < 3; ++r)
        norm = std::max(norm, std::sqrt(T[4 * r] * T[4 * r] + T[4 * r + 1] * T[4 * r + 1] + T[4 * r + 2] * T[4 * r + 2]));
    const double nearest = T[11] + m.reach * norm;
    if (!(nearest < -1e-9 * std::max(1.0, std::fabs(T[11]))))
        return kTw3dTooClose;
    // Another palette: the picture is matched to it again.
    if (m.depth == 8 && std::memcmp(target->palette, m.palette, sizeof m.palette) != 0) {
        try {
            std::memcpy(m.palette, target->palette, sizeof m.palette);
            MakeLevels(m, m.levels.front().width, m.levels.front().height);
        } catch (const std::bad_alloc&) {
            return kTw3dNoMemory;
        }
    }
    // The coarsest version of the mesh that serves a drawing this wide: the bounding
    // sphere's width on the screen.
    const double bound = m.reach * norm;
    const double wide = 2.0 * scale * bound / std::sqrt(std::max(T[11] * T[11] - bound * bound, 1e-300));
    const Model::Version* version = &m.versions.front();
    for (auto v = m.versions.rbegin(); v != m.versions.rend(); ++v)
        if (wide <= double(v->widest)) {
            version = &*v;
            break;
        }
    const std::vector<float>& vertices = *version->vertices;
    const std::vector<uint32_t>& triangles = *version->triangles;
    const size_t nv = vertices.size() / 5;
    const bool lit = m.lit && m.depth != 8;
    try {
        m.sx.resize(nv);
        m.sy.resize(nv);
        m.brightness.resize(lit ? nv : 0);
    } catch (const std::bad_alloc&) {
        return kTw3dNoMemory;
    }
    const double cx = (target->width + 1) / 2.0, cy = (target->height + 1) / 2.0;
    double minX = 1e300, maxX = -1e300;
    for (size_t i = 0; i < nv; ++i) {
        const float* p = &vertices[5 * i];
        const double X = T[0] * p[0] + T[1] * p[1] + T[2] * p[2] + T[3];
        const double Y = T[4] * p[0] + T[5] * p[1] + T[6] * p[2] + T[7];
        const double Z = T[8] * p[0] + T[9] * p[1] + T[10] * p[2] + T[11];
        // On a grid of 1/256 px: corners that meet (a pole, the seam) meet exactly. A
        // point close to the eye's plane lands far off the raster: kept within 10^7 px.
        m.sx[i] = OnGrid(std::clamp(cx - scale * X / Z, -1.0e7, 1.0e7));
        m.sy[i] = OnGrid(std::clamp(cy + scale * Y / Z, -1.0e7, 1.0e7));
        minX = std::min(minX, m.sx[i]), maxX = std::max(maxX, m.sx[i]);
        if (lit)
            m.brightness[i] = Brightness(m.light, p, version->length[i]);
    }
    // The picture level whose texels come closest to one per pixel: the model spans
    // about (maxX - minX) pixels across half its picture's width.
    size_t level = 0;
    const double across = std::max(1.0, maxX - minX);
    while (level + 1 < m.levels.size() && m.levels[level].width / 2.0 > std::sqrt(2.0) * across)
        ++level;
    const Level& L = m.levels[level];
    Model3DTarget t = *target;
    const uint32_t* tri = triangles.data();
    for (size_t k = 0; k + 2 < triangles.size(); k += 3) {
        const uint32_t a = tri[k], b = tri[k + 1], c = tri[k + 2];
        const double x[3] = {m.sx[a], m.sx[b], m.sx[c]}, y[3] = {m.sy[a], m.sy[b], m.sy[c]};
        // Counter-clockwise seen from outside is clockwise on the screen (rows downwards).
        const double area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
        if (!(area < 0.0))
            continue;
        if (std::max({x[0], x[1], x[2]}) < 0 || std::min({x[0], x[1], x[2]}) > t.width ||
            std::max({y[0], y[1], y[2]}) < 0 || std::min({y[0], y[1], y[2]}) > t.height)
            continue;
        const float* pa = &vertices[5 * a];
        const float* pb = &vertices[5 * b];
        const float* pc = &vertices[5 * c];
        const double u[3] = {pa[3] * (L.width - 1.0), pb[3] * (L.width - 1.0), pc[3] * (L.width - 1.0)};
        const double v[3] = {pa[4] * (L.height - 1.0), pb[4] * (L.height - 1.0), pc[4] * (L.height - 1.0)};
        if (m.depth == 8) {
            const TrianglePicture<uint8_t> indexes{L.indexes.data(), L.width, L.height};
            if (g_modelFillPlain)
                FillModelTrianglePlain(t, indexes, x, y, u, v);
            else
                FillModelTriangleFast(t, indexes, x, y, u, v);
            continue;
        }
        const TrianglePicture<uint16_t> picture{L.pixels.data(), L.width, L.height};
        TriangleLight light;
        if (lit) {
            light.corner[0] = m.brightness[a], light.corner[1] = m.brightness[b], light.corner[2] = m.brightness[c];
            light.dither = &m.dither;
            light.rgb565 = m.depth == 16;
        }
        if (g_modelFillPlain)
            FillModelTrianglePlain(t, picture, x, y, u, v, lit ? &light : nullptr);
        else
            FillModelTriangleFast(t, picture, x, y, u, v, lit ? &light : nullptr);
    }
    return 0;
}
