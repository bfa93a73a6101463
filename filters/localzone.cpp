/*
 * Edits a document's time zone and daylight saving rules in a dialog. LocalZoneFields is the
 * model: Load splits a TimeZoneRecord into From and To sides and remembers what it read, Recompute
 * runs the dates through the calendar, and Store writes back only what changed. The dialog fills
 * that model from typed numbers, menus and list choices, and shows it again after each data
 * exchange. OK reads the fields a last time, then CommitLocalZone stores them in a copy of the
 * document's record, hands it over and refreshes the document.
 */
#include "filters/localzone.h"
#include "document/nx3doc.h"
#include "ephemeris/kosmil32.h"
#include "filters/popuplist.h"
#include "panels/controls.h"
#include "panels/fieldedits.h"
#include "platform/doc_menu.h"
#include "res/resids.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Control numbers carry meaning: OnCommand reads the typed values when a control numbered 11000 or
// above reports EN_SETFOCUS, so an edit numbered below that would not trigger it. The drop-down
// arrows all share 10000 and stay outside the rule.
enum : int {
    kTemplate = IDD_LOCAL_ZONE,
    kDaylightBox = 2071, kGroup = 2069, kZoneLabel = 2132, kYearLabel = 2117, kFromLabel = 2133, kToLabel = 2134,
    kZonePlace = 1000, kYearPlace = 1004, kFromPlace = 1001, kToPlace = 1003,
    kYear = 11004, kEra = 11202,
    kFromWeek = 11204, kFromWeekday = 11205, kFromSlash = 11304, kFromMonthW = 11206,
    kFromDay = 11005, kFromMonthC = 11203,
    kToWeek = 11208, kToWeekday = 11209, kToSlash = 11305, kToMonthW = 11210,
    kToDay = 11006, kToMonthC = 11207,
    kZoneText = 11306,
    kDropDown = 10000,
};
// The choice commands form one unbroken run, From weeks at 33228, From weekdays at 33233, From
// months at 33240, To months at 33252, To weeks at 33264 and To weekdays at 33269. Each block ends
// where the next begins, so OnCommand's counts of 5, 7 and 12 must match exactly. kZoneListMenu is
// no menu resource; WindowProc opens the zone list for it.
enum : UINT {
    kEraMenu = IDR_YEAR_ERA, kFromMenu = IDR_DAYLIGHT_FROM_RULE, kToMenu = IDR_DAYLIGHT_TO_RULE, kMonthMenu = IDR_MONTH_WORDS, kWeekMenu = IDR_WEEK_OF_MONTH, kWeekdayMenu = IDR_WEEKDAYS,
    kZoneListMenu = 1,
    kAD = 33166, kBC = 33167, kWeekdayForm = 33210, kCalendarForm = 33211,
    kFromMonth0 = 33240, kFromWeek0 = 33228, kFromDay0 = 33233,
    kToMonth0 = 33252, kToWeek0 = 33264, kToDay0 = 33269,
};

// The two sets lie over each other in the same wells; ApplyForm shows one and hides the other, so
// a new field has to be listed in the set of its form.
const int kWeekdayFields[] = {kFromWeek, kFromWeekday, kFromSlash, kFromMonthW, kToWeek, kToWeekday, kToSlash, kToMonthW};
const int kCalendarFields[] = {kFromDay, kFromMonthC, kToDay, kToMonthC};

int Clamp(int v, int lo, int hi) { return std::min(hi, std::max(lo, v)); }

// The record counts months and weeks from 1, the side from 0, while weekdays count from 0 in both.
// The record's day means a day of the month in form 1 and a weekday otherwise: month 4, week 5,
// day 0 loads as 3, 4 and 0. The other form's members get defaults, so that switching the form
// starts from usable values.
void LoadSide(LocalZoneFields::Side& side, const DstRule& rule, int form)
{
    side.month = Clamp(rule.m_month - 1, 0, 11);
    if (form == 1) {
        side.day = rule.m_day;
        side.week = 0;
        side.weekday = 0;
    } else {
        side.week = Clamp(rule.m_week - 1, 0, 4);
        side.weekday = Clamp(rule.m_day, 0, 6);
        side.day = 1;
    }
}

