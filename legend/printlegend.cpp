/*
 * Builds, lays out and draws the legend printed with a sky chart, and draws the chart's star marks
 * so that they agree with it. The constructor fills one list of items, whose position in the list
 * picks their layout row; the setters find items by id and change their texts, range and display
 * states. DrawPage paints the panel, the chart frame and the notice, while border labels are added
 * one at a time. SetMagnitudeRange stores limits and a class count that StarSymbolSize reads, so
 * the range has to be set before the stars are drawn.
 */
#include "framework/constants.h"
#include "legend/printlegend.h"
#include "framework/dibsurface.h"
#include "framework/displaysettings.h"
#include "framework/fw.h"
#include "platform/afx.h"
#include "legend/astrosymbol.h"
#include "legend/legendlayout.h"
#include "res/resids.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

std::string Str(UINT id)
{
    CString s;
    s.LoadString(id);
    return std::string(static_cast<const char*>(s));
}

std::string Colon(UINT id) { return Str(id) + ":"; }

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kScaleColour = RGB(0x33, 0x33, 0x66);
constexpr COLORREF kListColour = RGB(0x42, 0x42, 0x42);
constexpr COLORREF kSolarColour = RGB(0x00, 0x33, 0x33);
constexpr int kPanelInset = 4;
constexpr int kNoticeString = 3275;

PrintItemDescriptor Descriptor(int id, int caption, int inset, int text, COLORREF colour, int flags)
{
    return PrintItemDescriptor{id, caption, inset, text, colour, flags};
}

// One row of a symbol list: its label, where its state comes from and its symbol.
enum class StateSource { Blank, DeepSky, Body, Asteroids, Comets, Spacecraft };
// The constructor and SetSymbolStates both walk the table of these rows, so each list shows its
// rows in table order. For DeepSky, which indexes m_deepSkyClassOn; for Body, m_bodyDisplayMode;
// the other sources do not read it. A label of 0 goes with the Blank rows.
struct SymbolRow {
    int list;
    UINT label;
    bool colon;
    StateSource source;
    int which;  // deep-sky class or body index
    int code;
};

// The symbol code is stored separately because it does not always follow from the class: class 10
// has code 60, but class 11 has 64.
constexpr SymbolRow kSymbolRows[] = {
    {18, 3300, false, StateSource::DeepSky, 0, 50},   {18, 3301, false, StateSource::DeepSky, 1, 51},
    {18, 3302, false, StateSource::DeepSky, 2, 52},   {19, 3303, false, StateSource::DeepSky, 7, 57},
    {19, 3304, false, StateSource::DeepSky, 8, 58},   {19, 3305, false, StateSource::DeepSky, 9, 59},
    {20, 3306, false, StateSource::DeepSky, 3, 53},   {20, 3307, false, StateSource::DeepSky, 4, 54},
    {20, 3308, false, StateSource::DeepSky, 5, 55},   {20, 3309, false, StateSource::DeepSky, 6, 56},
    {21, 3310, false, StateSource::DeepSky, 10, 60},  {21, 3311, false, StateSource::DeepSky, 11, 64},
    {21, 3312, false, StateSource::DeepSky, 12, 62},  {21, 3242, true, StateSource::DeepSky, 13, 63},
    {22, 3131, true, StateSource::Body, 10, 20},      {22, 0, false, StateSource::Blank, 0, 0},
    {22, 3324, true, StateSource::Body, 0, 10},       {22, 3061, true, StateSource::Body, 1, 11},
    {22, 18, true, StateSource::Body, 2, 12},         {22, 3066, true, StateSource::Body, 3, 13},
    {22, 3325, true, StateSource::Body, 4, 14},       {22, 3326, true, StateSource::Body, 5, 15},
    {22, 3327, true, StateSource::Body, 6, 16},       {22, 3328, true, StateSource::Body, 7, 17},
    {22, 3329, true, StateSource::Body, 8, 18},       {22, 0, false, StateSource::Blank, 0, 0},
    {22, 16, true, StateSource::Body, 9, 19},         {22, 142, true, StateSource::Asteroids, 0, 30},
    {22, 143, true, StateSource::Comets, 0, 40},      {22, 0, false, StateSource::Blank, 0, 0},
    {22, 144, true, StateSource::Spacecraft, 0, 70},
};

