// The filter box opened from the running program's Display > Filter box: what OK and
// Cancel do to the document and its undo history, the preview drawn from the working
// copy, the limiting-magnitude edit and slider, and the tabs of the sheet.
#include "document/history.h"
#include "filters/filterbox.h"
#include "filters/rangeslider.h"
#include "tests/filters/filterbox_fixture.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace filtertest;

namespace {

bool SameSettings(const DisplaySettings& a, const DisplaySettings& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The FILTER statement that turns one block into another: "index change" for each byte
// that differs, the change taken between signed bytes.
std::string FilterStatement(const DisplaySettings& from, const DisplaySettings& to)
{
    const auto* a = reinterpret_cast<const int8_t*>(&from);
    const auto* b = reinterpret_cast<const int8_t*>(&to);
    std::string text = "FILTER\n";
    for (size_t i = 0; i < sizeof(DisplaySettings); ++i)
        if (a[i] != b[i])
            text += std::to_string(i) + " " + std::to_string(int(b[i]) - int(a[i])) + "\n";
    return text + ";";
}

std::vector<uint8_t> Pixels(DibSurface& s)
{
    RasterInfo r;
    std::vector<uint8_t> out;
    if (!s.Lock(0, r) || !r.pixels)
        return out;
    const size_t row = size_t(std::abs(r.pitch));
    for (int y = 0; y < r.height; ++y) {
        const uint8_t* p = r.pixels + ptrdiff_t(y) * r.pitch;
        out.insert(out.end(), p, p + row);
    }
    s.Unlock();
    return out;
}

class FilterBox : public FilterBoxFixture {};

}  // namespace

TEST_F(FilterBox, OkWritesTheSettingsBackAsOneFilterGroupThatUndoTakesBack)
{
    CCommandHistory& history = *doc->GetHistory();
    const DisplaySettings before = doc->GetDisplaySettings();
    const int groups = history.GetSize();
    DisplaySettings work{};
    ASSERT_TRUE(Open([&](CFiltersSheet& s) {
        ClickBox(s, 1645);   // stars
        s.SetDlgItemText(1713, "7.3");
        s.CommitMagnitude();
        // Only the working copy changed while the box is open.
        EXPECT_TRUE(SameSettings(doc->GetDisplaySettings(), before));
        EXPECT_EQ(s.GetWorkDoc()->GetDisplaySettings().m_starsOn, before.m_starsOn ? 0 : 1);
        work = s.GetWorkDoc()->GetDisplaySettings();
        s.GetDlgItem(IDOK)->SetFocus();
        s.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }));
    const DisplaySettings& after = doc->GetDisplaySettings();
    EXPECT_TRUE(SameSettings(after, work));
    EXPECT_EQ(after.m_starsOn, before.m_starsOn ? 0 : 1);
    EXPECT_FLOAT_EQ(after.m_limitingMagnitude, 7.3f);
    EXPECT_TRUE(doc->IsModified());
    ASSERT_EQ(history.GetSize(), groups + 1);
    const std::string group = history.GetAt(history.GetCurrent());
    EXPECT_EQ(group, "{" + FilterStatement(before, after) + "\n}\n");

    frame->SendMessage(WM_COMMAND, ID_EDIT_UNDO_CMD, 0);
    // The undo is carried out by the message loop: give a busy machine up to two seconds.
    for (int pass = 0; pass < 400 && !SameSettings(doc->GetDisplaySettings(), before); ++pass)
        NXPumpMessages(5);
    EXPECT_TRUE(SameSettings(doc->GetDisplaySettings(), before));
}

TEST_F(FilterBox, OkWithoutAChangeStillAddsAnEmptyFilterGroup)
{
    CCommandHistory& history = *doc->GetHistory();
    const int groups = history.GetSize();
    ASSERT_TRUE(Open([](CFiltersSheet& s) { s.OnOK(); }));
    ASSERT_EQ(history.GetSize(), groups + 1);
    EXPECT_EQ(std::string(history.GetAt(history.GetCurrent())).rfind("{FILTER\n;", 0), 0u);
}

namespace {

// Where the document looks from and at, and when.
struct Place {
    int32_t centerType = 0, centerIndex = 0, ownerType = 0, ownerIndex = 0, positionType = 0, jd = 0;
    double fraction = 0, lon = 0, lat = 0, dist = 0, ra = 0, dec = 0;
};

Place PlaceOf(CNX3Doc& d)
{
    Place p;
    d.GetCenterOn(p.centerType, p.centerIndex, 0);
    d.GetPositionOwner(p.ownerType, p.ownerIndex);
    p.positionType = d.GetPositionType();
    d.GetTimeValue(p.jd, p.fraction);
    d.GetPositionValue(p.lon, p.lat, p.dist);
    d.GetDirectionValue(p.ra, p.dec);
    return p;
}

void ExpectSamePlace(const Place& a, const Place& b)
{
    EXPECT_EQ(a.centerType, b.centerType);
    EXPECT_EQ(a.centerIndex, b.centerIndex);
    EXPECT_EQ(a.ownerType, b.ownerType);
    EXPECT_EQ(a.ownerIndex, b.ownerIndex);
    EXPECT_EQ(a.positionType, b.positionType);
    EXPECT_EQ(a.jd, b.jd);
    EXPECT_NEAR(a.fraction, b.fraction, 1e-9);
    EXPECT_NEAR(a.lon, b.lon, 1e-9);
    EXPECT_NEAR(a.lat, b.lat, 1e-9);
    EXPECT_NEAR(a.dist, b.dist, 1e-9);
    EXPECT_NEAR(a.ra, b.ra, 1e-7);
    EXPECT_NEAR(a.dec, b.dec, 1e-7);
}

struct CentreCase {
    const char* what;
    int32_t type, index;
};
const CentreCase kCentreCases[] = {
    {"a planet looked at", OBJ_BODY, 5},   // Saturn, its moons about it in the frame
    {"a star looked at", OBJ_STAR, 9},
    {"nothing centred", OBJ_NONE, -1},
};

}  // namespace

// The box changes what the sky shows, not where the view looks: OK with nothing changed
// keeps the centred object (or none), the place, the time and the direction.
TEST_F(FilterBox, OkWithoutAChangeKeepsTheCentredObjectPlaceTimeAndDirection)
{
    for (const CentreCase& c : kCentreCases) {
        SCOPED_TRACE(c.what);
        doc->SetCenterOn(c.type, c.index);
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(5);
        const Place before = PlaceOf(*doc);
        ASSERT_EQ(before.centerType, c.type);
        ASSERT_EQ(before.centerIndex, c.index);
        ASSERT_TRUE(Open([&](CFiltersSheet& s) {
            // The working copy starts looking at what the document looks at.
            ExpectSamePlace(PlaceOf(*s.GetWorkDoc()), before);
            s.OnOK();
        }));
        ExpectSamePlace(PlaceOf(*doc), before);
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(5);
        ExpectSamePlace(PlaceOf(*doc), before);
    }
}

// A centre or a time that a page sets in the working copy reaches the document on OK.
TEST_F(FilterBox, OkCarriesACentreAndATimeSetInTheBoxToTheDocument)
{
    for (const CentreCase& c : kCentreCases) {
        SCOPED_TRACE(c.what);
        doc->SetCenterOn(c.type, c.index);
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(5);
        int32_t jd = 0;
        double fraction = 0;
        doc->GetTimeValue(jd, fraction);
        ASSERT_TRUE(Open([&](CFiltersSheet& s) {
            s.GetWorkDoc()->SetTimeValue(jd + 3, 0.25, 1);
            s.GetWorkDoc()->SetCenterOn(OBJ_BODY, 10);   // the Sun
            s.OnOK();
        }));
        const Place after = PlaceOf(*doc);
        EXPECT_EQ(after.centerType, OBJ_BODY);
        EXPECT_EQ(after.centerIndex, 10);
        EXPECT_EQ(after.jd, jd + 3);
        EXPECT_NEAR(after.fraction, 0.25, 1e-9);
    }
}

TEST_F(FilterBox, CancelLeavesTheDocumentAndItsHistoryAndRemembersThePage)
{
    CCommandHistory& history = *doc->GetHistory();
    const DisplaySettings before = doc->GetDisplaySettings();
    const int groups = history.GetSize(), current = history.GetCurrent();
    ASSERT_TRUE(Open([](CFiltersSheet& s) {
        EXPECT_EQ(s.GetActiveIndex(), 0);
        s.ActivatePage(5, TRUE);
        ClickBox(s, 1640);
        ClickBox(s, 1650);
        s.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }));
    EXPECT_TRUE(SameSettings(doc->GetDisplaySettings(), before));
    EXPECT_EQ(history.GetSize(), groups);
    EXPECT_EQ(history.GetCurrent(), current);

    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(frame->FilterPage(), 5);
    ASSERT_TRUE(Open([](CFiltersSheet& s) {
        EXPECT_EQ(s.GetActiveIndex(), 5);
        s.OnCancel();
    }));
}

TEST_F(FilterBox, ThePreviewDrawsTheWorkingCopyOnlyWhileShowPreviewIsOn)
{
    // A celestial grid that is in every picture.
    DisplaySettings& d = doc->GetDisplaySettings();
    d.m_starsOn = d.m_guidesOn = d.m_celestialGuidesOn = d.m_celestialGrid = d.m_celestialEquator = 1;
    ASSERT_TRUE(Open([&](CFiltersSheet& s) {
        CFiltersPreview* p = s.GetPreview();
        ASSERT_NE(p, nullptr);
        const int renders = p->GetRenders();
        EXPECT_GE(renders, 1);   // drawn when the box opened
        const std::vector<uint8_t> sky = Pixels(p->GetSurface());
        ASSERT_FALSE(sky.empty());
        ASSERT_NE(std::count(sky.begin(), sky.end(), 0), std::ptrdiff_t(sky.size()));
        // Everything the sky shows switched off in the copy: the picture changes, the
        // document's settings do not.
        for (int id = 1640; id <= 1650; ++id)
            if (static_cast<CButton*>(s.GetDlgItem(id))->GetCheck() == BST_CHECKED)
                ClickBox(s, id);
        EXPECT_GT(p->GetRenders(), renders);
        EXPECT_NE(Pixels(p->GetSurface()), sky);
        EXPECT_EQ(s.GetWorkDoc()->GetDisplaySettings().m_starsOn, 0);
        EXPECT_NE(doc->GetDisplaySettings().m_starsOn, 0);

        ClickBox(s, 1976);   // "Show preview" off
        EXPECT_EQ(g_ShowPreview, 0);
        const int off = p->GetRenders();
        ClickBox(s, 1645);
        EXPECT_EQ(p->GetRenders(), off);
        EXPECT_EQ(s.GetWorkDoc()->GetDisplaySettings().m_starsOn, 1);
        ClickBox(s, 1976);   // on again: drawn at once
        EXPECT_EQ(p->GetRenders(), off + 1);
        s.OnCancel();
    }));
    g_ShowPreview = 1;
}

TEST_F(FilterBox, TheMagnitudeEditTakesDigitsAndOnePointAndIsClampedWhenCommitted)
{
    doc->SetZoomValue(10);
    ASSERT_TRUE(Open([&](CFiltersSheet& s) {
        CRangeSlider* slider = s.GetMagnitudeSlider();
        ASSERT_NE(slider, nullptr);
        struct Case {
            const char* typed;
            const char* shown;
            int sliderHigh;
        };
        const Case cases[] = {{"25", "20.00", 200}, {".5", "0.50", 5}, {"7a-.3.1", "7.31", 73}, {"", "0.00", 0}};
        for (const Case& c : cases) {
            s.SetDlgItemText(1713, c.typed);   // each change filtered as typed
            s.CommitMagnitude();
            EXPECT_EQ(Text(s, 1713), c.shown) << c.typed;
            int lo = 0, hi = 0;
            slider->GetValues(lo, hi);
            EXPECT_EQ(hi, c.sliderHigh) << c.typed;
        }
        // At zoom 10 the base magnitude is 5 below the entered one.
        s.SetDlgItemText(1713, "8");
        s.CommitMagnitude();
        const DisplaySettings& w = s.GetWorkDoc()->GetDisplaySettings();
        EXPECT_FLOAT_EQ(w.m_limitingMagnitude, 8.0f);
        EXPECT_NEAR(w.m_baseLimitingMagnitude, 3.0f, 1e-4);

        // Dragging shows tenths without touching the copy; the release applies them.
        const int renders = s.GetPreview()->GetRenders();
        s.SendMessage(UM_SLIDER_MOVED, 2666, MAKELPARAM(0, 73));
        EXPECT_EQ(Text(s, 1713), "7.30");
        EXPECT_FLOAT_EQ(w.m_limitingMagnitude, 8.0f);
        EXPECT_EQ(s.GetPreview()->GetRenders(), renders);
        s.SendMessage(UM_SLIDER_RELEASED, 2666, MAKELPARAM(0, 73));
        EXPECT_FLOAT_EQ(w.m_limitingMagnitude, 7.3f);
        EXPECT_EQ(s.GetPreview()->GetRenders(), renders + 1);

        // Enter in the edit commits it and the box stays open.
        s.SetDlgItemText(1713, "30");
        s.GetDlgItem(1713)->SetFocus();
        s.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_EQ(Text(s, 1713), "20.00");
        EXPECT_EQ(s.m_nModalResult, -1);
        s.OnCancel();
    }));
}

TEST_F(FilterBox, TabsOpenTheirPagesOnFirstUseAndAPageChangeSwitchesItsCategoryOn)
{
    ASSERT_TRUE(Open([&](CFiltersSheet& s) {
        ASSERT_EQ(s.GetPageCount(), 9);
        EXPECT_TRUE(s.IsPageCreated(0));
        EXPECT_FALSE(s.IsPageCreated(2));
        // A click on the outline row of a tab is not a hit; one inside activates it.
        const CRect tab = s.GetTabRect(2);
        s.ButtonDown(CPoint(tab.CenterPoint().x, tab.top));
        EXPECT_EQ(s.GetActiveIndex(), 0);
        s.ButtonDown(tab.CenterPoint());
        EXPECT_EQ(s.GetActiveIndex(), 2);
        EXPECT_TRUE(s.IsPageCreated(2));
        EXPECT_FALSE(s.IsPageCreated(3));
        EXPECT_TRUE(s.GetPage(2)->IsWindowVisible());
        EXPECT_FALSE(s.GetPage(0)->IsWindowVisible());
        // Keys: Up on the first page and Down on the last change nothing.
        s.KeyDown(VK_HOME);
        EXPECT_EQ(s.GetActiveIndex(), 0);
        s.KeyDown(VK_UP);
        EXPECT_EQ(s.GetActiveIndex(), 0);
        s.KeyDown(VK_END);
        EXPECT_EQ(s.GetActiveIndex(), 8);
        s.KeyDown(VK_DOWN);
        EXPECT_EQ(s.GetActiveIndex(), 8);
        s.KeyDown(VK_UP);
        EXPECT_EQ(s.GetActiveIndex(), 7);
        EXPECT_EQ(s.GetPage(9), nullptr);

        // A page that changed the copy while its category is off switches it on.
        auto* guides = static_cast<CButton*>(s.GetDlgItem(1648));
        if (guides->GetCheck() == BST_CHECKED)
            ClickBox(s, 1648);
        ASSERT_EQ(s.GetWorkDoc()->GetDisplaySettings().m_guidesOn, 0);
        s.SendMessage(UM_FILTER_PAGE_CHANGED, 8, 0);
        EXPECT_EQ(guides->GetCheck(), BST_CHECKED);
        EXPECT_EQ(s.GetWorkDoc()->GetDisplaySettings().m_guidesOn, 1);
        s.OnCancel();
    }));
}
