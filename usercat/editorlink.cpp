#include "usercat/editorlink.h"
#include "app/usercatalogue.h"

namespace {

int RunEditor(UserCatalogKind kind, const UserEditorTools& tools, CWnd* parent, uint8_t* record)
{
#ifdef NX_HAVE_USER_EDITORS
    switch (kind) {
    case UserCatalogKind::Asteroid:
        return int(CUserAsteroidDialog(tools, parent, reinterpret_cast<UserAsteroidRecord*>(record)).DoModal());
    case UserCatalogKind::Comet:
        return int(CUserCometDialog(tools, parent, reinterpret_cast<UserCometRecord*>(record)).DoModal());
    case UserCatalogKind::Spacecraft:
        return int(CUserSpacecraftDialog(tools, parent, reinterpret_cast<UserSpacecraftRecord*>(record)).DoModal());
    case UserCatalogKind::Star:
        return int(CUserStarDialog(tools, parent, reinterpret_cast<UserStarRecord*>(record)).DoModal());
    case UserCatalogKind::DeepSky:
        return int(CUserDeepSkyDialog(tools, parent, reinterpret_cast<UserDeepSkyRecord*>(record)).DoModal());
    }
    return IDCANCEL;
#else
    (void)kind, (void)tools, (void)parent, (void)record;
    return IDCANCEL;   // stand-in: no editor in this build
#endif
}

}  // namespace

int (*g_pfnRunUserEditor)(UserCatalogKind, const UserEditorTools&, CWnd*, uint8_t*) = RunEditor;