// The inverse of LoadSide: sides 3, 4 and 0 in form 0 give month 4, week 5, day 0. The hour is not
// set here; Store fills it in afterwards.
void StoreSide(DstRule& rule, const LocalZoneFields::Side& side, int form, int year)
{
    rule.m_calendarDate = int16_t(form);
    rule.m_year = int16_t(year);
    rule.m_month = int16_t(side.month + 1);
    rule.m_week = int16_t(side.week + 1);
    rule.m_day = int16_t(form == 0 ? side.weekday : side.day);
}

}  // namespace

// ---- The fields ----------------------------------------------------------------------

void LocalZoneFields::Load(const TimeZoneRecord& zone, double latitude)
{
    zoneHours = zone.m_zoneHours;
    // No row of the zone list is known, as only the hours are taken from the record. The row is
    // set once the user picks one.
    zoneRow = -1;
    // Flag 2 only says that the cached year lies before the rules: the rules still apply.
    daylight = zone.m_daylightSaving != 0 ? 1 : 0;
    // The sign moves into bc, so the year field shows a plain number: -43 becomes 43 with bc set.
    // Year 0 also counts as BC, and HistoricalYear turns it into -1.
    startYear = std::abs(int(zone.m_first.m_year));
    bc = zone.m_first.m_year < 1 ? 1 : 0;
    form = zone.m_first.m_calendarDate == 1 ? 1 : 0;
    // The record keeps its rules in slots, the dialog as From and To. From is the first slot at
    // northern latitudes and on the equator, the second slot in the south; m_startFirst forces the
    // first slot whatever the latitude.
    const bool north = zone.m_startFirst || latitude >= 0;
    LoadSide(from, north ? zone.m_first : zone.m_second, form);
    LoadSide(to, north ? zone.m_second : zone.m_first, form);
    Recompute();
    // Taken after Recompute on purpose: the shown sides are the dates as the calendar settled
    // them, while read.from and read.to keep the raw rules. Store compares with the former and
    // falls back on the latter, so an untouched field is not mistaken for an edit.
    read.valid = true;
    read.fromIsFirst = north;
    read.startFirst = zone.m_startFirst;
    read.from = north ? zone.m_first : zone.m_second;
    read.to = north ? zone.m_second : zone.m_first;
    read.fromShown = from;
    read.toShown = to;
    read.startYear = startYear;
    read.bc = bc;
    read.form = form;
}

// The signed year for the calendar, from -9999 to 9999 and never 0: 44 with bc set gives -44. The
// clamp also keeps the later cast to int16_t within range.
int LocalZoneFields::HistoricalYear() const
{
    const int y = Clamp(startYear, 0, 9999);
    if (y == 0)
        return -1;   // the dialogs count year 0 as 1 BC
    return bc ? -y : y;
}

namespace {
// One pass of the calendar over both sides.
void RecomputeOnce(LocalZoneFields& f)
{
    // The year is fetched once, before the loop, so both sides of a pass use the same one even
    // though the To side may change it at the end.
    auto &from = f.from, &to = f.to;
    const int year = f.HistoricalYear();
    for (LocalZoneFields::Side* side : {&from, &to}) {
        side->day = Clamp(side->day, 0, 99);
        // When the calendar refuses a date, its day number is zeroed but month, day and year stay
        // as entered, so the user still sees what was typed.
        if (!dj(&side->jd, &side->fraction, int16_t(year), int16_t(side->month + 1), int16_t(side->day))) {
            side->jd = 0;
            side->fraction = 0;
            continue;
        }
        // What the calendar made of it: 31 April shows as 1 May.
        int16_t y = 0, m = 0, d = 0;
        if (!jd(side->jd, side->fraction, &y, &m, &d, nullptr, nullptr, nullptr, nullptr))
            continue;
        side->month = Clamp(m - 1, 0, 11);
        side->day = d;
        if (side == &to) {
            f.bc = y < 0 ? 1 : 0;
            f.startYear = std::abs(int(y));
        }
    }
}
}  // namespace

