// The filter box's Deep Sky page: class buttons, group switches, draw modes, labels and
// magnitudes against the deep-sky settings of the working copy; stored words out of range.
#include "filters/deepskypage.h"
#include "filters/picturewnd.h"
#include "filters/rangeslider.h"
#include "panels/controls.h"
#include "tests/filters/filterbox_fixture.h"

#include <gtest/gtest.h>

using namespace filtertest;

namespace {

// Presses the page's buttons, boxes, fields and sliders by message and compares the deep-sky
// settings of the box's working copy with the expected stored words. The document is prepared
// before Open, which runs a script on the live page, and the scripts close the box with OnCancel,
// so nothing reaches the document. Cluster, nebula and galaxy words hold the draw mode in their
// two low bits (0 icons, 1 areas, 2 images) and the group switch in the bit worth 4. Label words
// are the kind, plus 10 while labels are on.
class DeepSkyPage : public FilterBoxFixture {
protected:
    bool Open(std::function<void(CFiltersSheet&, CDeepSkyFilterPage&)> script)
    {
        // Page 6 of the sheet must be of this type; otherwise the script is not run and the result
        // is false, which the tests assert on.
        return OpenPage<CDeepSkyFilterPage>(6, std::move(script));
    }
};

// A click on a class button: it flips, then its command.
void PressClass(CDeepSkyFilterPage& p, int i)
{
    CPictureWnd* b = p.GetClassButton(i);
    ASSERT_NE(b, nullptr);
    // The command message does not go through the mouse, so the button's state is flipped by hand
    // first, as a real click would have done by the time its command is sent.
    b->SetCheck(!b->GetCheck());
    p.SendMessage(WM_COMMAND, MAKEWPARAM(CDeepSkyFilterPage::kFirstClassButton + i, BN_CLICKED), 0);
    NXPumpMessages(2);
}

void Command(CDeepSkyFilterPage& p, UINT id)
{
    // Stands for choosing an item of a field: the item's id alone, with no notification code or
    // window handle. Posted notices are handled before it returns.
    p.SendMessage(WM_COMMAND, id, 0);
    NXPumpMessages(2);
}

}  // namespace

