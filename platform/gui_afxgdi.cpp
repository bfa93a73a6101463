// Framework drawing classes: CGdiObject and its kinds, CDC and the window DCs,
// with the handle maps behind FromHandle.
#include "platform/gui_internal.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace {
// Wrappers registered by Attach, keyed by handle. The map does not own them: Detach removes the
// entry and the wrapper's holder frees the object. Being a local static, the map is built on first
// use, so a wrapper set up during static initialisation can already register.
std::unordered_map<HGDIOBJ, CGdiObject*>& permanentObjects()
{
    static std::unordered_map<HGDIOBJ, CGdiObject*> m;
    return m;
}
// Wrappers made by FromHandle for handles that had none. These belong to the map, and
// NXDeleteTempGdiObjects frees them.
std::unordered_map<HGDIOBJ, CGdiObject*>& tempObjects()
{
    static std::unordered_map<HGDIOBJ, CGdiObject*> m;
    return m;
}
std::unordered_map<HDC, CDC*>& permanentDCs()
{
    static std::unordered_map<HDC, CDC*> m;
    return m;
}
std::unordered_map<HDC, CDC*>& tempDCs()
{
    static std::unordered_map<HDC, CDC*> m;
    return m;
}
} // namespace

// ============================================================================
// CGdiObject
// ============================================================================
CGdiObject::~CGdiObject()
{
    // Destroying a wrapper deletes the GDI object it holds. Code that must keep the object calls
    // Detach or clears m_hObject first.
    DeleteObject();
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ h)
{
    if (!h)
        return nullptr;
    // An attached wrapper is preferred, so callers get back their own object; a temporary one is
    // reused before a new one is made.
    auto it = permanentObjects().find(h);
    if (it != permanentObjects().end())
        return it->second;
    auto t = tempObjects().find(h);
    if (t != tempObjects().end())
        return t->second;
    CGdiObject* o;
    // The wrapper's class follows the kind of the handle, so the typed FromHandle calls get an
    // object of the matching class.
    switch (::GetObjectType(h)) {
    case OBJ_PEN: o = new CPen; break;
    case OBJ_BRUSH: o = new CBrush; break;
    case OBJ_FONT: o = new CFont; break;
    case OBJ_BITMAP: o = new CBitmap; break;
    case OBJ_PAL: o = new CPalette; break;
    case OBJ_REGION: o = new CRgn; break;
    default: o = new CGdiObject; break;
    }
    // The handle is set directly, not through Attach, which would register the wrapper as
    // permanent. The pointer is good only until the temporary wrappers are deleted, so it should
    // not be stored.
    o->m_hObject = h;
    tempObjects()[h] = o;
    return o;
}

