// The sky printed as a chart from File, Print: the running program under the offscreen
// platform turned to Orion, the print dialog answered with a PDF file, the page read
// back as a picture. Skipped when the data tree (star catalogue) is not built.
#include "document/command.h"
#include "framework/displaysettings.h"
#include "platform/doc_print.h"
#include "platform/gui_internal.h"
#include "legend/printlegend.h"
#include "sky/nonstellars.h"
#include "tests/support/gui_testing.h"
#include "view_fixture.h"
#include "tests/support/ppm_file.h"
#include "tests/support/run_command.h"
#include <gtest/gtest.h>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;
using viewtest::FilterStatement;

namespace {

fs::path Scratch(const std::string& name)
{
    const fs::path dir = fs::path(NX_BUILD_DIR) / "tests" / "chartprint";
    fs::create_directories(dir);
    return dir / name;
}

// A page of a PDF rendered at 50 dots per inch.
struct Page {
    int w = 0, h = 0;
    std::vector<DWORD> pixels;
    // Dark pixels (channel sum below 384) in a rectangle of the page's logical units
    // (tenths of a millimetre on the legend's portrait layout, whose width fills the
    // 200 mm printable width that starts 5 mm from the paper's edge).
    int DarkIn(int left, int top, int right, int bottom) const { return BelowIn(left, top, right, bottom, 384); }
    // Grey pixels (channel sum 384 to 719) with no dark pixel within two pixels: a picture's
    // shades, not the soft edge of a black mark.
    int GreyIn(int left, int top, int right, int bottom) const
    {
        int n = 0;
        Each(left, top, right, bottom, [&](int x, int y) {
            const int v = Sum(x, y);
            if (v < 384 || v >= 720)
                return;
            for (int j = std::max(0, y - 2); j <= std::min(h - 1, y + 2); ++j)
                for (int i = std::max(0, x - 2); i <= std::min(w - 1, x + 2); ++i)
                    if (Sum(i, j) < 384)
                        return;
            ++n;
        });
        return n;
    }
    int BelowIn(int left, int top, int right, int bottom, int sum) const
    {
        int n = 0;
        Each(left, top, right, bottom, [&](int x, int y) { n += Sum(x, y) < sum; });
        return n;
    }
    int Sum(int x, int y) const
    {
        const DWORD p = pixels[size_t(y) * w + x];
        return int(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
    }
    template <class F>
    void Each(int left, int top, int right, int bottom, F f) const
    {
        auto px = [](int logical) { return int((5.0 + logical * 200.0 / 3980.0) / 25.4 * 50.0); };
        for (int y = std::max(0, px(top)); y < std::min(h, px(bottom)); ++y)
            for (int x = std::max(0, px(left)); x < std::min(w, px(right)); ++x)
                f(x, y);
    }
};

// The first page of a PDF at `dpi`, or the part of it `crop` (left top width height, in
// pixels) names.
bool ReadPage(const fs::path& pdf, Page& page, int dpi = 50, const std::string& crop = std::string())
{
    return ppmfile::ReadPixels(ppmfile::RenderFirstPage(pdf, Scratch(pdf.stem().string()), dpi, crop), 2000,
                               page.pixels, page.w, page.h);
}

// What the print dialogs are answered with.
std::string g_pdf;
short g_orientation = 0;  // 0: the dialog's own
int g_dialogs = 0;
int g_dpi = 100;  // the preview draws at the print setup's 300

int AnswerPrintDialog(CPrintDialog* dialog)
{
    ++g_dialogs;
    dialog->NXSetOutputFile(g_pdf.c_str());
    dialog->NXSetResolution(g_dpi);
    if (g_orientation)
        if (DEVMODE* dm = dialog->GetDevMode()) {
            dm->dmOrientation = g_orientation;
            GlobalUnlock(dialog->m_pd.hDevMode);
        }
    return IDOK;
}

class ChartPrint : public viewtest::DataTreeFixture {
protected:
    void SetUp() override
    {
        StartForPrintedPages("nx_chartprint_");
        if (IsSkipped())
            return;
        // 1 January 2000, 0h, towards the middle of Orion (5h 35m, +3 degrees), north up,
        // a field of 37 degrees.
        FillScreenAndSetTime(2451544.5);
        for (const char* statement : {"SET DIRECTION TYPE 1;", "SET DIRECTION CENTERON 0 -1;",
                                      "SET DIRECTION RA_DEC 1.4617 0.0524;", "SET ZOOM VALUE 1.0;"}) {
            SetAbsoluteMode(1);
            ExecuteString(doc, statement);
        }
        char text[80];
        std::snprintf(text, sizeof text, "SET ROLLANGLE REFPLANE %d;", 1 - int(doc->m_rollRefPlane));
        ExecuteString(doc, text);
        g_orientation = 0;
        g_dialogs = 0;
        g_dpi = 100;
        oldHook = NXSetPrintDialogHook(AnswerPrintDialog);
    }
    void TearDown() override
    {
        NXSetPrintDialogHook(oldHook);
        DataTreeFixture::TearDown();
    }
    // Shows only what `choose` switches on, draws the frame, then prints from the menu.
    fs::path PrintWith(const char* name, void (*choose)(DisplaySettings&))
    {
        DocumentState fresh;
        fresh.InitNewDocument();
        DisplaySettings wanted = viewtest::EveryLayerOff(fresh.m_display);
        wanted.m_starCatalogue = 14;
        wanted.m_starFaintLimit = 80;
        wanted.m_magnitudeLinkedToZoom = 0;
        wanted.m_limitingMagnitude = 6.0f;
        choose(wanted);
        ExecuteString(doc, FilterStatement(doc->GetDisplaySettings(), wanted).c_str());
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(10);
        const fs::path pdf = Scratch(std::string(name) + ".pdf");
        fs::remove(pdf);
        g_pdf = pdf.string();
        frame->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
        return pdf;
    }