void LocalZoneFields::Recompute()
{
    // The shown year is the To date's, so a To date carried into another year moves the
    // From date too: again until the fields stay as they are (the third time at most).
    for (int pass = 0; pass < 4; ++pass) {
        // Only what the dialog shows is compared, not the day numbers. If a To date of 32 December
        // 1999 is carried to 1 January 2000, the first pass changes the year, the second computes
        // the From date in 2000, and the loop ends once a pass changes nothing.
        const Side fromBefore = from, toBefore = to;
        const int yearBefore = startYear, bcBefore = bc;
        RecomputeOnce(*this);
        const auto same = [](const Side& a, const Side& b) { return a.month == b.month && a.day == b.day; };
        if (same(from, fromBefore) && same(to, toBefore) && startYear == yearBefore && bc == bcBefore)
            break;
    }
}

// Expects the record's present contents in zone: the hours are taken from it, and members not
// assigned here are left alone. The rules are built as From and To first and only put into slots
// at the end.
void LocalZoneFields::Store(TimeZoneRecord& zone) const
{
    zone.m_daylightSaving = int16_t(daylight);
    zone.m_zoneHours = zoneHours;
    const int year = bc ? -startYear : startYear;
    DstRule fromRule{}, toRule{};
    // With nothing loaded, the months decide the slots: March to October puts From first, October
    // to March puts To first, and equal months put From first.
    bool fromFirst = from.month <= to.month;
    if (!read.valid) {
        StoreSide(fromRule, from, form, year);
        StoreSide(toRule, to, form, year);
    } else {
        // Of each rule, what was changed; the rest as read.
        const bool yearChanged = startYear != read.startYear || bc != read.bc;
        const bool formChanged = form != read.form;
        // Starting from the rule as read keeps values that were only adjusted for display. A
        // stored 31 April shows as 1 May, yet stays 31 April in the record unless the day or month
        // is edited. A change of form rewrites the whole side, because the day then changes its
        // meaning.
        auto side = [&](DstRule& rule, const DstRule& wasRead, const Side& now, const Side& shown) {
            rule = wasRead;
            if (formChanged) {
                StoreSide(rule, now, form, year);
                return;
            }
            if (yearChanged)
                rule.m_year = int16_t(year);
            bool changed = false;
            if (form == 1) {
                // The calendar couples the day and the month: both or neither.
                if (now.month != shown.month || now.day != shown.day) {
                    rule.m_month = int16_t(now.month + 1);
                    rule.m_day = int16_t(now.day);
                    changed = true;
                }
            } else {
                if (now.month != shown.month) {
                    rule.m_month = int16_t(now.month + 1);
                    changed = true;
                }
                if (now.week != shown.week) {
                    rule.m_week = int16_t(now.week + 1);
                    changed = true;
                }
                if (now.weekday != shown.weekday) {
                    rule.m_day = int16_t(now.weekday);
                    changed = true;
                }
            }
            // The form is written only with an edited side. Load treats every value but 1 as the
            // weekday form, so an untouched rule keeps whatever value it had.
            if (changed)
                rule.m_calendarDate = int16_t(form);
        };
        side(fromRule, read.from, from, read.fromShown);
        side(toRule, read.to, to, read.toShown);
        // The slots are kept as read while neither form nor months change. A southern record with
        // To in March and From in October therefore goes back with March first. Moving From to
        // February compares 2 with 3 and puts From into the first slot.
        if (read.startFirst || (!formChanged && from.month == read.fromShown.month && to.month == read.toShown.month))
            fromFirst = read.fromIsFirst;
        else
            fromFirst = fromRule.m_month <= toRule.m_month;
    }
    // The dialog does not show the hours. They belong to the slot, not to the side, so they are
    // saved before the rules are replaced and put back in the same slots even if From and To trade
    // places.
    const int16_t firstHour = zone.m_first.m_hour, secondHour = zone.m_second.m_hour;
    zone.m_first = fromFirst ? fromRule : toRule;
    zone.m_second = fromFirst ? toRule : fromRule;
    zone.m_first.m_hour = firstHour;
    zone.m_second.m_hour = secondHour;
    zone.m_startFirst = read.valid && read.startFirst;
}

