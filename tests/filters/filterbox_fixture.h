// The running program with the filter box opened through its menu command: a script runs
// once the box is open and must close it (a box left open is cancelled).
#pragma once
#include "filters/filterbox.h"
#include "tests/app/view_fixture.h"
#include "tests/support/after_init.h"

#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace filtertest {

inline std::function<void(CFiltersSheet&)>& Script()
{
    static std::function<void(CFiltersSheet&)> s;
    return s;
}

inline std::string Text(CWnd& w, int id)
{
    char text[64] = {};
    w.GetDlgItemText(id, text, sizeof text);
    return text;
}

// Clicks a check box as the user does: the check flips, then BN_CLICKED; posted notices
// are handled before it returns.
inline void ClickBox(CWnd& w, int id)
{
    w.CheckDlgButton(id, w.IsDlgButtonChecked(id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    w.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(w.GetDlgItem(id)->GetSafeHwnd()));
    NXPumpMessages(2);
}

// Records the message boxes shown while it lives and answers them with `answer`.
class BoxRecorder {
public:
    explicit BoxRecorder(int answer = IDOK)
    {
        Answer() = answer;
        Texts().clear();
        m_old = NXSetMessageBoxTestHook([](LPCSTR text, LPCSTR, UINT) {
            Texts().push_back(text ? text : "");
            return Answer();
        });
    }
    ~BoxRecorder() { NXSetMessageBoxTestHook(m_old); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;
    static std::vector<std::string>& Texts()
    {
        static std::vector<std::string> t;
        return t;
    }
    static int& Answer()
    {
        static int a = IDOK;
        return a;
    }

private:
    NXMessageBoxTestHook m_old;
};

class FilterBoxFixture : public viewtest::DataTreeFixture {
protected:
    void SetUp() override
    {
        DocumentState d;
        d.InitNewDocument();
        StartInDataTree("nx_filterbox_", d);
        SetAfterInit<CFiltersSheet>([](CFiltersSheet* s) { Script()(*s); });
        g_ShowPreview = 1;
    }
    void TearDown() override
    {
        SetAfterInit<CFiltersSheet>(nullptr);
        Script() = nullptr;
        g_ShowPreview = 1;
        DataTreeFixture::TearDown();
    }
    // Opens the box through Display > Filter box; true when the script ran.
    bool Open(std::function<void(CFiltersSheet&)> script)
    {
        bool ran = false;
        Script() = [&ran, script](CFiltersSheet& s) {
            ran = true;
            script(s);
            if (s.GetSafeHwnd() && s.m_nModalResult == -1)
                s.EndDialog(IDCANCEL);
        };
        frame->SendMessage(WM_COMMAND, ID_DISPLAY_FILTER_BOX, 0);
        NXPumpMessages(5);
        return ran;
    }
    // Opens the box on one page; the script gets the page (of type P) once it exists.
    template <class P>
    bool OpenPage(int index, std::function<void(CFiltersSheet&, P&)> script)
    {
        frame->SetFilterPage(int16_t(index));
        bool ran = false;
        const bool opened = Open([&](CFiltersSheet& s) {
            auto* page = dynamic_cast<P*>(s.GetPage(index));
            if (page && page->GetSafeHwnd()) {
                ran = true;
                script(s, *page);
            }
        });
        return opened && ran;
    }
};

}  // namespace filtertest
