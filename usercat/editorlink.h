// What the user-object list pages ask outside their own dialog: the record editor of a
// kind (the editors live in usercat/editors) and the document their links act on.
#pragma once
#include "platform/afx.h"
#include "usercat/editors/usereditors.h"
#include "usercat/usercatfiles.h"

class CNX3Doc;

struct UserCatalogueServices {
    // Runs the kind's editor on a record in editing units: IDOK when the editor wrote the
    // entered values back into it, IDCANCEL when it left it alone. Tests put their own here.
    int (*runUserEditor)(UserCatalogKind kind, const UserEditorTools& tools, CWnd* parent, uint8_t* record);
    // The active document the links act on (the main window's by default; tests put their
    // own here). Null: the links act on no document.
    CNX3Doc* (*activeDocument)();
};
extern UserCatalogueServices g_UserCatalogueServices;
