/*
 * Loads the picture a body needs into a cache with a byte budget, and projects and fills the tile
 * mesh built for it. Load maps body, part, level and layer to a slot, asks the picture source for
 * texels, frees older slots until the charge fits, builds the mesh and then marks the slot loaded.
 * DrawTileMesh projects the vertices first, then picks and orders the faces and passes them to the
 * scan converter. The last functions compute pictures and shapes from formulas, in the form Load
 * accepts. Slots, load order and byte count must change together, as they do in Load and Unload.
 */
#include "globe/globe_draw.h"
#include "framework/constants.h"

#include "globe/globe_body.h"
#include "globe/globe_texfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const char* const kStems[47] = {
    "Mercur", "Venus",  "Earth",  "Mars",   "Jupite", "Saturn", "Uranus", "Neptun", "Pluto",  "Moon",
    "Sun",    "Phobos", "Deimos", "Io",     "Europa", "Ganyme", "Callis", "Amalth", "Himali", "Elara",
    "Pasiph", "Sinope", "Lysith", "Carme",  "Ananke", "Leda",   "Thebe",  "Adrast", "Metis",  "Mimas",
    "Encela", "Tethys", "Dione",  "Rhea",   "Titan",  "Hyperi", "Iapetu", "Phoebe", "Ariel",  "Umbrie",
    "Titani", "Oberon", "Mirand", "Triton", "Nereid", "Charon", "Astero",
};

// Bodies with one picture for every level.
bool SinglePicture(int body) { return (body >= 18 && body <= 28) || body == 37 || body >= 44; }

}  // namespace

// Newest first: Mars, Jupiter, Uranus, Neptune, Pluto, Mercury, Venus, the Moon (Saturn,
// whose rings load pictures too, cannot take part).
const int kPhobosHiddenSequence[8] = {3, 4, 6, 7, 8, 0, 1, 9};

// The 4700 km between the second and the third ring belong to no part, so no ring picture covers
// them; the other limits match the steps in SaturnRingOpacity.
const double kSaturnRingKm[3][2] = {{74500, 92000}, {92000, 117500}, {122200, 136800}};

int TextureSlotNumber(int body, int part, int level, int layer)
{
    if (body < 0 || body > 46 || part < 0 || part > 3 || level < 0 || level > 4 || layer < 0 || layer > 1)
        return -1;
    // The layer varies fastest: body 5, part 1, level 2, layer 0 gives 214, and the largest
    // arguments give 1879, the last of the kTextureSlotCount slots.
    return layer + 2 * (level + 5 * (part + 4 * body));
}

std::string TextureSlotName(int body, int part, int level, int layer)
{
    if (TextureSlotNumber(body, part, level, layer) < 0)
        return {};
    const std::string stem = kStems[body];
    if (part > 0) {
        if (body != 5 || layer != 0 || level > 2)
            return {};
        static const char* const kRings[3] = {"SaturC_3", "SaturB_3", "SaturA_3"};
        return kRings[part - 1];
    }
    const bool clouds = body == 1 || body == 2;
    if (layer == 1 && !clouds)
        return {};
    const std::string name = layer == 1 ? stem + "C" : stem;
    if (level == 3) {
        if (body == 1 && layer == 0)
            return "Venus_4";
        if (body == 2 || body == 3 || body == 9)
            return name + "_4";
        return {};
    }
    if (level == 4)
        return body == 2 ? name + "_5" : std::string();
    if (body == 10)
        return "Sun_3";
    if (body == 11)
        return level == 0 ? "Phobos_1" : "Phobos_3";
    if (SinglePicture(body))
        return name + "_3";
    // Here level is 0 to 2, since 3 and 4 returned above: body 4 at level 1 gives Jupite_2.
    return name + "_" + char('1' + level);
}

