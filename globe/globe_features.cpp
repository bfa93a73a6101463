#include "globe/globe_features.h"

#include "framework/byteorder.h"
#include "framework/fw.h"
#include "globe/globe_draw.h"
#include "platform/afx.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ---------------------------------------------------------------- files

int ParseFeatureFile(const std::vector<uint8_t>& bytes, FeatureFile& out)
{
    out = FeatureFile{};
    RecordReader r(bytes.data(), bytes.size());
    int16_t version, n, s, m;
    if (!r.ReadShortBE(version) || !r.ReadShortBE(n) || !r.ReadShortBE(s) || !r.ReadShortBE(m))
        return 4;
    // The counts come from the file: negative counts, records too small for the class
    // byte and a name, and a file shorter than its counts say are refused.
    if (version != 1 || n < 0 || m < 0 || s < kFeatureNameOffset)
        return 4;
    const size_t start = 8 + 2 * size_t(m);
    if (bytes.size() < start + size_t(n) * size_t(s))
        return 4;
    out.version = version;
    out.features.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const uint8_t* rec = bytes.data() + start + size_t(i) * size_t(s);
        SurfaceFeature& f = out.features[size_t(i)];
        for (int k = 0; k < 3; ++k)
            f.p[k] = ReadDoubleBE(rec + 8 * k);
        f.featureClass = rec[24];
        // The name ends at its NUL or at the end of the record, whichever comes first.
        const char* name = reinterpret_cast<const char*>(rec + kFeatureNameOffset);
        f.name.assign(name, strnlen(name, size_t(s - kFeatureNameOffset)));
    }
    return 0;
}

int ParseIconStrip(const std::vector<uint8_t>& bytes, IconStrip& out)
{
    out = IconStrip{};
    const size_t L = bytes.size();
    if (L < 54 || bytes[0] != 'B' || bytes[1] != 'M')
        return 4;
    const uint8_t* b = bytes.data();
    auto u32 = [&](size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24; };
    const uint32_t size = u32(2);
    const int32_t w = int32_t(u32(18)), h = int32_t(u32(22));
    const int bits = b[28] | b[29] << 8;
    if (size != L || bits != 24)
        return 4;
    // Sizes fit 16 bits; the strip holds one to four square icons; every row is there.
    if (w <= 0 || h <= 0 || w > 32767 || h > 32767 || h % w != 0 || h / w > kMaxFeatureClasses)
        return 4;
    const size_t row = 3 * size_t(w), padded = (row + 3) & ~size_t(3);
    if (54 + size_t(h) * padded > L)
        return 4;
    out.width = w;
    out.height = h;
    out.bgr.resize(row * size_t(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(&out.bgr[size_t(y) * row], b + 54 + size_t(h - 1 - y) * padded, row);
    return 0;
}

const char* FeatureFileName(int body)
{
    switch (body) {
    case 1: return "Venus_g1";
    case 2: return "Earth_g1";
    case 3: return "Mars_g1";
    case 9: return "Moon_g1";
    default: return nullptr;
    }
}

namespace {

int EntryIndex(int body)
{
    switch (body) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 9: return 3;
    default: return -1;
    }
}

// A name from the data joined to a folder of the data tree: a bare file name only.
bool BareName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find(':') == std::string::npos && name != "." && name != "..";
}

}  // namespace

int FeatureStore::LoadBodyData(int body, TextureSlotCache& slots)
{
    const char* name = FeatureFileName(body);
    if (!name || !BareName(name))
        return 2;
    const int e = EntryIndex(body);
    if (m_entries[e].loaded)
        return 0;
    if (m_entries[e].failed)
        return 4;
    return LoadBodyDataFrom(body, FW_ResolveMediaPath((std::string(":Media:Texture:") + name).c_str()), slots);
}

int FeatureStore::LoadBodyDataFrom(int body, const std::string& path, TextureSlotCache& slots)
{
    const int e = EntryIndex(body);
    if (e < 0)
        return 2;
    Entry& entry = m_entries[e];
    if (entry.loaded)
        return 0;
    if (entry.failed)
        return 4;
    // A failing file is reported once; the body is then drawn without features.
    auto fail = [&](const char* format) {
        entry.failed = true;
        if (report) {
            char text[1200];
            std::snprintf(text, sizeof text, format, path.c_str());
            report(text);
        }
        return 4;
    };
    bool found = false;
    const std::vector<uint8_t> bytes = ReadWholeFile(path, found);
    if (!found)
        return fail("Couldn't open file: %s");
    if (bytes.empty())
        return fail("Couldn't read file: %s");
    FeatureFile file;
    if (ParseFeatureFile(bytes, file) != 0) {
        if (bytes.size() >= 2 && ReadShortBE(bytes.data()) != 1) {
            entry.failed = true;  // a wrong version is refused without a message
            return 4;
        }
        return fail("Error of reading file: %s");
    }
    // The file and its two work lists (10 and 4 bytes a feature) within the budget.
    const uint64_t need = uint64_t(bytes.size()) + 14 * uint64_t(file.features.size());
    while (uint64_t(slots.budget) < need + slots.bytesInUse)
        if (!slots.RecoveryStep(-1))
            return 1;  // tried again at the next frame
    entry.file = std::move(file);
    entry.charge = uint32_t(need);
    entry.loaded = true;
    slots.bytesInUse += entry.charge;
    return 0;
}

