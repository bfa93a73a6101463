// The MOTION DIAGRAM page: its scales, labels and read-outs, the path across 0h and
// the cross-hair read-out of a row's date.
#include "reports/ephemerides/chartpages.h"
#include "reports/ephemerides/ephemdialog.h"
#include "document/nx3doc.h"
#include "document/preferences.h"
#include "framework/codes.h"
#include <gtest/gtest.h>
#include <memory>

using namespace ReportFrame;

namespace {

// The expected bottom is the largest multiple of the step strictly below the lowest value, and the
// axis spans four steps from there. For 100..115 the step is 5, so bottom is 95 and top is 95 + 20
// = 115, exactly the maximum. One arcminute more forces the step to 10, with bottom 90 and top
// 130.
TEST(MotionDiagramScales, DeclinationStepsAndLabels)
{
    struct Case {
        int mn, mx, step, bottom;
    } cases[] = {
        {100, 115, 5, 95},          // under 16 arcminutes: 5' steps
        {100, 116, 10, 90},
        {-300, 300, 300, -600},     // across the equator
        {1200, 2400, 600, 600},
        {-5000, 4000, 3000, -6000},
        {-2400, -1200, 600, -3000},
    };
    for (const Case& c : cases) {
        int step = 0, bottom = 0;
        ChooseDeclinationScale(c.mn, c.mx, &step, &bottom);
        EXPECT_EQ(step, c.step) << c.mn << ".." << c.mx;
        EXPECT_EQ(bottom, c.bottom) << c.mn << ".." << c.mx;
        // The chart shows the whole path.
        EXPECT_LE(bottom, c.mn);
        EXPECT_GE(bottom + 4 * step, c.mx);
    }
    // The sign has to be kept apart from the whole degrees: -30 arcminutes has zero degrees, and
    // an integer 0 cannot carry the minus. The chart label also writes a plus and drops the
    // minutes at steps of 60 or 600, while the read-out shows no plus.
    EXPECT_EQ(DeclinationLabel(-30, 10), "-0\xB0 30'");
    EXPECT_EQ(DeclinationLabel(-90, 10), "-1\xB0 30'");
    EXPECT_EQ(DeclinationLabel(30, 10), "+0\xB0 30'");
    EXPECT_EQ(DeclinationLabel(120, 60), "+2\xB0");
    EXPECT_EQ(DeclinationLabel(-1800, 600), "-30\xB0");
    EXPECT_EQ(DeclinationReadout(-30), "-0\xB0 30'");
    EXPECT_EQ(DeclinationReadout(-90), "-1\xB0 30'");
    EXPECT_EQ(DeclinationReadout(75), "1\xB0 15'");
}

TEST(MotionDiagramScales, RightAscensionStepsAndTheWrapAtZeroHours)
{
    // Values are minutes of right ascension, 1440 to the full circle. In the last row one step
    // below 1300 would be 1290, but 1290 + 6 * 30 = 1470 passes 24h, so the left edge moves back
    // to 1260 and the axis ends at 1440.
    struct Case {
        int mn, mx, step, intervals, left;
    } cases[] = {
        {600, 620, 5, 6, 595},
        {600, 700, 20, 6, 580},
        {0, 1000, 120, 12, 0},     // clamped at 0h
        {1300, 1430, 30, 6, 1260}, // clamped at 24h
    };
    for (const Case& c : cases) {
        int step = 0, n = 0, left = 0;
        ChooseRightAscensionScale(c.mn, c.mx, &step, &n, &left);
        EXPECT_EQ(step, c.step) << c.mn;
        EXPECT_EQ(n, c.intervals) << c.mn;
        EXPECT_EQ(left, c.left) << c.mn;
        EXPECT_GE(left + n * step, std::min(c.mx, 1440));
    }
    // Adding 720 modulo 1440 moves the break away from the path: 1435 and 10 become 715 and 730,
    // neighbours again. A path that never crosses 0h must answer 0.
    const int across[] = {1380, 1410, 1435, 10, 40, 60};   // 23h to 1h
    EXPECT_EQ(RightAscensionShift(across, 6), 720);
    const int back[] = {60, 30, 5, 1430, 1400};             // 1h back to 23h20m
    EXPECT_EQ(RightAscensionShift(back, 5), 720);
    const int plain[] = {600, 610, 620};
    EXPECT_EQ(RightAscensionShift(plain, 3), 0);
}

struct MotionPage : ::testing::Test {
    CNX3Doc doc;
    std::unique_ptr<CEphemeridesDialog> dialog;
    static CNX3Doc* s_doc;
    // Returns void because ASSERT_TRUE leaves the function with a plain return. The document and
    // date format are set before the dialog is created, so that it starts from them.
    void Open(int index, int year, int month, int day)
    {
        doc.InitNewDocument();
        dj(&doc.m_jd, &doc.m_dayFraction, int16_t(year), int16_t(month), int16_t(day), 0, 0, 0.0);
        s_doc = &doc;
        // A lambda without captures cannot reach the fixture's own document, hence the static
        // pointer.
        g_EphemeridesServices.activeDocument = [] { return s_doc; };
        g_Preferences.m_dateFormat = 1;
        dialog = std::make_unique<CEphemeridesDialog>(nullptr, OBJ_BODY, index, "Body", 0);
        ASSERT_TRUE(dialog->Create(CEphemeridesDialog::kTemplate, nullptr));
        dialog->SetActiveWindow();
        page = dialog->MotionPage();
        page->UpdateWindow();
        // UpdateWindow paints only if something is invalid; the direct message runs the paint
        // handler in any case before a test asks for positions.
        page->SendMessage(WM_PAINT, 0, 0);
    }
    void TearDown() override
    {
        // The window goes while the dialog object is still whole, so that its message handlers can
        // still run; the unique_ptr frees the object later.
        if (dialog && dialog->GetSafeHwnd())
            dialog->DestroyWindow();
    }
    // A control that does not exist reads as an empty string, just like a cleared one.
    std::string Text(int id)
    {
        CString s;
        if (CWnd* w = page->GetDlgItem(id))
            w->GetWindowText(s);
        return std::string((LPCSTR)s);
    }
    CMotionDiagramPage* page = nullptr;
};
CNX3Doc* MotionPage::s_doc = nullptr;

TEST_F(MotionPage, APathAcrossZeroHoursIsDrawnInOnePieceInTheMiddle)
{
    // The Sun passes 0h at the March equinox.
    Open(10, 2024, 3, 15);
    EXPECT_NE(page->Scales().raShift, 0);
    const CRect f = page->Frame();
    for (int i = 0; i + 1 < 10; ++i) {
        const CPoint a = page->PointOfRow(i), b = page->PointOfRow(i + 1);
        // A path broken at 0h would jump across nearly the whole frame between two rows, far more
        // than a tenth of its width.
        EXPECT_LT(std::abs(a.x - b.x), f.Width() / 10) << i;
        EXPECT_GT(a.x, f.left);
        EXPECT_LT(a.x, f.right);
        EXPECT_GT(a.y, f.top);
        EXPECT_LT(a.y, f.bottom);
        // Right ascension grows to the left, declination upwards.
        EXPECT_LT(b.x, a.x);
        EXPECT_LT(b.y, a.y);
    }
}

TEST_F(MotionPage, TheCursorReadsOutTheRowUnderItAndLeavingClearsTheReadout)
{
    Open(3, 2020, 3, 1);   // Mars moving steadily east
    if (CWnd::GetActiveWindow() != dialog.get())
        GTEST_SKIP() << "the dialog is not the active window here";
    const CPoint p = page->PointOfRow(4);
    page->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    // Rows are a day apart here, so row 4 is the start plus 4. The days are added to the fraction,
    // which may therefore exceed 1, and the last argument matches the date format set in Open.
    EXPECT_EQ(Text(1969), FormatReportDateAt(dialog->Table().StartJD(), dialog->Table().StartFraction() + 4, 1));
    EXPECT_NE(Text(1017), "");
    EXPECT_NE(Text(1010), "");
    const CRect f = page->Frame();
    page->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(f.left - 5, f.top - 5));
    EXPECT_EQ(Text(1969), "");
    EXPECT_EQ(Text(1017), "");
    EXPECT_EQ(Text(1010), "");
}

}  // namespace
