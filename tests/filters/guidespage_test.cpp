// The filter box's Guides page: every check box against its switch in the working copy,
// the horizon's word (style plus 10 when shown), and the groups' enabling.
#include "filters/guidespage.h"
#include "panels/controls.h"
#include "tests/filters/filterbox_fixture.h"

#include <gtest/gtest.h>

using namespace filtertest;

namespace {

// Runs a script against the Guides page while its filter sheet is open. The tests prepare the
// document before Open, click boxes on the page, and read the outcome from the sheet's working
// copy. Each script ends by cancelling the sheet itself.
class GuidesPage : public FilterBoxFixture {
protected:
    bool Open(std::function<void(CFiltersSheet&, CGuidesFilterPage&)> script)
    {
        return OpenPage<CGuidesFilterPage>(8, std::move(script));
    }
};

}  // namespace

TEST_F(GuidesPage, EachBoxSwitchesItsGuideInTheWorkingCopy)
{
    struct Case {
        int id;
        // A pointer to member lets one loop read and write whichever switch a row names; only
        // int16_t fields fit.
        int16_t DisplaySettings::*field;
    };
    // Row order matters: the loop below takes rows up to the current one as already clicked. The
    // horizon's box, 1792, has no row because it changes m_horizonSetting, which is not a plain 0
    // or 1.
    const Case cases[] = {
        {1787, &DisplaySettings::m_localGuidesOn},     {1791, &DisplaySettings::m_localZenithNadir},
        {1793, &DisplaySettings::m_localMeridian},     {1794, &DisplaySettings::m_localCompass},
        {1795, &DisplaySettings::m_localGrid},         {1796, &DisplaySettings::m_localNumbering},
        {1788, &DisplaySettings::m_celestialGuidesOn}, {1797, &DisplaySettings::m_celestialPoles},
        {1798, &DisplaySettings::m_celestialEquator},  {1799, &DisplaySettings::m_celestialMeridian},
        {1800, &DisplaySettings::m_celestialVernalEquinox}, {1801, &DisplaySettings::m_celestialGrid},
        {1802, &DisplaySettings::m_celestialNumbering}, {1790, &DisplaySettings::m_eclipticGuidesOn},
        {1803, &DisplaySettings::m_eclipticPoles},     {1804, &DisplaySettings::m_eclipticEquator},
        {1805, &DisplaySettings::m_eclipticMeridian},  {1806, &DisplaySettings::m_eclipticAxes},
        {1807, &DisplaySettings::m_eclipticPlane},     {1813, &DisplaySettings::m_eclipticGrid},
        {1814, &DisplaySettings::m_eclipticNumbering}, {1789, &DisplaySettings::m_galacticGuidesOn},
        {1808, &DisplaySettings::m_galacticPoles},     {1809, &DisplaySettings::m_galacticEquator},
        {1810, &DisplaySettings::m_galacticMeridian},  {1811, &DisplaySettings::m_galacticAxes},
        {1812, &DisplaySettings::m_galacticPlane},     {1815, &DisplaySettings::m_galacticGrid},
        {1816, &DisplaySettings::m_galacticNumbering},
    };
    ASSERT_TRUE(Open([&](CFiltersSheet& s, CGuidesFilterPage& p) {
        // Bound by reference, so each read of w after a click sees the new value.
        const DisplaySettings& w = s.GetWorkDoc()->GetDisplaySettings();
        for (const Case& c : cases) {
            // Any nonzero value counts as on, so the click must leave exactly 0 or 1.
            const int16_t before = w.*c.field ? 1 : 0;
            ClickBox(p, c.id);
            EXPECT_EQ(w.*c.field, 1 - before) << c.id;
            // Every other switch is as the document has it.
            DisplaySettings expected = doc->GetDisplaySettings();
            // Rows clicked so far take their values from w, later rows keep the document's. At
            // 1793, for instance, 1787, 1791 and 1793 are copied, so a click that also changed
            // 1794 fails the comparison.
            for (const Case& k : cases)
                if (&k <= &c)
                    expected.*k.field = w.*k.field;
            // These two are copied from w, so this test expects nothing of them; the horizon word
            // has its own test below.
            expected.m_guidesOn = w.m_guidesOn;
            expected.m_horizonSetting = w.m_horizonSetting;
            // Comparing the whole struct also covers fields that have no row in the table.
            EXPECT_EQ(std::memcmp(&expected, &w, sizeof w), 0) << c.id;
        }
        s.OnCancel();
    }));
}