// The display mode of a row's source, as an index into its list of state texts.
int RowMode(const SymbolRow& row, const DisplaySettings& s)
{
    // Gives 0 for hidden, 1 icon, 2 area or disk, 3 image. A deep-sky or body group that is
    // switched off as a whole gives -1, which SetSymbolStates shows as hidden too.
    switch (row.source) {
    case StateSource::DeepSky: {
        if (!s.m_deepSkyOn)
            return -1;
        if (!s.m_deepSkyClassOn[row.which])
            return 0;
        // Classes 0 to 2 follow the cluster options, 3 to 6 the galaxy options, 7 to 9 the nebula
        // options and 10 to 13 the active-source switch. These limits have to move with the
        // numbering in kSymbolRows.
        const int t = row.which;
        const int16_t family = t <= 2 ? s.m_clusterOptions : t <= 6 ? s.m_galaxyOptions
                               : t <= 9 ? s.m_nebulaOptions
                                        // The active sources have a switch, not an options word:
                                        // the sky draws them as icons while it is on.
                                        : int16_t(s.m_activeSourcesOn ? 4 : 0);
        // Option 5 gives 5 - 3 = 2, the area text. A value outside 4 to 6 gives 0, so the row
        // reads hidden although its class is on.
        return family >= 4 && family <= 6 ? family - 3 : 0;  // 4 icon, 5 area, 6 image
    }
    case StateSource::Body: {
        // Body 9 answers to the moons switch, the others, 10 included, to the planets switch.
        const int16_t on = row.which == 9 ? s.m_moonsOn : s.m_planetsOn;
        if (!on)
            return -1;
        return s.m_bodyDisplayMode[row.which];
    }
    case StateSource::Asteroids:
        return s.m_asteroidsOn ? s.m_asteroidDisplayMode : 0;
    case StateSource::Comets:
        return s.m_cometsOn ? s.m_cometDisplayMode : 0;
    case StateSource::Spacecraft:
        return s.m_spacecraftOn ? s.m_selectedSpacecraftMode : 0;
    case StateSource::Blank:
        break;
    }
    return 0;
}

}  // namespace

