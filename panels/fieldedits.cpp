/*
 * Filters the keyboard, focus and mouse messages of edit controls before the controls act on them,
 * and turns some keys into posted messages for the parent or a partner list. An OnWndMsg override
 * either ends a message through Answer or passes it on to CEdit. The word fields take their text
 * from a menu resource through LoadMenuWord, so a menu id must be set before a choice can show.
 * The number and search fields share SelectAllOnEntry, which handles entry by focus or by click.
 */
#include "panels/fieldedits.h"
#include "platform/doc_menu.h"
#include <algorithm>
#include <cctype>
#include <string>

bool LoadMenuWord(UINT menuId, int index, CString& out)
{
    // Id 0 is the initial state of the word fields, before SetMenuId. On each failure `out` stays
    // untouched.
    if (!menuId || index < 0)
        return false;
    HMODULE module = AfxGetResourceHandle();
    HRSRC res = FindResource(module, MAKEINTRESOURCE(menuId), RT_MENU);
    if (!res) {
        // The module is switched together with the handle, because LoadResource and SizeofResource
        // need the module that owns the resource.
        module = GetModuleHandle(nullptr);
        res = FindResource(module, MAKEINTRESOURCE(menuId), RT_MENU);
    }
    const char* data = res ? static_cast<const char*>(LockResource(LoadResource(module, res))) : nullptr;
    if (!data)
        return false;
    // Resource bytes need not end in a zero, so the text's length comes from SizeofResource.
    const std::vector<NXMenuPopup> popups = NXParseMenuText(std::string(data, SizeofResource(module, res)));
    if (popups.empty() || size_t(index) >= popups[0].items.size())
        return false;
    out = popups[0].items[size_t(index)].text.c_str();
    return true;
}

namespace {

void PostField(CWnd* field, UINT message, LPARAM lParam = 0)
{
    // Posting lets the field finish with the current key before the parent reacts, for example by
    // moving the focus.
    if (CWnd* parent = field->GetParent())
        parent->PostMessage(message, WPARAM(field->GetDlgCtrlID()), lParam);
}

// The high bit of GetKeyState marks a key that is down and makes the result negative.
bool ShiftDown() { return GetKeyState(VK_SHIFT) < 0; }

// Posts the field message of Enter, Esc or Tab; true when the key was one of them.
bool PostDialogKey(CWnd* field, WPARAM key)
{
    switch (key) {
    case VK_RETURN: PostField(field, UM_FIELD_ENTER); return true;
    case VK_ESCAPE: PostField(field, UM_FIELD_ESCAPE); return true;
    case VK_TAB: PostField(field, ShiftDown() ? UM_FIELD_PREV : UM_FIELD_NEXT); return true;
    default: return false;
    }
}

BOOL Answer(LRESULT* result, LRESULT v)
{
    // The value becomes the window procedure's result, and TRUE tells MFC to skip its default
    // processing.
    if (result)
        *result = v;
    return TRUE;
}

}  // namespace

// ---- Toggle ----------------------------------------------------------------------------

void CToggleEdit::SetHotLetters(char first, char second)
{
    // WM_CHAR folds a to z into upper case before it compares, so the letters are stored that way.
    // The cast keeps negative char values out of toupper, where they are undefined.
    m_hot[0] = char(std::toupper(static_cast<unsigned char>(first)));
    m_hot[1] = char(std::toupper(static_cast<unsigned char>(second)));
}

void CToggleEdit::SetChoice(int index)
{
    // The parent is not told from here; the key handlers post that message themselves. An index
    // without a word leaves the old text.
    CString word;
    if (LoadMenuWord(UINT(m_menuId), index, word))
        SetWindowText(word);
}

BOOL CToggleEdit::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_GETDLGCODE:
        // Without these flags a dialog would use Tab, Enter, Esc and the arrows for its own
        // navigation, and WM_KEYDOWN would not see them.
        return Answer(result, DLGC_WANTCHARS | DLGC_WANTALLKEYS);
    case WM_KEYDOWN:
        if (wParam == VK_UP) {
            PostField(this, UM_FIELD_UP);
            SetChoice(0);
        } else if (wParam == VK_DOWN) {
            PostField(this, UM_FIELD_DOWN);
            SetChoice(1);
        } else {
            PostDialogKey(this, wParam);
        }
        break;   // every key also reaches the edit control
    case WM_CHAR: {
        char c = char(wParam);
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        // An unset hot letter is 0, hence the test of c first. With the letters A and B, typing b
        // gives B and selects word 1.
        if (c && c == m_hot[0]) {
            SetChoice(0);
            PostField(this, UM_FIELD_UP);
        } else if (c && c == m_hot[1]) {
            SetChoice(1);
            PostField(this, UM_FIELD_DOWN);
        }
        return Answer(result, 0);   // no character reaches the text
    }
    default:
        break;
    }
    return CEdit::OnWndMsg(message, wParam, lParam, result);
}

// ---- Choice ----------------------------------------------------------------------------

