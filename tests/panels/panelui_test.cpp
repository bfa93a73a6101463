// What every panel controller shares: the shown line of a list field, the message after a
// wrong entry, the tooltip's variants for the Control panel's step buttons.
#include "document/nx3doc.h"
#include "panels/panelmanager.h"
#include "panels/panelservices.h"
#include "panels/panelui.h"
#include "platform/core_resources.h"
#include "tests/panels/panel_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace paneltest;

namespace {

std::vector<std::string> g_messages;
int Box(CWnd*, LPCSTR text, LPCSTR caption, UINT)
{
    g_messages.push_back(std::string(caption) + "|" + text);
    return IDOK;
}

class Controller : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.Make());
        panel = new PanelWnd;
        ASSERT_TRUE(panel->Create(&parent, 3, &Resources()));
        ui.AttachWindow(panel);
        ASSERT_EQ(panel->BuildControls(2), 1);   // the Time panel's controls
        g_messages.clear();
        g_PanelServices.messageBox = Box;
    }
    void TearDown() override
    {
        ui.DetachWindow(nullptr);
        parent.DestroyWindow();
    }
    Recorder parent;
    PanelWnd* panel = nullptr;
    PanelManager manager{nullptr};
    PlainPanelUI ui{&manager, kPanelTime};
};

}  // namespace

TEST_F(Controller, TheShownLineOfAListField)
{
    CString line;
    ui.GetListFieldText(37647, line);   // "am\r\npm"
    EXPECT_STREQ(line, "am");
    panel->ScrollListField(37647, 1);
    ui.GetListFieldText(37647, line);   // the last line has no CR after it
    EXPECT_STREQ(line, "pm");
    CString untouched = "x";
    ui.GetListFieldText(4242, untouched);
    EXPECT_STREQ(untouched, "x");
}

TEST_F(Controller, AWrongEntryIsCorrectedWithoutCountingAsAnEdit)
{
    g_PanelEditTracking = 1;
    ui.ReportBadValue("13", "12", 37640);
    CString text;
    panel->GetControlString(37640, text);
    EXPECT_STREQ(text, "12");
    EXPECT_EQ(g_PanelEditTracking, 1);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0],
              "Error|Sorry, you just input wrong value !\nYour last input is '13'\n\nValue was corrected to '12'");
}

TEST_F(Controller, StepButtonTooltipsFollowWhatTheControlPanelDrives)
{
    CNX3Doc doc;
    ui.SetDocument(&doc);
    auto* step = new CStripButton;
    ASSERT_TRUE(step->Create(38081, panel, 0, 0, 20, 16));
    struct Case {
        int quantity, positionSystem, directionSystem;
        LRESULT answered;
    } cases[] = {{2, 0, 1, 1}, {4, 0, 0, 1}, {9, 0, 0, 0}};
    for (const Case& c : cases) {
        doc.m_controlledQuantity = c.quantity;
        doc.m_positionCoordSys = c.positionSystem;
        doc.m_directionCoordSys = c.directionSystem;
        TOOLTIPTEXT tip{};
        tip.hdr.code = TTN_NEEDTEXT;
        tip.hdr.idFrom = UINT_PTR(step->m_hWnd);
        tip.uFlags = TTF_IDISHWND;
        LRESULT result = -1;
        EXPECT_EQ(ui.OnToolTipNeedText(&tip.hdr, &result), int(c.answered)) << c.quantity;
        EXPECT_EQ(result, c.answered);
    }
    // A tool not named by its window, or a control outside the panels' ranges: no tip.
    TOOLTIPTEXT tip{};
    tip.hdr.idFrom = UINT_PTR(step->m_hWnd);
    EXPECT_EQ(ui.OnToolTipNeedText(&tip.hdr, nullptr), 0);
    auto* other = new CStripButton;
    ASSERT_TRUE(other->Create(5000, panel, 0, 20, 20, 16));
    tip.uFlags = TTF_IDISHWND;
    tip.hdr.idFrom = UINT_PTR(other->m_hWnd);
    EXPECT_EQ(ui.OnToolTipNeedText(&tip.hdr, nullptr), 0);
    ui.SetDocument(nullptr);
}

TEST_F(Controller, TheAlternativeFontServesWhenTheResourcesAreRussian)
{
    // The program's own string 39447 reads "English": only the position-type button uses
    // the alternative font (see the panel window tests); labels use the normal one.
    EXPECT_FALSE(PanelsUseAlternativeFont());
    auto* label = dynamic_cast<CPanelLabel*>(panel->GetControl(39376));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetLabelFont(), Resources().GetNormalFont());

    // A resource bundle whose language reads "Russian": labels that are not bold take the
    // alternative font, bold ones keep theirs.
    const std::string dir = ::testing::TempDir();
    const std::string strings = dir + "/strings/lang.txt", bundle = dir + "/russian.nxr";
    std::filesystem::create_directories(dir + "/strings");
    std::ofstream(strings) << "39447\tRussian\n";
    ASSERT_EQ(std::system((std::string(NX_BUILD_DIR) + "/res/nx_resgen --bundle " + bundle + " " + strings).c_str()), 0);
    std::unique_ptr<NXModule> module(NXModule::LoadBundle(bundle.c_str()));
    ASSERT_NE(module, nullptr);
    HINSTANCE before = AfxGetResourceHandle();
    AfxSetResourceHandle(module.get());
    EXPECT_TRUE(PanelsUseAlternativeFont());
    ASSERT_EQ(panel->BuildControls(2), 1);
    AfxSetResourceHandle(before);
    label = dynamic_cast<CPanelLabel*>(panel->GetControl(39376));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetLabelFont(), Resources().GetAltFont());
    auto* title = dynamic_cast<CPanelLabel*>(panel->GetControl(37635));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetLabelFont(), Resources().GetBoldFont());
}
