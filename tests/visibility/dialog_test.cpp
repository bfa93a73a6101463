// The visibility report in the running program (offscreen): its fields, the period and
// date commands, Info, the chart pages with their cursor read-out, and printing.
#include "reports/ephemerides/ephemdialog.h"
#include "reports/visibility/graphpages.h"
#include "reports/visibility/visibilitydialog.h"
#include "reports/visibility/visibilitypage.h"
#include "document/frameservices.h"
#include "objinfo/objectinfo.h"
#include "document/preferences.h"
#include "platform/doc_print.h"
#include "framework/codes.h"
#include "framework/constants.h"
#include "sky/asteroids.h"
#include "sky/sky.h"
#include "tests/app/view_fixture.h"
#include "tests/support/after_init.h"
#include "tests/support/gui_testing.h"
#include "tests/support/memory_canvas.h"
#include <gtest/gtest.h>
#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

namespace {

// Drives the report through its real windows: a test fills `request`, opens the dialog on it,
// sends the commands or field messages a user would cause, and reads back control texts, dialog
// members or grabbed pixels. The dialog works on the address of `request`, so what a test changes
// there shows in the next dialog it opens. Where a command opens a modal window, a timer or an
// after-init hook must be in place before the command is sent; it copies what it sees into globals
// and ends the window. Printing is checked both in a memory canvas and as a PDF.
constexpr double kDeg = 0.017453292519943295;

// Reads a control's text as shown. The buffer holds 255 characters and starts empty, so longer
// texts are cut.
std::string Text(CWnd* w, int id)
{
    char s[256] = "";
    w->GetDlgItemText(id, s, sizeof s);
    return s;
}

class VisibilityReport : public viewtest::DataTreeFixture {
protected:
    void SetUp() override
    {
        // Saved before anything that can fail, because TearDown runs even after a fatal failure
        // here and restores the preferences without asking.
        savedPreferences = g_Preferences;
        DocumentState d;
        d.InitNewDocument();
        StartInDataTree("nx_visreport_", d);
        // A fatal assertion inside StartInDataTree returns only from that function, so it has to
        // be asked for here.
        if (HasFatalFailure())
            return;
        // The list of boxes is shared by the tests, so it is emptied for each. With the hook in
        // place a message box is recorded instead of waiting for a click.
        viewtest::RecordedBoxes().clear();
        NXSetMessageBoxTestHook(viewtest::RecordBox);
    }
    void TearDown() override
    {
        // The report's window goes first, while its parent frame still exists; then the object,
        // the preferences and at last the base fixture. A test may have closed the window or never
        // opened one, hence both checks.
        if (dialog && dialog->GetSafeHwnd())
            dialog->DestroyWindow();
        dialog.reset();
        g_Preferences = savedPreferences;
        viewtest::DataTreeFixture::TearDown();
    }
    // A report of a body (BodyIndex) from 50 N 14 E starting on a date.
    static ReportObjectDescriptor Body(int index, int y, int m, int d, double lat = 50.11, double lon = 14.11)
    {
        ReportObjectDescriptor r;
        r.objectType = 6;
        r.index = index;
        r.latitude = lat * kDeg;
        r.longitude = lon * kDeg;
        // The time is 15:30, so a report that starts at 0:00 shows that the dialog itself went
        // back to the start of the day.
        dj(&r.timeJD, &r.timeFraction, int16_t(y), int16_t(m), int16_t(d), 15, 30, 0.0);
        return r;
    }
    static ReportObjectDescriptor Star(double raHours, double decDeg, double lat)
    {
        // Takes place and date from Body, then turns the descriptor into a fixed object. Right
        // ascension is given in hours: 12 h x 15 = 180 degrees, or 3.14159 radians. No distance is
        // set.
        ReportObjectDescriptor r = Body(0, 2025, 6, 1, lat);
        r.kind = 1;
        r.objectType = 2;
        r.index = 77;
        r.rightAscension = raHours * 15 * kDeg;
        r.declination = decDeg * kDeg;
        r.magnitude = 2.0;
        return r;
    }
    CVisibilityReportDialog* Open(const char* name, int fromObjectInfo = 0)
    {
        // The assignment builds the new dialog before it deletes the old one, so a test that opens
        // a second report destroys the first window beforehand. `fromObjectInfo` set to 1 makes
        // the report behave as one started from an information window.
        dialog = std::make_unique<CVisibilityReportDialog>(frame, &request, name, fromObjectInfo);
        EXPECT_TRUE(dialog->Create(249, frame));
        NXPumpMessages(5);
        return dialog.get();
    }
    // Left edge in screen coordinates, useful only for comparing fields with each other, as in the
    // checks of the date order.
    int Left(int id) const
    {
        CRect r;
        dialog->GetDlgItem(id)->GetWindowRect(&r);
        return r.left;
    }