TEST_F(DeepSkyPage, EachControlWritesItsDeepSkySetting)
{
    // These values are the common start of all the cases, since the box is cancelled after each
    // one. Clusters as areas go from 4 to 5, while switching galaxies off takes 6 to 2, which
    // keeps the image mode for the next time they are shown.
    DisplaySettings& start = doc->GetDisplaySettings();
    start.m_clusterOptions = 4;   // clusters shown as icons
    start.m_nebulaOptions = 4;
    start.m_galaxyOptions = 6;    // galaxies shown as images
    start.m_activeSourcesOn = 0;
    start.m_deepSkyLabels = 10;   // proper names
    start.m_deepSkyUndefinedMagnitude = 0;
    using D = const DisplaySettings&;
    struct Case {
        const char* what;
        std::function<void(CDeepSkyFilterPage&)> act;
        // Takes the settings from before as well, because the class switches are not set above:
        // their cases expect the opposite of whatever the document held.
        std::function<void(D after, D before)> check;
    };
    const Case cases[] = {
        {"open clusters", [](CDeepSkyFilterPage& p) { PressClass(p, 0); },
         [](D a, D b) { EXPECT_EQ(a.m_deepSkyClassOn[0], b.m_deepSkyClassOn[0] ? 0 : 1); }},
        {"barred spirals", [](CDeepSkyFilterPage& p) { PressClass(p, 5); },
         [](D a, D b) { EXPECT_EQ(a.m_deepSkyClassOn[5], b.m_deepSkyClassOn[5] ? 0 : 1); }},
        {"dark nebulae", [](CDeepSkyFilterPage& p) { PressClass(p, 9); },
         [](D a, D b) { EXPECT_EQ(a.m_deepSkyClassOn[9], b.m_deepSkyClassOn[9] ? 0 : 1); }},
        {"BL Lac objects", [](CDeepSkyFilterPage& p) { PressClass(p, 13); },
         [](D a, D b) { EXPECT_EQ(a.m_deepSkyClassOn[13], b.m_deepSkyClassOn[13] ? 0 : 1); }},
        {"clusters as areas", [](CDeepSkyFilterPage& p) { Command(p, CDeepSkyFilterPage::kFirstClusterItem + 1); },
         [](D a, D) { EXPECT_EQ(a.m_clusterOptions, 5); }},
        {"nebulae as images", [](CDeepSkyFilterPage& p) { Command(p, CDeepSkyFilterPage::kFirstNebulaItem + 2); },
         [](D a, D) { EXPECT_EQ(a.m_nebulaOptions, 6); }},
        {"galaxies as icons", [](CDeepSkyFilterPage& p) { Command(p, CDeepSkyFilterPage::kFirstGalaxyItem); },
         [](D a, D) { EXPECT_EQ(a.m_galaxyOptions, 4); }},
        {"clusters off", [](CDeepSkyFilterPage& p) { ClickBox(p, CDeepSkyFilterPage::kClusters); },
         [](D a, D) { EXPECT_EQ(a.m_clusterOptions, 0); }},
        {"galaxies off", [](CDeepSkyFilterPage& p) { ClickBox(p, CDeepSkyFilterPage::kGalaxies); },
         [](D a, D) { EXPECT_EQ(a.m_galaxyOptions, 2); }},
        {"active sources on", [](CDeepSkyFilterPage& p) { ClickBox(p, CDeepSkyFilterPage::kActive); },
         [](D a, D) { EXPECT_EQ(a.m_activeSourcesOn, 1); }},
        {"objects without magnitude", [](CDeepSkyFilterPage& p) { ClickBox(p, CDeepSkyFilterPage::kUndefined); },
         [](D a, D) { EXPECT_EQ(a.m_deepSkyUndefinedMagnitude, 1); }},
        {"NGC / IC labels", [](CDeepSkyFilterPage& p) { Command(p, CDeepSkyFilterPage::kFirstLabelItem + 2); },
         [](D a, D) { EXPECT_EQ(a.m_deepSkyLabels, 12); }},
        {"labels off", [](CDeepSkyFilterPage& p) { ClickBox(p, CDeepSkyFilterPage::kLabelsCheck); },
         [](D a, D) { EXPECT_EQ(a.m_deepSkyLabels, 0); }},
        {"magnitudes 2 .. 10",
         [](CDeepSkyFilterPage& p) {
             // Slider positions are tenths of a magnitude counted from -2: magnitude 2 is (2 + 2)
             // * 10 = 40 and magnitude 10 is 120. Setting the slider is followed by the release
             // message, which carries both ends packed in one parameter and has the page store
             // them.
             p.GetSlider(CDeepSkyFilterPage::kMagnitudeSlider)->SetValues(40, 120, FALSE);
             p.SendMessage(UM_SLIDER_RELEASED, CDeepSkyFilterPage::kMagnitudeSlider, MAKELPARAM(40, 120));
         },
         [](D a, D) {
             EXPECT_EQ(a.m_deepSkyMagnitudeRange[0], 40);
             EXPECT_EQ(a.m_deepSkyMagnitudeRange[1], 120);
         }},
        {"labelled to magnitude 6",
         [](CDeepSkyFilterPage& p) {
             // Magnitude 6 is (6 + 2) * 10 = 80; the upper end is what becomes the label limit.
             p.GetSlider(CDeepSkyFilterPage::kLabelSlider)->SetValues(0, 80, FALSE);
             p.SendMessage(UM_SLIDER_RELEASED, CDeepSkyFilterPage::kLabelSlider, MAKELPARAM(0, 80));
         },
         [](D a, D) { EXPECT_EQ(a.m_deepSkyLabelLimit, 80); }},
    };
    for (const Case& c : cases) {
        // Kept outside the script, as the working copy is read while the box is open but the
        // checks run after it has closed.
        DisplaySettings before{}, after{};
        ASSERT_TRUE(Open([&](CFiltersSheet& s, CDeepSkyFilterPage& p) {
            // The document still holds the starting values here, because the page writes to the
            // working copy.
            before = doc->GetDisplaySettings();
            c.act(p);
            after = s.GetWorkDoc()->GetDisplaySettings();
            s.OnCancel();
        })) << c.what;
        SCOPED_TRACE(c.what);
        c.check(after, before);
    }
}