// Works on a copy of the document's record, so members that Store does not touch are passed on as
// they were. Without a document nothing happens.
void CommitLocalZone(CNX3Doc* doc, const LocalZoneFields& fields)
{
    if (!doc)
        return;
    TimeZoneRecord zone = doc->m_timeZone;
    fields.Store(zone);
    int32_t day = 0;
    double fraction = 0;
    doc->GetTimeValue(day, fraction);
    int16_t year = 0;
    jd(day, fraction, &year, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Daylight saving is on, but the document's year lies before the first rule's: rules of 1987
    // with a document in 1980 give 2. Load shows 2 as a ticked box again.
    if (zone.m_daylightSaving != 0 && year < zone.m_first.m_year)
        zone.m_daylightSaving = 2;
    doc->SetTimeZone(2, &zone);
    doc->m_timeZone.m_startFirst = zone.m_startFirst;   // given values are taken as the user's
    doc->GetUtcOffset();   // the switch instants of the document's year
    doc->Refresh(nullptr, 0, nullptr);
}

// ---- The dialog ----------------------------------------------------------------------

namespace {
constexpr UINT kButtonSetFocus = 6;   // a button's notification that it took the focus
}

// The fields are loaded before any window exists, so OnInitDialog can simply show them. The
// latitude of the document's position decides which rule appears as From.
CSetLocalZoneDialog::CSetLocalZoneDialog(CWnd* parent, CNX3Doc* doc) : CPalDialog(UINT(kTemplate), parent), m_pDoc(doc)
{
    if (doc) {
        double lon = 0, lat = 0, dist = 0;
        doc->GetPositionValue(lon, lat, dist);
        m_fields.Load(doc->m_timeZone, lat);
    }
}

// Starts from given fields with no document. OK then still closes the dialog, but CommitLocalZone
// returns without storing anything.
CSetLocalZoneDialog::CSetLocalZoneDialog(UINT templateId, CWnd* parent, const LocalZoneFields& fields)
    : CPalDialog(templateId, parent), m_pDoc(nullptr), m_fields(fields)
{
}

CSetLocalZoneDialog::~CSetLocalZoneDialog() = default;

// The control's rectangle in the dialog's client coordinates, which creating child windows needs;
// empty when the template has no such control.
CRect CSetLocalZoneDialog::Placeholder(int id)
{
    CRect r(0, 0, 0, 0);
    if (CWnd* w = GetDlgItem(id)) {
        w->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

BOOL CSetLocalZoneDialog::OnInitDialog()
{
    // While the flag is set, DoDataExchange handles the daylight box only. An exchange during the
    // base class's initialisation would otherwise read zeros from edits that BuildFields has not
    // created yet.
    m_initialising = 1;
    CPalDialog::OnInitDialog();
    m_initialising = 0;
    m_bold.CreatePointFont(100, "Arial bold");
    m_normal.CreatePointFont(80, "MS Sans Serif");
    BuildFields();
    // Must come before ApplyForm, which sets the focus: the focus notification makes OnCommand
    // read the edits, and empty ones would replace the loaded year and days with 0.
    ShowRules();
    ApplyForm(m_fields.form);
    // All children get the normal font first, then the captions and buttons the bold one. Windows
    // does not copy a font set this way, so both are members that last as long as the controls.
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        child->SetFont(&m_normal, FALSE);
    for (int id : {int(kGroup), int(kDaylightBox), int(IDOK), int(IDCANCEL), int(kZoneLabel), int(kFromLabel), int(kToLabel),
                   int(kYearLabel)})
        if (CWnd* w = GetDlgItem(id))
            w->SetFont(&m_bold, FALSE);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->SetFocus();
    // FALSE tells Windows to leave the focus on OK, where it was just set.
    PostAfterInit();
    return FALSE;
}

void CSetLocalZoneDialog::BuildFields()
{
    // One well per placeholder; the fields 4 pixels below its top and 2 above its bottom;
    // the drop-down arrow 18 wide, 2 inside the right edge, 1 below the top.
    auto well = [&](int place, UINT menu) {
        const CRect r = Placeholder(place);
        auto* w = new CBevelWell;
        w->CreatePlain(0xFFFF, this, r.left, r.top, r.Width(), r.Height());
        w->EnableWindow(FALSE);
        auto* drop = new CDropDownField;
        drop->SetMenuId(int(menu));
        drop->Create(kDropDown, this, r.right - 2 - 18, r.top + 1, 18, r.Height() - 2);
        drop->SetFieldFont(&m_normal);
        drop->ShowWindow(SW_SHOW);
        return r;
    };
    // Returns where the next field starts, 2 pixels after this one. In a rule well the week at 5
    // is 30 wide, so the weekday starts at 37, the slash at 64 and the month at 73.
    auto field = [&](CEdit* e, int id, int x, int w, const CRect& r) {
        e->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, CRect(x, r.top + 4, x + w, r.bottom - 2), this,
                  UINT(id));
        return x + w + 2;
    };
    auto text = [&](int id, const char* s, int x, int w, const CRect& r) {
        auto* st = Own(new CStatic);
        st->Create(s, WS_CHILD | WS_VISIBLE, CRect(x, r.top + 4, x + w, r.bottom - 2), this, UINT(id));
        return x + w + 2;
    };
    auto choice = [&](int id, UINT menu, int count, const char* letters, int x, int w, const CRect& r) {
        auto* c = Own(new CChoiceEdit);
        c->SetMenuId(int(menu));
        c->SetHotLetters(count, letters);
        return field(c, id, x, w, r);
    };

    // Kept as a member because OpenZoneList places the list relative to it.
    const CRect zone = m_zoneWell = well(kZonePlace, kZoneListMenu);
    text(kZoneText, "", zone.left + 20, 40, zone);

    const CRect year = well(kYearPlace, kEraMenu);
    auto* y = Own(new CNumberEdit(1));
    int x = field(y, kYear, year.left + 5, 30, year);
    y->SetLimitText(4);
    auto* era = Own(new CToggleEdit);
    era->SetMenuId(int(kEraMenu));
    era->SetHotLetters('A', 'B');
    field(era, kEra, x, 25, year);

    static const char kWeeks[] = "1234L", kDays[] = "SMTWTFS", kMonths[] = "JFMAMJJASOND";
    for (const bool from : {true, false}) {
        const CRect r = well(from ? kFromPlace : kToPlace, from ? kFromMenu : kToMenu);
        x = r.left + 5;
        x = choice(from ? kFromWeek : kToWeek, kWeekMenu, 5, kWeeks, x, 30, r);
        x = choice(from ? kFromWeekday : kToWeekday, kWeekdayMenu, 7, kDays, x, 25, r);
        x = text(from ? kFromSlash : kToSlash, "/", x, 7, r);
        choice(from ? kFromMonthW : kToMonthW, kMonthMenu, 12, kMonths, x, 30, r);
        auto* day = Own(new CNumberEdit(1));
        // Starts again at the left edge, on top of the weekday fields; ApplyForm makes sure that
        // just one set is visible.
        x = field(day, from ? kFromDay : kToDay, r.left + 5, 20, r);
        day->SetLimitText(2);
        choice(from ? kFromMonthC : kToMonthC, kMonthMenu, 12, kMonths, x, 30, r);
    }
}

void CSetLocalZoneDialog::ShowZone()
{
    const float h = m_fields.zoneHours;
    char text[16];
    // The cast drops the fraction towards zero, so -3.5 gives -03:30 and 5.5 gives +05:30. The
    // width of 3 includes the sign.
    std::snprintf(text, sizeof text, "%+03d:%02d", int(h), h != float(int(h)) ? 30 : 0);
    SetDlgItemText(kZoneText, text);
}

void CSetLocalZoneDialog::ShowRules()
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", m_fields.from.day);
    SetDlgItemText(kFromDay, text);
    std::snprintf(text, sizeof text, "%02d", m_fields.to.day);
    SetDlgItemText(kToDay, text);
    std::snprintf(text, sizeof text, "%04d", m_fields.startYear);
    SetDlgItemText(kYear, text);
    if (auto* era = dynamic_cast<CToggleEdit*>(GetDlgItem(kEra)))
        era->SetChoice(m_fields.bc);
    // The month goes to the fields of both forms, hidden ones included, so switching the form
    // needs no refill.
    const struct {
        int id, value;
    } choices[] = {{kFromMonthC, m_fields.from.month}, {kFromMonthW, m_fields.from.month},
                   {kFromWeek, m_fields.from.week},     {kFromWeekday, m_fields.from.weekday},
                   {kToMonthC, m_fields.to.month},     {kToMonthW, m_fields.to.month},
                   {kToWeek, m_fields.to.week},         {kToWeekday, m_fields.to.weekday}};
    for (const auto& c : choices)
        if (auto* e = dynamic_cast<CChoiceEdit*>(GetDlgItem(c.id)))
            e->SetChoice(c.value);
    ShowZone();
}

// Only the box and the numbers are read here. Months, weeks, weekdays and the era reach m_fields
// through notifications and menu commands. In both directions the dates are then recomputed and
// shown, so a typed 31 April turns into 1 May on the spot.
void CSetLocalZoneDialog::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, kDaylightBox, m_fields.daylight);
    if (pDX->m_bSaveAndValidate && !m_initialising) {
        // Any number is taken: the calendar puts impossible dates right.
        m_fields.startYear = int(GetDlgItemInt(kYear, nullptr, FALSE));
        m_fields.from.day = int(GetDlgItemInt(kFromDay, nullptr, FALSE));
        m_fields.to.day = int(GetDlgItemInt(kToDay, nullptr, FALSE));
    }
    if (!m_initialising) {
        m_fields.Recompute();
        ShowRules();
    }
}