    PreferencesRecord savedPreferences{};
    // Declared before `dialog` so that it is destroyed after it: the dialog keeps its address.
    ReportObjectDescriptor request;
    std::unique_ptr<CVisibilityReportDialog> dialog;
};

TEST_F(VisibilityReport, OpensWithItsPlaceDateFieldsAndTenDaysComputed)
{
    // Set before Open, as the fields are checked in this order straight away. Format 2 puts the
    // year (11002) before the month (11001) and the day (11000); format 0, used in the next test,
    // gives month, day, year.
    g_Preferences.m_dateFormat = 2;
    request = Body(1, 2025, 3, 7);
    Open("Venus");
    EXPECT_EQ(Text(dialog.get(), 1820), "Venus");
    EXPECT_EQ(Text(dialog.get(), 1822), "Earth");
    // Minutes are cut, not rounded: 14.11 degrees is 14 degrees 6.6 minutes and shows as 6'. The
    // latitude 50.11 behaves the same.
    EXPECT_EQ(Text(dialog.get(), 1823), "14\xB0 6' E");
    EXPECT_EQ(Text(dialog.get(), 1824), "50\xB0 6' N");
    // Year first, day last; the date is the request's and the era AD.
    EXPECT_LT(Left(11002), Left(11001));
    EXPECT_LT(Left(11001), Left(11000));
    EXPECT_EQ(Text(dialog.get(), 11002), "2025");
    EXPECT_EQ(Text(dialog.get(), 11001), "03");
    EXPECT_EQ(Text(dialog.get(), 11000), "07");
    EXPECT_EQ(Text(dialog.get(), 11100), "AD");
    // Ten days and the two after them, from 0:00 of the date.
    EXPECT_EQ(dialog->m_rows.size(), 12u);
    EXPECT_EQ(dialog->m_list.GetCount(), 12);
    EXPECT_EQ(dialog->m_computing, 0);
    EXPECT_EQ(dialog->m_dirty, 0);
    int16_t y, m, d, h, mi;
    jd(dialog->m_startJD, dialog->m_startFraction, &y, &m, &d, nullptr, &h, &mi, nullptr);
    EXPECT_EQ(d, 7);
    EXPECT_EQ(h * 60 + mi, 0);
    EXPECT_EQ(request.timeJD, dialog->m_startJD);
    EXPECT_EQ(Text(dialog.get(), 1830), "100 %");
    EXPECT_EQ(dialog->m_progress.GetPos(), 100);
    // The print header: the title and the two boxes.
    CPrintView* view = dialog->GetPrintView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->PageTitle(), "Visibility report: Venus");
    ASSERT_EQ(view->HeaderItems().size(), 3u);
    EXPECT_EQ(static_cast<const PrintTextBox&>(*view->HeaderItems()[1]).Text(),
              "Earth\nLon: 14\xB0 6' E\nLat: 50\xB0 6' N");
    EXPECT_EQ(static_cast<const PrintTextBox&>(*view->HeaderItems()[2]).Text(), "10 days");
}