BOOL CGdiObject::Attach(HGDIOBJ h)
{
    if (!h)
        return FALSE;
    // Unlike CDC::Attach, which refuses a second handle, this deletes the object held so far and
    // takes the new one. A null handle returns earlier and leaves the held object alone.
    if (m_hObject)
        DeleteObject();
    m_hObject = h;
    permanentObjects()[h] = this;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    if (h) {
        auto it = permanentObjects().find(h);
        // The entry is removed only if it is this wrapper's own, as another wrapper may have been
        // attached to the same handle since.
        if (it != permanentObjects().end() && it->second == this)
            permanentObjects().erase(it);
    }
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Unregisters before deleting, so FromHandle cannot find this wrapper under a handle value
    // that the system may reuse.
    HGDIOBJ h = Detach();
    auto t = tempObjects().find(h);
    if (t != tempObjects().end() && t->second != this) {
        // A temporary wrapper of the same handle must not outlive it.
        t->second->m_hObject = nullptr;
        // With its handle cleared, the wrapper's destructor returns early from DeleteObject; it
        // neither deletes the handle a second time nor touches the map, so the iterator stays
        // valid for the erase.
        delete t->second;
        tempObjects().erase(t);
    }
    return ::DeleteObject(h);
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const
{
    return ::GetObject(m_hObject, nCount, lpObject);
}

void NXDeleteTempGdiObjects()
{
    // Empties the shared map before freeing the wrappers; clear() is needed because a moved-from
    // map has no guaranteed content. The handles are set to null below since the wrappers do not
    // own them.
    auto m = std::move(tempObjects());
    tempObjects().clear();
    for (auto& [h, o] : m) {
        o->m_hObject = nullptr;
        delete o;
    }
}

BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC)
{
    LOGFONT lf{};
    int dpi = pDC ? pDC->GetDeviceCaps(LOGPIXELSY) : 96;
    // The size is in tenths of a point, so pixels are size * dpi / 720, and adding 360 rounds to
    // nearest. Size 110 at 96 dpi is (10560 + 360) / 720 = 15, stored as -15; a negative height
    // asks for character height rather than cell height.
    lf.lfHeight = -(LONG)((nPointSize * dpi + 360) / 720);
    if (pDC && pDC->m_hDC) {
        // Device pixels to the DC's logical units.
        POINT p[2] = {{0, 0}, {0, (int)-lf.lfHeight}};
        ::DPtoLP(pDC->m_hDC, p, 2);
        // Subtracting two converted points cancels the DC's origin, and the absolute value copes
        // with mapping modes whose y axis points up.
        lf.lfHeight = -std::abs((LONG)(p[1].y - p[0].y));
    }
    lf.lfWeight = FW_NORMAL;
    if (lpszFaceName)
        std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", lpszFaceName);
    return CreateFontIndirect(&lf);
}

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap)
{
    // Attach rejects a null handle, so a failed creation comes back as FALSE and the brush keeps
    // what it held.
    return Attach(::CreatePatternBrush((HBITMAP)NXSafeHandle(pBitmap)));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    return Attach(::CreateCompatibleBitmap(NXSafeHdc(pDC), nWidth, nHeight));
}

int CPalette::GetEntryCount()
{
    // For a palette, GetObject writes just the number of entries, as a WORD.
    WORD n = 0;
    if (!GetObject(sizeof n, &n))
        return 0;
    return n;
}

// ============================================================================
// CDC
// ============================================================================
CDC::~CDC()
{
    // The window DC classes detach in their own destructors, so m_hDC is null here for them and
    // DeleteDC is not called on a DC that has to be released.
    if (m_hDC) {
        HDC h = Detach();
        ::DeleteDC(h);
    }
}

CDC* CDC::FromHandle(HDC h)
{
    if (!h)
        return nullptr;
    auto it = permanentDCs().find(h);
    if (it != permanentDCs().end())
        return it->second;
    auto t = tempDCs().find(h);
    if (t != tempDCs().end())
        return t->second;
    CDC* dc = new CDC;
    // Both handles are set without Attach, which keeps the wrapper out of the permanent map.
    dc->m_hDC = dc->m_hAttribDC = h;
    tempDCs()[h] = dc;
    return dc;
}

void CDC::DeleteTempMap()
{
    auto m = std::move(tempDCs());
    tempDCs().clear();
    for (auto& [h, dc] : m) {
        // The wrappers only borrow their DCs; clearing the handles stops ~CDC from deleting them.
        dc->m_hDC = dc->m_hAttribDC = nullptr;
        delete dc;
    }
}