uint32_t SlotMeshEstimate(const TileLayout& l)
{
    // Worked in 64 bits and capped at the end. For kind 2 with S 8, C 5 and R 9, F is 256 and the
    // sum 86496 bytes. C and R must be at least 1, because the subtractions are unsigned.
    const uint64_t S = uint64_t(l.S), C = uint64_t(l.C), R = uint64_t(l.R);
    const uint64_t F = (R - 1) * S * (C - 1);
    const uint64_t A = l.kind == 3 ? 3 : 4, B = l.kind == 3 ? 2 : 1;
    const uint64_t e = (S + 1) * R * (C - 1) * 112 + A * B * F * 4 + B * F * 144 + S * R * C * 20 + F * 8;
    return uint32_t(std::min<uint64_t>(e, 0xFFFFFFFFu));
}

TextureSlotCache::TextureSlotCache()
    : source(DataTreeSlotPicture), namedSource(DataTreeNamedPicture), m_slots(kTextureSlotCount),
      m_failed(kTextureSlotCount, 0)
{
}

void TextureSlotCache::Unload(int slot)
{
    if (slot < 0 || slot >= kTextureSlotCount || !m_slots[size_t(slot)].loaded)
        return;
    TextureSlot& s = m_slots[size_t(slot)];
    // The charge made at load comes back exactly, so the count cannot drift.
    bytesInUse -= std::min(bytesInUse, s.charge);
    // Clears the charge too, so it must follow the credit above. m_failed is left alone: a slot
    // marked bad stays bad after an unload.
    s = TextureSlot{};
    const auto it = std::find(m_loadOrder.begin(), m_loadOrder.end(), slot);
    if (it != m_loadOrder.end())
        m_loadOrder.erase(it);
}

void TextureSlotCache::UnloadAll()
{
    // Ends because each Unload takes its slot off the list, which holds loaded slots only; an
    // unloaded slot in it would loop for ever.
    while (!m_loadOrder.empty())
        Unload(m_loadOrder.front());
}

bool TextureSlotCache::RecoveryStep(int protectedSlot)
{
    // The oldest slot goes; the protected one (being drawn) is passed over, so a list
    // holding only that slot reports nothing freed instead of trying it for ever.
    for (int slot : m_loadOrder)
        if (slot != protectedSlot) {
            // Unload erases from the list being walked, so the loop has to be left at once.
            Unload(slot);
            return true;
        }
    if (freeFeatureData && freeFeatureData())
        return true;
    return freeOtherMemory && freeOtherMemory();
}

GlobeHooks g_GlobeHooks;

GlobeDrawState::GlobeDrawState()
{
    // The hooks are looked up when called, so they may be set after this state is built.
    slots.freeOtherMemory = [] { return g_GlobeHooks.freeOtherMemory && g_GlobeHooks.freeOtherMemory(); };
    slots.report = [](const std::string& text) {
        if (g_GlobeHooks.report)
            g_GlobeHooks.report(text.c_str());
        else
            std::fprintf(stderr, "nimbolux: %s\n", text.c_str());
    };
    // These two callbacks hold this, so the state must stay at its address while they can be
    // called.
    slots.freeFeatureData = [this] { return features.UnloadOne(slots); };
    models.unloaded = [this](int body) { features.Unload(body, slots); };
}

