// The filter box's Sun & Planets page in the running program: each control against the
// display settings it writes into the working copy, the enabling rules between them, the
// magnification slider and edits, and what OK brings into the document.
#include "filters/filterbox.h"
#include "filters/picturewnd.h"
#include "filters/planetspage.h"
#include "filters/rangeslider.h"
#include "tests/filters/filterbox_fixture.h"

#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <string>

using namespace filtertest;

namespace {

// A click on an option or header button: a toggle flips first, then the command.
void Press(CPlanetsFilterPage& p, CPictureWnd* b, bool toggle)
{
    // A failed ASSERT leaves only this helper; the calling script runs on.
    ASSERT_NE(b, nullptr);
    // Mode buttons and mode headers come with toggle false: their check is left to the page, and
    // the header test expects it to be set afterwards.
    if (toggle)
        b->SetCheck(!b->GetCheck());
    p.SendMessage(WM_COMMAND, MAKEWPARAM(b->GetDlgCtrlID(), BN_CLICKED), LPARAM(b->GetSafeHwnd()));
    NXPumpMessages(2);
}

// Commits at once through CommitEdit, so a script can check the stored value as soon as this
// returns.
void Type(CPlanetsFilterPage& p, int row, const char* text)
{
    p.SetDlgItemText(CPlanetsFilterPage::kFirstEdit + row, text);
    p.CommitEdit(row);
}

class PlanetsPage : public FilterBoxFixture {
protected:
    // Scripts run while the box is open and end it themselves with OnCancel or OnOK; the Open call
    // is wrapped in ASSERT_TRUE so that a page that did not open stops the test.
    bool Open(std::function<void(CFiltersSheet&, CPlanetsFilterPage&)> script)
    {
        return OpenPage<CPlanetsFilterPage>(0, std::move(script));
    }
};

}  // namespace

