// How a list page runs the record editor of its kind. The editors live in usercat/editors;
// while that library is not part of the build, the stand-in below answers every editor as
// cancelled, so New and Edit change nothing.
#pragma once
#include "platform/afx.h"
#include "usercat/usercatfiles.h"

#if __has_include("usercat/editors/usereditors.h")
#include "usercat/editors/usereditors.h"
#define NX_HAVE_USER_EDITORS 1
#else
// The drawing objects the editors borrow from the user-objects sheet and the screen
// rectangle of the user-objects dialog.
struct UserEditorTools {
    CFont* boldFont = nullptr;
    CFont* normalFont = nullptr;
    CFont* sansFont = nullptr;
    CFont* symbolFont = nullptr;
    CBrush* nameBrush = nullptr;
    CRect dialogScreenRect;
};
#endif

// Runs the kind's editor on a record in editing units: IDOK when the editor wrote the
// entered values back into it, IDCANCEL when it left it alone. Tests put their own here.
extern int (*g_pfnRunUserEditor)(UserCatalogKind kind, const UserEditorTools& tools, CWnd* parent, uint8_t* record);
