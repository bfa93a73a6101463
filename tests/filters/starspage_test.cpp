// The filter box's Stars page: its menus, checks, sliders and saturation field against
// the star settings of the working copy, how stored values out of range are read, and the
// labelled limit held inside the magnitude range.
#include "filters/rangeslider.h"
#include "filters/starspage.h"
#include "panels/controls.h"
#include "tests/filters/filterbox_fixture.h"

#include <gtest/gtest.h>

using namespace filtertest;

namespace {

// Drives the star page of the filter box as a user would and reads the results from the sheet's
// working copy. Each test hands Open a script that receives the live sheet and page, and the
// scripts act through Command, Release, ClickBox or direct messages. The settings have to be read
// while the sheet still exists, so each script looks at or copies them first and calls OnCancel
// last. Settings a test wants to start from are put into the fixture's doc before Open is called.
class StarsPage : public FilterBoxFixture {
protected:
    // Returns the result of OpenPage, which the tests wrap in ASSERT_TRUE so that a page that did
    // not open fails the test.
    bool Open(std::function<void(CFiltersSheet&, CStarsFilterPage&)> script)
    {
        return OpenPage<CStarsFilterPage>(5, std::move(script));
    }
};

// The id alone fills wParam, so the notification code in its high word is 0, as it is for a menu
// choice. The messages are pumped afterwards so that posted follow-up work is done before the
// caller looks at the settings.
void Command(CStarsFilterPage& p, UINT id)
{
    p.SendMessage(WM_COMMAND, id, 0);
    NXPumpMessages(2);
}

// The slider gets its values before the message goes out, so the page finds the same range in the
// control and in lParam. Both ends share one lParam, low end in the low word, and each must
// therefore fit 16 bits: 20 and 100 travel as 0x00640014.
void Release(CStarsFilterPage& p, int id, int low, int high)
{
    p.GetSlider(id)->SetValues(low, high, TRUE);
    p.SendMessage(UM_SLIDER_RELEASED, WPARAM(id), MAKELPARAM(low, high));
    NXPumpMessages(2);
}

}  // namespace