// Each case opens the page anew and cancels it, so a case starts from the document's settings and
// not from what an earlier one changed. Toggles are checked against the opposite of the value
// before, which holds whatever the defaults are.
TEST_F(PlanetsPage, EachControlWritesItsFieldOfTheWorkingCopy)
{
    using D = const DisplaySettings&;
    // In GetOptionButton(column, row) columns 0 to 3 are the display modes, and the column is the
    // value stored: hidden, icon, disk, image. Columns 4 to 6 are the label, orbit and trail
    // toggles. The row is the place on the page, not the body index, so Mars is row 4 but element
    // 3 of the settings arrays.
    struct Case {
        const char* what;
        std::function<void(CPlanetsFilterPage&)> act;
        // The working copy after the action, against the document's settings.
        std::function<void(D after, D before)> check;
    };
    // Rows: 0 the Sun (BodyIndex 10), 4 Mars (3), 5 Jupiter (4), 6 Saturn (5).
    const Case cases[] = {
        {"Mars as an image", [](CPlanetsFilterPage& p) { Press(p, p.GetOptionButton(3, 4), false); },
         [](D a, D) { EXPECT_EQ(a.m_bodyDisplayMode[3], 3); }},
        {"Jupiter hidden", [](CPlanetsFilterPage& p) { Press(p, p.GetOptionButton(0, 5), false); },
         [](D a, D) { EXPECT_EQ(a.m_bodyDisplayMode[4], 0); }},
        {"Saturn as an icon", [](CPlanetsFilterPage& p) { Press(p, p.GetOptionButton(1, 6), false); },
         [](D a, D) { EXPECT_EQ(a.m_bodyDisplayMode[5], 1); }},
        {"Saturn as a disk", [](CPlanetsFilterPage& p) { Press(p, p.GetOptionButton(2, 6), false); },
         [](D a, D) { EXPECT_EQ(a.m_bodyDisplayMode[5], 2); }},
        {"the Sun's label", [](CPlanetsFilterPage& p) { Press(p, p.GetOptionButton(4, 0), true); },
         [](D a, D b) { EXPECT_EQ(a.m_bodyLabel[10], b.m_bodyLabel[10] ? 0 : 1); }},
        {"Mars's orbit", [](CPlanetsFilterPage& p) { Press(p, p.GetOptionButton(5, 4), true); },
         [](D a, D b) { EXPECT_EQ(a.m_bodyOrbit[3], b.m_bodyOrbit[3] ? 0 : 1); }},
        {"Mars's trail", [](CPlanetsFilterPage& p) { Press(p, p.GetOptionButton(6, 4), true); },
         [](D a, D b) { EXPECT_EQ(a.m_bodyTrail[3], b.m_bodyTrail[3] ? 0 : 1); }},
        {"Phases", [](CPlanetsFilterPage& p) { ClickBox(p, 1661); },
         [](D a, D b) { EXPECT_EQ(a.m_planetPhases, b.m_planetPhases ? 0 : 1); }},
        {"Atmosphere", [](CPlanetsFilterPage& p) { ClickBox(p, 1659); },
         [](D a, D b) { EXPECT_EQ(a.m_atmosphereOn, b.m_atmosphereOn ? 0 : 1); }},
        {"Rings", [](CPlanetsFilterPage& p) { ClickBox(p, 1660); },
         [](D a, D b) { EXPECT_EQ(a.m_ringsOn, b.m_ringsOn ? 0 : 1); }},
        {"Zero meridian", [](CPlanetsFilterPage& p) { ClickBox(p, 1652); },
         [](D a, D b) { EXPECT_EQ(a.m_planetZeroMeridian, b.m_planetZeroMeridian ? 0 : 1); }},
        {"Features", [](CPlanetsFilterPage& p) { p.CheckDlgButton(1655, BST_UNCHECKED); ClickBox(p, 1655); },
         [](D a, D) {
             // The box was cleared before the click, so the click turns it on whatever the
             // document had, and fixed values can be expected. One box writes the common flag and
             // a value for each of these bodies, not the same one for all.
             EXPECT_EQ(a.m_planetFeatures, 1);
             EXPECT_EQ(a.m_bodyFeatures[1], 12);
             EXPECT_EQ(a.m_bodyFeatures[2], 3);
             EXPECT_EQ(a.m_bodyFeatures[3], 12);
         }},
        {"Mars magnified 250 times",
         [](CPlanetsFilterPage& p) {
             // The image mode comes first, since a hidden body or an icon has its magnification
             // controls disabled.
             Press(p, p.GetOptionButton(3, 4), false);
             // SetCheck changes the box without notifying its parent, so the click's command is
             // sent by hand.
             p.GetMagnifiedCheck(4)->SetCheck(BST_CHECKED);
             p.SendMessage(WM_COMMAND, MAKEWPARAM(CPlanetsFilterPage::kFirstMagnified + 4, BN_CLICKED), 0);
             p.SendMessage(WM_COMMAND, MAKEWPARAM(CPlanetsFilterPage::kFirstEdit + 4, EN_CHANGE), 0);
             Type(p, 4, "250");
         },
         [](D a, D) {
             EXPECT_EQ(a.m_bodyMagnified[3], 1);
             EXPECT_EQ(a.m_bodyMagnification[3], 250);
         }},
    };
    for (const Case& c : cases) {
        // Both are copies kept outside the script, because the check runs after the box has
        // closed.
        DisplaySettings before{}, after{};
        ASSERT_TRUE(Open([&](CFiltersSheet& s, CPlanetsFilterPage& p) {
            before = doc->GetDisplaySettings();
            c.act(p);
            after = s.GetWorkDoc()->GetDisplaySettings();
            // Until OK the document must stay the same byte for byte; only the working copy may
            // take the change.
            EXPECT_EQ(std::memcmp(&doc->GetDisplaySettings(), &before, sizeof before), 0) << c.what;
            s.OnCancel();
        })) << c.what;
        SCOPED_TRACE(c.what);
        c.check(after, before);
    }
}

// Walks Jupiter's row from hidden to disk to icon. The edit and the magnified check need a disk
// here, the label needs only a body that is not hidden, and the orbit button is enabled even for a
// hidden one.
TEST_F(PlanetsPage, HiddenDisablesMagnificationLabelAndTrailButNotTheOrbit)
{
    // Jupiter loaded hidden with a magnification of 50: kept, shown disabled.
    doc->GetDisplaySettings().m_bodyDisplayMode[4] = 0;
    doc->GetDisplaySettings().m_bodyMagnification[4] = 50;
    ASSERT_TRUE(Open([](CFiltersSheet& s, CPlanetsFilterPage& p) {
        // Jupiter is row 5 on the page though its settings are at index 4, as the Sun takes row 0.
        const int edit = CPlanetsFilterPage::kFirstEdit + 5;
        EXPECT_EQ(Text(p, edit), "50");
        EXPECT_FALSE(p.GetDlgItem(edit)->IsWindowEnabled());
        EXPECT_FALSE(p.GetMagnifiedCheck(5)->IsWindowEnabled());
        EXPECT_FALSE(p.GetOptionButton(4, 5)->IsWindowEnabled());
        EXPECT_TRUE(p.GetOptionButton(5, 5)->IsWindowEnabled());
        EXPECT_FALSE(p.GetOptionButton(6, 5)->IsWindowEnabled());
        Press(p, p.GetOptionButton(2, 5), false);   // disk
        EXPECT_TRUE(p.GetDlgItem(edit)->IsWindowEnabled());
        EXPECT_TRUE(p.GetMagnifiedCheck(5)->IsWindowEnabled());
        EXPECT_TRUE(p.GetOptionButton(4, 5)->IsWindowEnabled());
        // The magnification set while the body was hidden has come through the mode change
        // unaltered.
        EXPECT_EQ(s.GetWorkDoc()->GetDisplaySettings().m_bodyMagnification[4], 50);
        Press(p, p.GetOptionButton(1, 5), false);   // icon: label and trail stay
        EXPECT_FALSE(p.GetDlgItem(edit)->IsWindowEnabled());
        EXPECT_TRUE(p.GetOptionButton(4, 5)->IsWindowEnabled());
        s.OnCancel();
    }));
}