int TextureSlotCache::Load(int body, int part, int level, int layer, int format)
{
    const int slot = TextureSlotNumber(body, part, level, layer);
    if (slot < 0)
        return 2;
    if (format != PixelFormat::Rgb565 && format != PixelFormat::Rgb555 && format != PixelFormat::Indexed8)
        return 3;
    // Stays valid through the unloading below, since Unload resets entries in place and m_slots
    // keeps its size.
    TextureSlot& s = m_slots[size_t(slot)];
    if (s.loaded) {
        if (s.format == format)
            return 0;
        Unload(slot);
    }
    // Failure is remembered per slot and not per format, so a change of raster format does not try
    // the file again.
    if (m_failed[size_t(slot)])
        return 4;
    SlotPicture picture;
    int got = -1;
    // Phobos after a certain run of bodies: its alternative picture, or its own when
    // that one is missing or broken.
    if (body == 11 && part == 0 && level <= 2 && m_recentBodies.size() == 8 && namedSource &&
        std::equal(m_recentBodies.rbegin(), m_recentBodies.rend(), kPhobosHiddenSequence)) {
        // m_recentBodies runs oldest first, so the reverse walk matches loads in the order 9, 1,
        // 0, 8, 7, 6, 4, 3. Each successful load adds an entry, also a second level of the same
        // body, while a slot already loaded adds none.
        got = namedSource("Phobos_2", picture);
        if (got != 0 || *TileLayoutProblem(picture.layout, part) ||
            picture.texels.size() != size_t(picture.layout.U) * size_t(picture.layout.H)) {
            // Nothing of the rejected picture may remain, because the normal source fills the same
            // object.
            picture = SlotPicture();
            got = -1;
        }
    }
    if (got != 0)
        got = source ? source(body, part, level, layer, picture) : 4;
    if (got == 1 || got == 5)
        return got;  // a shortage: worth another try once memory is freed
    if (got != 0 || *TileLayoutProblem(picture.layout, part) ||
        picture.texels.size() != size_t(picture.layout.U) * size_t(picture.layout.H)) {
        // Bad data is not read again on every frame.
        m_failed[size_t(slot)] = 1;
        if (!picture.message.empty() && report &&
            std::find(m_reported.begin(), m_reported.end(), picture.message) == m_reported.end()) {
            m_reported.push_back(picture.message);
            report(picture.message);
        }
        return got != 0 ? got : 2;
    }
    // Two bytes a texel plus the mesh: the standard level 0 globe of 256 x 128 costs 65536 + 86496
    // = 152032 bytes. Must be taken before the texels are moved out.
    const uint64_t need = uint64_t(picture.texels.size()) * 2 + SlotMeshEstimate(picture.layout);
    // The sum is in 64 bits so it cannot wrap. Each pass frees something and checks again; result
    // 5 leaves the slot unmarked, so a later call may try again.
    while (uint64_t(budget) < need + bytesInUse)
        if (!RecoveryStep(slot))
            return 5;
    // Built aside and moved in at the end, so a failed mesh leaves the slot empty and uncharged.
    TextureSlot fresh;
    fresh.layout = picture.layout;
    // A ring part's mesh has its outer edge at 200 units.
    const double inner = part == 0 ? 200.0 : std::floor(200.0 * kSaturnRingKm[part - 1][0] / kSaturnRingKm[part - 1][1] + 0.5);
    // inner comes out as 162, 157 and 179 units for parts 1, 2 and 3.
    if (BuildTileMesh(fresh.mesh, picture.layout, body, part, inner, 200.0,
                      picture.layout.kind == 3 ? &picture.shape : nullptr) != 0) {
        m_failed[size_t(slot)] = 1;
        return 2;
    }
    fresh.texels = std::move(picture.texels);
    if (format != PixelFormat::Rgb565)
        for (uint16_t& p : fresh.texels)
            p = uint16_t(((p >> 1) & 0x7FE0) | (p & 0x1F));
    fresh.format = format;
    fresh.loaded = true;
    fresh.charge = uint32_t(need);
    s = std::move(fresh);
    bytesInUse += s.charge;
    // A slot still loaded has returned or been unloaded earlier, so a slot is in the list at most
    // once.
    m_loadOrder.push_back(slot);
    if (m_recentBodies.size() == 8)
        m_recentBodies.erase(m_recentBodies.begin());
    m_recentBodies.push_back(body);
    return 0;
}

