// The deep-sky information windows in the running program (offscreen), opened by the
// command language over the built catalogue: the strip, More... with its pages, the
// view distance of the space page and its field, and unfolding on the remembered page.
#include "objinfo/deepsky/deepskyinfo.h"
#include "sky/deepsky_catalogue.h"
#include "sky/nonstellars.h"
#include "sky/sky.h"
#include "tests/objinfo/infowindow_fixture.h"
#include "tests/support/gui_testing.h"
#include "tests/support/memory_canvas.h"
#include "panels/controls.h"
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace {

using infotest::ItemText;

class DeepSkyWindows : public infotest::InfoWindowFixture {
protected:
    DeepSkyWindows() : InfoWindowFixture("nx_deepskywindows_") {}
    int32_t Messier(int number)
    {
        return DeepSkyWhere([number](const DeepSkyRecord& r) { return r.messier == number; });
    }
    int32_t First(int subtype)
    {
        return DeepSkyWhere([subtype](const DeepSkyRecord& r) { return r.subtype == subtype; });
    }
    // The first catalogue object of each description class, in catalogue order; a class
    // with no object in the catalogue is a failure.
    std::vector<std::pair<DeepSkyDescClass, int32_t>> FirstOfEachClass()
    {
        std::vector<std::pair<DeepSkyDescClass, int32_t>> found;
        T_NonStellars* layer = doc->m_pSky ? doc->m_pSky->GetNonStellarsLayer() : nullptr;
        EXPECT_TRUE(layer && layer->LoadCatalogue());
        if (!layer || !layer->LoadCatalogue())
            return found;
        const DeepSkyCatalogue& c = layer->Catalogue();
        bool seen[kDdCount] = {};
        for (int i = 0; i < c.RecordCount(); ++i) {
            const DeepSkyRecord& r = c.Record(i);
            const DeepSkyDescClass k = DeepSkyDescClassOf(r.subtype);
            if (k == kDdNone || seen[k])
                continue;
            seen[k] = true;
            found.emplace_back(k, int32_t((uint32_t(r.subtype) << 16) | uint16_t(r.number)));
        }
        for (int k = 0; k < kDdCount; ++k)
            EXPECT_TRUE(seen[k]) << "no object of class " << k << " in the catalogue";
        return found;
    }
    CDeepSkyInfoDialog* Open(int32_t id)
    {
        char statement[64];
        std::snprintf(statement, sizeof statement, "LOAD DIALOG INFO 1 %d;", int(id));
        return dynamic_cast<CDeepSkyInfoDialog*>(InfoWindowFixture::Open(statement));
    }
};

TEST_F(DeepSkyWindows, ThePleiadesOpenTheOpenClusterWindow)
{
    const int32_t m45 = Messier(45);
    ASSERT_GE(m45, 0) << "no deep-sky catalogue in the data tree";
    CDeepSkyInfoDialog* dialog = Open(m45);
    ASSERT_NE(dialog, nullptr);
    auto* cluster = dynamic_cast<COpenClusterInfoDialog*>(dialog);
    ASSERT_NE(cluster, nullptr);
    EXPECT_NE(ItemText(dialog, IDC_DS_DESIGNATION).find("M 45"), std::string::npos) << ItemText(dialog, 2008);
    EXPECT_EQ(ItemText(dialog, 2075), "(Tau)");
    EXPECT_EQ(ItemText(dialog, 1019).substr(0, 8), "03h 48m ");  // of 2020 December
    EXPECT_EQ(ItemText(dialog, 1020).substr(0, 4), "+24\xB0");
    double a = 0, b = 0;
    EXPECT_EQ(dialog->GetRaDec(a, b), 1);
    EXPECT_NEAR(a * 180 / 3.14159265358979, 56.75, 0.3);

    // More... unfolds the POSITION IN SPACE page first, at the cluster's distance.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INFO_MORE, BN_CLICKED), 0);
    NXPumpMessages(5);
    ASSERT_TRUE(dialog->m_expanded);
    ASSERT_FALSE(dialog->m_pages.empty());
    auto* position = dynamic_cast<CDeepSkyPositionPage*>(dialog->m_pages[0].get());
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->m_distanceIndex, 0);
    EXPECT_EQ(position->m_model.placed, cluster->m_record.m_distance != -1);
    EXPECT_EQ(ItemText(position, 1591).substr(0, 5), "03h 4");  // J2000
    CDeepSkySpaceWnd* space = position->m_pSpaceWnd.get();
    ASSERT_TRUE(space->GetSafeHwnd());
    EXPECT_GT(space->LandmarkCount(), 20);
    if (cluster->m_record.m_distance > 0) {
        const Point3D& p = space->m_objectPos;
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), cluster->m_record.m_distance, 0.5);
        EXPECT_TRUE(space->m_objectPlaced);
    }
    EXPECT_TRUE(dialog->m_magLink.GetSafeHwnd());
    EXPECT_TRUE(dialog->m_raLink.GetSafeHwnd());
    // "10 kpc": range 1, axes of +-5000 pc, the turn of the scene kept.
    space->Rotate(0.3, 0.1);
    const double azimuth = space->m_azimuth, elevation = space->m_elevation;
    position->SendMessage(WM_COMMAND, 33198, 0);
    EXPECT_EQ(position->m_range, 1);
    EXPECT_EQ(space->m_range, 1);
    EXPECT_DOUBLE_EQ(space->m_axisEnds[1].x, 5000);
    EXPECT_DOUBLE_EQ(space->m_eyeDistance, 10000);
    EXPECT_EQ(position->m_distanceIndex, 1);
    EXPECT_DOUBLE_EQ(space->m_azimuth, azimuth);
    EXPECT_DOUBLE_EQ(space->m_elevation, elevation);
    char field[32] = "";
    ::GetWindowText(position->m_pDistanceField->GetSafeHwnd(), field, sizeof field);
    EXPECT_STREQ(field, "10 kpc");
    position->SendMessage(WM_COMMAND, 33197, 0);
    EXPECT_EQ(position->m_range, 0);
    EXPECT_DOUBLE_EQ(space->m_axisEnds[1].x, 500);
    // The colour page's upright "Luminosity" beside the HR diagram is a dictionary link.
    if (dialog->m_pages.size() > 1 && dialog->m_pSheet) {
        dialog->m_pSheet->SetActivePage(1);
        NXPumpMessages(5);
        auto* colour = dynamic_cast<CDeepSkyPage*>(dialog->m_pages[1].get());
        ASSERT_NE(colour, nullptr);
        bool luminosity = false;
        for (const auto& link : colour->m_links)
            luminosity |= link->GetSafeHwnd() && link->m_caption == "Luminosity";
        EXPECT_TRUE(luminosity);
    }
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INFO_MORE, BN_CLICKED), 0);
    NXPumpMessages(5);
    EXPECT_FALSE(dialog->m_expanded);
    EXPECT_TRUE(dialog->m_pages.empty());
}

