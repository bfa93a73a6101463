// The Sky Diary in the running program: opened from Information > Sky Diary, its
// header, the month's list, the details of a chosen event, Apply, the month menu,
// printing and closing.
#include "events/skydiary/skydiary.h"
#include "filters/picturewnd.h"
#include "platform/doc_print.h"
#include "tests/app/view_fixture.h"
#include "tests/support/gui_testing.h"
#include "tests/support/memory_canvas.h"
#include "tests/support/run_command.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
constexpr UINT ID_SKY_DIARY = 33174;

std::string Text(CWnd* w, int id)
{
    char text[256] = "";
    w->GetDlgItemText(id, text, sizeof text);
    return text;
}

std::vector<std::string> Lines(CListBox& list)
{
    std::vector<std::string> lines;
    for (int i = 0; i < list.GetCount(); ++i) {
        CString s;
        list.GetText(i, s);
        lines.push_back(LPCSTR(s));
    }
    return lines;
}

// The month menu as the test hook sees it, and the command it answers with.
std::vector<std::string> g_menuItems;
UINT g_menuChecked = 0;
UINT g_menuAnswer = 0;
UINT AnswerMenu(HMENU menu, int, int)
{
    g_menuItems.clear();
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[64] = "";
        GetMenuString(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
        g_menuItems.push_back(text);
        if (GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_CHECKED)
            g_menuChecked = GetMenuItemID(menu, i);
    }
    return g_menuAnswer;
}

std::string g_pdf;
int AnswerPrintDialog(CPrintDialog* dialog)
{
    dialog->NXSetOutputFile(g_pdf.c_str());
    dialog->NXSetResolution(36);
    return IDOK;
}

int PdfPages(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    int n = 0;
    for (size_t at = 0; (at = data.find("/Type /Page", at)) != std::string::npos; at += 11)
        n += data.compare(at, 12, "/Type /Pages") != 0;
    return n;
}

