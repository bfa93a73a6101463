/*
 * Shows the document's time in the panel's fields and turns typed or chosen values back into a
 * document time. The document holds ephemeris time as a Julian day and a fraction; ShowTime takes
 * ET_UT off for display, and ApplyFields and StoreUniversal add it again. Typing sets m_edited,
 * and the edit is applied when a field loses the focus or CommitEdits is called.
 * UpdateFromDocument compares the document with the m_shown values and rewrites the fields where
 * they differ. Code that writes fields itself first clears g_PanelEditTracking, or OnFieldChange
 * would take the new text for typing.
 */
#include "panels/timeui.h"
#include "document/nx3doc.h"
#include "document/preferences.h"
#include "ephemeris/kosmil32.h"
#include "framework/calendar.h"
#include "panels/fieldrules.h"
#include "panels/panelmanager.h"
#include "panels/panelservices.h"
#include "panels/panelwnd.h"
#include "res/resids.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

using fieldrules::Correction;

namespace {

constexpr double kSecondsPerDay = 86400.0;
// One minute as a fraction of a day, 1/1440.
constexpr double kOneMinute = 0.0006944444444444445;
// Shown calendar values are read a tenth of a second late, so that a time just moved onto
// a whole minute never shows as the minute before it.
constexpr double kReadAhead = 1e-6;

// ApplyDisplayMode shows and hides kDay to kMinute as one run of ids, separators, era and colon
// included, so these must stay consecutive. kAmPm stands outside that run because it also depends
// on the 12-hour clock.
enum : int {
    kModeCaption = 37632, kTitle = 37635,
    kDay = 37638, kSep1 = 37639, kMonth = 37640, kSep2 = 37641, kYear = 37642, kEra = 37643,
    kHour = 37644, kColon = 37645, kMinute = 37646, kAmPm = 37647,
    kJdDay = 37648, kJdFraction = 37649, kJdPoint = 37650,
    kOffsetLabel = 39376,
};

// Calendar of a Julian date (whatever its fraction) as the panel shows it.
struct Civil {
    // The year is as jd gives it and may be zero or negative; ShowTime turns such years into B.C.
    // figures.
    int16_t year = 1, month = 1, day = 1, hour = 0, minute = 0;
    double second = 0;
};
Civil CivilOf(int32_t d, double f)
{
    Civil c;
    double dayFraction = 0;
    jd(d, f, &c.year, &c.month, &c.day, &dayFraction, &c.hour, &c.minute, &c.second);
    return c;
}

// Julian date of 0 h universal time of a civil date plus some hours (any number).
bool JulianOf(long year, long month, long day, double hours, int32_t& d, double& f)
{
    // Year 0 is refused, as the historical count has none, and the limits are those of the int16_t
    // that dj is given.
    if (year == 0 || year < -32768 || year > 32767)
        return false;
    // Starts from the first of the month, with the month held to 1 to 12; the day is added
    // afterwards, so a day past the month's end runs on into the next month.
    if (!dj(&d, &f, int16_t(year), int16_t(std::clamp(month, 1L, 12L)), 1, 0, 0, 0.0))
        return false;
    // Day 3 at 18 h adds 2.75 days to the first of the month. Hours of 24 or more are allowed,
    // which OnTimeOfDay uses for midnight.
    f += double(day - 1) + hours / 24.0;
    adjust_JD(&d, &f);
    return true;
}

// The four digits of a Julian day fraction, truncated; the hair added keeps 10:30 (0.9375)
// from reading 0.9374 after the way through ephemeris time and back.
int JulianDigits(double f) { return int(f * 10000 + 1e-7); }

// Turns universal into ephemeris time in place. ET_UT is in seconds, hence the division.
void AddEtMinusUt(int32_t& d, double& f)
{
    f += ET_UT(d, f) / kSecondsPerDay;
    adjust_JD(&d, &f);
}

}  // namespace

