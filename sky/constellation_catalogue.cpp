#include "sky/constellation_catalogue.h"
#include "framework/skyutil.h"

#include "framework/byteorder.h"
#include "framework/fixedproj.h"
#include "framework/line.h"
#include "framework/picture.h"
#include "framework/picturequad.h"
#include "platform/afx.h"
#include "sky/colourramps.h"
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr COLORREF kLineColour = RGB(96, 48, 207);

std::vector<uint8_t> ReadWhole(const char* virtualPath, bool& found)
{
    const char* path = FW_ResolveMediaPath(virtualPath);
    found = false;
    return path ? ReadWholeFile(path, found) : std::vector<uint8_t>();
}

void Report(ConstellationReport report, const char* file, const char* what)
{
    if (report)
        report((std::string("'") + file + "'\n" + what).c_str());
}

// Front test of the layer: fixed unit + 32767 z beyond 0.9 x the visibility limit.
bool InFront(double z32767, const SkyViewState& v)
{
    return v.m_fixedUnit + z32767 > 0.9 * v.m_visibilityLimit;
}

}  // namespace

long ConstellationPictureSet::FreePictures()
{
    long bytes = 0;
    for (const auto& [id, p] : decoded)
        bytes += long(p.grey.size() + p.aids.dark.size() + p.aids.reach.size() + p.aids.pairs.size() * sizeof(uint16_t));
    decoded.clear();
    return bytes;
}

void LoadConstellationPictureSet(ConstellationPictureSet& set, ConstellationReport report)
{
    if (set.tried)
        return;
    set.tried = true;
    bool found = false;
    const std::vector<uint8_t> bytes = ReadWhole("CATALOGS:CONSTELL.DAT", found);
    if (!found) {
        Report(report, "CONSTELL.DAT", "File not found");
        return;
    }
    if (!ReadFigureFile(bytes.data(), bytes.size(), FigureTag::ConstellationFile, set.figures, nullptr))
        Report(report, "CONSTELL.DAT", "File reading error");
}

namespace {

// The decoded picture of figure `id`, loading it the first time; null when it cannot
// be had ("Can't open constell file", once).
const ConstellationPictureSet::Picture* PictureOf(ConstellationPictureSet& set, int id, ConstellationReport report)
{
    if (auto it = set.decoded.find(id); it != set.decoded.end())
        return &it->second;
    if (set.missing.count(id))
        return nullptr;
    char path[80];
    std::snprintf(path, sizeof path, "MEDIA:SKYOBJCT:IMAGES:CONSTELL:CSL_%3.3d.pic", id);
    bool found = false;
    const std::vector<uint8_t> bytes = ReadWhole(path, found);
    PicImage image;
    if (!found || LoadPicImageFromBytes(bytes.data(), bytes.size(), &image, &g_GreyColorTable) <= 0 || !image.handle) {
        if (image.handle)
            FW_HandleFree(image.handle);
        set.missing.insert(id);
        if (report)
            report("Can't open constell file");
        return nullptr;
    }
    ConstellationPictureSet::Picture p;
    p.width = image.width;
    p.height = image.height;
    const auto* pixels = static_cast<const uint8_t*>(FW_HandleLock(image.handle));
    p.grey.assign(pixels, pixels + size_t(p.width) * size_t(p.height));
    FW_HandleUnlock(image.handle);
    FW_HandleFree(image.handle);
    p.aids = MakePictureAids(p.grey.data(), p.width, p.height);
    return &(set.decoded[id] = std::move(p));
}

}  // namespace