TEST_F(DeepSkyWindows, AWindowReplacingAnUnfoldedOneUnfoldsOnTheRememberedPage)
{
    const int32_t m42 = Messier(42), m31 = Messier(31);
    ASSERT_GE(m42, 0);
    ASSERT_GE(m31, 0);
    CDeepSkyInfoDialog* nebula = Open(m42);
    ASSERT_NE(dynamic_cast<CBrightNebulaInfoDialog*>(nebula), nullptr);
    // The Orion Nebula has no distance: the space page shows only its direction.
    nebula->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INFO_MORE, BN_CLICKED), 0);
    NXPumpMessages(5);
    ASSERT_TRUE(nebula->m_expanded);
    auto* position = dynamic_cast<CDeepSkyPositionPage*>(nebula->m_pages[0].get());
    ASSERT_NE(position, nullptr);
    EXPECT_FALSE(position->m_model.placed);
    EXPECT_FALSE(position->m_pSpaceWnd->m_objectPlaced);
    // Picking the second page before the window is replaced.
    if (nebula->m_pSheet->GetPageCount() > 1) {
        nebula->m_pSheet->SetActivePage(1);
        NXPumpMessages(3);
    }
    const int page = nebula->m_pSheet->GetActiveIndex();

    // Picking another object replaces the window and keeps it unfolded, on its page.
    nebula->SaveStateAndClose();
    NXPumpMessages(5);
    ASSERT_TRUE(g_infoDialogExpanded);
    CDeepSkyInfoDialog* galaxy = Open(m31);
    ASSERT_NE(dynamic_cast<CGalaxyInfoDialog*>(galaxy), nullptr);
    EXPECT_TRUE(galaxy->m_expanded);
    ASSERT_NE(galaxy->m_pSheet, nullptr);
    EXPECT_EQ(g_infoDialogPage, page);
    if (galaxy->m_pSheet->GetPageCount() > page) {
        EXPECT_EQ(galaxy->m_pSheet->GetActiveIndex(), page);
    }
    EXPECT_EQ(ItemText(galaxy, 2075), "(And)");
}