TEST_F(VisibilityReport, BCYearsWestLongitudesSouthLatitudesAndTheHomePlace)
{
    g_Preferences.m_dateFormat = 0;
    // A year BC is passed as its negative number with no shift for a year zero: -44 shows as 0044
    // with the era BC.
    request = Body(3, -44, 3, 15, -33.51, 0);
    // West given as a full turn less the angle: 360 - 118.26 = 241.74 degrees east. The field must
    // fold this back to 118 degrees 15.6 minutes west, cut to 15'.
    request.longitude = 2 * 3.14159265358979 - 118.26 * kDeg;
    doc->SetPositionOwner(6, 3, 0);   // on Mars
    doc->Refresh(nullptr, 0, nullptr);
    NXPumpMessages(5);
    Open("Mars");
    EXPECT_LT(Left(11001), Left(11000));
    EXPECT_LT(Left(11000), Left(11002));
    EXPECT_EQ(Text(dialog.get(), 11002), "0044");
    EXPECT_EQ(Text(dialog.get(), 11100), "BC");
    EXPECT_EQ(dialog->m_era, 1);
    EXPECT_EQ(Text(dialog.get(), 1823), "118\xB0 15' W");
    EXPECT_EQ(Text(dialog.get(), 1824), "33\xB0 30'S");
    // The first test, which leaves the observer where the document starts, reads plain "Earth" in
    // this field. Here the view has been moved to another planet, and the report falls back to the
    // home place.
    EXPECT_EQ(Text(dialog.get(), 1822), "Earth (Home)");
    // Off the Earth every day takes the home zone of the preferences.
    EXPECT_FLOAT_EQ(doc->m_timeZone.m_zoneHours, g_Preferences.m_zoneHours);
    // A negative longitude is west as well.
    request.longitude = -10.51 * kDeg;
    dialog->DestroyWindow();
    Open("Mars");
    EXPECT_EQ(Text(dialog.get(), 1823), "10\xB0 30' W");
}