// Each range goes to one handler that works out the choice by subtracting from the command id, so
// ids within a range must keep their order and leave no gaps.
BEGIN_MESSAGE_MAP(NXTimeUI, PanelUI)
    ON_COMMAND_RANGE(37653, 37655, OnDisplayMode)
    ON_COMMAND_RANGE(37657, 37658, OnAdBc)
    ON_COMMAND_RANGE(37659, 37679, OnDayJump)
    ON_COMMAND_RANGE(37682, 37689, OnTimeOfDay)
    ON_COMMAND_RANGE(38821, 38822, OnAmPm)
    ON_COMMAND(38823, OnSystemTime)
    ON_COMMAND(38824, OnTimeZone)
    ON_CONTROL_RANGE(EN_CHANGE, 37638, 37652, OnFieldChange)
    ON_CONTROL_RANGE(EN_KILLFOCUS, 37638, 37652, OnFieldKillFocus)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_UPDATE_COMMAND_UI_RANGE(37657, 37681, OnUpdateTimeCommands)
    ON_UPDATE_COMMAND_UI_RANGE(38823, 38824, OnUpdateTimeCommands)
    ON_UPDATE_COMMAND_UI_RANGE(37682, 37689, OnUpdateTimeOfDay)
    ON_UPDATE_COMMAND_UI_RANGE(37653, 37655, OnUpdateDisplayMode)
END_MESSAGE_MAP()

bool NXTimeUI::OnEarthSurface() const
{
    // Both parts are needed: m_onEarth, which UpdateFromDocument sets from the position's owner,
    // and position type 0. Local time is offered only when this holds.
    return m_onEarth == 1 && m_pDocument && m_pDocument->GetPositionType() == 0;
}

long NXTimeUI::FieldNumber(int id) const { return fieldrules::ReadNumber(GetFieldText(id).c_str()); }

void NXTimeUI::BuildControls()
{
    if (!m_pWnd)
        return;
    m_pWnd->SizeToLayout(2);
    m_pWnd->BuildControls(2);
    // Made to differ from the preference on purpose: LayoutDateFields returns early when they are
    // equal, and the new controls would stay unplaced.
    m_dateOrder = int16_t(g_Preferences.m_dateFormat + 1);
    LayoutDateFields();
    m_shownUtcOffset = -1000.0f;   // the label was made anew, empty
    // Without a document the panel is laid out for universal time, and ShowTime then leaves the
    // fields alone.
    const int mode = m_pDocument ? m_pDocument->GetTimeDisplayMode() : 1;
    ShowUtcOffset(mode);
    ApplyDisplayMode(mode);
    ShowTime(mode);
    m_displayMode = mode;
}

void NXTimeUI::PrepareMenu(UINT menuId, CMenu* menu)
{
    // The first item of menu 770 is available only with the 12-hour clock, which ApplyDisplayMode
    // turns on in local mode alone.
    if (menuId == 770 && menu)
        menu->EnableMenuItem(0, MF_BYPOSITION | (m_twelveHour == 1 ? MF_ENABLED : MF_GRAYED));
}