void CSetLocalZoneDialog::ApplyForm(int form)
{
    m_fields.form = form;
    for (int id : kWeekdayFields)
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(form == 1 ? SW_HIDE : SW_SHOW);
    for (int id : kCalendarFields)
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(form == 1 ? SW_SHOW : SW_HIDE);
    if (CWnd* w = GetDlgItem(form == 1 ? kFromDay : kFromWeek))
        w->SetFocus();
}

// Does not recompute: a day too large for the new month is carried over at the next data exchange.
void CSetLocalZoneDialog::SetMonth(bool from, int month)
{
    (from ? m_fields.from : m_fields.to).month = Clamp(month, 0, 11);
    const int fields[2] = {from ? kFromMonthC : kToMonthC, from ? kFromMonthW : kToMonthW};
    for (int id : fields)
        if (auto* e = dynamic_cast<CChoiceEdit*>(GetDlgItem(id)))
            e->SetChoice(Clamp(month, 0, 11));
}

// The list opens under the well, right edges aligned, 350 wide and 200 high. Its rows follow the
// string resources in order, so the row sent back with UM_POPUP_LIST_RESULT also serves as the
// index for TimeZoneTable.
void CSetLocalZoneDialog::OpenZoneList()
{
    CRect r = m_zoneWell;
    ClientToScreen(&r);
    r.left = r.right - 350;
    r.top = r.bottom;
    r.bottom = r.bottom + 200;
    auto* list = new CPopupListWnd;
    RECT rect = r;
    if (!list->Create(this, &rect)) {
        delete list;
        return;
    }
    for (int row = 0; row < kTimeZoneRows; ++row) {
        CString s;
        s.LoadString(kFirstTimeZoneString + UINT(row));
        list->AddString(s);
    }
    list->SetCurSel(m_fields.zoneRow);
}

