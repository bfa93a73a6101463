#include "framework/skyfigure.h"
#include "framework/constants.h"

#include "framework/fixedproj.h"
#include "platform/windows.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kAngleUnitsPerRadian = kRadToDegRounded * 100000.0;  // degrees x 100000
// Smallest stream bytes of one tagged child (a tag and an empty group), and of one
// patch; counts that would need more than the stream holds are refused at once.
constexpr size_t kMinChildBytes = 8;
constexpr size_t kMinPatchBytes = 17;

bool Fail(std::string* why, const std::string& text)
{
    if (why && why->empty())
        *why = text;
    return false;
}

bool ReadPoint(RecordReader& r, FixedVector3& out)
{
    int32_t p[2];
    if (!r.ReadLong2BE(p))
        return false;
    out = FixedFromAngles(p[0] / kAngleUnitsPerRadian, p[1] / kAngleUnitsPerRadian);
    return true;
}

bool ReadColour(RecordReader& r, bool rgb, RgbColour16& out)
{
    if (rgb) {
        uint16_t c[3];
        if (!r.ReadUShortBE(c[0]) || !r.ReadUShortBE(c[1]) || !r.ReadUShortBE(c[2]))
            return false;
        out = {c[0], c[1], c[2]};
        return true;
    }
    double grey;
    if (!r.ReadDoubleBE(grey))
        return false;
    out = FigureGreyColour(grey);
    return true;
}

bool ReadShape(RecordReader& r, FigureShape& s, std::string* why)
{
    int16_t count, flags, mode, fillRgb, lineRgb;
    if (!r.ReadShortBE(count) || !r.ReadShortBE(flags) || !r.ReadShortBE(mode) || !r.ReadShortBE(fillRgb) ||
        !r.ReadShortBE(lineRgb))
        return Fail(why, "shape header cut short");
    if (count < 0 || size_t(count) * kMinPatchBytes > r.Remaining())
        return Fail(why, "shape patch count beyond the stream");
    s.m_flags = flags;
    s.m_mode = mode;
    RgbColour16 line;
    if ((flags & kShapeFilled) && !ReadColour(r, fillRgb != 0, s.m_fill))
        return Fail(why, "shape fill colour cut short");
    if ((flags & kShapeOutlined) && !ReadColour(r, lineRgb != 0, line))
        return Fail(why, "shape line colour cut short");
    double reference[2];
    if (!r.ReadDouble2BE(reference))
        return Fail(why, "shape reference cut short");
    s.m_reference = FixedFromAngles(reference[0] / kRadToDegRounded, reference[1] / kRadToDegRounded);
    s.m_patches.resize(size_t(count));
    for (FixedPatch& p : s.m_patches) {
        uint8_t kind;
        if (!r.ReadByte(kind))
            return Fail(why, "patch cut short");
        bool ok;
        if (kind) {
            ok = ReadPoint(r, p.corner[0]) && ReadPoint(r, p.corner[1]) && ReadPoint(r, p.corner[2]) &&
                 ReadPoint(r, p.corner[3]);
        } else {
            ok = ReadPoint(r, p.corner[0]) && ReadPoint(r, p.corner[3]);
            p.corner[1] = p.corner[0];
            p.corner[2] = p.corner[3];
        }
        if (!ok)
            return Fail(why, "patch cut short");
        p.attribute = kind ? 1 : 0;
    }
    return true;
}

bool ReadCorners(RecordReader& r, int32_t corners[4][2])
{
    for (int k = 0; k < 4; ++k)
        if (!r.ReadLong2BE(corners[k]))
            return false;
    return true;
}

bool ReadCount(RecordReader& r, int16_t& count, size_t minBytes)
{
    return r.ReadShortBE(count) && count >= 0 && size_t(count) * minBytes <= r.Remaining();
}

}  // namespace

RgbColour16 FigureGreyColour(double grey)
{
    const uint16_t v = grey >= 0.6 ? kOuterRegionGrey : kInnerRegionGrey;
    return {v, v, v};
}

