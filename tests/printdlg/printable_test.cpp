// The printable report dialog: its header boxes and a print run through the hidden view.
#include "reports/print/printable.h"
#include "platform/doc_print.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string g_pdf;
short g_orientation = 0;
int g_dialogs = 0;
bool g_cancel = false;

int AnswerPrintDialog(CPrintDialog* dialog)
{
    ++g_dialogs;
    if (g_cancel)
        return IDCANCEL;
    dialog->NXSetOutputFile(g_pdf.c_str());
    dialog->NXSetResolution(36);
    if (g_orientation)
        if (DEVMODE* dm = dialog->GetDevMode()) {
            dm->dmOrientation = g_orientation;
            GlobalUnlock(dialog->m_pd.hDevMode);
        }
    return IDOK;
}

// A report that records what the view hands it.
class ReportDialog : public CPrintableDialog {
public:
    ReportDialog() : CPrintableDialog(188, nullptr) {}
    int PrintPage(CDC* dc, CPrintInfo* info, int* body) override
    {
        pages.push_back(int(info->m_nCurPage));
        bodies.push_back(dc->GetWindowOrg());   // the body's top left is the origin
        bodyWidth = body[0];
        bodyHeight = body[1];
        return 0;
    }
    int GetPageCount(int* body) override
    {
        askedWidth = body[0];
        return pageCount ? pageCount : CPrintableDialog::GetPageCount(body);
    }
    std::vector<int> pages;
    std::vector<CPoint> bodies;   // each page's window origin (minus the body's place)
    int bodyWidth = 0, bodyHeight = 0, askedWidth = 0, pageCount = 0;
};

class PrintableDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        old = NXSetPrintDialogHook(AnswerPrintDialog);
        g_dialogs = 0;
        g_orientation = 0;
        g_cancel = false;
        const fs::path dir = fs::path(NX_BUILD_DIR) / "tests" / "printdlg";
        fs::create_directories(dir);
        g_pdf = (dir / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".pdf")).string();
        fs::remove(g_pdf);
        ASSERT_TRUE(dialog.Create(188, nullptr));
    }
    void TearDown() override
    {
        dialog.DestroyWindow();
        NXSetPrintDialogHook(old);
    }
    int PdfPages() const
    {
        std::ifstream f(g_pdf, std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        int n = 0;
        for (size_t at = 0; (at = data.find("/Type /Page", at)) != std::string::npos; at += 11)
            n += data.compare(at, 12, "/Type /Pages") != 0;
        return n;
    }
    NXPrintDialogHook old = nullptr;
    ReportDialog dialog;
};

TEST_F(PrintableDialog, TheHeaderTakesFourInfoBoxesAndFindsThemByTheirExactCaption)
{
    CPrintView* view = dialog.GetPrintView();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->IsWindowVisible());
    EXPECT_EQ(view->PageText(), "Page  1/1");
    for (const char* title : {"Object", "Period", "Place", "Time"})
        EXPECT_EQ(view->AddInfoBox(title, "text"), 1) << title;
    EXPECT_EQ(view->AddInfoBox("Fifth", "text"), 0);
    ASSERT_EQ(view->HeaderItems().size(), 5u);
    EXPECT_EQ(view->HeaderItems()[3]->Id(), 103);
    EXPECT_EQ(view->SetInfoBoxText("Place", "Prague"), 1);
    EXPECT_EQ(static_cast<const PrintTextBox&>(*view->HeaderItems()[3]).Text(), "Prague");
    EXPECT_EQ(view->SetInfoBoxText("place", "x"), 0);
    EXPECT_EQ(view->SetInfoBoxText("Fifth", "x"), 0);
}

TEST_F(PrintableDialog, ThePrintButtonPrintsEveryPageWithTheBodyOfTheOrientation)
{
    dialog.pageCount = 3;
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CPrintableDialog::kPrintButton, BN_CLICKED), 0);
    EXPECT_EQ(g_dialogs, 1);
    EXPECT_EQ(dialog.pages, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(dialog.askedWidth, 3980);
    EXPECT_EQ(dialog.bodyWidth, 3980);
    EXPECT_EQ(dialog.bodyHeight, 5007);
    EXPECT_EQ(dialog.GetPrintView()->PageText(), "Page  3/3");
    EXPECT_EQ(PdfPages(), 3);

    // Landscape: the body is half the page beside the picture block, a page at a time.
    dialog.pages.clear();
    g_orientation = DMORIENT_LANDSCAPE;
    dialog.pageCount = 0;
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CPrintableDialog::kPrintButton, BN_CLICKED), 0);
    EXPECT_EQ(dialog.pages, (std::vector<int>{1}));
    EXPECT_EQ(dialog.bodyWidth, 2448);
    EXPECT_EQ(dialog.bodyHeight, 3980);
}

TEST_F(PrintableDialog, EachPageBodyLandsInItsPlace)
{
    // Portrait: under the header band. Landscape: odd pages in the left half beside the
    // picture block, even pages in the right half.
    const struct {
        short orientation;
        std::vector<CPoint> bodies;
    } cases[] = {
        {DMORIENT_PORTRAIT, {CPoint(81, 419), CPoint(81, 419), CPoint(81, 419)}},
        {DMORIENT_LANDSCAPE, {CPoint(501, 0), CPoint(2949, 0), CPoint(501, 0)}},
    };
    for (const auto& c : cases) {
        dialog.pages.clear();
        dialog.bodies.clear();
        dialog.pageCount = 3;
        g_orientation = c.orientation;
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CPrintableDialog::kPrintButton, BN_CLICKED), 0);
        ASSERT_EQ(dialog.bodies.size(), c.bodies.size()) << c.orientation;
        for (size_t i = 0; i < c.bodies.size(); ++i) {
            EXPECT_EQ(-dialog.bodies[i].x, c.bodies[i].x) << "page " << i + 1 << ", orientation " << c.orientation;
            EXPECT_EQ(-dialog.bodies[i].y, c.bodies[i].y) << "page " << i + 1 << ", orientation " << c.orientation;
        }
    }
}

TEST_F(PrintableDialog, ACancelledPrintDialogPrintsNothing)
{
    g_cancel = true;
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CPrintableDialog::kPrintButton, BN_CLICKED), 0);
    EXPECT_EQ(g_dialogs, 1);
    EXPECT_TRUE(dialog.pages.empty());
    EXPECT_FALSE(fs::exists(g_pdf));
}

}  // namespace

#include "reports/print/reportdates.h"

TEST(ReportDates, MonthLengthsAndAbbreviations)
{
    struct Case {
        int month;
        int16_t year;
        int days;
    } cases[] = {{2, 2000, 29}, {2, 1900, 28}, {2, 1500, 29}, {2, 2024, 29}, {12, 1999, 31},
                 {10, 1582, 31}, {4, -1, 30}, {2, -1, 29}, {1, 1, 31}};
    for (const Case& c : cases)
        EXPECT_EQ(LastDayOfMonth(c.month, c.year), c.days) << c.month << "/" << c.year;
    char out[4];
    MonthAbbreviation(1, out);
    EXPECT_STREQ(out, "Jan");
    MonthAbbreviation(12, out);
    EXPECT_STREQ(out, "Dec");
}
