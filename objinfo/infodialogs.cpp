// The window class of each kind of object.
#include "objinfo/objectinfo.h"
#include "objinfo/small/smalldialogs.h"
#include "objinfo/solar/solarinfo.h"
#include "objinfo/stars/starinfo.h"

CObjectInfoDialog* NewObjectInfoDialog(int32_t type, int32_t id, CWnd* parent)
{
    if (type == 2)
        return new CStarInfoDialog(parent);
    if (type == 6 && id >= 0 && id <= 8)
        return new CPlanetInfoDialog(parent);
    if (type == 6 && id == 10)
        return new CSunInfoDialog(parent);
    if (type == 6 && (id == 9 || (id >= 11 && id <= 45)))
        return new CMoonInfoDialog(parent);
    if (type == 4)
        return new CAsteroidInfoDialog(parent);
    if (type == 3)
        return new CCometInfoDialog(parent);
    return nullptr;
}