int DrawTileMesh(GlobeScan& scan, const TileMesh& mesh, const GlobeTransform& top, const MeshDrawParams& q)
{
    const size_t n = mesh.vertices.size();
    struct Projected : ProjectedVertex {
        bool nearSide;
        double distance;
    };
    // These buffers are reused by each call on the same thread, so beforeFaces must not draw
    // another mesh: it would overwrite them before the faces are filled.
    thread_local std::vector<Projected> proj;
    thread_local std::vector<int16_t> intensity;
    thread_local std::vector<std::array<double, 3>> points;
    proj.resize(n);
    intensity.assign(n, 4096);
    points.resize(n);
    const bool lit = q.fill && q.phases && mesh.normals.size() == n;
    const bool split = q.ringSplit && q.pass != 0;
    // Gives h below 24 fraction bits. With P 1000 and a point at (3000, 0, 4000), distance is
    // 5000, h is 1864135 and sx is cx + 333.
    const double hScale = q.projectionScale * 16777216.0;
    for (size_t j = 0; j < n; ++j) {
        const MeshPoint& v = mesh.vertices[j];
        const int64_t x = v[0], y = v[1], z = v[2];
        Projected& p = proj[j];
        p.X = int32_t(x * top.m[0] + y * top.m[3] + z * top.m[6] + top.tx);
        p.Y = int32_t(x * top.m[1] + y * top.m[4] + z * top.m[7] + top.ty);
        p.Z = int32_t(x * top.m[2] + y * top.m[5] + z * top.m[8] + top.tz);
        p.nearSide = split && p.Z < q.centreDepth;
        p.distance = std::sqrt(double(p.X) * p.X + double(p.Y) * p.Y + double(p.Z) * p.Z);
        const double denom = p.Z + p.distance;
        // The sum is zero for a point straight behind the eye or at it; such a point lands on the
        // projection centre. The cap keeps the factor within 32 bits.
        const int32_t h = denom > 0.0 ? int32_t(std::min(hScale / denom, 2.0e9)) : 0;
        p.sx = q.cx + int32_t((int64_t(p.X) * h) >> 24);
        p.sy = q.cy - int32_t((int64_t(p.Y) * h) >> 24);
        p.outside = p.sx < scan.clip[0] || p.sx > scan.clip[1] || p.sy < scan.clip[2] || p.sy > scan.clip[3];
        if (lit)
            intensity[j] = VertexIntensity(mesh.normals[j].data(), q.sun);
        if (q.points)
            points[j] = {v[0] * q.pointScale, v[1] * q.pointScale, v[2] * q.pointScale};
    }
    // Faces turned toward the camera; a shape's faces farthest first.
    thread_local std::vector<std::pair<double, int>> order;
    order.clear();
    MeshProjection* record = q.record;
    if (record) {
        record->vertices.assign(proj.begin(), proj.end());
        record->facing.assign(mesh.faces.size(), 0);
        record->drawnFaces.clear();
        record->drawnClipped.clear();
    }
    for (size_t i = 0; i < mesh.faces.size(); ++i) {
        const MeshFace& f = mesh.faces[i];
        if (f.count < 3)
            continue;
        int32_t nr[3];
        RotateByTop(top, f.normal, nr);
        const Projected& a = proj[f.index[0]];
        // Eye to corner against the normal: a product of zero or more means the face is edge-on or
        // turned away.
        const int64_t dot = int64_t(a.X >> 10) * nr[0] + int64_t(a.Y >> 10) * nr[1] + int64_t(a.Z >> 10) * nr[2];
        if (dot >= 0)
            continue;
        if (record)
            record->facing[i] = 1;
        // A face with corners on both sides of the centre depth is taken in both the far and the
        // near pass, so no gap opens between the halves.
        if (split) {
            bool wanted = false;
            for (int k = 0; k < f.count; ++k)
                wanted |= proj[f.index[k]].nearSide == (q.pass > 0);
            if (!wanted)
                continue;
        }
        double key = 0;
        if (mesh.layout.kind == 3)
            for (int k = 0; k < f.count; ++k)
                key += proj[f.index[k]].distance;
        order.emplace_back(key, int(i));
    }
    if (mesh.layout.kind == 3)
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (record && q.beforeFaces)
        q.beforeFaces(*record);
    int filled = 0;
    for (const auto& entry : order) {
        const MeshFace& f = mesh.faces[size_t(entry.second)];
        ScanVertex poly[4];
        bool outside = false;
        for (int k = 0; k < f.count; ++k) {
            const Projected& p = proj[f.index[k]];
            poly[k].x = p.sx;
            poly[k].y = p.sy;
            poly[k].u = f.uv[k][0];
            poly[k].v = f.uv[k][1];
            poly[k].intensity = intensity[f.index[k]];
            const auto& pt = points[f.index[k]];
            poly[k].p[0] = pt[0], poly[k].p[1] = pt[1], poly[k].p[2] = pt[2];
            outside |= p.outside;
        }
        if (q.fill && outside)
            scan.FillClippedPolygon(f.count, poly);
        else if (q.fill)
            scan.FillPolygon(f.count, poly);
        if (record) {
            record->drawnFaces.push_back(entry.second);
            record->drawnClipped.push_back(outside ? 1 : 0);
        }
        // With fill off a face is still recorded and counted.
        ++filled;
    }
    return filled;
}