TEST_F(DeepSkyPage, StoredWordsKeepOnlyTheirModeAndGroupBitAndKindsAreClamped)
{
    DisplaySettings& d = doc->GetDisplaySettings();
    d.m_clusterOptions = 0x7B;   // mode 3 (read as icons), group bit clear, other bits set
    d.m_galaxyOptions = 0x45;    // areas, shown, a stray bit
    d.m_deepSkyLabels = 17;      // labels on, kind 7: visual magnitudes
    ASSERT_TRUE(Open([](CFiltersSheet& s, CDeepSkyFilterPage& p) {
        // Field 0 holds the label kinds, and fields 1 to 3 the modes of clusters, nebulae and
        // galaxies. Cluster mode 3 matches no item and falls back to the first; label kind 7 is
        // cut to the last, 3.
        EXPECT_EQ(p.GetField(1)->GetCurrentItem(), 0);
        EXPECT_EQ(p.GetField(3)->GetCurrentItem(), 1);
        EXPECT_EQ(p.GetField(0)->GetCurrentItem(), 3);
        EXPECT_EQ(p.IsDlgButtonChecked(CDeepSkyFilterPage::kClusters), BST_UNCHECKED);
        // Sent to the page and not to the sheet, so the page saves its controls into the working
        // copy while the box stays open.
        Command(p, IDOK);
        const DisplaySettings& w = s.GetWorkDoc()->GetDisplaySettings();
        // What is saved comes from the controls, so stray bits vanish: 0x7B becomes mode 0 with
        // the group off, 0x45 becomes 4 + 1 = 5, and labels 17 become 10 + 3 = 13.
        EXPECT_EQ(w.m_clusterOptions, 0);
        EXPECT_EQ(w.m_galaxyOptions, 5);
        EXPECT_EQ(w.m_deepSkyLabels, 13);
        s.OnCancel();
    }));
}

TEST_F(DeepSkyPage, AGroupSwitchedOffDisablesItsClassesButKeepsAndSavesThem)
{
    DisplaySettings& d = doc->GetDisplaySettings();
    d.m_nebulaOptions = 4;
    // One nebula class on and one off, to show that switching the group off preserves both states.
    d.m_deepSkyClassOn[7] = 1;
    d.m_deepSkyClassOn[8] = 0;
    ASSERT_TRUE(Open([](CFiltersSheet& s, CDeepSkyFilterPage& p) {
        EXPECT_TRUE(p.GetClassButton(7)->IsWindowEnabled());
        ClickBox(p, CDeepSkyFilterPage::kNebulae);
        for (int i : {7, 8, 9})
            EXPECT_FALSE(p.GetClassButton(i)->IsWindowEnabled()) << i;
        EXPECT_FALSE(p.GetField(2)->IsWindowEnabled());
        // The cluster word is not set by this test, so the class button is compared with its own
        // group's box instead of a fixed state.
        EXPECT_TRUE(p.GetClassButton(0)->IsWindowEnabled() == (p.IsDlgButtonChecked(CDeepSkyFilterPage::kClusters) == BST_CHECKED));
        const DisplaySettings& w = s.GetWorkDoc()->GetDisplaySettings();
        EXPECT_EQ(w.m_deepSkyClassOn[7], 1);
        EXPECT_EQ(w.m_deepSkyClassOn[8], 0);
        EXPECT_EQ(w.m_nebulaOptions, 0);
        // The label limit never passes the faint end of the magnitude range.
        p.GetSlider(CDeepSkyFilterPage::kMagnitudeSlider)->SetValues(20, 90, FALSE);
        p.GetSlider(CDeepSkyFilterPage::kLabelSlider)->SetValues(20, 200, FALSE);
        // The label slider was put at 200, past the magnitude range's end of 90; handling the move
        // pulls its upper end back to 90, without waiting for a release.
        p.SendMessage(UM_SLIDER_MOVED, CDeepSkyFilterPage::kLabelSlider, MAKELPARAM(20, 200));
        int lo = 0, hi = 0;
        p.GetSlider(CDeepSkyFilterPage::kLabelSlider)->GetValues(lo, hi);
        EXPECT_EQ(hi, 90);
        s.OnCancel();
    }));
}