TEST_F(VisibilityReport, PeriodDateAndEraCommandsRecompute)
{
    g_Preferences.m_dateFormat = 1;
    request = Body(4, 2025, 1, 1);
    Open("Jupiter");
    dialog->SendMessage(WM_COMMAND, 33162, 0);   // one year
    // As with ten days, two rows follow the period: 366 + 2.
    EXPECT_EQ(dialog->m_rows.size(), 368u);
    EXPECT_EQ(dialog->m_period, 0);
    EXPECT_EQ(static_cast<const PrintTextBox&>(*dialog->GetPrintView()->HeaderItems()[2]).Text(), "1 year");
    // A typed date takes effect with Enter; until then the rows stay.
    dialog->GetDlgItem(11002)->SetWindowText("2024");
    EXPECT_EQ(dialog->m_dirty, 1);
    // A period command takes over a typed date too, without Enter, so both the start and the row
    // count change here.
    dialog->SendMessage(WM_COMMAND, 33165, 0);   // ten days, from the typed date
    int16_t y, m, d;
    // Read from the computed start and not from the field, which would show 2024 even if the date
    // had been ignored.
    jd(dialog->m_startJD, dialog->m_startFraction, &y, &m, &d, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(y, 2024);
    EXPECT_EQ(dialog->m_rows.size(), 12u);
    // The era field's Down key makes the year BC; Enter computes.
    dialog->SendMessage(UM_FIELD_DOWN, 11100, 0);
    EXPECT_EQ(Text(dialog.get(), 11100), "BC");
    EXPECT_EQ(dialog->m_dirty, 1);
    dialog->SendMessage(UM_FIELD_ENTER, 11002, 0);
    jd(dialog->m_startJD, dialog->m_startFraction, &y, &m, &d, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(y, -2024);
    EXPECT_EQ(dialog->m_dirty, 0);
    // A date the library refuses: a message, and the last start is kept.
    const int32_t kept = dialog->m_startJD;
    // The era is still BC from the step above, so this means 4714 BC, one year before the earliest
    // the message allows. Afterwards the field must go back to the year of the kept start, 2024.
    dialog->GetDlgItem(11002)->SetWindowText("4714");
    dialog->SendMessage(UM_FIELD_ENTER, 11002, 0);
    ASSERT_EQ(viewtest::RecordedBoxes().size(), 1u);
    EXPECT_NE(viewtest::RecordedBoxes()[0].find("4713 BC"), std::string::npos);
    EXPECT_EQ(dialog->m_startJD, kept);
    EXPECT_EQ(Text(dialog.get(), 11002), "2024");
}

TEST_F(VisibilityReport, InfoClosesAReportFromAnInformationWindowAndTellsWhenThereIsNone)
{
    request = Body(4, 2025, 1, 1);
    // This type and kind make an object that has no information window. Info then shows a message
    // and leaves the report open, unless the report itself came from an information window.
    request.objectType = 5;
    request.kind = 1;
    Open("Orion");
    dialog->SendMessage(WM_COMMAND, 1832, 0);
    ASSERT_EQ(viewtest::RecordedBoxes().size(), 1u);
    EXPECT_EQ(viewtest::RecordedBoxes()[0], "There is no information available for this object");
    EXPECT_TRUE(dialog->IsWindowVisible());

    dialog->DestroyWindow();
    Open("Orion", 1);
    dialog->SendMessage(WM_COMMAND, 1832, 0);
    NXPumpMessages(3);
    // The handle is asked first, since the window may be destroyed and not merely hidden. The box
    // count below stays at 1: closing shows no second message.
    EXPECT_FALSE(dialog->GetSafeHwnd() && dialog->IsWindowVisible());
    EXPECT_EQ(viewtest::RecordedBoxes().size(), 1u);
}

// The starting values differ from those expected (-1 for the list index, 4 for the object), so a
// window that never appeared fails the test.
struct InfoSeen {
    int listIndex = 0, objectType = 0, objectId = -1, ticks = 0;
};
// A timer procedure gets no pointer of the caller's, so the findings go through a global.
InfoSeen g_info;

// Ends the modal information window the report opened, noting what it shows.
void CloseInfoWindow(HWND hwnd, UINT, UINT id, DWORD)
{
    // Stops the timer after more than 50 ticks, about one second at 20 ms each, so that it doesn't
    // run on when no information window comes.
    if (++g_info.ticks > 50)
        KillTimer(hwnd, id);
    // Until the information window is the active one the cast gives null, and the next tick tries
    // again.
    auto* info = dynamic_cast<CObjectInfoDialog*>(CWnd::GetActiveWindow());
    if (!info)
        return;
    KillTimer(hwnd, id);
    g_info.listIndex = info->m_listIndex;
    g_info.objectType = info->m_objectType;
    g_info.objectId = info->m_objectId;
    // Posted, not sent, so that the window closes from its own message loop after this callback
    // has returned.
    info->PostMessage(WM_COMMAND, IDCANCEL, 0);
}

TEST_F(VisibilityReport, InfoOpensTheObjectsInformationWindowOverTheReport)
{
    request = Body(4, 2025, 1, 1);
    Open("Jupiter");
    g_info = InfoSeen{};
    // Must be started before the command: the SendMessage below returns only when the modal window
    // has closed, and that window's loop delivers the ticks.
    SetTimer(dialog->GetSafeHwnd(), 77, 20, CloseInfoWindow);
    dialog->SendMessage(WM_COMMAND, 1832, 0);
    EXPECT_EQ(g_info.listIndex, -1);
    EXPECT_EQ(g_info.objectId, 4);
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_TRUE(viewtest::RecordedBoxes().empty());
}

// ---- the chart pages ----------------------------------------------------------------------

struct Grab {
    std::vector<DWORD> px;
    int w = 0, h = 0;
    // Drops the top byte so that pixels compare directly with 0xRRGGBB. There is no range check; x
    // and y must lie inside the grab.
    DWORD at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF; }
};

Grab GrabPage(CWnd* page)
{
    Grab g;
    // Forces a repaint first, because tests switch dialog members such as `m_computing` directly,
    // which invalidates nothing.
    page->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    NXPumpMessages(3);
    g.px = NXGrabWindow(page->GetSafeHwnd(), &g.w, &g.h);
    return g;
}

// The share of a column's pixels inside the chart that have a colour (0xRRGGBB).
double Share(const Grab& g, const CRect& r, int x, DWORD rgb)
{
    // Four pixels at the top and bottom are left out to keep the chart's frame from counting. A
    // chart too low to leave any row gives 0 instead of a division by zero.
    int n = 0, hit = 0;
    for (int y = r.top + 4; y < r.bottom - 4; ++y, ++n)
        hit += g.at(x, y) == rgb;
    return n ? double(hit) / n : 0;
}

TEST_F(VisibilityReport, TheVisibilityPageShowsNightsAndTheObjectBelowTheHorizon)
{
    constexpr DWORD kGreen = 0x009600, kWhite = 0xFFFFFF, kBlack = 0x000000;
    // The stars follow from declination and latitude. At 50 N a star at -70 culminates at 90 - 50
    // - 70 = -30 degrees, so it never rises; one at +80 sinks no lower than 50 + 80 - 90 = 40
    // degrees. Star's date is in June, when the Sun is near +22 degrees: at 70 N it stays 2
    // degrees up at midnight.
    struct Case {
        const char* what;
        ReportObjectDescriptor req;
        DWORD colour;
        double least;
    } const cases[] = {
        {"a star that never rises is green all night", Star(12, -70, 50), kGreen, 0.95},
        {"a circumpolar star paints no green", Star(12, 80, 50), kGreen, 0.0},
        {"the midnight sun at 70 N leaves the column white", Star(12, 80, 70), kWhite, 0.95},
        {"the polar night at 70 S: black", Star(12, -80, -70), kBlack, 0.95},
    };
    for (const Case& c : cases) {
        request = c.req;
        Open("Star");
        CVisibilityPage* page = dynamic_cast<CVisibilityPage*>(dialog->ActivePage());
        ASSERT_NE(page, nullptr) << c.what;
        const CRect r = page->ChartRect();
        const Grab g = GrabPage(page);
        ASSERT_GT(g.w, r.right) << c.what;
        // One column near the middle stands for the whole chart, as these conditions hold on all
        // the days shown.
        const int x = r.left + (r.Width() - 6) / 2;
        const double share = Share(g, r, x, c.colour);
        // A `least` of 0 asks for no such pixel at all; as a lower limit it would be met by every
        // chart.
        if (c.least > 0)
            EXPECT_GE(share, c.least) << c.what;
        else
            EXPECT_EQ(share, 0.0) << c.what;
        dialog->DestroyWindow();
    }
}

TEST_F(VisibilityReport, PagesDrawNothingWhileComputingAndTheCursorReadsTheChart)
{
    request = Star(12, -70, 50);
    // Replaces Star's June date. At 50 N the midnight Sun is then only about 18 degrees down,
    // while in December it is over 60, which the "dark sky" read-out below relies on.
    dj(&request.timeJD, &request.timeFraction, 2025, 12, 1);   // dark December nights
    Open("Star");
    auto* page = dynamic_cast<CVisibilityPage*>(dialog->ActivePage());
    ASSERT_NE(page, nullptr);
    const CRect r = page->ChartRect();
    const int x = r.left + 40;
    // Set by hand to stand for a computation in progress. The rows are still there, so the chart
    // must come back below with nothing recomputed.
    dialog->m_computing = 1;
    EXPECT_EQ(Share(GrabPage(page), r, x, 0x009600), 0.0);
    dialog->m_computing = 0;
    EXPECT_GT(Share(GrabPage(page), r, x, 0x009600), 0.9);

    dialog->SetActiveWindow();
    NXPumpMessages(3);
    // The cursor read-out is tried only in an active window. The chart checks above have already
    // been made by then.
    if (CWnd::GetActiveWindow() != dialog.get())
        GTEST_SKIP() << "the offscreen platform gives the report no activation";
    const int mid = (r.top + r.bottom) / 2;
    // Just above the middle the time must read hour 00: midnight lies near the middle of the
    // chart's height, not at its edge.
    page->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, mid - 5));
    EXPECT_FALSE(Text(page, 1969).empty());
    EXPECT_EQ(Text(page, 1540), "dark sky");
    EXPECT_EQ(Text(page, 1001).substr(0, 2), "00");
    // Left of the chart, so all three read-outs must be cleared and not keep their last values.
    page->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(r.left - 20, mid));
    EXPECT_TRUE(Text(page, 1969).empty());
    EXPECT_TRUE(Text(page, 1540).empty());
    EXPECT_TRUE(Text(page, 1001).empty());
}

