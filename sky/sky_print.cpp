// The solar-system bodies of the last frame on the printed chart, and the orbit
// drawing the screen and the paper share.
#include "sky/sky.h"
#include "framework/constants.h"
#include "framework/dibsurface.h"
#include "framework/codes.h"
#include "framework/fixedproj.h"
#include "framework/vecmath.h"
#include "platform/afx.h"
#include "legend/printlegend.h"
#include "framework/settingsblocks.h"
#include "sky/asteroids.h"
#include "sky/comets.h"
#include "sky/planets.h"
#include "sky/skyframe.h"
#include "sky/solarsystem.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// The display mode of a drawn body: 1 symbol, 2 disc, 3 picture or globe (0 none);
// the selected comet and asteroid have modes of their own.
int ItemDisplayMode(const SkyItem& item, const DisplaySettings& s)
{
    switch (item.m_type) {
    case OBJ_COMET: return s.m_selectedComet.GetId() == item.m_index ? s.m_selectedCometMode : s.m_cometDisplayMode;
    case OBJ_ASTEROID: return s.m_selectedAsteroid.GetId() == item.m_index ? s.m_selectedAsteroidMode : s.m_asteroidDisplayMode;
    case OBJ_BODY: return item.m_index >= 0 && item.m_index < kBodyCount ? s.m_bodyDisplayMode[item.m_index] : 0;
    case OBJ_SPACECRAFT: return s.m_selectedSpacecraftMode;
    default: return 0;
    }
}

// Runs a drawing call with the view's projection scale divided by the divisor.
template <class F>
int WithReducedScale(SkyViewState& view, double divisor, F draw)
{
    const double saved = view.m_projectionScale;
    if (divisor > 0)
        view.m_projectionScale = saved / divisor;
    const int drawn = draw();
    view.m_projectionScale = saved;
    return drawn;
}

// A body put onto the paper's surface as the screen shows it. The layers' drawers draw
// for the screen's black sky: light laid over the dark (sprites, the Sun's picture, a
// globe's glow) and a globe's lit side painted with its night side left as the sky. On
// the white surface light over white is lost and a night side is paper. So the body is
// drawn twice, into a white and into a black scratch raster of the surface's size and
// format: what it painted over white goes onto the paper as painted; round the body, out
// to its disc and to the farthest light it laid over the dark, the black drawing goes
// onto the paper whole (the sky it is seen against, the night side, the light); beyond,
// any light over the dark. A comet's pictures are drawn for paper already (dark on light
// on a printer's DC): a comet that paints over white is taken as painted there.
class PaperBody {
public:
    static constexpr double kSkyRim = 2.0;  // pixels of the surface

