// Figure streams and the Milky Way's region file from outside: reading either kind of
// figure file and the region file must stay inside the input and refuse damage, and
// whatever is read must draw (projection, clipping, smoothing, cut-out groups) inside
// the raster at a wide and a narrow field.
#include "framework/dibsurface.h"
#include "framework/skyfigure.h"
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

void DrawAll(const SkyFigureList& figures, bool regions)
{
    static DibSurface surface(4);
    static bool made = surface.Create(64, 48) == 1;
    if (!made)
        return;
    static NXPoly poly;
    static std::vector<ProjectedPatch> buffer;
    for (double fov : {2.0, 0.02}) {
        SkyViewState v{};
        v.m_fieldOfView = fov;
        Matrix3ToArray(Matrix3Identity(), &v.m_viewMatrix[0][0]);
        v.m_fixedUnit = 32767;
        v.m_projectionScale = 40 / std::tan(fov / 2);
        v.m_screenSize[0] = 64;
        v.m_screenSize[1] = 48;
        v.m_cosFieldOfView = std::cos(fov);
        v.m_visibilityLimit = (std::cos(fov) + 1) * 32767;
        for (FigurePass pass : {FigurePass::All, FigurePass::Outer, FigurePass::Inner}) {
            RegionHolder region;
            FigureDrawContext ctx;
            ctx.target = &surface;
            ctx.view = &v;
            ctx.poly = &poly;
            ctx.buffer = &buffer;
            ctx.region = &region;
            ctx.pass = pass;
            ctx.style = {5, 5, 50};
            for (const auto& f : figures)
                if (f)
                    f->Draw(ctx);
            if (!regions)
                break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SkyFigureList figures;
    if (ReadFigureFile(data, size, FigureTag::ConstellationFile, figures, nullptr))
        DrawAll(figures, false);
    if (ReadFigureFile(data, size, FigureTag::GalaxyFile, figures, nullptr))
        DrawAll(figures, false);
    if (ReadMilkyWayFile(data, size, figures, nullptr))
        DrawAll(figures, true);
    return 0;
}
