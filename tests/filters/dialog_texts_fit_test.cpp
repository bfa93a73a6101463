// The texts of the dialogs are shown whole: every button, check box, radio button, group
// box and text of every dialog template holds its text in the font the program draws it
// in, at the size the template gives it (a narrower box cuts the text's end: "Zero
// meridia"); and the filter box's pages, opened as the program opens them, with the
// bold and small fonts their pages give some of their controls.
#include "filters/filterbox.h"
#include "filters/vertsheet.h"
#include "platform/core_dlgtemplate.h"
#include "tests/filters/filterbox_fixture.h"
#include "tests/support/text_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

using namespace filtertest;
using namespace textfit;

namespace {

// The controls whose template text the program never shows in their boxes: the information
// pages' upright "Luminosity" beside the HR diagrams, drawn turned by a link made over it.
bool ShownOtherwise(UINT dialog, int control)
{
    const UINT hrPages[] = {331, 339, 343};
    return control == 1600 && std::find(std::begin(hrPages), std::end(hrPages), dialog) != std::end(hrPages);
}

// A dialog made from a template as the program makes it, with no code of its own.
class PlainDialog : public CDialog {
public:
    explicit PlainDialog(UINT id) : CDialog(id) {}
};

class DialogTexts : public FilterBoxFixture {};

}  // namespace

TEST_F(DialogTexts, EveryControlOfEveryDialogTemplateShowsItsWholeText)
{
    int templates = 0;
    std::vector<std::string> cut;
    for (UINT id = 1; id < 0x10000; ++id) {
        NXDlgTemplate t;
        if (!NXFindDialogTemplate(MAKEINTRESOURCE(id), t))
            continue;
        ++templates;
        PlainDialog dialog(id);
        // A page's template is a child's: it is made inside the main window, as a sheet
        // makes it inside its own.
        ASSERT_TRUE(dialog.Create(id, frame)) << "dialog " << id;
        for (const NXDlgItem& item : t.items)
            if (ShownOtherwise(id, item.id))
                if (CWnd* c = dialog.GetDlgItem(item.id))
                    c->ShowWindow(SW_HIDE);
        CutTexts(dialog.m_hWnd, "dialog " + std::to_string(id), cut);
        dialog.DestroyWindow();
    }
    EXPECT_GT(templates, 90);
    EXPECT_TRUE(cut.empty()) << Lines(cut);
}

TEST_F(DialogTexts, EveryPageOfTheFilterBoxShowsItsWholeTexts)
{
    std::vector<std::string> cut;
    int pages = 0;
    ASSERT_TRUE(Open([&](CFiltersSheet& s) {
        for (int p = 0; p < s.GetPageCount(); ++p) {
            s.ActivatePage(p, TRUE);
            NXPumpMessages(5);
            CVertPropertyPage* page = s.GetPage(p);
            if (!page || !page->GetSafeHwnd())
                continue;
            ++pages;
            CutTexts(page->m_hWnd, "page " + std::to_string(p), cut);
        }
        std::vector<HWND> pageWindows;
        for (int p = 0; p < s.GetPageCount(); ++p)
            if (CVertPropertyPage* page = s.GetPage(p))
                pageWindows.push_back(page->GetSafeHwnd());
        CutTexts(s.m_hWnd, "the box", cut, pageWindows);
    }));
    EXPECT_GT(pages, 8);
    EXPECT_TRUE(cut.empty()) << Lines(cut);
}
