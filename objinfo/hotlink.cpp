/*
 * Turns a static label's place into a clickable caption that leads to an article or a manual page.
 * CreateHotLinkOver takes the rectangle and text of an existing label, Create stores them with the
 * key and index, and a press and release inside the window ends in FollowRefDicLink. The link is
 * looked up only at that moment, so a label with a useless key still appears and simply opens
 * nothing.
 */
#include "objinfo/hotlink.h"
#include "document/cmdtargets.h"
#include "document/frameservices.h"
#include "document/mediapaths.h"
#include "objinfo/infofiles.h"
#include "objinfo/textcells.h"
#include <string>

// The link index is read from disk on each call. A null key is looked up as an empty one, and a
// path that does not resolve ends the call before any window opens.
bool FollowRefDicLink(const char* key, int index)
{
    const RefDicLink link = LookupRefDic(ReadInfoTextFile("Catalogs:OIRefDic.txt"), key ? key : "", index);
    if (link.kind == RefDicLink::None)
        return false;
    if (link.kind == RefDicLink::Dictionary) {
        const char* file = ResolveMediaPath(DictionaryArticlePath(link.entry).c_str());
        if (!file || !*file)
            return false;
        g_CommandServices.showDictionary(file);
        return true;
    }
    const char* file = ResolveMediaPath(HelpManualPagePath(link.entry).c_str());
    if (!file || !*file)
        return false;
    const std::string url = std::string("file://") + file;
    g_FrameServices.showBrowser(5, url.c_str());
    return true;
}

BEGIN_MESSAGE_MAP(CHotLinkLabel, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CHotLinkLabel::CHotLinkLabel() = default;

BOOL CHotLinkLabel::Create(const char* key, int index, const char* caption, CWnd* parent, const RECT& rect,
                           CFont* font, CFont* altFont, UINT format, UINT id)
{
    m_key = key ? key : "";
    m_index = index;
    m_caption = caption ? caption : "";
    // Only the pointers are kept, so both fonts must outlive the label.
    m_pFont = font;
    m_pAltFont = altFont;
    m_format = format;
    LPCSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_HAND), nullptr, nullptr);
    // No background of its own: the label's words lie over the window's face and may
    // reach over a neighbouring label, which stays readable beneath them.
    return CWnd::CreateEx(WS_EX_TRANSPARENT, cls, "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

bool CHotLinkLabel::Follow() const { return FollowRefDicLink(m_key, m_index); }

void CHotLinkLabel::Draw(CDC* dc, const CRect& r)
{
    dc->SetTextColor(m_color);
    dc->SetBkMode(TRANSPARENT);
    if (!m_pAltFont) {
        CFont* old = m_pFont ? dc->SelectObject(m_pFont) : nullptr;
        // Stays zeroed when there is no font of its own, so the escapement test below fails and
        // DrawText is used.
        LOGFONT lf{};
        if (m_pFont)
            m_pFont->GetLogFont(&lf);
        if (lf.lfEscapement == 900 && (m_format & DT_SINGLELINE) && (m_format & DT_BOTTOM)) {
            // Written upwards from the bottom-left corner: a bottom-aligned line's box
            // would start its run a line's height above the corner and cut its end.
            dc->TextOut(r.left, r.bottom, m_caption);
        } else {
            // DrawText takes a rectangle it may change, hence a copy of the const r.
            CRect box = r;
            dc->DrawText(m_caption, &box, m_format);
        }
        if (old)
            dc->SelectObject(old);
    } else {
        DrawTextCells(dc, m_caption, r.left, r.top, r.right, r.bottom, m_pFont, m_pAltFont);
    }
    if (m_underline) {
        CPen red(PS_SOLID, 1, RGB(255, 0, 0));
        CPen* old = dc->SelectObject(&red);
        dc->MoveTo(r.left, r.bottom - 1);
        dc->LineTo(r.right, r.bottom - 1);
        dc->SelectObject(old);
    }
}

void CHotLinkLabel::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    Draw(&dc, r);
}

void CHotLinkLabel::OnLButtonDown(UINT, CPoint)
{
    m_pressed = TRUE;
    // With the capture the release arrives here even when the mouse has left the label.
    SetCapture();
    CClientDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.DrawFocusRect(&r);
}

void CHotLinkLabel::OnLButtonUp(UINT, CPoint point)
{
    ReleaseCapture();
    if (m_pressed) {
        CClientDC dc(this);
        CRect r;
        GetClientRect(&r);
        // DrawFocusRect inverts pixels, so a second call with the same rectangle removes the one
        // drawn at the press.
        dc.DrawFocusRect(&r);
        if (r.PtInRect(point)) {
            // Cleared before Follow, so the press is already over when another window opens.
            m_pressed = FALSE;
            Follow();
        }
    }
    m_pressed = FALSE;
}

bool CreateHotLinkOver(CHotLinkLabel& link, CWnd* parent, int labelId, const char* key, int index, CFont* font,
                       UINT format, CFont* altFont, const char* caption)
{
    CWnd* label = parent ? parent->GetDlgItem(labelId) : nullptr;
    if (!label)
        return false;
    CRect r;
    label->GetWindowRect(&r);
    // GetWindowRect gives screen coordinates, while a child is placed in its parent's client
    // coordinates.
    parent->ScreenToClient(&r);
    CString text;
    if (caption)
        text = caption;
    else
        label->GetWindowText(text);
    return link.Create(key, index, text, parent, r, font, altFont, format, 0xFFFF) != FALSE;
}
