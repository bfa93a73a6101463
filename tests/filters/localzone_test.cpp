// The Set Local Zone dialog: the rules as the hemisphere shows them, the calendar putting
// impossible dates right, the zone list, and the dialog opened from the Time panel writing
// the document's zone.
#include "filters/localzone.h"
#include "filters/popuplist.h"
#include "panels/fieldedits.h"
#include "panels/timeui.h"
#include "tests/filters/prefs_zone_env.h"
#include "tests/filters/rule_menus.h"
#include "tests/panels/running_panels.h"
#include "tests/support/after_init.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

using Side = LocalZoneFields::Side;

TimeZoneRecord Zone(DstRule first, DstRule second, float hours = 1, int16_t daylight = 1)
{
    TimeZoneRecord z{};
    z.m_zoneHours = hours;
    z.m_daylightSaving = daylight;
    z.m_first = first;
    z.m_second = second;
    return z;
}

bool SameRule(const DstRule& a, const DstRule& b) { return a == b; }

}  // namespace

TEST(LocalZone, RulesAreStoredWithTheEarlierMonthFirstAndShownByHemisphere)
{
    const double north = 0.8, south = -0.6;
    const struct {
        const char* what;
        Side from, to;
        int form;
        int year, bc;
        DstRule first, second;   // stored, the document's hours 2 and 3 kept
        int northFrom, southFrom; // month shown as "From" when reopened
    } cases[] = {
        {"1st Sun APR to last Sun OCT", {3, 0, 0, 1}, {9, 4, 0, 1}, 0, 1995, 0,
         {1995, 4, 0, 1, 2, 0}, {1995, 10, 0, 5, 3, 0}, 3, 9},
        {"OCT to MAR goes in as MAR first", {9, 4, 0, 1}, {2, 4, 0, 1}, 0, 1996, 0,
         {1996, 3, 0, 5, 2, 0}, {1996, 10, 0, 5, 3, 0}, 2, 9},
        {"calendar dates", {2, 0, 0, 21}, {8, 0, 0, 23}, 1, 2001, 0,
         {2001, 3, 21, 1, 2, 1}, {2001, 9, 23, 1, 3, 1}, 2, 8},
        {"a year before Christ", {3, 0, 0, 1}, {9, 4, 0, 1}, 0, 44, 1,
         {-44, 4, 0, 1, 2, 0}, {-44, 10, 0, 5, 3, 0}, 3, 9},
    };
    for (const auto& c : cases) {
        LocalZoneFields f;
        f.zoneHours = 1;
        f.daylight = 1;
        f.from = c.from;
        f.to = c.to;
        f.form = c.form;
        f.startYear = c.year;
        f.bc = c.bc;
        TimeZoneRecord zone = Zone({2000, 1, 1, 1, 2, 0}, {2000, 1, 1, 1, 3, 0});
        f.Store(zone);
        EXPECT_TRUE(SameRule(zone.m_first, c.first)) << c.what;
        EXPECT_TRUE(SameRule(zone.m_second, c.second)) << c.what;
        LocalZoneFields shown;
        shown.Load(zone, north);
        EXPECT_EQ(shown.from.month, c.northFrom) << c.what;
        EXPECT_EQ(shown.startYear, c.year) << c.what;
        EXPECT_EQ(shown.bc, c.bc) << c.what;
        EXPECT_EQ(shown.form, c.form) << c.what;
        shown.Load(zone, south);
        EXPECT_EQ(shown.from.month, c.southFrom) << c.what;
        // Stored again from what a southern observer sees: the same two rules.
        TimeZoneRecord again = zone;
        shown.Store(again);
        EXPECT_TRUE(SameRule(again.m_first, zone.m_first)) << c.what;
        EXPECT_TRUE(SameRule(again.m_second, zone.m_second)) << c.what;
    }
}

TEST(LocalZone, TheCalendarPutsImpossibleDatesRight)
{
    const struct {
        int month, day, year, bc;
        int shownMonth, shownDay, shownYear, shownBc;
    } cases[] = {
        {3, 31, 2001, 0, 4, 1, 2001, 0},    // 31 APR shows as 01 MAY
        {1, 29, 2001, 0, 2, 1, 2001, 0},    // 29 FEB of a common year
        {1, 29, 2000, 0, 1, 29, 2000, 0},   // ... of a leap year stays
        {11, 32, 1999, 0, 0, 1, 2000, 0},   // 32 DEC: the shown year is the next one
        {5, 10, 0, 0, 5, 10, 1, 1},         // year 0 counts as 1 BC
        {5, 10, 0, 1, 5, 10, 1, 1},
    };
    for (const auto& c : cases) {
        LocalZoneFields f;
        f.form = 1;
        f.from = {c.month, 0, 0, c.day};
        f.to = {c.month, 0, 0, c.day};
        f.startYear = c.year;
        f.bc = c.bc;
        f.Recompute();
        EXPECT_EQ(f.to.month, c.shownMonth) << c.month << "/" << c.day << "/" << c.year;
        EXPECT_EQ(f.to.day, c.shownDay) << c.month << "/" << c.day << "/" << c.year;
        EXPECT_EQ(f.startYear, c.shownYear) << c.month << "/" << c.day << "/" << c.year;
        EXPECT_EQ(f.bc, c.shownBc) << c.month << "/" << c.day << "/" << c.year;
    }
}