// The dark pixels of one page of a printed file, as pdftoppm puts it on paper, in a box
// given in fractions of the page's width and height; -1 when the page cannot be read.
int DarkPixels(const std::string& pdf, int page, double x0, double y0, double x1, double y1)
{
    const std::string prefix = pdf + "-page";
    RunCommand("pdftoppm -r 40 -gray -singlefile -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
               pdf + "' '" + prefix + "' 2>&1");
    std::ifstream img(prefix + ".pgm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    if (!(img >> magic >> w >> h >> maxval) || magic != "P5" || w <= 0 || h <= 0 || w > 4000 || h > 4000)
        return -1;
    img.get();
    std::vector<unsigned char> px(size_t(w) * size_t(h));
    img.read(reinterpret_cast<char*>(px.data()), std::streamsize(px.size()));
    int count = 0;
    for (int y = int(y0 * h); y < int(y1 * h); ++y)
        for (int x = int(x0 * w); x < int(x1 * w); ++x)
            count += px[size_t(y) * size_t(w) + size_t(x)] < 128;
    return count;
}

class SkyDiaryWindow : public viewtest::DataTreeFixture {
protected:
    void Start(const char* statements = nullptr, double jd = 2460660.0)  // 2024 December 15, noon
    {
        DocumentState d;
        d.InitNewDocument();
        StartInDataTree("skydiary", d);
        if (HasFatalFailure())
            return;
        FillScreenAndSetTime(jd);
        if (statements)
            ExecuteString(doc, statements);
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(10);
    }
    CSkyDiaryDialog* Open()
    {
        frame->SendMessage(WM_COMMAND, ID_SKY_DIARY, 0);
        NXPumpMessages(50);
        return dynamic_cast<CSkyDiaryDialog*>(frame->SkyDiary());
    }
    void Select(CSkyDiaryDialog* diary, const std::string& line)
    {
        CListBox& list = diary->m_pEventsPage->m_eventList;
        const int at = list.FindStringExact(-1, line.c_str());
        ASSERT_GE(at, 0) << line;
        list.SetCurSel(at);
        diary->m_pEventsPage->SendMessage(WM_COMMAND, MAKEWPARAM(1838, LBN_SELCHANGE), LPARAM(list.GetSafeHwnd()));
    }
};

TEST_F(SkyDiaryWindow, OpensOnceWithThePlaceAndTheCurrentMonthListed)
{
    Start();
    CSkyDiaryDialog* diary = Open();
    ASSERT_NE(diary, nullptr);
    EXPECT_TRUE(diary->IsWindowVisible());
    // A second command leaves the one window.
    frame->SendMessage(WM_COMMAND, ID_SKY_DIARY, 0);
    NXPumpMessages(10);
    EXPECT_EQ(frame->SkyDiary(), diary);

    EXPECT_EQ(Text(diary, 1015).substr(0, 5), "Earth");
    EXPECT_EQ(Text(diary, 2117), "2024 AD");
    char month[32] = "";
    diary->GetDlgItem(10000)->GetWindowText(month, sizeof month);
    EXPECT_STREQ(month, "December");
    EXPECT_EQ(Text(diary, 1984), "100 %");

    const std::vector<std::string> lines = Lines(diary->m_pEventsPage->m_eventList);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines.back(), "Constellations of the month");
    EXPECT_EQ(diary->m_pEventsPage->m_events.size(), lines.size());
    for (const char* line : {"14th    Meteor shower Geminids       ", "21st    Winter solstice", "15th    Full Moon"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    // The first line is shown.
    EXPECT_EQ(diary->m_pEventsPage->m_eventList.GetCurSel(), 0);
    EXPECT_FALSE(Text(diary->m_pEventsPage, 1974).empty());
}

TEST_F(SkyDiaryWindow, AnEventShowsItsDetailsAndApplyMovesTheSkyToIt)
{
    Start();
    CSkyDiaryDialog* diary = Open();
    ASSERT_NE(diary, nullptr);
    Select(diary, "21st    Winter solstice");
    CSkyDiaryEventsPage* page = diary->m_pEventsPage;
    EXPECT_EQ(Text(page, 1985), "Winter solstice");
    EXPECT_EQ(Text(page, 1974).substr(0, 14), "21  December  ");
    EXPECT_EQ(Text(page, 1976).substr(0, 18), "Earth-Sun distance");
    EXPECT_NE(Text(page, 1983).find("solstice"), std::string::npos);  // the description block
    EXPECT_TRUE(diary->GetDlgItem(3)->IsWindowEnabled());

    diary->SendMessage(WM_COMMAND, 3, 0);
    NXPumpMessages(10);
    EXPECT_EQ(doc->m_jd, page->m_target.jd);
    EXPECT_NEAR(doc->m_dayFraction, page->m_target.fraction, 1e-9);
    int32_t type = 0, index = 0;
    doc->GetCenterOn(type, index, 0);
    EXPECT_EQ(type, 6);
    EXPECT_EQ(index, 10);
    EXPECT_EQ(doc->GetDisplaySettings().m_bodyOptions[0][10], 3);

    // The constellations entry has nothing to apply.
    Select(diary, "Constellations of the month");
    EXPECT_FALSE(diary->GetDlgItem(3)->IsWindowEnabled());
    EXPECT_TRUE(page->GetDlgItem(2187)->IsWindowVisible());
    EXPECT_FALSE(page->GetDlgItem(1975)->IsWindowVisible());
    EXPECT_EQ(Text(page, 1985), "Constellations of the month:");
    // December evenings: the autumn and winter constellations, not the summer ones.
    const std::vector<std::string> names = Lines(page->m_constellationList);
    std::string all;
    for (const std::string& n : names)
        all += n + ", ";
    EXPECT_NE(std::find(names.begin(), names.end(), "Perseus"), names.end()) << all;
    EXPECT_EQ(std::find(names.begin(), names.end(), "Scorpius"), names.end()) << all;
    EXPECT_EQ(Text(diary, 1984), "100 %");
}

TEST_F(SkyDiaryWindow, TheMonthMenuBeginsWithTheCurrentMonthAndALaterMonthIsOfNextYear)
{
    Start();
    CSkyDiaryDialog* diary = Open();
    ASSERT_NE(diary, nullptr);
    NXPopupMenuTestHook old = NXSetPopupMenuTestHook(AnswerMenu);
    g_menuAnswer = 33112;  // January
    diary->SendMessage(UM_POPUP_MENU, 336, MAKELPARAM(400, 300));
    NXPumpMessages(50);
    NXSetPopupMenuTestHook(old);
    ASSERT_EQ(g_menuItems.size(), 12u);
    EXPECT_EQ(g_menuItems.front(), "December");
    EXPECT_EQ(g_menuItems[1], "January");
    EXPECT_EQ(g_menuItems.back(), "November");
    EXPECT_EQ(g_menuChecked, 33123u);

    EXPECT_EQ(Text(diary, 2117), "2025 AD");
    const std::vector<std::string> lines = Lines(diary->m_pEventsPage->m_eventList);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "04th    Earth at perihelion"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "04th    Meteor shower Quadrantids    "), lines.end());
}

