// The information window of each kind of object: its dialog template and its class,
// in one table.
#include "objinfo/objectinfo.h"
#include "framework/codes.h"
#include "objinfo/deepsky/deepskyinfo.h"
#include "objinfo/small/smalldialogs.h"
#include "objinfo/solar/solarinfo.h"
#include "objinfo/stars/starinfo.h"
#include "sky/deepsky_file.h"

#include <climits>

namespace {

template <class Dialog>
CObjectInfoDialog* Make(int32_t, CWnd* parent)
{
    return new Dialog(parent);
}

// The kinds by object type and id range. A body number past the moons keeps the moon
// template but has no class, so no window opens for it.
struct InfoKind {
    ObjectType type;
    int32_t firstId, lastId;
    UINT dialogTemplate;
    CObjectInfoDialog* (*make)(int32_t id, CWnd* parent);
};
const InfoKind kInfoKinds[] = {
    {OBJ_STAR, INT32_MIN, INT32_MAX, 188, Make<CStarInfoDialog>},
    {OBJ_COMET, INT32_MIN, INT32_MAX, 311, Make<CCometInfoDialog>},
    {OBJ_ASTEROID, INT32_MIN, INT32_MAX, 314, Make<CAsteroidInfoDialog>},
    {OBJ_BODY, 0, 8, 302, Make<CPlanetInfoDialog>},  // the planets
    {OBJ_BODY, 9, 9, 318, Make<CMoonInfoDialog>},
    {OBJ_BODY, 10, 10, 363, Make<CSunInfoDialog>},
    {OBJ_BODY, 11, 45, 318, Make<CMoonInfoDialog>},
    {OBJ_BODY, INT32_MIN, INT32_MAX, 318, nullptr},
};

// A deep-sky object's window follows the description class of its subtype (bits 16-23
// of the id); the class of each is NewDeepSkyInfoDialog's.
constexpr UINT kDeepSkyTemplates[kDdCount] = {
    329,  // open cluster
    336,  // globular cluster
    353,  // galaxy
    340,  // planetary nebula
    344,  // bright nebula
    347,  // dark nebula
    359,  // radio source
    350,  // quasar
    356,  // X-ray source
};

DeepSkyDescClass DeepSkyClassOfId(int32_t id) { return DeepSkyDescClassOf(int((uint32_t(id) >> 16) & 0xFF)); }

// Constellations, spacecraft and anything else have no window.
const InfoKind* KindOf(int32_t type, int32_t id)
{
    for (const InfoKind& k : kInfoKinds)
        if (k.type == type && id >= k.firstId && id <= k.lastId)
            return &k;
    return nullptr;
}

}  // namespace

UINT ObjectInfoDialogTemplate(int32_t type, int32_t id)
{
    if (type == OBJ_DEEPSKY) {
        const DeepSkyDescClass c = DeepSkyClassOfId(id);
        return c >= 0 && c < kDdCount ? kDeepSkyTemplates[c] : 0;
    }
    const InfoKind* k = KindOf(type, id);
    return k ? k->dialogTemplate : 0;
}

CObjectInfoDialog* NewObjectInfoDialog(int32_t type, int32_t id, CWnd* parent)
{
    if (type == OBJ_DEEPSKY)
        return NewDeepSkyInfoDialog(id, parent);
    const InfoKind* k = KindOf(type, id);
    return k && k->make ? k->make(id, parent) : nullptr;
}