void FeatureStore::Unload(int body, TextureSlotCache& slots)
{
    const int e = EntryIndex(body);
    if (e < 0 || !m_entries[e].loaded)
        return;
    // Exactly what the load charged comes back.
    slots.bytesInUse -= std::min(slots.bytesInUse, m_entries[e].charge);
    m_entries[e].file = FeatureFile{};
    m_entries[e].charge = 0;
    m_entries[e].loaded = false;
}

bool FeatureStore::UnloadOne(TextureSlotCache& slots)
{
    for (const int body : {1, 2, 3, 9})
        if (File(body)) {
            Unload(body, slots);
            return true;
        }
    return false;
}

const FeatureFile* FeatureStore::File(int body) const
{
    const int e = EntryIndex(body);
    return e >= 0 && m_entries[e].loaded ? &m_entries[e].file : nullptr;
}

int FeatureStore::LoadIconStrip()
{
    return LoadIconStripFrom(FW_ResolveMediaPath(":Media:Texture:emmv_g"));
}

int FeatureStore::LoadIconStripFrom(const std::string& path)
{
    icons = IconStrip{};
    bool found = false;
    const std::vector<uint8_t> bytes = ReadWholeFile(path, found);
    if (!found) {
        if (report)
            report("Couldn't open file: " + path);
        return 4;
    }
    return ParseIconStrip(bytes, icons);
}

// ---------------------------------------------------------------- projection

double FeatureLimbThreshold(double D)
{
    const double v = 1.2 / D;
    return v < 1.0 ? v : 1.0 / D;
}

bool ModelFeatureProjector::Place(const double p[3], double& sx, double& sy) const
{
    const double q = T[2][0] * p[0] + T[2][1] * p[1] + T[2][2] * p[2];
    if (!(q > FeatureLimbThreshold(D)))
        return false;
    const double Z = q + T[2][3];
    const double X = T[0][0] * p[0] + T[0][1] * p[1] + T[0][2] * p[2] + T[0][3];
    const double Y = T[1][0] * p[0] + T[1][1] * p[1] + T[1][2] * p[2] + T[1][3];
    if (Z == 0.0)
        return false;
    sx = (W + 1) / 2 - X / Z * f;
    sy = (H + 1) / 2 + Y / Z * f;
    return true;
}

bool GlobeFeatureProjector::Place(const double p[3], double& sx, double& sy) const
{
    // The point turned into the view frame (x right, y down, z away), as the mesh is.
    double v[3];
    for (int k = 0; k < 3; ++k)
        v[k] = p[0] * rotation[k] + p[1] * rotation[3 + k] + p[2] * rotation[6 + k];
    const double d = std::sqrt(centre[0] * centre[0] + centre[1] * centre[1] + centre[2] * centre[2]);
    if (!(d > radius) || !(radius > 0.0))
        return false;
    // Towards the eye from the centre is -centre.
    const double q = -(v[0] * centre[0] + v[1] * centre[1] + v[2] * centre[2]) / d;
    if (!(q > FeatureLimbThreshold(d / radius)))
        return false;
    const double c[3] = {centre[0] + radius * v[0], centre[1] + radius * v[1], centre[2] + radius * v[2]};
    const double l = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    if (!(c[2] + l > 0.0))
        return false;
    const double h = P / (c[2] + l);
    sx = cx + c[0] * h;
    sy = (H - 1 - cyRows) + c[1] * h;
    return true;
}

// ---------------------------------------------------------------- markers

void InsertFeatureLabel(std::vector<FeatureLabelEntry>& list, const FeatureLabelEntry& e)
{
    if (list.empty() || e.key >= list.back().key) {
        list.push_back(e);
        return;
    }
    if (e.key <= list.front().key) {
        list.insert(list.begin(), e);
        return;
    }
    // After the last entry whose key is not larger.
    const auto at = std::upper_bound(list.begin(), list.end(), e.key,
                                     [](int32_t key, const FeatureLabelEntry& x) { return key < x.key; });
    list.insert(at, e);
}

