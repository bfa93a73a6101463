/*
 * Finds the id of the selected comet, asteroid or spacecraft, and its name while its layer and the
 * object itself are switched on.
 */
#include "document/nx3doc.h"
#include "framework/codes.h"
#include "framework/objectnames.h"

void CNX3Doc::GetSelectedBodyName(std::string& name, int32_t type, int32_t* id) const
{
    name.clear();
    const DisplaySettings& d = m_display;
    int32_t selected = -1;
    bool shown = false;
    switch (type) {
    case OBJ_COMET:
        selected = d.m_selectedComet.GetId();
        shown = d.m_cometsOn && d.m_showSelectedComet;
        break;
    case OBJ_ASTEROID:
        selected = d.m_selectedAsteroid.GetId();
        shown = d.m_asteroidsOn && d.m_showSelectedAsteroid;
        break;
    case OBJ_SPACECRAFT:
        selected = d.m_selectedSpacecraft.GetId();
        shown = d.m_spacecraftOn && d.m_selectedSpacecraftIndex != -1;
        break;
    default: break;
    }
    // The id goes out before the test for display, so a caller gets it for a hidden object too,
    // with an empty name; other types give -1.
    if (id)
        *id = selected;
    if (!shown || selected == -1)
        return;
    char text[128] = "";
    if (GetObjectName(type, selected, text, sizeof text))
        name = text;
}
