// What the record editors share: the borrowed drawing objects, the field groups built over
// the template's hidden places, the exchange that re-reads and checks every field whenever
// the focus moves, the field messages, the menus of the drop-down arrows and OK.
#pragma once
#include "platform/afx.h"
#include "platform/doc_dialog.h"
#include "usercat/editors/editorrules.h"

#include <memory>
#include <string>
#include <vector>

struct UserEditorTools;
class CNumberEdit;
class CToggleEdit;
class CChoiceEdit;
class CMenuChoiceField;
class CDropDownField;

namespace usereditor {
// Controls every editor has.
constexpr int kName = 1008;
constexpr int kDropDown = 10000;
constexpr int kFirstField = 11000;
constexpr int kLastField = 11433;
}  // namespace usereditor

class CUserEditorDialog : public CDialog {
public:
    CUserEditorDialog(UINT templateId, const UserEditorTools& tools, CWnd* parent);
    ~CUserEditorDialog() override;

    // Re-reads every field and checks it, as a focus change or Enter does; on success the
    // fields are shown again, normalised. False when a check failed (the user was told and
    // the field has the focus) or while a check is already running.
    bool CheckFields();
    std::string FieldText(int id) const;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // ---- what each kind of editor gives ----
    virtual void BuildFields() = 0;
    // Reads the fields into the working values, then checks them in the kind's order; a
    // failing check calls one of the Fail functions below, which do not return.
    virtual void ReadFields(CDataExchange* pDX) = 0;
    virtual void ValidateFields(CDataExchange* pDX) = 0;
    virtual void ShowFields() = 0;
    // Writes the working values and the name into the record (after a passing check).
    virtual void WriteRecord(const std::string& name) = 0;
    virtual size_t NameLimit() const = 0;
    // The record's name as it opens in the name field.
    virtual std::string RecordNameText() const = 0;
    // A menu command or a field message of the kind; true when it was the kind's.
    virtual bool HandleCommand(UINT id) = 0;
    virtual bool HandleFieldMessage(UINT message, int id, LPARAM lParam) = 0;
    // The rule of a field's typed text; false for a field without one.
    virtual bool TextRuleOf(int id, editorrules::TextRule& rule) const = 0;
    // The popup of a drop-down arrow: submenu 0 of the menu, right-aligned at the point.
    virtual void TrackFieldMenu(UINT menuId, LPARAM point);
    // A field got the focus (before the check runs).
    virtual void OnFieldFocus(int) {}
    // Labels in Arial 10 pt, the rest as their kind says.
    virtual void ApplyFonts();

    // ---- building ----
    CRect Placeholder(int id);
    // A sunken well over a hidden place, with a drop-down arrow at its right end when the
    // group has a menu.
    CRect MakeWell(int place, UINT menuId);
    CRect MakeWellAt(const CRect& r, UINT menuId, int wellId = 0xFFFF);
    // A piece's width in pixels: the designed width, or what its widest text needs in the
    // fields' font, whichever is more. An edit keeps a margin either side of its text; a
    // label keeps a little air before the next piece.
    enum class Piece { Edit, Label };
    int FitWidth(int designed, const char* widest, Piece piece);
    CNumberEdit* MakeNumber(int id, int mode, int limit, int x, int width, const CRect& well);
    CStatic* MakeLabel(int id, const char* text, int x, int width, const CRect& well);
    CToggleEdit* MakeToggle(int id, UINT menuId, char first, char second, int limit, int x, int width,
                            const CRect& well);
    CChoiceEdit* MakeChoice(int id, UINT menuId, int count, const char* letters, int limit, int x, int width,
                            const CRect& well);
    CMenuChoiceField* MakeMenuChoice(int place, UINT menuId, int current, bool red);
    // A single number field in its well: with a menu 10 from the left and 40 wide (wider
    // when `widest`, the widest text it shows, needs it, up to the drop-down arrow), else
    // filling the well less 10 at the left and 3 at the other sides.
    CNumberEdit* MakeSingle(int place, int id, int mode, int limit, UINT menuId, const char* widest = nullptr);
    // Day, month and year edits in the order of the date format, "/" between them, then the
    // era toggle. Returns the x after the group.
    int MakeDateGroup(const int ids[3], const int separators[2], int eraId, UINT eraMenu, const CRect& well);

    // ---- showing ----
    // The text of item `index` of submenu 0 of a menu, at most `limit` characters.
    static std::string MenuItemText(UINT menuId, int index, size_t limit);
    void SetField(int id, const std::string& text);
    void ShowEra(int id, UINT menuId, int era);
    void ShowMenuChoice(int place, int current);
    void ShowDate(const int ids[3], int eraId, UINT eraMenu, const editorrules::FieldDate& date);

    // ---- reading and checking ----
    void ReadNumber(CDataExchange* pDX, int id, double& value);
    void ReadNumber(CDataExchange* pDX, int id, int16_t& value);
    void ReadNumber(CDataExchange* pDX, int id, int& value);
    void ReadDate(CDataExchange* pDX, const int ids[3], editorrules::FieldDate& date);
    [[noreturn]] void FailAt(CDataExchange* pDX, int id);
    void CheckReal(CDataExchange* pDX, double value, double low, double high, int id);
    void CheckInt(CDataExchange* pDX, int value, int low, int high, int id);
    [[noreturn]] void FailBadDate(CDataExchange* pDX, int yearId);
    [[noreturn]] void FailHyperbolic(CDataExchange* pDX, int id);
    // A control this editor made; it lives as long as the editor.
    template <class T>
    T* Own(T* w)
    {
        m_owned.emplace_back(w);
        return w;
    }

    CFont* m_boldFont;
    CFont* m_normalFont;
    CFont* m_sansFont;
    CFont* m_symbolFont;
    CBrush* m_nameBrush;
    CRect m_dialogScreenRect;
    CBrush m_windowBrush;
    int m_updating = 0;
    int m_focusField = 0;   // the field that has the focus (its EN_SETFOCUS came last)

private:
    void FilterField(int id);
    std::vector<std::unique_ptr<CWnd>> m_owned;
    std::vector<std::pair<int, CMenuChoiceField*>> m_choices;
    bool m_checking = false;
};
