// The Ephemerides dialog driven by its messages: the first table, period and date
// fields, the table's texts, the ORBIT POINTS lists, Info, and printing.
#include "reports/ephemerides/ephemdialog.h"
#include "reports/ephemerides/chartpages.h"
#include "document/frameservices.h"
#include "document/nx3doc.h"
#include "document/preferences.h"
#include "framework/codes.h"
#include "platform/doc_print.h"
#include "tests/support/memory_canvas.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

namespace fs = std::filesystem;
using namespace ReportFrame;

namespace {

// The hook set in SetUp reads this pointer when it is called, so each test's own document is
// reached through it. SetUp must point it at the new fixture's document before a dialog opens.
CNX3Doc* g_doc = nullptr;
std::vector<std::string> g_messages;
std::vector<std::pair<int, int>> g_infoOpened;
std::string g_pdf;

// Takes the place of the message box, so a test never waits for a user. A null text is stored as
// "", because building a std::string from null is undefined.
int RecordMessage(LPCSTR text, LPCSTR, UINT)
{
    g_messages.push_back(text ? text : "");
    return IDOK;
}

// Answers the print dialog with OK and sends the output to g_pdf, so g_pdf must be filled in
// before Print is pressed.
int AnswerPrintDialog(CPrintDialog* dialog)
{
    dialog->NXSetOutputFile(g_pdf.c_str());
    dialog->NXSetResolution(36);
    return IDOK;
}

// Counts pages by searching the raw bytes for the page objects' type entry, which works as long as
// these are written uncompressed and with exactly one space. A file that cannot be opened reads as
// empty and gives 0.
int PdfPages()
{
    std::ifstream f(g_pdf, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    int n = 0;
    // The search text is also the beginning of "/Type /Pages", the page tree node, so each hit is
    // compared over 12 characters and the tree nodes add 0. The step of 11 is the length of the
    // search text.
    for (size_t at = 0; (at = data.find("/Type /Page", at)) != std::string::npos; at += 11)
        n += data.compare(at, 12, "/Type /Pages") != 0;
    return n;
}

// The document is declared before the dialog, so it is destroyed after it and outlives it. Tests
// that need another date or date format change it between SetUp and Open.
struct EphemeridesDialogTest : ::testing::Test {
    CNX3Doc doc;
    std::unique_ptr<CEphemeridesDialog> dialog;

    void SetUp() override
    {
        doc.InitNewDocument();
        int32_t d;
        double f;
        dj(&d, &f, 2020, 10, 1, 0, 0, 0.0);
        doc.m_jd = d;
        doc.m_dayFraction = f;
        g_doc = &doc;
        g_EphemeridesServices.activeDocument = [] { return g_doc; };
        // Records every request, refused ones too, and returns 0 for a spacecraft. That 0 leads
        // the dialog to its "no information" message; 1 counts as opened.
        g_EphemeridesServices.runInformationDialog = [](CEphemeridesDialog*, int type, int index) {
            g_infoOpened.emplace_back(type, index);
            return type == OBJ_SPACECRAFT ? 0 : 1;
        };
        NXSetMessageBoxTestHook(RecordMessage);
        // These lists are globals and outlive the fixture, so entries of an earlier test would
        // otherwise spoil the size checks.
        g_messages.clear();
        g_infoOpened.clear();
        // 1 gives day.month.year. Some tests switch this global to 2, so it is set again before
        // each test.
        g_Preferences.m_dateFormat = 1;
    }
    // The new dialog object is built before the assignment deletes the previous one, so a test
    // that opens twice destroys the first window itself. A nonzero fromInfo marks a dialog opened
    // from an information dialog.
    void Open(int type, int index, const char* name, int fromInfo = 0)
    {
        dialog = std::make_unique<CEphemeridesDialog>(nullptr, type, index, name, fromInfo);
        ASSERT_TRUE(dialog->Create(CEphemeridesDialog::kTemplate, nullptr));
    }
    void TearDown() override
    {
        // The window may already be gone, for instance when Info has closed it. Otherwise it is
        // destroyed here, while the C++ object behind it still exists.
        if (dialog && dialog->GetSafeHwnd())
            dialog->DestroyWindow();
        dialog.reset();
        NXSetMessageBoxTestHook(nullptr);
    }
    // Looks in the dialog itself unless another window, such as the orbit page, is given. A
    // control that does not exist reads as "", so a comparison with a real text fails instead of
    // crashing.
    std::string Text(int id, CWnd* in = nullptr)
    {
        CString s;
        if (CWnd* w = (in ? in : dialog.get())->GetDlgItem(id))
            w->GetWindowText(s);
        return std::string((LPCSTR)s);
    }
    // SendMessage returns after the command has been handled, so the recomputed table can be
    // checked on the next line.
    void Command(UINT id) { dialog->SendMessage(WM_COMMAND, id, 0); }
};

TEST_F(EphemeridesDialogTest, OpensWithTheTableOfTenDaysFromTheDocumentsDate)
{
    Open(OBJ_BODY, 3, "Mars");
    EXPECT_EQ(Text(1820), "Mars");
    // The first table is complete by the time Create returns; no further message is needed to
    // finish it.
    EXPECT_FALSE(dialog->IsComputing());
    EXPECT_FALSE(dialog->IsDirty());
    ASSERT_EQ(dialog->Table().Rows().size(), 10u);
    EXPECT_EQ(dialog->List().GetCount(), 10);
    EXPECT_EQ(dialog->Table().StartJD(), doc.m_jd);
    EXPECT_EQ(Text(kProgressText), "100 %");
    EXPECT_EQ(Text(kDayField), "01");
    EXPECT_EQ(Text(kMonthField), "10");
    EXPECT_EQ(Text(kYearField), "2020");
    EXPECT_EQ(Text(kEraField), "AD");
    // Each event list holds one item per event.
    for (int g = 1; g <= 3; ++g)
        EXPECT_EQ(dialog->OrbitPage()->List(g).GetCount(), int(dialog->Table().Events(g).size())) << g;
    // The printed page's header.
    CPrintView* view = dialog->GetPrintView();
    EXPECT_EQ(view->PageTitle(), "Ephemerides: Mars (Apparent)");
    ASSERT_EQ(view->HeaderItems().size(), 3u);
    EXPECT_EQ(view->HeaderItems()[1]->Caption(), "Location:");
    // static_cast checks nothing at run time, so items 1 and 2 must really be text boxes. The size
    // check above guarantees that they exist.
    EXPECT_EQ(static_cast<const PrintTextBox&>(*view->HeaderItems()[1]).Text(), "Geocentric");
    EXPECT_EQ(static_cast<const PrintTextBox&>(*view->HeaderItems()[2]).Text(), "10 days");
}

TEST_F(EphemeridesDialogTest, TheTableTextsOfARow)
{
    Open(OBJ_BODY, 3, "Mars");
    // Row 2 is two days after the start on 1 October, hence 3 October in the first column.
    const EphemerisRow& row = dialog->Table().Rows()[2];
    EXPECT_EQ(dialog->CellText(2, 0), "03.10.20");
    // Right ascension: hours, then minutes with their tenth.
    char ra[32];
    // For example 1h 24m 30s becomes 24 + 30/60 = 24.5, written "01h24.5m". Minutes below ten are
    // padded with a space, not a zero: "01h 5.1m".
    std::snprintf(ra, sizeof ra, "%02dh%4.1fm", row.body.rightAscension[0],
                  row.body.rightAscension[1] + row.body.rightAscension[2] / 60.0);
    EXPECT_EQ(dialog->CellText(2, 1), ra);
    char dist[16];
    std::snprintf(dist, sizeof dist, "%.3f", row.body.distance);
    EXPECT_EQ(dialog->CellText(2, 11), dist);
    EXPECT_EQ(dialog->CellText(2, 14).substr(0, 1), " ");
    EXPECT_NE(dialog->CellText(2, 7), "-");
    // The ten rows are numbered 0 to 9, so 10 is the first one past the end and must give an empty
    // text.
    EXPECT_EQ(dialog->CellText(10, 0), "");
    // Declinations and latitudes keep the sign of their minutes before 0 degrees.
    EXPECT_EQ(FormatSignedDegrees(0, -30), "-00\xB0" "30'");
    // Both parts carry the sign but it is written once. The literal is split after \xB0 because a
    // hex escape takes in every hex digit that follows, and the 3 and 0 would become part of it.
    EXPECT_EQ(FormatSignedDegrees(-5, -30), "-5\xB0" "30'");
    EXPECT_EQ(FormatSignedDegrees(12, 5), "12\xB0" "05'");
    // With the year first the dates read year.month.day.
    g_Preferences.m_dateFormat = 2;
    // The table was computed under the other format and is not recomputed, so the preference is
    // read when the text is made.
    EXPECT_EQ(dialog->CellText(2, 0), "20.10.03");
}

TEST_F(EphemeridesDialogTest, APeriodChoiceRecomputesAtOnceADateEditWaitsForEnter)
{
    Open(OBJ_BODY, 3, "Mars");
    Command(kFirstPeriodCommand);  // 1 year
    EXPECT_EQ(dialog->Table().Rows().size(), 366u);
    EXPECT_EQ(dialog->List().GetCount(), 366);
    EXPECT_EQ(static_cast<const PrintTextBox&>(*dialog->GetPrintView()->HeaderItems()[2]).Text(), "1 year");

    const int32_t start = dialog->Table().StartJD();
    // Setting the text acts like typing: it marks the table as out of date but leaves the old rows
    // in place until Enter.
    dialog->SetDlgItemText(kDayField, "15");
    EXPECT_TRUE(dialog->IsDirty());
    EXPECT_EQ(dialog->Table().StartJD(), start);
    dialog->SendMessage(UM_FIELD_ENTER, kDayField, 0);
    EXPECT_FALSE(dialog->IsDirty());
    // The day goes from 1 to 15, so the start moves by 14 days, while the chosen period of a year
    // is kept.
    EXPECT_EQ(dialog->Table().StartJD(), start + 14);
    EXPECT_EQ(dialog->Table().Rows().size(), 366u);

    // Enter with nothing changed keeps the table.
    dialog->SendMessage(UM_FIELD_ENTER, kDayField, 0);
    EXPECT_EQ(dialog->Table().StartJD(), start + 14);

    // The era: Down chooses BC and only marks the table.
    dialog->SendMessage(UM_FIELD_DOWN, kEraField, 0);
    EXPECT_EQ(Text(kEraField), "BC");
    EXPECT_TRUE(dialog->IsDirty());
    EXPECT_EQ(dialog->Table().StartJD(), start + 14);
    dialog->SendMessage(UM_FIELD_ENTER, kEraField, 0);
    // The bound is 2451545 - 1460000 = 991545, a day around 1998 BC. October 2020 BC lies near
    // 984000, below it, whereas the AD date would be near 2459000.
    EXPECT_LT(dialog->Table().StartJD(), 2451545 - 365 * 4000);
    // The year stays a positive number and the era field alone tells BC from AD.
    EXPECT_EQ(Text(kYearField), "2020");
    EXPECT_EQ(Text(kEraField), "BC");
}

TEST_F(EphemeridesDialogTest, ADateWithoutAJulianDayIsRefusedAndThePreviousStartKept)
{
    Open(OBJ_BODY, 3, "Mars");
    const int32_t start = dialog->Table().StartJD();
    // There is no year 0 between 1 BC and AD 1. Enter must then give one message, keep the table's
    // start and put the old year back in the field.
    dialog->SetDlgItemText(kYearField, "0");
    dialog->SendMessage(UM_FIELD_ENTER, kYearField, 0);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(dialog->Table().StartJD(), start);
    EXPECT_EQ(Text(kYearField), "2020");
}

TEST_F(EphemeridesDialogTest, DateFieldsFollowThePreferredOrder)
{
    g_Preferences.m_dateFormat = 2;
    Open(OBJ_BODY, 3, "Mars");
    // Window rectangles are in screen coordinates, so the left edges of different controls can be
    // compared directly.
    auto left = [&](int id) {
        CRect r;
        dialog->GetDlgItem(id)->GetWindowRect(&r);
        return r.left;
    };
    EXPECT_LT(left(kYearField), left(kFirstSeparator));
    EXPECT_LT(left(kFirstSeparator), left(kMonthField));
    EXPECT_LT(left(kMonthField), left(kDayField));
    // The era comes last even when the year is first.
    EXPECT_LT(left(kDayField), left(kEraField));
    EXPECT_EQ(dialog->CellText(0, 0), "20.10.01");
}

TEST_F(EphemeridesDialogTest, OrbitPointsListsAndCaptions)
{
    // Venus: conjunctions with their kind, greatest elongations with the side.
    int32_t d;
    double f;
    dj(&d, &f, 2020, 3, 10, 0, 0, 0.0);
    doc.m_jd = d;
    doc.m_dayFraction = f;
    Open(OBJ_BODY, 1, "Venus");
    // The 90 days from 10 March take in both the elongation on 24 March (day 14) and the
    // conjunction on 3 June (day 85).
    Command(kFirstPeriodCommand + 1);  // 90 days
    CWnd* page = dialog->OrbitPage();
    EXPECT_EQ(Text(1971, page), "Conjunction:");
    EXPECT_EQ(Text(1972, page), "Greatest Elongation:");
    EXPECT_EQ(Text(1976, page), "Date (0h UTC)");
    EXPECT_EQ(Text(1977, page), "Angle");
    ASSERT_EQ(dialog->Table().Events(1).size(), 1u);
    ASSERT_EQ(dialog->Table().Events(2).size(), 1u);
    EXPECT_EQ(OrbitEventValueText(*dialog, 1, 0), "Infer.");
    EXPECT_EQ(OrbitEventDateText(*dialog, 1, 0), "03 Jun 2020");
    // The literal is split here as well, since E is a hex digit and would be read as part of the
    // escape.
    EXPECT_EQ(OrbitEventValueText(*dialog, 2, 0), "46\xB0" "E.");
    EXPECT_EQ(OrbitEventDateText(*dialog, 2, 0), "24 Mar 2020");
    EXPECT_EQ(OrbitEventValueText(*dialog, 3, 0).find('.'), 1u);
    // The event lists are numbered 1 to 3, so 4 has no events and must give an empty text.
    EXPECT_EQ(OrbitEventDateText(*dialog, 4, 0), "");
}

TEST_F(EphemeridesDialogTest, TheMoonAndTheSunHaveTheOuterBodiesCaptions)
{
    Open(OBJ_BODY, 9, "Moon");
    Command(kFirstPeriodCommand + 2);  // 30 days
    CWnd* page = dialog->OrbitPage();
    EXPECT_EQ(Text(1971, page), "Conjunction:");
    EXPECT_EQ(Text(1972, page), "Quadrature:");
    EXPECT_EQ(Text(1977, page), "Side");
    // Thirty days are longer than a lunation of about 29.5 days, so at least one new moon and one
    // full moon fall in the table.
    ASSERT_GE(dialog->Table().Events(1).size(), 2u);
    // A set drops repeats and order, so it does not matter which kind comes first or whether one
    // occurs twice.
    std::set<std::string> kinds;
    for (size_t i = 0; i < dialog->Table().Events(1).size(); ++i)
        kinds.insert(OrbitEventValueText(*dialog, 1, int(i)));
    EXPECT_EQ(kinds, (std::set<std::string>{"Conj.", "Oppos."}));
    const std::string side = OrbitEventValueText(*dialog, 2, 0);
    EXPECT_TRUE(side == "W." || side == "E.") << side;
}

TEST_F(EphemeridesDialogTest, ACometWithoutElementsLeavesTheTableEmptyAndStillToCompute)
{
    // No scene here: the comet's description cannot be read.
    Open(OBJ_COMET, 5, "Comet");
    EXPECT_TRUE(dialog->Table().Rows().empty());
    EXPECT_EQ(dialog->List().GetCount(), 0);
    EXPECT_TRUE(dialog->IsDirty());
    EXPECT_FALSE(dialog->IsComputing());
    EXPECT_EQ(Text(1971, dialog->OrbitPage()), "Perihelion:");
    EXPECT_EQ(Text(1972, dialog->OrbitPage()), "Aphelion:");
}

TEST_F(EphemeridesDialogTest, InfoOpensTheInformationDialogOrClosesBackToIt)
{
    Open(OBJ_BODY, 3, "Mars");
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(kInfoButton, BN_CLICKED), 0);
    ASSERT_EQ(g_infoOpened.size(), 1u);
    EXPECT_EQ(g_infoOpened[0], std::make_pair(int(OBJ_BODY), 3));
    EXPECT_TRUE(g_messages.empty());
    // The window goes before the next Open replaces the object that owns it.
    dialog->DestroyWindow();

    // A spacecraft has none: the message says so.
    Open(OBJ_SPACECRAFT, 0, "Probe");
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(kInfoButton, BN_CLICKED), 0);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], "There is no information available for this object");
    dialog->DestroyWindow();

    // Opened from an information dialog: Info closes this one.
    g_infoOpened.clear();
    Open(OBJ_BODY, 3, "Mars", 1);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(kInfoButton, BN_CLICKED), 0);
    // The hook was not called: Info closed this window instead, which is why TearDown tests for a
    // window before destroying one.
    EXPECT_TRUE(g_infoOpened.empty());
}