TEST_F(VisibilityReport, GraphPagesDrawTheCurveOrSayNotAvailable)
{
    request = Star(6.75, -16.7, 50);
    Open("Sirius");
    CPropertySheet* sheet = dialog->Sheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->GetPageCount(), 5);
    // The distance of a star: "not available"; its magnitude: a curve at the catalogue value.
    sheet->SetActivePage(2);
    NXPumpMessages(3);
    auto* distance = dynamic_cast<CReportGraphPage*>(sheet->GetActivePage());
    ASSERT_NE(distance, nullptr);
    EXPECT_EQ(Text(distance, 1881), "Distance between Sirius and observer (a.u.)");
    Grab g = GrabPage(distance);
    CRect r = distance->ChartRect();
    // Red is the curve's colour, so a count of 0 means that no curve was drawn.
    int red = 0;
    for (int y = r.top + 4; y < r.bottom - 4; ++y)
        red += g.at(r.left + 50, y) == 0xFF0000;
    EXPECT_EQ(red, 0);
    // Inside the chart's frames, the words "not available" alone, centred in the page's
    // first font, and nothing else.
    CString words;
    words.LoadString(3180);
    EXPECT_EQ(std::string((LPCSTR)words), "not available");
    // A reference picture the size of the chart, drawn with the page's own font, for a comparison
    // pixel by pixel.
    MemoryCanvas expected(r.Width(), r.Height());
    {
        CDC* dc = CDC::FromHandle(expected.dc);
        CFont* old = dc->SelectObject(distance->m_fonts[0]);
        dc->SetBkMode(TRANSPARENT);
        CRect box(0, 0, r.Width(), r.Height());
        dc->DrawText(words, &box, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        dc->SelectObject(old);
    }
    int ink = 0, differ = 0;
    for (int y = 5; y < r.Height() - 5; ++y)
        for (int x = 5; x < r.Width() - 5; ++x) {
            // A COLORREF has red in its lowest byte, the grab has it in the highest: pure red is
            // 0x0000FF here and must become 0xFF0000.
            const COLORREF c = expected.px(x, y);
            const DWORD want = DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c);
            ink += want != 0xFFFFFF;
            differ += g.at(r.left + x, r.top + y) != want;
        }
    // Guards the comparison: if the words left no ink in the reference, an empty chart would match
    // it as well.
    EXPECT_GT(ink, 50);
    EXPECT_EQ(differ, 0);

    sheet->SetActivePage(3);
    NXPumpMessages(3);
    auto* magnitude = dynamic_cast<CReportGraphPage*>(sheet->GetActivePage());
    ASSERT_NE(magnitude, nullptr);
    g = GrabPage(magnitude);
    r = magnitude->ChartRect();
    // Every row has the same magnitude, so the values span no range; the axis must still get a
    // usable step.
    EXPECT_NEAR(magnitude->m_axis.step, 0.1, 1e-6);
    red = 0;
    for (int y = r.top + 4; y < r.bottom - 4; ++y)
        red += g.at(r.left + 50, y) == 0xFF0000;
    EXPECT_GT(red, 0);
}

