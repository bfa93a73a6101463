// The labels of the planet windows as the screen shows them: a blue link label lies
// over its neighbours without hiding them, and every label's words fit the box its
// dialog template gives it at this platform's fonts.
#include "objinfo/hotlink.h"
#include "objinfo/objectinfo.h"
#include "tests/objinfo/infowindow_fixture.h"
#include "tests/support/gui_testing.h"

#include <strings.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class PlanetLabels : public infotest::InfoWindowFixture {
protected:
    PlanetLabels() : InfoWindowFixture("nx_planetlabels_") {}

    // Calls visit with the window's strip and then each page of its sheet, each shown,
    // and closes the window.
    void EachPart(CObjectInfoDialog* dialog, const std::function<void(CWnd*, const std::string&)>& visit)
    {
        struct Closer {
            CObjectInfoDialog* d;
            ~Closer()
            {
                d->SendMessage(WM_COMMAND, IDC_INFO_CLOSE, 0);
                NXPumpMessages(10);
            }
        } closer{dialog};
        visit(dialog, "strip");
        CPropertySheet* sheet = dialog->m_pSheet;
        ASSERT_NE(sheet, nullptr);
        for (int p = 0; p < sheet->GetPageCount(); ++p) {
            sheet->SetActivePage(p);
            NXPumpMessages(5);
            if (CWnd* page = sheet->GetActivePage())
                visit(page, "page " + std::to_string(p + 1));
        }
    }
};

const struct {
    const char* name;
    const char* statement;
} kPlanets[] = {
    {"Earth", "LOAD DIALOG INFO 6 2;"},
    {"Jupiter", "LOAD DIALOG INFO 6 4;"},
    {"Saturn", "LOAD DIALOG INFO 6 5;"},
};

std::vector<HWND> Children(CWnd* parent)
{
    std::vector<HWND> out;
    for (HWND c = ::GetWindow(parent->GetSafeHwnd(), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        out.push_back(c);
    return out;
}

CRect PlaceIn(CWnd* parent, HWND child)
{
    CRect r;
    ::GetWindowRect(child, &r);
    parent->ScreenToClient(&r);
    return r;
}

int R(DWORD p) { return int(p >> 16 & 0xFF); }
int G(DWORD p) { return int(p >> 8 & 0xFF); }
int B(DWORD p) { return int(p & 0xFF); }
// The link's blue or its red underline, or their blend with what lies beneath.
bool LinkInk(DWORD p) { return B(p) >= std::max(R(p), G(p)) + 8 || R(p) >= std::max(G(p), B(p)) + 8; }

}  // namespace

TEST_F(PlanetLabels, LinkLabelsLeaveWhatLiesBeneathThemInSight)
{
    for (const auto& planet : kPlanets) {
        SCOPED_TRACE(planet.name);
        CObjectInfoDialog* dialog = Unfold(planet.statement);
        ASSERT_NE(dialog, nullptr);
        int links = 0, overLabels = 0;
        EachPart(dialog, [&](CWnd* part, const std::string& where) {
            SCOPED_TRACE(where);
            int w = 0, h = 0;
            const std::vector<DWORD> shown = NXGrabWindowAsShown(part->GetSafeHwnd(), &w, &h);
            ASSERT_GT(w, 0);
            for (HWND c : Children(part)) {
                auto* link = dynamic_cast<CHotLinkLabel*>(CWnd::FromHandle(c));
                if (!link || !link->IsWindowVisible())
                    continue;
                ++links;
                const CRect r = PlaceIn(part, c) & CRect(0, 0, w, h);
                link->ShowWindow(SW_HIDE);
                NXPumpMessages(2);
                const std::vector<DWORD> beneath = NXGrabWindowAsShown(part->GetSafeHwnd());
                link->ShowWindow(SW_SHOW);
                NXPumpMessages(2);
                ASSERT_EQ(beneath.size(), shown.size());
                // Every pixel of the link's place is what lies beneath it, or the link's
                // own ink over that.
                int covered = 0, inkBeneath = 0;
                for (int y = r.top; y < r.bottom; ++y)
                    for (int x = r.left; x < r.right; ++x) {
                        const size_t i = size_t(y) * w + x;
                        inkBeneath += R(beneath[i]) + G(beneath[i]) + B(beneath[i]) < 300;
                        covered += shown[i] != beneath[i] && !LinkInk(shown[i]);
                    }
                overLabels += inkBeneath > 0;
                CString caption = link->m_caption;
                EXPECT_EQ(covered, 0) << "\"" << (const char*)caption << "\" hides " << covered << " pixels beneath it";
            }
        });
        EXPECT_GE(links, 8);
        if (std::string(planet.name) != "Earth") {
            EXPECT_GE(overLabels, 1) << "no link reaches over a neighbouring label";
        }
    }
}

TEST_F(PlanetLabels, EveryLabelsWordsFitItsBox)
{
    HDC dc = CreateCompatibleDC(nullptr);
    for (const auto& planet : kPlanets) {
        SCOPED_TRACE(planet.name);
        CObjectInfoDialog* dialog = Unfold(planet.statement);
        ASSERT_NE(dialog, nullptr);
        int measured = 0;
        EachPart(dialog, [&](CWnd* part, const std::string& where) {
            for (HWND c : Children(part)) {
                char cls[32] = "", text[256] = "";
                ::GetClassName(c, cls, sizeof cls);
                ::GetWindowText(c, text, sizeof text);
                const LONG style = ::GetWindowLong(c, GWL_STYLE);
                const LONG type = style & SS_TYPEMASK;
                if (strcasecmp(cls, "Static") != 0 || !*text || !::IsWindowVisible(c) ||
                    (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_LEFTNOWORDWRAP))
                    continue;
                const CRect box = PlaceIn(part, c);
                HGDIOBJ old = SelectObject(dc, (HFONT)::SendMessage(c, WM_GETFONT, 0, 0));
                RECT need{0, 0, box.Width(), 0};
                DrawText(dc, text, -1, &need,
                         DT_CALCRECT | DT_NOPREFIX | (type == SS_LEFTNOWORDWRAP ? DT_SINGLELINE : DT_WORDBREAK));
                SelectObject(dc, old);
                ++measured;
                EXPECT_LE(need.bottom, box.Height()) << where << ": \"" << text << "\" needs " << need.bottom
                                                     << " pixels down in a box of " << box.Height();
                if (type != SS_LEFTNOWORDWRAP) {
                    EXPECT_LE(need.right, box.Width()) << where << ": \"" << text << "\" needs " << need.right
                                                       << " pixels across in a box of " << box.Width();
                }
            }
        });
        EXPECT_GT(measured, 20);
    }
    DeleteDC(dc);
}