    explicit PaperBody(const RasterInfo& paper)
        : m_paper(paper), m_bpp(BytesPerPixel(paper.format)),
          m_white(paper.width, paper.height, paper.format, false),
          m_black(paper.width, paper.height, paper.format, false)
    {
        if (!Usable())
            return;
        for (RasterBuffer* b : {&m_white, &m_black}) {
            RasterInfo info = b->Info();
            info.colourTable = paper.colourTable;
            FillRaster(info, b == &m_white ? RGB(255, 255, 255) : RGB(0, 0, 0));
        }
        m_whiteRow.assign(m_white.Row(0), m_white.Row(0) + size_t(paper.width) * m_bpp);
        m_blackRow.assign(m_black.Row(0), m_black.Row(0) + size_t(paper.width) * m_bpp);
    }
    bool Usable() const
    {
        return m_paper.pixels && m_bpp > 0 && m_paper.width > 0 && m_paper.height > 0 &&
               m_white.Info().pixels && m_black.Info().pixels;
    }
    // draw(raster) draws the body at (x, y) of the surface; disc: the body's own radius
    // there (0 for a body without a disc of its own). A planet, moon or asteroid draws
    // near its place (its sprite, its globe with its rings, the Sun's picture): only the
    // box round it is read back; a comet's tail may reach far, its whole drawing is read.
    // Returns what the drawing on black returned; inked is set when any pixel of the
    // paper changed.
    template <class Draw>
    int Put(Draw draw, bool comet, double x, double y, double disc, bool& inked)
    {
        inked = false;
        disc = std::isfinite(disc) ? std::clamp(disc, 0.0, 1.0e6) : 0.0;
        RasterInfo white = m_white.Info(), black = m_black.Info();
        white.colourTable = black.colourTable = m_paper.colourTable;
        // Both as the night sky's black (a globe's night side fades into the sky's colour).
        white.clearColour = black.clearColour = 0;
        const Box box = comet ? Whole() : Around(x, y, 3 * disc + 48);
        const int onWhite = draw(white);
        if (comet && !onWhite) {
            m_unread = true;  // nothing drawn, as the layer answers (most comets are too faint)
            return 0;
        }
        if (comet && Touched(m_white, m_whiteRow, box)) {
            Compose(x, y, 0, false, box, inked);
            return onWhite;
        }
        const int onBlack = draw(black);
        m_unread = m_unread || !comet;  // what a drawer put beyond its box
        // A body its layer does not draw (too faint, or not shown in a bright sky) is not
        // seen on the screen: no patch of sky stands for it on the paper.
        Compose(x, y, onBlack ? disc : -1, true, box, inked);
        return onBlack;
    }
    // Puts anything a drawer left beyond the box it was read back in onto the paper.
    void Finish(bool& inked)
    {
        inked = false;
        if (m_unread)
            Compose(0, 0, -1, true, Whole(), inked);
        m_unread = false;
    }

private:
    struct Box {
        int x0, y0, x1, y1;  // columns x0 .. x1 - 1, rows y0 .. y1 - 1
    };
    Box Whole() const { return {0, 0, m_paper.width, m_paper.height}; }
    Box Around(double x, double y, double r) const
    {
        auto at = [](double v, int most) { return int(std::clamp(v, 0.0, double(most))); };
        return {at(std::floor(x - r), m_paper.width), at(std::floor(y - r), m_paper.height),
                at(std::ceil(x + r) + 1, m_paper.width), at(std::ceil(y + r) + 1, m_paper.height)};
    }
    static bool Differs(const uint8_t* a, const uint8_t* b, int bpp) { return std::memcmp(a, b, size_t(bpp)) != 0; }
    bool Touched(const RasterBuffer& b, const std::vector<uint8_t>& ground, const Box& box) const
    {
        const size_t from = size_t(box.x0) * m_bpp, bytes = size_t(box.x1 - box.x0) * m_bpp;
        for (int y = box.y0; y < box.y1; ++y)
            if (bytes && std::memcmp(b.Row(y) + from, ground.data() + from, bytes) != 0)
                return true;
        return false;
    }
    // Puts the two drawings within the box onto the paper and makes both scratch rasters
    // plain again there. A disc below 0: no patch of sky, only what was drawn.
    void Compose(double cx, double cy, double disc, bool useBlack, const Box& box, bool& inked)
    {
        const int n = m_bpp;
        const size_t from = size_t(box.x0) * n, bytes = size_t(std::max(0, box.x1 - box.x0)) * n;
        if (!bytes)
            return;
        // The farthest light laid over the dark alone: the sky round the body reaches it.
        const bool patch = useBlack && disc >= 0;
        double reach2 = patch ? disc * disc : 0;
        std::vector<int> rows;
        for (int y = box.y0; y < box.y1; ++y) {
            const uint8_t *wr = m_white.Row(y), *br = m_black.Row(y);
            const bool w = std::memcmp(wr + from, m_whiteRow.data() + from, bytes) != 0;
            const bool b = useBlack && std::memcmp(br + from, m_blackRow.data() + from, bytes) != 0;
            if (!w && !b)
                continue;
            rows.push_back(y);
            if (!b || !patch)
                continue;
            for (int x = box.x0; x < box.x1; ++x)
                if (Differs(br + x * n, &m_blackRow[size_t(x) * n], n) &&
                    !Differs(wr + x * n, &m_whiteRow[size_t(x) * n], n)) {
                    const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                    reach2 = std::max(reach2, dx * dx + dy * dy);
                }
        }
        // A rim of the sky round it, so that a bright body's edge shows on white.
        if (patch && reach2 > 0)
            reach2 = (std::sqrt(reach2) + kSkyRim) * (std::sqrt(reach2) + kSkyRim);
        const double reach = std::sqrt(reach2);
        auto put = [&](int x, int y, const uint8_t* p) {
            uint8_t* to = m_paper.pixels + ptrdiff_t(y) * m_paper.pitch + ptrdiff_t(x) * n;
            if (Differs(to, p, n)) {
                std::memcpy(to, p, size_t(n));
                inked = true;
            }
        };
        // The round patch of sky, and every row that either drawing changed.
        const bool round = patch && reach > 0;
        const int top = round ? int(std::clamp(std::floor(cy - reach), double(box.y0), double(box.y1))) : box.y1;
        const int bottom = round ? int(std::clamp(std::ceil(cy + reach), double(box.y0), double(box.y1))) : box.y0;
        size_t next = 0;
        for (int y = box.y0; y < box.y1; ++y) {
            const bool changed = next < rows.size() && rows[next] == y;
            if (changed)
                ++next;
            const bool inPatch = y >= top && y < bottom;
            if (!changed && !inPatch)
                continue;
            uint8_t *wr = m_white.Row(y), *br = m_black.Row(y);
            const double dy = y + 0.5 - cy;
            for (int x = box.x0; x < box.x1; ++x) {
                const uint8_t* w = wr + size_t(x) * n;
                const uint8_t* b = br + size_t(x) * n;
                const double dx = x + 0.5 - cx;
                if (Differs(w, &m_whiteRow[size_t(x) * n], n))
                    put(x, y, w);
                else if (useBlack &&
                         ((inPatch && dx * dx + dy * dy <= reach2) || Differs(b, &m_blackRow[size_t(x) * n], n)))
                    put(x, y, b);
            }
            if (changed) {
                std::memcpy(wr + from, m_whiteRow.data() + from, bytes);
                std::memcpy(br + from, m_blackRow.data() + from, bytes);
            }
        }
    }