bool ReadFigureChildren(RecordReader& r, int count, SkyFigureList& out, int depth, std::string* why)
{
    if (depth > kMaxFigureDepth)
        return Fail(why, "figures nested too deep");
    if (count < 0 || size_t(count) * kMinChildBytes > r.Remaining())
        return Fail(why, "child count beyond the stream");
    out.clear();
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        int32_t tag;
        if (!r.ReadLongBE(tag))
            return Fail(why, "stream ends before a child's tag");
        if (uint32_t(tag) == uint32_t(FigureTag::Group)) {
            auto g = std::make_unique<FigureGroup>();
            int16_t n;
            if (!r.ReadShortBE(g->m_kind) || !ReadCount(r, n, kMinChildBytes))
                return Fail(why, "group header cut short or its count beyond the stream");
            if (!ReadFigureChildren(r, n, g->m_children, depth + 1, why))
                return false;
            out.push_back(std::move(g));
        } else if (uint32_t(tag) == uint32_t(FigureTag::Shape)) {
            auto s = std::make_unique<FigureShape>();
            if (!ReadShape(r, *s, why))
                return false;
            out.push_back(std::move(s));
        } else {
            return Fail(why, "unknown item tag at offset " + std::to_string(r.Offset() - 4));
        }
    }
    return true;
}

bool ReadFigureFile(const uint8_t* bytes, size_t size, FigureTag kind, SkyFigureList& out, std::string* why)
{
    out.clear();
    RecordReader r(bytes, size);
    int16_t count;
    if (!r.ReadShortBE(count) || count < 0)
        return Fail(why, "no figure count");
    SkyFigureList figures;
    for (int i = 0; i < count; ++i) {
        if (kind == FigureTag::ConstellationFile) {
            auto c = std::make_unique<ConstellationFigure>();
            uint8_t length;
            if (!r.ReadByte(length))
                return Fail(why, "figure cut short");
            std::string id(length, '\0');
            if (!r.ReadBytes(id.data(), length))
                return Fail(why, "figure id cut short");
            if (length == 0 || length > 7 || id.find_first_not_of("0123456789") != std::string::npos)
                return Fail(why, "figure id is not a number of at most 7 digits");
            std::memcpy(c->m_idText, id.data(), length);
            c->m_id = int16_t(std::atoi(c->m_idText));
            int16_t n;
            if (!ReadCorners(r, c->m_corners) || !ReadCount(r, n, kMinChildBytes))
                return Fail(why, "figure corners cut short or its count beyond the stream");
            if (!ReadFigureChildren(r, n, c->m_children, 1, why))
                return false;
            figures.push_back(std::move(c));
        } else if (kind == FigureTag::GalaxyFile) {
            auto g = std::make_unique<GalaxyFigure>();
            SkyFigureList child;
            if (!r.ReadShortBE(g->m_id) || !r.ReadLong2BE(g->m_centre) || !ReadCorners(r, g->m_corners))
                return Fail(why, "galaxy figure cut short");
            if (!ReadFigureChildren(r, 1, child, 1, why))
                return false;
            g->m_child = std::move(child[0]);
            figures.push_back(std::move(g));
        } else {
            return Fail(why, "unknown figure kind");
        }
    }
    out = std::move(figures);
    return true;
}

// ---------------------------------------------------------------- drawing