TEST_F(StarsPage, EachControlWritesItsStarSetting)
{
    using D = const DisplaySettings&;
    // One action on a fresh page and the check of what it left behind. The check runs after the
    // sheet has closed, so it gets a copy of the settings and not the page.
    struct Case {
        const char* what;
        std::function<void(CStarsFilterPage&)> act;
        std::function<void(D)> check;
    };
    // The draw modes are not the item numbers: the first item stores 1 and the second 3. A label
    // setting is the item number, plus 10 while labels are switched on.
    const Case cases[] = {
        {"Henry Draper only", [](CStarsFilterPage& p) { Command(p, CStarsFilterPage::kFirstCatalogueItem + 3); },
         [](D d) { EXPECT_EQ(d.m_starCatalogue, 3); }},
        {"icons", [](CStarsFilterPage& p) { Command(p, CStarsFilterPage::kFirstShowItem); },
         [](D d) { EXPECT_EQ(int16_t(d.m_starDrawMode), 1); }},
        {"images", [](CStarsFilterPage& p) { Command(p, CStarsFilterPage::kFirstShowItem + 1); },
         [](D d) { EXPECT_EQ(int16_t(d.m_starDrawMode), 3); }},
        {"labels of visual magnitudes",
         [](CStarsFilterPage& p) {
             // The box is cleared first so that the click switches labels on whatever was stored.
             // Item 5 then gives 10 + 5 = 15.
             p.CheckDlgButton(CStarsFilterPage::kLabelsCheck, BST_UNCHECKED);
             ClickBox(p, CStarsFilterPage::kLabelsCheck);
             Command(p, CStarsFilterPage::kFirstLabelItem + 5);
         },
         [](D d) { EXPECT_EQ(d.m_starLabels, 15); }},
        {"labels off keep their kind",
         [](CStarsFilterPage& p) {
             Command(p, CStarsFilterPage::kFirstLabelItem + 2);
             // Ticked beforehand so that the click switches labels off. The 10 goes, and the
             // chosen item 2 stays as the stored value.
             p.CheckDlgButton(CStarsFilterPage::kLabelsCheck, BST_CHECKED);
             ClickBox(p, CStarsFilterPage::kLabelsCheck);
         },
         [](D d) { EXPECT_EQ(d.m_starLabels, 2); }},
        {"stars without luminosity class",
         [](CStarsFilterPage& p) {
             // Both boxes start cleared, so the result holds the clicked box's flag alone: 1 for
             // luminosity, 2 for the spectral type in the next case.
             p.CheckDlgButton(CStarsFilterPage::kSpectralUndefined, BST_UNCHECKED);
             p.CheckDlgButton(CStarsFilterPage::kLuminosityUndefined, BST_UNCHECKED);
             ClickBox(p, CStarsFilterPage::kLuminosityUndefined);
         },
         [](D d) { EXPECT_EQ(d.m_starUndefinedFlags, 1); }},
        {"stars without spectral type",
         [](CStarsFilterPage& p) {
             p.CheckDlgButton(CStarsFilterPage::kLuminosityUndefined, BST_UNCHECKED);
             p.CheckDlgButton(CStarsFilterPage::kSpectralUndefined, BST_UNCHECKED);
             ClickBox(p, CStarsFilterPage::kSpectralUndefined);
         },
         [](D d) { EXPECT_EQ(d.m_starUndefinedFlags, 2); }},
        {"magnitudes 0 .. 8", [](CStarsFilterPage& p) { Release(p, CStarsFilterPage::kMagnitudeSlider, 20, 100); },
         [](D d) {
             // Slider steps are tenths of a magnitude counted from -2: 20 is magnitude 0, 100 is
             // magnitude 8, and the 60 of the next case is magnitude 4.
             EXPECT_EQ(d.m_starBrightLimit, 20);
             EXPECT_EQ(d.m_starFaintLimit, 100);
         }},
        {"labelled to magnitude 4", [](CStarsFilterPage& p) { Release(p, CStarsFilterPage::kLabelSlider, 0, 60); },
         [](D d) { EXPECT_EQ(d.m_starLabelLimit, 60); }},
        {"giants to main sequence", [](CStarsFilterPage& p) { Release(p, CStarsFilterPage::kLuminositySlider, 3, 5); },
         [](D d) {
             // The numbers match the Roman luminosity classes, III for giants and V for the main
             // sequence.
             EXPECT_EQ(d.m_starLuminosityRange[0], 3);
             EXPECT_EQ(d.m_starLuminosityRange[1], 5);
         }},
        {"A0 to K9", [](CStarsFilterPage& p) { Release(p, CStarsFilterPage::kSpectralSlider, 30, 69); },
         [](D d) {
             // Each spectral letter takes ten steps, so A, F, G and K cover 30 to 69.
             EXPECT_EQ(d.m_starSpectralRange[0], 30);
             EXPECT_EQ(d.m_starSpectralRange[1], 69);
         }},
        {"saturation 75 from its slider",
         [](CStarsFilterPage& p) {
             // A drag reports movement before the release, so both messages are sent in that
             // order. The value is the high end; the low end stays 0.
             p.SendMessage(UM_SLIDER_MOVED, CStarsFilterPage::kSaturationSlider, MAKELPARAM(0, 75));
             Release(p, CStarsFilterPage::kSaturationSlider, 0, 75);
         },
         [](D d) { EXPECT_EQ(d.m_starSaturation, 75); }},
    };
    for (const Case& c : cases) {
        DisplaySettings after{};
        ASSERT_TRUE(Open([&](CFiltersSheet& s, CStarsFilterPage& p) {
            c.act(p);
            // Copied by value before OnCancel, because the check runs when the sheet is done.
            after = s.GetWorkDoc()->GetDisplaySettings();
            s.OnCancel();
        })) << c.what;
        SCOPED_TRACE(c.what);
        c.check(after);
    }
}