TEST_F(EphemeridesDialogTest, PrintingAYearPutsAFreshHeaderOnEveryPage)
{
    Open(OBJ_BODY, 3, "Mars");
    Command(kFirstPeriodCommand);
    int body[2] = {CPrintView::kPageWidth, CPrintView::kPageHeight - (31 + 360)};
    CRect l;
    dialog->List().GetClientRect(&l);
    // A table row is a quarter of the list's height, scaled from the list's width to the page's.
    // With a list 800 wide and 83 high and a page 4000 wide: 83 / 4 = 20, then 20 * 4000 / 800 =
    // 100.
    const int h = int(l.Height() / 4 * double(body[0]) / l.Width());
    ASSERT_GT(h, 0);
    const int perPage = body[1] / h - 2;
    const int pages = dialog->GetPageCount(body);
    // Division rounded up, after two row heights per page go to the table head. With h = 100 and a
    // body 5000 high, 4800 are left for rows: (36600 + 4799) / 4800 = 8 pages.
    EXPECT_EQ(pages, (366 * h + (body[1] - 2 * h) - 1) / (body[1] - 2 * h));
    EXPECT_GT(pages, 1);

    const fs::path dir = fs::path(NX_BUILD_DIR) / "tests" / "ephemerides";
    fs::create_directories(dir);
    g_pdf = (dir / "year.pdf").string();
    // A file left by an earlier run could otherwise satisfy the page count.
    fs::remove(g_pdf);
    NXPrintDialogHook old = NXSetPrintDialogHook(AnswerPrintDialog);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CPrintableDialog::kPrintButton, BN_CLICKED), 0);
    EXPECT_EQ(PdfPages(), pages);
    // Every page but the last is full, and a second run starts again from row 0.
    EXPECT_EQ(dialog->List().m_nextRow, 366);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CPrintableDialog::kPrintButton, BN_CLICKED), 0);
    // The list keeps its next row between pages. Had the second run gone on from 366, there would
    // have been no rows left to print.
    EXPECT_EQ(dialog->List().m_nextRow, 366);
    EXPECT_EQ(PdfPages(), pages);
    NXSetPrintDialogHook(old);
    EXPECT_GE(perPage, 1);
}