void CChoiceEdit::SetChoice(int index)
{
    // The index is stored even when the menu has no such word, so GetChoice still reports it.
    m_index = index;
    CString word;
    if (LoadMenuWord(UINT(m_menuId), index, word))
        SetWindowText(word);
}

BOOL CChoiceEdit::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_GETDLGCODE:
        return Answer(result, DLGC_WANTCHARS | DLGC_WANTALLKEYS);
    case WM_CHAR:
        return Answer(result, 0);
    case WM_KEYDOWN:
        if (PostDialogKey(this, wParam))
            return Answer(result, 0);
        if (wParam == VK_UP || wParam == VK_DOWN) {
            // The ends hold: with three words, Down at index 2 gives min(2, 3) = 2. With no words,
            // m_count - 1 is -1 and the outer max below brings it back to 0. The parent gets a
            // message even if the index did not change.
            const int next = wParam == VK_UP ? std::max(0, m_index - 1) : std::min(m_count - 1, m_index + 1);
            SetChoice(std::max(0, next));
            PostField(this, UM_FIELD_CHOICE, LPARAM(m_index));
        }
        // WM_KEYDOWN carries virtual key codes, which for letters are the upper-case ASCII codes,
        // so m_letters must be upper case. The first match wins when a letter occurs twice.
        for (int i = 0; m_letters && i < m_count; ++i)
            if (WPARAM(static_cast<unsigned char>(m_letters[i])) == wParam) {
                SetChoice(i);
                PostField(this, UM_FIELD_CHOICE, LPARAM(i));
                break;
            }
        return Answer(result, 0);   // no key reaches the edit control
    default:
        break;
    }
    return CEdit::OnWndMsg(message, wParam, lParam, result);
}

// ---- Number ----------------------------------------------------------------------------

bool CNumberEdit::Accepts(int mode, UINT ch)
{
    // Single characters are judged, not their place in the text: mode 4 lets "1-2" through. Ctrl+C
    // and Ctrl+V also arrive as control characters, so modes 1 to 4 stop them.
    const bool digit = ch >= '0' && ch <= '9', back = ch == '\b', sign = ch == '+' || ch == '-', dot = ch == '.';
    switch (mode) {
    case 0: return true;
    case 1: return digit || back;
    case 2: return digit || back || sign;
    case 3: return digit || back || dot;
    case 4: return digit || back || sign || dot;
    default: return false;
    }
}

namespace {
// Focus and first click of a field that selects all its text when it is entered.
bool SelectAllOnEntry(CEdit* e, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_SETFOCUS) {
        // The edit's own handling tells the parent (EN_SETFOCUS).
        if (!e->CEdit::OnWndMsg(message, wParam, lParam, result))
            *result = e->DefWindowProc(message, wParam, lParam);
        // With everything selected, the first character typed replaces the old value.
        e->SetSel(0, -1);
        return true;
    }
    // The click that enters the field only moves the focus; passed on, it would place the caret
    // and drop the selection just made. Later clicks work as usual.
    if (message == WM_LBUTTONDOWN && CWnd::GetFocus() != e) {
        e->SetFocus();
        return true;
    }
    return false;
}
}  // namespace

BOOL CNumberEdit::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (SelectAllOnEntry(this, message, wParam, lParam, result))
        return Answer(result, 0);
    switch (message) {
    case WM_GETDLGCODE:
        return Answer(result, DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTALLKEYS);
    case WM_KEYDOWN:
        if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
            PostDialogKey(this, wParam);
            return Answer(result, 0);
        }
        // Unlike Enter and Esc, Tab goes on to the edit control; the tab character that follows it
        // is refused by modes 1 to 4.
        if (wParam == VK_TAB)
            PostDialogKey(this, wParam);
        break;
    case WM_CHAR:
        if (!Accepts(m_mode, UINT(wParam)))
            return Answer(result, 0);
        break;
    default:
        break;
    }
    return CEdit::OnWndMsg(message, wParam, lParam, result);
}

// ---- List search -----------------------------------------------------------------------

BOOL CListSearchEdit::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (SelectAllOnEntry(this, message, wParam, lParam, result))
        return Answer(result, 0);
    // Only the arrows are claimed here, not all keys, so Enter, Esc and Tab remain with the
    // dialog.
    if (message == WM_GETDLGCODE)
        return Answer(result, DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
    if (message == WM_KEYDOWN && (wParam == VK_PRIOR || wParam == VK_NEXT || wParam == VK_UP || wParam == VK_DOWN)) {
        if (m_pPartner && m_pPartner->GetSafeHwnd()) {
            // The list gets the focus as well as this key, so further navigation keys go to it
            // directly. Without a partner the key is dropped.
            m_pPartner->SetFocus();
            m_pPartner->PostMessage(WM_KEYDOWN, wParam, 1);
        }
        return Answer(result, 0);
    }
    return CEdit::OnWndMsg(message, wParam, lParam, result);
}