TEST(LocalZone, TheZoneListHoldsFiftyTwoRowsWithTheirHours)
{
    EXPECT_EQ(TimeZoneTable(0), -12.0f);
    EXPECT_EQ(TimeZoneTable(15), -3.5f);
    EXPECT_EQ(TimeZoneTable(21), 0.0f);
    EXPECT_EQ(TimeZoneTable(37), 5.5f);
    EXPECT_EQ(TimeZoneTable(44), 9.5f);
    EXPECT_EQ(TimeZoneTable(51), 12.0f);
    // Each row's text names the hours the row sets.
    for (int row = 0; row < kTimeZoneRows; ++row) {
        CString text;
        ASSERT_TRUE(text.LoadString(kFirstTimeZoneString + UINT(row))) << row;
        const float h = TimeZoneTable(row);
        char expected[32];
        if (h == 0)
            std::snprintf(expected, sizeof expected, "(GMT)");
        else
            std::snprintf(expected, sizeof expected, "(GMT%c%02d:%02d)", h < 0 ? '-' : '+', int(std::fabs(h)),
                          int(std::fabs(h) * 60) % 60);
        EXPECT_EQ(std::string(text).rfind(expected, 0), 0u) << row << " " << (LPCSTR)text;
    }
}

// ---- The popup list ----------------------------------------------------------------------

namespace {

class ListOwner : public CWnd {
public:
    std::vector<int> results;
    BOOL Make() { return CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr); }
    LRESULT WindowProc(UINT m, WPARAM wp, LPARAM lp) override
    {
        if (m == UM_POPUP_LIST_RESULT)
            results.push_back(int(wp));
        return CWnd::WindowProc(m, wp, lp);
    }
};

CPopupListWnd* OpenList(ListOwner& owner, int rows, int selected)
{
    auto* list = new CPopupListWnd;
    RECT r{10, 20, 210, 220};
    EXPECT_TRUE(list->Create(&owner, &r));
    for (int i = 0; i < rows; ++i)
        list->AddString(("row " + std::to_string(i)).c_str());
    list->SetCurSel(selected);
    return list;
}

}  // namespace

TEST(PopupList, KeysAndClicksReportARowOrNothingAndClose)
{
    ListOwner owner;
    ASSERT_TRUE(owner.Make());
    const struct {
        const char* what;
        int selected;
        UINT message;
        WPARAM wParam;
        int x, y;
        std::vector<int> reported;
    } cases[] = {
        {"Enter", 3, WM_KEYDOWN, VK_RETURN, 0, 0, {3}},
        {"Enter without a selection", -1, WM_KEYDOWN, VK_RETURN, 0, 0, {-1}},
        {"Escape", 3, WM_KEYDOWN, VK_ESCAPE, 0, 0, {-1}},
        {"a click outside", 3, WM_LBUTTONDOWN, MK_LBUTTON, -50, -50, {}},
    };
    for (const auto& c : cases) {
        owner.results.clear();
        CPopupListWnd* list = OpenList(owner, 10, c.selected);
        ASSERT_EQ(CPopupListWnd::s_pOpen, list) << c.what;
        list->SendMessage(c.message, c.wParam, MAKELPARAM(c.x, c.y));
        NXPumpMessages(10);
        EXPECT_EQ(CPopupListWnd::s_pOpen, nullptr) << c.what;   // closed
        EXPECT_EQ(owner.results, c.reported) << c.what;
    }
    // The mouse moving over the rows moves the selection and keeps the list open; a click
    // on a row reports it.
    owner.results.clear();
    CPopupListWnd* list = OpenList(owner, 10, 0);
    CRect row4;
    list->GetItemRect(4, &row4);
    list->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(row4.left + 5, row4.top + 1));
    EXPECT_EQ(list->GetCurSel(), 4);
    NXPumpMessages(10);
    EXPECT_EQ(CPopupListWnd::s_pOpen, list);
    EXPECT_TRUE(owner.results.empty());
    CRect row2;
    list->GetItemRect(2, &row2);
    list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row2.left + 5, row2.top + 1));
    NXPumpMessages(10);
    EXPECT_EQ(CPopupListWnd::s_pOpen, nullptr);
    EXPECT_EQ(owner.results, std::vector<int>{2});
    owner.DestroyWindow();
}