// Items are pushed in id order, 10 to 22 without gaps, because SetOrientation derives the layout
// row from the position in m_items: id 15 has index 5 and gets row 7. An item inserted in the
// middle would shift the rectangles of those after it.
PrintLegend::PrintLegend()
    : PrintItem(Descriptor(30, 0, 4, 0, kBlack, 0), std::string()),
      m_chartFrame(Descriptor(31, 0, 10, 0, kBlack, 0))
{
    const COLORREF* grey = PrintPanel::kGreyRamp;
    const COLORREF* red = PrintPanel::kRedRamp;
    const char* icon = FW_ResolveMediaPath("MEDIA:PRINT:PRNICON.BMP");
    m_items.push_back(std::make_unique<PrintBitmapItem>(Descriptor(10, 0, 1, 40, kBlack, 1), icon));
    auto time = std::make_unique<PrintTextBox>(Descriptor(11, 70, 0, 40, kBlack, 0), Str(IDS_TIME_CAPTION), std::string(), 0);
    auto location = std::make_unique<PrintTitledTextBox>(Descriptor(12, 70, 0, 40, kBlack, 0), Colon(IDS_LOCATION),
                                                         std::string(), std::string(), 0);
    auto view = std::make_unique<PrintTitledTextBox>(Descriptor(13, 70, 0, 40, kBlack, 0), Str(IDS_VIEW_CAPTION), std::string(),
                                                     std::string(), 0);
    auto guides = std::make_unique<PrintTextBox>(Descriptor(14, 70, 0, 40, kBlack, 0), Colon(IDS_GUIDES), std::string(), 0);
    // The casts give the four boxes one pointer type, which the braced list needs. The ramps are
    // set before the moves below empty the local pointers.
    for (PrintPanel* box : {static_cast<PrintPanel*>(time.get()), static_cast<PrintPanel*>(location.get()),
                            static_cast<PrintPanel*>(view.get()), static_cast<PrintPanel*>(guides.get())})
        box->SetRamps(grey, 16, red, 5);
    m_items.push_back(std::move(time));
    m_items.push_back(std::move(location));
    m_items.push_back(std::move(view));
    m_items.push_back(std::move(guides));
    // The sizes 76 and 8 are repeated as constants in StarSymbolSize. The two places have to
    // agree, or the stars on the chart no longer match the printed scale.
    m_items.push_back(std::make_unique<PrintMagnitudeScale>(Descriptor(15, 70, 1, 46, kScaleColour, 1), Str(IDS_STELLAR_MAGNITUDES), 76,
                                                            8, -0.4, 8.0));
    m_items.push_back(std::make_unique<PrintDoubleStarScale>(Descriptor(16, 70, 1, 46, kScaleColour, 1), Str(IDS_DOUBLE_OR_MULTIPLE), 5,
                                                             88, 10, Str(IDS_JOINT_MAGNITUDES), 8.1));
    m_items.push_back(std::make_unique<PrintVariableStarScale>(Descriptor(17, 70, 1, 46, kScaleColour, 1), Str(IDS_VARIABLE),
                                                               5, 46, Str(IDS_MAX_BRIGHTNESS), 8.1));
    // The four captions have consecutive string ids: list 20 takes IDS_LEGEND_LIST_FIRST + 2.
    for (int id = 18; id <= 21; ++id)
        m_items.push_back(
            std::make_unique<PrintSymbolList>(Descriptor(id, 70, 1, 46, kListColour, 1), Str(UINT(IDS_LEGEND_LIST_FIRST + id - 18))));
    m_items.push_back(
        std::make_unique<PrintTwoColumnSymbolList>(Descriptor(22, 70, 1, 46, kSolarColour, 1), Str(IDS_SOLAR_SYSTEM_OBJECTS)));
    // These rows carry no state text yet; SetSymbolStates rebuilds them with one. A row whose list
    // id finds no symbol list is passed over.
    for (const SymbolRow& row : kSymbolRows)
        if (auto* list = dynamic_cast<PrintSymbolList*>(FindItem(row.list)))
            list->AddEntry(row.code, 0, row.label ? (Str(row.label) + (row.colon ? ":" : "")).c_str() : nullptr,
                           nullptr);
    // Comes after the items are made, since it hands each of them its rectangle.
    SetOrientation(1);
    m_surfaceUsed = 0;
    m_pPrintSurface = nullptr;
    m_reductionFactor = 5;
}

// The items are freed by their unique pointers, but the print surface is a raw pointer that this
// object owns.
PrintLegend::~PrintLegend() { ReleasePrintSurface(); }

PrintItem* PrintLegend::FindItem(int id) const
{
    for (const auto& item : m_items)
        if (item->Id() == id)
            return item.get();
    return nullptr;
}

PrintItem* PrintLegend::SetOrientation(int o)
{
    if (o == Orientation())
        return this;
    // The panel takes layout row 0 and the item at index i row i + 2, so id 22, at index 12, takes
    // row 14.
    const LegendRect& panel = LegendLayoutRow(0, o);
    SetRect(panel.x, panel.y, panel.width, panel.height);
    for (size_t i = 0; i < m_items.size(); ++i) {
        const LegendRect& r = LegendLayoutRow(int(i) + 2, o);
        m_items[i]->SetOrientation(o);
        m_items[i]->SetRect(r.x, r.y, r.width, r.height);
    }
    m_chartFrame.SetOrientation(o);
    m_orientation = o;
    return this;
}

// Has to run before a new page is labelled: spans kept from the last page would make Reserve
// refuse labels at the same places.
void PrintLegend::ResetBorderLabels()
{
    m_borderLabels = 0;
    for (PrintLabelSpans& spans : m_spans)
        spans.Clear();
    m_surfaceUsed = 0;
}