TEST_F(StarsPage, StoredValuesOutOfRangeShowAsTheLastItemAndAreSavedAsIt)
{
    DisplaySettings& d = doc->GetDisplaySettings();
    // All three values lie beyond what the menus offer: 14 is past the last catalogue item 5, draw
    // mode 2 lies between the two stored modes 1 and 3, and 19 means labels on with kind 9 where 6
    // is the last.
    d.m_starCatalogue = 14;
    d.m_starDrawMode = 2;
    d.m_starLabels = 19;
    ASSERT_TRUE(Open([](CFiltersSheet& s, CStarsFilterPage& p) {
        EXPECT_EQ(p.GetCatalogueField()->GetCurrentItem(), 5);
        EXPECT_EQ(p.GetShowField()->GetCurrentItem(), 1);
        EXPECT_EQ(p.GetLabelField()->GetCurrentItem(), 6);
        EXPECT_EQ(p.IsDlgButtonChecked(CStarsFilterPage::kLabelsCheck), BST_CHECKED);
        p.SendMessage(WM_COMMAND, IDOK, 0);   // Enter on the page stores it
        const DisplaySettings& w = s.GetWorkDoc()->GetDisplaySettings();
        // Saving writes what the fields show: item 5, the second draw mode as 3, and labels as 10
        // + 6 = 16.
        EXPECT_EQ(w.m_starCatalogue, 5);
        EXPECT_EQ(int16_t(w.m_starDrawMode), 3);
        EXPECT_EQ(w.m_starLabels, 16);
        s.OnCancel();
    }));
}

TEST_F(StarsPage, TheLabelledLimitStaysInsideTheMagnitudeRange)
{
    ASSERT_TRUE(Open([](CFiltersSheet& s, CStarsFilterPage& p) {
        CRangeSlider* labelled = p.GetSlider(CStarsFilterPage::kLabelSlider);
        // Wider than the range sent next at both ends, so both have to be pulled in, to 30 and
        // 120.
        labelled->SetValues(0, 200, FALSE);
        p.SendMessage(UM_SLIDER_MOVED, CStarsFilterPage::kMagnitudeSlider, MAKELPARAM(30, 120));
        int lo = 0, hi = 0;
        labelled->GetValues(lo, hi);
        EXPECT_EQ(lo, 30);   // its hidden low end follows the bright end
        EXPECT_EQ(hi, 120);
        // The message above only told the page of a range; the magnitude slider itself is set here
        // so that the labelled limit of 150 meets a real upper end of 120.
        p.GetSlider(CStarsFilterPage::kMagnitudeSlider)->SetValues(30, 120, FALSE);
        labelled->SetValues(30, 150, FALSE);
        p.SendMessage(UM_SLIDER_MOVED, CStarsFilterPage::kLabelSlider, MAKELPARAM(30, 150));
        labelled->GetValues(lo, hi);
        EXPECT_EQ(hi, 120);
        s.OnCancel();
    }));
}

TEST_F(StarsPage, ASaturationIsStoredOnlyWhenTheFieldIsLeftAndIsClamped)
{
    ASSERT_TRUE(Open([](CFiltersSheet& s, CStarsFilterPage& p) {
        const DisplaySettings& w = s.GetWorkDoc()->GetDisplaySettings();
        const int before = w.m_starSaturation;
        // The typed text must differ from the stored value, or the check after EN_CHANGE would
        // pass even if typing stored it.
        p.SetDlgItemText(CStarsFilterPage::kSaturationField, before == 40 ? "41" : "40");
        p.SendMessage(WM_COMMAND, MAKEWPARAM(CStarsFilterPage::kSaturationField, EN_CHANGE), 0);
        EXPECT_EQ(w.m_starSaturation, before);
        struct Typed {
            const char* text;
            const char* shown;
            int stored;
        };
        // The order matters: after 150 has stored 100, the 0 for "abc" shows that unreadable text
        // is really stored as 0 and not skipped, though the field keeps the text.
        for (Typed t : {Typed{"150", "100", 100}, Typed{"abc", "abc", 0}, Typed{"35", "35", 35}}) {
            p.SetDlgItemText(CStarsFilterPage::kSaturationField, t.text);
            p.CommitSaturation();
            EXPECT_EQ(Text(p, CStarsFilterPage::kSaturationField), t.shown) << t.text;
            EXPECT_EQ(w.m_starSaturation, t.stored) << t.text;
            int lo = 0, hi = 0;
            p.GetSlider(CStarsFilterPage::kSaturationSlider)->GetValues(lo, hi);
            // The slider follows the stored number, not the typed text, so 150 puts its high end
            // at 100.
            EXPECT_EQ(hi, t.stored) << t.text;
        }
        s.OnCancel();
    }));
}