    RasterInfo m_paper;
    int m_bpp;
    RasterBuffer m_white, m_black;
    std::vector<uint8_t> m_whiteRow, m_blackRow;
    bool m_unread = false;
};

// Whether the screen writes the label of a Sun, planet or moon: its group is shown and
// the observer does not stand on it, whether or not its layer drew it.
bool BodyNamedOnScreen(const SkyItem& item, const DisplaySettings& s, const SkyViewState* frame)
{
    if (item.m_type != OBJ_BODY || item.m_index < 0 || item.m_index >= kBodyCount)
        return false;
    const bool groupOn = PlanetSettings::IsPlanetGroup(item.m_index) ? s.m_planetsOn : s.m_moonsOn;
    return groupOn && !IsUnderObserver(frame, item.m_index);
}

}  // namespace

bool MapToChart(double x, double y, const SkyViewState& v, const SkyViewState& p, double& cx, double& cy)
{
    if (!(v.m_halfScreenDiagonal > 0) || !(p.m_halfScreenDiagonal > 0))
        return false;
    const double k = p.m_halfScreenDiagonal / v.m_halfScreenDiagonal;
    cx = (x - v.m_screenSize[0] / 2) * k + p.m_screenSize[0] / 2;
    cy = (y - v.m_screenSize[1] / 2) * k + p.m_screenSize[1] / 2;
    return std::isfinite(cx) && std::isfinite(cy);
}

bool StrictlyInsideView(double x, double y, const SkyViewState& v)
{
    return v.m_viewCenter[0] < x && x < v.m_screenSize[0] && v.m_viewCenter[1] < y && y < v.m_screenSize[1];
}

int PrintLabelShift(double radius)
{
    if (!std::isfinite(radius))
        return 0;
    const double r = std::clamp(radius, -1.0e6, 1.0e6);
    return int(std::trunc(0.5 + 0.7 * std::trunc(r)));
}