void PrintLegend::GetPageRect(RECT* out) const
{
    if (!out)
        return;
    // The 40 units added below the frame equal the height of the notice's font in DrawPage, so the
    // two change together.
    const RECT& frame = m_chartFrame.Rect();
    *out = RECT{m_rect.left, m_rect.top, frame.right, frame.bottom + 40};
}

void PrintLegend::GetChartRect(RECT* out) const { m_chartFrame.GetContentRect(out); }

// ---- Texts ----------------------------------------------------------------------------------

void PrintLegend::SetBoxText(int id, const std::string& title, const std::string& text)
{
    // A plain box fails this cast and its title is dropped, which is why the setters for 11 and 14
    // pass an empty one.
    if (auto* titled = dynamic_cast<PrintTitledTextBox*>(FindItem(id)))
        titled->SetTitle(title);
    if (auto* box = dynamic_cast<PrintTextBox*>(FindItem(id)))
        box->SetText(text);
}

namespace {
// A std::string must not be built from a null pointer. The setters keep their line breaks, so a
// null date leaves the second line empty and the time stays on the third.
std::string S(const char* s) { return s ? s : ""; }
}  // namespace

void PrintLegend::SetTimeText(const char* kind, const char* date, const char* time)
{
    SetBoxText(11, std::string(), S(kind) + "\n" + S(date) + "\n" + S(time));
}

void PrintLegend::SetLocationText(const char* title, const char* a, const char* b, const char* c)
{
    SetBoxText(12, S(title), S(a) + "\n" + S(b) + "\n" + S(c));
}

void PrintLegend::SetViewText(const char* title, const char* a, const char* b, const char* c)
{
    SetBoxText(13, S(title), S(a) + "\n" + S(b) + "\n" + S(c));
}

void PrintLegend::SetGuidesText(const char* grids, const char* fieldOfView)
{
    SetBoxText(14, std::string(), S(grids) + "\n" + S(fieldOfView));
}

// The caller's limits are only a request: m_faintest, the class count and the step are read back
// from the scale, so that StarSymbolSize works with the classes that are printed. A NaN or
// infinite limit drops the whole call and the earlier range stays.
void PrintLegend::SetMagnitudeRange(double b, double f)
{
    if (!std::isfinite(b) || !std::isfinite(f))
        return;
    // A limit of -4 becomes -1.5. The scale receives this value as it is, while m_brightest keeps
    // the result of FloorToHalf.
    if (!(b >= -1.5))
        b = -1.5;
    m_brightest = FloorToHalf(b);
    m_faintest = f;
    m_classStep = 1.0;
    if (auto* scale = dynamic_cast<PrintMagnitudeScale*>(FindItem(15))) {
        scale->SetRange(b, f);
        m_faintest = scale->LastLimit();
        m_classCount = scale->Count();
        m_classStep = scale->Step();
    }
    // Runs after the scale has settled m_faintest, so both notes show the limit that the scale
    // ends on.
    for (int id : {16, 17})
        if (auto* note = dynamic_cast<PrintDoubleStarScale*>(FindItem(id)))
            note->SetNoteValue(m_faintest);
}

void PrintLegend::SetSymbolStates(const DisplaySettings* s)
{
    if (!s)
        return;
    // RowMode's result indexes both arrays; they differ only at 2, where a body reads disk instead
    // of area.
    const std::string general[4] = {Str(IDS_HIDDEN), Str(IDS_ICON), Str(IDS_AREA), Str(IDS_IMAGE)};
    const std::string bodies[4] = {Str(IDS_HIDDEN), Str(IDS_ICON), Str(IDS_DISK), Str(IDS_IMAGE)};
    // The lists are emptied before they are refilled from kSymbolRows, so a repeated call does not
    // double the rows.
    for (int id = 18; id <= 22; ++id)
        if (auto* list = dynamic_cast<PrintSymbolList*>(FindItem(id))) {
            list->ClearEntries();
            list->SetIconText(general[1]);
        }
    for (const SymbolRow& row : kSymbolRows) {
        auto* list = dynamic_cast<PrintSymbolList*>(FindItem(row.list));
        if (!list)
            continue;
        if (row.source == StateSource::Blank) {
            list->AddEntry(0, 0, nullptr, nullptr);
            continue;
        }
        // A mode outside the lists (a damaged settings file) reads "hidden".
        const int mode = RowMode(row, *s);
        const std::string* texts = row.source == StateSource::Body ? bodies : general;
        const std::string& state = mode >= 0 && mode <= 3 ? texts[mode] : texts[0];
        const std::string label = Str(row.label) + (row.colon ? ":" : "");
        list->AddEntry(row.code, 0, label.c_str(), state.c_str());
    }
}

