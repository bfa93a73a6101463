// The labels of the planet windows as the screen shows them: a blue link label lies
// over its neighbours without hiding them, and every label's words fit the box its
// dialog template gives it at this platform's fonts.
#include "objinfo/hotlink.h"
#include "objinfo/objectinfo.h"
#include "objinfo/solar/planetpages.h"
#include "objinfo/solar/ringsmoons.h"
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

// The PHYSICAL DATA page's values stand in one column: each value's words end at the
// column's right edge and none starts outside it, in both modes, whatever the value's
// length (Jupiter's ellipticity has five decimals, the Earth's inclination two figures of
// minutes).
TEST_F(PlanetLabels, PhysicalDataValuesStandInOneColumn)
{
    static constexpr int kRelative[] = {2027, 2033, 2045, 2037, 2040, 2041, 2017, 2018, 2019, 2020, 2022, 2043};
    static constexpr int kAbsolute[] = {2032, 2036, 2038, 2040, 2041, 2017, 2018, 2019, 2020, 2021, 2044};
    for (const auto& planet : kPlanets) {
        SCOPED_TRACE(planet.name);
        CWnd* page = UnfoldedPage(planet.statement, 1);
        ASSERT_NE(page, nullptr);
        for (int mode = 0; mode < 2; ++mode) {
            SCOPED_TRACE(mode ? "absolute" : "relative");
            page->SendMessage(WM_COMMAND, 33175 + mode, 0);
            NXPumpMessages(5);
            int w = 0, h = 0;
            const std::vector<DWORD> shown = NXGrabWindowAsShown(page->GetSafeHwnd(), &w, &h);
            ASSERT_GT(w, 0);
            const CRect column = PlaceIn(page, page->GetDlgItem(mode ? 2032 : 2027)->m_hWnd);
            int values = 0;
            for (int id : mode ? std::vector<int>(std::begin(kAbsolute), std::end(kAbsolute))
                               : std::vector<int>(std::begin(kRelative), std::end(kRelative))) {
                CWnd* c = page->GetDlgItem(id);
                ASSERT_NE(c, nullptr) << id;
                if (!c->IsWindowVisible())
                    continue;
                // The value's ink across its row, between the filler dots and the units.
                const CRect box = PlaceIn(page, c->m_hWnd);
                int left = w, right = -1;
                for (int y = std::max(0, int(box.top)); y < std::min(h, int(box.bottom)); ++y)
                    for (int x = column.left; x < std::max(column.right, box.right) && x < w; ++x) {
                        const DWORD p = shown[size_t(y) * w + x];
                        if (R(p) + G(p) + B(p) < 200) {
                            left = std::min(left, x);
                            right = std::max(right, x);
                        }
                    }
                char text[64] = "";
                c->GetWindowText(text, sizeof text);
                ASSERT_GE(right, 0) << id << " \"" << text << "\" shows nothing";
                ++values;
                EXPECT_GE(left, column.left) << id << " \"" << text << "\" starts left of the values' column";
                EXPECT_LT(right, column.right) << id << " \"" << text << "\" ends right of the values' column";
                EXPECT_GE(right, column.right - 4) << id << " \"" << text << "\" ends short of the column's edge";
            }
            EXPECT_GE(values, 8);
        }
        CloseInfoWindow();
    }
}

