// The filter box's Moons page: a moon's buttons, edit and magnified check against its
// settings in the working copy, the planets' moon lists with their scrolling, the column
// headers over every moon of a planet, and the magnification slider's scale.
#include "filters/moonspage.h"
#include "filters/picturewnd.h"
#include "filters/rangeslider.h"
#include "panels/controls.h"
#include "tests/filters/filterbox_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace filtertest;

namespace {

constexpr int kEarth = 0, kJupiter = 2, kSaturn = 3;

class MoonsPage : public FilterBoxFixture {
protected:
    void SetUp() override
    {
        FilterBoxFixture::SetUp();
        g_MoonsPlanet = kEarth;
    }
    bool Open(std::function<void(CFiltersSheet&, CMoonsFilterPage&)> script)
    {
        return OpenPage<CMoonsFilterPage>(1, std::move(script));
    }
};

// A click on a moon's button: a toggle flips first; the selector handles the command.
void Press(CMoonsSelectorWnd& s, int column, int row)
{
    CPictureWnd* b = s.GetButton(column, row);
    ASSERT_NE(b, nullptr);
    if (column >= 4)
        b->SetCheck(!b->GetCheck());
    s.SendMessage(WM_COMMAND, MAKEWPARAM(10000 + 8 * column + row, BN_CLICKED), 0);
    NXPumpMessages(2);
}

void ChoosePlanet(CMoonsFilterPage& p, int planet)
{
    p.SendMessage(WM_COMMAND, CMoonsFilterPage::kFirstPlanetItem + planet, 0);
    NXPumpMessages(2);
}

}  // namespace

TEST_F(MoonsPage, EachMoonControlWritesItsBodyInTheWorkingCopy)
{
    using D = const DisplaySettings&;
    struct Case {
        const char* what;
        int planet;
        std::function<void(CMoonsFilterPage&)> act;
        std::function<void(D after, D before)> check;
    };
    // Rows: the Moon (BodyIndex 9); Io, Europa .. (13, 14, ..); Mimas .. (29, ..).
    const Case cases[] = {
        {"the Moon hidden", kEarth, [](CMoonsFilterPage& p) { Press(*p.GetSelector(), 0, 0); },
         [](D a, D) { EXPECT_EQ(a.m_bodyDisplayMode[9], 0); }},
        {"Europa as an image", kJupiter, [](CMoonsFilterPage& p) { Press(*p.GetSelector(), 3, 1); },
         [](D a, D) { EXPECT_EQ(a.m_bodyDisplayMode[14], 3); }},
        {"Titan's orbit", kSaturn, [](CMoonsFilterPage& p) { Press(*p.GetSelector(), 5, 5); },
         [](D a, D b) { EXPECT_EQ(a.m_bodyOrbit[34], b.m_bodyOrbit[34] ? 0 : 1); }},
        {"Io's label", kJupiter,
         [](CMoonsFilterPage& p) {
             Press(*p.GetSelector(), 2, 0);
             Press(*p.GetSelector(), 4, 0);
         },
         [](D a, D b) { EXPECT_EQ(a.m_bodyLabel[13], b.m_bodyLabel[13] ? 0 : 1); }},
        {"the Moon magnified 40 times", kEarth,
         [](CMoonsFilterPage& p) {
             CMoonsSelectorWnd& s = *p.GetSelector();
             Press(s, 2, 0);
             s.GetCheck(0)->SetCheck(BST_CHECKED);
             s.SendMessage(WM_COMMAND, MAKEWPARAM(12000, BN_CLICKED), 0);
             s.SetDlgItemText(1818, "40");
             s.SendMessage(WM_COMMAND, MAKEWPARAM(1818, EN_CHANGE), 0);
             s.CommitEdit(0);
         },
         [](D a, D) {
             EXPECT_EQ(a.m_bodyDisplayMode[9], 2);
             EXPECT_EQ(a.m_bodyMagnified[9], 1);
             EXPECT_EQ(a.m_bodyMagnification[9], 40);
         }},
        {"moon phases", kEarth, [](CMoonsFilterPage& p) { ClickBox(p, 1661); },
         [](D a, D b) { EXPECT_EQ(a.m_moonPhases, b.m_moonPhases ? 0 : 1); }},
        {"the Moon's features", kEarth,
         [](CMoonsFilterPage& p) {
             p.CheckDlgButton(1648, BST_CHECKED);
             p.CheckDlgButton(1655, BST_UNCHECKED);
             ClickBox(p, 1655);
         },
         [](D a, D) {
             EXPECT_EQ(a.m_moonFeatures, 1);
             EXPECT_EQ(a.m_bodyFeatures[9], 12);
         }},
    };
    for (const Case& c : cases) {
        g_MoonsPlanet = c.planet;
        DisplaySettings before{}, after{};
        ASSERT_TRUE(Open([&](CFiltersSheet& s, CMoonsFilterPage& p) {
            before = doc->GetDisplaySettings();
            c.act(p);
            after = s.GetWorkDoc()->GetDisplaySettings();
            s.OnCancel();
        })) << c.what;
        SCOPED_TRACE(c.what);
        c.check(after, before);
        // Bodies of other planets are as the document has them.
        EXPECT_EQ(after.m_bodyDisplayMode[3], before.m_bodyDisplayMode[3]);
    }
}