TEST_F(DeepSkyWindows, ARecordThatCannotBeReadShowsNothingOfThePreviousObject)
{
    const int32_t m45 = Messier(45);
    ASSERT_GE(m45, 0);
    CDeepSkyInfoDialog* first = Open(m45);
    ASSERT_NE(first, nullptr);
    ASSERT_FALSE(ItemText(first, IDC_DS_MAG).empty());
    // An open cluster beyond the end of its description file.
    CDeepSkyInfoDialog* missing = Open(int32_t((uint32_t(kDsOpenCluster) << 16) | 32000u));
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->m_hasRecord);
    EXPECT_EQ(ItemText(missing, IDC_DS_MAG), "");
    EXPECT_EQ(ItemText(missing, IDC_DS_DESIGNATION), "");
    EXPECT_EQ(ItemText(missing, IDC_DS_DISTANCE), "");
    EXPECT_FALSE(missing->m_magLink.GetSafeHwnd());
}

TEST_F(DeepSkyWindows, EveryClassOpensItsWindowAndUnfolds)
{
    for (const auto& [k, id] : FirstOfEachClass()) {
        SCOPED_TRACE("class " + std::to_string(int(k)));
        CDeepSkyInfoDialog* dialog = Open(id);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->DescClass(), k);
        EXPECT_TRUE(dialog->m_hasRecord);
        EXPECT_FALSE(ItemText(dialog, 1019).empty());
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INFO_MORE, BN_CLICKED), 0);
        NXPumpMessages(3);
        EXPECT_TRUE(dialog->m_expanded);
        dialog->SendMessage(WM_COMMAND, IDC_INFO_CLOSE, 0);
        NXPumpMessages(3);
    }
}

