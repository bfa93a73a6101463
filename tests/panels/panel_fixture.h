// A panel window on a hidden top-level window, with the program's own layout resources,
// and a parent that records the commands its buttons post.
#pragma once
#include "panels/controls.h"
#include "panels/layout_resource.h"
#include "panels/panelwnd.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace paneltest {

// A top-level window that keeps the commands it receives (id, notification code).
class Recorder : public CWnd {
public:
    struct Command {
        UINT id, code;
        bool checkedWhenHandled;
    };
    std::vector<Command> commands;
    CBevelButton* watched = nullptr;   // its check state is noted when its command arrives
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back({LOWORD(wParam), HIWORD(wParam), watched && watched->GetCheck()});
        return TRUE;
    }
    BOOL Make()
    {
        return CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 300, 400, nullptr, nullptr);
    }
};

inline PanelResourceSet& Resources()
{
    static PanelResourceSet* set = [] {
        auto* s = new PanelResourceSet;
        s->SetResourceId(768);
        EXPECT_EQ(s->Load(), 1);
        return s;
    }();
    return *set;
}

// Children of a window, counted.
inline int ChildCount(CWnd* w)
{
    int n = 0;
    for (HWND c = ::GetWindow(w->m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        ++n;
    return n;
}

// The texts a panel shows that its controls cut, one line each ("id 'text' needs n of m
// pixels"): a field's text, each line of a list field, between the field's margins; a
// label's text within the label; a drop-down's text left of its arrow. Only shown
// controls count.
inline std::vector<std::string> CutTexts(PanelWnd* panel)
{
    std::vector<std::string> cut;
    for (HWND h = ::GetWindow(panel->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        const int id = ::GetDlgCtrlID(h);
        CWnd* c = panel->GetControl(id);
        if (!c || !(c->GetStyle() & WS_VISIBLE))
            continue;
        CString text;
        c->GetWindowText(text);
        if (text.IsEmpty())
            continue;
        CRect client;
        c->GetClientRect(&client);
        CClientDC dc(c);
        auto extent = [&](CFont* font, const CString& s) {
            CFont* old = font ? dc.SelectObject(font) : nullptr;
            const int cx = int(dc.GetTextExtent(s, s.GetLength()).cx);
            if (font)
                dc.SelectObject(old);
            return cx;
        };
        auto check = [&](const CString& s, int needs, int room) {
            if (needs > room)
                cut.push_back(std::to_string(id) + " '" + std::string(LPCSTR(s)) + "' needs " +
                              std::to_string(needs) + " of " + std::to_string(room) + " pixels");
        };
        if (auto* edit = dynamic_cast<CPanelEdit*>(c)) {
            const DWORD margins = DWORD(edit->SendMessage(EM_GETMARGINS));
            const int room = client.Width() - int(HIWORD(margins));
            const std::string all = LPCSTR(text);
            for (size_t start = 0; start <= all.size();) {
                const size_t end = std::min(all.find("\r\n", start), all.size());
                const CString line(all.substr(start, end - start).c_str());
                check(line, int(LOWORD(margins)) + extent(edit->GetFont(), line), room);
                start = end + 2;
            }
        } else if (auto* label = dynamic_cast<CPanelLabel*>(c)) {
            check(text, extent(label->GetLabelFont(), text), client.Width());
        } else if (auto* field = dynamic_cast<CDropDownField*>(c)) {
            check(text, field->WidthFor(text), client.Width());
        }
    }
    return cut;
}

}  // namespace paneltest