void OrderFeatureLabels(std::vector<FeatureLabelEntry>& list)
{
    // One at a time, an entry goes to the front of the entries of its key when, on its
    // arrival, its key was the smallest but not the largest; otherwise to their back. So
    // the entries of a key are those sent to the front, latest first, then the others in
    // their order.
    struct Ranked {
        int32_t key;
        int32_t rank;  // negative: sent to the front
        FeatureLabelEntry entry;
    };
    thread_local std::vector<Ranked> ranked;
    ranked.clear();
    ranked.reserve(list.size());
    int32_t lo = 0, hi = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const int32_t key = list[i].key;
        const bool front = i > 0 && key < hi && key <= lo;
        ranked.push_back({key, front ? -int32_t(i) - 1 : int32_t(i), list[i]});
        lo = i == 0 ? key : std::min(lo, key);
        hi = i == 0 ? key : std::max(hi, key);
    }
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return a.key != b.key ? a.key < b.key : a.rank < b.rank;
    });
    for (size_t i = 0; i < list.size(); ++i)
        list[i] = ranked[i].entry;
}

int FeatureLabelRounds(int featureClass, const int iconWidth[kMaxFeatureClasses])
{
    if (featureClass != 1)
        return 1;
    // When class 1's icon is the wider one the formula gives 0 or less: one round.
    return std::max(1, (iconWidth[0] - iconWidth[1] + 1) / 2 + 1);
}

namespace {

// Icons in the raster's form and the symmetric box of each icon's non-black pixels.
struct PreparedIcons {
    int w = 0, count = 0;
    // Each icon's shown pixels: row, column and value, so a marker writes only those.
    struct Shown {
        int16_t row, column;
        uint16_t value;
    };
    std::vector<Shown> shown[kMaxFeatureClasses];
    int width[kMaxFeatureClasses] = {}, height[kMaxFeatureClasses] = {};
    COLORREF colour[kMaxFeatureClasses] = {};
};

bool PrepareIcons(const IconStrip& strip, int format, bool oneBit, PreparedIcons& out)
{
    out.w = strip.width;
    out.count = strip.Icons();
    const int w = strip.width;
    for (int k = 0; k < out.count; ++k) {
        out.shown[k].clear();
        int left = w, right = -1, top = w, bottom = -1;
        bool first = true;
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = size_t(k * w + y) * size_t(w) + size_t(x);
                const uint8_t B = strip.bgr[3 * i], G = strip.bgr[3 * i + 1], R = strip.bgr[3 * i + 2];
                if (!(B | G | R))
                    continue;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
                uint16_t v;
                if (format == PixelFormat::Rgb565)
                    v = uint16_t((R >> 3) << 11 | (G >> 2) << 5 | B >> 3);
                else
                    v = uint16_t((R >> 3) << 10 | (G & 0xF8) << 2 | B >> 3);
                if (oneBit && k == 1)
                    v = format == PixelFormat::Rgb565 ? 0xFFFF : 0x7FFF;
                if (v == 0)
                    v = 1;  // a nearly black pixel still shows
                out.shown[k].push_back({int16_t(y), int16_t(x), v});
                if (first) {
                    out.colour[k] = RGB(R, G, B);
                    first = false;
                }
            }
        const int c = w / 2;
        out.width[k] = right < 0 ? 0 : 2 * std::max(c - left, right - c) + 1;
        out.height[k] = bottom < 0 ? 0 : 2 * std::max(c - top, bottom - c) + 1;
    }
    return true;
}

}  // namespace

