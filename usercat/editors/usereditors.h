// The modal editors of the user catalogue's records: one per kind of object. A list page
// builds one on its working record (in editing units), runs DoModal and, on IDOK, finds the
// edited values written back into that record; on IDCANCEL the record is untouched.
#pragma once
#include "app/usercatalogue.h"
#include "platform/afx.h"
#include "usercat/editors/editorbase.h"

// The drawing objects the editors borrow from the user-objects sheet (never freed by an
// editor) and the screen rectangle of the user-objects dialog, whose top-left corner an
// editor takes.
struct UserEditorTools {
    CFont* boldFont = nullptr;     // Arial bold 10 pt
    CFont* normalFont = nullptr;   // Arial 10 pt
    CFont* sansFont = nullptr;     // MS Sans Serif 8 pt
    CFont* symbolFont = nullptr;   // Symbol 10 pt
    CBrush* nameBrush = nullptr;   // the name field's background
    CRect dialogScreenRect;
};

class CUserAsteroidDialog : public CUserEditorDialog {
public:
    CUserAsteroidDialog(const UserEditorTools& tools, CWnd* parent, UserAsteroidRecord* record);
    ~CUserAsteroidDialog() override;
    INT_PTR DoModal() override;

private:
    UserAsteroidRecord* m_record;
};

class CUserCometDialog : public CUserEditorDialog {
public:
    CUserCometDialog(const UserEditorTools& tools, CWnd* parent, UserCometRecord* record);
    ~CUserCometDialog() override;
    INT_PTR DoModal() override;

private:
    UserCometRecord* m_record;
};

class CUserSpacecraftDialog : public CUserEditorDialog {
public:
    CUserSpacecraftDialog(const UserEditorTools& tools, CWnd* parent, UserSpacecraftRecord* record);
    ~CUserSpacecraftDialog() override;
    INT_PTR DoModal() override;

private:
    UserSpacecraftRecord* m_record;
};

class CUserStarDialog : public CUserEditorDialog {
public:
    CUserStarDialog(const UserEditorTools& tools, CWnd* parent, UserStarRecord* record);
    ~CUserStarDialog() override;
    INT_PTR DoModal() override;

private:
    UserStarRecord* m_record;
};

class CUserDeepSkyDialog : public CUserEditorDialog {
public:
    CUserDeepSkyDialog(const UserEditorTools& tools, CWnd* parent, UserDeepSkyRecord* record);
    ~CUserDeepSkyDialog() override;
    INT_PTR DoModal() override;

private:
    UserDeepSkyRecord* m_record;
};
