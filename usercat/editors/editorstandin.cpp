// Stand-in: the editors are declared so that the list pages build against them; until the
// editors are written each one answers Cancel without opening and leaves its record alone.
#include "usercat/editors/usereditors.h"

CUserEditorDialog::CUserEditorDialog(UINT templateId, const UserEditorTools& tools, CWnd* parent)
    : CDialog(templateId, parent), m_boldFont(tools.boldFont), m_normalFont(tools.normalFont), m_sansFont(tools.sansFont),
      m_symbolFont(tools.symbolFont), m_nameBrush(tools.nameBrush), m_dialogScreenRect(tools.dialogScreenRect)
{
}
CUserEditorDialog::~CUserEditorDialog() = default;

#define NX_STANDIN_EDITOR(Cls, Rec, tmpl)                                                                   \
    Cls::Cls(const UserEditorTools& tools, CWnd* parent, Rec* record) : CUserEditorDialog(tmpl, tools, parent), m_record(record) {} \
    Cls::~Cls() = default;                                                                                  \
    INT_PTR Cls::DoModal() { return IDCANCEL; }

NX_STANDIN_EDITOR(CUserAsteroidDialog, UserAsteroidRecord, 277)
NX_STANDIN_EDITOR(CUserCometDialog, UserCometRecord, 275)
NX_STANDIN_EDITOR(CUserSpacecraftDialog, UserSpacecraftRecord, 278)
NX_STANDIN_EDITOR(CUserStarDialog, UserStarRecord, 287)
NX_STANDIN_EDITOR(CUserDeepSkyDialog, UserDeepSkyRecord, 288)