// ---- The dialog in the running program ----------------------------------------------------

namespace {

using namespace paneltest;

std::function<void(CSetLocalZoneDialog&)>& Script()
{
    static std::function<void(CSetLocalZoneDialog&)> s;
    return s;
}

class ZoneDialog : public RunningPanels {
protected:
    void SetUp() override
    {
        Start();
        SetAfterInit<CSetLocalZoneDialog>([](CSetLocalZoneDialog* d) { Script()(*d); });
        time = Controller<NXTimeUI>(kPanelTime);
        ASSERT_NE(time, nullptr);
        SetUniversal(2001, 6, 1, 12);
    }
    void TearDown() override
    {
        SetAfterInit<CSetLocalZoneDialog>(nullptr);
        Script() = nullptr;
        RunningPanels::TearDown();
    }
    // "Time zone" of the Time panel's menu, with the script run inside the dialog.
    void OpenFromTimePanel(std::function<void(CSetLocalZoneDialog&)> script)
    {
        bool ran = false;
        Script() = [&](CSetLocalZoneDialog& d) {
            ran = true;
            script(d);
        };
        Command(time->GetPanelWnd(), 38824);
        EXPECT_TRUE(ran) << "the dialog did not open";
    }
    static void Type(CSetLocalZoneDialog& d, int id, const char* text)
    {
        d.SetDlgItemText(id, text);
    }

    NXTimeUI* time = nullptr;
};

}  // namespace