// The tick marks the current form, and the entries at positions 2 and 3 can be used in the weekday
// form only. The choice arrives later as a command in OnCommand.
void CSetLocalZoneDialog::TrackRuleMenu(UINT menuId, LPARAM point)
{
    HMENU menu = NXLoadMenu(menuId);
    if (!menu)
        return;
    if (HMENU popup = GetSubMenu(menu, 0)) {
        const UINT grey = m_fields.form == 1 ? MF_GRAYED : MF_ENABLED;
        EnableMenuItem(popup, 2, MF_BYPOSITION | grey);
        EnableMenuItem(popup, 3, MF_BYPOSITION | grey);
        if (HMENU format = GetSubMenu(popup, 0)) {
            CheckMenuItem(format, kWeekdayForm, MF_BYCOMMAND | (m_fields.form == 0 ? MF_CHECKED : MF_UNCHECKED));
            CheckMenuItem(format, kCalendarForm, MF_BYCOMMAND | (m_fields.form == 1 ? MF_CHECKED : MF_UNCHECKED));
        }
        // The casts to short keep the sign, as screen coordinates are negative on a monitor left
        // of or above the main one.
        TrackPopupMenu(popup, TPM_RIGHTALIGN, short(LOWORD(point)), short(HIWORD(point)), 0, m_hWnd, nullptr);
    }
    DestroyMenu(menu);
}