TileLayout StandardTileLayout(int part, int level)
{
    TileLayout l;
    l.kind = 2;
    l.f = 2;
    if (part != 0) {
        l.U = 512, l.H = 64, l.N = 32, l.S = 32, l.C = 3, l.R = 2;
        return l;
    }
    switch (std::clamp(level, 0, 2)) {
    case 0: l.U = 256, l.H = 128, l.S = 8, l.C = 5, l.R = 9; break;
    case 1: l.U = 512, l.H = 256, l.S = 12, l.C = 5, l.R = 13; break;
    default: l.U = 1024, l.H = 512, l.S = 16, l.C = 5, l.R = 17; break;
    }
    l.N = l.H / 2;
    return l;
}

bool IrregularBody(int body) { return body == 11 || body == 12 || body == 17 || body == 35 || body == 46; }

bool ProceduralShape(int body, const TileLayout& l, std::vector<MeshPoint>& out)
{
    // Published triaxial radii (km) of Phobos, Deimos, Amalthea and Hyperion; a
    // generic elongated body for the small-body model.
    double a, b, c;
    switch (body) {
    case 11: a = 13.0, b = 11.4, c = 9.1; break;
    case 12: a = 7.8, b = 6.0, c = 5.1; break;
    case 17: a = 125.0, b = 73.0, c = 64.0; break;
    case 35: a = 180.0, b = 133.0, c = 103.0; break;
    case 46: a = 1.0, b = 0.75, c = 0.6; break;
    default: return false;
    }
    out.assign(size_t(TileVertexCount(l)), MeshPoint{0, 0, 0});
    for (int h = 0; h < 2; ++h)
        for (int t = 0; t <= l.S; ++t)
            for (int r = 0; r < l.R; ++r)
                for (int k = 0; k < l.C - 1; ++k) {
                    // Sector t = S repeats the angles of t = 0, which closes the seam. With S 8
                    // and C 5 a sector is 45 degrees and k steps 11.25, so t 3, k 2 lies at 157.5.
                    const double phi = k * 2 * kPi / (double(l.S) * (l.C - 1)) + (t < l.S ? t * 2 * kPi / l.S : 0.0);
                    // r runs from pole to equator in the first half and from equator to pole in
                    // the second, so the equator is computed twice at the same angle. R must be at
                    // least 2.
                    const double theta = (h == 0 ? 0.0 : kPi / 2) + r * (kPi / 2) / (l.R - 1);
                    const double n[3] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
                    // The ellipsoid's radius along n, roughened by a fixed pattern that
                    // vanishes at the poles and closes at the seam.
                    const double e = 1 / std::sqrt(n[0] * n[0] / (a * a) + n[1] * n[1] / (b * b) + n[2] * n[2] / (c * c));
                    const double rough = 1 + 0.05 * std::sin(3 * phi) * std::sin(2 * theta) +
                                         0.03 * std::cos(5 * phi + 1) * std::sin(3 * theta);
                    // Dividing by a sets the longest axis to 188 units before roughening: body 11
                    // at theta 90 degrees and phi 0 has rough 0.984, so x is 184.
                    const double rho = 188.0 * e / a * rough;
                    out[size_t(TileVertexIndex(l, h, t, r, k))] = {int32_t(rho * n[0]), int32_t(rho * n[1]),
                                                                   int32_t(rho * n[2])};
                }
    return true;
}