    NXPrintDialogHook oldHook = nullptr;
};

// The chart's content and the band between it and the frame (portrait layout).
constexpr int kChart[4] = {122, 1152, 3866, 5316};
constexpr int kLeftBand[4] = {20, 1160, 115, 5300};
constexpr int kTopBand[4] = {130, 1050, 3860, 1145};

TEST_F(ChartPrint, StarsPrintAsBlackMarksOnWhitePaperInsideTheChart)
{
    const fs::path pdf = PrintWith("stars", [](DisplaySettings& s) { s.m_starsOn = 1; });
    EXPECT_EQ(g_dialogs, 1);
    ASSERT_TRUE(fs::exists(pdf)) << "File, Print wrote no PDF";
    EXPECT_NE(RunCommand("pdfinfo '" + pdf.string() + "'").find("Pages:           1"), std::string::npos);
    Page page;
    ASSERT_TRUE(ReadPage(pdf, page));
    // Vector marks on white, not the screen's black sky: Orion's stars to magnitude 6
    // cover a small part of the chart.
    const int dark = page.DarkIn(kChart[0], kChart[1], kChart[2], kChart[3]);
    const int area = (page.w * 3744 / 3980) * (page.h * 4164 / 5470);
    EXPECT_GT(dark, 1000);
    EXPECT_LT(dark, area / 10);
    // Without guides there is nothing beside the chart.
    EXPECT_EQ(page.DarkIn(kLeftBand[0], kLeftBand[1], kLeftBand[2], kLeftBand[3]), 0);
    // Betelgeuse (5h 55m, +7.4 degrees) is east and north of the centre: upper left on
    // the chart; Rigel (5h 14m, -8.2 degrees) lower right. Each is a large disc.
    const int cx = (kChart[0] + kChart[2]) / 2, cy = (kChart[1] + kChart[3]) / 2;
    EXPECT_GT(page.DarkIn(kChart[0], kChart[1], cx, cy), 20);
    EXPECT_GT(page.DarkIn(cx, cy, kChart[2], kChart[3]), 20);

    // The legend above the chart: the time, place and view written into their boxes, and
    // the magnitude scale's row of discs.
    EXPECT_GT(page.DarkIn(510, 110, 1150, 390), 15) << "time";
    EXPECT_GT(page.DarkIn(1168, 110, 1810, 390), 15) << "place";
    EXPECT_GT(page.DarkIn(1826, 110, 2470, 390), 15) << "view";
    EXPECT_GT(page.DarkIn(31, 484, 1521, 694), 50) << "magnitude scale";

    // The page as a whole against its golden: every star in its place.
    const std::string golden = std::string(NX_TEST_DATA) + "/../golden/chart_orion_stars.png";
    std::string why;
    EXPECT_TRUE(NXCompareWithGolden(page.pixels, page.w, page.h, golden.c_str(), 60, 0.02,
                                    Scratch("chart_orion_stars_actual.png").c_str(), &why))
        << why;

    // Nothing switched on: an empty chart in its frame.
    const fs::path empty = PrintWith("nothing", [](DisplaySettings&) {});
    Page blank;
    ASSERT_TRUE(ReadPage(empty, blank));
    EXPECT_EQ(blank.DarkIn(kChart[0] + 10, kChart[1] + 10, kChart[2] - 10, kChart[3] - 10), 0);
    EXPECT_GT(blank.DarkIn(0, 1030, 3990, 1050), 0) << "the chart frame";
}

// Every deep-sky class around Orion as symbols prints as marks inside the chart, and so do
// the stars' magnitudes beside them: more ink than the stars alone. Shown as pictures, the
// clusters' and nebulae's pictures print as grey shades of their own, apart from any mark.
TEST_F(ChartPrint, DeepSkyObjectsAndStarLabelsAddTheirMarksToTheStars)
{
    Page stars;
    ASSERT_TRUE(ReadPage(PrintWith("stars_only", [](DisplaySettings& s) { s.m_starsOn = 1; }), stars));
    const int a = stars.DarkIn(kChart[0], kChart[1], kChart[2], kChart[3]);
    const int grey = stars.GreyIn(kChart[0], kChart[1], kChart[2], kChart[3]);
    static int16_t style;
    auto deepSky = [](DisplaySettings& s) {
        s.m_starsOn = 1;
        s.m_deepSkyOn = 1;
        for (int16_t& on : s.m_deepSkyClassOn)
            on = 1;
        for (int16_t& group : s.m_deepSkyGroupStyle)
            group = style;
        s.m_deepSkyMagnitudeRange[0] = 0;
        s.m_deepSkyMagnitudeRange[1] = 200;
    };
    const struct {
        const char* name;
        int16_t style;
        void (*choose)(DisplaySettings&);
        bool pictures = false;
    } cases[] = {
        {"deep_sky", kDsGroupShown | kDsGroupSymbol, deepSky},
        {"deep_sky_pictures", kDsGroupShown | kDsGroupPicture, deepSky, true},
        {"star_magnitudes", 0, [](DisplaySettings& s) {
             s.m_starsOn = 1;
             s.m_starLabels = 15;  // magnitudes
             s.m_starLabelLimit = 60;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        style = c.style;
        Page both;
        ASSERT_TRUE(ReadPage(PrintWith(c.name, c.choose), both));
        EXPECT_GT(both.DarkIn(kChart[0], kChart[1], kChart[2], kChart[3]), a + 100);
        if (c.pictures) {
            EXPECT_GT(both.GreyIn(kChart[0], kChart[1], kChart[2], kChart[3]), grey + 150) << "the pictures' shades";
        }
    }
}

TEST_F(ChartPrint, CelestialGridDrawsItsLinesInsideAndItsValuesOutsideTheChart)
{
    const fs::path pdf = PrintWith("grid", [](DisplaySettings& s) {
        s.m_guidesOn = 1;
        s.m_celestialGuidesOn = 1;
        s.m_celestialGrid = 1;
        s.m_celestialNumbering = 1;
    });
    Page page;
    ASSERT_TRUE(ReadPage(pdf, page));
    // The grid's lines are grey on paper.
    int grey = 0;
    for (DWORD p : page.pixels)
        grey += p != 0xFFFFFF;
    EXPECT_GT(grey - page.DarkIn(0, 0, 3990, 5480), 300) << "grid lines";
    const int labels = page.DarkIn(kLeftBand[0], kLeftBand[1], kLeftBand[2], kLeftBand[3]) +
                       page.DarkIn(kTopBand[0], kTopBand[1], kTopBand[2], kTopBand[3]);
    EXPECT_GT(labels, 20) << "coordinate values beside the frame";
    EXPECT_GT(doc->GetPrintLegend()->m_borderLabels, 2);
}

// The compass letters on the printed chart are at least as high as the screen shows them
// (its 11-pixel letters are 2 mm high on a screen of 96 pixels an inch), not the screen's
// pixels taken as the page's twentieths of a millimetre.
TEST_F(ChartPrint, TheCompassLettersOnPaperAreAtLeastAsHighAsOnTheScreen)
{
    // Looking south, 10 degrees up: the "S" of the compass stands on the chart.
    for (const char* statement : {"SET DIRECTION TYPE 0;", "SET DIRECTION CENTERON 0 -1;",
                                  "SET DIRECTION AZM_ALT 3.14159265 0.1745;"}) {
        SetAbsoluteMode(1);
        ExecuteString(doc, statement);
    }
    constexpr int kDpi = 150;
    Page page;
    ASSERT_TRUE(ReadPage(PrintWith("compass", [](DisplaySettings& s) {
        s.m_guidesOn = 1;
        s.m_localGuidesOn = 1;
        s.m_localCompass = 1;
    }), page, kDpi));
    // The letters' ink within the chart's content (a millimetre inside its frame), in rows
    // of the page.
    auto px = [](int logical) { return int((5.0 + logical * 200.0 / 3980.0) / 25.4 * kDpi); };
    const int inset = kDpi / 25;
    int top = page.h, bottom = -1, ink = 0;
    for (int y = std::max(0, px(kChart[1]) + inset); y < std::min(page.h, px(kChart[3]) - inset); ++y)
        for (int x = std::max(0, px(kChart[0]) + inset); x < std::min(page.w, px(kChart[2]) - inset); ++x) {
            const DWORD p = page.pixels[size_t(y) * page.w + x];
            if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 384) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                ++ink;
            }
        }
    ASSERT_GT(ink, 0) << "no compass letter on the chart";
    const double mm = (bottom - top + 1) * 25.4 / kDpi;
    EXPECT_GE(mm, 2.0) << "the letters' height on paper";
    EXPECT_LE(mm, 8.0) << "one row of letters";
}

// The border carries the values of this chart's own grid only: printed again with the
// guides off and turned elsewhere, the chart has no values beside its frame (the first
// chart's "+150" and "5h" used to come back).
TEST_F(ChartPrint, APrintWithoutGuidesWritesNoBorderValuesOfAnEarlierPrint)
{
    Page grid, after;
    ASSERT_TRUE(ReadPage(PrintWith("grid_first", [](DisplaySettings& s) {
        s.m_guidesOn = 1;
        s.m_celestialGuidesOn = 1;
        s.m_celestialGrid = 1;
        s.m_celestialNumbering = 1;
    }), grid));
    const int before = grid.DarkIn(kLeftBand[0], kLeftBand[1], kLeftBand[2], kLeftBand[3]) +
                       grid.DarkIn(kTopBand[0], kTopBand[1], kTopBand[2], kTopBand[3]);
    ASSERT_GT(before, 20) << "the first chart's values beside its frame";
    SetAbsoluteMode(1);
    ExecuteString(doc, "SET DIRECTION RA_DEC 3.5 -0.6;");
    ASSERT_TRUE(ReadPage(PrintWith("grid_off", [](DisplaySettings& s) { s.m_starsOn = 1; }), after));
    EXPECT_EQ(doc->GetPrintLegend()->m_borderLabels, 0);
    EXPECT_EQ(after.DarkIn(kLeftBand[0], kLeftBand[1], kLeftBand[2], kLeftBand[3]), 0);
    EXPECT_EQ(after.DarkIn(kTopBand[0], kTopBand[1], kTopBand[2], kTopBand[3]), 0);
}

// The shipped settings with comets shown, Orion on 18 December 2026: the screen draws no
// comet there (all too faint) and names none; the printed chart is the one printed
// without comets, not a chart covered with the names of comets it does not draw.
TEST_F(ChartPrint, CometsTheChartDoesNotDrawLeaveNoNamesOnIt)
{
    std::ifstream in(fs::path(NX_BUILD_DIR) / "Default.NX3", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DocumentState shipped;
    shipped.InitNewDocument();
    ASSERT_TRUE(shipped.LoadSettingsBytes(bytes.data(), bytes.size(), "Default.NX3").Ok()) << "build the data first";
    FillScreenAndSetTime(2461393.375);  // 21h universal time
    static DisplaySettings base;
    base = shipped.m_display;
    base.m_cometsOn = 0;
    Page without, with;
    ASSERT_TRUE(ReadPage(PrintWith("no_comets", [](DisplaySettings& s) { s = base; }), without));
    ASSERT_TRUE(ReadPage(PrintWith("comets", [](DisplaySettings& s) {
        s = base;
        s.m_cometsOn = 1;
    }), with));
    int seen = 0;
    for (const SkyItem& it : view->GetHitList())
        seen += it.m_type == 3 && it.m_visible;
    ASSERT_GT(seen, 20) << "comets in the view";
    ASSERT_EQ(with.pixels.size(), without.pixels.size());
    int differ = 0;
    for (size_t i = 0; i < with.pixels.size(); ++i)
        differ += with.pixels[i] != without.pixels[i];
    // The legend's symbol list says the comets are shown: a few pixels of text.
    EXPECT_LT(differ, 200) << "the chart changed where no comet is drawn";
}

TEST_F(ChartPrint, PrintSetupLandscapeTurnsThePageAndTheLegend)
{
    g_orientation = DMORIENT_LANDSCAPE;
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP, 0);
    EXPECT_EQ(g_dialogs, 1);
    g_orientation = 0;  // the print dialog starts from the setup's choice
    const fs::path pdf = PrintWith("landscape", [](DisplaySettings& s) { s.m_starsOn = 1; });
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_NE(RunCommand("pdfinfo '" + pdf.string() + "'").find("842 x 595"), std::string::npos);
    EXPECT_EQ(doc->GetPrintLegend()->Orientation(), 2);
}

// The magnitude key of a printed chart, read from the page itself. Each label is written
// centred under its disc, and a label whose box meets the one before is left out; so when
// the printer measures its text as it draws it, each group of ink in the labels' row is
// one label centred on a disc, or labels that only touch, each centred on its own disc.
// Labels that run into one another leave a group no such split explains.
TEST_F(ChartPrint, TheMagnitudeKeysLabelsStandApartOnThePrintedPage)
{
    // Orion's stars to magnitude 6, and a deep field to magnitude 12 whose ten classes
    // have long labels ("10.1-11.0") on discs closer together than the labels are wide.
    static int bright, faint;
    const struct {
        int dpi;
        const char* zoom;
        int bright, faint;  // tenths of a magnitude above -2
    } cases[] = {{100, "1.0", 0, 80}, {300, "1.0", 0, 80}, {100, "10", 60, 140}, {300, "10", 60, 140}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dots per inch, zoom " + c.zoom);
        const int dpi = g_dpi = c.dpi;
        bright = c.bright;
        faint = c.faint;
        SetAbsoluteMode(1);
        ExecuteString(doc, (std::string("SET ZOOM VALUE ") + c.zoom + ";").c_str());
        const fs::path pdf = PrintWith(("key" + std::to_string(dpi) + "_" + c.zoom).c_str(), [](DisplaySettings& s) {
            s.m_starsOn = 1;
            s.m_starBrightLimit = uint8_t(bright);
            s.m_starFaintLimit = uint8_t(faint);
        });
        const PrintItem* key = doc->GetPrintLegend()->FindItem(15);
        ASSERT_NE(key, nullptr);
        const RECT k = key->Rect();
        // Logical units of the portrait page to pixels of the picture below.
        const double perUnit = 200.0 / 3980.0 / 25.4 * dpi;
        auto px = [&](int logical) { return int(5.0 / 25.4 * dpi + logical * perUnit); };
        const int left = px(k.left) + 3, top = px(k.top);
        Page page;
        ASSERT_TRUE(ReadPage(pdf, page, dpi,
                             " -x " + std::to_string(left) + " -y " + std::to_string(top) + " -W " +
                                 std::to_string(px(k.right) - 3 - left) + " -H " + std::to_string(px(k.bottom) - top)));
        auto dark = [&](int x, int y) {
            const DWORD p = page.pixels[size_t(y) * page.w + x];
            return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 450;
        };
        // Runs of columns with ink between two rows.
        auto runs = [&](int y0, int y1) {
            std::vector<std::pair<int, int>> out;
            for (int x = 0; x < page.w; ++x) {
                bool ink = false;
                for (int y = y0; y < y1 && !ink; ++y)
                    ink = dark(x, y);
                if (ink && (out.empty() || out.back().second != x - 1))
                    out.push_back({x, x});
                else if (ink)
                    out.back().second = x;
            }
            return out;
        };
        // The discs lie below the caption band and above the labels, which fill the
        // key's lowest quarter in the legend's text height (46 units).
        const int labelsTop = px(k.top + 3 * (k.bottom - k.top) / 4) - top;
        std::vector<int> discs;
        for (const auto& [a, b] : runs(px(k.top + 75) - top, labelsTop - 1))
            discs.push_back((a + b) / 2);
        const double textPx = 46 * perUnit;
        const int within = std::max(2, int(textPx / 6));  // how far a label's ink centre may lie from its disc
        const int space = std::max(3, int(textPx * 0.6));  // a narrower gap may lie inside one label
        // The row's pieces of ink, gathered into groups that no space divides.
        std::vector<std::vector<std::pair<int, int>>> groups;
        for (const auto& piece : runs(labelsTop, page.h - 2))
            if (groups.empty() || piece.first - groups.back().back().second > space)
                groups.push_back({piece});
            else
                groups.back().push_back(piece);
        EXPECT_GE(discs.size(), 5u) << "the key's discs";
        EXPECT_GE(groups.size(), 3u) << "the key's labels";
        auto centredOnADisc = [&](int a, int b, int after, int& disc) {
            for (int d = 0; d < int(discs.size()); ++d)
                if (discs[d] > after && std::abs((a + b) / 2 - discs[d]) <= within) {
                    disc = d;
                    return true;
                }
            return false;
        };
        for (const auto& g : groups) {
            // Whether pieces from..end split into labels each centred on a disc after
            // the disc `after`.
            std::function<bool(size_t, int)> splits = [&](size_t from, int after) {
                if (from == g.size())
                    return true;
                for (size_t to = from; to < g.size(); ++to) {
                    int disc = -1;
                    if (centredOnADisc(g[from].first, g[to].second, after < 0 ? -1 : discs[after], disc) &&
                        splits(to + 1, disc))
                        return true;
                }
                return false;
            };
            EXPECT_TRUE(splits(0, -1)) << "labels run together between pixels " << g.front().first << " and "
                                       << g.back().second;
        }
    }
}

// The print preview's first page as the preview shows it, and what happened while it ran.
struct PreviewSeen {
    int pages = 0;
    int w = 0, h = 0;
    std::vector<DWORD> pixels;
    bool closeEndedIt = false;  // WM_CLOSE to the main window ended the preview
};
PreviewSeen g_preview;
bool g_closeDuringPreview = false;

void LookAtPreview(NXPrintPreview* preview)
{
    g_preview.pages = NXPrintPreviewPageCount(preview);
    NXRenderPrintPreviewPage(preview, 0, g_preview.pixels, g_preview.w, g_preview.h);
    if (g_closeDuringPreview) {
        CWnd* main = AfxGetMainWnd();
        main->SendMessage(WM_CLOSE);
        g_preview.closeEndedIt = !NXInPrintPreview(main);
    }
}

// The chart's cells (a grid of 24 x 26 over the chart, in fractions of the paper) that
// hold ink (a pixel whose channels sum to less than `below`) in a picture of the whole A4
// paper.
std::vector<bool> InkedCells(const std::vector<DWORD>& pixels, int w, int h, int below)
{
    constexpr int kCols = 24, kRows = 26;
    auto paperX = [](int logical) { return (5.0 + logical * 200.0 / 3980.0) / 210.0; };
    auto paperY = [](int logical) { return (5.0 + logical * 200.0 / 3980.0) / 297.0; };
    std::vector<bool> cells(kCols * kRows);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            const double u0 = paperX(kChart[0] + (kChart[2] - kChart[0]) * c / kCols);
            const double u1 = paperX(kChart[0] + (kChart[2] - kChart[0]) * (c + 1) / kCols);
            const double v0 = paperY(kChart[1] + (kChart[3] - kChart[1]) * r / kRows);
            const double v1 = paperY(kChart[1] + (kChart[3] - kChart[1]) * (r + 1) / kRows);
            bool ink = false;
            for (int y = int(v0 * h); y < int(v1 * h) && !ink; ++y)
                for (int x = int(u0 * w); x < int(u1 * w) && !ink; ++x) {
                    const DWORD p = pixels[size_t(y) * w + x];
                    ink = int(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) < below;
                }
            cells[size_t(r) * kCols + c] = ink;
        }
    return cells;
}

TEST_F(ChartPrint, ThePreviewsFirstPageHoldsTheStarsWhereThePrintPutsThem)
{
    // Printed at the preview's resolution, so that both draw the same marks.
    g_dpi = 300;
    Page printed;
    ASSERT_TRUE(ReadPage(PrintWith("before_preview", [](DisplaySettings& s) { s.m_starsOn = 1; }), printed));
    g_preview = PreviewSeen{};
    g_closeDuringPreview = false;
    const NXPrintPreviewHook old = NXSetPrintPreviewHook(LookAtPreview);
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    NXSetPrintPreviewHook(old);
    EXPECT_EQ(g_dialogs, 1) << "the preview asks no print dialog";
    EXPECT_EQ(g_preview.pages, 1);
    ASSERT_GT(g_preview.w, 100) << "no page in the preview";
    // A4 paper, upright.
    EXPECT_NEAR(double(g_preview.h) / g_preview.w, 297.0 / 210.0, 0.02);
    // The two pictures have different resolutions: a cell with a dark mark in one has at
    // least a grey one in the other.
    auto darkCovered = [](const std::vector<bool>& dark, const std::vector<bool>& ink, int& n) {
        int covered = 0;
        n = 0;
        for (size_t i = 0; i < dark.size(); ++i) {
            n += dark[i];
            covered += dark[i] && ink[i];
        }
        return covered;
    };
    int printDark = 0, shownDark = 0;
    const int printCovered = darkCovered(InkedCells(printed.pixels, printed.w, printed.h, 384),
                                         InkedCells(g_preview.pixels, g_preview.w, g_preview.h, 720), printDark);
    const int shownCovered = darkCovered(InkedCells(g_preview.pixels, g_preview.w, g_preview.h, 384),
                                         InkedCells(printed.pixels, printed.w, printed.h, 720), shownDark);
    EXPECT_GT(printDark, 20) << "Orion's stars in the printed chart";
    EXPECT_GT(shownDark, 20) << "Orion's stars in the preview";
    EXPECT_GE(printCovered * 100, printDark * 85) << printCovered << " of " << printDark << " printed marks shown";
    EXPECT_GE(shownCovered * 100, shownDark * 85) << shownCovered << " of " << shownDark << " shown marks printed";
}

TEST_F(ChartPrint, ClosingTheMainWindowDuringThePreviewEndsOnlyThePreview)
{
    WritePrivateProfileString("Nimbolux 3", "Home", "11 22 33 0 4", "TOLVAR.INI");
    g_preview = PreviewSeen{};
    g_closeDuringPreview = true;
    const NXPrintPreviewHook old = NXSetPrintPreviewHook(LookAtPreview);
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    NXSetPrintPreviewHook(old);
    g_closeDuringPreview = false;
    EXPECT_TRUE(g_preview.closeEndedIt);
    char home[64] = "";
    GetPrivateProfileString("Nimbolux 3", "Home", "", home, sizeof home, "TOLVAR.INI");
    EXPECT_STREQ(home, "11 22 33 0 4") << "the Home window's place was written";
    // The program runs on: the main window and the view are still there.
    ASSERT_NE(frame->GetSafeHwnd(), nullptr);
    EXPECT_EQ(frame->GetActiveView(), view);
    EXPECT_TRUE(frame->IsWindowVisible());
}

// File > Print Preview chosen in the menu bar, as a user opens it: the File menu is shown,
// its item is enabled and choosing it shows the chart's page.
TEST_F(ChartPrint, PrintPreviewChosenInTheFileMenuShowsThePage)
{
    QWidget* window = NXWin(frame->GetSafeHwnd())->widget;
    ASSERT_NE(window, nullptr);
    auto* bar = window->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr) << "no menu bar";
    QMenu* file = nullptr;
    for (QAction* a : bar->actions())
        if (a->menu() && a->text().remove('&') == "File")
            file = a->menu();
    ASSERT_NE(file, nullptr) << "no File menu";
    file->popup(bar->mapToGlobal(QPoint(0, bar->height())));
    NXPumpMessages(10);
    ASSERT_TRUE(file->isVisible());
    QAction* item = nullptr;
    for (QAction* a : file->actions())
        if (a->text().remove('&') == "Print Preview")
            item = a;
    ASSERT_NE(item, nullptr) << "no Print Preview in the File menu";
    ASSERT_TRUE(item->isEnabled());