// ---- Drawing --------------------------------------------------------------------------------

int PrintLegend::Draw(CDC* dc, double scale)
{
    if (!dc)
        return 0;
    PrintItem::Draw(dc, scale);  // the panel's frame
    const int o = Orientation();
    const bool landscape = o == 2;
    // Row n belongs to the item with id n + 8: rows 3 to 6 are the text boxes, 7 to 9 the star
    // scales, 10 to 14 the symbol lists. Later steps paint over earlier ones, hence the order
    // band, shadows, frames, items.
    auto row = [&](int n) -> const LegendRect& { return LegendLayoutRow(n, o); };
    const RECT& P = m_rect;
    const int i = kPanelInset;

    DrawFilledRect(dc, PS_INSIDEFRAME, RGB(0xCB, 0xCB, 0xCB), row(3).x, row(3).y, row(6).Right(),
                   row(6).Bottom() - 1);

    // Each strip lies just right of or below a frame bar drawn later. With the inset of 4, the
    // outer frame's left bar covers left + 10 to left + 22, and its strip left + 22 to left + 28.
    auto shade = [&](int l, int t, int r, int b) {
        DrawFilledRect(dc, PS_INSIDEFRAME, RGB(0x77, 0x77, 0x77), l, t, r, b);
    };
    shade(P.left + i, P.bottom - i - 6, P.right - i, P.bottom - i);
    shade(P.right - i - 6, P.top + i + 6, P.right - i, P.bottom - i);
    shade(P.left + i + 18, P.top + i + 18, P.left + i + 24, P.bottom - i - 6);
    shade(P.left + i + 18, P.top + i + 18, P.right - i - 6, P.top + i + 24);
    shade(P.left + i + 18, row(7).y - 6, row(6).Right() + 18, row(7).y);
    if (!landscape) {
        shade(row(7).Right() + 18, row(7).y - 6, row(7).Right() + 24, P.bottom - i - 6);
        shade(row(6).Right() + 18, row(2).y, row(6).Right() + 24, P.bottom - i - 6);
    } else {
        shade(P.left + i + 18, row(3).y - 6, row(6).Right() + 18, row(3).y);
        shade(P.left + i + 18, row(10).y - 6, row(6).Right() + 18, row(10).y);
        shade(P.left + i + 18, row(14).y - 6, row(6).Right() + 18, row(14).y);
    }

    {
        // PS_INSIDEFRAME keeps the 12-wide line within the given rectangle, so the strips meet its
        // edge. The null brush leaves the inside unpainted.
        CPen grey(PS_INSIDEFRAME, 12, RGB(0xCC, 0xCC, 0xCC));
        CPen* oldPen = dc->SelectObject(&grey);
        CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
        dc->Rectangle(P.left + i + 6, P.top + i + 6, P.right - i - 6, P.bottom - i - 6);
        dc->Rectangle(P.left + i + 6, P.top + i + 6, row(6).Right() + 18, row(7).y - 6);
        if (!landscape) {
            // The top lies 18 above row 7 and the previous rectangle's bottom 6 above it. They
            // overlap by the pen's width of 12, so both share one bar.
            dc->Rectangle(row(7).Right() + 6, row(7).y - 18, row(6).Right() + 18, P.bottom - i - 6);
        } else {
            dc->Rectangle(P.left + i + 6, P.top + i + 6, row(6).Right() + 18, row(3).y - 6);
            dc->Rectangle(P.left + i + 6, row(10).y - 18, row(6).Right() + 18, row(14).y - 6);
        }
        // The pen has to be deselected before its block ends, because GDI does not delete a
        // selected pen.
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
    }

    for (const auto& item : m_items) {
        item->Draw(dc, scale);
        if (landscape && item->Id() == 10) {
            // The grey ramp continues the icon block across the panel.
            const RECT& icon = item->Rect();
            const RECT ramp{icon.right - 2, icon.top, P.right - 29, icon.bottom};
            DrawColourSegments(dc, &ramp, PrintPanel::kGreyRamp, 15);
            CPen pen(PS_INSIDEFRAME, 2, kBlack);
            CPen* oldPen = dc->SelectObject(&pen);
            // Closes the ramp at the top, right and bottom in fixed coordinates. They do not
            // follow the layout rows, so a new landscape layout needs new numbers here.
            dc->MoveTo(500, 32);
            dc->LineTo(1172, 32);
            dc->LineTo(1172, 390);
            dc->LineTo(500, 390);
            dc->SelectObject(oldPen);
        }
    }
    return 1;
}