namespace {
bool Same(const FixedVector3& a, const FixedVector3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
}  // namespace

int ProjectPatchChain(const SkyViewState& view, const FixedPatch* in, ProjectedPatch* out, int count,
                      FixedVector3 reference)
{
    const ProjectionParams p = ProjectionParamsFromView(view);
    const double threshold = std::cos(p.fieldOfView) * 32763.7233;
    const int32_t cx = (p.right - p.left) / 2, cy = (p.bottom - p.top) / 2;
    const bool referenceInFront = FixedFromMatrix(p.viewMatrix, reference).z >= 0;
    struct Corner {
        ProjPointD point;
        bool outside;
    };
    auto project = [&](FixedVector3 c) {
        FixedVector3 v = FixedFromMatrix(p.viewMatrix, c);
        const bool outside = v.z < threshold;
        if (v.z < 0 && -int32_t(v.z) > p.fixedUnit)
            v.z = 1;
        const ProjPoint s = ProjectFixedVector(v, p.projectionScale, cx, cy, p.fixedUnit);
        return Corner{{double(s.x), double(s.y)}, outside};
    };
    int seen = 0;
    Corner last{};
    const FixedVector3* lastSource = nullptr;
    for (int i = 0; i < count; ++i) {
        const FixedPatch& patch = in[i];
        Corner c[4];
        c[0] = lastSource && Same(*lastSource, patch.corner[0]) ? last : project(patch.corner[0]);
        c[1] = Same(patch.corner[1], patch.corner[0]) ? c[0] : project(patch.corner[1]);
        c[3] = project(patch.corner[3]);
        c[2] = Same(patch.corner[2], patch.corner[3]) ? c[3] : project(patch.corner[2]);
        int outside = 0;
        for (int k = 0; k < 4; ++k) {
            out[i].point[k] = c[k].point;
            outside += c[k].outside ? 1 : 0;
        }
        out[i].visible = outside == 4 ? 0 : 1;
        out[i].attribute = patch.attribute;
        seen |= outside == 4 ? 1 : 2;
        last = c[3];
        lastSource = &patch.corner[3];
    }
    return (!referenceInFront && seen == 1) ? 1 : 3;
}

bool FigureShape::InPass(FigurePass pass) const
{
    return !((pass == FigurePass::Inner && m_fill.red != kInnerRegionGrey) ||
             (pass == FigurePass::Outer && m_fill.red != kOuterRegionGrey));
}

RgbColour16 FigureShape::PaintColour(const FigureDrawContext& ctx) const
{
    const uint16_t printGrey = ctx.pass == FigurePass::Inner ? 0xC0C0 : 0x8080;
    return ctx.target || ctx.screen ? m_fill : RgbColour16{printGrey, printGrey, printGrey};
}

int FigureShape::Draw(FigureDrawContext& ctx) const
{
    if (!InPass(ctx.pass))
        return 0;
    if (m_patches.empty() || !ctx.view || !ctx.poly || !ctx.buffer)
        return 0;
    const SkyViewState& v = *ctx.view;
    const int left = v.m_viewCenter[0], top = v.m_viewCenter[1], right = v.m_screenSize[0], bottom = v.m_screenSize[1];
    std::vector<ProjectedPatch>& buf = *ctx.buffer;
    if (buf.size() < m_patches.size() + 8)
        buf.resize(m_patches.size() + 8);
    if (ProjectPatchChain(v, m_patches.data(), buf.data(), int(m_patches.size()), m_reference) == 1)
        return 0;
    int count = int(m_patches.size());
    const bool filled = (m_flags & kShapeFilled) != 0;
    if (v.m_fieldOfView < 0.8 && filled) {
        for (int i = 0; i < count; ++i)
            buf[size_t(i)].visible = 1;
        count = ClipPatchesToRect(buf.data(), count, left, top, right, bottom);
    }
    if (filled && count > 0 && BuildSmoothOutline(*ctx.poly, buf.data(), count, ctx.style)) {
        if (ctx.regionMode && ctx.region) {
            // The region keeps only what falls in (a pixel around) the drawing rectangle: a
            // point projected from just behind the viewer must not make a region millions
            // of pixels wide.
            if (!ctx.poly->ClipToRect(left - 1, top - 1, right + 1, bottom + 1))
                return 1;
            if (!ctx.region->Region()) {
                ctx.poly->MakeRegion(*ctx.region);
            } else {
                RegionHolder own;
                ctx.poly->MakeRegion(own);
                ctx.region->Combine(own, ctx.groupKind == 1 ? 1 : 0);
            }
        } else {
            const RgbColour16 c = PaintColour(ctx);
            ctx.poly->SetColour((int32_t(c.green) << 16) | c.red, c.blue);
            ctx.poly->SetFillMode(m_mode);
            ctx.poly->Fill(ctx.target, ctx.dc, left, top, right, bottom);
        }
    }
    if ((m_flags & kShapeOutlined) && BuildSmoothOutline(*ctx.poly, buf.data(), int(m_patches.size()), ctx.style))
        ctx.poly->DrawOutline(ctx.target, ctx.dc, left, top, right, bottom);
    return 1;
}

int FigureGroup::Draw(FigureDrawContext& ctx) const
{
    if (m_kind == 1 && !ctx.regionMode && !m_children.empty()) {
        const auto* first = dynamic_cast<const FigureShape*>(m_children[0].get());
        if (!first || !first->InPass(ctx.pass))
            return 1;
        RegionHolder region;
        RegionHolder* saved = ctx.region;
        ctx.region = &region;
        ctx.regionMode = true;
        ctx.groupKind = 0;
        first->Draw(ctx);
        // Without the first area in view there is nothing to cut from.
        if (region.Region()) {
            ctx.groupKind = 1;
            for (size_t i = 1; i < m_children.size(); ++i)
                if (m_children[i])
                    m_children[i]->Draw(ctx);
        }
        ctx.groupKind = 0;
        ctx.regionMode = false;
        ctx.region = saved;
        // The same shade as a polygon fill of the colour, which paints each part 8 brighter.
        const RgbColour16 c = first->PaintColour(ctx);
        auto up = [](uint16_t v) { return std::min((v & 0xFF) + 8, 255); };
        region.FillAndDelete(int32_t((up(c.green) << 16) | up(c.red)), up(c.blue), ctx.dc, ctx.target);
        return 1;
    }
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (i == 1 && (m_kind == 0 || m_kind == 1))
            ctx.groupKind = m_kind;
        if (m_children[i])
            m_children[i]->Draw(ctx);
    }
    return 1;
}