int LoadConstellationCatalogue(ConstellationCatalogue& cat, ConstellationReport report)
{
    struct Table { const char* path; const char* name; int kind; } tables[] = {
        {"CATALOGS:CS_BOUN.DAT", "CS_BOUN.DAT", 0},
        {"CATALOGS:CS_PAT.DAT", "CS_PAT.DAT", 1},
        {"CATALOGS:CS_INFO.DAT", "CS_INFO.DAT", 2},
    };
    for (const Table& t : tables) {
        if ((t.kind == 0 && cat.HasBoundaries()) || (t.kind == 1 && cat.HasPatterns()) || (t.kind == 2 && cat.HasInfo()))
            continue;
        bool found = false;
        const std::vector<uint8_t> bytes = ReadWhole(t.path, found);
        if (!found) {
            Report(report, t.name, "File not found");
            return 0;
        }
        bool ok = false;
        if (t.kind == 0)
            ok = ParseBoundaryFile(bytes.data(), bytes.size(), cat.boundaryIndex, cat.boundaries, nullptr);
        else if (t.kind == 1)
            ok = ParsePatternFile(bytes.data(), bytes.size(), cat.patternIndex, cat.patterns, nullptr);
        else
            ok = ParseInfoFile(bytes.data(), bytes.size(), cat.info, nullptr);
        if (!ok) {
            Report(report, t.name, "File reading error");
            return 0;
        }
    }
    return cat.HasInfo() ? 1 : 0;
}