int PrintItemMode(const SkyItem& item, const DisplaySettings& s, int overlay, int& symbol)
{
    symbol = 0;
    switch (item.m_type) {
    case OBJ_COMET:
        if (!s.m_cometsOn)
            return 0;
        symbol = 40;
        break;
    case OBJ_ASTEROID:
        if (!s.m_asteroidsOn)
            return 0;
        symbol = 30;
        break;
    case OBJ_BODY:
        if (!s.m_planetsOn && !s.m_moonsOn)
            return 0;
        symbol = item.m_index < 11 ? item.m_index + 10 : 21;
        break;
    default:
        return 0;  // spacecraft are not printed
    }
    const int mode = ItemDisplayMode(item, s);
    if (mode < 1 || mode > 3)
        return 0;
    if (overlay && (item.m_type != OBJ_BODY || mode != BodyDisplayMode::Globe))
        return 0;
    return mode;
}

void T_Sky::DrawOrbitsForPrint(CDC* dc, const RasterInfo& raster, PrintLegend& legend)
{
    if (WithReducedScale(*m_view, legend.m_reductionFactor, [&] { return DrawOrbitMap(dc, raster, m_Orbits); }))
        legend.m_surfaceUsed = 1;
}

void T_Sky::DrawTrailsForPrint(CDC* dc, DisplaySettings& s, PrintLegend& legend, const SkyViewState& printView,
                               double farDistance, double nearDistance)
{
    if (!m_planets)
        return;
    const Matrix3 V = Matrix3FromArray(&printView.m_viewMatrix[0][0]);
    for (const TrailPoint& p : TrailPointsToDraw(m_planets->m_trails, s, farDistance, nearDistance)) {
        Vector3 d = VectorFromAngles(p.lon, p.lat);
        ProjPointD at{0, 0};
        if (!ProjectDirection(d, V, printView, at))
            continue;
        int code = 0;
        switch (p.type) {
        case OBJ_COMET: code = 40; break;
        case OBJ_ASTEROID: code = 30; break;
        case OBJ_BODY: code = p.index >= 0 && p.index < 11 ? p.index + 10 : 21; break;
        case OBJ_SPACECRAFT: code = 70; break;
        default: continue;
        }
        legend.DrawSymbol(dc, int(at.x), int(at.y), 0, code, 1.0);
    }
}