TEST_F(SkyDiaryWindow, ObservingFromMarsTheDiaryUsesTheHomePlace)
{
    Start("SET POSITION OWNER\t6 3;");
    CSkyDiaryDialog* diary = Open();
    ASSERT_NE(diary, nullptr);
    EXPECT_EQ(Text(diary, 1015), "Earth (Home)");
    EXPECT_EQ(diary->m_latitude, diary->m_latitudeCopy);
}

TEST_F(SkyDiaryWindow, TheEventsPagePrintsFiveEventsAPageAndCloseForgetsTheWindow)
{
    Start();
    CSkyDiaryDialog* diary = Open();
    ASSERT_NE(diary, nullptr);
    const fs::path dir = fs::path(NX_BUILD_DIR) / "tests" / "skydiary";
    fs::create_directories(dir);
    g_pdf = (dir / "events.pdf").string();
    fs::remove(g_pdf);
    NXPrintDialogHook old = NXSetPrintDialogHook(AnswerPrintDialog);
    const int lines = diary->m_pEventsPage->m_eventList.GetCount();
    int body[2] = {3980, 5007};
    EXPECT_EQ(diary->GetPageCount(body), (lines + 4) / 5);
    const int selected = diary->m_pEventsPage->m_eventList.GetCurSel();
    diary->SendMessage(WM_COMMAND, MAKEWPARAM(CPrintableDialog::kPrintButton, BN_CLICKED), 0);
    NXSetPrintDialogHook(old);
    EXPECT_EQ(PdfPages(g_pdf), (lines + 4) / 5);
    EXPECT_EQ(diary->m_pEventsPage->m_eventList.GetCurSel(), selected);

    // The Overview page prints its table on one page; Apply has nothing to do there.
    diary->m_pSheet->SetActivePage(1);
    NXPumpMessages(10);
    EXPECT_FALSE(diary->GetDlgItem(3)->IsWindowEnabled());
    EXPECT_EQ(diary->GetPageCount(body), 1);
    g_pdf = (dir / "overview.pdf").string();
    fs::remove(g_pdf);
    old = NXSetPrintDialogHook(AnswerPrintDialog);
    diary->SendMessage(WM_COMMAND, MAKEWPARAM(CPrintableDialog::kPrintButton, BN_CLICKED), 0);
    NXSetPrintDialogHook(old);
    EXPECT_EQ(PdfPages(g_pdf), 1);
    EXPECT_EQ(OverviewCell(diary->m_pOverviewPage->m_rows[0], 3), "0\xB0");

    // The night diagram: the Sun's path in its colour and the constellation figures in
    // grey over the dark background, and the Moon's phase pictures.
    CSkyDiaryDiagramWnd& diagram = diary->m_pOverviewPage->m_diagram;
    ASSERT_TRUE(diagram.GetSafeHwnd());
    CRect r;
    diagram.GetClientRect(&r);
    ASSERT_GT(r.Width(), 100);
    CClientDC screen(&diagram);
    CDC canvas;
    canvas.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, r.Width(), r.Height());
    CBitmap* previous = canvas.SelectObject(&bitmap);
    diagram.DrawChart(&canvas, r.Width(), r.Height(), false);
    int background = 0, sun = 0, grey = 0, moonLit = 0;
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x) {
            const COLORREF c = canvas.GetPixel(x, y) & 0xFFFFFF;
            background += c == RGB(0, 0, 51);
            sun += c == RGB(255, 153, 0);
            grey += c == RGB(200, 200, 200);
            moonLit += c == RGB(240, 235, 235);
        }
    canvas.SelectObject(previous);
    EXPECT_GT(background, r.Width() * r.Height() / 2);
    EXPECT_GT(sun, r.Width() / 2);  // the year's path runs across the whole chart
    EXPECT_GT(grey, 200);
    EXPECT_GT(moonLit, 50);
    // 0 h is the right edge, 12 h the middle, +50 degrees the top.
    const double R[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double east[3] = {1, 0, 0}, west[3] = {-1, 0, 0}, north50[3] = {-0.6427876, 0, 0.7660444};
    EXPECT_EQ(CSkyDiaryDiagramWnd::MapDirection(east, R, 480, 200), CPoint(480, 100));
    EXPECT_NEAR(CSkyDiaryDiagramWnd::MapDirection(west, R, 480, 200).x, 240, 1);  // truncated
    EXPECT_EQ(CSkyDiaryDiagramWnd::MapDirection(north50, R, 480, 200).y, 0);

    diary->SendMessage(WM_COMMAND, IDCANCEL, 0);
    NXPumpMessages(10);
    EXPECT_EQ(frame->SkyDiary(), nullptr);
}

}  // namespace