void NXTimeUI::UpdateFromDocument()
{
    if (!IsReady())
        return;
    // The old value is put back at the end instead of a plain 1, so that a caller that had
    // tracking off keeps it off.
    const int32_t tracking = g_PanelEditTracking;
    g_PanelEditTracking = 0;
    LayoutDateFields();
    int32_t type, index;
    m_pDocument->GetPositionOwner(type, index);
    m_onEarth = IsEarth(type, index) ? 1 : 0;
    int mode = m_pDocument->GetTimeDisplayMode();
    // Local time has no meaning away from the Earth's surface: mode 2 is remembered, and the
    // document is switched to universal time.
    if (!OnEarthSurface() && mode != 0 && mode != 1) {
        m_localModeAway = int16_t(mode);
        mode = 1;
        m_pDocument->SetTimeDisplayMode(1);
    } else if (OnEarthSurface() && m_localModeAway) {
        // The local mode returns only if universal time is still in use. If the mode is now
        // Julian, that choice stands and the remembered mode is just dropped.
        if (mode == 1) {
            mode = m_localModeAway;
            m_pDocument->SetTimeDisplayMode(int16_t(mode));
        }
        m_localModeAway = 0;
    }
    const int twelve = g_Preferences.m_timeFormat == 1 ? 1 : 0;
    bool show = false;
    if (mode != m_displayMode) {
        ApplyDisplayMode(mode);
        show = true;
    } else if (mode == 2 && twelve != m_twelveHour) {
        // The 12-hour preference affects local time only, so a change of it is ignored in the
        // other modes.
        ApplyDisplayMode(mode);
        show = true;
    }
    int32_t d;
    double f;
    m_pDocument->GetTimeValue(d, f);
    // The comparison is exact, as any change of the stored time must reach the fields. In local
    // mode a new UTC offset alters the figures even when the time itself stands still.
    if (d != m_shownJd || f != m_shownFraction)
        show = true;
    else if (mode == 2 && m_pDocument->GetUtcOffset() != m_shownUtcOffset)
        show = true;
    if (show)
        ShowTime(mode);
    // Must follow the comparison above, since it overwrites m_shownUtcOffset; called earlier, it
    // would hide a change of offset from that test.
    ShowUtcOffset(mode);
    m_displayMode = mode;
    g_PanelEditTracking = tracking;
}