TEST_F(MoonsPage, APlanetWithMoreThanEightMoonsScrollsAndAHeaderReachesThemAll)
{
    ASSERT_TRUE(Open([](CFiltersSheet& s, CMoonsFilterPage& p) {
        CMoonsSelectorWnd& sel = *p.GetSelector();
        const int count = p.GetMoonCount(kJupiter);
        ASSERT_GT(count, 8);
        ASSERT_EQ(p.GetMoonCount(kEarth), 1);
        // The Earth: one row shown, the other rows hidden.
        EXPECT_TRUE(sel.GetButton(1, 0)->IsWindowVisible());
        EXPECT_FALSE(sel.GetButton(1, 1)->IsWindowVisible());
        ChoosePlanet(p, kJupiter);
        EXPECT_EQ(g_MoonsPlanet, kJupiter);
        EXPECT_TRUE(sel.GetButton(1, 7)->IsWindowVisible());

        // Header "image": every moon of Jupiter, also those out of view.
        if (p.GetHeader(3)->GetCheck())
            p.SendMessage(WM_COMMAND, MAKEWPARAM(CMoonsFilterPage::kFirstHeader + 2, BN_CLICKED), 0);
        p.SendMessage(WM_COMMAND, MAKEWPARAM(CMoonsFilterPage::kFirstHeader + 3, BN_CLICKED), 0);
        NXPumpMessages(2);
        const DisplaySettings& w = s.GetWorkDoc()->GetDisplaySettings();
        for (int m = 0; m < count; ++m)
            EXPECT_EQ(w.m_bodyDisplayMode[CMoonsFilterPage::MoonBody(kJupiter, m)], 3) << m;
        EXPECT_TRUE(p.GetHeader(3)->GetCheck());
        EXPECT_FALSE(p.GetHeader(2)->GetCheck());

        // Scrolling by lines stops at the last full page.
        sel.Scroll(SB_LINEDOWN, 0);
        EXPECT_EQ(sel.GetTop(), 1);
        sel.Scroll(SB_BOTTOM, 0);
        EXPECT_EQ(sel.GetTop(), count - 8);
        sel.Scroll(SB_LINEDOWN, 0);
        EXPECT_EQ(sel.GetTop(), count - 8);
        // The bottom row is now the last moon.
        const int last = CMoonsFilterPage::MoonBody(kJupiter, count - 1);
        const uint8_t orbit = w.m_bodyOrbit[last];
        Press(sel, 5, 7);
        EXPECT_EQ(w.m_bodyOrbit[last], orbit ? 0 : 1);
        sel.Scroll(SB_TOP, 0);
        EXPECT_EQ(sel.GetTop(), 0);

        // Another planet and back: Jupiter's changes are kept.
        ChoosePlanet(p, kSaturn);
        EXPECT_LE(p.GetMoonCount(kSaturn), 9);
        ChoosePlanet(p, kJupiter);
        EXPECT_TRUE(sel.GetButton(3, 0)->GetCheck());
        EXPECT_EQ(w.m_bodyOrbit[last], orbit ? 0 : 1);
        s.OnCancel();
    }));
}