BOOL CDC::Attach(HDC h)
{
    // A CDC that already holds a DC refuses another, so the caller has to detach or delete the
    // first one.
    if (!h || m_hDC)
        return FALSE;
    m_hDC = m_hAttribDC = h;
    permanentDCs()[h] = this;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    if (h) {
        auto it = permanentDCs().find(h);
        if (it != permanentDCs().end() && it->second == this)
            permanentDCs().erase(it);
        // A temporary wrapper of a DC that goes away goes with it.
        auto t = tempDCs().find(h);
        if (t != tempDCs().end() && t->second != this) {
            t->second->m_hDC = t->second->m_hAttribDC = nullptr;
            delete t->second;
            tempDCs().erase(t);
        }
    }
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

bool NXTakeTempDC(CDC* dc)
{
    // Searches by wrapper, not by handle. Once removed, the wrapper is no longer freed by
    // DeleteTempMap and its lifetime is up to the caller.
    for (auto it = tempDCs().begin(); it != tempDCs().end(); ++it)
        if (it->second == dc) {
            tempDCs().erase(it);
            return true;
        }
    return false;
}

CWnd* CDC::GetWindow() const
{
    return CWnd::FromHandle(::WindowFromDC(m_hDC));
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    return Attach(::CreateCompatibleDC(NXSafeHdc(pDC)));
}

BOOL CDC::CreateDC(LPCSTR a, LPCSTR b, LPCSTR c, const void* d)
{
    return Attach(::CreateDC(a, b, c, d));
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    return ::DeleteDC(Detach());
}

// These overloads return the wrapper of the object selected before, so that the caller can select
// it back. It may be a temporary wrapper, so it is for short use.
CPen* CDC::SelectObject(CPen* p) { return CPen::FromHandle((HPEN)::SelectObject(m_hDC, NXSafeHandle(p))); }
CBrush* CDC::SelectObject(CBrush* p) { return CBrush::FromHandle((HBRUSH)::SelectObject(m_hDC, NXSafeHandle(p))); }
CFont* CDC::SelectObject(CFont* p) { return CFont::FromHandle((HFONT)::SelectObject(m_hDC, NXSafeHandle(p))); }
CBitmap* CDC::SelectObject(CBitmap* p)
{
    return CBitmap::FromHandle((HBITMAP)::SelectObject(m_hDC, NXSafeHandle(p)));
}
int CDC::SelectObject(CRgn* p) { return ::SelectClipRgn(m_hDC, (HRGN)NXSafeHandle(p)); }

CGdiObject* CDC::SelectObject(CGdiObject* p)
{
    // A region becomes the clip region instead of a selected object, so there is no previous
    // object to return.
    if (p && ::GetObjectType(p->m_hObject) == OBJ_REGION) {
        ::SelectClipRgn(m_hDC, (HRGN)p->m_hObject);
        return nullptr;
    }
    return CGdiObject::FromHandle(::SelectObject(m_hDC, NXSafeHandle(p)));
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
}

CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground)
{
    return CPalette::FromHandle(::SelectPalette(m_hDC, (HPALETTE)NXSafeHandle(pPalette), bForceBackground));
}

void CDC::FillSolidRect(LPCRECT r, COLORREF clr)
{
    ::SetBkColor(m_hDC, clr);
    ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, clr);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF tl, COLORREF br)
{
    Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, tl, br);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF tl, COLORREF br)
{
    // The top and left lines stop one pixel short, leaving the top right and bottom left corners
    // to the second colour. The sizes of -1 below run back from the exclusive edge: with x = 0 and
    // cx = 10 the right line covers column 9.
    FillSolidRect(x, y, cx - 1, 1, tl);
    FillSolidRect(x, y, 1, cy - 1, tl);
    FillSolidRect(x + cx, y, -1, cy, br);
    FillSolidRect(x, y + cy, cx, -1, br);
}

BOOL CDC::TextOut(int x, int y, LPCSTR s)
{
    return ::TextOut(m_hDC, x, y, s, s ? (int)std::strlen(s) : 0);
}

CSize CDC::GetTextExtent(LPCSTR s, int n) const
{
    // Stays 0 by 0 if the measuring call fails.
    SIZE sz{0, 0};
    ::GetTextExtentPoint32(m_hDC, s, n, &sz);
    return CSize(sz);
}

CSize CDC::GetTextExtent(LPCSTR s) const
{
    return GetTextExtent(s, s ? (int)std::strlen(s) : 0);
}

// ============================================================================
// Window DCs
// ============================================================================
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(NXSafeHwnd(pWnd))
{
    // Attaching registers this object, so CDC::FromHandle on the same handle returns it rather
    // than a temporary wrapper.
    Attach(::GetDC(m_hWnd));
}

// The DC came from GetDC, so it is given back with ReleaseDC; detaching at the same time leaves
// nothing for ~CDC to delete.
CClientDC::~CClientDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(NXSafeHwnd(pWnd))
{
    Attach(::GetWindowDC(m_hWnd));
}

CWindowDC::~CWindowDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(NXSafeHwnd(pWnd))
{
    std::memset(&m_ps, 0, sizeof m_ps);
    // m_ps is kept as a member because EndPaint needs the same structure that BeginPaint filled
    // in.
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    // Detaches first so that ~CDC does not delete the DC, which EndPaint releases.
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}