// The Moon's lit share of the disc of radius r about (cx, cy) of a picture, and of its
// left and right halves.
struct MoonSeen {
    double lit = 0, left = 0, right = 0;
};
MoonSeen MeasureMoon(const std::function<COLORREF(int, int)>& pixel, int cx, int cy, int r)
{
    int disc[2] = {0, 0}, lit[2] = {0, 0};
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy > double(r) * r || dx == 0)
                continue;
            const COLORREF c = pixel(x, y);
            const int half = dx > 0;
            ++disc[half];
            lit[half] += GetRValue(c) + GetGValue(c) + GetBValue(c) > 384;
        }
    MoonSeen s;
    s.lit = disc[0] + disc[1] ? double(lit[0] + lit[1]) / (disc[0] + disc[1]) : 0;
    s.left = disc[0] ? double(lit[0]) / disc[0] : 0;
    s.right = disc[1] ? double(lit[1]) / disc[1] : 0;
    return s;
}

// London in June 2026: each close approach of the Moon pictures the Moon lit as much as
// its lines state ("Moon phase 99%" when it passes M 19 two days before the full Moon),
// with its bright limb to the west (right) while it waxes and to the east while it wanes,
// on the page and on paper.
TEST_F(SkyDiaryWindow, EachMoonApproachPicturesTheMoonAtThePhaseItStates)
{
    Start(nullptr, 2461207.0);  // 2026 June 15, noon
    for (const char* statement : {"SET POSITION OWNER 6 2;", "SET POSITION TYPE 0;",
                                  "SET POSITION VALUE 6.2809582 0.8989737 0.0;"})
        ExecuteString(doc, statement);
    CSkyDiaryDialog* diary = Open();
    ASSERT_NE(diary, nullptr);
    CSkyDiaryEventsPage* page = diary->m_pEventsPage;
    // Waxing after the month's last new Moon and before its full Moon: the phases' dates.
    std::vector<std::pair<double, bool>> phases;  // time, new Moon
    for (const SkyDiaryEvent& e : page->m_events)
        if (e.m_kind == kNewMoon || e.m_kind == kFullMoon)
            phases.push_back({e.m_jd + e.m_dayFraction, e.m_kind == kNewMoon});
    std::sort(phases.begin(), phases.end());
    ASSERT_GE(phases.size(), 2u);
    auto waxing = [&](double t) {
        for (auto p = phases.rbegin(); p != phases.rend(); ++p)
            if (p->first < t)
                return p->second;
        return !phases.front().second;
    };

    int approaches = 0;
    bool sawM19 = false, sawWaxing = false, sawWaning = false;
    int otherApproaches = 0;
    for (const SkyDiaryEvent& e : std::vector<SkyDiaryEvent>(page->m_events)) {
        if (e.m_kind != kCloseApproach)
            continue;
        if (e.m_detail != 9 && e.m_detail != 9 - 100) {
            // A planet by a star: the Moon is not in the event, and none is drawn.
            SCOPED_TRACE(e.m_text);
            ++otherApproaches;
            Select(diary, e.m_text);
            NXPumpMessages(10);
            EXPECT_LT(page->m_moon.lit, 0) << "a Moon drawn into a planet's picture";
            continue;
        }
        ++approaches;
        SCOPED_TRACE(e.m_text);
        sawM19 = sawM19 || e.m_text.find("M 19") != std::string::npos;
        Select(diary, e.m_text);
        NXPumpMessages(10);
        const std::string line = LPCSTR(page->m_texts[7]);
        int percent = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "Moon phase %d%%", &percent), 1) << line;
        const bool wax = waxing(e.m_jd + e.m_dayFraction);
        auto expectPhase = [&](const MoonSeen& seen, const char* where) {
            EXPECT_NEAR(seen.lit, percent / 100.0, 0.05) << where;
            // The bright half is the lit one, the other holds the rest of the light: a
            // difference of 1 - |1 - 2 k| in their shares for a fraction k.
            const double k = percent / 100.0, apart = 1 - std::fabs(1 - 2 * k);
            if (apart > 0.2) {
                (wax ? sawWaxing : sawWaning) = true;
                EXPECT_GT(wax ? seen.right - seen.left : seen.left - seen.right, apart / 2)
                    << where << (wax ? ": waxing" : ": waning");
            }
        };

        // On the page: the picture place's corner, then the Moon's place in the picture.
        int w = 0, h = 0;
        const std::vector<DWORD> shown = NXGrabWindowAsShown(page->GetSafeHwnd(), &w, &h);
        CRect place;
        page->GetDlgItem(1986)->GetWindowRect(&place);
        page->ScreenToClient(&place);
        ASSERT_GT(w, place.left + kDiaryMoonX + kDiaryMoonRadius);
        ASSERT_GT(h, place.top + kDiaryMoonY + kDiaryMoonRadius);
        expectPhase(MeasureMoon([&](int x, int y) {
                        const DWORD p = shown[size_t(y) * w + x];
                        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
                    }, place.left + kDiaryMoonX, place.top + kDiaryMoonY, kDiaryMoonRadius - 1), "on the page");

        // On paper, the picture at its own size (a body three pictures wide), the event
        // first on the page; the picture's top is the first inked row right of its middle.
        const int list = page->m_eventList.FindStringExact(-1, e.m_text.c_str());
        ASSERT_GE(list, 0);
        MemoryCanvas paper(1000, 800);
        page->m_printPosition = list;
        int body[2] = {3 * 328, 800};
        page->PrintEvents(CDC::FromHandle(paper.dc), nullptr, body);
        const int column = body[0] / 2 + 300;
        int top = 0;
        while (top < paper.h && (paper.bits[size_t(top) * paper.w + column] & 0xFFFFFF) == 0xFFFFFF)
            ++top;
        ASSERT_LT(top, paper.h - 150);
        expectPhase(MeasureMoon([&](int x, int y) { return paper.px(x, y); }, body[0] / 2 + kDiaryMoonX,
                                top + kDiaryMoonY, kDiaryMoonRadius - 1), "on paper");
    }
    EXPECT_GE(approaches, 2);
    EXPECT_GE(otherApproaches, 1);
    EXPECT_TRUE(sawM19);
    EXPECT_TRUE(sawWaxing);
    EXPECT_TRUE(sawWaning);
}