    g_preview = PreviewSeen{};
    g_closeDuringPreview = false;
    const NXPrintPreviewHook old = NXSetPrintPreviewHook(LookAtPreview);
    item->trigger();
    file->hide();
    NXPumpMessages(20);
    NXSetPrintPreviewHook(old);
    EXPECT_EQ(g_dialogs, 0) << "the preview asks no print dialog";
    EXPECT_EQ(g_preview.pages, 1);
    ASSERT_GT(g_preview.w, 100) << "no page in the preview";
    EXPECT_NEAR(double(g_preview.h) / g_preview.w, 297.0 / 210.0, 0.02);
    int ink = 0;
    for (DWORD p : g_preview.pixels)
        ink += int(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) < 384;
    EXPECT_GT(ink, 1000) << "the legend and the chart's marks";
}

TEST(ChartPrintMapping, ThePageKeepsTheDevicesAspectAndFitsItsNarrowerDirection)
{
    struct Case {
        int w, h, deviceW, deviceH, cx, cy;
    } cases[] = {
        {1000, 2000, 1000, 1500, 1333, 2000},  // the page's height fills the device
        {2000, 1000, 1000, 1500, 2000, 3000},  // its width does
        {1000, 1000, 1000, 1000, 1000, 1000},
        {3980, 5510, 2362, 3390, 3980, 5712},
    };
    for (const Case& c : cases) {
        const CSize e = CNX3View::PrintWindowExtent(c.w, c.h, c.deviceW, c.deviceH);
        EXPECT_EQ(e.cx, c.cx) << c.w << "x" << c.h;
        EXPECT_EQ(e.cy, c.cy) << c.w << "x" << c.h;
    }
}

