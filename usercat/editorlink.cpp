#include "usercat/editorlink.h"
#include "document/nx3doc.h"
#include "document/usercatalogue.h"
#include "platform/doc_document.h"

namespace {

int RunEditor(UserCatalogKind kind, const UserEditorTools& tools, CWnd* parent, uint8_t* record)
{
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
}

CNX3Doc* ActiveDocumentOfFrame() { return dynamic_cast<CNX3Doc*>(NXGetActiveDocument()); }

}  // namespace

UserCatalogueServices g_UserCatalogueServices = {.runUserEditor = RunEditor, .activeDocument = ActiveDocumentOfFrame};
