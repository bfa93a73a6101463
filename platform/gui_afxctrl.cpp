// Control classes of the class library.
#include "platform/afx.h"
#include <vector>

IMPLEMENT_DYNAMIC(CButton, CObject)
IMPLEMENT_DYNAMIC(CBitmapButton, CButton)
IMPLEMENT_DYNAMIC(CStatic, CObject)
IMPLEMENT_DYNAMIC(CEdit, CObject)
IMPLEMENT_DYNAMIC(CListBox, CObject)
IMPLEMENT_DYNAMIC(CComboBox, CObject)
IMPLEMENT_DYNAMIC(CScrollBar, CObject)
IMPLEMENT_DYNAMIC(CSliderCtrl, CObject)
IMPLEMENT_DYNAMIC(CProgressCtrl, CObject)

void CListBox::GetText(int nIndex, CString& rString) const
{
    // A negative length means the index names no item, and the caller gets an empty string instead
    // of stale text.
    const int n = GetTextLen(nIndex);
    if (n < 0) {
        rString.Empty();
        return;
    }
    // A list box that holds no strings copies the item's data value instead of text, so there is
    // room for a ULONG_PTR as well as the terminator. The zero fill keeps the buffer terminated.
    std::vector<char> buf((size_t)n + sizeof(ULONG_PTR) + 1, 0);
    GetText(nIndex, buf.data());
    rString = buf.data();
}

namespace {
void Load(CBitmap& bitmap, LPCSTR name)
{
    // The old bitmap goes first, so a null name or a failed load leaves the slot empty rather than
    // showing the previous picture.
    bitmap.DeleteObject();
    if (name)
        bitmap.Attach(::LoadBitmap(AfxGetResourceHandle(), name));
}
} // namespace

BOOL CBitmapButton::LoadBitmaps(UINT up, UINT sel, UINT focus, UINT disabled)
{
    // Id 0 becomes a null name, which Load treats as "no bitmap for this state".
    auto name = [](UINT id) { return id ? MAKEINTRESOURCE(id) : (LPCSTR) nullptr; };
    return LoadBitmaps(name(up), name(sel), name(focus), name(disabled));
}

BOOL CBitmapButton::LoadBitmaps(LPCSTR up, LPCSTR sel, LPCSTR focus, LPCSTR disabled)
{
    Load(m_bitmap, up);
    Load(m_bitmapSel, sel);
    Load(m_bitmapFocus, focus);
    Load(m_bitmapDisabled, disabled);
    // Only the normal bitmap decides success; the other three are optional because DrawItem falls
    // back to it.
    return m_bitmap.GetSafeHandle() != nullptr;
}

void CBitmapButton::SizeToContent()
{
    BITMAP bm{};
    // Without a normal bitmap the button keeps its size. Otherwise only the size changes, not the
    // position, the stacking order or the activation.
    if (!m_bitmap.GetSafeHandle() || !m_bitmap.GetBitmap(&bm))
        return;
    SetWindowPos(nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis)
        return;
    CBitmap* pic = &m_bitmap;
    // Selected wins over focus and focus over disabled, but a state counts only if its bitmap was
    // loaded. A pressed button with focus and no selected bitmap therefore shows the focus one.
    if ((dis->itemState & ODS_SELECTED) && m_bitmapSel.GetSafeHandle())
        pic = &m_bitmapSel;
    else if ((dis->itemState & ODS_FOCUS) && m_bitmapFocus.GetSafeHandle())
        pic = &m_bitmapFocus;
    else if ((dis->itemState & ODS_DISABLED) && m_bitmapDisabled.GetSafeHandle())
        pic = &m_bitmapDisabled;
    if (!pic->GetSafeHandle())
        return;
    HDC mem = ::CreateCompatibleDC(dis->hDC);
    // The bitmap is copied unscaled from its top left corner. The previous object is selected back
    // before the memory DC is deleted, so the member bitmap is not left selected in it.
    HGDIOBJ old = ::SelectObject(mem, (HBITMAP)*pic);
    ::BitBlt(dis->hDC, dis->rcItem.left, dis->rcItem.top, dis->rcItem.right - dis->rcItem.left,
             dis->rcItem.bottom - dis->rcItem.top, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
}
