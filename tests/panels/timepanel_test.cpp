// The Time panel in the running program: dates and times typed with corrections, the
// Julian date, local time, the date jumps and the time-of-day menu.
#include "document/preferences.h"
#include "ephemeris/kosmil32.h"
#include "panels/timeui.h"
#include "platform/gui_internal.h"
#include "tests/panels/panel_fixture.h"
#include "tests/panels/running_panels.h"
#include "tests/support/gui_testing.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>

using namespace paneltest;

namespace {

enum { kDay = 37638, kMonth = 37640, kYear = 37642, kEra = 37643, kHour = 37644, kMinute = 37646, kAmPm = 37647,
       kJdDay = 37648, kJdFraction = 37649, kOffset = 39376 };

class TimePanel : public RunningPanels {
protected:
    void SetUp() override
    {
        m_savedPreferences = g_Preferences;
        g_Preferences.m_dateFormat = 1;   // day/month/year
        g_Preferences.m_timeFormat = 0;
        Start();
        time = Controller<NXTimeUI>(kPanelTime);
        ASSERT_NE(time, nullptr);
        w = time->GetPanelWnd();
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override
    {
        RunningPanels::TearDown();
        g_Preferences = m_savedPreferences;
    }
    // Types the calendar fields (empty texts leave a field alone) and presses Enter.
    void EnterDate(const char* day, const char* month, const char* year, const char* hour = "", const char* minute = "")
    {
        for (auto [id, text] : {std::pair{kDay, day}, {kMonth, month}, {kYear, year}, {kHour, hour}, {kMinute, minute}})
            if (*text)
                Type(w, id, text);
        Command(w, IDOK);
    }
    void SetMode(int mode) { Command(w, UINT(37655 - mode)); }
    // A key pressed and released on the keyboard, as the toolkit hands it to the widget of
    // the field that has the focus.
    static void Press(UINT vk, const char* text = nullptr, BOOL shift = FALSE)
    {
        NXTestKeyInput(::GetFocus(), vk, TRUE, text, shift);
        NXTestKeyInput(::GetFocus(), vk, FALSE, text, shift);
        NXPumpMessages(5);
    }
    // A click with the left button in the middle of a field.
    static void Click(PanelWnd* w, int id)
    {
        QWidget* widget = NXWin(w->GetControl(id)->m_hWnd)->widget;
        const QPointF at(widget->width() / 2.0, widget->height() / 2.0), screen = widget->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, screen, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, screen, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
        NXPumpMessages(5);
    }
    // The line of a list field that its widget draws.
    static int ShownLine(PanelWnd* w, int id)
    {
        auto* edit = qobject_cast<QPlainTextEdit*>(NXWin(w->GetControl(id)->m_hWnd)->widget);
        return edit ? edit->cursorForPosition(QPoint(0, 0)).blockNumber() : -1;
    }
    static void TypeKeys(const char* text)
    {
        for (const char* p = text; *p; ++p) {
            const char one[2] = {*p, 0};
            Press(UINT(std::toupper(static_cast<unsigned char>(*p))), one);
        }
    }
    void SetZone(float hours)
    {
        TimeZoneRecord zone{};
        zone.m_zoneHours = hours;
        doc->SetTimeZone(2, &zone);
        Refresh();
    }

    NXTimeUI* time = nullptr;
    PanelWnd* w = nullptr;

private:
    PreferencesRecord m_savedPreferences{};
};

}  // namespace

TEST_F(TimePanel, EnteredDatesAreCorrectedBeforeTheDocumentTakesThem)
{
    struct Case {
        const char *day, *month, *year;
        bool bc;
        int wantYear, wantMonth, wantDay;   // universal date stored (historical year)
        const char* shownDay;
        const char* shownYear;
        size_t boxes;
    } cases[] = {
        {"31", "02", "2001", false, 2001, 2, 28, "28", "2001", 1},
        {"31", "02", "2000", false, 2000, 2, 29, "29", "2000", 1},
        {"10", "13", "2001", false, 2001, 12, 10, "10", "2001", 1},
        {"10", "06", "0", false, 1, 6, 10, "10", "1", 1},
        {"10", "06", "5000", true, -4713, 6, 10, "10", "4713", 1},
        {"10", "06", "12000", false, 9999, 6, 10, "10", "9999", 1},
        {"15", "03", "1", true, -1, 3, 15, "15", "1", 0},   // 1 BC
        {"15", "03", "1", false, 1, 3, 15, "15", "1", 0},   // AD 1
    };
    for (const Case& c : cases) {
        SetUniversal(2001, 5, 20, 12, 0, 0);
        PanelBoxes().clear();
        w->ScrollListField(kEra, c.bc ? 1 : 0);
        EnterDate(c.day, c.month, c.year);
        const Civil u = Universal();
        EXPECT_EQ(u.year, c.wantYear) << c.day << "/" << c.month << "/" << c.year;
        EXPECT_EQ(u.month, c.wantMonth) << c.year;
        EXPECT_EQ(u.day, c.wantDay) << c.year;
        EXPECT_EQ(u.hour, 12) << c.year;
        EXPECT_EQ(Text(w, kDay), c.shownDay) << c.year;
        EXPECT_EQ(Text(w, kYear), c.shownYear) << c.year;
        EXPECT_EQ(w->GetListFieldLine(kEra), c.wantYear < 0 ? 1 : 0) << c.year;
        EXPECT_EQ(PanelBoxes().size(), c.boxes) << c.year;
    }
}

// Typed on the keyboard: a click into the year field selects it all, and the field takes
// digits only; Tab moves into the era without changing it; the era changes by its own
// letters and arrows only and takes no text; Enter applies the date.
TEST_F(TimePanel, KeysTypedIntoTheDateChangeTheEraOnlyByItsOwnKeys)
{
    SetUniversal(2001, 5, 20, 12);
    ASSERT_EQ(w->GetListFieldLine(kEra), 0);
    const std::string era = Text(w, kEra);
    w->FocusControl(kDay);
    NXPumpMessages(5);
    Click(w, kYear);
    ASSERT_EQ(::GetFocus(), w->GetControl(kYear)->m_hWnd);
    TypeKeys("19x99");
    EXPECT_EQ(Text(w, kYear), "1999");
    Press(VK_TAB, "\t");
    ASSERT_EQ(::GetFocus(), w->GetControl(kEra)->m_hWnd);
    EXPECT_EQ(w->GetListFieldLine(kEra), 0);
    EXPECT_EQ(ShownLine(w, kEra), 0) << "Tab turned AD into BC";
    TypeKeys("a9");
    EXPECT_EQ(Text(w, kEra), era) << "the era took typed text";
    EXPECT_EQ(w->GetListFieldLine(kEra), 0);
    TypeKeys("b");
    EXPECT_EQ(w->GetListFieldLine(kEra), 1);
    EXPECT_EQ(ShownLine(w, kEra), 1);
    Press(VK_UP);
    EXPECT_EQ(w->GetListFieldLine(kEra), 0);
    EXPECT_EQ(Text(w, kEra), era);
    Press(VK_TAB, "\t", TRUE);
    EXPECT_EQ(::GetFocus(), w->GetControl(kYear)->m_hWnd);
    EXPECT_EQ(w->GetListFieldLine(kEra), 0);
    EXPECT_EQ(ShownLine(w, kEra), 0);
    Press(VK_RETURN, "\r");
    const Civil u = Universal();
    EXPECT_EQ(u.year, 1999);
    EXPECT_EQ(u.month, 5);
    EXPECT_EQ(u.day, 20);
}

TEST_F(TimePanel, TheMessageQuotesBothValuesAndTheCorrectionIsNoEdit)
{
    SetUniversal(2001, 5, 20, 12);
    EnterDate("", "13", "");
    ASSERT_EQ(PanelBoxes().size(), 1u);
    EXPECT_NE(PanelBoxes()[0].find("'13'"), std::string::npos);
    EXPECT_NE(PanelBoxes()[0].find("corrected to '12'"), std::string::npos);
    EXPECT_EQ(Text(w, kMonth), "12");
    EXPECT_EQ(time->m_edited, 0);
}

TEST_F(TimePanel, MinutesAreCheckedWhileTypingAndLeavingAFieldCorrectsSilently)
{
    SetUniversal(2001, 5, 20, 10, 0);
    Type(w, kMinute, "75");
    ASSERT_EQ(PanelBoxes().size(), 1u);   // at once, while typing
    EXPECT_EQ(Text(w, kMinute), "59");
    Command(w, IDOK);
    EXPECT_EQ(Universal().minute, 59);
    EXPECT_EQ(Universal().hour, 10);
    // A month of 4 under a day of 31, left without Enter: the day follows the month quietly.
    SetUniversal(2001, 3, 31, 10, 0);
    PanelBoxes().clear();
    Type(w, kMonth, "4");
    LeaveField(w, kMonth);
    EXPECT_TRUE(PanelBoxes().empty());
    EXPECT_EQ(Universal().month, 4);
    EXPECT_EQ(Universal().day, 30);
    EXPECT_EQ(Text(w, kDay), "30");
}

TEST_F(TimePanel, AnEmptiedFieldTakesTheValueLastShown)
{
    SetUniversal(2001, 5, 20, 10, 15);
    EnterDate("", "", "1999");
    Type(w, kDay, "");
    Command(w, IDOK);
    const Civil u = Universal();
    EXPECT_EQ(u.year, 1999);
    EXPECT_EQ(u.month, 5);
    EXPECT_EQ(u.day, 20);
    EXPECT_EQ(u.hour, 10);
    EXPECT_EQ(u.minute, 15);
}

TEST_F(TimePanel, HalfAMinuteShowsAsTheNextMinuteInBothForms)
{
    SetUniversal(2001, 5, 20, 10, 29, 30);
    EXPECT_EQ(Text(w, kHour), "10");
    EXPECT_EQ(Text(w, kMinute), "30");
    SetUniversal(2001, 5, 20, 10, 29, 29);
    EXPECT_EQ(Text(w, kMinute), "29");
    SetMode(0);
    SetUniversal(2001, 5, 20, 10, 29, 30);
    EXPECT_TRUE(Visible(w, kJdDay));
    EXPECT_FALSE(Visible(w, kDay));
    // 10:30 is 22.5 hours after noon: JD 2452049.9375, four truncated digits.
    EXPECT_EQ(Text(w, kJdDay), "2452049");
    EXPECT_EQ(Text(w, kJdFraction), "9375");
}

// A fraction whose four digits would read 10000 belongs to the next day, whichever way the
// time came in (set directly, by "Midday", by the "4713 BC" jump to Julian day 0).
TEST_F(TimePanel, AJulianFractionThatRoundsToAWholeDayCarriesIntoTheDay)
{
    SetMode(0);
    struct Case {
        int year, month, day, hour, minute;
        double second;   // universal time
        const char *jdDay, *fraction;
    } cases[] = {
        {2026, 12, 18, 12, 0, 0, "2461393", "0000"},             // noon
        {2026, 12, 18, 11, 59, 59.99999, "2461393", "0000"},     // hairs before, as noon comes back
        {2026, 12, 18, 11, 59, 59.999999, "2461393", "0000"},
        {2026, 12, 18, 11, 59, 59.9999999, "2461393", "0000"},
        {2026, 12, 18, 11, 59, 59, "2461393", "0000"},           // a second before: the next minute
        {2026, 12, 18, 11, 59, 29, "2461392", "9996"},           // under half a minute: as it is
        {2026, 12, 19, 0, 0, 0, "2461393", "5000"},              // midnight
        {2026, 12, 18, 23, 59, 59.99999, "2461393", "5000"},
        {-4713, 1, 1, 12, 0, 0, "0000000", "0000"},              // Julian day 0
        {-4713, 1, 1, 11, 59, 59.99999, "0000000", "0000"},      // hairs before it: no day -1
        {-4713, 1, 1, 11, 59, 59.9999999, "0000000", "0000"},
        {-4713, 1, 1, 18, 0, 0, "0000000", "2500"},
    };
    for (const Case& c : cases) {
        SetUniversal(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(Text(w, kJdDay), c.jdDay) << c.year << " " << c.hour << ":" << c.minute << ":" << c.second;
        EXPECT_EQ(Text(w, kJdFraction), c.fraction) << c.year << " " << c.hour << ":" << c.minute << ":" << c.second;
    }
    // "Midday" of 18 December 2026 in London, then the Julian date.
    SetZone(0);
    SetMode(2);
    SetUniversal(2026, 12, 18, 8, 0);
    Command(w, 37685);
    SetMode(0);
    EXPECT_EQ(Text(w, kJdDay), "2461393");
    EXPECT_EQ(Text(w, kJdFraction), "0000");
    // The "4713 BC" jump, to Julian day 0 itself.
    Command(w, 37677);
    EXPECT_EQ(Text(w, kJdDay), "0000000");
    EXPECT_EQ(Text(w, kJdFraction), "0000");
    // A shown carried day is the day an emptied fraction field goes on from.
    SetUniversal(2026, 12, 18, 11, 59, 59.9999999);
    Type(w, kJdFraction, "");
    Command(w, IDOK);
    EXPECT_EQ(Text(w, kJdDay), "2461393");
    EXPECT_EQ(Text(w, kJdFraction), "0000");
    const Civil u = Universal();
    EXPECT_EQ((std::vector<int>{u.year, u.month, u.day, u.hour, u.minute}), (std::vector<int>{2026, 12, 18, 12, 0}));
    // Typed as a user types it, in universal time: 31/02/2001 at 12:00 is taken as 28
    // February, whose noon comes back from ephemeris time a hair short of the next day.
    SetMode(1);
    EnterDate("31", "02", "2001", "12", "00");
    SetMode(0);
    EXPECT_EQ(Text(w, kJdDay), "2451969");
    EXPECT_EQ(Text(w, kJdFraction), "0000");
}

TEST_F(TimePanel, TheJulianFractionReadsItsDigitsAfterThePoint)
{
    SetMode(0);
    Type(w, kJdDay, "2451545");
    Type(w, kJdFraction, "5");
    Command(w, IDOK);
    int32_t day;
    double fraction;
    doc->GetTimeValue(day, fraction);
    const double ut = day + fraction - ET_UT(day, fraction) / 86400.0;
    EXPECT_NEAR(ut, 2451545.5, 1e-9);
    Type(w, kJdFraction, "25");
    Command(w, IDOK);
    doc->GetTimeValue(day, fraction);
    EXPECT_NEAR(day + fraction - ET_UT(day, fraction) / 86400.0, 2451545.25, 1e-9);
}

TEST_F(TimePanel, LocalTimeTakesTheZoneOffAndPutsItBack)
{
    SetZone(5.5f);
    SetMode(2);
    SetUniversal(2001, 5, 20, 0, 0);
    EXPECT_TRUE(Visible(w, kOffset));
    EXPECT_EQ(Text(w, kOffset), "+5.5 h");
    EnterDate("", "", "", "12", "30");
    const Civil u = Universal();
    EXPECT_EQ(u.hour, 7);
    EXPECT_EQ(u.minute, 0);
    EXPECT_EQ(Text(w, kHour), "12");
    EXPECT_EQ(Text(w, kMinute), "30");
    // Away from the Earth's surface local time gives way to universal time.
    doc->SetPositionType(PositionType::TrackSurface);
    Refresh();
    EXPECT_EQ(doc->GetTimeDisplayMode(), 1);
    EXPECT_FALSE(Visible(w, kOffset));
    EXPECT_EQ(Text(w, kHour), "07");
    CCmdUI ui;
    ui.m_nID = 37653;
    ui.DoUpdate(w, TRUE);
    EXPECT_TRUE(ui.m_bEnableChanged && !ui.m_bEnabled);
}

TEST_F(TimePanel, TheTwelveHourClockReadsTwelveAmAsMidnight)
{
    g_Preferences.m_timeFormat = 1;
    SetZone(0);
    SetMode(2);
    SetUniversal(2001, 5, 20, 15, 0);
    EXPECT_TRUE(Visible(w, kAmPm));
    EXPECT_EQ(Text(w, kHour), "03");
    EXPECT_EQ(w->GetListFieldLine(kAmPm), 1);
    struct Case {
        const char* hour;
        int pm;
        int wantHour;
        size_t boxes;
    } cases[] = {{"12", 0, 0, 0}, {"12", 1, 12, 0}, {"00", 0, 1, 1}, {"11", 1, 23, 0}};
    for (const Case& c : cases) {
        PanelBoxes().clear();
        w->ScrollListField(kAmPm, c.pm);
        EnterDate("", "", "", c.hour, "00");
        EXPECT_EQ(Universal().hour, c.wantHour) << c.hour << " " << c.pm;
        EXPECT_EQ(PanelBoxes().size(), c.boxes) << c.hour;
    }
}

TEST_F(TimePanel, DateJumpsAndTimesOfDay)
{
    struct Case {
        int start[5];   // y m d h mi (universal)
        UINT command;
        int want[5];
    } cases[] = {
        {{2000, 2, 29, 6, 0}, 37670, {1999, 3, 1, 6, 0}},     // -1 year from 29 February
        {{2000, 12, 30, 6, 0}, 37665, {2001, 1, 2, 6, 0}},    // +3 days over the year's end
        {{2000, 1, 1, 6, 0}, 37659, {1999, 12, 29, 6, 0}},    // -3 days
        {{2000, 6, 1, 6, 0}, 37676, {2005, 6, 1, 6, 0}},      // +5 years
        {{2, 6, 1, 6, 0}, 37668, {-2, 6, 1, 6, 0}},          // -3 years from AD 2: 2 BC (no year 0)
        {{2000, 6, 1, 6, 0}, 37678, {1, 1, 1, 0, 0}},         // "1 AD"
        {{2000, 6, 1, 6, 0}, 37679, {9999, 12, 31, 12, 0}},   // "9999 AD"
    };
    for (const Case& c : cases) {
        SetUniversal(c.start[0], c.start[1], c.start[2], c.start[3], c.start[4]);
        Command(w, c.command);
        const Civil u = Universal();
        EXPECT_EQ((std::vector<int>{u.year, u.month, u.day, u.hour, u.minute}),
                  (std::vector<int>(c.want, c.want + 5)))
            << c.command;
    }
    // "4713 BC": universal Julian date 0.
    Command(w, 37677);
    int32_t day;
    double fraction;
    doc->GetTimeValue(day, fraction);
    EXPECT_NEAR(day + fraction - ET_UT(day, fraction) / 86400.0, 0.0, 1e-5);   // ET-UT is hours there
    // "Midnight" on 31 December: 00:00 of 1 January of the next year, local time.
    SetZone(2);
    SetMode(2);
    SetUniversal(2001, 12, 31, 8, 0);   // 10:00 local
    Command(w, 37689);
    Civil u = Universal();
    EXPECT_EQ((std::vector<int>{u.year, u.month, u.day, u.hour, u.minute}), (std::vector<int>{2001, 12, 31, 22, 0}));
    EXPECT_EQ(Text(w, kDay), "01");
    EXPECT_EQ(Text(w, kMonth), "01");
    EXPECT_EQ(Text(w, kYear), "2002");
    EXPECT_EQ(Text(w, kHour), "00");
    // "Midday" of that local day.
    Command(w, 37685);
    u = Universal();
    EXPECT_EQ((std::vector<int>{u.year, u.month, u.day, u.hour}), (std::vector<int>{2002, 1, 1, 10}));
}

TEST_F(TimePanel, TheDateOrderFollowsThePreferencesAndTheStatementMovesTheFields)
{
    g_Preferences.m_dateFormat = 2;
    Refresh();
    CRect year, day;
    w->GetControl(kYear)->GetWindowRect(&year);
    w->GetControl(kDay)->GetWindowRect(&day);
    EXPECT_LT(year.left, day.left);
    ExecuteString(doc, "SET TIME VALUE 1 0.25;");
    Refresh();
    const Civil u = Universal();
    char want[8];
    std::snprintf(want, sizeof want, "%02d", u.day);
    EXPECT_EQ(Text(w, kDay), want);
}

TEST_F(TimePanel, TheTimeTextsOfTheManagerComeFromThePanel)
{
    SetZone(-5);
    SetUniversal(1999, 12, 31, 23, 45);
    CString t, d;
    pm->GetUniversalTimeText(t, d);
    EXPECT_EQ(std::string(t), "23:45");
    EXPECT_EQ(std::string(d), "31/12/1999AD");
    pm->GetLocalTimeText(t, d);
    EXPECT_EQ(std::string(t), "18:45");
    SetUniversal(-43, 3, 15, 12, 0);
    pm->GetUniversalTimeText(t, d);
    EXPECT_EQ(std::string(d), "15/03/43BC");
}

// Every text of the panel shows whole: the date of either era, the Julian date, the clock of
// either kind and the zone's offset of local time, the widest offsets included.
TEST_F(TimePanel, EveryShownTextFitsItsControlInEachMode)
{
    struct Case {
        int clock, mode;
        float zone;
    } cases[] = {
        {0, 2, 12.f},  {0, 2, -10.5f}, {1, 2, 14.f}, {1, 2, -12.f}, {0, 2, 0.f},
        {1, 1, 0.f},   {0, 0, 0.f},    {0, 1, 5.75f},
    };
    for (const Case& c : cases) {
        g_Preferences.m_timeFormat = c.clock;
        SetZone(c.zone);
        SetMode(c.mode);
        for (int year : {-4000, 2026}) {
            SetUniversal(year, 12, 28, 23, 58);
            EXPECT_EQ(CutTexts(w), std::vector<std::string>{})
                << "clock " << c.clock << ", mode " << c.mode << ", zone " << c.zone << ", year " << year;
        }
    }
}

// A local date and time typed in a zone with summer time is the one shown after it, with
// the offset in force then, across both changes of the offset and in either hemisphere:
// each field is applied as Tab leaves it (nothing else refreshes the panel), or all at
// once by Enter. In the hour a change repeats the pass whose offset is shown
// stays; the hour a change skips reads as the hour after it. The times of day of the menu
// are local times of the day shown, too.
TEST_F(TimePanel, ATypedLocalTimeIsTheOneShownAcrossAChangeOfOffset)
{
    // Santiago: 4 h west, summer time from the first Sunday of September to the first
    // Sunday of April (0 h standard time: 3 September and 2 April 2028, 04:00 UT).
    const TimeZoneRecord santiago{-4.0f, 1, {1995, 4, 0, 1, 0, 0}, {1995, 9, 0, 1, 0, 0}};
    // Berlin: 1 h east, summer time from the last Sunday of March to the last Sunday of
    // October (26 March and 29 October 2028, 01:00 UT).
    const TimeZoneRecord berlin{1.0f, 1, {1995, 3, 0, 5, 2, 0}, {1995, 10, 0, 5, 2, 0}};
    struct Case {
        const char* what;
        const TimeZoneRecord* zone;
        int start[5];                     // universal y m d h mi
        bool tab;                         // each field applied as Tab leaves it, else Enter
        const char* typed[5];             // day, month, year, hour, minute ("" untouched)
        UINT command;                     // a time of day of the menu instead, or 0
        const char* shown[5];             // day, month, year, hour, minute
        const char* offset;
        int universal[5];                 // y m d h mi
    } cases[] = {
        {"Santiago, summer to winter", &santiago, {2028, 1, 1, 3, 0}, true, {"31", "05", "", "", ""}, 0,
         {"31", "05", "2028", "00", "00"}, "-4.0 h", {2028, 5, 31, 4, 0}},
        {"Santiago, winter to summer", &santiago, {2028, 6, 15, 4, 0}, true, {"01", "01", "2026", "", ""}, 0,
         {"01", "01", "2026", "00", "00"}, "-3.0 h", {2026, 1, 1, 3, 0}},
        {"Santiago, the skipped hour", &santiago, {2028, 8, 15, 16, 0}, false, {"03", "09", "", "00", "30"}, 0,
         {"03", "09", "2028", "01", "30"}, "-3.0 h", {2028, 9, 3, 4, 30}},
        {"Santiago, the repeated hour from summer", &santiago, {2028, 3, 15, 15, 0}, false,
         {"02", "04", "", "00", "30"}, 0, {"02", "04", "2028", "00", "30"}, "-3.0 h", {2028, 4, 2, 3, 30}},
        {"Santiago, the repeated hour from winter", &santiago, {2028, 5, 15, 16, 0}, false,
         {"02", "04", "", "00", "30"}, 0, {"02", "04", "2028", "00", "30"}, "-4.0 h", {2028, 4, 2, 4, 30}},
        {"Berlin, winter to summer", &berlin, {2028, 1, 15, 11, 0}, true, {"", "07", "", "", ""}, 0,
         {"15", "07", "2028", "12", "00"}, "+2.0 h", {2028, 7, 15, 10, 0}},
        {"Berlin, summer to winter over midnight", &berlin, {2028, 7, 14, 22, 30}, true, {"", "12", "", "", ""}, 0,
         {"15", "12", "2028", "00", "30"}, "+1.0 h", {2028, 12, 14, 23, 30}},
        {"Berlin, the skipped hour", &berlin, {2028, 3, 1, 11, 0}, false, {"26", "", "", "02", "30"}, 0,
         {"26", "03", "2028", "03", "30"}, "+2.0 h", {2028, 3, 26, 1, 30}},
        {"Berlin, the repeated hour from summer", &berlin, {2028, 10, 15, 10, 0}, false,
         {"29", "", "", "02", "30"}, 0, {"29", "10", "2028", "02", "30"}, "+2.0 h", {2028, 10, 29, 0, 30}},
        {"Berlin, the repeated hour from winter", &berlin, {2028, 11, 15, 11, 0}, false,
         {"29", "10", "", "02", "30"}, 0, {"29", "10", "2028", "02", "30"}, "+1.0 h", {2028, 10, 29, 1, 30}},
        {"Berlin, 06:00 on the morning of the change", &berlin, {2028, 3, 25, 23, 30}, false, {"", "", "", "", ""},
         37683, {"26", "03", "2028", "06", "00"}, "+2.0 h", {2028, 3, 26, 4, 0}},
        {"Santiago, midnight into the day of the change", &santiago, {2028, 9, 2, 16, 0}, false, {"", "", "", "", ""},
         37689, {"03", "09", "2028", "01", "00"}, "-3.0 h", {2028, 9, 3, 4, 0}},
    };
    const int fields[5] = {kDay, kMonth, kYear, kHour, kMinute};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool south = c.zone == &santiago;
        doc->SetPositionValue((south ? -70.67 : 13.40) * M_PI / 180, (south ? -33.45 : 52.52) * M_PI / 180, 0, 0);
        doc->SetTimeZone(2, c.zone);
        SetMode(2);
        SetUniversal(c.start[0], c.start[1], c.start[2], c.start[3], c.start[4]);
        PanelBoxes().clear();
        if (c.command) {
            Command(w, c.command);
        } else {
            for (int i = 0; i < 5; ++i)
                if (*c.typed[i]) {
                    Type(w, fields[i], c.typed[i]);
                    if (c.tab)
                        LeaveField(w, fields[i]);
                }
            if (!c.tab)
                Command(w, IDOK);
        }
        EXPECT_TRUE(PanelBoxes().empty());
        std::vector<std::string> shown, want;
        for (int i = 0; i < 5; ++i) {
            shown.push_back(Text(w, fields[i]));
            want.push_back(c.shown[i]);
        }
        EXPECT_EQ(shown, want);
        EXPECT_EQ(Text(w, kOffset), c.offset);
        const Civil u = Universal();
        EXPECT_EQ((std::vector<int>{u.year, u.month, u.day, u.hour, u.minute}),
                  (std::vector<int>(c.universal, c.universal + 5)));
    }
}