int PrintLegend::DrawPage(CDC* dc, int, double scale)
{
    if (!dc)
        return 0;
    if (!Draw(dc, scale) || !m_chartFrame.Draw(dc, scale))
        return 0;
    const std::string notice = Str(kNoticeString);
    if (!notice.empty()) {
        // RestoreDC takes the local font out of the context before the font is destroyed at the
        // end of the block.
        const int saved = dc->SaveDC();
        CFont font;
        SelectArialText(dc, font, 40, 400, TA_RIGHT | TA_TOP);
        const RECT& frame = m_chartFrame.Rect();
        dc->TextOut(frame.right, frame.bottom, notice.c_str(), int(notice.size()));
        dc->RestoreDC(saved);
    }
    return 1;
}

void PrintLegend::FormatBorderCoordinate(char* out, size_t size, bool isDeclination, double angle)
{
    if (!out || size == 0)
        return;
    out[0] = 0;
    if (!std::isfinite(angle))
        return;
    // At pi / 8 a declination gives 22.5 and the text +22°30', a right ascension 1.5 and 1h30'.
    // The narrowing to float absorbs tiny errors: 14.99999999 becomes 15, and no minutes are
    // written.
    const float v = isDeclination ? float(angle * 180 / kPiTenDigits) : float(angle * 12 / kPiTenDigits);
    const float whole = std::trunc(v);
    // The sign comes from the full value because the whole part loses it between -1 and 0: -0.5
    // degrees reads -0°30'.
    if (isDeclination)
        std::snprintf(out, size, "%s%d\xB0", v > 0 ? "+" : v < 0 ? "-" : "", int(std::fabs(whole)));
    else
        std::snprintf(out, size, "%dh", int(whole));
    const float f = std::fabs(v - whole);
    if (f != 0) {
        // The length is measured in the buffer, since snprintf returns the untruncated length,
        // which may lie past the end of a small buffer.
        const size_t used = std::strlen(out);
        std::snprintf(out + used, size - used, "%d'", int(std::trunc(f * 60 + 0.5f)));
    }
}