void CSetLocalZoneDialog::TrackFirstPopup(UINT menuId, LPARAM point)
{
    HMENU menu = NXLoadMenu(menuId);
    if (!menu)
        return;
    if (HMENU popup = GetSubMenu(menu, 0))
        TrackPopupMenu(popup, TPM_RIGHTALIGN, short(LOWORD(point)), short(HIWORD(point)), 0, m_hWnd, nullptr);
    DestroyMenu(menu);
}

// The fields form a ring, year, era, From, To and back to the year, through the fields of the
// current form only. Setting the focus also makes OnCommand take over what was typed.
void CSetLocalZoneDialog::FocusNext(int id, bool back)
{
    const bool cal = m_fields.form == 1;
    int next = 0;
    switch (id) {
    case kYear: next = back ? (cal ? kToMonthC : kToMonthW) : kEra; break;
    case kEra: next = back ? kYear : (cal ? kFromDay : kFromWeek); break;
    case kFromWeek: next = back ? kEra : kFromWeekday; break;
    case kFromWeekday: next = back ? kFromWeek : kFromMonthW; break;
    case kFromMonthW: next = back ? kFromWeekday : kToWeek; break;
    case kToWeek: next = back ? kFromMonthW : kToWeekday; break;
    case kToWeekday: next = back ? kToWeek : kToMonthW; break;
    case kToMonthW: next = back ? kToWeekday : kYear; break;
    case kFromDay: next = back ? kEra : kFromMonthC; break;
    case kFromMonthC: next = back ? kFromDay : kToDay; break;
    case kToDay: next = back ? kFromMonthC : kToMonthC; break;
    case kToMonthC: next = back ? kToDay : kYear; break;
    default: return;
    }
    if (CWnd* w = GetDlgItem(next))
        w->SetFocus();
}