void NXTimeUI::LayoutDateFields()
{
    if (!m_pWnd || g_Preferences.m_dateFormat == m_dateOrder)
        return;
    // A preference outside 0 to 2 is laid out as format 0. The raw value is what gets remembered,
    // so the early return above still works for it.
    const int format = g_Preferences.m_dateFormat >= 0 && g_Preferences.m_dateFormat <= 2 ? g_Preferences.m_dateFormat : 0;
    m_dateOrder = g_Preferences.m_dateFormat;
    // One row for each date format: month first, day first, year first. Each pair is a control id
    // and its x position, and the order within a row is also the Tab order.
    static const int kPlacement[3][5][2] = {
        {{kMonth, 8}, {kSep2, 22}, {kDay, 28}, {kSep1, 42}, {kYear, 48}},
        {{kDay, 8}, {kSep1, 22}, {kMonth, 28}, {kSep2, 42}, {kYear, 48}},
        {{kYear, 7}, {kSep1, 34}, {kMonth, 40}, {kSep2, 54}, {kDay, 60}},
    };
    // The control the date fields follow in Tab order. If it is missing, the first field found
    // keeps its place in the order and the rest line up behind that one.
    CWnd* previous = m_pWnd->GetControl(37634);
    for (const auto& [id, x] : kPlacement[format]) {
        CWnd* c = m_pWnd->GetControl(id);
        if (!c)
            continue;
        // Each behind the one before it, so that Tab walks them in reading order.
        c->SetWindowPos(previous, x, 23, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | (previous ? 0 : SWP_NOZORDER));
        previous = c;
    }
    m_pWnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void NXTimeUI::ApplyDisplayMode(int mode)
{
    if (!m_pWnd)
        return;
    CString caption, current;
    caption.LoadString(mode == 0 ? IDS_TIME_JULIAN_DATE : mode == 1 ? IDS_TIME_UNIVERSAL : IDS_TIME_LOCAL);
    m_pWnd->GetControlString(kModeCaption, current);
    if (caption != current)
        m_pWnd->SetControlText(kModeCaption, caption);
    // Only local time uses the 12-hour clock. This must be set before the kAmPm field is shown or
    // hidden below.
    m_twelveHour = mode == 2 && g_Preferences.m_timeFormat == 1 ? 1 : 0;
    const bool julian = mode == 0;
    for (int id : {kJdDay, kJdFraction, kJdPoint})
        m_pWnd->ShowControl(id, julian);
    for (int id = kDay; id <= kMinute; ++id)
        m_pWnd->ShowControl(id, !julian);
    m_pWnd->ShowControl(kAmPm, !julian && m_twelveHour == 1);
}

void NXTimeUI::ShowTime(int mode)
{
    if (!IsReady())
        return;
    // Keeps the document's time unrounded, because UpdateFromDocument compares it exactly with the
    // document's next value.
    m_pDocument->GetTimeValue(m_shownJd, m_shownFraction);
    int32_t d = m_shownJd;
    double f = m_shownFraction - ET_UT(d, m_shownFraction) / kSecondsPerDay;
    adjust_JD(&d, &f);
    // The seconds decide the rounding, in Julian mode too. At 10:29:45 the 45 s come off and a
    // minute goes on, giving 10:30:00; at 10:29:20 the time is left alone and the fields show
    // 10:29.
    const Civil exact = CivilOf(d, f);
    if (exact.second >= 30 - 1e-4) {
        // Half a minute or more shows as the next whole minute (a tenth of a millisecond
        // short of it counts: the time went through ephemeris time and back).
        f = f - exact.second / kSecondsPerDay + kOneMinute;
        adjust_JD(&d, &f);
    }
    // A fraction a hair short of a whole day (noon, after the way through ephemeris time
    // and back) is the next day's 0: the Julian fraction's four digits would read 10000.
    if (JulianDigits(f) >= 10000) {
        ++d;
        f = 0;
    }
    // The rounded universal time, kept for ReadJulianFields to use in place of a field left empty.
    m_shownUtJd = d;
    m_shownUtFraction = f;
    char buf[32];
    if (mode == 0) {
        std::snprintf(buf, sizeof buf, "%07ld", long(d));
        m_pWnd->SetControlText(kJdDay, buf);
        std::snprintf(buf, sizeof buf, "%04d", JulianDigits(f));
        m_pWnd->SetControlText(kJdFraction, buf);
        return;
    }
    if (mode == 2)
        f += m_pDocument->GetUtcOffset() / 24.0;   // jd takes the fraction as it is
    Civil c = CivilOf(d, f + kReadAhead);
    int hour = c.hour;
    if (m_twelveHour == 1) {
        // Hour 0 becomes 12 AM, 12 becomes 12 PM and 15 becomes 3 PM.
        const bool pm = hour >= 12;
        hour = hour % 12 == 0 ? 12 : hour % 12;
        m_pWnd->ScrollListField(kAmPm, pm ? 1 : 0);
    }
    std::snprintf(buf, sizeof buf, "%02d", hour);
    m_pWnd->SetControlText(kHour, buf);
    std::snprintf(buf, sizeof buf, "%02d", int(c.minute));
    m_pWnd->SetControlText(kMinute, buf);
    const bool bc = c.year <= 0;
    const int year = bc ? (c.year == 0 ? 1 : -c.year) : c.year;
    m_pWnd->ScrollListField(kEra, bc ? 1 : 0);
    std::snprintf(buf, sizeof buf, "%d", year);
    m_pWnd->SetControlText(kYear, buf);
    std::snprintf(buf, sizeof buf, "%02d", int(c.month));
    m_pWnd->SetControlText(kMonth, buf);
    std::snprintf(buf, sizeof buf, "%02d", int(c.day));
    m_pWnd->SetControlText(kDay, buf);
    // Kept in the form the fields show, with the hour on the 12-hour clock if that is on and the
    // year without sign. ReadCalendarFields puts them in place of empty fields and applies era and
    // AM/PM afterwards.
    m_shownMinute = c.minute;
    m_shownHour = int16_t(hour);
    m_shownDay = c.day;
    m_shownMonth = c.month;
    m_shownYear = int16_t(year);
}

void NXTimeUI::ShowUtcOffset(int mode)
{
    if (!m_pWnd)
        return;
    if (mode != 2 || !m_pDocument) {
        if (CWnd* label = m_pWnd->GetControl(kOffsetLabel))
            if (label->IsWindowVisible())
                label->ShowWindow(SW_HIDE);
        // A value no real offset has, so that the next call in local mode sees a change, writes
        // the label and shows it again.
        m_shownUtcOffset = -1000.0f;
        return;
    }
    const float offset = m_pDocument->GetUtcOffset();
    if (offset == m_shownUtcOffset)
        return;
    m_shownUtcOffset = offset;
    CString h;
    h.LoadString(IDS_UNIT_H);
    char buf[48];
    // The sign is written apart from the figure, which is why the absolute value is printed: -3.5
    // gives "-3.5" and the unit, and 0 has no sign.
    std::snprintf(buf, sizeof buf, "%s%.1f %s", offset > 0 ? "+" : offset < 0 ? "-" : "", std::fabs(double(offset)),
                  (LPCSTR)h);
    m_pWnd->SetControlText(kOffsetLabel, buf);
    m_pWnd->ShowControl(kOffsetLabel, TRUE);
}

bool NXTimeUI::ValidateField(int id, std::string& entered, std::string& corrected)
{
    entered = GetFieldText(id);
    // An empty field counts as valid; the readers put the last shown value in its place.
    if (entered.empty())
        return true;
    const long v = fieldrules::ReadNumber(entered.c_str());
    Correction c;
    switch (id) {
    case kDay:
        // The day's limit depends on the month and year now in their fields.
        c = fieldrules::CheckDay(v, FieldNumber(kMonth), FieldNumber(kYear));
        break;
    case kMonth: {
        c = fieldrules::CheckMonth(v);
        // A day beyond the corrected month's end follows it without a message.
        const long month = c.valid ? v : c.value;
        const std::string dayText = GetFieldText(kDay);
        // With 31 in the day field and month 4 typed, the day field is rewritten as 30. Checking
        // the month can therefore change another field.
        const int days = fieldrules::SafeDaysInMonth(FieldNumber(kYear), month);
        if (!dayText.empty() && fieldrules::ReadNumber(dayText.c_str()) > days) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%d", days);
            const int32_t tracking = g_PanelEditTracking;
            g_PanelEditTracking = 0;
            m_pWnd->SetControlText(kDay, buf);
            g_PanelEditTracking = tracking;
        }
        break;
    }
    case kYear: {
        // The era gives the year its sign before the check, so that the earliest year can be
        // compared with it. Without a manager the limit is -4713.
        const long year = m_pWnd->GetListFieldLine(kEra) == 1 ? -v : v;
        c = fieldrules::CheckYear(year, m_pManager ? m_pManager->GetEarliestYear() : -4713);
        break;
    }
    case kHour:
        c = fieldrules::CheckHour(v, m_twelveHour == 1);
        break;
    case kMinute:
        c = fieldrules::CheckMinute(v);
        break;
    default:
        return true;
    }
    if (c.valid)
        return true;
    corrected = std::to_string(c.value);
    return false;
}