int PrintLegend::DrawBorderCoordinate(CDC* dc, int x, int y, char isDeclination, char side, double angle, double)
{
    if (!dc || side < 0 || side > 3)
        return 1;
    char text[40];
    FormatBorderCoordinate(text, sizeof text, isDeclination != 0, angle);
    const int length = int(std::strlen(text));
    RECT chart;
    GetChartRect(&chart);
    // The origin changes before SaveDC, so RestoreDC only returns to 0, 0 and the caller's origin
    // is put back separately.
    const CPoint oldOrigin = dc->SetWindowOrg(0, 0);
    const int saved = dc->SaveDC();
    CFont font;
    SelectArialText(dc, font, 40, side >= 2 ? 700 : 400, TA_CENTER | TA_TOP);
    const CSize extent = dc->GetTextExtent(text, length);
    const int X = chart.left + x, Y = chart.top + y;
    static constexpr int kTick[4][2] = {{-40, 0}, {40, 0}, {0, -40}, {0, 40}};
    static constexpr int kAnchor[4][2] = {{-50, 5}, {50, 5}, {0, -85}, {0, 45}};
    // Labels compete along their border: by height at the left and right, by width at the top and
    // bottom. A top label 60 wide at X = 500 claims 470 to 530.
    const int from = side < 2 ? Y + 5 : X - extent.cx / 2;
    const int to = side < 2 ? Y + 5 + extent.cy : X + extent.cx / 2;
    // A refused span leaves out the tick as well as the text, and the label is not counted.
    if (m_spans[int(side)].Reserve(from, to)) {
        ++m_borderLabels;
        CPen pen(PS_SOLID, 2, kBlack);
        dc->SelectObject(&pen);
        dc->MoveTo(X, Y);
        dc->LineTo(X + kTick[int(side)][0], Y + kTick[int(side)][1]);
        dc->TextOut(X + kAnchor[int(side)][0], Y + kAnchor[int(side)][1], text, length);
    }
    dc->RestoreDC(saved);
    dc->SetWindowOrg(oldOrigin);
    return 1;
}

// ---- Marks on the chart ---------------------------------------------------------------------

int PrintLegend::StarSymbolSize(double m) const
{
    constexpr int kLargest = 76, kSmallest = 8;
    // With fewer than two classes or an empty range the divisions below would be by zero.
    if (!std::isfinite(m) || m_classCount < 2 || !(m_faintest > m_brightest))
        return kLargest;
    const double k = double(kSmallest - kLargest) / (m_faintest - m_brightest);
    const double s = double(kLargest - kSmallest) / (m_classCount - 1);
    // With the default range -0.5 to 7.5 and 10 classes, k is -8.5 and s about 7.56. Magnitude 2.5
    // gives 3 * -8.5 / 7.56 = -3.4, so n = -3 and the size is 53. Stars outside the range are held
    // at 76 or 8 by the clamp.
    const int n = RoundHalfAway((m - m_brightest) * k / s, 0.5);
    const double size = std::trunc(kLargest + n * s + 0.5);
    return int(std::clamp(size, double(kSmallest), double(kLargest)));
}

int PrintLegend::DrawStarDisc(CDC* dc, int x, int y, double magnitude, double secondMagnitude, int code)
{
    if (!dc)
        return 1;
    const POINT p{x, y};
    if (code != 2) {
        DrawAstroSymbol(dc, &p, kBlack, StarSymbolSize(magnitude), code, 1.0);
        return 1;
    }
    const int ring = StarSymbolSize(secondMagnitude);
    int disc = StarSymbolSize(magnitude);
    // A disc as large as its ring would hide the variation, so it shrinks to 4 below the ring: 49
    // in a ring of 53. It never goes under 8.
    if (magnitude != secondMagnitude && disc >= ring)
        disc = std::clamp(ring - 4, 8, 76);
    DrawAstroSymbol(dc, &p, kBlack, disc, 0, 1.0);
    DrawAstroSymbol(dc, &p, kBlack, ring, 2, 1.0);
    return 1;
}

int PrintLegend::DrawSymbol(CDC* dc, int x, int y, COLORREF colour, int code, double scale)
{
    const POINT p{x, y};
    return DrawAstroSymbol(dc, &p, colour, 91, code, scale);
}

int PrintLegend::CreatePrintSurface(int formats, SIZE size)
{
    // An existing surface is kept and the call returns 0; another size needs ReleasePrintSurface
    // first.
    if (m_pPrintSurface)
        return 0;
    if (size.cx <= 0 || size.cy <= 0)
        return 0;
    DibSurface* surface = new (std::nothrow) DibSurface(formats ? formats : int(PixelFormat::Rgb565));
    if (!surface)
        return 0;
    if (!surface->Create(size.cx, size.cy)) {
        delete surface;
        return 0;
    }
    m_pPrintSurface = surface;
    m_surfaceUsed = 0;
    return 1;
}

void PrintLegend::ReleasePrintSurface()
{
    // With the pointer cleared, a new surface can be created and a second release does nothing.
    delete m_pPrintSurface;
    m_pPrintSurface = nullptr;
}