TEST_F(GuidesPage, TheHorizonWordHoldsItsStyleAndWhetherItIsShown)
{
    doc->GetDisplaySettings().m_horizonSetting = 12;   // shown, opaque
    // The style field needs the local group on as well as the horizon shown, so with this set only
    // hiding the horizon can disable it below.
    doc->GetDisplaySettings().m_localGuidesOn = 1;
    ASSERT_TRUE(Open([](CFiltersSheet& s, CGuidesFilterPage& p) {
        const DisplaySettings& w = s.GetWorkDoc()->GetDisplaySettings();
        EXPECT_EQ(p.IsDlgButtonChecked(1792), BST_CHECKED);
        EXPECT_EQ(p.GetHorizonStyle(), 2);
        EXPECT_EQ(p.GetStyleField()->GetCurrentItem(), 2);
        ClickBox(p, 1792);   // hidden: the style stays
        // 12 - 10 = 2: only the shown part goes.
        EXPECT_EQ(w.m_horizonSetting, 2);
        EXPECT_FALSE(p.GetStyleField()->IsWindowEnabled());
        // Shown again, so the word is back at 12 before the style changes.
        ClickBox(p, 1792);
        p.SendMessage(WM_COMMAND, CGuidesFilterPage::kFirstStyleItem + 1, 0);   // "Transparent"
        // Style 1 plus the 10 for shown; choosing a style doesn't hide the horizon.
        EXPECT_EQ(w.m_horizonSetting, 11);
        EXPECT_EQ(p.GetStyleField()->GetCurrentItem(), 1);
        s.OnCancel();
    }));
    doc->GetDisplaySettings().m_horizonSetting = 7;   // a style out of range reads as opaque, hidden
    ASSERT_TRUE(Open([](CFiltersSheet& s, CGuidesFilterPage& p) {
        EXPECT_EQ(p.IsDlgButtonChecked(1792), BST_UNCHECKED);
        EXPECT_EQ(p.GetHorizonStyle(), 2);
        s.OnCancel();
    }));
}

TEST_F(GuidesPage, AGroupSwitchEnablesItsBoxesWhichKeepTheirChecks)
{
    // ClickBox toggles, so the groups must start on for the first click to turn them off.
    doc->GetDisplaySettings().m_localGuidesOn = 1;
    // Style 0, shown.
    doc->GetDisplaySettings().m_horizonSetting = 10;
    doc->GetDisplaySettings().m_eclipticGuidesOn = 1;
    doc->GetDisplaySettings().m_eclipticGrid = 1;
    ASSERT_TRUE(Open([](CFiltersSheet& s, CGuidesFilterPage& p) {
        EXPECT_TRUE(p.GetStyleField()->IsWindowEnabled());
        ClickBox(p, 1787);   // local off: the style field too, though Horizon stays checked
        EXPECT_FALSE(p.GetStyleField()->IsWindowEnabled());
        EXPECT_FALSE(p.GetDlgItem(1796)->IsWindowEnabled());
        EXPECT_EQ(p.IsDlgButtonChecked(1792), BST_CHECKED);
        ClickBox(p, 1787);
        EXPECT_TRUE(p.GetStyleField()->IsWindowEnabled());
        ClickBox(p, 1790);   // ecliptic off
        // The ecliptic boxes' ids are not contiguous: 1808 to 1812 belong to the galactic group.
        for (int id : {1803, 1804, 1805, 1806, 1807, 1813, 1814})
            EXPECT_FALSE(p.GetDlgItem(id)->IsWindowEnabled()) << id;
        EXPECT_EQ(p.IsDlgButtonChecked(1813), BST_CHECKED);
        // The stored switch survives too, not just the check mark on the disabled box.
        EXPECT_EQ(s.GetWorkDoc()->GetDisplaySettings().m_eclipticGrid, 1);
        // The celestial switch isn't set by this test, so its box is compared with the group's own
        // check rather than a fixed state.
        EXPECT_TRUE(p.GetDlgItem(1797)->IsWindowEnabled() == (p.IsDlgButtonChecked(1788) == BST_CHECKED));
        s.OnCancel();
    }));
}