void NXTimeUI::ReadJulianFields(int32_t& day, double& fraction)
{
    const std::string d = GetFieldText(kJdDay), f = GetFieldText(kJdFraction);
    // An empty field stands for the value last shown. For the fraction that is the full one, not
    // just its four digits.
    day = d.empty() ? m_shownUtJd : int32_t(fieldrules::ReadNumber(d.c_str()));
    fraction = f.empty() ? m_shownUtFraction : fieldrules::JulianFraction(f.c_str());
}

void NXTimeUI::ReadCalendarFields(int report, long& year, long& month, long& day, double& hour, long& minute)
{
    // The minute is checked with the others: a minute of 75 never reaches the document as
    // an hour and a quarter.
    static const int kChecked[] = {kDay, kMonth, kYear, kHour, kMinute};
    std::string held[5];
    bool isHeld[5] = {};
    // With report set, a wrong value goes to ReportBadValue together with its correction.
    // Otherwise the correction is held here and used without touching the field.
    for (int i = 0; i < 5; ++i) {
        std::string entered, corrected;
        if (ValidateField(kChecked[i], entered, corrected))
            continue;
        if (report)
            ReportBadValue(entered.c_str(), corrected.c_str(), kChecked[i]);
        else {
            held[i] = corrected;
            isHeld[i] = true;
        }
    }
    // A held correction comes first, then the field's text, then the value last shown if the field
    // is empty.
    auto read = [&](int i, long shown) {
        const std::string text = isHeld[i] ? held[i] : GetFieldText(kChecked[i]);
        return text.empty() ? shown : fieldrules::ReadNumber(text.c_str());
    };
    // Read only after all the checks, because the check of the month may have shortened the day in
    // its field.
    day = read(0, m_shownDay);
    month = read(1, m_shownMonth);
    year = read(2, m_shownYear);
    long h = read(3, m_shownHour);
    minute = read(4, m_shownMinute);
    if (m_pWnd->GetListFieldLine(kEra) == 1)
        year = -year;
    // 12 counts as 0 before the PM half is added: 12 AM gives 0, 12 PM gives 12 and 3 PM gives 15.
    if (m_twelveHour == 1) {
        if (h == 12)
            h = 0;
        if (m_pWnd->GetListFieldLine(kAmPm) == 1)
            h += 12;
    }
    hour = double(h);
}

