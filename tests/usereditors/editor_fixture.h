// Runs a record editor modally with a script inside it: message boxes and popup menus are
// answered by the test, and what the boxes said is kept.
#pragma once
#include "document/preferences.h"
#include "panels/controls.h"
#include "panels/fieldedits.h"
#include "platform/afx.h"
#include "tests/support/after_init.h"
#include "tests/support/gui_testing.h"
#include "usercat/editors/usereditors.h"

#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace editortest {

inline std::function<void(CUserEditorDialog&)>& Script()
{
    static std::function<void(CUserEditorDialog&)> s;
    return s;
}

inline std::vector<std::string>& Boxes()
{
    static std::vector<std::string> b;
    return b;
}

// The menu a popup showed (item texts, "*" before a checked one) and the command chosen.
inline std::vector<std::string>& PopupItems()
{
    static std::vector<std::string> items;
    return items;
}
inline UINT& PopupAnswer()
{
    static UINT answer = 0;
    return answer;
}

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFormat = g_Preferences.m_dateFormat;
        g_Preferences.m_dateFormat = 1;
        SetAfterInit<CUserEditorDialog>([](CUserEditorDialog* d) {
            if (Script())
                Script()(*d);
            // A script that leaves the editor open would hang the test.
            if (d->m_nModalResult == -1) {
                ADD_FAILURE() << "the editor stayed open";
                d->EndDialog(IDABORT);
            }
        });
        boxHook = NXSetMessageBoxTestHook([](LPCSTR text, LPCSTR, UINT) {
            Boxes().push_back(text ? text : "");
            return IDOK;
        });
        menuHook = NXSetPopupMenuTestHook([](HMENU menu, int, int) {
            PopupItems().clear();
            for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                char text[100] = "";
                GetMenuString(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
                const bool checked = (GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_CHECKED) != 0;
                PopupItems().push_back(std::string(checked ? "*" : "") + text);
            }
            return PopupAnswer();
        });
        Boxes().clear();
        PopupItems().clear();
        PopupAnswer() = 0;
    }
    void TearDown() override
    {
        SetAfterInit<CUserEditorDialog>(nullptr);
        Script() = nullptr;
        NXSetMessageBoxTestHook(boxHook);
        NXSetPopupMenuTestHook(menuHook);
        g_Preferences.m_dateFormat = savedFormat;
    }

    // Builds the editor on the record, runs the script once it is up; DoModal's result.
    template <class Dialog, class Record>
    int Run(Record& record, std::function<void(CUserEditorDialog&)> script)
    {
        Script() = std::move(script);
        // The fonts the user-objects sheet lends its editors.
        CFont bold, normal, sans, symbol;
        bold.CreatePointFont(100, "Arial");
        LOGFONT lf{};
        bold.GetLogFont(&lf);
        lf.lfWeight = FW_BOLD;
        bold.DeleteObject();
        bold.CreateFontIndirect(&lf);
        normal.CreatePointFont(100, "Arial");
        sans.CreatePointFont(80, "MS Sans Serif");
        symbol.CreatePointFont(100, "Symbol");
        UserEditorTools tools;
        tools.boldFont = &bold;
        tools.normalFont = &normal;
        tools.sansFont = &sans;
        tools.symbolFont = &symbol;
        Dialog d(tools, nullptr, &record);
        const int result = int(d.DoModal());
        Script() = nullptr;
        return result;
    }

    static std::string Shown(CUserEditorDialog& d, int id) { return d.FieldText(id); }
    static void Type(CUserEditorDialog& d, int id, const char* text) { d.SetDlgItemText(id, text); }
    static void Enter(CUserEditorDialog& d, int id = 11000) { d.SendMessage(UM_FIELD_ENTER, WPARAM(id), 0); }
    static void Command(CUserEditorDialog& d, UINT id) { d.SendMessage(WM_COMMAND, id, 0); }
    static void Ok(CUserEditorDialog& d) { Command(d, IDOK); }
    static void Cancel(CUserEditorDialog& d) { Command(d, IDCANCEL); }
    // The text of the drop-down or menu choice field that shows menu `menuId`.
    static std::string DropText(CUserEditorDialog& d, int menuId)
    {
        for (CWnd* w = d.GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT))
            if (auto* field = dynamic_cast<CDropDownField*>(w); field && field->GetMenuId() == menuId) {
                CString text;
                field->GetWindowText(text);
                return std::string((LPCSTR)text);
            }
        return "(none)";
    }
    static bool Visible(CUserEditorDialog& d, int id)
    {
        CWnd* w = d.GetDlgItem(id);
        return w && w->IsWindowVisible();
    }
    static int Left(CUserEditorDialog& d, int id)
    {
        CRect r;
        d.GetDlgItem(id)->GetWindowRect(&r);
        return r.left;
    }
    static int Focus()
    {
        HWND h = GetFocus();
        return h ? GetDlgCtrlID(h) : 0;
    }

    int savedFormat = 0;
    NXMessageBoxTestHook boxHook = nullptr;
    NXPopupMenuTestHook menuHook = nullptr;
};

}  // namespace editortest