ConstellationDrawCounts DrawConstellationCatalogue(const ConstellationCatalogue& cat,
                                                   const ConstellationDrawRequest& request)
{
    ConstellationDrawCounts counts;
    if (!request.view || !request.switches || !request.options)
        return counts;
    const SkyViewState& v = *request.view;
    const int16_t* options = request.options;
    const int32_t left = v.m_viewCenter[0], top = v.m_viewCenter[1], right = v.m_screenSize[0],
                  bottom = v.m_screenSize[1];
    const int32_t cx = (right - left) / 2, cy = (bottom - top) / 2;
    const Matrix3 m = Matrix3FromArray(&v.m_viewMatrix[0][0]);
    const FixedMatrix3 fm = PackFixedMatrix(m);
    const double scale = v.m_projectionScale;

    CDC* dc = request.raster && !request.printing ? nullptr : request.dc;
    const bool raster = request.raster && !request.printing;
    if (raster) {
        SetLineRaster(*request.raster);
        SetLineColour(GetRValue(kLineColour), GetGValue(kLineColour), GetBValue(kLineColour));
    }
    const COLORREF colour = request.printing && request.monochrome ? RGB(0, 0, 0) : kLineColour;
    const int width = request.printing ? 3 : 1;
    CPen linePen, boundaryPen;
    CPen* oldPen = nullptr;
    if (dc) {
        if (!linePen.CreatePen(PS_SOLID, width, colour) || !boundaryPen.CreatePen(PS_SOLID, width, colour))
            return counts;
        oldPen = dc->SelectObject(&boundaryPen);
    }
    auto segment = [&](ProjPoint a, ProjPoint b) {
        if (!ClipSegmentToRect(a, b, left, top, right, bottom, v.m_fieldOfView))
            return false;
        if (raster) {
            DrawClippedRasterLine(a.x, a.y, b.x, b.y);
        } else if (dc) {
            dc->MoveTo(a.x, a.y);
            dc->LineTo(b.x, b.y);
        }
        return true;
    };
    if (request.labels && cat.HasInfo()) {
        request.labels->labelSource = cat.info.data();
        request.labels->labelSourceCount = kConstellationTotal;
    }

    for (int i = 0; i < kConstellationTotal; ++i) {
        if (!request.switches[i])
            continue;
        // Name at the record's centre.
        if (options[3] != 0 && cat.HasInfo() && request.labels) {
            const int16_t* c = cat.info[size_t(i)].centre;
            Vector3 d = Vector3Make(c[0], c[1], c[2]);
            const double len = std::sqrt(Vector3Dot(d, d));
            if (len > 0) {
                d = Vector3Scale(1.0 / len, d);
                ProjPointD p;
                if (ProjectDirection(d, m, v, p)) {
                    uint32_t number = 0;
                    if (PlaceLabel(*request.labels, options[3], i, int(p.x), int(p.y), 5, number))
                        ++counts.names;
                }
            }
        }
        // Picture or picture outline.
        if (options[2] >= 10 && request.pictures) {
            ConstellationPictureSet& set = *request.pictures;
            LoadConstellationPictureSet(set, request.report);
            static NXPoly poly;
            static std::vector<ProjectedPatch> buffer;
            FigureDrawContext ctx;
            ctx.view = &v;
            ctx.poly = &poly;
            ctx.buffer = &buffer;
            const bool showPictures = options[2] == int16_t(ConstellationPictures::On) && raster;
            // Outlines go through the device context (the surface's or the printer's) in
            // their own pen: 3 units wide on a printer, black on one of two colours.
            CPen* outlinePen = nullptr;
            CPen* before = nullptr;
            if (showPictures) {
                ctx.drawPicture = [&](const ConstellationFigure& f, const POINT corners[4]) {
                    if (const auto* p = PictureOf(set, f.m_id, request.report)) {
                        DrawPictureQuad({p->grey.data(), p->width, p->height, &p->aids}, *request.raster, corners,
                                        g_SkyRamp);
                        ++counts.pictures;
                    }
                };
            } else if (request.dc && (outlinePen = CreateLinePen(request.dc, 66, 178, 231))) {
                ctx.dc = *request.dc;
                before = request.dc->SelectObject(outlinePen);
            }
            for (const auto& figure : set.figures)
                if (figure && figure->m_id == i && (showPictures || ctx.dc)) {
                    figure->Draw(ctx);
                    if (!showPictures)
                        ++counts.outlines;
                }
            if (outlinePen) {
                request.dc->SelectObject(before);
                delete outlinePen;
            }
        }
        // Figure lines, moved by proper motion.
        const ConstellationIndexEntry pe = cat.patternIndex.entry[i];
        if (options[1] != 0 && cat.HasPatterns() && size_t(pe.first) + size_t(pe.count) <= cat.patterns.size()) {
            if (dc)
                dc->SelectObject(&linePen);
            for (int k = pe.first + pe.count - 1; k >= pe.first; --k) {
                ProjPoint ends[2];
                int front = 0;
                for (int e = 0; e < 2; ++e) {
                    const PatternEnd& end = cat.patterns[size_t(k)].end[e];
                    const int16_t dir[3] = {end.dir.x, end.dir.y, end.dir.z};
                    const int32_t motion[2] = {int32_t(uint16_t(end.motion[0]) | (uint32_t(uint16_t(end.motion[1])) << 16)),
                                               int32_t(uint16_t(end.motion[2]))};
                    const Vector3 r = Matrix3MulVector(m, ProperMotionVector(dir, motion));
                    ends[e] = ProjectVector(r.x, r.y, r.z, scale, cx, cy, v.m_fixedUnit);
                    front += InFront(32767.0 * r.z, v) ? 1 : 0;
                }
                if (front > 0 && segment(ends[0], ends[1]))
                    ++counts.lines;
            }
        }
        // Boundaries in fixed point.
        const ConstellationIndexEntry be = cat.boundaryIndex.entry[i];
        if (options[0] != 0 && cat.HasBoundaries() && size_t(be.first) + size_t(be.count) <= cat.boundaries.size()) {
            if (dc)
                dc->SelectObject(&boundaryPen);
            for (int j = be.first + be.count - 1; j > be.first; --j) {
                const BoundaryRecord &a = cat.boundaries[size_t(j)], &b = cat.boundaries[size_t(j - 1)];
                if (a.line != b.line)
                    continue;
                const FixedVector3 ra = FixedMatrixMulVector(fm, a.dir), rb = FixedMatrixMulVector(fm, b.dir);
                if (!InFront(ra.z, v) && !InFront(rb.z, v))
                    continue;
                if (segment(ProjectFixedVector(ra, scale, cx, cy, v.m_fixedUnit),
                            ProjectFixedVector(rb, scale, cx, cy, v.m_fixedUnit)))
                    ++counts.boundaries;
            }
        }
    }
    if (dc && oldPen)
        dc->SelectObject(oldPen);
    return counts;
}