TEST_F(ZoneDialog, TheTimePanelOpensItAndOkWritesTheDocumentsZone)
{
    doc->SetTimeZone(2, nullptr);
    TimeZoneRecord before = doc->m_timeZone;
    before.m_zoneHours = 1;
    before.m_daylightSaving = 0;
    before.m_first = {1995, 4, 0, 1, 2, 0};
    before.m_second = {1995, 10, 0, 5, 3, 0};
    doc->SetTimeZone(2, &before);
    // The zone list: Escape leaves the zone, a row sets it; daylight saving from 2005 while
    // the document is in 2001: flag 2.
    OpenFromTimePanel([](CSetLocalZoneDialog& d) {
        EXPECT_EQ(d.GetFields().zoneRow, -1);
        d.SendMessage(UM_POPUP_MENU, 1, 0);   // the zone field's arrow
        ASSERT_NE(CPopupListWnd::s_pOpen, nullptr);
        EXPECT_EQ(CPopupListWnd::s_pOpen->GetCount(), kTimeZoneRows);
        CPopupListWnd::s_pOpen->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
        NXPumpMessages(10);
        EXPECT_EQ(d.GetFields().zoneHours, 1.0f);
        d.SendMessage(UM_POPUP_MENU, 1, 0);
        ASSERT_NE(CPopupListWnd::s_pOpen, nullptr);
        CPopupListWnd::s_pOpen->SetCurSel(37);
        CPopupListWnd::s_pOpen->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
        NXPumpMessages(10);
        EXPECT_EQ(d.GetFields().zoneHours, 5.5f);
        char text[32];
        d.GetDlgItemText(11306, text, sizeof text);
        EXPECT_STREQ(text, "+05:30");
        d.CheckDlgButton(2071, BST_CHECKED);
        Type(d, 11004, "2005");
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(doc->m_timeZone.m_zoneHours, 5.5f);
    EXPECT_EQ(doc->m_timeZone.m_daylightSaving, 2);
    EXPECT_EQ(doc->m_timeZone.m_first.m_year, 2005);
    EXPECT_EQ(doc->GetUtcOffset(), 5.5f);   // no daylight saving before the rules' year

    // The same with daylight saving off stays 0; the rules' form and dates from the menus.
    OpenFromTimePanel([](CSetLocalZoneDialog& d) {
        d.CheckDlgButton(2071, BST_UNCHECKED);
        d.SendMessage(WM_COMMAND, 33211, 0);   // Calendar date
        Type(d, 11005, "31");
        d.SendMessage(WM_COMMAND, 33243, 0);   // From APR
        Type(d, 11006, "15");
        d.SendMessage(WM_COMMAND, 33261, 0);   // To OCT
        d.SendMessage(UM_FIELD_ENTER, 11006, 0);
        char text[32];
        d.GetDlgItemText(11005, text, sizeof text);
        EXPECT_STREQ(text, "01");   // 31 April is 1 May
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(doc->m_timeZone.m_daylightSaving, 0);
    // The weeks of the weekday form are kept (and ignored) in the calendar form; the hours stay.
    EXPECT_TRUE(SameRule(doc->m_timeZone.m_first, {2005, 5, 1, 1, 2, 1}));
    EXPECT_TRUE(SameRule(doc->m_timeZone.m_second, {2005, 10, 15, 5, 3, 1}));

    // Cancel changes nothing; daylight saving from 1995 on summer's day moves local time.
    const TimeZoneRecord kept = doc->m_timeZone;
    OpenFromTimePanel([](CSetLocalZoneDialog& d) {
        d.SendMessage(UM_POPUP_LIST_RESULT, 0, 0);
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(doc->m_timeZone.m_zoneHours, kept.m_zoneHours);
    OpenFromTimePanel([](CSetLocalZoneDialog& d) {
        d.CheckDlgButton(2071, BST_CHECKED);
        d.SendMessage(WM_COMMAND, 33210, 0);   // Day of month
        Type(d, 11004, "1995");
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(doc->m_timeZone.m_daylightSaving, 1);
    EXPECT_EQ(doc->GetUtcOffset(), 6.5f);
}

TEST_F(ZoneDialog, WeeksAndDaysChosenFromTheRuleMenusAreKeptByOk)
{
    TimeZoneRecord before = doc->m_timeZone;
    before.m_daylightSaving = 1;
    before.m_first = {1995, 4, 0, 1, 2, 0};    // 1st Sun / APR
    before.m_second = {1995, 10, 0, 5, 3, 0};  // Last Sun / OCT
    doc->SetTimeZone(2, &before);
    auto shown = [](CSetLocalZoneDialog& d, int id) {
        char text[32] = {};
        d.GetDlgItemText(id, text, sizeof text);
        return std::string(text);
    };
    OpenFromTimePanel([&](CSetLocalZoneDialog& d) {
        for (const auto& pick : rulemenus::kWeeksAndDays) {
            rulemenus::Choose(d, pick.menu, pick.submenu, pick.item);
            EXPECT_EQ(shown(d, pick.field), pick.item) << pick.submenu << " " << pick.item;
        }
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    // The northern observer's From is the first rule; the hours stay.
    EXPECT_EQ(doc->m_timeZone.m_first, (DstRule{1995, 4, 2, 2, 2, 0}));
    EXPECT_EQ(doc->m_timeZone.m_second, (DstRule{1995, 10, 5, 3, 3, 0}));
    OpenFromTimePanel([&](CSetLocalZoneDialog& d) {
        for (const auto& pick : rulemenus::kWeeksAndDays)
            EXPECT_EQ(shown(d, pick.field), pick.item) << "reopened: " << pick.submenu << " " << pick.item;
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
}

// A zone taken from the system names the start of its summer first, whichever hemisphere
// the zone and the observer are in: the dialog shows that rule as "From", and OK without a
// change keeps the offsets the C library gives in the middle of winter and of summer.
TEST_F(ZoneDialog, TheSystemsRulesShowTheirStartAsFromAndOkKeepsTheirOffsets)
{
    constexpr double kDeg = 3.14159265358979323846 / 180;
    const struct {
        const char* zone;
        double latitude;
    } cases[] = {
        {"America/Santiago", -33.4}, {"America/Santiago", 51.5}, {"Europe/Berlin", 51.5}, {"Europe/Berlin", -33.4},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.zone) + ", observer at latitude " + std::to_string(c.latitude);
        ZoneEnvironment tz(c.zone);
        doc->SetPositionValue(10 * kDeg, c.latitude * kDeg, 0.001, 1);
        doc->SetTimeZone(0, nullptr);
        const DstRule start = doc->m_timeZone.m_first;
        ASSERT_EQ(doc->m_timeZone.m_daylightSaving, 1) << what;
        OpenFromTimePanel([&](CSetLocalZoneDialog& d) {
            EXPECT_EQ(d.GetFields().from.month + 1, start.m_month) << what;
            d.SendMessage(WM_COMMAND, IDOK, 0);
        });
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        for (const int month : {0, 6}) {
            std::tm noon{};
            noon.tm_year = local.tm_year;
            noon.tm_mon = month;
            noon.tm_mday = 15;
            noon.tm_hour = 12;
            const std::time_t s = timegm(&noon);
            std::tm there{};
            localtime_r(&s, &there);
            const double jd = 2440587.5 + double(s) / 86400.0;
            const int32_t day = int32_t(std::floor(jd));
            EXPECT_EQ(doc->GetUtcOffsetAt(day, jd - day), there.tm_gmtoff / 3600.0f) << what << ", month " << month + 1;
        }
    }
}