// What the opposition picture on the page shows where its planet stands, read from the
// page's pixels: the colour at the disc's centre, the white of a polar cap on the top of
// the disc, the dark of belts across it and the pale of rings either side of it.
struct PlanetSeen {
    int r = 0, g = 0, b = 0;
    int cap = 0, belts = 0, rings = 0;
};

class SkyDiaryOppositions : public SkyDiaryWindow {
protected:
    PlanetSeen SeeOpposition(double jd, const char* planet)
    {
        PlanetSeen seen;
        Start(nullptr, jd);
        CSkyDiaryDialog* diary = Open();
        EXPECT_NE(diary, nullptr);
        if (!diary)
            return seen;
        CSkyDiaryEventsPage* page = diary->m_pEventsPage;
        std::string line;
        for (const SkyDiaryEvent& e : page->m_events)
            if (e.m_kind == kOpposition && e.m_text.find(planet) != std::string::npos)
                line = e.m_text;
        EXPECT_FALSE(line.empty()) << planet;
        Select(diary, line);
        NXPumpMessages(10);
        int w = 0, h = 0;
        const std::vector<DWORD> shown = NXGrabWindowAsShown(page->GetSafeHwnd(), &w, &h);
        CRect place;
        page->GetDlgItem(1986)->GetWindowRect(&place);
        page->ScreenToClient(&place);
        const int cx = place.left + kDiaryPlanetX, cy = place.top + kDiaryPlanetY, R = kDiaryPlanetRadius;
        EXPECT_LT(cx + 3 * R, w);
        EXPECT_LT(cy + R, h);
        if (cx + 3 * R >= w || cy + R >= h)
            return seen;
        auto at = [&](int x, int y) {
            const DWORD p = shown[size_t(y) * size_t(w) + size_t(x)];
            return std::array<int, 3>{int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
        };
        const auto centre = at(cx, cy);
        seen.r = centre[0];
        seen.g = centre[1];
        seen.b = centre[2];
        for (int y = cy - R; y <= cy + R; ++y)
            for (int x = cx - 3 * R; x <= cx + 3 * R; ++x) {
                const auto c = at(x, y);
                const int dx = x - cx, dy = y - cy, sum = c[0] + c[1] + c[2];
                const bool inside = dx * dx + dy * dy <= (R - 1) * (R - 1);
                if (inside && dy < -R / 2 && c[0] > 230 && c[1] > 230 && c[2] > 230)
                    ++seen.cap;
                // A belt: darker than the disc on the equator straight above or below it.
                const auto equator = at(x, cy);
                if (std::abs(dx) <= R / 3 && std::abs(dy) < R / 2 && sum > 60 &&
                    sum < (equator[0] + equator[1] + equator[2]) * 3 / 4)
                    ++seen.belts;
                if (std::abs(dx) > R + 2 && std::abs(dy) <= R * 2 / 3 && c[0] > 170 && c[1] > 170)
                    ++seen.rings;
            }
        return seen;
    }
};

TEST_F(SkyDiaryOppositions, MarsHasItsRedDiscAndPolarCap)
{
    const PlanetSeen mars = SeeOpposition(2461452.0, "Mars");  // 2027 February 15, noon
    EXPECT_LT(mars.g, mars.r * 0.35);  // red
    EXPECT_GE(mars.cap, 4);
    EXPECT_LT(mars.rings, 4);  // a star of the picture's sky at most
    EXPECT_EQ(mars.belts, 0);
}

TEST_F(SkyDiaryOppositions, JupiterHasItsPaleDiscAndBelts)
{
    const PlanetSeen jupiter = SeeOpposition(2461452.0, "Jupiter");
    EXPECT_GT(jupiter.g, jupiter.r * 0.4);  // orange, not Mars's red
    EXPECT_LT(jupiter.g, jupiter.r * 0.6);
    EXPECT_GE(jupiter.belts, 6);
    EXPECT_EQ(jupiter.cap, 0);
    EXPECT_LT(jupiter.rings, 4);
}

TEST_F(SkyDiaryOppositions, SaturnHasItsYellowDiscAndRings)
{
    const PlanetSeen saturn = SeeOpposition(2461694.0, "Saturn");  // 2027 October 15, noon
    EXPECT_GT(saturn.g, saturn.r * 0.65);  // yellow
    EXPECT_GE(saturn.rings, 15);
    EXPECT_EQ(saturn.belts, 0);
    EXPECT_EQ(saturn.cap, 0);
}

TEST_F(SkyDiaryWindow, ThePrintedEventsAreWrittenOnThePageFromItsLeftEdge)
{
    Start();
    CSkyDiaryDialog* diary = Open();
    ASSERT_NE(diary, nullptr);
    const fs::path dir = fs::path(NX_BUILD_DIR) / "tests" / "skydiary";
    fs::create_directories(dir);
    g_pdf = (dir / "events_text.pdf").string();
    fs::remove(g_pdf);
    NXPrintDialogHook old = NXSetPrintDialogHook(AnswerPrintDialog);
    diary->SendMessage(WM_COMMAND, MAKEWPARAM(CPrintableDialog::kPrintButton, BN_CLICKED), 0);
    NXSetPrintDialogHook(old);
    diary->SendMessage(WM_COMMAND, IDCANCEL, 0);
    NXPumpMessages(10);
    if (RunCommand("command -v pdftoppm").empty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is missing: where the text lands is not checked";
    // Below the header the left half of the page holds the events' lines (their pictures
    // are in the right half), begun at the page's left margin; the header keeps its notice.
    const int starts = DarkPixels(g_pdf, 1, 0.04, 0.08, 0.1, 0.95);
    const int lines = DarkPixels(g_pdf, 1, 0.04, 0.08, 0.48, 0.95);
    const int notice = DarkPixels(g_pdf, 1, 0.6, 0.04, 0.99, 0.075);
    EXPECT_GT(starts, 100);
    EXPECT_GT(lines, 1000);
    EXPECT_GT(notice, 0);
    fs::remove(g_pdf);
    fs::remove(g_pdf + "-page.pgm");
}

TEST_F(SkyDiaryWindow, TheZoomButtonDoublesTheDiagramWhichThenDragsWithinItsEdges)
{
    Start();
    CSkyDiaryDialog* diary = Open();
    ASSERT_NE(diary, nullptr);
    diary->m_pSheet->SetActivePage(diary->m_pOverviewPage);
    NXPumpMessages(10);
    CSkyDiaryOverviewPage* page = diary->m_pOverviewPage;
    CSkyDiaryDiagramWnd& diagram = page->m_diagram;
    CRect client;
    diagram.GetClientRect(&client);
    const int W = client.Width(), H = client.Height();
    ASSERT_EQ(diagram.GetZoom(), 1);
    // At zoom 1 a drag changes nothing.
    diagram.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
    diagram.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 20));
    diagram.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 20));
    EXPECT_EQ(diagram.GetViewRect(), CRect(0, 0, W, H));

    CPictureWnd* zoom = page->GetZoomButton();
    ASSERT_NE(zoom, nullptr);
    EXPECT_TRUE(zoom->IsWindowVisible());
    zoom->Fire();
    NXPumpMessages(10);
    ASSERT_EQ(diagram.GetZoom(), 2);
    EXPECT_EQ(diagram.GetBitmapRect(), CRect(0, 0, 2 * W, 2 * H));
    EXPECT_EQ(diagram.GetViewRect(), CRect(CPoint(W / 2, H / 2), CSize(W, H)));
    // Dragging left and up shows more of the right and the bottom, up to the edges.
    diagram.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 80));
    diagram.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(90, 75));
    EXPECT_EQ(diagram.GetViewRect().TopLeft(), CPoint(W / 2 + 10, H / 2 + 5));
    diagram.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-3000, -3000));
    EXPECT_EQ(diagram.GetViewRect(), CRect(W, H, 2 * W, 2 * H));
    diagram.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3000, 3000));
    EXPECT_EQ(diagram.GetViewRect(), CRect(0, 0, W, H));
    diagram.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3000, 3000));
    diagram.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(0, 0));
    EXPECT_EQ(diagram.GetViewRect(), CRect(0, 0, W, H));  // no drag after the button is up

    zoom->Fire();
    NXPumpMessages(10);
    EXPECT_EQ(diagram.GetZoom(), 1);
    EXPECT_EQ(diagram.GetBitmapRect(), CRect(0, 0, W, H));
    diary->SendMessage(WM_COMMAND, IDCANCEL, 0);
    NXPumpMessages(10);
}