// Two levels of enabling: Guides (1648) rules the boxes 1650 to 1655, and Grid (1653) rules
// Numbering (1654) in addition, so Numbering needs both to be on.
TEST_F(PlanetsPage, GuidesAndGridEnableTheBoxesUnderThem)
{
    // Set in the document before the page opens, so that the clicks below start from a known
    // state.
    doc->GetDisplaySettings().m_planetGuidesOn = 1;
    doc->GetDisplaySettings().m_planetGrid = 1;
    ASSERT_TRUE(Open([](CFiltersSheet& s, CPlanetsFilterPage& p) {
        EXPECT_TRUE(p.GetDlgItem(1654)->IsWindowEnabled());
        ClickBox(p, 1653);   // Grid off
        EXPECT_FALSE(p.GetDlgItem(1654)->IsWindowEnabled());
        EXPECT_TRUE(p.GetDlgItem(1650)->IsWindowEnabled());
        ClickBox(p, 1648);   // Guides off
        for (int id = 1650; id <= 1655; ++id)
            EXPECT_FALSE(p.GetDlgItem(id)->IsWindowEnabled()) << id;
        ClickBox(p, 1648);   // Guides on: Numbering waits for Grid
        EXPECT_TRUE(p.GetDlgItem(1653)->IsWindowEnabled());
        EXPECT_FALSE(p.GetDlgItem(1654)->IsWindowEnabled());
        // Switching Guides off and on has only changed the enabling; Grid keeps the off state it
        // was given.
        EXPECT_EQ(s.GetWorkDoc()->GetDisplaySettings().m_planetGrid, 0);
        s.OnCancel();
    }));
}

TEST_F(PlanetsPage, TheSliderAndTheEditsSetMagnificationsWithinOneTo10000)
{
    ASSERT_TRUE(Open([](CFiltersSheet& s, CPlanetsFilterPage& p) {
        // Mars and Jupiter as disks, only Mars magnified.
        for (int row : {4, 5})
            Press(p, p.GetOptionButton(2, row), false);
        // Clears the other rows too, as the defaults may have magnified bodies that the slider
        // would move along with Mars.
        for (int row = 0; row < CPlanetsFilterPage::kRows; ++row)
            p.GetMagnifiedCheck(row)->SetCheck(row == 4 ? BST_CHECKED : BST_UNCHECKED);
        // Jupiter is a disk but not magnified, so its text must stay the same through all the
        // slider steps.
        Type(p, 5, "7");
        const std::string jupiter = Text(p, CPlanetsFilterPage::kFirstEdit + 5);
        struct Step {
            int value;
            const char* shown;
        };
        // The expected values fit a scale of ten steps for each power of ten, 10^(position / 10)
        // rounded: 20 gives 100, 40 gives 10000, and 3 gives 1.995, shown as 2.
        for (Step step : {Step{20, "100"}, Step{0, "1"}, Step{40, "10000"}, Step{3, "2"}}) {
            // The slider's position travels in the high word of lParam.
            p.SendMessage(UM_SLIDER_MOVED, CPlanetsFilterPage::kSliderId, MAKELPARAM(0, step.value));
            EXPECT_EQ(Text(p, CPlanetsFilterPage::kFirstEdit + 4), step.shown) << step.value;
            EXPECT_EQ(Text(p, CPlanetsFilterPage::kFirstEdit + 5), jupiter) << step.value;
        }
        EXPECT_EQ(p.GetScaleColor(), COLORREF(0));
        // The moves above are checked only in the edits; the store is checked after the release,
        // at the last position, 3, which stands for 2.
        p.SendMessage(UM_SLIDER_RELEASED, CPlanetsFilterPage::kSliderId, MAKELPARAM(0, 3));
        EXPECT_EQ(s.GetWorkDoc()->GetDisplaySettings().m_bodyMagnification[3], 2);

        struct Typed {
            const char* text;
            const char* shown;
            int stored;
        };
        // Values are brought into 1 to 10000 on commit, in the edit as well as in the store: 0 and
        // an empty text become 1, 25000 becomes 10000, and 321 stays.
        for (Typed t : {Typed{"0", "1", 1}, Typed{"25000", "10000", 10000}, Typed{"", "1", 1}, Typed{"321", "321", 321}}) {
            p.SetDlgItemText(CPlanetsFilterPage::kFirstEdit + 4, t.text);
            p.SendMessage(WM_COMMAND, MAKEWPARAM(CPlanetsFilterPage::kFirstEdit + 4, EN_CHANGE), 0);
            p.CommitEdit(4);
            EXPECT_EQ(Text(p, CPlanetsFilterPage::kFirstEdit + 4), t.shown) << t.text;
            EXPECT_EQ(s.GetWorkDoc()->GetDisplaySettings().m_bodyMagnification[3], t.stored) << t.text;
        }
        // Typing into a magnified body's edit greys the scale: it no longer tells that value.
        EXPECT_EQ(p.GetScaleColor(), CPlanetsFilterPage::kGreyScale);
        s.OnCancel();
    }));
}

