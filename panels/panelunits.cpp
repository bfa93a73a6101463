/*
 * Helpers for distance units, moon and comet lookup, borrowed menus and panel fields. Choosing a
 * unit first asks which units the position type allows, then tests the distance in them and may
 * write the result back to the document.
 */
#include "panels/panelunits.h"
#include "framework/constants.h"
#include "panels/fieldrules.h"
#include "document/nx3doc.h"
#include "ephemeris/kosmil32.h"
#include "framework/codes.h"
#include "panels/objectmenus.h"
#include "panels/panelui.h"
#include "panels/panelwnd.h"
#include "sky/comets.h"
#include "sky/sky.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>

const double g_DistanceUnitFactor[5] = {kAuKm * 1000, kAuKm, kAuKm / 1000, kAuKm / 1000000, 1};

void FormatSignificant(double value, int digits, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    const std::string text = fieldrules::FormatSignificant(value, digits);
    // Text longer than the buffer is cut, and the result is still terminated.
    std::snprintf(buffer, size, "%s", text.c_str());
}

void GetDistanceUnitRange(int32_t positionType, int16_t& first, int16_t& last)
{
    switch (positionType) {
    case PositionType::Surface: first = 0; last = 1; break;
    case PositionType::TrackSurface:
    case PositionType::TrackBody: first = 1; last = 3; break;
    case PositionType::Heliocentric: first = 3; last = 4; break;
    default: break;
    }
}

int16_t ChooseDistanceUnit(CNX3Doc* doc, double distance)
{
    if (!doc)
        return 0;
    const int16_t unit = doc->GetDistanceUnit();
    int16_t first = 0, last = 0;
    GetDistanceUnitRange(doc->GetPositionType(), first, last);
    auto fits = [&](int u) {
        const double v = distance * g_DistanceUnitFactor[u];
        return v >= 1 && v <= 99999;
    };
    // The current unit stays while it fits, so the display does not switch needlessly.
    if (unit >= first && unit <= last && fits(unit))
        return unit;
    // Larger units are tried first. For a tracked body at 0.000001 au, about 150 km, units 3 and 2
    // read below 1, so unit 1 is chosen. If none fits, as with zero, the first unit is returned
    // and the document is left alone.
    for (int16_t u = last; u >= first; --u)
        if (fits(u)) {
            doc->SetDistanceUnit(u);
            return u;
        }
    return first;
}

int IsOnBodySurface(CNX3Doc* doc)
{
    if (!doc || doc->GetPositionType() != PositionType::Surface)
        return 0;
    int32_t type = 0, index = -1;
    doc->GetPositionOwner(type, index);
    return type == OBJ_BODY ? 1 : 0;
}

int PlanetCarryingMoon(int body)
{
    if (body <= 8 || body == 10)
        return -1;
    // The first planet whose last moon reaches the body wins, so moon indexes must rise with the
    // planets. A low half of 12 and a count of 2 give a last index of 12.
    for (int planet = 2; planet <= 8; ++planet) {
        const uint32_t s = uint32_t(GetSatelliteIndex(planet));
        // The low half is the library code of the first moon, the high half the count:
        // their sum less 2 is the body index of the planet's last moon.
        const int last = int(s & 0xFFFF) + int(s >> 16) - 2;
        if (s && last >= body)
            return planet;
    }
    return -1;
}

int32_t ChooseCometElementSet(int32_t comet)
{
    T_Sky* sky = GetSky();
    T_Comets* layer = sky ? sky->GetCometsLayer() : nullptr;
    // The layer takes 16-bit ids, so values outside that range come back unchanged.
    if (!layer || comet < 0 || comet > 32767)
        return comet;
    int16_t set = int16_t(comet), last = 0;
    layer->ChooseElementSet(&set, &last);
    return set;
}

void ReleaseBorrowedPopups(CMenu* popup, const ObjectMenus& menus)
{
    if (!popup || !popup->GetSafeHmenu())
        return;
    // Runs backwards because each removal shifts the positions after it. RemoveMenu detaches a
    // submenu, where DeleteMenu would destroy it.
    for (int i = int(popup->GetMenuItemCount()) - 1; i >= 0; --i)
        if (menus.OwnsMenu(::GetSubMenu(popup->GetSafeHmenu(), i)))
            popup->RemoveMenu(UINT(i), MF_BYPOSITION);
}

int FieldNumber(PanelWnd* wnd, int id, int shown)
{
    char text[32] = "";
    if (wnd)
        wnd->GetControlText(id, text, sizeof text);
    // Only an empty field falls back to the shown value; text that does not begin with a number
    // reads as 0.
    return text[0] ? std::atoi(text) : shown;
}

void SetFieldQuietly(PanelWnd* wnd, int id, const char* text)
{
    const int32_t tracking = g_PanelEditTracking;
    g_PanelEditTracking = 0;
    if (wnd)
        wnd->SetControlText(id, text);
    g_PanelEditTracking = tracking;
}
