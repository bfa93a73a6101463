// The dialog manager: dialog units, keyboard navigation between controls, the default
// button, radio groups, and dialog windows built from their templates.
#include "platform/gui_internal.h"
#include "platform/core_dlgtemplate.h"
#include "platform/doc_dialog.h"
#include "platform/core_resources.h"

#include <algorithm>

namespace {
// A window that no longer exists reads as having no style bits, so canFocus rejects it as not
// visible.
DWORD styleOf(HWND h) { return NXWin(h) ? NXWin(h)->style : 0; }
DWORD exStyleOf(HWND h) { return NXWin(h) ? NXWin(h)->exStyle : 0; }

// The controls of a dialog in tab order: its children in z-order, looking inside child
// dialogs that hold controls of their own (WS_EX_CONTROLPARENT, e.g. property pages).
void collect(HWND parent, std::vector<HWND>& out)
{
    for (HWND k = GetWindow(parent, GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT)) {
        // A visible container is replaced by its contents and is not listed itself. A hidden one
        // is listed as a single entry that canFocus refuses, which keeps the controls on hidden
        // pages out of the tab order.
        if ((exStyleOf(k) & WS_EX_CONTROLPARENT) && (styleOf(k) & WS_VISIBLE))
            collect(k, out);
        else
            out.push_back(k);
    }
}

// The control's own state counts, so that a dialog not yet shown can place its focus.
bool canFocus(HWND h) { return (styleOf(h) & WS_VISIBLE) && !(styleOf(h) & WS_DISABLED); }

void focusControl(HWND h)
{
    SetFocus(h);
    // Controls that support a text selection, such as edit fields, get all their text selected, so
    // typing replaces it.
    if (SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessage(h, EM_SETSEL, 0, -1);
}

// The first and the next-past-last control of the group holding `ctl`.
void groupOf(const std::vector<HWND>& all, HWND ctl, size_t& first, size_t& end)
{
    // The control must be in the list, otherwise the index would lie past the end. With WS_GROUP
    // on entries 0 and 3 of five, entry 1 gives first = 0 and end = 3.
    size_t at = std::find(all.begin(), all.end(), ctl) - all.begin();
    first = at;
    while (first > 0 && !(styleOf(all[first]) & WS_GROUP))
        first--;
    end = at + 1;
    while (end < all.size() && !(styleOf(all[end]) & WS_GROUP))
        end++;
}
} // namespace

LONG GetDialogBaseUnits() { return NXGetDialogBaseUnits(); }

BOOL MapDialogRect(HWND, RECT* rc)
{
    if (!rc)
        return FALSE;
    const LONG bu = NXGetDialogBaseUnits();
    const int bx = LOWORD(bu), by = HIWORD(bu);
    // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
    // height. With a base of 8 by 16, 40 by 14 units become 80 by 28 pixels. The dialog's own font
    // is not considered.
    rc->left = MulDiv(rc->left, bx, 4);
    rc->right = MulDiv(rc->right, bx, 4);
    rc->top = MulDiv(rc->top, by, 8);
    rc->bottom = MulDiv(rc->bottom, by, 8);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    std::vector<HWND> all;
    collect(hDlg, all);
    const int n = (int)all.size();
    if (n == 0)
        return nullptr;
    int at = (int)(std::find(all.begin(), all.end(), hCtl) - all.begin());
    // A control that is not listed, or null, starts the search just outside the list: going
    // forward the first candidate is entry 0, going back it is the last.
    if (at == n)
        at = bPrevious ? 0 : n - 1;
    for (int k = 1; k <= n; k++) {
        // The second modulo repairs the negative remainder when stepping back: from entry 0 of 4,
        // -1 becomes 3. The last step returns to the starting control, so a lone tab stop finds
        // itself.
        HWND c = all[(size_t)(((at + (bPrevious ? -k : k)) % n + n) % n)];
        if ((styleOf(c) & WS_TABSTOP) && canFocus(c))
            return c;
    }
    return nullptr;
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    std::vector<HWND> all;
    collect(hDlg, all);
    if (std::find(all.begin(), all.end(), hCtl) == all.end())
        return nullptr;
    size_t first, end;
    groupOf(all, hCtl, first, end);
    const int n = (int)(end - first);
    const int at = (int)(std::find(all.begin(), all.end(), hCtl) - all.begin() - (ptrdiff_t)first);
    // The search wraps within the group only: from the last entry of a group the next one is the
    // group's first. If none can take the focus, the control itself is returned.
    for (int k = 1; k <= n; k++) {
        HWND c = all[first + (size_t)(((at + (bPrevious ? -k : k)) % n + n) % n)];
        if (canFocus(c))
            return c;
    }
    return hCtl;
}

BOOL CheckRadioButton(HWND hDlg, int idFirst, int idLast, int idCheck)
{
    for (int id = idFirst; id <= idLast; id++)
        if (HWND b = GetDlgItem(hDlg, id))
            SendMessage(b, BM_SETCHECK, id == idCheck ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

BOOL IsDialogMessage(HWND hDlg, MSG* msg)
{
    if (!msg || !NXWin(hDlg) || !NXWin(msg->hwnd))
        return FALSE;
    HWND target = msg->hwnd;
    if (target != hDlg && !IsChild(hDlg, target))
        return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_CHAR)
        return FALSE;
    const UINT key = (UINT)msg->wParam;
    // The control is asked first and is shown the message, so it can claim this particular key.
    // FALSE means the message was not used and the caller should dispatch it as usual.
    const LRESULT code = target != hDlg ? SendMessage(target, WM_GETDLGCODE, msg->wParam, (LPARAM)msg) : 0;
    if (code & DLGC_WANTMESSAGE)
        return FALSE;
    if (msg->message == WM_CHAR) {
        // The characters of the keys handled below go nowhere.
        if (key == '\t' && !(code & DLGC_WANTTAB))
            return TRUE;
        return key == '\r' || key == 0x1B;
    }
    switch (key) {
    case VK_TAB: {
        if (code & DLGC_WANTTAB)
            return FALSE;
        const bool back = GetKeyState(VK_SHIFT) < 0;
        if (HWND next = GetNextDlgTabItem(hDlg, target, back))
            focusControl(next);
        return TRUE;
    }
    case VK_RETURN: {
        int id = IDOK;
        HWND focus = GetFocus();
        const LRESULT fc = focus && IsChild(hDlg, focus) ? SendMessage(focus, WM_GETDLGCODE, 0, 0) : 0;
        // A focused push button takes Enter for itself; otherwise the dialog's default button
        // does. IDOK remains if the dialog reports no default.
        if (fc & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            id = GetDlgCtrlID(focus);
        } else {
            const LRESULT def = SendMessage(hDlg, DM_GETDEFID, 0, 0);
            if (HIWORD(def) == DC_HASDEFID)
                id = LOWORD(def);
        }
        HWND button = GetDlgItem(hDlg, id);
        // A disabled button swallows the key without a command. If no control has this id, the
        // command is still sent, with a null control handle.
        if (button && !IsWindowEnabled(button))
            return TRUE;
        SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)button);
        return TRUE;
    }
    case VK_ESCAPE: {
        HWND button = GetDlgItem(hDlg, IDCANCEL);
        if (button && !IsWindowEnabled(button))
            return TRUE;
        SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)button);
        return TRUE;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        // Controls that use the arrows themselves, such as edit fields, keep them.
        if (target == hDlg || (code & DLGC_WANTARROWS))
            return FALSE;
        HWND next = GetNextDlgGroupItem(hDlg, target, key == VK_LEFT || key == VK_UP);
        if (next && next != target) {
            focusControl(next);
            // Moving onto an automatic radio button chooses it.
            if ((SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
                (styleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                SendMessage(next, BM_CLICK, 0, 0);
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// ---------------------------------------------------------------- dialogs from templates
bool NXFindDialogTemplate(LPCSTR name, NXDlgTemplate& out, std::string* error)
{
    HINSTANCE inst = AfxFindResourceHandle(name, RT_DIALOG);
    HRSRC r = FindResource(inst, name, RT_DIALOG);
    // The program's own module is tried second, for templates missing from the module that was
    // found first.
    if (!r && inst != NXProgramModule()) {
        inst = NXProgramModule();
        r = FindResource(inst, name, RT_DIALOG);
    }
    if (!r) {
        if (error)
            *error = "no such dialog template";
        return false;
    }
    return NXReadDlgTemplate(LockResource(LoadResource(inst, r)), SizeofResource(inst, r), out, error);
}

namespace {
HBITMAP bitmapNamed(const std::string& text)
{
    std::string name = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    // Both "#123" and "123" mean resource number 123. The limit of five digits keeps stoul within
    // range, and a value above 65535, such as "70000", is looked up as a name.
    bool number = !name.empty() && name.size() <= 5 && std::all_of(name.begin(), name.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    if (number && std::stoul(name) <= 0xFFFF)
        return LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(std::stoul(name)));
    return LoadBitmap(AfxGetResourceHandle(), name.c_str());
}
} // namespace

BOOL NXCreateDialogControls(HWND hDlg, const NXDlgTemplate& t, HFONT font)
{
    const LONG bu = NXGetDialogBaseUnits();
    const int bx = LOWORD(bu), by = HIWORD(bu);
    for (const NXDlgItem& it : t.items) {
        const int x = MulDiv(it.x, bx, 4), y = MulDiv(it.y, by, 8);
        const int cx = MulDiv(it.cx, bx, 4), cy = MulDiv(it.cy, by, 8);
        const bool bitmap = NXFindClass(it.cls.c_str()) == NXFindClass(WC_STATIC) &&
                            (it.style & SS_TYPEMASK) == SS_BITMAP;
        // For a bitmap static the text is the name of a resource, so the control is created
        // without it to keep the name from showing as a caption.
        HWND h = CreateWindowEx(it.exStyle, it.cls.c_str(), bitmap ? "" : it.text.c_str(), it.style | WS_CHILD, x, y,
                                cx, cy, hDlg, (HMENU)(uintptr_t)it.id, AfxGetInstanceHandle(), nullptr);
        // Controls created before the failure stay as children of the dialog, so cleaning up is
        // left to the caller.
        if (!h)
            return FALSE;
        if (font)
            SendMessage(h, WM_SETFONT, (WPARAM)font, FALSE);
        // A bitmap static names its picture and takes the picture's size.
        if (bitmap)
            if (HBITMAP b = bitmapNamed(it.text))
                SendMessage(h, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)b);
    }
    return TRUE;
}

HFONT NXCreateDialogFont(const NXDlgTemplate& t)
{
    // With no font requested the result is null, and NXCreateDialogControls then sends no
    // WM_SETFONT.
    if (!(t.style & DS_SETFONT) || t.pointSize == 0)
        return nullptr;
    // Points become pixels at 96 per inch: 8 points give 10.67, rounded to 11. The negative height
    // asks for character height without internal leading. The font is newly created and passes to
    // the caller.
    return CreateFont(-MulDiv(t.pointSize, 96, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0,
                      0, t.face.c_str());
}