// The "View from distance" field of every class's space page stands over its place
// beside the label, and its menu (opened by a click on it) switches between "1 kpc" and
// "10 kpc": the eye moves and the 3-D view shows other landmarks.
TEST_F(DeepSkyWindows, EveryClassShowsTheViewDistanceFieldAndItsMenuMovesTheView)
{
    // The menu the field opens: the item checked in it, and the command to answer.
    static int checked;
    static UINT answer;
    struct Hook {
        NXPopupMenuTestHook old = NXSetPopupMenuTestHook([](HMENU menu, int, int) -> UINT {
            checked = -1;
            for (int i = 0; i < GetMenuItemCount(menu); ++i)
                if (GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_CHECKED)
                    checked = i;
            return answer;
        });
        ~Hook() { NXSetPopupMenuTestHook(old); }
    } hook;
    const char* const kText[2] = {"1 kpc", "10 kpc"};
    for (const auto& [k, id] : FirstOfEachClass()) {
        SCOPED_TRACE("class " + std::to_string(int(k)));
        CDeepSkyInfoDialog* dialog = Open(id);
        ASSERT_NE(dialog, nullptr);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INFO_MORE, BN_CLICKED), 0);
        NXPumpMessages(3);
        ASSERT_FALSE(dialog->m_pages.empty());
        auto* position = dynamic_cast<CDeepSkyPositionPage*>(dialog->m_pages[0].get());
        ASSERT_NE(position, nullptr);
        CDropDownField* field = position->m_pDistanceField;
        ASSERT_TRUE(field && field->GetSafeHwnd());
        EXPECT_TRUE(field->IsWindowVisible());
        EXPECT_TRUE(field->IsWindowEnabled());
        EXPECT_TRUE(position->GetDlgItem(1593)->IsWindowVisible());
        CRect place;
        field->GetWindowRect(&place);
        position->ScreenToClient(&place);
        EXPECT_EQ(place, position->ControlRect(1011));
        EXPECT_FALSE(place.IsRectEmpty());

        // The page opens on either distance; the menu checks it and the other is chosen.
        const int start = position->m_distanceIndex, other = 1 - start;
        EXPECT_EQ(ItemText(position, 10000), kText[start]);
        const HWND view = position->m_pSpaceWnd->GetSafeHwnd();
        const std::vector<DWORD> first = NXGrabWindow(view);
        ASSERT_FALSE(first.empty());
        auto choose = [&](int index) {
            answer = UINT(33197 + index);
            checked = -2;
            NXTestMouseInput(field->GetSafeHwnd(), WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
            NXTestMouseInput(field->GetSafeHwnd(), WM_LBUTTONUP, 5, 5, 0);
            NXPumpMessages(5);
        };
        choose(other);
        EXPECT_EQ(checked, start);
        EXPECT_EQ(position->m_distanceIndex, other);
        EXPECT_EQ(position->m_pSpaceWnd->m_range, other);
        EXPECT_DOUBLE_EQ(position->m_pSpaceWnd->m_eyeDistance, other ? 10000 : 1000);
        EXPECT_EQ(ItemText(position, 10000), kText[other]);
        const std::vector<DWORD> second = NXGrabWindow(view);
        EXPECT_EQ(second.size(), first.size());
        EXPECT_NE(second, first);
        // Chosen back: the first picture again.
        choose(start);
        EXPECT_EQ(checked, other);
        EXPECT_EQ(position->m_distanceIndex, start);
        EXPECT_EQ(ItemText(position, 10000), kText[start]);
        EXPECT_EQ(NXGrabWindow(view), first);
        dialog->SendMessage(WM_COMMAND, IDC_INFO_CLOSE, 0);
        NXPumpMessages(3);
    }
}

