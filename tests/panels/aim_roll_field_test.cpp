// The expanded Aim panel's roll angle reads whole: the sign, the three digits and the
// degree sign each show all of their text as the panel draws it, inside the well.
#include "document/nx3doc.h"
#include "framework/codes.h"
#include "panels/aimui.h"
#include "panels/panelmanager.h"
#include "panels/panelservices.h"
#include "tests/panels/panel_fixture.h"
#include "tests/support/gui_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace paneltest;

namespace {

int QuietBox(CWnd*, LPCSTR, LPCSTR, UINT) { return IDOK; }
int QuietAimBox(LPCSTR) { return IDOK; }

// The columns of a picture (0x00RRGGBB, `width` wide) in the rectangle r that hold a dark
// pixel: the text's ink on a light field.
int InkColumns(const std::vector<DWORD>& p, int width, const RECT& r)
{
    int n = 0;
    for (int x = r.left; x < r.right; ++x) {
        bool ink = false;
        for (int y = r.top; y < r.bottom && !ink; ++y) {
            const DWORD v = p[size_t(y) * size_t(width) + size_t(x)];
            ink = (v >> 16 & 0xFF) < 100 && (v >> 8 & 0xFF) < 100 && (v & 0xFF) < 100;
        }
        n += ink;
    }
    return n;
}

class AimRoll : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.Make());
        panel = new PanelWnd;
        ASSERT_TRUE(panel->Create(&parent, 3, &Resources()));
        manager.GetObjectMenus().Initialize();
        ui.SetDocument(&doc);
        ui.AttachWindow(panel);
        g_PanelServices.messageBox = QuietBox;
        g_PanelServices.aimMessageBox = QuietAimBox;
        *manager.AimExpanded() = 1;
        ui.BuildControls();
        parent.ShowWindow(SW_SHOW);
        panel->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        ui.DetachWindow(nullptr);
        parent.DestroyWindow();
    }
    // A control's rectangle in the panel's client coordinates.
    RECT InPanel(int id)
    {
        RECT r{};
        CWnd* c = panel->GetControl(id);
        if (!c)
            return r;
        c->GetWindowRect(&r);
        panel->ScreenToClient(&r);
        return r;
    }
    // The ink columns of a text in the panels' edit font, in a field wide enough for it.
    int WholeTextInk(const std::string& text)
    {
        CEdit probe;
        if (!probe.Create(WS_CHILD | WS_VISIBLE | ES_READONLY, CRect(0, 0, 120, 14), &parent, 1))
            return -1;
        probe.SetFont(Resources().GetEditFont(), TRUE);
        probe.SetMargins(0, 0);
        probe.SetWindowText(text.c_str());
        int w = 0, h = 0;
        const std::vector<DWORD> p = NXGrabWindow(probe.m_hWnd, &w, &h);
        probe.DestroyWindow();
        return p.empty() ? -1 : InkColumns(p, w, RECT{0, 0, w, h});
    }

    Recorder parent;
    PanelWnd* panel = nullptr;
    CNX3Doc doc;
    PanelManager manager{nullptr};
    NXViewUI ui{&manager};
};

}  // namespace

TEST_F(AimRoll, SignDigitsAndDegreeSignShowWholeInsideTheWell)
{
    const RECT well = InPanel(37766), plane = InPanel(37770);
    ASSERT_GT(well.right - well.left, 0);
    EXPECT_LE(plane.right, well.left) << "the plane's drop-down runs into the roll's well";
    for (const int roll : {0, -123, 180}) {
        SCOPED_TRACE("roll " + std::to_string(roll));
        doc.SetRollAngle(roll);
        doc.RecomputeState();
        ui.UpdateFromDocument();
        int w = 0, h = 0;
        const std::vector<DWORD> shown = NXGrabWindowAsShown(panel->m_hWnd, &w, &h);
        ASSERT_FALSE(shown.empty());
        const struct {
            int id;
            const char* what;
        } kFields[] = {{37767, "sign"}, {37768, "digits"}, {37769, "degree sign"}};
        for (const auto& f : kFields) {
            SCOPED_TRACE(f.what);
            const RECT r = InPanel(f.id);
            // Inside the well's sunken border (two pixels).
            EXPECT_GE(r.left, well.left + 2);
            EXPECT_LE(r.right, well.right - 2);
            ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h);
            // The sign's field holds both signs and shows one.
            CString text;
            if (f.id == 37767)
                ui.GetListFieldText(f.id, text);
            else
                panel->GetControl(f.id)->GetWindowText(text);
            ASSERT_FALSE(text.IsEmpty());
            EXPECT_EQ(InkColumns(shown, w, r), WholeTextInk(LPCSTR(text))) << "\"" << LPCSTR(text) << "\" is cut";
        }
    }
}
