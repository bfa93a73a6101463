// Panel windows built from the layout: sizes, control sets, access by id.
#include "tests/panels/panel_fixture.h"

using namespace paneltest;

namespace {

class PanelWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.Make());
        panel = new PanelWnd;
        ASSERT_TRUE(panel->Create(&parent, 4, &Resources()));
    }
    void TearDown() override
    {
        if (parent.GetSafeHwnd())
            parent.DestroyWindow();
    }
    Recorder parent;
    PanelWnd* panel = nullptr;   // owned by its window
};

}  // namespace

TEST_F(PanelWindow, SizesItselfFromTheLayoutAndKeepsItsSizeForAMissingOne)
{
    CRect r;
    EXPECT_EQ(panel->SizeToLayout(3), 1);
    panel->GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 120);
    EXPECT_EQ(r.Height(), 163);
    EXPECT_EQ(panel->SizeToLayout(99), 0);
    panel->GetWindowRect(&r);
    EXPECT_EQ(r.Height(), 163);
}

TEST_F(PanelWindow, BuildingASetTwiceLeavesOneControlPerRecord)
{
    ASSERT_EQ(panel->BuildControls(3), 1);
    EXPECT_EQ(ChildCount(panel), 34);
    ASSERT_EQ(panel->BuildControls(3), 1);
    EXPECT_EQ(ChildCount(panel), 34);
    EXPECT_EQ(panel->GetControlSet(), 3);
    // Another set replaces it; a missing one leaves none.
    ASSERT_EQ(panel->BuildControls(9), 1);
    EXPECT_EQ(ChildCount(panel), 26);
    EXPECT_EQ(panel->BuildControls(11), 0);
    EXPECT_EQ(ChildCount(panel), 0);
    EXPECT_EQ(panel->GetControlSet(), 0);
}

TEST_F(PanelWindow, ControlsTakeTheirKindsFlagsAndTextsFromTheirRecords)
{
    ASSERT_EQ(panel->BuildControls(3), 1);
    // Labels, buttons, fields and wells shown; every edit field hidden until its panel shows it.
    auto* title = dynamic_cast<CPanelLabel*>(panel->GetControl(37703));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->GetStyle() & WS_VISIBLE);
    EXPECT_EQ(title->GetLabelFont(), Resources().GetBoldFont());
    CString text;
    panel->GetControlString(37703, text);
    EXPECT_STREQ(text, "LOCATION");
    EXPECT_NE(dynamic_cast<CStripButton*>(panel->GetControl(37705)), nullptr);
    auto* position = dynamic_cast<CChoicePopupButton*>(panel->GetControl(37735));
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->GetCount(), 4);
    EXPECT_EQ(position->GetFont(), Resources().GetAltFont());   // this button always
    EXPECT_TRUE(position->HasDisabledSprite());
    auto* sites = dynamic_cast<CDropDownField*>(panel->GetControl(37740));
    ASSERT_NE(sites, nullptr);
    EXPECT_EQ(sites->GetMenuId(), 785);
    auto* units = dynamic_cast<CPanelEdit*>(panel->GetControl(37723));
    ASSERT_NE(units, nullptr);
    EXPECT_FALSE(units->GetStyle() & WS_VISIBLE);
    EXPECT_EQ(units->GetFlags(), CPanelEdit::ListMode);
    panel->GetControlString(37723, text);
    EXPECT_STREQ(text, "km\r\nt km\r\nm km");
    EXPECT_NE(dynamic_cast<CBevelWell*>(panel->GetControl(37706)), nullptr);
}

TEST_F(PanelWindow, AccessByIdKeepsToTheControlAndItsLimits)
{
    ASSERT_EQ(panel->BuildControls(3), 1);
    char one[1] = {'x'};
    panel->GetControlText(37703, one, 1);
    EXPECT_EQ(one[0], 0);
    char four[4];
    panel->GetControlText(37703, four, 4);
    EXPECT_STREQ(four, "LOC");
    panel->GetControlText(12345, four, 4);   // no such control
    EXPECT_STREQ(four, "");
    CString untouched = "keep";
    panel->GetControlString(12345, untouched);
    EXPECT_STREQ(untouched, "keep");

    // The list field of distance units has three lines.
    for (int line : {3, -1})
        panel->ScrollListField(37723, line);
    EXPECT_EQ(panel->GetListFieldLine(37723), 0);
    panel->ScrollListField(37723, 2);
    EXPECT_EQ(panel->GetListFieldLine(37723), 2);
    EXPECT_EQ(panel->GetListFieldLine(12345), 0);

    panel->SetControlValue(37735, 2);   // a button takes the value
    EXPECT_EQ(dynamic_cast<CChoiceButton*>(panel->GetControl(37735))->GetValue(), 2);
    panel->SetControlValue(37723, 1);   // an edit field is not a button: nothing
    EXPECT_EQ(panel->GetListFieldLine(37723), 2);
    panel->SetControlCheck(37705, TRUE);
    EXPECT_TRUE(dynamic_cast<CBevelButton*>(panel->GetControl(37705))->GetCheck());
    panel->DestroyControl(37705);
    EXPECT_EQ(panel->GetControl(37705), nullptr);
}

TEST_F(PanelWindow, RecordsOutsideAWindowsReachAreLeftOut)
{
    // A layout from a localised bundle is outside input: a control at an impossible place
    // or of an impossible size is not made; the others are.
    ControlRecord r;
    r.length = 28;
    const int32_t base[7] = {panel_layout::kWell, 1, 600, 5, 5, 20, 10};
    std::copy(base, base + 7, r.words);
    EXPECT_EQ(panel->CreateControl(r), 1);
    struct Case {
        int word;
        int32_t value;
    } cases[] = {{3, 956301372}, {4, -40000}, {5, 1768179045}, {6, -1}};
    int id = 601;
    for (const Case& c : cases) {
        ControlRecord bad = r;
        bad.words[2] = id++;
        bad.words[c.word] = c.value;
        EXPECT_EQ(panel->CreateControl(bad), 0) << c.word;
        EXPECT_EQ(panel->GetControl(bad.Id()), nullptr);
    }
    EXPECT_NE(panel->GetControl(600), nullptr);
}