int ProceduralSlotPicture(int body, int part, int level, int layer, TileLayout& l, std::vector<uint8_t>& rgb)
{
    if (TextureSlotNumber(body, part, level, layer) < 0 || (part > 0 && body != 5))
        return 2;
    // One picture serves every level of the bodies that have only one.
    l = StandardTileLayout(part, SinglePicture(body) ? 2 : level);
    if (part == 0 && IrregularBody(body))
        l.kind = 3;  // drawn on its shape
    rgb.assign(size_t(l.U) * size_t(l.H) * 3, 0);
    // The small-body model's fallback colour is black (it never draws a disc): its
    // picture is tinted a rock grey instead, or the model would not show at all.
    const COLORREF base = body == 46 ? RGB(150, 145, 135) : GlobeFallbackColour(body);
    const double br = GetRValue(base), bg = GetGValue(base), bb = GetBValue(base);
    for (int v = 0; v < l.H; ++v)
        for (int u = 0; u < l.U; ++u) {
            double lon, colat;
            TexelSurfacePoint(l, part, u, v, lon, colat);
            double r, g, b;
            if (part == 0) {
                const double n[3] = {std::sin(colat) * std::cos(lon), std::sin(colat) * std::sin(lon), std::cos(colat)};
                double f = GlobeSurfacePattern(body, n);
                if (layer == 1)
                    f = 0.5 * f + 0.55;  // a paler cloud cover
                r = br * f, g = bg * f, b = bb * f;
            } else {
                const double* ring = kSaturnRingKm[part - 1];
                // For ring parts colat serves as the fraction of the way from the inner to the
                // outer edge.
                const double km = ring[0] + colat * (ring[1] - ring[0]);
                // A quarter of the brightness stays even at zero opacity: in the Encke gap 0.08
                // gives f 0.31 and a red of 67.
                const double f = 0.25 + 0.75 * SaturnRingOpacity(km);
                r = 215 * f, g = 195 * f, b = 160 * f;
            }
            uint8_t* px = &rgb[(size_t(v) * size_t(l.U) + size_t(u)) * 3];
            px[0] = uint8_t(std::clamp(int(r + 0.5), 0, 255));
            px[1] = uint8_t(std::clamp(int(g + 0.5), 0, 255));
            px[2] = uint8_t(std::clamp(int(b + 0.5), 0, 255));
        }
    return 0;
}

int BuiltInSlotPicture(int body, int part, int level, int layer, SlotPicture& out)
{
    std::vector<uint8_t> rgb;
    const int made = ProceduralSlotPicture(body, part, level, layer, out.layout, rgb);
    if (made != 0)
        return made;
    if (out.layout.kind == 3)
        ProceduralShape(body, out.layout, out.shape);
    out.texels.resize(rgb.size() / 3);
    // Keeps the top 5, 6 and 5 bits: (215, 195, 160) gives 26, 48 and 20, packed as 0xD614.
    for (size_t i = 0; i < out.texels.size(); ++i)
        out.texels[i] = uint16_t((rgb[3 * i] >> 3) << 11 | (rgb[3 * i + 1] >> 2) << 5 | (rgb[3 * i + 2] >> 3));
    return 0;
}