// ---- printing ---------------------------------------------------------------------------

std::string g_pdf;
// Answers the print dialog in the user's place: output to the file in `g_pdf`, a low resolution,
// and OK so that printing goes ahead.
int AnswerPrintDialog(CPrintDialog* d)
{
    d->NXSetOutputFile(g_pdf.c_str());
    d->NXSetResolution(36);
    return IDOK;
}

TEST_F(VisibilityReport, TheTablePrintsOnAsManyPagesAsItNeedsAndRestartsOnPageOne)
{
    request = Body(4, 2025, 1, 1);
    Open("Jupiter");
    dialog->SendMessage(WM_COMMAND, 33162, 0);
    ASSERT_EQ(dialog->m_rows.size(), 368u);
    // Width and height of the printable area, in the same logical units as the window extent set
    // below.
    int body[2] = {3980, 5007};
    const int pages = dialog->GetPageCount(body);
    EXPECT_GT(pages, 1);

    // Page 1 and 2 into memory: the header and rows are drawn, and page 2 goes on.
    MemoryCanvas canvas(400, 520);
    CDC* dc = CDC::FromHandle(canvas.dc);
    // Marks the memory context as a printing one, as the framework does in a real print job.
    dc->m_bPrinting = TRUE;
    // The mapping mode comes first, since extents are ignored in the fixed modes. 5200 units on
    // 520 pixels make 10 units a pixel.
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(3980, 5200);
    dc->SetViewportExt(400, 520);
    CPrintInfo info;
    info.m_nCurPage = 1;
    dialog->PrintPage(dc, &info, body);
    // After a page this is the row the next page starts with. If page 1 took 40 rows it reads 40,
    // and 80 after page 2.
    const int afterFirst = dialog->m_list.m_firstPrintRow;
    EXPECT_GT(afterFirst, 10);
    int dark = 0;
    for (int y = 0; y < 520; ++y)
        for (int x = 0; x < 400; ++x)
            dark += (canvas.px(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_GT(dark, 1000);
    info.m_nCurPage = 2;
    dialog->PrintPage(dc, &info, body);
    EXPECT_EQ(dialog->m_list.m_firstPrintRow, 2 * afterFirst);
    // Going back to page 1 must start from the first row again; simply carrying on would give
    // three times `afterFirst`.
    info.m_nCurPage = 1;
    dialog->PrintPage(dc, &info, body);
    EXPECT_EQ(dialog->m_list.m_firstPrintRow, afterFirst);
    // Printing must not leave its scale behind in the list that is also shown on the screen.
    EXPECT_FLOAT_EQ(dialog->m_list.m_scale, 1.0f);
    dc->m_bPrinting = FALSE;

    // The Print button: a PDF of that many pages.
    g_pdf = (std::filesystem::path(NX_BUILD_DIR) / "tests" / "visibility_table.pdf").string();
    std::filesystem::create_directories(std::filesystem::path(g_pdf).parent_path());
    // Removes the PDF of an earlier run, which could otherwise pass for this one.
    std::filesystem::remove(g_pdf);
    NXPrintDialogHook old = NXSetPrintDialogHook(AnswerPrintDialog);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CPrintableDialog::kPrintButton, BN_CLICKED), 0);
    NXSetPrintDialogHook(old);
    std::ifstream f(g_pdf, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    int n = 0;
    // "/Type /Page" is also the beginning of "/Type /Pages", the node of the page tree. The
    // 12-character comparison leaves that out, and the step of 11 is the length of the text
    // searched for.
    for (size_t at = 0; (at = data.find("/Type /Page", at)) != std::string::npos; at += 11)
        n += data.compare(at, 12, "/Type /Pages") != 0;
    EXPECT_EQ(n, pages);
}

// Copies of what the report held, because the dialog has ended by the time the test looks at them.
struct Opened {
    std::string name;
    int type = 0, index = -1;
    size_t rows = 0;
};
Opened g_opened;

TEST_F(VisibilityReport, EventsReportsOpensTheReportOfTheCentredObject)
{
    // The main frame's command: the report of the object in the centre.
    doc->SetCenterOn(6, 4);
    doc->Refresh(nullptr, 0, nullptr);
    NXPumpMessages(5);
    g_opened = Opened{};
    // The command runs the report modally, so it can be inspected only from inside: the hook
    // copies its values and ends it. It is removed after the command, or it would end later
    // reports too.
    SetAfterInit<CVisibilityReportDialog>([](CVisibilityReportDialog* d) {
        g_opened = {d->m_objectName, d->m_request->objectType, d->m_request->index, d->m_rows.size()};
        d->EndDialog(IDCANCEL);
    });
    frame->SendMessage(WM_COMMAND, 32919, 0);
    SetAfterInit<CVisibilityReportDialog>(nullptr);
    EXPECT_EQ(g_opened.name, "Jupiter") << (viewtest::RecordedBoxes().empty() ? "" : viewtest::RecordedBoxes()[0]);
    EXPECT_EQ(g_opened.type, 6);
    EXPECT_EQ(g_opened.index, 4);
    EXPECT_EQ(g_opened.rows, 12u);
}

std::vector<VisibilityRow> g_reportRows;
std::vector<std::pair<double, double>> g_tableRows;  // instant (Julian date), magnitude

// An asteroid's report from its element record: every row's magnitude is the one its
// information window shows on that day (at the row's local noon), and its size is the
// asteroid's diameter at the row's distance; the rows of its ephemerides likewise.
TEST_F(VisibilityReport, AnAsteroidsRowsCarryTheMagnitudeOfItsInformationWindow)
{
    T_Asteroids* asteroids = GetSky() ? GetSky()->GetAsteroidsLayer() : nullptr;
    ASSERT_NE(asteroids, nullptr);
    AsteroidDescription ceres{};
    if (!asteroids->GetDescription(0, &ceres))
        GTEST_SKIP() << "no asteroid catalogue in the data tree";
    // The plus makes a temporary value for the macro to bind to. A diameter of zero would make the
    // size check below meaningless.
    ASSERT_GT(+ceres.diameter, 0);
    // The magnitude Ceres's information window shows at an instant.
    auto shownMagnitude = [this](double jd) {
        // The time is set before the window opens, and the window is closed after each reading, so
        // that each call shows the magnitude of its own instant.
        FillScreenAndSetTime(jd);
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(10);
        ExecuteString(doc, "LOAD DIALOG INFO 4 0;");
        NXPumpMessages(10);
        CObjectInfoDialog* info = frame->ObjectInfoDialog();
        const std::string shown = info ? Text(info, 2011) : "";
        if (info)
            info->DestroyWindow();
        NXPumpMessages(3);
        EXPECT_FALSE(shown.empty());
        // 99 is far from a real magnitude, so a missing text can't match a row by chance.
        return shown.empty() ? 99.0 : std::atof(shown.c_str());
    };
    FillScreenAndSetTime(2461393.0);  // 2026 December 18, noon
    doc->SetCenterOn(OBJ_ASTEROID, 0);
    doc->Refresh(nullptr, 0, nullptr);
    NXPumpMessages(5);
    g_reportRows.clear();
    SetAfterInit<CVisibilityReportDialog>([](CVisibilityReportDialog* d) {
        g_reportRows = d->m_rows;
        d->EndDialog(IDCANCEL);
    });
    frame->SendMessage(WM_COMMAND, 32919, 0);
    SetAfterInit<CVisibilityReportDialog>(nullptr);
    g_tableRows.clear();
    SetAfterInit<CEphemeridesDialog>([](CEphemeridesDialog* d) {
        const EphemerisTable& t = d->Table();
        // Row i of the table is i days after its start.
        for (size_t i = 0; i < t.Rows().size(); ++i)
            g_tableRows.emplace_back(t.StartJD() + t.StartFraction() + double(i), t.Rows()[i].body.magnitude);
        d->EndDialog(IDCANCEL);
    });
    frame->SendMessage(WM_COMMAND, 32918, 0);
    SetAfterInit<CEphemeridesDialog>(nullptr);
    ASSERT_EQ(g_reportRows.size(), 12u) << (viewtest::RecordedBoxes().empty() ? "" : viewtest::RecordedBoxes()[0]);
    ASSERT_GE(g_tableRows.size(), 10u);
    // The first, a middle and the last row; each check has to open an information window.
    for (size_t i : {size_t(0), size_t(5), size_t(11)}) {
        SCOPED_TRACE("report row " + std::to_string(i));
        const RisingRecord& o = g_reportRows[i].object;
        ASSERT_GT(+o.distance, 1.0);
        // Kilometres over kilometres give the angle in radians: 900 km at 2 AU is 900 /
        // 299,200,000, about 3.0e-6, well above the tolerance.
        EXPECT_NEAR(o.diameter, ceres.diameter / (o.distance * kAuKm), 1e-9);
        EXPECT_NEAR(o.magnitude, shownMagnitude(double(o.dayUT) + o.fractionUT + 0.5), 0.1);
    }
    // The ephemeris rows are compared at their own instants, with no half day added.
    for (size_t i : {size_t(0), g_tableRows.size() - 1}) {
        SCOPED_TRACE("ephemeris row " + std::to_string(i));
        EXPECT_NEAR(g_tableRows[i].second, shownMagnitude(g_tableRows[i].first), 0.1);
    }
}

}  // namespace
