// Dialogs keep the pixel layout of their 8 x 16 design whatever the system font.
#include "document/dialogbases.h"
#include "platform/core_dlgtemplate.h"
#include "platform/core_resources.h"
#include <gtest/gtest.h>

// Checks that dialogs come out in the pixels of an 8 x 16 design font when the base units are
// larger. The scaling arithmetic is tried alone first, then on a dialog that creates its child in
// raw pixels, then on one whose edit comes from a template. AddTemplates registers both templates
// with the program module and must run before a dialog is created. The base units are shared
// state, which the dialog tests set first and put back to 8 x 16 at the end.
TEST(DialogBases, ScaleToDesign)
{
    const ScaledRect same = ScaleToDesign(80, 160, 40, 32, 8, 16);
    EXPECT_EQ(same.x, 80);
    EXPECT_EQ(same.y, 160);
    EXPECT_EQ(same.w, 40);
    EXPECT_EQ(same.h, 32);
    const ScaledRect big = ScaleToDesign(80, 160, 40, 32, 10, 20);
    EXPECT_EQ(big.x, 64);
    EXPECT_EQ(big.y, 128);
    EXPECT_EQ(big.w, 32);
    EXPECT_EQ(big.h, 25);  // 25.6 truncated
}

namespace {
// Template 1: an empty 160 x 120 dialog; template 2: the same with an edit at (40, 80),
// 20 x 16 dialog units, which is (80, 160), 40 x 32 pixels in the 8 x 16 design.
void AddTemplates()
{
    NXDlgTemplate t;
    t.style = WS_POPUP | WS_CAPTION;
    // Dialog units are a quarter of the base width and an eighth of the base height, so 160 x 120
    // is 320 x 240 pixels at 8 x 16 and 400 x 300 at 10 x 20.
    t.cx = 160;
    t.cy = 120;
    std::string rec = NXWriteDlgTemplate(t);
    NXProgramModule()->AddResource(RT_DIALOG, MAKEINTRESOURCE(1), rec.data(), (DWORD)rec.size());
    NXDlgItem edit;
    edit.style = WS_CHILD | WS_VISIBLE | WS_BORDER;
    edit.x = 40;
    edit.y = 80;
    edit.cx = 20;
    edit.cy = 16;
    edit.id = 100;
    edit.cls = "Edit";
    // Added after the first record was written, so template 1 stays empty.
    t.items.push_back(edit);
    rec = NXWriteDlgTemplate(t);
    NXProgramModule()->AddResource(RT_DIALOG, MAKEINTRESOURCE(2), rec.data(), (DWORD)rec.size());
}

// A dialog whose template holds one child at (80, 160), 40 x 32.
struct OneChildDialog : CNXDialog {
    CWnd child;
    CRect clientBefore;
    BOOL OnInitDialog() override
    {
        GetClientRect(&clientBefore);
        // Created before the base class initialises, so that the child is already there when the
        // layout is scaled.
        child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(80, 160, 120, 192), this, 100);
        return CNXDialog::OnInitDialog();
    }
};

CRect ChildRect(CWnd& parent, CWnd& child)
{
    CRect r;
    child.GetWindowRect(&r);
    parent.ScreenToClient(&r);
    return r;
}
}  // namespace

TEST(DialogBases, ChildrenMoveBackToTheDesign)
{
    AddTemplates();
    NXSetDialogBaseUnits(10, 20);
    {
        OneChildDialog dlg;
        dlg.m_defaultSize = CSize(400, 300);
        ASSERT_TRUE(dlg.Create(UINT(1)));
        const CRect r = ChildRect(dlg, dlg.child);
        EXPECT_EQ(r.left, 64);
        EXPECT_EQ(r.top, 128);
        EXPECT_EQ(r.Width(), 32);
        EXPECT_EQ(r.Height(), 25);
        // The dialog itself shrinks towards its design size.
        CRect client;
        dlg.GetClientRect(&client);
        EXPECT_LT(client.Width(), dlg.clientBefore.Width());
        EXPECT_LT(client.Height(), dlg.clientBefore.Height());
    }
    NXSetDialogBaseUnits(8, 16);
    {
        OneChildDialog dlg;
        ASSERT_TRUE(dlg.Create(UINT(1)));
        const CRect r = ChildRect(dlg, dlg.child);
        EXPECT_EQ(r.left, 80);
        EXPECT_EQ(r.top, 160);
        EXPECT_EQ(r.Width(), 40);
    }
}

TEST(DialogBases, TemplateControlsLandOnTheDesignWhateverTheFont)
{
    AddTemplates();
    for (const auto& bu : {std::pair{8, 16}, std::pair{10, 20}, std::pair{12, 24}}) {
        // At 12 x 24 the edit's 40, 80 units first come to 120, 240 pixels; times 8/12 and 16/24
        // they are 80, 160 again.
        NXSetDialogBaseUnits(bu.first, bu.second);
        CNXDialog dlg(UINT(2), nullptr);
        ASSERT_TRUE(dlg.Create(UINT(2)));
        CWnd* edit = dlg.GetDlgItem(100);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(ChildRect(dlg, *edit), CRect(80, 160, 120, 192)) << bu.first;
        CRect client;
        dlg.GetClientRect(&client);
        EXPECT_EQ(client.Size(), CSize(320, 240)) << bu.first;
    }
    NXSetDialogBaseUnits(8, 16);
}
