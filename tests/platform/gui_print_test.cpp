// Printing: the mapping modes of the drawing layer, printer DCs writing PDF files, the
// print dialog's hook and the view's print run.
#include "platform/afx.h"
#include "platform/doc_print.h"
#include "tests/support/gui_testing.h"
#include "tests/support/memory_canvas.h"
#include "tests/support/ppm_file.h"
#include "tests/support/run_command.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kRed = RGB(255, 0, 0);

// Device pixel of a canvas, whatever mapping its DC has.
COLORREF devicePx(const MemoryCanvas& c, int x, int y)
{
    uint32_t v = c.bits[(size_t)y * c.w + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// A file of the case's own in this test process's temporary folder, so that runs side by side
// never print into each other's files.
std::filesystem::path scratch(const char* name)
{
    auto dir = std::filesystem::temp_directory_path() / "print";
    std::filesystem::create_directories(dir);
    return dir / name;
}

// Where a picture that differs from its golden is left for a look: the build's folder.
std::filesystem::path actualPicture(const char* name)
{
    auto dir = std::filesystem::path(NX_BUILD_DIR) / "tests" / "print";
    std::filesystem::create_directories(dir);
    return dir / (std::string(name) + "_actual.png");
}

} // namespace

// ---- mapping modes -----------------------------------------------------------------------------

TEST(GuiPrintMapping, LogicalAndDevicePointsMapBothWays)
{
    struct Case {
        const char* name;
        int mode;
        SIZE winExt, vpExt;
        POINT winOrg, vpOrg;
        POINT logical, device;
    };
    const Case cases[] = {
        {"text mode ignores extents", MM_TEXT, {10, 10}, {1, 1}, {5, 0}, {10, 10}, {1, 1}, {6, 11}},
        {"anisotropic tenth", MM_ANISOTROPIC, {1000, 1000}, {100, 100}, {0, 0}, {0, 0}, {250, 340}, {25, 34}},
        {"anisotropic rounds halves up", MM_ANISOTROPIC, {10, 10}, {1, 1}, {0, 0}, {0, 0}, {15, 14}, {2, 1}},
        {"anisotropic stretch", MM_ANISOTROPIC, {100, 100}, {300, 50}, {0, 0}, {0, 0}, {10, 10}, {30, 5}},
        {"origins", MM_ANISOTROPIC, {10, 10}, {20, 20}, {-81, -419}, {7, 3}, {0, 0}, {169, 841}},
        {"flipped y", MM_ANISOTROPIC, {100, 100}, {100, -100}, {0, 0}, {0, 50}, {10, 20}, {10, 30}},
        {"isotropic keeps units square", MM_ISOTROPIC, {100, 100}, {400, 200}, {0, 0}, {0, 0}, {10, 10}, {20, 20}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        MemoryCanvas c(10, 10);
        ASSERT_EQ(SetMapMode(c.dc, k.mode), MM_TEXT);
        SetWindowExtEx(c.dc, k.winExt.cx, k.winExt.cy, nullptr);
        SetViewportExtEx(c.dc, k.vpExt.cx, k.vpExt.cy, nullptr);
        SetWindowOrgEx(c.dc, k.winOrg.x, k.winOrg.y, nullptr);
        SetViewportOrgEx(c.dc, k.vpOrg.x, k.vpOrg.y, nullptr);
        POINT p = k.logical;
        LPtoDP(c.dc, &p, 1);
        EXPECT_EQ(p.x, k.device.x);
        EXPECT_EQ(p.y, k.device.y);
        DPtoLP(c.dc, &p, 1);
        POINT back = k.logical;
        LPtoDP(c.dc, &back, 1);
        DPtoLP(c.dc, &back, 1);
        EXPECT_EQ(p.x, back.x);
        EXPECT_EQ(p.y, back.y);
    }
}

TEST(GuiPrintMapping, ExtentsAreKeptPerModeAndZeroIsRefused)
{
    MemoryCanvas c(10, 10);
    SIZE s{};
    EXPECT_TRUE(SetWindowExtEx(c.dc, 50, 50, &s));   // ignored in MM_TEXT
    GetWindowExtEx(c.dc, &s);
    EXPECT_EQ(s.cx, 1);
    SetMapMode(c.dc, MM_ANISOTROPIC);
    EXPECT_TRUE(SetWindowExtEx(c.dc, 3980, 5398, nullptr));
    EXPECT_FALSE(SetViewportExtEx(c.dc, 0, 10, nullptr));
    CDC* dc = CDC::FromHandle(c.dc);
    EXPECT_EQ(dc->GetWindowExt(), CSize(3980, 5398));
    EXPECT_EQ(dc->SetViewportExt(398, 540), CSize(1, 1));
    // Isotropic: the viewport shrinks on the side that would stretch more.
    SetMapMode(c.dc, MM_ISOTROPIC);
    dc->SetWindowExt(100, 100);
    dc->SetViewportExt(400, 200);
    EXPECT_EQ(dc->GetViewportExt(), CSize(200, 200));
    // Back to pixels: extents 1:1 again, and SaveDC / RestoreDC keep the mapping.
    int saved = SaveDC(c.dc);
    SetMapMode(c.dc, MM_TEXT);
    EXPECT_EQ(dc->GetViewportExt(), CSize(1, 1));
    RestoreDC(c.dc, saved);
    EXPECT_EQ(GetMapMode(c.dc), MM_ISOTROPIC);
    EXPECT_EQ(dc->GetViewportExt(), CSize(200, 200));
}

// A page of 1000 x 1000 logical units on 100 x 100 pixels.
struct TenthCanvas : MemoryCanvas {
    TenthCanvas() : MemoryCanvas(100, 100)
    {
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 1000, 1000, nullptr);
        SetViewportExtEx(dc, 100, 100, nullptr);
    }
};

TEST(GuiPrintMapping, ShapesKeepTheirPixelRulesOnScaledPages)
{
    TenthCanvas c;
    HGDIOBJ ob = SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    Rectangle(c.dc, 100, 100, 500, 300);   // device (10,10)-(50,30), right and bottom excluded
    EXPECT_EQ(devicePx(c, 10, 10), kBlack);
    EXPECT_EQ(devicePx(c, 49, 29), kBlack);
    EXPECT_EQ(devicePx(c, 50, 29), kWhite);
    EXPECT_EQ(devicePx(c, 49, 30), kWhite);
    EXPECT_EQ(devicePx(c, 11, 11), kWhite);   // a width-0 pen is one pixel
    // A 40-unit inside-frame pen is 4 pixels, inside the box.
    HPEN thick = CreatePen(PS_INSIDEFRAME, 40, kRed);
    HGDIOBJ op = SelectObject(c.dc, thick);
    Rectangle(c.dc, 100, 500, 500, 900);
    EXPECT_EQ(devicePx(c, 10, 50), kRed);
    EXPECT_EQ(devicePx(c, 13, 53), kRed);
    EXPECT_EQ(devicePx(c, 14, 54), kWhite);
    EXPECT_EQ(devicePx(c, 9, 50), kWhite);
    EXPECT_EQ(devicePx(c, 49, 89), kRed);
    EXPECT_EQ(devicePx(c, 50, 89), kWhite);
    SelectObject(c.dc, op);
    // LineTo leaves out its end point, in device pixels, and keeps the logical position.
    MoveToEx(c.dc, 600, 100, nullptr);
    LineTo(c.dc, 900, 100);
    EXPECT_EQ(devicePx(c, 60, 10), kBlack);
    EXPECT_EQ(devicePx(c, 89, 10), kBlack);
    EXPECT_EQ(devicePx(c, 90, 10), kWhite);
    POINT cur;
    GetCurrentPositionEx(c.dc, &cur);
    EXPECT_EQ(cur.x, 900);
    // FillRect and the clip box work in logical units.
    IntersectClipRect(c.dc, 600, 500, 800, 700);
    RECT all{0, 0, 1000, 1000};
    HBRUSH red = CreateSolidBrush(kRed);
    FillRect(c.dc, &all, red);
    EXPECT_EQ(devicePx(c, 60, 50), kRed);
    EXPECT_EQ(devicePx(c, 79, 69), kRed);
    EXPECT_EQ(devicePx(c, 80, 69), kWhite);
    RECT box{};
    GetClipBox(c.dc, &box);
    EXPECT_EQ(box.left, 600);
    EXPECT_EQ(box.bottom, 700);
    SelectObject(c.dc, ob);
    DeleteObject(red);
    DeleteObject(thick);
}

TEST(GuiPrintMapping, FontsScaleToTheDeviceAndMeasureInLogicalUnits)
{
    TenthCanvas c;
    HFONT f = CreateFont(-200, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ of = SelectObject(c.dc, f);
    TEXTMETRIC tm{};
    GetTextMetrics(c.dc, &tm);
    // A character height of 200 units is 20 pixels: a cell of about 23 pixels.
    EXPECT_GE(tm.tmHeight, 200);
    EXPECT_LE(tm.tmHeight, 260);
    SIZE sz{};
    GetTextExtentPoint32(c.dc, "MMMM", 4, &sz);
    EXPECT_GT(sz.cx, 500);
    EXPECT_LT(sz.cx, 1000);
    SetBkMode(c.dc, TRANSPARENT);
    TextOut(c.dc, 100, 100, "MMMM", 4);
    // The ink lies in the device box the logical extent maps to.
    int inkLeft = 100, inkRight = -1, inkBottom = -1;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (devicePx(c, x, y) != kWhite) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
                inkBottom = std::max(inkBottom, y);
            }
    EXPECT_GE(inkLeft, 10);
    EXPECT_LE(inkLeft, 12);
    EXPECT_NEAR(inkRight, 10 + sz.cx / 10, 3);
    EXPECT_LE(inkBottom, 10 + tm.tmHeight / 10);
    EXPECT_GE(inkBottom, 10 + tm.tmAscent / 10 - 3);
    // DrawText's measured rectangle is logical too.
    RECT r{0, 0, 1000, 0};
    DrawText(c.dc, "MMMM", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_NEAR(r.right, sz.cx, 10);
    EXPECT_NEAR(r.bottom, tm.tmHeight, 10);
    SelectObject(c.dc, of);
    DeleteObject(f);
}

// ---- printer DCs and the print run -------------------------------------------------------------

namespace {

// The test document: three pages on a logical page of 3980 x 5398 units.
const int kPageW = 3980, kPageH = 5398;

// The mapping a report page uses: anisotropic, square units, the page fitting the device
// on its tighter side.
void mapPage(CDC* dc, int deviceW, int deviceH)
{
    dc->SetMapMode(MM_ANISOTROPIC);
    if ((double)deviceH / kPageH >= (double)deviceW / kPageW)
        dc->SetWindowExt(kPageW, (int)((double)kPageW * deviceH / deviceW + 0.5));
    else
        dc->SetWindowExt((int)((double)kPageH * deviceW / deviceH + 0.5), kPageH);
    dc->SetViewportExt(deviceW, deviceH);
}

void drawPage(CDC* dc, int page, int pages)
{
    CPen frame(PS_INSIDEFRAME, 24, RGB(0, 0, 0));
    CPen grey(PS_INSIDEFRAME, 1, RGB(0xCB, 0xCB, 0xCB));
    CBrush band(RGB(0xCB, 0xCB, 0xCB));
    CPen* op = dc->SelectObject(&frame);
    CGdiObject* ob = dc->SelectStockObject(HOLLOW_BRUSH);
    dc->Rectangle(4, 4, kPageW, 419);
    dc->SelectObject(&grey);
    dc->SelectObject(&band);
    dc->Rectangle(501, 31, 3952, 391);
    CFont title;
    title.CreateFont(160, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    CFont* of = dc->SelectObject(&title);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(0, 0, 0));
    CRect titleBox(561, 31, 3980, 391);
    dc->DrawText("Printed page", &titleBox, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    char num[32];
    std::snprintf(num, sizeof num, "%d/%d", page, pages);
    CRect numBox(3300, 31, 3952, 391);
    dc->DrawText(num, &numBox, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // Body: an ellipse, a bar as long as the page number, dotted grid lines.
    CPen red(PS_INSIDEFRAME, 40, RGB(255, 0, 0));
    dc->SelectObject(&red);
    dc->SelectStockObject(HOLLOW_BRUSH);
    dc->Ellipse(400, 800, 3600, 4000);
    CBrush blue(RGB(0, 0, 255));
    dc->SelectStockObject(NULL_PEN);
    dc->SelectObject(&blue);
    dc->Rectangle(400, 4400, 400 + page * 1000, 4800);
    CPen dots(PS_DOT, 1, RGB(0, 0, 0));
    dc->SelectObject(&dots);
    for (int y = 1000; y <= 3800; y += 700) {
        dc->MoveTo(200, y);
        dc->LineTo(3800, y);
    }
    dc->SelectObject(of);
    dc->SelectObject(op);
    dc->SelectObject(ob);
}

// A view that prints the test document, forcing portrait paper as the report pages do.
class TestPrintView : public CView {
public:
    std::vector<std::string> calls;
    bool printingFlagSeen = true;
    int pages = 3;

    void OnDraw(CDC* dc) override { drawPage(dc, m_page, pages); }
    BOOL OnPreparePrinting(CPrintInfo* info) override
    {
        calls.push_back("prepare");
        return DoPreparePrinting(info);
    }
    void OnBeginPrinting(CDC*, CPrintInfo* info) override
    {
        calls.push_back("begin");
        info->SetMaxPage(pages);
    }
    void OnPrepareDC(CDC* dc, CPrintInfo* info) override
    {
        CView::OnPrepareDC(dc, info);
        if (!info)
            return;
        calls.push_back("dc" + std::to_string(info->m_nCurPage));
        if (DEVMODE* dm = info->m_pPD->GetDevMode()) {
            DEVMODE copy = *dm;
            GlobalUnlock(info->m_pPD->m_pd.hDevMode);
            copy.dmOrientation = DMORIENT_PORTRAIT;
            dc->ResetDC(&copy);
        }
        mapPage(dc, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
    }
    void OnPrint(CDC* dc, CPrintInfo* info) override
    {
        calls.push_back("print" + std::to_string(info->m_nCurPage));
        printingFlagSeen = printingFlagSeen && dc->m_bPrinting;
        m_page = (int)info->m_nCurPage;
        CView::OnPrint(dc, info);
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { calls.push_back("end"); }

private:
    int m_page = 1;
};

std::string g_pdfPath;
int g_hookCalls = 0;

int printToPdf(CPrintDialog* dialog)
{
    ++g_hookCalls;
    dialog->NXSetOutputFile(g_pdfPath.c_str());
    dialog->NXSetResolution(100);
    // The user picks landscape; the document still prints on portrait sheets.
    if (DEVMODE* dm = dialog->GetDevMode()) {
        dm->dmOrientation = DMORIENT_LANDSCAPE;
        GlobalUnlock(dialog->m_pd.hDevMode);
    }
    return IDOK;
}

int cancelPrinting(CPrintDialog*)
{
    ++g_hookCalls;
    return IDCANCEL;
}

struct HookScope {
    NXPrintDialogHook old;
    explicit HookScope(NXPrintDialogHook h) : old(NXSetPrintDialogHook(h)) {}
    ~HookScope() { NXSetPrintDialogHook(old); }
};

// Runs the view's print command with `hook` answering the print dialog once; the PDF
// file the hook names.
std::filesystem::path printView(TestPrintView& view, NXPrintDialogHook hook, const char* file)
{
    const auto pdf = scratch(file);
    std::filesystem::remove(pdf);
    g_pdfPath = pdf.string();
    g_hookCalls = 0;
    HookScope scope(hook);
    view.OnFilePrint();
    EXPECT_EQ(g_hookCalls, 1);
    return pdf;
}

::testing::AssertionResult matchesGolden(const std::vector<DWORD>& pixels, int w, int h, const char* name,
                                         int tolerance, double fraction)
{
    const std::string golden = std::string(NX_TEST_DATA) + "/../golden/" + name + ".png";
    const std::string actual = actualPicture(name).string();
    std::string why;
    if (NXCompareWithGolden(pixels, w, h, golden.c_str(), tolerance, fraction, actual.c_str(), &why))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << ": " << why;
}

} // namespace

TEST(GuiPrint, ThreePageDocumentPrintsThroughTheViewLoopToPdf)
{
    TestPrintView view;
    const auto pdf = printView(view, printToPdf, "three_pages.pdf");
    const std::vector<std::string> expected = {"prepare", "begin", "dc1", "print1", "dc2", "print2",
                                               "dc3",     "print3", "end"};
    EXPECT_EQ(view.calls, expected);
    EXPECT_TRUE(view.printingFlagSeen);
    ASSERT_TRUE(std::filesystem::exists(pdf));

    const std::string info = RunCommand("pdfinfo '" + pdf.string() + "' 2>&1");
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    // A4 portrait although landscape was chosen.
    EXPECT_NE(info.find("Page size:       595 x 842 pts (A4)"), std::string::npos) << info;

    // Page 1 as a small picture against its golden.
    const auto prefix = scratch("three_pages_p");
    std::filesystem::remove(prefix.string() + "-1.ppm");
    RunCommand("pdftoppm -f 1 -l 1 -scale-to 270 '" + pdf.string() + "' '" + prefix.string() + "' 2>&1");
    std::vector<DWORD> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(ppmfile::ReadPixels(prefix.string() + "-1.ppm", 4000, pixels, w, h)) << "pdftoppm gave no page";
    EXPECT_TRUE(matchesGolden(pixels, w, h, "print_page1_pdf", 40, 0.01));
}

TEST(GuiPrint, PageDrawnIntoAnImageMatchesItsGolden)
{
    // The same drawing code on a memory DC: a page of 3980 x 5398 on 199 x 270 pixels.
    MemoryCanvas c(199, 270);
    CDC* dc = CDC::FromHandle(c.dc);
    mapPage(dc, c.w, c.h);
    drawPage(dc, 1, 3);
    dc->SetMapMode(MM_TEXT);
    std::vector<DWORD> pixels(c.bits, c.bits + (size_t)c.w * c.h);
    for (DWORD& p : pixels)
        p &= 0xFFFFFF;
    EXPECT_TRUE(matchesGolden(pixels, c.w, c.h, "print_page1_image", 0, 0.0));
}

namespace {

std::string readAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> g_boxes;
int recordBox(LPCSTR text, LPCSTR, UINT)
{
    g_boxes.push_back(text ? text : "");
    return IDOK;
}

// Reads the target of the print at each page it draws; the print stops (AbortDoc, as a
// print stopped by the user) after the page `stopAt`.
class WatchedPrintView : public TestPrintView {
public:
    std::filesystem::path target;
    std::string before;
    bool untouchedWhileDrawn = true;
    UINT stopAt = 0;

    void OnPrint(CDC* dc, CPrintInfo* info) override
    {
        untouchedWhileDrawn = untouchedWhileDrawn && readAll(target) == before;
        TestPrintView::OnPrint(dc, info);
        if (info->m_nCurPage == stopAt)
            dc->AbortDoc();
    }
};

} // namespace

// A print into a file: the file there keeps its contents while the pages are drawn, and
// after a print that was stopped or could not be written (with a message that says so);
// only a complete printout replaces it.
TEST(GuiPrint, AFileIsReplacedOnlyByACompletePrintout)
{
    const struct {
        const char* what;
        const char* file;
        UINT stopAt;
        bool replaced;
        const char* box;   // what the message says; null: none
    } rows[] = {
        {"complete", "kept_complete.pdf", 0, true, nullptr},
        {"stopped after page 2", "kept_stopped.pdf", 2, false, "not completed"},
        {"into a folder that is not there", "no_such_folder/kept.pdf", 0, false, "No such file or directory"},
    };
    const NXMessageBoxTestHook oldHook = NXSetMessageBoxTestHook(recordBox);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        g_boxes.clear();
        const auto target = scratch(r.file);
        const std::string before = "%PDF-1.4 the user's own file, not to be lost\n";
        if (std::filesystem::exists(target.parent_path()))
            std::ofstream(target, std::ios::binary) << before;
        WatchedPrintView view;
        view.target = target;
        view.before = readAll(target);
        view.stopAt = r.stopAt;
        g_pdfPath = target.string();
        {
            HookScope scope(printToPdf);
            view.OnFilePrint();
        }
        EXPECT_TRUE(view.untouchedWhileDrawn) << "the file changed while the pages were drawn";
        if (r.replaced) {
            EXPECT_NE(readAll(target), before);
            const std::string info = RunCommand("pdfinfo '" + target.string() + "' 2>&1");
            EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
        } else {
            EXPECT_TRUE(readAll(target) == view.before) << "the file there was changed";
        }
        if (r.box) {
            ASSERT_EQ(g_boxes.size(), 1u);
            EXPECT_NE(g_boxes[0].find(target.string()), std::string::npos) << g_boxes[0];
            EXPECT_NE(g_boxes[0].find(r.box), std::string::npos) << g_boxes[0];
        } else {
            EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
        }
        // Nothing is left beside the file.
        if (std::filesystem::exists(target.parent_path())) {
            for (const auto& e : std::filesystem::directory_iterator(target.parent_path()))
                EXPECT_EQ(e.path().filename().string().find(".kept"), std::string::npos) << e.path();
        }
    }
    NXSetMessageBoxTestHook(oldHook);
}

TEST(GuiPrint, CancelledDialogPrintsNothing)
{
    TestPrintView view;
    const auto pdf = printView(view, cancelPrinting, "cancelled.pdf");
    EXPECT_EQ(view.calls, std::vector<std::string>{"prepare"});
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST(GuiPrint, PrinterDcAnswersForThePrinterAndDrawsOnlyInsideAPage)
{
    const auto pdf = scratch("caps.pdf");
    CPrintDialog pd(FALSE);
    pd.NXSetOutputFile(pdf.string().c_str());
    pd.NXSetResolution(200);
    HDC h = pd.CreatePrinterDC();
    ASSERT_NE(h, nullptr);
    // A4 (595 x 842 points) less margins of 5 mm (14 points) at 200 dots per inch.
    EXPECT_EQ(GetDeviceCaps(h, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(h, LOGPIXELSX), 200);
    EXPECT_EQ(GetDeviceCaps(h, HORZRES), 1574);
    EXPECT_EQ(GetDeviceCaps(h, VERTRES), 2258);
    EXPECT_EQ(GetDeviceCaps(h, HORZSIZE), 200);
    EXPECT_EQ(GetDeviceCaps(h, PHYSICALOFFSETX), 40);
    EXPECT_EQ(GetDeviceCaps(h, PHYSICALWIDTH), 1654);
    DEVMODE dm = *pd.GetDevMode();
    GlobalUnlock(pd.m_pd.hDevMode);
    dm.dmOrientation = DMORIENT_LANDSCAPE;
    EXPECT_EQ(ResetDC(h, &dm), h);
    EXPECT_EQ(GetDeviceCaps(h, HORZRES), 2258);
    EXPECT_EQ(GetPixel(h, 5, 5), CLR_INVALID);   // no page yet
    ASSERT_GT(StartDoc(h, nullptr), 0);
    ASSERT_GT(StartPage(h), 0);
    EXPECT_EQ(ResetDC(h, &dm), nullptr);         // not while a page is open
    SetPixel(h, 5, 5, kRed);
    EXPECT_EQ(GetPixel(h, 5, 5), kRed);
    EXPECT_EQ(GetPixel(h, 6, 5), kWhite);
    EXPECT_GT(EndPage(h), 0);
    EXPECT_EQ(EndPage(h), SP_ERROR);
    EXPECT_GT(EndDoc(h), 0);
    EXPECT_TRUE(std::filesystem::exists(pdf));
    // The dialog's DC is deleted by whoever took it.
    EXPECT_TRUE(DeleteDC(h));
    pd.m_pd.hDC = nullptr;
}

TEST(GuiPrint, TextExtentsMeasureTheInkOfTheTextOnAPrinterPage)
{
    const auto pdf = scratch("extents.pdf");
    CPrintDialog pd(FALSE);
    pd.NXSetOutputFile(pdf.string().c_str());
    pd.NXSetResolution(300);
    HDC h = pd.CreatePrinterDC();
    ASSERT_NE(h, nullptr);
    ASSERT_GT(StartDoc(h, nullptr), 0);
    ASSERT_GT(StartPage(h), 0);
    CDC* dc = CDC::FromHandle(h);
    const int deviceW = GetDeviceCaps(h, HORZRES), deviceH = GetDeviceCaps(h, VERTRES);
    // Labels of a printed legend's magnitude key, in the legend's text sizes.
    const char* labels[] = {">-0.5", "-0.4-0.5", "0.1-1.0", "1.1-2.0", "10.1-11.0", "<7.5", "WWW", "iii"};
    for (int height : {30, 46, 75}) {
        HFONT f = CreateFont(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
        for (const char* label : labels) {
            SCOPED_TRACE(std::string(label) + " at " + std::to_string(height));
            SetMapMode(h, MM_TEXT);
            PatBlt(h, 0, 0, deviceW, deviceH, WHITENESS);
            mapPage(dc, deviceW, deviceH);
            HGDIOBJ old = SelectObject(h, f);
            SetBkMode(h, TRANSPARENT);
            SetTextAlign(h, TA_CENTER | TA_TOP);
            const int x = 1500, y = 1000;
            SIZE e{};
            ASSERT_TRUE(GetTextExtentPoint32(h, label, int(std::strlen(label)), &e));
            TextOut(h, x, y, label, int(std::strlen(label)));
            POINT box[2] = {{x - e.cx / 2, y}, {x - e.cx / 2 + e.cx, y + e.cy}};
            LPtoDP(h, box, 2);
            SelectObject(h, old);
            SetMapMode(h, MM_TEXT);
            int inkLeft = deviceW, inkRight = -1;
            for (int py = box[0].y - 20; py < box[1].y + 20; ++py)
                for (int px = box[0].x - 60; px < box[1].x + 60; ++px)
                    if (GetPixel(h, px, py) != kWhite) {
                        inkLeft = std::min(inkLeft, px);
                        inkRight = std::max(inkRight, px);
                    }
            ASSERT_GE(inkRight, 0) << "nothing drawn";
            // The ink lies inside the measured box, and the box holds little more than the ink.
            EXPECT_GE(inkLeft, box[0].x - 1);
            EXPECT_LE(inkRight, box[1].x);
            EXPECT_LE((box[1].x - box[0].x) - (inkRight - inkLeft + 1), 2 + height / 8) << "box wider than the ink";
        }
        DeleteObject(f);
    }
    EXPECT_GT(EndPage(h), 0);
    EXPECT_GT(EndDoc(h), 0);
    EXPECT_TRUE(DeleteDC(h));
    pd.m_pd.hDC = nullptr;
}