TEST(ChartPrintMapping, TheStarScaleEndsAtTheSettingsOrTheZoomsLimit)
{
    struct Case {
        int bright, faint;
        double zoom, brightest, faintest;
    } cases[] = {
        {0, 105, 1.0, -2.0, 5 * std::log10(0.6) + 9.1},  // 8.5 is cut to about 7.99
        {10, 60, 1.0, -1.0, 4.0},                        // the settings' limit is brighter
        {20, 120, 100.0, 0.0, 10.0},                     // a deep zoom allows 17.9
    };
    for (const Case& c : cases) {
        DisplaySettings s{};
        s.m_starBrightLimit = uint8_t(c.bright);
        s.m_starFaintLimit = uint8_t(c.faint);
        double brightest = 0, faintest = 0;
        CNX3View::PrintMagnitudeRange(s, c.zoom, brightest, faintest);
        EXPECT_NEAR(brightest, c.brightest, 1e-9) << c.faint;
        EXPECT_NEAR(faintest, c.faintest, 1e-9) << c.faint;
    }
}

// ---- the solar system on paper ----

// The disc of radius r about (cx, cy) of a picture: its pixels, those darker than the
// night side's limit, and the dark ones on each side of the centre.
struct DiscSeen {
    int pixels = 0, dark = 0, darkLeft = 0, darkRight = 0;
    double DarkShare() const { return pixels ? double(dark) / pixels : 0; }
    // The dark part's lean: the share of the dark on the right less that on the left.
    double Lean() const { return dark ? double(darkRight - darkLeft) / dark : 0; }
};
DiscSeen SeeDisc(const std::vector<DWORD>& px, int w, int h, double cx, double cy, double r, int darkBelow)
{
    DiscSeen s;
    for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
        for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (x < 0 || y < 0 || x >= w || y >= h || dx * dx + dy * dy > r * r)
                continue;
            const DWORD p = px[size_t(y) * w + x];
            const int sum = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
            ++s.pixels;
            if (sum < darkBelow) {
                ++s.dark;
                s.darkLeft += dx < 0;
                s.darkRight += dx > 0;
            }
        }
    return s;
}

