// The program started in its data tree, with its panels as the user reaches them: typing
// goes into a panel's field with its change notification, menu commands and buttons go
// through the panel window's command routing, message boxes of the panels are recorded.
#pragma once
#include "document/history.h"
#include "framework/calendar.h"
#include "panels/panelmanager.h"
#include "panels/panelservices.h"
#include "panels/panelui.h"
#include "panels/panelwnd.h"
#include "tests/app/view_fixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace paneltest {

inline std::vector<std::string>& PanelBoxes()
{
    static std::vector<std::string> boxes;
    return boxes;
}

class RunningPanels : public viewtest::DataTreeFixture {
protected:
    void Start()
    {
        DocumentState d;
        d.InitNewDocument();
        StartInDataTree("nx_panelsa_", d);
        pm = frame->GetPanelManager();
        ASSERT_NE(pm, nullptr);
        m_savedBox = g_PanelServices.messageBox;
        g_PanelServices.messageBox = [](CWnd*, LPCSTR text, LPCSTR, UINT) {
            PanelBoxes().push_back(text ? text : "");
            return IDOK;
        };
        PanelBoxes().clear();
    }
    void TearDown() override
    {
        if (m_savedBox)
            g_PanelServices.messageBox = m_savedBox;
        DataTreeFixture::TearDown();
    }
    template <class T>
    T* Controller(int index)
    {
        return dynamic_cast<T*>(pm->GetPanelUI(index));
    }
    // Shows a panel that the first start leaves hidden (Track Aim, Control).
    void ShowSection(int index)
    {
        if (!pm->IsSectionShown(index))
            pm->ToggleSection(index);
    }
    // Types a text into a field: the text, then the field's change notification.
    static void Type(PanelWnd* w, int id, const char* text)
    {
        CWnd* field = w->GetControl(id);
        ASSERT_NE(field, nullptr) << id;
        const int32_t tracking = g_PanelEditTracking;
        g_PanelEditTracking = 0;
        field->SetWindowText(text);
        g_PanelEditTracking = tracking;
        w->SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), LPARAM(field->m_hWnd));
    }
    static void LeaveField(PanelWnd* w, int id)
    {
        CWnd* field = w->GetControl(id);
        w->SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), LPARAM(field ? field->m_hWnd : nullptr));
    }
    static std::string Text(PanelWnd* w, int id)
    {
        char buf[128];
        w->GetControlText(id, buf, sizeof buf);
        return buf;
    }
    static bool Visible(PanelWnd* w, int id)
    {
        CWnd* c = w->GetControl(id);
        return c && (c->GetStyle() & WS_VISIBLE);
    }
    static bool Enabled(PanelWnd* w, int id)
    {
        CWnd* c = w->GetControl(id);
        return c && c->IsWindowEnabled();
    }
    // A command (button, menu item or Enter) as the panel window receives it.
    static void Command(PanelWnd* w, UINT id) { w->SendMessage(WM_COMMAND, id); }
    void Refresh() { doc->Refresh(nullptr, 0, nullptr); }
    // Sets the document to a universal time.
    void SetUniversal(double y, double mo, double d, double h = 0, double mi = 0, double s = 0)
    {
        int32_t day;
        double fraction;
        DateToJulianDay(day, fraction, y, mo, d, h, mi, s);
        doc->SetTimeValue(day, fraction, 0);
        Refresh();
    }
    struct Civil {
        int year, month, day, hour, minute;
        double second;
    };
    // The document time as a universal calendar date, to the nearest second (far from
    // today the conversions between ephemeris and universal time differ by some 0.1 ms).
    Civil Universal() const
    {
        int32_t day;
        double fraction, y, mo, d, h, mi, s;
        doc->GetTimeValue(day, fraction);
        JulianDayToDate(day, fraction + 0.5 / 86400, y, mo, d, h, mi, s);
        s = std::floor(s);
        return {int(y), int(mo), int(d), int(h), int(mi), s};
    }

    PanelManager* pm = nullptr;

private:
    int (*m_savedBox)(CWnd*, LPCSTR, LPCSTR, UINT) = nullptr;
};

}  // namespace paneltest