// The month's close approaches come from the built list of bright stars and Messier
// objects near the ecliptic.
class SkyDiaryApproaches : public SkyDiaryWindow {
protected:
    // The approach of the body (BodyIndex) to the deep-sky object named in the month of jd.
    void ExpectApproach(double jd, int body, const char* day, const char* name)
    {
        Start(nullptr, jd);
        CSkyDiaryDialog* diary = Open();
        ASSERT_NE(diary, nullptr);
        std::string approaches;
        const SkyDiaryEvent* found = nullptr;
        for (const SkyDiaryEvent& e : diary->m_pEventsPage->m_events)
            if (e.m_kind == kCloseApproach) {
                approaches += e.m_text + "\n";
                if (e.m_detail == body - 100 && e.m_text.find(name) != std::string::npos)
                    found = &e;
            }
        ASSERT_NE(found, nullptr) << approaches;
        EXPECT_EQ(found->m_text.substr(0, 4), day) << found->m_text;
        EXPECT_LT(std::fabs(found->m_value), 1.0) << found->m_text;
        EXPECT_EQ(Text(diary, 1984), "100 %");
    }
};

// The Moon over the Pleiades (right ascension 3h47m) on 2024 December 13: two days before
// the full Moon of the 15th, when it stands opposite the Sun at about 5h35m and moves
// some 50 minutes of right ascension a day.
TEST_F(SkyDiaryApproaches, TheMoonPassesThePleiades) { ExpectApproach(2460660.0, 9, "13th", "Pleiades"); }