class ChartPrintBodies : public ChartPrint {
protected:
    // The chart read at 240 dots per inch (the whole page would be too large a picture).
    static constexpr int kDpi = 240;
    static int PagePixel(int logical) { return int((5.0 + logical * 200.0 / 3980.0) / 25.4 * kDpi); }
    static int CropLeft() { return PagePixel(kChart[0]); }
    static int CropTop() { return PagePixel(kChart[1]); }
    // Turned to the body (BodyIndex) at the zoom and time jd; every body shown as an
    // image with its phase and no label; printed and read back.
    bool PrintBody(const char* name, int body, const char* zoom, double jd, Page& page)
    {
        FillScreenAndSetTime(jd);
        char centre[80];
        std::snprintf(centre, sizeof centre, "SET DIRECTION CENTERON 6 %d;", body);
        for (const std::string& statement : {std::string("SET DIRECTION TYPE 1;"), std::string(centre),
                                             std::string("SET ZOOM VALUE ") + zoom + ";"}) {
            SetAbsoluteMode(1);
            ExecuteString(doc, statement.c_str());
        }
        g_dpi = kDpi;
        return ReadPage(PrintWith(name, [](DisplaySettings& s) {
                            s.m_planetsOn = s.m_moonsOn = 1;
                            for (int b = 0; b < kBodyCount; ++b) {
                                s.m_bodyDisplayMode[b] = 3;
                                s.m_bodyLabel[b] = 0;
                            }
                            s.m_planetPhases = s.m_moonPhases = 1;
                        }),
                        page, kDpi,
                        " -x " + std::to_string(CropLeft()) + " -y " + std::to_string(CropTop()) + " -W " +
                            std::to_string(PagePixel(kChart[2]) - CropLeft()) + " -H " +
                            std::to_string(PagePixel(kChart[3]) - CropTop()));
    }
    // Where a point of the sky window lands on the page, in the page's pixels.
    void OnPage(double x, double y, double& px, double& py) const
    {
        const SkyViewState& v = doc->m_view;
        const double k = std::hypot(kChart[2] - kChart[0], kChart[3] - kChart[1]) / 2 / v.m_halfScreenDiagonal;
        const double lx = (kChart[0] + kChart[2]) / 2.0 + (x - v.m_screenSize[0] / 2) * k;
        const double ly = (kChart[1] + kChart[3]) / 2.0 + (y - v.m_screenSize[1] / 2) * k;
        px = (5.0 + lx * 200.0 / 3980.0) / 25.4 * kDpi - CropLeft();
        py = (5.0 + ly * 200.0 / 3980.0) / 25.4 * kDpi - CropTop();
    }
    double PageRadius(double r) const
    {
        return r * std::hypot(kChart[2] - kChart[0], kChart[3] - kChart[1]) / 2 / doc->m_view.m_halfScreenDiagonal *
               200.0 / 3980.0 / 25.4 * kDpi;
    }
};

