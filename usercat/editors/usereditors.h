// The modal editors of the user catalogue's records: one per kind of object. A list page
// builds one on its working record (in editing units), runs DoModal and, on IDOK, finds the
// edited values written back into that record; on IDCANCEL the record is untouched.
#pragma once
#include "document/usercatalogue.h"
#include "platform/afx.h"
#include "usercat/editors/orbiteditor.h"
#include "usercat/editors/skyeditor.h"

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

class CUserAsteroidDialog : public COrbitEditorDialog {
public:
    CUserAsteroidDialog(const UserEditorTools& tools, CWnd* parent, UserAsteroidRecord* record);

protected:
    void WriteRecord(const std::string& name) override;
    size_t NameLimit() const override { return 15; }
    std::string RecordNameText() const override
    {
        return editorrules::NameOfField(m_record->m_name, sizeof m_record->m_name);
    }

private:
    UserAsteroidRecord* m_record;
};

class CUserCometDialog : public COrbitEditorDialog {
public:
    CUserCometDialog(const UserEditorTools& tools, CWnd* parent, UserCometRecord* record);

protected:
    void WriteRecord(const std::string& name) override;
    size_t NameLimit() const override { return 15; }
    std::string RecordNameText() const override
    {
        return editorrules::NameOfField(m_record->m_name, sizeof m_record->m_name);
    }

private:
    UserCometRecord* m_record;
};

class CUserSpacecraftDialog : public COrbitEditorDialog {
public:
    CUserSpacecraftDialog(const UserEditorTools& tools, CWnd* parent, UserSpacecraftRecord* record);

protected:
    void WriteRecord(const std::string& name) override;
    size_t NameLimit() const override { return 99; }
    std::string RecordNameText() const override
    {
        return editorrules::NameOfField(m_record->m_name, sizeof m_record->m_name);
    }

private:
    UserSpacecraftRecord* m_record;
};

class CUserStarDialog : public CSkyObjectEditorDialog {
public:
    CUserStarDialog(const UserEditorTools& tools, CWnd* parent, UserStarRecord* record);

protected:
    void WriteRecord(const std::string& name) override;
    size_t NameLimit() const override { return 15; }
    std::string RecordNameText() const override
    {
        return editorrules::NameOfField(m_record->m_name, sizeof m_record->m_name);
    }

private:
    UserStarRecord* m_record;
};

class CUserDeepSkyDialog : public CSkyObjectEditorDialog {
public:
    CUserDeepSkyDialog(const UserEditorTools& tools, CWnd* parent, UserDeepSkyRecord* record);

protected:
    void WriteRecord(const std::string& name) override;
    size_t NameLimit() const override { return 35; }
    std::string RecordNameText() const override
    {
        return editorrules::NameOfField(m_record->m_name, sizeof m_record->m_name);
    }

private:
    UserDeepSkyRecord* m_record;
};
