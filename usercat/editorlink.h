// How a list page runs the record editor of its kind (the editors live in usercat/editors).
#pragma once
#include "platform/afx.h"
#include "usercat/editors/usereditors.h"
#include "usercat/usercatfiles.h"

struct UserCatalogueServices {
    // Runs the kind's editor on a record in editing units: IDOK when the editor wrote the
    // entered values back into it, IDCANCEL when it left it alone. Tests put their own here.
    int (*runUserEditor)(UserCatalogKind kind, const UserEditorTools& tools, CWnd* parent, uint8_t* record);
};
extern UserCatalogueServices g_UserCatalogueServices;