// A body shown as an image prints as the screen shows it: the Moon a globe with its
// night side dark where the screen has it dark, whether a small globe (zoom 3) or one
// that fills the chart (zoom 40); on the first quarter the dark half is on the left.
// (Drawn on white, the night side used to print as paper.)
TEST_F(ChartPrintBodies, TheMoonsNightSidePrintsDarkWhereTheScreenShowsIt)
{
    const struct {
        const char* name;
        const char* zoom;
    } cases[] = {{"moon_zoom3", "3"}, {"moon_zoom40", "40"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        ASSERT_TRUE(PrintBody(c.name, 9, c.zoom, 2451558.0, page));  // 2000 January 14, noon
        const SkyItem* moon = DrawnItem(6, 9);
        ASSERT_NE(moon, nullptr);
        ASSERT_GE(moon->m_radius, 6.0) << "a globe on the screen";
        int sw = 0, sh = 0;
        const std::vector<DWORD> screen = NXGrabWindow(view->GetSkyWnd()->m_hWnd, &sw, &sh);
        const DiscSeen shown = SeeDisc(screen, sw, sh, moon->m_x, moon->m_y, 0.85 * moon->m_radius, 120);
        double px = 0, py = 0;
        OnPage(moon->m_x, moon->m_y, px, py);
        const DiscSeen printed = SeeDisc(page.pixels, page.w, page.h, px, py, 0.85 * PageRadius(moon->m_radius), 120);
        ASSERT_GT(shown.pixels, 50);
        ASSERT_GT(printed.pixels, 50);
        EXPECT_GT(shown.DarkShare(), 0.25) << "the screen shows the night side";
        EXPECT_NEAR(printed.DarkShare(), shown.DarkShare(), 0.12);
        EXPECT_LT(shown.Lean(), -0.3) << "dark on the left";
        EXPECT_LT(printed.Lean(), -0.3);
    }
}

// The Sun at zoom 1 and Jupiter's moons at zoom 100 are sprites on the screen, light on
// the night sky; on paper each stands on a patch of that sky, so it shows on white, the
// Sun's light in the middle. Callisto, at the frame's limiting magnitude, is not drawn on
// the screen: the paper leaves its place white too (no patch of sky for a body not seen).
TEST_F(ChartPrintBodies, BrightSmallBodiesShowOnWhitePaper)
{
    struct Body {
        int index;
        bool shown;  // drawn on the screen
    };
    const struct {
        const char* name;
        int centre;
        const char* zoom;
        std::vector<Body> bodies;
        bool bright;
    } cases[] = {{"sun_zoom1", 10, "1.0", {{10, true}}, true},
                 {"jupiter_zoom100", 4, "100", {{13, true}, {14, true}, {15, true}, {16, false}}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        ASSERT_TRUE(PrintBody(c.name, c.centre, c.zoom, 2451558.0, page));
        int sw = 0, sh = 0;
        const std::vector<DWORD> screen = NXGrabWindow(view->GetSkyWnd()->m_hWnd, &sw, &sh);
        for (const Body& b : c.bodies) {
            SCOPED_TRACE(b.index);
            const SkyItem* item = DrawnItem(6, b.index);
            ASSERT_NE(item, nullptr);
            // Light within four pixels of its place on the screen.
            int lit = 0;
            for (int y = int(item->m_y) - 4; y <= int(item->m_y) + 4; ++y)
                for (int x = int(item->m_x) - 4; x <= int(item->m_x) + 4; ++x)
                    if (x >= 0 && y >= 0 && x < sw && y < sh)
                        lit += (screen[size_t(y) * sw + x] & 0xFFFFFF) != 0;
            ASSERT_EQ(lit > 0, b.shown) << "as the screen shows it";
            double px = 0, py = 0;
            OnPage(item->m_x, item->m_y, px, py);
            // Within two and a half millimetres of its place: dark ink round its light.
            const double mm = kDpi / 25.4;
            const DiscSeen seen = SeeDisc(page.pixels, page.w, page.h, px, py, 2.5 * mm, 300);
            if (!b.shown) {
                EXPECT_EQ(seen.dark, 0) << "no mark where the screen shows nothing";
                continue;
            }
            EXPECT_GE(seen.dark, 6) << "a dark rim on the white paper";
            if (!c.bright)
                continue;
            int light = 0;
            for (int y = int(py - 2); y <= int(py + 2); ++y)
                for (int x = int(px - 2); x <= int(px + 2); ++x) {
                    const DWORD p = page.pixels[size_t(y) * page.w + x];
                    light += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) > 300;
                }
            EXPECT_GT(light, 0) << "its light in the middle";
        }
    }
}

// The Sun shown as an image at a zoom where the screen draws its picture (the disc with the
// light round it, wider than the globe): the paper has that light round the disc as the
// screen has it, not the bare disc.
TEST_F(ChartPrintBodies, TheSunsPicturePrintsRoundItsDiscAsOnTheScreen)
{
    Page page;
    ASSERT_TRUE(PrintBody("sun_zoom20", 10, "20", 2451558.0, page));
    const SkyItem* sun = DrawnItem(6, 10);
    ASSERT_NE(sun, nullptr);
    ASSERT_GE(sun->m_radius, 12.0) << "the Sun's picture on the screen";
    int sw = 0, sh = 0;
    const std::vector<DWORD> screen = NXGrabWindow(view->GetSkyWnd()->m_hWnd, &sw, &sh);
    double px = 0, py = 0;
    OnPage(sun->m_x, sun->m_y, px, py);
    const double r = sun->m_radius, pr = PageRadius(r);
    // The ring from 1.15 to 1.4 radii, where the picture's light fades out on the screen:
    // partly lit there, and on paper the sky it is seen against with that light.
    auto ring = [](const std::vector<DWORD>& pixels, int w, int h, double cx, double cy, double radius, bool screen) {
        int n = 0, marked = 0;
        for (int y = int(cy - 1.4 * radius); y <= int(cy + 1.4 * radius); ++y)
            for (int x = int(cx - 1.4 * radius); x <= int(cx + 1.4 * radius); ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                if (x < 0 || y < 0 || x >= w || y >= h || d < 1.15 * radius || d > 1.4 * radius)
                    continue;
                const DWORD p = pixels[size_t(y) * w + x] & 0xFFFFFF;
                ++n;
                marked += screen ? p != 0 : p != 0xFFFFFF;
            }
        return n ? double(marked) / n : 0.0;
    };
    const double lit = ring(screen, sw, sh, sun->m_x, sun->m_y, r, true);
    const double inked = ring(page.pixels, page.w, page.h, px, py, pr, false);
    ASSERT_GT(lit, 0.1) << "the screen shows light round the Sun's disc";
    EXPECT_GT(inked, 0.9) << "the paper shows it too, not white paper round the disc";
}

}  // namespace

