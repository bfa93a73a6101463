// Picture tabs: looks from rows of one bitmap, clicks passed on only by normal tabs.
#include "panels/bitmaptab.h"
#include "tests/panels/panel_fixture.h"

using namespace paneltest;

namespace {

class TabParent : public CWnd {
public:
    std::vector<CPoint> clicks;
    CBitmapTab* tabs[2] = {};

protected:
    afx_msg void OnLButtonDown(UINT, CPoint point)
    {
        clicks.push_back(point);
        CWnd* hit = nullptr;
        for (CBitmapTab* t : tabs) {
            CRect r;
            t->GetWindowRect(&r);
            ScreenToClient(&r);
            if (r.PtInRect(point))
                hit = t;
        }
        for (CBitmapTab* t : tabs)
            t->Deselect(hit);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TabParent, CWnd)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

}  // namespace

TEST(BitmapTab, ANormalTabSelectsItselfAndTellsItsParentOthersStayQuiet)
{
    TabParent parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 200, 50, nullptr, nullptr));
    CBitmap art;
    ASSERT_TRUE(art.LoadBitmap(769));
    CBitmapTab a, b;
    a.SetBitmap(&art, 57, 0, CBitmapTab::Normal, 0);
    b.SetBitmap(&art, 76, 0, CBitmapTab::Normal, 0);
    ASSERT_TRUE(a.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 5, 29, 24), &parent, 1));
    ASSERT_TRUE(b.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(40, 5, 59, 24), &parent, 2));
    parent.tabs[0] = &a;
    parent.tabs[1] = &b;

    EXPECT_EQ(a.SourceRect(19, 19), CRect(57, 0, 76, 19));
    a.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
    EXPECT_EQ(a.GetState(), CBitmapTab::Selected);
    ASSERT_EQ(parent.clicks.size(), 1u);
    EXPECT_EQ(parent.clicks[0], CPoint(13, 9));   // in the parent's coordinates
    EXPECT_EQ(a.SourceRect(19, 19), CRect(57, 19, 76, 38));   // the selected row

    // A selected or disabled tab: nothing changes and nobody hears of it.
    a.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
    b.Disable();
    b.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
    EXPECT_EQ(parent.clicks.size(), 1u);
    EXPECT_EQ(b.GetState(), CBitmapTab::Disabled);

    // Deselecting with the tab itself keeps it selected; with another returns it to normal.
    a.Deselect(&a);
    EXPECT_EQ(a.GetState(), CBitmapTab::Selected);
    b.SetNormal();
    b.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
    EXPECT_EQ(a.GetState(), CBitmapTab::Normal);
    EXPECT_EQ(b.GetState(), CBitmapTab::Selected);
    parent.DestroyWindow();
}