BOOL CSetLocalZoneDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kAD || id == kBC) {
        m_fields.bc = id == kBC ? 1 : 0;
        if (auto* era = dynamic_cast<CToggleEdit*>(GetDlgItem(kEra)))
            era->SetChoice(m_fields.bc);
        return TRUE;
    }
    if (id == kWeekdayForm || id == kCalendarForm) {
        // The two commands are neighbours, so the difference is the form itself: 0 for weekdays, 1
        // for calendar dates.
        ApplyForm(int(id - kWeekdayForm));
        return TRUE;
    }
    if (id >= kFromMonth0 && id < kFromMonth0 + 12) {
        SetMonth(true, int(id - kFromMonth0));
        return TRUE;
    }
    if (id >= kToMonth0 && id < kToMonth0 + 12) {
        SetMonth(false, int(id - kToMonth0));
        return TRUE;
    }
    const struct {
        UINT first;
        int count;
        int LocalZoneFields::Side::*member;
        bool from;
        int field;
    } groups[] = {{kFromWeek0, 5, &LocalZoneFields::Side::week, true, kFromWeek},
                  {kFromDay0, 7, &LocalZoneFields::Side::weekday, true, kFromWeekday},
                  {kToWeek0, 5, &LocalZoneFields::Side::week, false, kToWeek},
                  {kToDay0, 7, &LocalZoneFields::Side::weekday, false, kToWeekday}};
    for (const auto& g : groups)
        if (id >= g.first && id < g.first + UINT(g.count)) {
            // Through a named reference: the compiler takes a conditional expression on the
            // left of .* for a copy, and the choice would go into the copy.
            LocalZoneFields::Side& side = g.from ? m_fields.from : m_fields.to;
            // The offset in the block is the value: 33236 lies 3 past the first From weekday and
            // sets weekday 3.
            side.*g.member = int(id - g.first);
            if (auto* e = dynamic_cast<CChoiceEdit*>(GetDlgItem(g.field)))
                e->SetChoice(int(id - g.first));
            return TRUE;
        }
    // Focus entering a field, the daylight box or OK takes what was typed.
    if ((code == EN_SETFOCUS && id >= 11000) || (code == kButtonSetFocus && (id == kDaylightBox || id == IDOK)))
        UpdateData(TRUE);
    (void)lParam;
    return CPalDialog::OnCommand(wParam, lParam);
}

LRESULT CSetLocalZoneDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case UM_POPUP_MENU:
        if (wParam == kZoneListMenu)
            OpenZoneList();
        else if (wParam == kFromMenu || wParam == kToMenu)
            TrackRuleMenu(UINT(wParam), lParam);
        else
            TrackFirstPopup(UINT(wParam), lParam);
        return 0;
    case UM_POPUP_LIST_RESULT:
        // WPARAM is unsigned, so a negative result arrives as a huge number and is ignored as
        // well.
        if (wParam <= 51) {
            m_fields.zoneRow = int(wParam);
            m_fields.zoneHours = TimeZoneTable(int(wParam));
            UpdateData(FALSE);
        }
        return 0;
    case UM_FIELD_UP:
    case UM_FIELD_DOWN:
        if (int(wParam) == kEra)
            m_fields.bc = message == UM_FIELD_DOWN ? 1 : 0;
        return 0;
    // The control sends its own number and the chosen item. SetMonth updates the month field of
    // the other form too; weeks and weekdays exist in one form and need only the model changed.
    case UM_FIELD_CHOICE: {
        const int item = int(lParam);
        switch (int(wParam)) {
        case kFromMonthC:
        case kFromMonthW: SetMonth(true, item); break;
        case kToMonthC:
        case kToMonthW: SetMonth(false, item); break;
        case kFromWeek: m_fields.from.week = Clamp(item, 0, 4); break;
        case kFromWeekday: m_fields.from.weekday = Clamp(item, 0, 6); break;
        case kToWeek: m_fields.to.week = Clamp(item, 0, 4); break;
        case kToWeekday: m_fields.to.weekday = Clamp(item, 0, 6); break;
        default: break;
        }
        return 0;
    }
    // Enter in a field takes over the typed values and leaves the dialog open.
    case UM_FIELD_ENTER:
        UpdateData(TRUE);
        return 0;
    case UM_FIELD_ESCAPE:
        OnCancel();
        return 0;
    case UM_FIELD_PREV:
    case UM_FIELD_NEXT:
        FocusNext(int(wParam), message == UM_FIELD_PREV);
        return 0;
    default:
        break;
    }
    return CPalDialog::WindowProc(message, wParam, lParam);
}

void CSetLocalZoneDialog::OnOK()
{
    // A failed exchange keeps the dialog open with nothing stored.
    if (!UpdateData(TRUE))
        return;
    CommitLocalZone(m_pDoc, m_fields);
    EndDialog(IDOK);
}

void OpenSetLocalZoneDialog(CWnd* owner)
{
    // The cast gives null both when no document is active and when it is of another kind; neither
    // opens the dialog.
    auto* doc = dynamic_cast<CNX3Doc*>(NXGetActiveDocument());
    if (!doc)
        return;
    CSetLocalZoneDialog dialog(owner, doc);
    dialog.DoModal();
}