TEST_F(MoonsPage, TheSliderSetsTheMagnifiedMoonsAndTypingGreysItsScale)
{
    DisplaySettings& d = doc->GetDisplaySettings();
    d.m_bodyDisplayMode[13] = d.m_bodyDisplayMode[14] = 2;   // Io and Europa as disks
    d.m_bodyMagnified[13] = 1;
    d.m_bodyMagnified[14] = 0;
    d.m_bodyMagnification[13] = 5;
    d.m_bodyMagnification[14] = 7;
    g_MoonsPlanet = kJupiter;
    ASSERT_TRUE(Open([](CFiltersSheet& s, CMoonsFilterPage& p) {
        CMoonsSelectorWnd& sel = *p.GetSelector();
        p.SendMessage(UM_SLIDER_MOVED, CMoonsFilterPage::kSliderId, MAKELPARAM(0, 20));
        EXPECT_EQ(Text(sel, 1818), "100");
        EXPECT_EQ(Text(sel, 1819), "7");
        EXPECT_EQ(p.GetScaleColor(), COLORREF(0));
        p.SendMessage(UM_SLIDER_RELEASED, CMoonsFilterPage::kSliderId, MAKELPARAM(0, 20));
        const DisplaySettings& w = s.GetWorkDoc()->GetDisplaySettings();
        EXPECT_EQ(w.m_bodyMagnification[13], 100);
        EXPECT_EQ(w.m_bodyMagnification[14], 7);
        sel.SetDlgItemText(1818, "0");
        sel.SendMessage(WM_COMMAND, MAKEWPARAM(1818, EN_CHANGE), 0);
        NXPumpMessages(2);
        EXPECT_EQ(p.GetScaleColor(), CPlanetsFilterPage::kGreyScale);
        sel.CommitEdit(0);
        EXPECT_EQ(Text(sel, 1818), "1");
        EXPECT_EQ(w.m_bodyMagnification[13], 1);
        s.OnCancel();
    }));
}

TEST_F(MoonsPage, ItsControlsLieApartAndTheMagnificationBoxStandsOverTheEditColumn)
{
    g_MoonsPlanet = kSaturn;
    ASSERT_TRUE(Open([](CFiltersSheet& s, CMoonsFilterPage& p) {
        auto rectOf = [](CWnd* w) {
            CRect r;
            w->GetWindowRect(&r);
            return r;
        };
        // Every shown control of the page but the group boxes (which frame others) has a
        // place of its own.
        std::vector<std::pair<int, CRect>> controls;
        for (CWnd* c = p.GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
            char cls[32] = "";
            ::GetClassName(c->GetSafeHwnd(), cls, sizeof cls);
            const bool group = std::string(cls) == WC_BUTTON && (c->GetStyle() & BS_TYPEMASK) == BS_GROUPBOX;
            if (c->IsWindowVisible() && !group)
                controls.emplace_back(c->GetDlgCtrlID(), rectOf(c));
        }
        ASSERT_GE(controls.size(), 20u);
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j) {
                CRect both;
                EXPECT_FALSE(both.IntersectRect(&controls[i].second, &controls[j].second))
                    << controls[i].first << " and " << controls[j].first << " overlap";
            }
        // The magnification box holds the slider and the magnified header and runs down
        // over the selector's edits and checks; the mode and option headers stand over
        // their button columns.
        CMoonsSelectorWnd& sel = *p.GetSelector();
        const CRect box = rectOf(p.GetDlgItem(13000));
        const CRect slider = rectOf(p.GetDlgItem(CMoonsFilterPage::kSliderId));
        CRect inside;
        EXPECT_TRUE(inside.IntersectRect(&box, &slider) && inside == slider);
        const CRect magnified = rectOf(p.GetHeader(4));
        EXPECT_TRUE(magnified.left >= box.left && magnified.right <= box.right);
        const CRect edit = rectOf(sel.GetDlgItem(1818)), check = rectOf(sel.GetDlgItem(12000));
        EXPECT_TRUE(edit.left > box.left && check.right < box.right) << box.left << " " << box.right;
        EXPECT_GE(box.bottom, rectOf(&sel).bottom);
        // (The selector's border may or may not shift its client area by its pixel.)
        for (int q : {0, 1, 2, 3, 5, 6, 7})
            EXPECT_NEAR(rectOf(p.GetHeader(q)).left, rectOf(sel.GetButton(q <= 3 ? q : q - 1, 0)).left, 1) << q;
        s.OnCancel();
    }));
}
