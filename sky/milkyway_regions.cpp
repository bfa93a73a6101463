#include "sky/milkyway_regions.h"

#include "framework/byteorder.h"
#include "framework/constants.h"
#include "framework/fw.h"
#include <cstdio>
#include <vector>

void LoadMilkyWayRegions(MilkyWayRegions& mw, const char* virtualPath, void (*report)(const char* text))
{
    if (mw.tried)
        return;
    mw.tried = true;
    char text[300];
    const char* path = FW_ResolveMediaPath(virtualPath);
    bool found = false;
    const std::vector<uint8_t> bytes = path ? ReadWholeFile(path, found) : std::vector<uint8_t>();
    if (!found) {
        std::snprintf(text, sizeof text, "Can't open file %s", virtualPath);
        if (report)
            report(text);
        return;
    }
    if (bytes.empty() || !ReadMilkyWayFile(bytes.data(), bytes.size(), mw.regions, nullptr)) {
        std::snprintf(text, sizeof text, "Damaged file %s", virtualPath);
        if (report)
            report(text);
    }
}

FigureStyle MilkyWayStyle(double fieldOfView, bool coarse)
{
    const double f = fieldOfView * 360.0 / kPiRounded;
    FigureStyle s;
    if (f >= 80) {
        s = {5, 5, 50};
    } else if (f <= 1) {
        s = {40, 40, 30};
    } else {
        const double t = (f - 1) / 79;
        const int16_t a = int16_t(40 - 35 * t);
        s = {a, a, int16_t(30 + 20 * t)};
    }
    if (coarse) {
        s.a = int16_t(s.a * 8);
        s.b = int16_t(s.b * 8);
    }
    return s;
}

void DrawMilkyWayRegions(const MilkyWayRegions& mw, const SkyViewState& view, HDC dc, bool paper, bool coarse)
{
    if (mw.regions.empty() || !dc)
        return;
    static NXPoly poly;
    static std::vector<ProjectedPatch> buffer;
    FigureDrawContext ctx;
    ctx.view = &view;
    ctx.dc = dc;
    ctx.screen = !paper;
    ctx.poly = &poly;
    ctx.buffer = &buffer;
    // Which regions are in view is settled once for both passes.
    static std::vector<const FigureSet*> seen;
    seen.clear();
    for (const auto& region : mw.regions)
        if (const auto* set = dynamic_cast<const FigureSet*>(region.get()); set && IsQuadVisible(view, set->m_quad))
            seen.push_back(set);
    for (FigurePass pass : {FigurePass::Outer, FigurePass::Inner}) {
        ctx.pass = pass;
        for (const FigureSet* set : seen)
            for (const auto& child : set->m_children) {
                ctx.style = MilkyWayStyle(view.m_fieldOfView, paper || coarse);
                if (child)
                    child->Draw(ctx);
            }
    }
}