void NXTimeUI::LocalToUniversal(int32_t& d, double& f)
{
    // The offset in force at a universal time, read at the ephemeris time the document
    // would hold then, as the shown local time reads it.
    auto offsetAt = [this](int32_t day, double fraction) {
        // Day and fraction are copies here, so trying an offset leaves the caller's time
        // unchanged.
        AddEtMinusUt(day, fraction);
        return double(m_pDocument->GetUtcOffsetAt(day, fraction));
    };
    auto fits = [&](double offset) {
        // An offset fits if it is in force at the universal time it leads to: local 12:00 at +2 is
        // 10:00 universal, and fits if the offset at 10:00 is +2.
        return std::fabs(offsetAt(d, f - offset / 24.0) - offset) < 1e-6;
    };
    // The offsets a day before and a day after the typed time are the two that a change
    // of offset near it can give; the one shown is the document's now.
    const double before = offsetAt(d, f - 1.0), shown = m_pDocument->GetUtcOffset();
    // When clocks go back from +2 to +1 at 01:00 universal, 02:30 fits both as 00:30 and as 01:30;
    // the shown offset decides, else the earlier one. When they go forward from +1 to +2 at that
    // time, 02:30 fits neither, and +1 makes it 01:30 universal, shown as 03:30.
    double offset = before;
    if (shown != before && fits(shown))
        offset = shown;   // the hour a change of offset repeats, in the pass that is shown
    else if (!fits(before)) {
        // Reached when the typed time lies past a change: at 10:00 on the day clocks go from +1 to
        // +2, +1 no longer fits and +2 does.
        const double after = offsetAt(d, f + 1.0);
        if (fits(after))
            offset = after;
        // Else the hour a change skips: it is read with the offset before the change, and
        // so shows as the hour the clocks were put forward to.
    }
    f -= offset / 24.0;
    adjust_JD(&d, &f);
}

void NXTimeUI::ApplyFields(int report)
{
    // Fields nobody edited are not read back. They show whole minutes, so reading them would cost
    // the document its seconds.
    if (m_edited != 1 || !IsReady())
        return;
    int32_t d = 0;
    double f = 0;
    if (m_displayMode == 0) {
        ReadJulianFields(d, f);
    } else {
        long year, month, day, minute;
        double hour;
        ReadCalendarFields(report, year, month, day, hour, minute);
        // Hours and minutes go in as one figure, 10:30 as 10.5. If the date is refused, the
        // document stays as it was and m_edited stays set.
        if (!JulianOf(year, month, day, hour + minute / 60.0, d, f))
            return;
        // Julian and universal fields already hold universal time, so only local time needs its
        // offset taken off.
        if (m_displayMode == 2)
            LocalToUniversal(d, f);
    }
    AddEtMinusUt(d, f);
    m_pDocument->SetTimeValue(d, f, report);
    m_pDocument->RecomputeState();
    m_edited = 0;
}

void NXTimeUI::StoreUniversal(int32_t d, double f)
{
    AddEtMinusUt(d, f);
    m_pDocument->SetTimeValue(d, f, 1);
    m_pDocument->Refresh(nullptr, 0, nullptr);
}