// Pictures of the pages, at small sizes: the space view at 1 kpc, a dark nebula's type
// tables (arrow and underline beside the opacity scale), the tuning fork with a barred
// spiral highlighted, and a cluster's magnitude columns and HR diagram with their marks.
TEST_F(DeepSkyWindows, PagePictures)
{
    T_NonStellars* layer = doc->m_pSky ? doc->m_pSky->GetNonStellarsLayer() : nullptr;
    ASSERT_TRUE(layer && layer->LoadCatalogue());
    auto compare = [](const MemoryCanvas& canvas, const char* name) {
        const std::vector<uint32_t> s = canvas.snapshot();
        std::string why;
        const std::string golden = std::string(NX_TEST_DATA) + "/../golden/" + name;
        EXPECT_TRUE(NXCompareWithGolden(std::vector<DWORD>(s.begin(), s.end()), canvas.w, canvas.h, golden.c_str(), 24,
                                        0.05, nullptr, &why))
            << name << ": " << why;
    };
    auto unfold = [](CDeepSkyInfoDialog* d) {
        d->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INFO_MORE, BN_CLICKED), 0);
        NXPumpMessages(3);
    };

    // The open cluster: the space view at 1 kpc, then its colour page's pictures.
    const int32_t m45 = Messier(45);
    ASSERT_GE(m45, 0);
    auto* cluster = dynamic_cast<COpenClusterInfoDialog*>(Open(m45));
    ASSERT_NE(cluster, nullptr);
    cluster->m_record.m_totalMagnitude = 1.6f;
    cluster->m_record.m_brightestStar = 2.9f;
    std::memcpy(cluster->m_record.m_spectralType, "B7", 3);
    unfold(cluster);
    ASSERT_GE(cluster->m_pages.size(), 2u);
    {
        auto* position = dynamic_cast<CDeepSkyPositionPage*>(cluster->m_pages[0].get());
        ASSERT_NE(position, nullptr);
        MemoryCanvas canvas(160, 160);
        position->m_pSpaceWnd->RenderTo(CDC::FromHandle(canvas.dc), 160, 160);
        compare(canvas, "deepsky_space_1kpc.png");
    }
    {
        cluster->m_pSheet->SetActivePage(1);
        NXPumpMessages(3);
        auto* colour = dynamic_cast<CDeepSkyPage*>(cluster->m_pages[1].get());
        ASSERT_NE(colour, nullptr);
        ASSERT_EQ(colour->m_pictures.size(), 3u);
        // The brightest star's column and the HR diagram (the first column's picture
        // belongs to the star pages).
        MemoryCanvas canvas(58 + 177, 206);
        int x = 0;
        for (size_t i = 1; i < colour->m_pictures.size(); ++i) {
            CMarkPicture* picture = colour->m_pictures[i].get();
            CRect r;
            picture->GetClientRect(&r);
            MemoryCanvas one(r.Width(), r.Height());
            picture->Paint(CDC::FromHandle(one.dc), r);
            BitBlt(canvas.dc, x, 0, r.Width(), std::min(r.Height(), 206), one.dc, 0, 0, SRCCOPY);
            x += r.Width();
        }
        compare(canvas, "deepsky_cluster_colour.png");
    }
    cluster->SendMessage(WM_COMMAND, IDC_INFO_CLOSE, 0);
    NXPumpMessages(3);

    // A dark nebula of opacity 6 and cometary shape.
    auto* ldn = dynamic_cast<CDarkNebulaInfoDialog*>(Open(First(kDsDarkNebula)));
    ASSERT_NE(ldn, nullptr);
    ldn->m_record.m_opacity = 6;
    ldn->m_record.m_shape = 3;
    ldn->m_record.m_globule = 1;
    unfold(ldn);
    ASSERT_EQ(ldn->m_pages.size(), 2u);
    {
        ldn->m_pSheet->SetActivePage(1);
        NXPumpMessages(3);
        auto* type = dynamic_cast<CDeepSkyPage*>(ldn->m_pages[1].get());
        ASSERT_NE(type, nullptr);
        const CRect opacity = type->ControlRect(2125), shape = type->ControlRect(2123);
        const CRect area(opacity.left - 40, opacity.top, shape.right, std::max(opacity.bottom, shape.bottom));
        MemoryCanvas canvas(area.Width(), area.Height());
        SetViewportOrgEx(canvas.dc, -area.left, -area.top, nullptr);
        CDC* dc = CDC::FromHandle(canvas.dc);
        CFont* old = dc->SelectObject(type->Font(1));
        type->PaintTo(*dc);
        dc->SelectObject(old);
        SetViewportOrgEx(canvas.dc, 0, 0, nullptr);
        compare(canvas, "deepsky_dark_nebula_type.png");
        // The opacity class has an arrow (red from 3 pixels into its table), the shape an
        // underline (red from 10 pixels in, not before).
        auto redIn = [&](int x0, int x1) {
            int n = 0;
            for (int y = 0; y < canvas.h; ++y)
                for (int x = x0; x < x1; ++x)
                    n += canvas.px(x, y) == RGB(255, 0, 0);
            return n;
        };
        const int o = opacity.left - area.left, s = shape.left - area.left;
        EXPECT_GT(redIn(o + 3, o + 9), 0);
        EXPECT_EQ(redIn(s, s + 10), 0);
        EXPECT_GT(redIn(s + 10, s + 40), 0);
    }
    ldn->SendMessage(WM_COMMAND, IDC_INFO_CLOSE, 0);
    NXPumpMessages(3);

    // A barred spiral of type SBb: its picture highlighted in the tuning fork.
    auto* galaxy = dynamic_cast<CGalaxyInfoDialog*>(Open(First(kDsBarredGalaxy)));
    ASSERT_NE(galaxy, nullptr);
    std::memcpy(galaxy->m_record.m_hubbleType, "SBb", 4);
    unfold(galaxy);
    ASSERT_EQ(galaxy->m_pages.size(), 2u);
    {
        galaxy->m_pSheet->SetActivePage(1);
        NXPumpMessages(3);
        auto* type = dynamic_cast<CDeepSkyPage*>(galaxy->m_pages[1].get());
        ASSERT_NE(type, nullptr);
        const CRect box = type->ControlRect(2145);
        MemoryCanvas canvas(box.Width(), box.Height());
        SetViewportOrgEx(canvas.dc, -box.left, -box.top, nullptr);
        type->PaintTo(*CDC::FromHandle(canvas.dc));
        SetViewportOrgEx(canvas.dc, 0, 0, nullptr);
        compare(canvas, "deepsky_tuning_fork.png");
    }
}