TEST_F(PlanetsPage, HeadersSetAWholeColumnAndAnAlreadyCheckedModeHeaderDoesNothing)
{
    ASSERT_TRUE(Open([](CFiltersSheet& s, CPlanetsFilterPage& p) {
        Press(p, p.GetHeader(3), false);   // every body an image
        // A reference to the live working copy, so later checks through it see each new store; the
        // copy made further down is a snapshot.
        const DisplaySettings& w = s.GetWorkDoc()->GetDisplaySettings();
        for (int row = 0; row < CPlanetsFilterPage::kRows; ++row) {
            EXPECT_TRUE(p.GetOptionButton(3, row)->GetCheck()) << row;
            EXPECT_EQ(w.m_bodyDisplayMode[CPlanetsFilterPage::RowBody(row)], 3) << row;
        }
        EXPECT_TRUE(p.GetHeader(3)->GetCheck());
        EXPECT_FALSE(p.GetHeader(2)->GetCheck());
        // Once more: nothing happens, not even a store.
        const DisplaySettings copy = w;
        // Changes the Sun's label behind the page's back. If the second press stored the page's
        // settings again, it would overwrite this and the label would equal the snapshot once
        // more.
        s.GetWorkDoc()->GetDisplaySettings().m_bodyLabel[10] ^= 1;
        Press(p, p.GetHeader(3), false);
        EXPECT_NE(w.m_bodyLabel[10], copy.m_bodyLabel[10]);
        // Puts the label back, so the working copy agrees with the page before the next presses.
        s.GetWorkDoc()->GetDisplaySettings().m_bodyLabel[10] ^= 1;
        // The trail header switches every trail; the Sun's missing orbit counts as checked.
        Press(p, p.GetHeader(7), true);
        // Press has flipped the header, so its new state is what every row's trail must now have;
        // the test holds whichever way it started.
        const bool on = p.GetHeader(7)->GetCheck();
        for (int row = 0; row < CPlanetsFilterPage::kRows; ++row)
            EXPECT_EQ(w.m_bodyTrail[CPlanetsFilterPage::RowBody(row)], on ? 1 : 0) << row;
        // Starts at row 1 because the Sun has no orbit to switch on. Orbit is option column 5 but
        // header 6, and trail is column 6 but header 7.
        for (int row = 1; row < CPlanetsFilterPage::kRows; ++row)
            if (!p.GetOptionButton(5, row)->GetCheck())
                Press(p, p.GetOptionButton(5, row), true);
        EXPECT_TRUE(p.GetHeader(6)->GetCheck());
        s.OnCancel();
    }));
}

TEST_F(PlanetsPage, AChangeSwitchesTheCategoryOnAndOkBringsItIntoTheDocument)
{
    // The category starts off, so that only the change made on the page can switch it on.
    doc->GetDisplaySettings().m_planetsOn = 0;
    ASSERT_TRUE(Open([](CFiltersSheet& s, CPlanetsFilterPage& p) {
        EXPECT_EQ(s.IsDlgButtonChecked(1640), BST_UNCHECKED);
        Press(p, p.GetOptionButton(3, 4), false);   // posts the page's change to the sheet
        // The sheet learns of the change through a posted message, so its box and the flag are
        // checked only after the queue has been run.
        NXPumpMessages(5);
        EXPECT_EQ(s.IsDlgButtonChecked(1640), BST_CHECKED);
        EXPECT_EQ(s.GetWorkDoc()->GetDisplaySettings().m_planetsOn, 1);
        s.OnOK();
    }));
    // Checked after the box has closed: OK has carried over both the body's mode and the category
    // switched on along with it.
    EXPECT_EQ(doc->GetDisplaySettings().m_planetsOn, 1);
    EXPECT_EQ(doc->GetDisplaySettings().m_bodyDisplayMode[3], 3);
}