void T_Sky::DrawLabelForPrint(CDC* dc, DisplaySettings* settings, PrintLegend* legend, SkyViewState* printView,
                              SearchSpace* printGrid, int overlay)
{
    if (!dc || !settings || !legend || !printView || !m_view || !m_Items)
        return;
    SkyItemArray& items = *m_Items;
    SkyViewState& frame = *m_view;
    CPen* oldPen = dc->SelectObject(CPen::FromHandle(HPEN(GetStockObject(BLACK_PEN))));
    RasterInfo raster;
    RasterSurface* surface = legend->m_pPrintSurface;
    const bool locked = surface && surface->Lock(0, raster);
    if (!locked)
        raster = RasterInfo{};
    const double reduction = legend->m_reductionFactor > 0 ? legend->m_reductionFactor : 1;

    // A body drawn by its layer into a raster of the legend's surface, at its place on
    // the chart reduced, with the surface's own view state; the Sun shown as a picture
    // gets its picture first, as on the screen.
    const double scale =
        frame.m_halfScreenDiagonal > 0 ? printView->m_halfScreenDiagonal / frame.m_halfScreenDiagonal / reduction : 0;
    auto reducedItem = [&](const SkyItem& item, double x, double y) {
        SkyItem reduced = item;
        reduced.m_x = x / reduction;
        reduced.m_y = y / reduction;
        reduced.m_radius = float(item.m_radius * scale);
        return reduced;
    };
    auto drawIntoSurface = [&](SkyItem reduced, const RasterInfo& into) -> int {
        SkyFrameScope scope(&legend->m_viewState);
        switch (reduced.m_type) {
        case OBJ_BODY:
            if (!m_planets)
                return 0;
            if (reduced.m_index == 10 && into.pixels && settings->m_planetsOn)
                m_planets->DrawSunPicture(&into, &reduced);
            return m_planets->DrawItem(dc, &reduced, &into, &settings->m_planetsOn, 1);
        case OBJ_COMET:
            return m_comets ? m_comets->DrawItem(dc, &reduced, &into,
                                                 *SettingsBlockView<CometsBlock>(&settings->m_cometsOn))
                            : 0;
        case OBJ_ASTEROID:
            return m_asteroids ? m_asteroids->DrawItem(dc, &reduced, &into,
                                                       *SettingsBlockView<AsteroidsBlock>(&settings->m_asteroidsOn))
                               : 0;
        default:
            return 0;
        }
    };
    if (overlay == 0)
        m_PrintBodyLabels.clear();
    std::optional<PaperBody> paperBody;  // made for the first body drawn by its layer
    // What reached the page: a body not drawn there takes no label.
    std::vector<char> onPage(items.size(), 0);

    if (overlay == 0) {
        if (locked)
            DrawOrbitsForPrint(dc, raster, *legend);
        if (!items.empty())
            DrawTrailsForPrint(dc, *settings, *legend, *printView, FLT_MAX, items[0].m_distance);
    }
    for (size_t k = 0; k < items.size(); ++k) {
        const SkyItem& item = items[k];
        double x = 0, y = 0;
        int symbol = 0;
        const int mode = PrintItemMode(item, *settings, overlay, symbol);
        if (mode && MapToChart(item.m_x, item.m_y, frame, *printView, x, y) && StrictlyInsideView(x, y, *printView)) {
            if (mode == 1) {
                legend->DrawSymbol(dc, int(x), int(y), 0, symbol, 1.0);
                onPage[k] = 1;
            } else if (mode == 2) {
                const int r = std::max(1, int(ProjectedRadius(item.m_diameter / 2.0, item.m_distance * kAuKm,
                                                              printView->m_projectionScale)));
                CBrush* oldBrush = dc->SelectObject(CBrush::FromHandle(HBRUSH(GetStockObject(BLACK_BRUSH))));
                dc->Ellipse(int(x) - r, int(y) - r, int(x) + r + 1, int(y) + r + 1);
                dc->SelectObject(oldBrush);
                onPage[k] = 1;
            } else if (overlay == 0) {
                const SkyItem reduced = reducedItem(item, x, y);
                bool inked = false;
                if (locked && !paperBody)
                    paperBody.emplace(raster);
                int drawn = 0;
                if (paperBody && paperBody->Usable()) {
                    const bool comet = item.m_type == OBJ_COMET;
                    const double disc = comet ? 0.0 : double(reduced.m_radius);
                    drawn = paperBody->Put([&](const RasterInfo& into) { return drawIntoSurface(reduced, into); },
                                           comet, reduced.m_x, reduced.m_y, disc, inked);
                } else if (locked) {
                    drawn = drawIntoSurface(reduced, raster);
                    inked = drawn != 0;
                }
                // The screen names the Sun, a planet or a moon whose group is shown even
                // where its layer draws nothing of it; a small body only where drawn.
                onPage[k] = drawn != 0 || (item.m_type == OBJ_BODY && BodyNamedOnScreen(item, *settings, m_view));
                if (inked)
                    legend->m_surfaceUsed = 1;
            } else if (item.m_type == OBJ_BODY) {
                // Only what the drawer puts through the DC reaches the paper.
                RasterInfo noPixels = raster;
                noPixels.pixels = nullptr;
                drawIntoSurface(reducedItem(item, x, y), noPixels);
            }
        }
        if (overlay != 0)
            continue;
        if (locked && WithReducedScale(frame, reduction, [&] {
                return RedrawOrbitsInFront(dc, raster, item, *settings, m_Orbits, frame, item.m_diameter / 2.0,
                                           item.m_radius);
            }) > 0)
            legend->m_surfaceUsed = 1;
        const double nearer = k + 1 < items.size() ? items[k + 1].m_distance : -FLT_MAX;
        DrawTrailsForPrint(dc, *settings, *legend, *printView, item.m_distance, nearer);
    }

    if (paperBody && paperBody->Usable()) {
        bool inked = false;
        paperBody->Finish(inked);
        if (inked)
            legend->m_surfaceUsed = 1;
    }

    if (overlay == 0 && printGrid) {
        CFont* oldFont = printGrid->fonts.normal ? dc->SelectObject(printGrid->fonts.normal) : nullptr;
        for (size_t k = 0; k < items.size(); ++k) {
            const SkyItem& item = items[k];
            if (!item.m_label || !onPage[k])
                continue;
            PlacedLabel label = m_ScreenLabels[uint32_t(item.m_label)];  // a missing number gets an empty record
            const int shift = PrintLabelShift(item.m_radius);
            double x = 0, y = 0;
            if (!MapToChart(double(label.x) + shift, double(label.y) + shift, frame, *printView, x, y))
                continue;
            char text[sizeof label.text + 1];
            std::memcpy(text, label.text, sizeof label.text);
            text[sizeof label.text] = 0;
            const int length = int(std::strlen(text));
            if (length == 0)
                continue;
            const CSize extent = dc->GetTextExtent(text, length);
            if (!(StrictlyInsideView(x, y, *printView) && StrictlyInsideView(x + extent.cx, y + extent.cy, *printView)))
                continue;
            PlacedLabel placed = label;
            placed.family = 6;
            FindLabelPosition(*printGrid, int(x) / std::max<int>(1, printGrid->cellWidth),
                              int(y) / std::max<int>(1, printGrid->cellHeight), 6, placed);
            // Written once everything else is on the paper, so that no globe covers it.
            m_PrintBodyLabels.push_back({int(x), int(y), std::string(text, size_t(length))});
        }
        if (oldFont)
            dc->SelectObject(oldFont);
    }
    if (locked)
        surface->Unlock();
    dc->SelectObject(oldPen);
}