void NXTimeUI::OnDisplayMode(UINT id)
{
    if (!IsReady())
        return;
    // The ids run against the modes: 37653 is local (2), 37654 universal (1) and 37655 Julian (0).
    m_pDocument->SetTimeDisplayMode(int16_t(37655 - int(id)));
    // A mode chosen by hand overrides the one remembered on leaving the Earth's surface.
    m_localModeAway = 0;
    UpdateFromDocument();
}

void NXTimeUI::OnAdBc(UINT id)
{
    if (!IsReady())
        return;
    const int line = int(id) - 37657;
    if (m_pWnd->GetListFieldLine(kEra) == line)
        return;
    m_pWnd->ScrollListField(kEra, line);
    // Set by hand, since ApplyFields returns at once unless m_edited is 1.
    m_edited = 1;
    OnOK();
}

void NXTimeUI::OnAmPm(UINT id)
{
    if (!IsReady())
        return;
    m_pWnd->ScrollListField(kAmPm, int(id) - 38821);
    m_edited = 1;
    OnOK();
}

void NXTimeUI::OnDayJump(UINT id)
{
    if (!IsReady())
        return;
    int32_t d;
    double f;
    m_pDocument->GetTimeValue(d, f);
    if (id == 37677) {
        // Universal Julian date 0.0.
        StoreUniversal(0, 0.0);
        return;
    }
    // Fixed dates: 1 January of year 1 at 0 h, and 31 December 9999 at 12 h.
    if (id == 37678 || id == 37679) {
        int32_t day;
        double fraction;
        if (id == 37678)
            DateToJulianDay(day, fraction, 1, 1, 1, 0, 0, 0);
        else
            DateToJulianDay(day, fraction, 9999, 12, 31, 12, 0, 0);
        m_pDocument->SetTimeValue(day, fraction, 1);
        m_pDocument->Refresh(nullptr, 0, nullptr);
        return;
    }
    double year, month, dayOfMonth, hour, minute, second;
    JulianDayToDate(d, f, year, month, dayOfMonth, hour, minute, second);
    const int n = int(id);
    if (n >= 37659 && n <= 37665) {
        // The ids run from three days back to three days on, with 37662 as no change. The hour,
        // minute and second are kept.
        dayOfMonth += n - 37662;
    } else if (n >= 37666 && n <= 37676) {
        // Historical years have no year 0: count through it as if it were there.
        double astronomical = year < 0 ? year + 1 : year;
        // Five years either way, with 37671 as no change. Five back from year 2 gives -3 in this
        // count, which is year -4, or 4 B.C., once the missing year 0 is left out again.
        astronomical += n - 37671;
        year = astronomical <= 0 ? astronomical - 1 : astronomical;
    } else {
        return;
    }
    int32_t day;
    double fraction;
    DateToJulianDay(day, fraction, year, month, dayOfMonth, hour, minute, second);
    m_pDocument->SetTimeValue(day, fraction, 1);
    m_pDocument->Refresh(nullptr, 0, nullptr);
}

void NXTimeUI::OnTimeOfDay(UINT id)
{
    if (!IsReady())
        return;
    int32_t d;
    double f;
    m_pDocument->GetTimeValue(d, f);
    const double offsetDays = m_pDocument->GetUtcOffset() / 24.0;
    // The local date now shown is needed first, since the chosen hour belongs to that day and not
    // to the universal one.
    f = f - ET_UT(d, f) / kSecondsPerDay + offsetDays;
    adjust_JD(&d, &f);
    const Civil local = CivilOf(d, f + kReadAhead);
    const double hour = 3.0 * (int(id) - 37681);   // 3 ... 24; Midnight is 0 h of the next day
    int32_t day;
    double fraction;
    if (!JulianOf(local.year, local.month, local.day, hour, day, fraction))
        return;
    // The offset is looked up again for the new hour, as a change of offset may lie between it and
    // the present time.
    LocalToUniversal(day, fraction);
    StoreUniversal(day, fraction);
}