// Mars through the Beehive on 2023 June 2.
TEST_F(SkyDiaryApproaches, MarsPassesTheBeehive) { ExpectApproach(2460111.0, 3, "02nd", "Beehive"); }

// Every close approach of a year names its object after "of", those without a common
// name too (the Messier galaxies and clusters go by their designation); the details of
// such an approach name it in the object's magnitude line.
TEST_F(SkyDiaryApproaches, EveryApproachOfAYearNamesItsObject)
{
    Start(nullptr, 2460311.0);   // 2024 January 1
    CSkyDiaryDialog* diary = Open();
    ASSERT_NE(diary, nullptr);
    int approaches = 0;
    std::string unnamed, designated;
    for (UINT month = 33112; month <= 33123; ++month) {
        if (month != 33112) {
            diary->SendMessage(WM_COMMAND, month, 0);
            NXPumpMessages(10);
        }
        for (const SkyDiaryEvent& e : diary->m_pEventsPage->m_events) {
            if (e.m_kind != kCloseApproach)
                continue;
            ++approaches;
            const size_t of = e.m_text.rfind("  of  ");
            if (of == std::string::npos || e.m_text.find_first_not_of(' ', of + 6) == std::string::npos)
                unnamed += e.m_text + "\n";
            else if (designated.empty() && e.m_detail < 0 && e.m_text.compare(of + 6, 2, "M ") == 0) {
                designated = e.m_text;
                Select(diary, designated);
                EXPECT_EQ(Text(diary->m_pEventsPage, 1979).substr(0, 2), "M ") << designated;
            }
        }
    }
    EXPECT_GT(approaches, 12 * 10) << "the Moon passes several objects every month";
    EXPECT_EQ(unnamed, "");
    EXPECT_FALSE(designated.empty()) << "no approach to a Messier object without a common name";
}

// A star without a common name goes by its designation too, in the approach's line and
// in its details. Lambda Tauri lies about 8 degrees south of the ecliptic, so the Moon
// passes it within 5 degrees only in the years its path runs south there, as in 2018.
TEST_F(SkyDiaryApproaches, AStarWithoutACommonNameGoesByItsDesignation)
{
    Start(nullptr, 2458135.0);   // 2018 January 15
    CSkyDiaryDialog* diary = Open();
    ASSERT_NE(diary, nullptr);
    std::string approaches, found;
    for (const SkyDiaryEvent& e : diary->m_pEventsPage->m_events)
        if (e.m_kind == kCloseApproach) {
            approaches += e.m_text + "\n";
            if (e.m_detail == 9 && e.m_text.size() > 7 && e.m_text.compare(e.m_text.size() - 7, 7, "lam Tau") == 0)
                found = e.m_text;
        }
    ASSERT_FALSE(found.empty()) << approaches;
    Select(diary, found);
    EXPECT_EQ(Text(diary->m_pEventsPage, 1979).substr(0, 7), "lam Tau") << found;
}