// The RINGS & MOONS picture names each of its moons under its leader line and writes the
// scale's figures under their ticks and its unit at its end; names crowded together go
// to lower rows, clear of one another, and their leader lines reach down to them.
TEST_F(PlanetLabels, RingsAndMoonsNameTheMoonsAndTheScale)
{
    using namespace rings_moons;
    const struct {
        const char* name;
        const char* statement;
        std::vector<std::string> moons;
    } kCases[] = {
        {"Earth", "LOAD DIALOG INFO 6 2;", {"Moon"}},
        {"Jupiter", "LOAD DIALOG INFO 6 4;", {"Io", "Europa", "Ganymede", "Callisto"}},
        {"Saturn", "LOAD DIALOG INFO 6 5;", {"Mimas", "Enceladus", "Tethys", "Dione", "Rhea", "Titan", "Iapetus"}},
        {"Uranus", "LOAD DIALOG INFO 6 6;", {"Miranda", "Ariel", "Umbriel", "Titania", "Oberon"}},
    };
    HDC dc = CreateCompatibleDC(nullptr);
    int lowerRows = 0;
    for (const auto& planet : kCases) {
        SCOPED_TRACE(planet.name);
        auto* page = dynamic_cast<CPlanetRingsMoonsPage*>(UnfoldedPage(planet.statement, 2));
        ASSERT_NE(page, nullptr) << "no RINGS & MOONS page";
        ASSERT_EQ(page->m_pPicture->GetWidth(), kWidth) << "the picture from the data tree";
        int w = 0, h = 0;
        const std::vector<DWORD> shown = NXGrabWindowAsShown(page->GetSafeHwnd(), &w, &h);
        ASSERT_GT(w, 0);

        HGDIOBJ old = SelectObject(dc, page->m_pageFonts[0]->GetSafeHandle());
        const std::vector<CPlanetRingsMoonsPage::Label> labels =
            CPlanetRingsMoonsPage::Labels(page->m_objectId, CDC::FromHandle(dc));
        SelectObject(dc, old);
        std::vector<std::string> moons, scale;
        for (const auto& l : labels)
            (l.moon ? moons : scale).push_back(l.text);
        EXPECT_EQ(moons, planet.moons);
        EXPECT_EQ(scale, (std::vector<std::string>{"1", "10", "100", "planet radii"}));

        const CRect picture(0, 0, kWidth, kHeight);
        for (size_t i = 0; i < labels.size(); ++i) {
            const auto& l = labels[i];
            SCOPED_TRACE(l.text);
            EXPECT_EQ((picture & l.box), l.box) << "inside the picture";
            for (size_t j = 0; j < i; ++j)
                EXPECT_TRUE((l.box & labels[j].box).IsRectEmpty()) << "over \"" << labels[j].text << "\"";
            if (l.moon) {
                EXPECT_LE(std::abs(l.box.CenterPoint().x - l.anchor), 1) << "centred under its moon";
                EXPECT_GT(l.box.top, kLeaderBottom);
                EXPECT_LE(l.box.bottom, kNamesBottom);
            } else {
                EXPECT_GT(l.box.top, kTickBottom) << "under the scale";
                EXPECT_TRUE(l.box.left <= l.anchor + 3 && l.anchor <= l.box.right) << "at its tick";
            }
            // The words as the page shows them: light ink on the picture's dark ground.
            CRect onPage = l.box;
            onPage.OffsetRect(CPlanetRingsMoonsPage::kPictureX, CPlanetRingsMoonsPage::kPictureY);
            int ink = 0;
            for (int y = onPage.top; y < onPage.bottom && y < h; ++y)
                for (int x = onPage.left; x < onPage.right && x < w; ++x) {
                    const DWORD p = shown[size_t(y) * w + x];
                    ink += R(p) + G(p) + B(p) > 450;
                }
            EXPECT_GE(ink, 3 * int(l.text.size())) << "no words shown";
            // A name in a lower row: the leader line runs down to it unbroken.
            if (l.moon && l.box.top > kLeaderBottom + 2) {
                ++lowerRows;
                const int x = CPlanetRingsMoonsPage::kPictureX + l.anchor;
                for (int y = kLeaderTop; y < l.box.top; ++y) {
                    const DWORD p = shown[size_t(y + CPlanetRingsMoonsPage::kPictureY) * w + x];
                    ASSERT_GT(B(p), 100) << "the leader line breaks at y " << y;
                }
            }
        }
        CloseInfoWindow();
    }
    DeleteDC(dc);
    EXPECT_GE(lowerRows, 1) << "no crowded names went to a lower row";
}