void T_Sky::DrawBodyLabelsForPrint(CDC* dc, SearchSpace* printGrid)
{
    if (dc && !m_PrintBodyLabels.empty()) {
        CFont* oldFont = printGrid && printGrid->fonts.normal ? dc->SelectObject(printGrid->fonts.normal) : nullptr;
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        const COLORREF oldColour = dc->SetTextColor(RGB(0, 0, 0));
        for (const PrintBodyLabel& label : m_PrintBodyLabels)
            dc->TextOut(label.x, label.y, label.text.c_str(), int(label.text.size()));
        dc->SetTextColor(oldColour);
        dc->SetBkMode(oldMode);
        if (oldFont)
            dc->SelectObject(oldFont);
    }
    m_PrintBodyLabels.clear();
}

SkyViewState T_Sky::ChartViewState(const SkyViewState& frame, int width, int height)
{
    SkyViewState v = frame;
    v.m_viewCenter[0] = v.m_viewCenter[1] = 0;
    v.m_screenSize[0] = width;
    v.m_screenSize[1] = height;
    const double d = std::sqrt(double(width) * width + double(height) * height) / 2;
    const double fov = v.m_fieldOfView;
    v.m_projectionScale = d / std::tan(fov / 2);
    v.m_fixedUnit = 32767;
    v.m_visibilityLimit = (std::cos(fov) + 1) * 32767;
    v.m_cosFieldOfView = std::cos(fov);
    v.m_halfDiagonal = d;
    v.m_halfScreenDiagonal = d;
    return v;
}