TEST_F(EphemeridesDialogTest, APrintedPageShowsTheHeaderTheTableHeadAndItsRows)
{
    Open(OBJ_BODY, 3, "Mars");
    // The page at a fifth of its logical size, laid out as the print view lays it out.
    constexpr int W = 796, H = 1080;
    MemoryCanvas paper(W, H);
    CDC* dc = CDC::FromHandle(paper.dc);
    // Makes the memory context report itself as printing, although no print job stands behind it.
    dc->m_bPrinting = TRUE;
    // The mode comes first because GDI ignores the extents in its fixed modes. Afterwards five
    // logical units make one pixel, so logical y 300 lands on row 60.
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(CPrintView::kPageWidth, CPrintView::kPageHeight);
    dc->SetViewportExt(W, H);
    // The mask removes the top byte, which is not part of the colour. What remains reads as red,
    // green, blue from high to low.
    auto pixel = [&](int x, int y) { return paper.bits[y * W + x] & 0xFFFFFF; };
    auto inkIn = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += pixel(x, y) != 0xFFFFFF;
        return n;
    };
    dialog->GetPrintView()->OnDraw(dc);
    // The header: its grey band, the title in it, and nothing below it yet.
    EXPECT_EQ(pixel(110, 60), 0xCBCBCBu);
    EXPECT_GT(inkIn(112, 6, 700, 24), 0);
    // The header ends at logical 31 + 360 = 391, about row 78, so from row 90 down the paper must
    // still be white.
    EXPECT_EQ(inkIn(0, 90, W, H), 0);

    // PrintPage draws from its own origin. The negative window origin moves that point to logical
    // (81, 419), about pixel (16, 83), below the header.
    dc->SetWindowOrg(-(31 + 50), -(31 + 360 + 28));
    CPrintInfo info;
    info.m_nCurPage = 1;
    int body[2] = {CPrintView::kPageWidth, CPrintView::kPageHeight - (31 + 360)};
    dialog->PrintPage(dc, &info, body);
    EXPECT_EQ(dialog->List().m_nextRow, 10);
    CRect l;
    dialog->List().GetClientRect(&l);
    const int h = int(l.Height() / 4 * double(body[0]) / l.Width());
    // Device rows: the body's top, the end of the two header rows, the end of row 10.
    const int top = (31 + 360 + 28) / 5, rowsTop = (31 + 360 + 28 + 2 * h) / 5,
              rowsEnd = (31 + 360 + 28 + 12 * h) / 5;
    EXPECT_GT(inkIn(0, top, W, rowsTop), 1000);          // the table head
    // The two pixels of slack at each end absorb the rounding of the division by 5.
    EXPECT_GT(inkIn(0, rowsTop + 2, W, rowsEnd - 2), 5000);  // ten rows of figures
    EXPECT_EQ(inkIn(0, rowsEnd + 2, W, H), 0);          // nothing below the last row
    // The first row's date in blue.
    int blue = 0;
    // One row is h / 5 pixels high. The exact match leaves out blended edge pixels, so the count
    // is lower than the visible ink.
    for (int y = rowsTop; y < rowsTop + h / 5; ++y)
        for (int x = 0; x < 80; ++x)
            blue += pixel(x, y) == 0x0000FFu;
    EXPECT_GT(blue, 20);
}

}  // namespace