TEST_F(DeepSkyWindows, HRPowersOfTenStandBesideTheDiagramAndTheScalesAreBlue)
{
    // The three pages with an HR diagram: the open cluster's colour page, the planetary
    // nebula's and the bright nebula's star pages (each given a field that makes it).
    const struct {
        int subtype;
        std::function<void(CDeepSkyInfoDialog*)> fill;
        std::vector<int> labels;  // the powers of ten the page has
    } cases[] = {
        {kDsOpenCluster, [](CDeepSkyInfoDialog* d) { static_cast<COpenClusterInfoDialog*>(d)->m_record.m_totalMagnitude = 4.f; },
         {1624, 1625, 1626, 1627, 1628}},
        {kDsPlanetaryNebula, [](CDeepSkyInfoDialog* d) { static_cast<CPlanetaryNebulaInfoDialog*>(d)->m_record.m_magnitude = 9.f; },
         {1624, 1625, 1626, 1627, 1628, 1629, 1630, 1631, 1632}},
        {kDsBrightNebula, [](CDeepSkyInfoDialog* d) { static_cast<CBrightNebulaInfoDialog*>(d)->m_record.m_starMagnitude = 6.f; },
         {1624, 1625, 1626, 1627, 1628, 1629, 1630, 1631, 1632}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subtype);
        const int32_t id = First(c.subtype);
        ASSERT_GE(id, 0);
        CDeepSkyInfoDialog* dialog = Open(id);
        ASSERT_NE(dialog, nullptr);
        c.fill(dialog);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INFO_MORE, BN_CLICKED), 0);
        NXPumpMessages(3);
        ASSERT_NE(dialog->m_pSheet, nullptr);
        CDeepSkyPage* page = nullptr;
        for (size_t k = 0; k < dialog->m_pages.size() && !page; ++k) {
            dialog->m_pSheet->SetActivePage(int(k));
            NXPumpMessages(3);
            auto* p = dynamic_cast<CDeepSkyPage*>(dialog->m_pages[k].get());
            if (p && p->GetSafeHwnd() && p->GetDlgItem(1562) && p->GetDlgItem(1624))
                page = p;
        }
        ASSERT_NE(page, nullptr);
        // The "10" of 10^4 starts 5 pixels right of the diagram; the others keep their
        // places relative to it.
        const CRect diagram = page->ControlRect(1562);
        EXPECT_EQ(diagram.Width(), 181);
        EXPECT_EQ(page->ControlRect(1624).left, diagram.right + 5);
        for (int label : c.labels) {
            ASSERT_NE(page->GetDlgItem(label), nullptr) << label;
            EXPECT_GT(page->ControlRect(label).left, diagram.right) << label;
            EXPECT_LT(page->ControlRect(label).left, diagram.right + 40) << label;
        }
        // The scale labels answer blue text with a ground to draw it on.
        MemoryCanvas canvas(4, 4);
        for (int label : {1601, 1624, 1633}) {
            SetTextColor(canvas.dc, RGB(0, 0, 0));
            const LRESULT brush = page->SendMessage(WM_CTLCOLORSTATIC, WPARAM(canvas.dc),
                                                    LPARAM(page->GetDlgItem(label)->GetSafeHwnd()));
            EXPECT_NE(brush, 0) << label;
            EXPECT_EQ(GetTextColor(canvas.dc), RGB(0, 0, 255)) << label;
        }
        dialog->SendMessage(WM_COMMAND, IDC_INFO_CLOSE, 0);
        NXPumpMessages(3);
    }
}

}  // namespace
