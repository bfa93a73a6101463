// The check boxes of the information windows show their whole texts: on every page of a
// window of each kind, each visible check box holds its text, measured in its own font,
// after the place the toolkit gives its box (a narrower one cuts the text's end: "Shov").
#include "objinfo/objectinfo.h"
#include "platform/gui_internal.h"
#include "tests/objinfo/infowindow_fixture.h"
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <string>

namespace {

// Opens an information window for one object of each listed kind, measures its buttons, unfolds it
// and measures again on each page of its property sheet. The measuring helper looks at the direct
// children of one parent, so the test calls it for the window and then for each page as that page
// becomes active. Hidden controls are skipped, which is why a page has to be activated before its
// boxes can count.
class InfoTextsFit : public infotest::InfoWindowFixture {
protected:
    InfoTextsFit() : InfoWindowFixture("nx_infotextsfit_") {}
};

// Check boxes and radio buttons among a window's children narrower than their texts need.
void ExpectWholeButtonTexts(CWnd* parent, const std::string& where)
{
    for (HWND c = ::GetWindow(parent->m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        // False also when a parent is hidden, so boxes on an inactive page are passed over.
        if (!::IsWindowVisible(c))
            continue;
        NXWindowHandle* w = NXWin(c);
        auto* button = w ? dynamic_cast<QAbstractButton*>(w->widget) : nullptr;
        if (!button || button->text().isEmpty())
            continue;
        // The button kinds are values in the low style bits, not separate flags, so they are
        // masked out and compared whole; push buttons and group boxes drop out here.
        const DWORD kind = CWnd::FromHandle(c)->GetStyle() & BS_TYPEMASK;
        if (kind != BS_CHECKBOX && kind != BS_AUTOCHECKBOX && kind != BS_RADIOBUTTON && kind != BS_AUTORADIOBUTTON)
            continue;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.rect = button->rect();
        const bool radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
        // The style decides where the text starts, after the indicator and its gap, so the room is
        // asked of it for the right kind of button.
        const QRect contents = button->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button);
        // With text starting at 20 and 45 pixels wide, 65 are needed: a button 65 wide passes, one
        // of 64 fails.
        const int needs = contents.left() + button->fontMetrics().horizontalAdvance(button->text());
        EXPECT_LE(needs, button->width()) << where << ": \"" << button->text().toStdString() << "\" ("
                                          << ::GetDlgCtrlID(c) << ") needs " << needs << " pixels, has "
                                          << button->width();
    }
}

}  // namespace

TEST_F(InfoTextsFit, EveryCheckBoxOfEveryPageShowsItsWholeText)
{
    const struct {
        const char* kind;
        std::string statement;
    } windows[] = {
        {"star (Sirius)", SiriusWindow()},
        {"open cluster (M 45)", MessierWindow(45)},
        {"globular cluster (M 13)", MessierWindow(13)},
        {"galaxy (M 31)", MessierWindow(31)},
        {"planetary nebula (M 57)", MessierWindow(57)},
        {"bright nebula", DeepSkyWindowOfClass(kDdBrightNebula)},
        {"dark nebula", DeepSkyWindowOfClass(kDdDarkNebula)},
        {"radio source", DeepSkyWindowOfClass(kDdRadioSource)},
        {"quasar", DeepSkyWindowOfClass(kDdQuasar)},
        {"X-ray source", DeepSkyWindowOfClass(kDdXRaySource)},
        {"Sun", "LOAD DIALOG INFO 6 10;"},
        {"Moon", "LOAD DIALOG INFO 6 9;"},
        {"Mercury", "LOAD DIALOG INFO 6 0;"},
        {"Jupiter", "LOAD DIALOG INFO 6 4;"},
        {"Io", "LOAD DIALOG INFO 6 13;"},
        {"asteroid", "LOAD DIALOG INFO 4 0;"},
        {"comet", "LOAD DIALOG INFO 3 0;"},
    };
    for (const auto& wcase : windows) {
        SCOPED_TRACE(wcase.kind);
        // A lookup that found nothing leaves -1 as the statement's last number; stopping here
        // keeps that apart from a window that fails to open.
        ASSERT_EQ(wcase.statement.find(" -1;"), std::string::npos) << "no such object in the catalogue";
        CObjectInfoDialog* dialog = Open(wcase.statement.c_str());
        ASSERT_NE(dialog, nullptr);
        ExpectWholeButtonTexts(dialog, "the window");
        if (!dialog->m_expanded) {
            // A zero high word in the parameter is BN_CLICKED, so this acts as a click on the
            // button.
            dialog->SendMessage(WM_COMMAND, IDC_INFO_MORE, 0);
            NXPumpMessages(10);
        }
        CPropertySheet* sheet = dialog->m_pSheet;
        ASSERT_NE(sheet, nullptr);
        for (int p = 0; p < sheet->GetPageCount(); ++p) {
            sheet->SetActivePage(p);
            // Lets messages pending from the page change run before the page is measured.
            NXPumpMessages(5);
            CWnd* page = sheet->GetActivePage();
            ASSERT_NE(page, nullptr);
            ExpectWholeButtonTexts(page, "page " + std::to_string(p));
        }
        // Closed before the next kind opens; the pointer is not used after this.
        dialog->SaveStateAndClose();
        NXPumpMessages(10);
    }
}