namespace {

// The reduction of the legend's surface for a chart of a frame: the chart's pixels per
// pixel of the frame, whole, so that a body has at least its size on the screen there and
// is drawn as the screen draws it (a globe with its phase where the screen shows one, not
// a sprite); never more than the legend's own reduction.
int ChartReduction(const PrintLegend& legend, const SkyViewState& frame, const SkyViewState& chart)
{
    const int most = std::max(1, int(legend.m_reductionFactor));
    if (!(frame.m_halfScreenDiagonal > 0) || !(chart.m_halfScreenDiagonal > 0))
        return most;
    const double k = chart.m_halfScreenDiagonal / frame.m_halfScreenDiagonal;
    return std::clamp(int(std::floor(k)), 1, most);
}

// The legend's reduced surface as the view state of a chart describes it: the state
// with its sizes and projection divided by the reduction factor.
SIZE ReducedSurface(PrintLegend& legend, const SkyViewState& chart)
{
    const int f = legend.m_reductionFactor > 0 ? legend.m_reductionFactor : 1;
    SkyViewState& r = legend.m_viewState;
    r = chart;
    r.m_projectionScale /= f;
    for (int i = 0; i < 2; ++i)
        r.m_screenSize[i] = (chart.m_screenSize[i] - chart.m_viewCenter[i]) / f + chart.m_viewCenter[i];
    r.m_halfDiagonal /= f;
    r.m_halfScreenDiagonal = r.m_halfDiagonal;
    r.m_windowFieldOfView = r.m_fieldOfView;
    return SIZE{r.m_screenSize[0] - r.m_viewCenter[0], r.m_screenSize[1] - r.m_viewCenter[1]};
}

// Puts what was drawn into the legend's surface onto the chart, white as transparent.
void DrawSurfaceOntoChart(CDC* dc, PrintLegend& legend, int width, int height)
{
    auto* surface = dynamic_cast<DibSurface*>(legend.m_pPrintSurface);
    if (!surface || !legend.m_surfaceUsed)
        return;
    const RECT chart{0, 0, width, height};
    surface->DrawKeyed(dc->GetSafeHdc(), RGB(255, 255, 255), &chart);
}

void ClearSurface(PrintLegend& legend)
{
    if (legend.m_pPrintSurface)
        legend.m_pPrintSurface->Clear(RGB(255, 255, 255));
}

}  // namespace

int T_Sky::PrintChart(CDC* dc, DisplaySettings& s, const SkyViewState& frame, PrintLegend& legend, int width,
                      int height, int surfaceFormats)
{
    if (!dc || width <= 0 || height <= 0 || !(frame.m_fieldOfView > 0))
        return 0;
    SkyViewState chart = ChartViewState(frame, width, height);
    BindSettings(&s);
    m_settings = &s;

    SearchSpace grid;
    InitScreenParam(0, &grid, width, height);
    grid.view = &chart;
    ClearSearchSpace(0, &grid);
    SkyFrameScope scope(&chart);

    auto horizon = [&](int16_t setting) {
        if (m_markers && chart.m_onBodySurface && s.m_guidesOn && s.m_localGuidesOn && s.m_horizonSetting == setting)
            m_markers->DrawHorizon(dc, nullptr, &s.m_guidesOn);
    };

    if (m_milkyWay && s.m_milkyWayOn)
        m_milkyWay->Draw(nullptr, &chart, dc);
    if (m_markers) {
        m_markers->Init(&grid);
        m_markers->ClearBorderLabels();  // only this chart's grids label its border
        horizon(11);
        if (s.m_guidesOn)
            m_markers->Draw(dc, &s.m_guidesOn, 5, nullptr);
    }

    const int32_t legendReduction = legend.m_reductionFactor;
    legend.m_reductionFactor = ChartReduction(legend, frame, chart);
    const SIZE reduced = ReducedSurface(legend, chart);
    if (legend.CreatePrintSurface(surfaceFormats, reduced))
        ClearSurface(legend);
    if (m_nonStellars && s.m_deepSkyOn)
        m_nonStellars->DrawForPrint(dc, SettingsBlockView<DeepSkyBlock>(&s.m_deepSkyOn), &legend, &grid);
    DrawSurfaceOntoChart(dc, legend, width, height);
    if (m_stars && s.m_starsOn)
        m_stars->DrawForPrint(dc, &s.m_starsOn, &legend, &grid);
    if (m_constellations && s.m_constellationsOn)
        m_constellations->Draw(dc, nullptr, &s.m_constellationsOn, &grid);

    ClearSurface(legend);
    legend.m_surfaceUsed = 0;
    DrawLabelForPrint(dc, &s, &legend, &chart, &grid, 0);
    DrawSurfaceOntoChart(dc, legend, width, height);
    DrawLabelForPrint(dc, &s, &legend, &chart, &grid, 1);
    DrawBodyLabelsForPrint(dc, &grid);
    legend.ReleasePrintSurface();
    legend.m_reductionFactor = legendReduction;

    DrawLabelTexts(dc, m_PrintLabels, m_printFonts, true);
    horizon(12);

    if (m_markers)
        m_markers->Init(&m_SearchSpace);
    m_PrintLabels.clear();
    return 1;
}
