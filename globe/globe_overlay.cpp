#include "globe/globe_overlay.h"

#include "framework/bodylongitude.h"
#include "framework/skyutil.h"
#include "globe/globe_texfile.h"
#include "platform/afx.h"

uint16_t GlobeGridColour565(int body) { return body == 0 || body == 9 ? 0x631F : 0xE71C; }

namespace {

bool WantsLines(const GlobeOverlayRequest& r) { return r.grid || r.equator || r.zeroMeridian || r.poles; }

bool WantsFeatures(const GlobeOverlayRequest& r) { return r.featureMask && r.closeUp && FeatureFileName(r.body); }

}  // namespace

bool PrepareGlobeOverlays(GlobeDrawState& st, const RasterInfo& raster, const TileMesh& mesh,
                          const GlobeTransform& top, const GlobeOverlayRequest& r, MeshDrawParams& params)
{
    // Shapes of triangle pairs (kind 3) have no cells to carry a grid.
    const bool lines = WantsLines(r) && mesh.layout.kind != 3 && st.lines.Bind(raster, g_PaletteIndexTable);
    if (!lines && !WantsFeatures(r))
        return false;
    params.record = &st.projection;
    params.beforeFaces = nullptr;
    st.poleStubs.handled[0] = st.poleStubs.handled[1] = true;
    if (lines && r.poles) {
        GlobeLines* out = &st.lines;
        const TileMesh* m = &mesh;
        const GlobeTransform* t = &top;
        PoleStubs* stubs = r.overModel ? &st.poleStubs : nullptr;
        const double radius = r.discRadius;
        params.beforeFaces = [out, m, t, stubs, radius](const MeshProjection& proj) {
            PoleMarks marks;
            if (!ComputePoleMarks(*m, proj, *t, true, marks))
                return;
            if (!stubs) {
                DrawPoleMarks(marks, true, *out);
                return;
            }
            // Over a model the disc is already drawn: the poles are antipodes, so the
            // disc's centre lies midway between their projections.
            const int cx = (marks.line[0][0] + marks.line[1][0]) / 2, cy = (marks.line[0][1] + marks.line[1][1]) / 2;
            DrawPoleStubs(marks, radius, cx, cy, *stubs, *out);
        };
    }
    return true;
}

int DrawGlobeOverlays(CDC* dc, GlobeDrawState& st, const RasterInfo& raster, const TileMesh& mesh,
                      const GlobeTransform& top, const GlobeOverlayRequest& r)
{
    st.crossings.count = 0;
    if (WantsLines(r) && mesh.layout.kind != 3 && st.lines.Format()) {
        GlobeGuideOptions o;
        o.grid = r.grid;
        o.numbers = r.numbers && r.grid;
        o.equator = r.equator;
        o.zeroMeridian = r.zeroMeridian;
        o.poles = r.poles && !r.overModel;  // over a model the stubs stand for the marks
        o.lonStep = r.lonStep;
        o.latStep = r.latStep;
        o.gridColour565 = GlobeGridColour565(r.body);
        DrawGlobeGuides(mesh, st.projection, top, o, st.lines, &st.crossings);
        if (r.overModel)
            DrawDeferredPoleStubs(st.poleStubs, st.lines);
    }
    const bool numbers = st.crossings.count > 0 && dc;
    const bool features = WantsFeatures(r);
    if (!numbers && !features)
        return 0;
    // Labels of grid numbers and features never overlap: one mask for both.
    if (!st.labels.Prepare(raster.width, raster.height))
        return 0;
    if (numbers)
        DrawGridNumbers(dc, raster, st.crossings, BodyLongitudeConvention(r.body), GlobeGridColour565(r.body),
                        st.labels, &st.gridText);
    if (!features)
        return 0;
    const FeatureFile* file = st.features.File(r.body);
    if (!file) {
        // Without a data tree (pictures drawn on their own) there are no feature files.
        if (!DataTreeHasTextures())
            return 0;
        // Told after the frame where the program takes the messages, else at once.
        if (!st.features.report)
            st.features.report = [](const std::string& text) {
                if (g_GlobeHooks.report)
                    g_GlobeHooks.report(text.c_str());
                else
                    AfxMessageBox(text.c_str(), MB_OK);
            };
        if (!st.iconStripTried) {
            st.iconStripTried = true;
            st.features.LoadIconStrip();
        }
        const int loaded = st.features.LoadBodyData(r.body, st.slots);
        if (loaded == 1)
            return 2;
        if (loaded != 0)
            return loaded == 4 ? 4 : 0;
        file = st.features.File(r.body);
    }
    // The mesh drawer's centre: column W / 2, row H / 2 counted upwards.
    GlobeFeatureProjector view = r.view;
    view.cx = raster.width / 2;
    view.cyRows = raster.height / 2;
    view.H = raster.height;
    const int drawn = DrawFeatureMarkers(dc, raster, *file, st.features.icons, r.featureMask, view, st.labels,
                                         g_PaletteIndexTable, nullptr, &st.featureText);
    return drawn == 4 ? 4 : 0;
}
