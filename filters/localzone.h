// The Set Local Zone dialog: the document's time zone taken from the zone list, whether
// daylight saving applies, and the two switch dates as rules ("From", "To", "Start
// (year)"), shown by the hemisphere of the observer (a southern observer sees the
// later-month rule as "From"). OK writes the document's time-zone record.
#pragma once
#include "document/dialogbases.h"
#include "document/timezone.h"
#include <cstdint>
#include <memory>
#include <vector>

class CNX3Doc;
class CBevelWell;
class CNumberEdit;
class CToggleEdit;
class CChoiceEdit;
class CDropDownField;

// The fields of the dialog, without windows.
struct LocalZoneFields {
    struct Side {
        int month = 0;     // 0-11
        int week = 0;      // 0-4, 4 the last
        int weekday = 0;   // 0 Sunday .. 6
        int day = 1;       // day of the month (calendar form)
        int32_t jd = 0;    // the date in the start year (0 h)
        double fraction = 0;
    };
    float zoneHours = 0;
    int zoneRow = -1;      // row of the zone list, -1 when the zone did not come from it
    int daylight = 0;
    int startYear = 1995;  // made positive
    int bc = 0;
    int form = 0;          // 0 weekday form ("Day of month"), 1 calendar form
    Side from, to;
    // What Load read: the two rules in "From", "To" order and the fields as they first
    // showed them. Store writes of each rule only what was changed since; invalid when the
    // fields did not come from a record.
    struct Read {
        bool valid = false;
        bool fromIsFirst = true;
        bool startFirst = false;   // the system's rules: the start of daylight saving first
        DstRule from{}, to{};
        Side fromShown, toShown;
        int startYear = 0, bc = 0, form = 0;
    } read;

    // From the document's record. "From" is the rule that starts daylight saving: of the
    // system's rules the first, of rules the user gave the one latitude (radians) names.
    void Load(const TimeZoneRecord& zone, double latitude);
    // The dates of both sides in the start year (a date that does not exist runs on into
    // the next month); then the sides show what the calendar made of them, and showing
    // them again changes nothing.
    void Recompute();
    // The calendar year the start year and era stand for (year 0 is 1 BC).
    int HistoricalYear() const;
    // Writes the zone, the daylight flag and the two rules, the rules' hours staying as
    // they are in the record. Of rules that were read, a field the dialog shows is written
    // only when it was changed, and what it cannot show stays as read; the rules keep
    // their order unless a month was changed. Else the earlier month goes first. The
    // system's rules stay the system's: "From" first, the start of daylight saving wherever
    // the observer stands.
    void Store(TimeZoneRecord& zone) const;
};

// Writes the fields into the document as OK does: the record, the daylight flag 2 when the
// document's year lies before the rules' first year, the cached switch instants; then a
// refresh.
void CommitLocalZone(CNX3Doc* doc, const LocalZoneFields& fields);

class CSetLocalZoneDialog : public CPalDialog {
public:
    explicit CSetLocalZoneDialog(CWnd* parent, CNX3Doc* doc);
    ~CSetLocalZoneDialog() override;

    const LocalZoneFields& GetFields() const { return m_fields; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // A dialog on another template with the same zone and rule groups (the Preferences
    // dialog): the fields as given, no document.
    CSetLocalZoneDialog(UINT templateId, CWnd* parent, const LocalZoneFields& fields);

    void BuildFields();
    void ShowRules();
    void ApplyForm(int form);
    void ShowZone();
    void OpenZoneList();
    void TrackRuleMenu(UINT menuId, LPARAM point);
    void TrackFirstPopup(UINT menuId, LPARAM point);
    void SetMonth(bool from, int month);
    void FocusNext(int id, bool back);
    CRect Placeholder(int id);

    // The fields built at run time (the wells and arrows delete themselves).
    template <class T>
    T* Own(T* w)
    {
        m_owned.emplace_back(w);
        return w;
    }
    std::vector<std::unique_ptr<CWnd>> m_owned;
    CNX3Doc* m_pDoc;
    LocalZoneFields m_fields;
    int m_initialising = 0;
    CFont m_bold, m_normal;
    CRect m_zoneWell;
};

// Opens the dialog on the active document (the Time panel's "Time zone").
void OpenSetLocalZoneDialog(CWnd* owner);