void NXTimeUI::OnSystemTime()
{
    if (!IsReady())
        return;
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    int32_t d;
    double f;
    // The tm fields count years from 1900 and months from 0, hence the additions.
    DateToJulianDay(d, f, utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    m_pDocument->SetTimeValue(d, f, 1);
    m_pDocument->Refresh(nullptr, 0, nullptr);
}

void NXTimeUI::OnTimeZone()
{
    CWnd* main = AfxGetMainWnd();
    HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    // The dialog is an optional hook; without one the cursor just changes and is put back.
    if (g_PanelServices.timeZoneDialog)
        g_PanelServices.timeZoneDialog(main);
    ::SetCursor(old);
}

void NXTimeUI::OnFieldChange(UINT id)
{
    if (!g_PanelEditTracking || !IsReady())
        return;
    // Marks an edit as waiting, so that the next loss of focus applies it.
    g_PanelEditsCommitted = 0;
    m_edited = 1;
    // The minute is checked at each change, while the other fields wait until the edit is applied.
    if (int(id) == kMinute) {
        std::string entered, corrected;
        if (!ValidateField(kMinute, entered, corrected))
            ReportBadValue(entered.c_str(), corrected.c_str(), kMinute);
    }
}

void NXTimeUI::OnFieldKillFocus(UINT)
{
    if (g_PanelEditsCommitted == 1)
        return;
    // Set before the edit is applied, so that another loss of focus in the meantime returns at
    // once.
    g_PanelEditsCommitted = 1;
    const int32_t tracking = g_PanelEditTracking;
    g_PanelEditTracking = 0;
    // Corrections are made without messages here, and ShowTime then replaces the typed text with
    // the time the document holds.
    ApplyFields(0);
    ShowTime(m_displayMode);
    // The local time shown is read with the offset at the time now set: so is its label.
    ShowUtcOffset(m_displayMode);
    g_PanelEditTracking = tracking;
}

void NXTimeUI::OnCancel() { UpdateFromDocument(); }

void NXTimeUI::OnUpdateTimeCommands(CCmdUI* ui)
{
    const UINT id = ui->m_nID;
    // A Julian date has no era, so the A.D. and B.C. commands are off in that mode. The time zone
    // matters only on the Earth's surface.
    if (id == 37657 || id == 37658)
        ui->Enable(m_displayMode != 0);
    else if (id == 38824)
        ui->Enable(OnEarthSurface());
    else
        ui->Enable(TRUE);
}

// The hours offered are local ones, so they are available in local mode alone.
void NXTimeUI::OnUpdateTimeOfDay(CCmdUI* ui) { ui->Enable(m_displayMode == 2); }

void NXTimeUI::OnUpdateDisplayMode(CCmdUI* ui)
{
    // The same reckoning from id to mode as in OnDisplayMode; the two must change together.
    const int mode = 37655 - int(ui->m_nID);
    ui->SetCheck(mode == m_displayMode);
    if (ui->m_nID == 37653)
        ui->Enable(OnEarthSurface());
}

void NXTimeUI::FormatTime(CString& time, CString& date, int mode)
{
    if (!m_pWnd || (mode != 1 && mode != 2))
        return;
    int32_t d;
    double f;
    double offset = 0;
    if (m_pDocument) {
        m_pDocument->GetTimeValue(d, f);
        if (mode == 2)
            offset = m_pDocument->GetUtcOffset();
    } else {
        // Without a document the computer's local clock is used for either mode, and the offset
        // stays 0 because that time is already local.
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        DateToJulianDay(d, f, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec);
    }
    f += offset / 24.0;
    double year, month, day, hour, minute, second;
    JulianDayToDate(d, f, year, month, day, hour, minute, second);
    time.Format("%02d:%02d", int(hour), int(minute));
    CString era;
    // The same year reckoning as in ShowTime: 0 becomes 1 B.C., and negative years lose their
    // sign.
    const bool bc = year <= 0;
    era.LoadString(bc ? IDS_PANEL_ERA_BC : IDS_PANEL_ERA_AD);
    const int shownYear = bc ? (year == 0 ? 1 : int(-year)) : int(year);
    date.Format("%02d/%02d/%d%s", int(day), int(month), shownYear, (LPCSTR)era);
}