int ConstellationFigure::Draw(FigureDrawContext& ctx) const
{
    if (m_children.empty() || !ctx.view)
        return -1;
    ctx.groupKind = 0;
    ctx.regionMode = false;
    double quad[4][2];
    for (int k = 0; k < 4; ++k) {
        quad[k][0] = m_corners[k][0] / 100000.0;
        quad[k][1] = m_corners[k][1] / 100000.0;
    }
    if (!IsQuadVisible(*ctx.view, quad))
        return -1;
    if (ctx.drawPicture) {
        const SkyViewState& v = *ctx.view;
        const Matrix3 m = Matrix3FromArray(&v.m_viewMatrix[0][0]);
        const int32_t cx = (v.m_screenSize[0] - v.m_viewCenter[0]) / 2, cy = (v.m_screenSize[1] - v.m_viewCenter[1]) / 2;
        POINT corners[4];
        for (int k = 0; k < 4; ++k) {
            const Vector3 d = Matrix3MulVector(m, VectorFromAngles(m_corners[k][0] / 100000.0 / 57.3,
                                                                   m_corners[k][1] / 100000.0 / 57.3));
            const ProjPoint p = ProjectVector(d.x, d.y, d.z, v.m_projectionScale, cx, cy, v.m_fixedUnit);
            corners[k] = {LONG(p.x), LONG(p.y)};
        }
        ctx.drawPicture(*this, corners);
        return -1;
    }
    ctx.style = {15, 15, 30};
    for (const auto& c : m_children)
        if (c)
            c->Draw(ctx);
    return -1;
}

int GalaxyFigure::Draw(FigureDrawContext& ctx) const
{
    if (!ctx.view || !m_child || !ctx.region)
        return -1;
    ctx.groupKind = 0;
    ctx.regionMode = true;
    ctx.style = {12, 12, 30};
    const SkyViewState& v = *ctx.view;
    const Matrix3 m = Matrix3FromArray(&v.m_viewMatrix[0][0]);
    bool anyFront = false;
    for (const auto& corner : m_corners) {
        const double ra = corner[0] / 100000.0 / 57.3, dec = corner[1] / 100000.0 / 57.3;
        const Vector3 d = Matrix3MulVector(m, Vector3Make(std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra),
                                                          std::sin(dec)));
        if (d.z >= 0.9 * v.m_cosFieldOfView)
            anyFront = true;
    }
    if (anyFront) {
        m_child->Draw(ctx);
        ctx.region->FillAndDelete((64 << 16) | 64, 64, ctx.dc, ctx.target);
    }
    ctx.regionMode = false;
    return -1;
}

int FigureSet::Draw(FigureDrawContext& ctx) const
{
    ctx.regionMode = false;
    if (ctx.view && IsQuadVisible(*ctx.view, m_quad))
        for (const auto& c : m_children)
            if (c)
                c->Draw(ctx);
    return 1;
}

bool ReadMilkyWayFile(const uint8_t* bytes, size_t size, SkyFigureList& out, std::string* why)
{
    out.clear();
    RecordReader r(bytes, size);
    uint8_t n;
    if (!r.ReadByte(n))
        return Fail(why, "no region count");
    const size_t itemsStart = 1 + kMilkyWayIndexEntryBytes * n;
    if (itemsStart > size)
        return Fail(why, "region index cut short");
    SkyFigureList regions;
    for (int i = 0; i < n; ++i) {
        auto set = std::make_unique<FigureSet>();
        uint8_t children;
        int32_t offset;
        r.Seek(1 + kMilkyWayIndexEntryBytes * size_t(i));
        r.ReadByte(children);
        r.ReadLongBE(offset);
        for (auto& corner : set->m_quad)
            r.ReadDouble2BE(corner);
        if (offset < 0 || size_t(offset) < itemsStart || size_t(offset) >= size)
            return Fail(why, "region " + std::to_string(i) + " points outside its file");
        for (const auto& corner : set->m_quad)
            if (!(std::fabs(corner[0]) <= 360) || !(std::fabs(corner[1]) <= 90))
                return Fail(why, "region " + std::to_string(i) + " has a corner off the sky");
        RecordReader items(bytes, size);
        items.Seek(size_t(offset));
        if (!ReadFigureChildren(items, children, set->m_children, 1, why))
            return false;
        set->m_setId = uint32_t(FigureTag::MilkyWayRegion);
        set->m_id = int16_t(i);
        regions.push_back(std::move(set));
    }
    out = std::move(regions);
    return true;
}