int DrawFeatureMarkers(CDC* dc, const RasterInfo& raster, const FeatureFile& file, const IconStrip& strip,
                       unsigned classMask, const FeatureProjector& projector, LabelMask& mask,
                       const uint8_t* paletteIndex, FeatureDrawCounts* counts, LabelTextCache* cache)
{
    if (strip.Empty())
        return 0;  // no icons: the body goes on without markers
    if (strip.Icons() > kMaxFeatureClasses)
        return 4;
    const int format = raster.format;
    if (!raster.pixels || (format != PixelFormat::Rgb565 && format != PixelFormat::Rgb555 &&
                           !(format == PixelFormat::Indexed8 && paletteIndex)))
        return 8;
    const bool oneBit = dc && dc->GetDeviceCaps(BITSPIXEL) * dc->GetDeviceCaps(PLANES) <= 1;
    thread_local PreparedIcons icons;
    PrepareIcons(strip, format, oneBit, icons);
    const int W = raster.width, H = raster.height, w = icons.w, half = w / 2;
    thread_local std::vector<FeatureLabelEntry> list;
    list.clear();
    const size_t n = std::min<size_t>(file.features.size(), 32767);
    for (size_t i = 0; i < n; ++i) {
        const SurfaceFeature& f = file.features[i];
        const int k = f.featureClass;
        if (k >= kMaxFeatureClasses || k >= icons.count || !(classMask & (1u << k)))
            continue;
        double sx, sy;
        if (!projector.Place(f.p, sx, sy) || !(std::fabs(sx) <= 28000) || !(std::fabs(sy) <= 28000))
            continue;
        const int x = int(sx), y = int(sy);
        if (x < half || x >= W - half - 1 || y < half || y >= H - half - 1)
            continue;
        uint8_t* const corner = raster.pixels + ptrdiff_t(y - half) * raster.pitch;
        const int left = x - half;
        for (const PreparedIcons::Shown& p : icons.shown[k]) {
            uint8_t* row = corner + ptrdiff_t(p.row) * raster.pitch;
            if (format == PixelFormat::Indexed8)
                row[left + p.column] = paletteIndex[uint16_t(((p.value & 0x7FE0) << 1) | (p.value & 0x1F))];
            else
                reinterpret_cast<uint16_t*>(row)[left + p.column] = p.value;
        }
        mask.Mark(x - icons.width[k] / 2, y - icons.height[k] / 2, icons.width[k], icons.height[k]);
        const int32_t dx = x - W / 2, dy = y - H / 2;
        list.push_back({int32_t(std::min<int64_t>(int64_t(dx) * dx + int64_t(dy) * dy, INT32_MAX)), int16_t(i),
                        int16_t(x), int16_t(y)});
        if (counts)
            ++counts->icons;
    }
    if (!dc)
        return 0;
    // Nearest the middle first, in the order inserting them one by one gives.
    OrderFeatureLabels(list);
    const int psx = std::max(1, raster.printScaleX), psy = std::max(1, raster.printScaleY);
    // Names go through the renderer's line cache: copied into the raster when the context
    // draws there, otherwise drawn by the context, in either case without a new font.
    LabelTextCache local;
    LabelTextCache& text = cache ? *cache : local;
    text.SetFont(-13 * psy, VARIABLE_PITCH);
    const HFONT font = text.Font();
    if (!font)
        return 4;
    const HDC hdc = dc->GetSafeHdc();
    const HGDIOBJ oldFont = SelectObject(hdc, font);
    const COLORREF oldColour = dc->GetTextColor();
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const UINT oldAlign = dc->SetTextAlign(TA_LEFT | TA_BOTTOM);
    text.Begin(dc, raster, cache != nullptr);
    // Names are measured once per print scale; a frame measures only names not met before.
    const int scaleKey = psx << 16 | psy;
    if (file.measuredScale != scaleKey || file.measured.size() != file.features.size()) {
        file.measured.assign(file.features.size(), 0);
        file.measuredScale = scaleKey;
    }
    for (const FeatureLabelEntry& e : list) {
        const SurfaceFeature& f = file.features[size_t(e.record)];
        if (f.name.empty())
            continue;
        uint32_t& m = file.measured[size_t(e.record)];
        if (!m) {
            const CSize measured = dc->GetTextExtent(f.name.c_str());
            m = measured.cx > 0 && measured.cy > 0 ? uint32_t(std::min<LONG>(measured.cx, 0xFFFF)) << 16 |
                                                         uint32_t(std::min<LONG>(measured.cy, 0xFFFF))
                                                   : 0xFFFFFFFFu;
        }
        if (m == 0xFFFFFFFFu)
            continue;  // could not be measured
        const CSize size(LONG(m >> 16), LONG(m & 0xFFFF));
        const int tw = size.cx / psx, th = size.cy / psy - 4;
        const int k = f.featureClass, a = icons.width[k] / 2;
        const int rounds = FeatureLabelRounds(k, icons.width);
        for (int round = 0, g = 0; round < rounds; ++round, g += 2) {
            // The icon's box reaches a pixels from its centre, borders included: a corner
            // a pixels out would share the box's last column and row, and every label of
            // a one-round class would be refused. The corner lies one pixel beyond it.
            const int o = a + 1 + g / 2;
            const int px[4] = {e.x + o, e.x + o, e.x - o, e.x - o};
            const int py[4] = {e.y - o, e.y + o, e.y + o, e.y - o};
            int place = -1;
            for (int j = 0; j < 4 && place < 0; ++j)
                if (mask.Reserve(px[j], py[j], tw, th, uint8_t(j + 1)))
                    place = j;
            if (place < 0)
                continue;
            const int left = place < 2 ? px[place] : px[place] - tw + 1;
            const int bottom = place == 0 || place == 3 ? py[place] + 2 : py[place] - 2 + size.cy / psy;
            text.Draw(left * psx, bottom * psy, TA_LEFT | TA_BOTTOM, f.name,
                      oneBit && k == 1 ? RGB(255, 255, 255) : icons.colour[k]);
            if (counts)
                ++counts->names;
            break;
        }
    }
    dc->SetTextAlign(oldAlign);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColour);
    SelectObject(hdc, oldFont);
    return 0;
}
