// Entry fields of the dialogs: they take the dialog keys themselves and report Enter, Esc,
// Tab, Shift+Tab and word changes to their parent with the field messages (all posted,
// wParam the field's control id).
#pragma once
#include "platform/afx.h"
#include "platform/afxctrl.h"

#define UM_FIELD_UP 0x590       // a toggle field chose its first word
#define UM_FIELD_DOWN 0x591     // a toggle field chose its second word
#define UM_FIELD_CHOICE 0x592   // a choice field chose a word (lParam: its index)
#define UM_FIELD_ENTER 0x593
#define UM_FIELD_ESCAPE 0x594
#define UM_FIELD_PREV 0x595     // Shift+Tab
#define UM_FIELD_NEXT 0x596     // Tab

// Text of item `index` of submenu 0 of menu resource `menuId`; false without one.
bool LoadMenuWord(UINT menuId, int index, CString& out);

// One of two words (AD/BC, E/W ...) chosen by Up and Down or by two hot letters.
class CToggleEdit : public CEdit {
public:
    void SetMenuId(int id) { m_menuId = id; }
    void SetHotLetters(char first, char second);
    void SetChoice(int index);

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    char m_hot[2] = {0, 0};
    int m_menuId = 0;
};

// One of N words chosen by Up and Down (no wrap) or by one hot letter per word.
class CChoiceEdit : public CEdit {
public:
    void SetMenuId(int id) { m_menuId = id; }
    void SetHotLetters(int count, const char* letters)
    {
        m_count = count;
        m_letters = letters;
    }
    void SetChoice(int index);
    int GetChoice() const { return m_index; }

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    int m_count = 0, m_index = 0;
    const char* m_letters = nullptr;   // owned by the dialog
    int m_menuId = 0;
};

// A field that lets through only the characters of its filter mode: 0 all; 1 digits;
// 2 digits and signs; 3 digits and '.'; 4 digits, signs and '.'; backspace always in 1-4.
class CNumberEdit : public CEdit {
public:
    explicit CNumberEdit(int mode = 0) : m_mode(mode) {}
    static bool Accepts(int mode, UINT ch);

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    int m_mode;
};

// The search field of a list dialog: the navigation keys go to its partner list.
class CListSearchEdit : public CEdit {
public:
    void SetPartner(CWnd* partner) { m_pPartner = partner; }

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    CWnd* m_pPartner = nullptr;
};
