// The choice buttons of the panels in the running program: each popup greys the choices
// that make no sense for the observer's place, as the panel's own update handlers say,
// and leaves the others to be chosen.
#include "document/nx3doc.h"
#include "framework/codes.h"
#include "panels/controls.h"
#include "panels/panelservices.h"
#include "tests/panels/running_panels.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace paneltest;

namespace {

// The items of the popup last opened, by command id: greyed or not.
std::map<UINT, bool> g_greyed;
UINT RecordItemStates(CMenu* menu, CPoint, CWnd*, const CChoicePopupButton*)
{
    g_greyed.clear();
    for (UINT i = 0; i < menu->GetMenuItemCount(); ++i)
        g_greyed[menu->GetMenuItemID(int(i))] = (menu->GetMenuState(i, MF_BYPOSITION) & MF_GRAYED) != 0;
    return 0;
}

class ChoicePopups : public RunningPanels {
protected:
    void SetUp() override
    {
        Start();
        ShowSection(kPanelTrackAim);
        ShowSection(kPanelControl);
        // The tall Aim panel, which holds the choice of coordinates.
        pm->GetPanelUI(kPanelAim)->GetPanelWnd()->SendMessage(WM_COMMAND, 37755);
        m_saved = g_PanelServices.trackChoicePopup;
        g_PanelServices.trackChoicePopup = RecordItemStates;
    }
    void TearDown() override
    {
        g_PanelServices.trackChoicePopup = m_saved;
        RunningPanels::TearDown();
    }
    // Opens the popup of choice button `id` of panel `index` as a click does; the ids of
    // its greyed items.
    std::vector<UINT> Greyed(int index, int id)
    {
        std::vector<UINT> greyed;
        PanelUI* ui = pm->GetPanelUI(index);
        PanelWnd* w = ui ? ui->GetPanelWnd() : nullptr;
        auto* button = w ? dynamic_cast<CChoicePopupButton*>(w->GetControl(id)) : nullptr;
        if (!button) {
            ADD_FAILURE() << "no choice button " << id;
            return greyed;
        }
        g_greyed.clear();
        button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
        EXPECT_FALSE(g_greyed.empty()) << id;
        for (auto [item, grey] : g_greyed)
            if (grey)
                greyed.push_back(item);
        return greyed;
    }
    void Observe(int32_t ownerType, int32_t owner, int32_t type)
    {
        doc->SetPositionOwner(ownerType, owner, 1);
        doc->SetPositionType(type, 1);
        Refresh();
    }

private:
    UINT (*m_saved)(CMenu*, CPoint, CWnd*, const CChoicePopupButton*) = nullptr;
};

}  // namespace

TEST_F(ChoicePopups, EachPopupGreysTheChoicesItsPanelRefusesForThePlace)
{
    using V = std::vector<UINT>;
    const struct Place {
        const char* name;
        int32_t ownerType, owner, type;
    } places[] = {
        {"on the Earth", OBJ_BODY, 2, PositionType::Surface},
        {"tracking the Earth's surface", OBJ_BODY, 2, PositionType::TrackSurface},
        {"tracking Mars", OBJ_BODY, 3, PositionType::TrackBody},
        {"heliocentric", OBJ_BODY, 10, PositionType::Heliocentric},
        {"tracking an asteroid", OBJ_ASTEROID, 3, PositionType::TrackBody},
    };
    // Greyed items of each popup, place by place (in the order above).
    const struct Popup {
        int panel, button;
        V greyed[5];
    } popups[] = {
        // Location's position type: the surface choices need a Sun, planet or moon to
        // stand on, and none but the heliocentric one leaves the heliocentric place.
        {kPanelLocation, 37735, {V{}, V{}, V{}, V{37736, 37737, 37738}, V{37736, 37737}}},
        // Aim's directions in horizon coordinates, and Control's: only on a surface.
        {kPanelAim, 37790, {V{}, V{37792}, V{37792}, V{37792}, V{37792}}},
        {kPanelControl, 38113, {V{}, V{38115}, V{38115}, V{38115}, V{38115}}},
        // Nothing greyed in what to control, the aim's tracking and the arrangements.
        {kPanelControl, 38093, {V{}, V{}, V{}, V{}, V{}}},
        {kPanelTrackAim, 38017, {V{}, V{}, V{}, V{}, V{}}},
        {kPanelCombinedHeader, 37827, {V{}, V{}, V{}, V{}, V{}}},
    };
    for (size_t p = 0; p < std::size(places); ++p) {
        const Place& place = places[p];
        SCOPED_TRACE(place.name);
        Observe(place.ownerType, place.owner, place.type);
        ASSERT_EQ(doc->GetPositionType(), place.type);
        for (const Popup& popup : popups)
            EXPECT_EQ(Greyed(popup.panel, popup.button), popup.greyed[p]) << popup.button;
    }
}
