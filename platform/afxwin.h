// Application-framework classes of the platform layer: geometry helpers,
// command targets and message maps, windows, frames, the application object,
// device contexts and drawing objects.
#pragma once
#include "platform/wintypes.h"
#include "platform/winuser.h"
#include "platform/wingdi.h"
#include "platform/core_object.h"

#include <string>

// CPrintInfo, CDocument, CScrollBar, CString and CCreateContext are named in this header only
// through pointers and references, so declarations are enough here. Code that touches their
// members has to include the headers that define them.
class CWnd;
class CDC;
class CBitmap;
struct CPrintInfo;
class CMenu;
class CScrollBar;
class CView;
class CDocument;
class CFrameWnd;
class CWinApp;
class CString;
struct CCreateContext;

// TRUE for a null object pointer: lets GetSafeHwnd()/GetSafeHdc()/GetSafeHandle() answer
// NULL when called through a null pointer, as the program's code expects.
bool NXIsNull(const void* p);
// The scroll bar control that sent WM_HSCROLL or WM_VSCROLL; null for a window's own bars
// and for other senders (a trackbar's owner looks at the message's handle instead).
CScrollBar* NXScrollBarFromHandle(HWND hWnd);
// The NXSafe functions are declared ahead of their classes because inline members such as
// CRgn::CombineRgn and CDC::BitBlt call them. Their bodies come only after CGdiObject, CDC and
// CWnd are complete, since they read a member of those classes.
class CGdiObject;
inline HGDIOBJ NXSafeHandle(const CGdiObject* p);
inline HDC NXSafeHdc(const CDC* p);
inline HWND NXSafeHwnd(const CWnd* p);
HINSTANCE AfxGetInstanceHandle();

// ============================================================================
// Geometry
// ============================================================================
class CSize;
class CPoint;
class CRect;

// Adds no data and no virtual functions to tagSIZE, so a CSize has the layout of a SIZE and can be
// passed wherever one is taken. Keep it that way when adding members.
class CSize : public tagSIZE {
public:
    CSize() { cx = cy = 0; }
    CSize(int x, int y) { cx = x; cy = y; }
    CSize(SIZE s) { cx = s.cx; cy = s.cy; }
    // The conversions from SIZE and POINT are implicit on purpose of use: CDC::SetWindowExt, for
    // one, fills a plain SIZE and returns it as a CSize through the constructor above.
    CSize(POINT p) { cx = p.x; cy = p.y; }
    // Unpacks two signed 16-bit halves, low word first. The SHORT casts carry the sign: 0xFFFE0003
    // gives cx 3 and cy -2, where without them cy would be 65534. The constructor is explicit so
    // that a plain number does not silently turn into a size.
    explicit CSize(DWORD dw) { cx = (SHORT)LOWORD(dw); cy = (SHORT)HIWORD(dw); }
    BOOL operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    BOOL operator!=(SIZE s) const { return !(*this == s); }
    void operator+=(SIZE s) { cx += s.cx; cy += s.cy; }
    void operator-=(SIZE s) { cx -= s.cx; cy -= s.cy; }
    CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
};

// Like CSize, this adds no data to its base structure. CRect::TopLeft and CRect::BottomRight
// depend on that, because they view two edges of a rectangle as a CPoint.
class CPoint : public tagPOINT {
public:
    CPoint() { x = y = 0; }
    CPoint(int ix, int iy) { x = ix; y = iy; }
    CPoint(POINT p) { x = p.x; y = p.y; }
    CPoint(SIZE s) { x = s.cx; y = s.cy; }
    // The same signed unpacking as in CSize: 0x0005FFFF gives x -1 and y 5, so coordinates left of
    // or above the origin survive.
    explicit CPoint(DWORD dw) { x = (SHORT)LOWORD(dw); y = (SHORT)HIWORD(dw); }
    void Offset(int dx, int dy) { x += dx; y += dy; }
    void Offset(POINT p) { x += p.x; y += p.y; }
    void Offset(SIZE s) { x += s.cx; y += s.cy; }
    BOOL operator==(POINT p) const { return x == p.x && y == p.y; }
    BOOL operator!=(POINT p) const { return !(*this == p); }
    void operator+=(SIZE s) { x += s.cx; y += s.cy; }
    void operator-=(SIZE s) { x -= s.cx; y -= s.cy; }
    void operator+=(POINT p) { x += p.x; y += p.y; }
    void operator-=(POINT p) { x -= p.x; y -= p.y; }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    // The difference of two points is a distance and so a CSize: (10,7) - (4,2) gives (6,5).
    // Subtracting a SIZE instead moves the point and gives a CPoint.
    CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
};

// A rectangle whose right and bottom edges lie just outside it. Nothing in the inline members puts
// the edges in order, so a rectangle with right below left stays that way until the caller sorts
// it out.
class CRect : public tagRECT {
public:
    CRect() { left = top = right = bottom = 0; }
    CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    CRect(const RECT& r) { left = r.left; top = r.top; right = r.right; bottom = r.bottom; }
    // Reads through the pointer without a test, so r must not be null.
    CRect(const RECT* r) { left = r->left; top = r->top; right = r->right; bottom = r->bottom; }
    // The second argument is an extent here, while in the next constructor it is the opposite
    // corner. The point (10,20) with the size (30,40) gives the edges 10, 20, 40, 60.
    CRect(POINT p, SIZE s) { left = p.x; top = p.y; right = p.x + s.cx; bottom = p.y + s.cy; }
    CRect(POINT tl, POINT br) { left = tl.x; top = tl.y; right = br.x; bottom = br.y; }

    // Negative when right is less than left; the same holds for Height and Size. Test IsRectEmpty
    // before using the result as a count.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(right - left, bottom - top); }
    // Returns a view into the rectangle, not a copy: writing TopLeft().x changes left and leaves
    // right alone, so the width changes too. It relies on left and top being neighbours laid out
    // as x and y are in a POINT. The reference is good only as long as the rectangle lives.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    // Integer division drops the fraction toward zero, so the edges 3 and 6 give 4, and the edges
    // -3 and 0 give -1.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // Together with the const version below, this lets a CRect be given by name to functions that
    // take an LPRECT or LPCRECT. The callee then works on this very object, so output such as that
    // of GetClientRect lands in it.
    operator RECT*() { return this; }
    operator const RECT*() const { return this; }

    // Reversed edges count as empty as well as equal ones: (5,5,5,9) has height 4 but no width and
    // is therefore empty.
    BOOL IsRectEmpty() const { return left >= right || top >= bottom; }
    // Left and top are inside, right and bottom are outside: with left 0 and right 10, x 9 is in
    // and x 10 is not. Adjoining rectangles thus never both claim a point, and an empty rectangle
    // contains none.
    BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    void SetRectEmpty() { left = top = right = bottom = 0; }
    BOOL EqualRect(const RECT* r) const
    {
        // Compares edges, not areas, so two empty rectangles at different places are unequal. The
        // pointer is read without a test.
        return left == r->left && top == r->top && right == r->right && bottom == r->bottom;
    }
    // Moves both opposite edges, so the width grows by twice dx. (10,10,20,20) with 2 and 3
    // becomes (8,7,22,23). Negative amounts shrink the rectangle and can push the edges past each
    // other.
    void InflateRect(int dx, int dy) { left -= dx; top -= dy; right += dx; bottom += dy; }
    void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
    // The four fields of r are taken as separate amounts for the four edges, not as the
    // coordinates of a rectangle.
    void InflateRect(const RECT* r) { left -= r->left; top -= r->top; right += r->right; bottom += r->bottom; }
    void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
    void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }
    void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    // Either input may be the object itself: the operators &= and |= pass this as the first
    // operand of IntersectRect and UnionRect. These functions must therefore take what they need
    // from a and b before they store the result.
    BOOL IntersectRect(const RECT* a, const RECT* b);
    BOOL UnionRect(const RECT* a, const RECT* b);
    BOOL SubtractRect(const RECT* a, const RECT* b);

    // Serves plain RECT sources and returns nothing, so it cannot be chained. Assigning one CRect
    // to another uses the implicit copy assignment instead.
    void operator=(const RECT& r) { left = r.left; top = r.top; right = r.right; bottom = r.bottom; }
    BOOL operator==(const RECT& r) const { return EqualRect(&r); }
    BOOL operator!=(const RECT& r) const { return !EqualRect(&r); }
    void operator+=(POINT p) { OffsetRect(p); }
    void operator-=(POINT p) { OffsetRect(-p.x, -p.y); }
    void operator+=(SIZE s) { OffsetRect(s); }
    void operator-=(SIZE s) { OffsetRect(-s.cx, -s.cy); }
    void operator&=(const RECT& r) { IntersectRect(this, &r); }
    void operator|=(const RECT& r) { UnionRect(this, &r); }
    CRect operator+(POINT p) const { CRect r(*this); r.OffsetRect(p); return r; }
    CRect operator-(POINT p) const { CRect r(*this); r.OffsetRect(-p.x, -p.y); return r; }
    CRect operator&(const RECT& o) const { CRect r; r.IntersectRect(this, &o); return r; }
    CRect operator|(const RECT& o) const { CRect r; r.UnionRect(this, &o); return r; }
};

// ============================================================================
// Command targets and message maps
// ============================================================================
class CCmdTarget;

// One call through a message map: a window message (msg, wParam, lParam) or a
// command (nID, nCode, pExtra). The handler stores its answer in result.
struct NXMsgCall {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // nID, nCode and pExtra matter for commands and notifications. The thunks made by the ON_
    // macros cast pExtra without a check, to CCmdUI* for updates and to NMHDR* for notifications,
    // so the caller must supply the type that goes with the code.
    UINT nID;
    int nCode;
    void* pExtra;
    // Entries whose handler returns nothing leave this field alone, for instance ON_COMMAND or
    // ON_WM_PAINT. Whoever fills in the call must set a starting value before dispatching it.
    LRESULT result;
};
// TRUE means the handler took the call, FALSE that the search may go on. The ON_ macros supply
// lambdas that capture nothing, which is what lets them convert to this plain function pointer.
typedef BOOL (*NXMsgThunk)(CCmdTarget* target, NXMsgCall& call);

// One line of a message map. The macros below fill in these fields by position, so a change in
// their order or number has to be made in every macro that writes an entry.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;             // WM_ message; WM_COMMAND for commands, WM_NOTIFY for notifications
    UINT nCode;                // command/notification code (CN_COMMAND, CN_UPDATE_COMMAND_UI, BN_CLICKED...)
    UINT nID;                  // first command or control id
    // Equal to nID in the entries for a single id, so one range test serves both forms.
    UINT nLastID;              // last id of a range
    // The address is kept rather than the number, because a registered message gets its number at
    // run time. A number assigned after the table was built can still be read through the pointer.
    const UINT* pnRegistered;  // registered message number (ON_REGISTERED_MESSAGE), else NULL
    NXMsgThunk pfn;            // NULL ends the table
};

// The base map is reached through a function and not a pointer to data. Each map is a static
// inside its class's GetThisMessageMap, so it is set up when first asked for, whatever the
// initialisation order between source files.
struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
};

// Has the same value as BN_CLICKED, so ON_COMMAND and ON_BN_CLICKED for one id produce matching
// entries. In a map that holds both, the one listed first is found first.
#define CN_COMMAND 0
// All bits set, which lies outside the 16-bit codes that arrive in the high word of wParam. An
// update request can therefore not be confused with a control's notification.
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))

#define afx_msg

// The static function names the map of one fixed class and lets a derived map link to it; the
// virtual one finds the map of the object's real class. The macro leaves the access at protected,
// so members declared after it need their own access label.
#define DECLARE_MESSAGE_MAP() \
protected: \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

// Opens a member function and a table that END_MESSAGE_MAP must close. Because the entries stand
// inside a member function, their lambdas may call protected handlers. baseClass has to be the
// class whose map is searched next; naming a more distant ancestor skips the handlers in between.
#define BEGIN_MESSAGE_MAP(theClass, baseClass) \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() \
    { \
        using ThisClass [[maybe_unused]] = theClass; \
        using TheBaseClass = baseClass; \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// Adds the entry with a null pfn that ends the table, then links to the base class's map. The
// entry macros bring their own trailing commas, so none are written between them.
#define END_MESSAGE_MAP() \
            {0, 0, 0, 0, NULL, NULL}}; \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
        return &messageMap; \
    }

// An unchecked downcast from CCmdTarget. It is right because a map is reached from the target's
// own GetMessageMap and the base links after it, so the target is always of the class whose table
// holds the entry. It also means that CCmdTarget cannot be a virtual base.
#define NX_THIS static_cast<ThisClass*>(nx_t)
// Builds the entry for a window message; it takes the message in every case. The body assigns
// NX_RES when the handler has an answer and otherwise leaves the result as it was. Commas in the
// body must stay inside parentheses, or the preprocessor splits the argument.
#define NX_ENTRY(msg, body) \
    {msg, 0, 0, 0, NULL, [](CCmdTarget* nx_t, NXMsgCall& nx_c) -> BOOL { (void)nx_c; body; return TRUE; }},
#define NX_WP nx_c.wParam
#define NX_LP nx_c.lParam
// Takes the coordinates as signed values, because with the mouse captured the pointer can be left
// of or above the window. An lParam of 0x0014FFFB gives x -5 and y 20.
#define NX_PT CPoint(GET_X_LPARAM(nx_c.lParam), GET_Y_LPARAM(nx_c.lParam))
#define NX_RES nx_c.result

// Commands and notifications
#define ON_COMMAND(id, memberFxn) \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), NULL, \
     [](CCmdTarget* nx_t, NXMsgCall&) -> BOOL { (NX_THIS->memberFxn)(); return TRUE; }},
// Unlike ON_COMMAND, the handler decides: when it returns FALSE the thunk reports the command as
// not taken, and it can be offered elsewhere. The id is passed in, so several entries can share a
// handler.
#define ON_COMMAND_EX(id, memberFxn) \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), NULL, \
     [](CCmdTarget* nx_t, NXMsgCall& nx_c) -> BOOL { return (NX_THIS->memberFxn)(nx_c.nID) ? TRUE : FALSE; }},
// The handler gets the id that was actually sent, not the start of the range. For a range from 200
// to 209 and command 204 it receives 204, and subtracting 200 gives the index 4.
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), NULL, \
     [](CCmdTarget* nx_t, NXMsgCall& nx_c) -> BOOL { (NX_THIS->memberFxn)(nx_c.nID); return TRUE; }},
// The handler records its wishes in the CCmdUI passed through pExtra. The thunk reports the update
// as taken whatever the handler did, even if it made no change to the element.
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(id), NULL, \
     [](CCmdTarget* nx_t, NXMsgCall& nx_c) -> BOOL { (NX_THIS->memberFxn)((CCmdUI*)nx_c.pExtra); return TRUE; }},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn) \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(idLast), NULL, \
     [](CCmdTarget* nx_t, NXMsgCall& nx_c) -> BOOL { (NX_THIS->memberFxn)((CCmdUI*)nx_c.pExtra); return TRUE; }},
#define ON_CONTROL(code, id, memberFxn) \
    {WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(id), NULL, \
     [](CCmdTarget* nx_t, NXMsgCall&) -> BOOL { (NX_THIS->memberFxn)(); return TRUE; }},
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn) \
    {WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(idLast), NULL, \
     [](CCmdTarget* nx_t, NXMsgCall& nx_c) -> BOOL { (NX_THIS->memberFxn)(nx_c.nID); return TRUE; }},
// Notification codes are commonly negative numbers, hence the cast: -2 is stored as 0xFFFFFFFE and
// has to be compared as unsigned. The handler writes its answer through the pointer to result; if
// it does not, the earlier value stands.
#define ON_NOTIFY(code, id, memberFxn) \
    {WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(id), NULL, \
     [](CCmdTarget* nx_t, NXMsgCall& nx_c) -> BOOL { \
         (NX_THIS->memberFxn)((NMHDR*)nx_c.pExtra, &nx_c.result); return TRUE; }},
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn) \
    {WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(idLast), NULL, \
     [](CCmdTarget* nx_t, NXMsgCall& nx_c) -> BOOL { \
         (NX_THIS->memberFxn)(nx_c.nID, (NMHDR*)nx_c.pExtra, &nx_c.result); return TRUE; }},
#define ON_MESSAGE(message, memberFxn) \
    {(UINT)(message), 0, 0, 0, NULL, [](CCmdTarget* nx_t, NXMsgCall& nx_c) -> BOOL { \
         nx_c.result = (NX_THIS->memberFxn)(nx_c.wParam, nx_c.lParam); return TRUE; }},
// The table keeps the address of the variable, so the argument must be a UINT variable that lives
// as long as the program, not a constant or a local. The real message number is found through that
// address, not in the first field.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
    {0xC000, 0, 0, 0, &(nMessageVariable), [](CCmdTarget* nx_t, NXMsgCall& nx_c) -> BOOL { \
         nx_c.result = (NX_THIS->memberFxn)(nx_c.wParam, nx_c.lParam); return TRUE; }},

// Control notification codes carried in the high word of WM_COMMAND's wParam.
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
// Codes have a meaning only together with the kind of control that sends them. LBN_SELCHANGE and
// CBN_SELCHANGE are both 1, and BN_DOUBLECLICKED and CBN_EDITCHANGE are both 5, so an entry is
// told apart by its id alone.
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)

// Window messages
#define ON_WM_CREATE() NX_ENTRY(WM_CREATE, NX_RES = NX_THIS->OnCreate((LPCREATESTRUCT)NX_LP))
#define ON_WM_DESTROY() NX_ENTRY(WM_DESTROY, NX_THIS->OnDestroy())
#define ON_WM_NCDESTROY() NX_ENTRY(WM_NCDESTROY, NX_THIS->OnNcDestroy())
#define ON_WM_PAINT() NX_ENTRY(WM_PAINT, NX_THIS->OnPaint())
#define ON_WM_CLOSE() NX_ENTRY(WM_CLOSE, NX_THIS->OnClose())
#define ON_WM_SIZE() \
    NX_ENTRY(WM_SIZE, NX_THIS->OnSize((UINT)NX_WP, (int)(SHORT)LOWORD(NX_LP), (int)(SHORT)HIWORD(NX_LP)))
// The SHORT casts keep the sign, since a window can lie left of or above the origin: a low word of
// 0xFFF6 arrives as x -10.
#define ON_WM_MOVE() NX_ENTRY(WM_MOVE, NX_THIS->OnMove((int)(SHORT)LOWORD(NX_LP), (int)(SHORT)HIWORD(NX_LP)))
#define ON_WM_TIMER() NX_ENTRY(WM_TIMER, NX_THIS->OnTimer((UINT)NX_WP))
// The wrapper passed to the handler comes from CDC::FromHandle, so it is for use during the call
// and not for keeping. The handler's return value becomes the answer to the message, which by
// Windows convention tells whether the background was erased.
#define ON_WM_ERASEBKGND() NX_ENTRY(WM_ERASEBKGND, NX_RES = NX_THIS->OnEraseBkgnd(CDC::FromHandle((HDC)NX_WP)))
#define ON_WM_LBUTTONDOWN() NX_ENTRY(WM_LBUTTONDOWN, NX_THIS->OnLButtonDown((UINT)NX_WP, NX_PT))
#define ON_WM_LBUTTONUP() NX_ENTRY(WM_LBUTTONUP, NX_THIS->OnLButtonUp((UINT)NX_WP, NX_PT))
#define ON_WM_LBUTTONDBLCLK() NX_ENTRY(WM_LBUTTONDBLCLK, NX_THIS->OnLButtonDblClk((UINT)NX_WP, NX_PT))
#define ON_WM_RBUTTONDOWN() NX_ENTRY(WM_RBUTTONDOWN, NX_THIS->OnRButtonDown((UINT)NX_WP, NX_PT))
#define ON_WM_RBUTTONUP() NX_ENTRY(WM_RBUTTONUP, NX_THIS->OnRButtonUp((UINT)NX_WP, NX_PT))
#define ON_WM_RBUTTONDBLCLK() NX_ENTRY(WM_RBUTTONDBLCLK, NX_THIS->OnRButtonDblClk((UINT)NX_WP, NX_PT))
#define ON_WM_MBUTTONDOWN() NX_ENTRY(WM_MBUTTONDOWN, NX_THIS->OnMButtonDown((UINT)NX_WP, NX_PT))
#define ON_WM_MBUTTONUP() NX_ENTRY(WM_MBUTTONUP, NX_THIS->OnMButtonUp((UINT)NX_WP, NX_PT))
#define ON_WM_MOUSEMOVE() NX_ENTRY(WM_MOUSEMOVE, NX_THIS->OnMouseMove((UINT)NX_WP, NX_PT))
// The high word is the signed turn of the wheel: 0xFF88 arrives as -120, a step in the other
// direction from 120. The low word holds the key and button flags.
#define ON_WM_MOUSEWHEEL() \
    NX_ENTRY(WM_MOUSEWHEEL, NX_RES = NX_THIS->OnMouseWheel((UINT)LOWORD(NX_WP), (short)HIWORD(NX_WP), NX_PT))
// The low word of lParam is the repeat count, and the high word goes to the handler whole as
// nFlags, so bits of lParam have to be looked for 16 places lower.
#define ON_WM_KEYDOWN() \
    NX_ENTRY(WM_KEYDOWN, NX_THIS->OnKeyDown((UINT)NX_WP, (UINT)LOWORD(NX_LP), (UINT)HIWORD(NX_LP)))
#define ON_WM_KEYUP() NX_ENTRY(WM_KEYUP, NX_THIS->OnKeyUp((UINT)NX_WP, (UINT)LOWORD(NX_LP), (UINT)HIWORD(NX_LP)))
#define ON_WM_CHAR() NX_ENTRY(WM_CHAR, NX_THIS->OnChar((UINT)NX_WP, (UINT)LOWORD(NX_LP), (UINT)HIWORD(NX_LP)))
#define ON_WM_SYSKEYDOWN() \
    NX_ENTRY(WM_SYSKEYDOWN, NX_THIS->OnSysKeyDown((UINT)NX_WP, (UINT)LOWORD(NX_LP), (UINT)HIWORD(NX_LP)))
#define ON_WM_SYSKEYUP() \
    NX_ENTRY(WM_SYSKEYUP, NX_THIS->OnSysKeyUp((UINT)NX_WP, (UINT)LOWORD(NX_LP), (UINT)HIWORD(NX_LP)))
#define ON_WM_SETFOCUS() NX_ENTRY(WM_SETFOCUS, NX_THIS->OnSetFocus(CWnd::FromHandle((HWND)NX_WP)))
#define ON_WM_KILLFOCUS() NX_ENTRY(WM_KILLFOCUS, NX_THIS->OnKillFocus(CWnd::FromHandle((HWND)NX_WP)))
// The handler's answer is returned; by Windows convention TRUE stops further processing, which
// would otherwise set another cursor. The hit-test code is widened without its sign, so a code of
// -1 reaches the handler as 65535.
#define ON_WM_SETCURSOR() \
    NX_ENTRY(WM_SETCURSOR, NX_RES = NX_THIS->OnSetCursor(CWnd::FromHandle((HWND)NX_WP), \
                                                         (UINT)LOWORD(NX_LP), (UINT)HIWORD(NX_LP)))
// The position is sign-extended before it becomes a UINT, so 0xFFFB turns into 0xFFFFFFFB and a
// cast to int gives -5 back. Only 16 bits travel in the message; for longer ranges ask
// GetScrollInfo for the tracking position.
#define ON_WM_HSCROLL() \
    NX_ENTRY(WM_HSCROLL, NX_THIS->OnHScroll((UINT)LOWORD(NX_WP), (UINT)(SHORT)HIWORD(NX_WP), \
                                            NXScrollBarFromHandle((HWND)NX_LP)))
#define ON_WM_VSCROLL() \
    NX_ENTRY(WM_VSCROLL, NX_THIS->OnVScroll((UINT)LOWORD(NX_WP), (UINT)(SHORT)HIWORD(NX_WP), \
                                            NXScrollBarFromHandle((HWND)NX_LP)))
#define ON_WM_GETMINMAXINFO() NX_ENTRY(WM_GETMINMAXINFO, NX_THIS->OnGetMinMaxInfo((MINMAXINFO*)NX_LP))
#define ON_WM_SHOWWINDOW() NX_ENTRY(WM_SHOWWINDOW, NX_THIS->OnShowWindow((BOOL)NX_WP, (UINT)NX_LP))
// wParam carries two values, the activation state in the low word and the minimised flag in the
// high word. The other window comes from lParam and may be absent.
#define ON_WM_ACTIVATE() \
    NX_ENTRY(WM_ACTIVATE, NX_THIS->OnActivate((UINT)LOWORD(NX_WP), CWnd::FromHandle((HWND)NX_LP), \
                                              (BOOL)HIWORD(NX_WP)))
#define ON_WM_ACTIVATEAPP() NX_ENTRY(WM_ACTIVATEAPP, NX_THIS->OnActivateApp((BOOL)NX_WP, (DWORD)NX_LP))
#define ON_WM_QUERYNEWPALETTE() NX_ENTRY(WM_QUERYNEWPALETTE, NX_RES = NX_THIS->OnQueryNewPalette())
#define ON_WM_PALETTECHANGED() \
    NX_ENTRY(WM_PALETTECHANGED, NX_THIS->OnPaletteChanged(CWnd::FromHandle((HWND)NX_WP)))
#define ON_WM_CONTEXTMENU() NX_ENTRY(WM_CONTEXTMENU, NX_THIS->OnContextMenu(CWnd::FromHandle((HWND)NX_WP), NX_PT))
#define ON_WM_SYSCOMMAND() NX_ENTRY(WM_SYSCOMMAND, NX_THIS->OnSysCommand((UINT)NX_WP, NX_LP))
#define ON_WM_CAPTURECHANGED() \
    NX_ENTRY(WM_CAPTURECHANGED, NX_THIS->OnCaptureChanged(CWnd::FromHandle((HWND)NX_LP)))
#define ON_WM_INITMENUPOPUP() \
    NX_ENTRY(WM_INITMENUPOPUP, NX_THIS->OnInitMenuPopup((CMenu*)NX_WP, (UINT)LOWORD(NX_LP), (BOOL)HIWORD(NX_LP)))
#define ON_WM_ENABLE() NX_ENTRY(WM_ENABLE, NX_THIS->OnEnable((BOOL)NX_WP))
#define ON_WM_DROPFILES() NX_ENTRY(WM_DROPFILES, NX_THIS->OnDropFiles((HDROP)NX_WP))

// The wait cursor for the life of the object, the previous cursor back afterwards.
class CWaitCursor {
public:
    // Nested objects work because each saves the cursor it found: an inner one puts the wait
    // cursor back and the outer one the original. This needs them to end in the reverse order of
    // their creation, as local variables do.
    CWaitCursor() : m_old(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}
    ~CWaitCursor() { ::SetCursor(m_old); }
    // A copy would restore the saved cursor a second time, at a moment that has nothing to do with
    // the end of the wait.
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    HCURSOR m_old;
};

// State of a command's user-interface element, for ON_UPDATE_COMMAND_UI handlers.
class CCmdUI {
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CMenu* m_pMenu = nullptr;
    CWnd* m_pOther = nullptr;
    // Tells a handler that called Enable(TRUE) apart from one that never called Enable, since
    // m_bEnabled starts as TRUE in both cases.
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
    // What the handlers asked for (read back by whoever owns the element).
    BOOL m_bEnabled = TRUE;
    int m_nCheck = -1;      // -1: not set
    BOOL m_bRadio = FALSE;
    BOOL m_bTextSet = FALSE;
    std::string m_text;     // a copy: the caller's text may be gone when the element reads it

    virtual ~CCmdUI() = default;
    // The base versions of these setters only note the request and touch no menu or button. A
    // derived class can override them to act on its element at once.
    virtual void Enable(BOOL bOn = TRUE) { m_bEnabled = bOn; m_bEnableChanged = TRUE; }
    virtual void SetCheck(int nCheck = 1) { m_nCheck = nCheck; }
    // Also sets the check state. SetRadio(FALSE) therefore leaves m_nCheck at 0, an explicit
    // request for no mark, and not at -1 for nothing asked.
    virtual void SetRadio(BOOL bOn = TRUE) { m_bRadio = bOn; m_nCheck = bOn ? 1 : 0; }
    virtual void SetText(LPCSTR text)
    {
        // A null pointer is taken as an empty text. m_bTextSet is set all the same, so a request
        // to clear the text differs from no request.
        m_text = text ? text : "";
        m_bTextSet = TRUE;
    }
    // Routes the update through target; returns TRUE when a handler answered.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};

class CCmdTarget : public CObject {
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;
    // CFrameWnd and CView override this to pass a command on to other objects. nCode separates
    // running a command from asking for its state, so an override has to forward nCode and pExtra
    // unchanged along with the id.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
    static const AFX_MSGMAP* GetThisMessageMap();
    // Declared by hand and not with DECLARE_MESSAGE_MAP, because there is no base version to
    // override: this class is the root to which the chains of maps lead.
    virtual const AFX_MSGMAP* GetMessageMap() const;
    // Finds the first entry of this object's maps (most derived first) that takes `call`
    // and runs it; TRUE when a handler took it.
    BOOL NXDispatch(NXMsgCall& call);
};

// ============================================================================
// Windows
// ============================================================================
class CWnd : public CCmdTarget {
public:
    // Null while the object has no window. The inline members below hand it to the system
    // functions as it is, so they need an existing object, unlike GetSafeHwnd.
    HWND m_hWnd = nullptr;

    CWnd();
    ~CWnd() override;

    // The object returned may be a temporary one, which AfxDeleteTempObjects frees on an idle
    // pass. Use it at once and keep the HWND, not the pointer, for later.
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd);
    // The null test goes through a function because a compiler may assume that this is never null
    // and drop a direct comparison. Where the pointer itself is at hand, NXSafeHwnd does the same
    // without a call through a null pointer.
    HWND GetSafeHwnd() const { return NXIsNull(this) ? nullptr : m_hWnd; }
    operator HWND() const { return NXIsNull(this) ? nullptr : m_hWnd; }
    BOOL Attach(HWND hWnd);
    HWND Detach();

    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
    // As in the Windows function, the menu argument stands for the control id when a child window
    // is made. The overload below takes the id and the parent object directly.
    BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                  int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();
    // Receives the creation data by reference, so an override can change the style, class or size
    // before the window exists. Call the base class version too, as CFrameWnd and CView have their
    // own adjustments.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // The place for an object to delete itself once its window is gone, as frames and views do.
    // After an override that deletes, no member may be touched.
    virtual void PostNcDestroy();
    // The window rectangle for a wanted client rectangle: for a top-level window, the
    // client rectangle with the window manager's frame around it (the frame it has, or
    // will have once framed), as SetWindowPos takes it back; a child window's is kept.
    enum AdjustType { adjustBorder = 0, adjustOutside = 1 };
    virtual void CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType = adjustBorder);
    virtual BOOL PreTranslateMessage(MSG* pMsg);

    // Messages
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Returns before the message is handled, unlike SendMessage. Anything that wParam or lParam
    // points to must therefore outlive the calling function.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Whether the message was handled is the return value, and the answer goes through pResult.
    // The two are kept apart because 0 is a valid answer and must not be read as not handled.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Owner-drawn controls: draws the item when the control class does its own drawing.
    virtual BOOL NXDrawItem(DRAWITEMSTRUCT*) { return FALSE; }
    LRESULT Default();   // the default processing of the message being handled

    // Relations
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* pWndNewParent);
    // No separate owner is kept, so this is the same window that GetParent finds.
    CWnd* GetOwner() const { return GetParent(); }
    CWnd* GetTopLevelParent() const;
    CFrameWnd* GetParentFrame() const;
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;
    CWnd* GetWindow(UINT nCmd) const;
    BOOL IsChild(const CWnd* pWnd) const;

    // State and geometry
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL IsWindowEnabled() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void GetClientRect(LPRECT lpRect) const;
    void GetWindowRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    void BringWindowToTop();
    BOOL SetForegroundWindow();
    CWnd* SetActiveWindow();
    static CWnd* GetActiveWindow();

    // Painting
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void InvalidateRgn(class CRgn* pRgn, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT lpRect);
    void UpdateWindow();
    // With the default flags the whole client area is marked, erased and painted before the call
    // returns. Invalidate only marks it and leaves the painting for a later WM_PAINT.
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, class CRgn* prgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    // Each DC from here or from GetWindowDC has to go back through ReleaseDC, and each BeginPaint
    // needs its EndPaint. CClientDC, CWindowDC and CPaintDC tie this pairing to the life of an
    // object.
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* pDC);
    CDC* BeginPaint(PAINTSTRUCT* ps);
    void EndPaint(PAINTSTRUCT* ps);

    // Text, fonts
    void SetWindowText(LPCSTR lpszString);
    int GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const;
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const;
    void SetFont(class CFont* pFont, BOOL bRedraw = TRUE);
    class CFont* GetFont() const;
    void SetDlgItemText(int nID, LPCSTR lpszString);
    int GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const;
    // The value travels as UINT but is shown as signed by default: -5 is passed as 4294967291 and
    // still appears as -5. Pass FALSE for numbers above the signed range.
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    // A return value of 0 is either the number 0 or a failed conversion; only lpTrans tells them
    // apart, so pass it when 0 is a valid entry.
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Input
    UINT SetTimer(UINT nIDEvent, UINT nElapse, TIMERPROC lpfnTimer);
    BOOL KillTimer(UINT nIDEvent);
    CWnd* SetCapture();
    static CWnd* GetCapture();
    CWnd* SetFocus();
    static CWnd* GetFocus();
    void DragAcceptFiles(BOOL bAccept = TRUE);

    int MessageBox(LPCSTR lpszText, LPCSTR lpszCaption = nullptr, UINT nType = MB_OK);

    // The window's own scroll bars
    BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE)
    {
        ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw);
        // The system call returns the scroll position, which may well be 0 after success. The
        // result here is thus whether the window exists, not whether the position changed.
        return ::IsWindow(m_hWnd);
    }
    BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL)
    {
        // nMask replaces whatever fMask the caller had set, so the wanted parts are chosen by the
        // argument. The other fields, cbSize included, are left as the caller filled them.
        if (lpScrollInfo)
            lpScrollInfo->fMask = nMask;
        return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
    }
    void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE)
    {
        ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw);
    }
    void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const
    {
        ::GetScrollRange(m_hWnd, nBar, lpMinPos, lpMaxPos);
    }
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE) { return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw); }
    int GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
    void ShowScrollBar(UINT nBar, BOOL bShow = TRUE) { ::ShowScrollBar(m_hWnd, (int)nBar, bShow); }
    int GetScrollLimit(int nBar)
    {
        // The fields are size, mask, minimum, maximum, page, position and tracking position. They
        // start at zero, so the limit is 0 if the call fills nothing in.
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
        ::GetScrollInfo(m_hWnd, nBar, &si);
        return si.nMax - (int)(si.nPage > 0 ? si.nPage - 1 : 0);
    }

    // Message handlers: each runs the default processing unless a class maps its own.
protected:
    // These handlers are not virtual. A derived class that declares its own OnSize also needs
    // ON_WM_SIZE in its message map, or the function is never reached by the message. The result
    // of OnCreate is the answer to WM_CREATE, where -1 by Windows convention stops the creation.
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    afx_msg void OnPaint();
    afx_msg void OnClose();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnTimer(UINT nIDEvent);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg void OnDropFiles(HDROP hDropInfo);

public:
    // Internal: the object was made by the platform for a window created without one.
    void NXSetOwnsHandle() { m_nxOwnsHandle = TRUE; }
    BOOL NXOwnsHandle() const { return m_nxOwnsHandle; }

protected:
    // Starts zeroed, so there is a defined value before the first message. Default takes no
    // arguments, which is why the message in hand has to be held by the object and not only on the
    // stack.
    MSG m_nxCurrentMsg{};
    BOOL m_nxOwnsHandle = FALSE;
    friend LRESULT NXCallWindow(HWND, UINT, WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};

// Minimal frame window: a top-level window with a client area.
class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;
    using CWnd::Create;
    // Declaring this overload would hide the Create of CWnd, which is why the using-declaration
    // stands before it. It differs from that one after the parent: a menu name follows here, where
    // the other takes a control id.
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Frames therefore have to be created with new. A frame on the stack, or one that its creator
    // also deletes, would be destroyed twice.
    void PostNcDestroy() override;                      // deletes the frame object
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    virtual void ActivateFrame(int nCmdShow = -1);
    void SetTitle(LPCSTR lpszTitle);
    LPCSTR GetTitle() const;

    // The active view: commands are offered to it first.
    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);

    static const CRect rectDefault;
    UINT m_nIDHelp = 0;

protected:
    // A borrowed pointer that may be null. The view deletes itself after its window is destroyed,
    // so the pointer has to be changed or cleared by then.
    CView* m_pViewActive = nullptr;
    // Holds 255 characters and the terminator; a longer title does not fit. It starts out as an
    // empty text.
    char m_szTitle[256] = {0};
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnClose();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    DECLARE_MESSAGE_MAP()
};

#define MFS_SYNCACTIVE 0x00000100L
#define MFS_4THICKFRAME 0x00000200L
#define MFS_THICKFRAME 0x00000400L
#define MFS_MOVEFRAME 0x00000800L
#define MFS_BLOCKSYSMENU 0x00001000L

// A small floating frame (tool palettes): a tool window of the desktop that stays above
// its owner and has no task-bar entry. MFS_ styles are accepted and, beyond that, left
// to the window manager.
class CMiniFrameWnd : public CFrameWnd {
public:
    CMiniFrameWnd() = default;
    using CFrameWnd::Create;
    BOOL Create(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd = nullptr, UINT nID = 0);
};

// Minimal view: a child window of a frame that draws itself with OnDraw and is
// offered commands first while it is the frame's active view.
class CView : public CWnd {
public:
    CView() = default;
    ~CView() override = default;
    // Null until a document has taken the view, so code that can run during creation has to test
    // it.
    CDocument* GetDocument() const { return m_pDocument; }
    // Serves the screen and, through the default OnPrint, the printer as well. Drawing that must
    // differ on paper can ask the DC with IsPrinting. Being pure, it makes each concrete view
    // supply its own.
    virtual void OnDraw(CDC* pDC) = 0;
    // Screen drawing gets no print info. While printing, a page whose number is past a
    // last page left unknown (0xFFFF) stops the run on pages after the first.
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // As with frames, this requires views to be created with new and to be destroyed through their
    // window, not with delete on top of it.
    void PostNcDestroy() override;   // deletes the view object
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    CDocument* m_pDocument = nullptr;   // set by the document when it takes the view

    // The print run (doc_print.cpp): OnPreparePrinting (the print dialog, through
    // DoPreparePrinting; FALSE ends the run), StartDoc, OnBeginPrinting, then for each page
    // from the first to the last (the dialog's page range, else the print info's
    // minimum and maximum, which OnBeginPrinting may still change) OnPrepareDC, StartPage,
    // OnPrint, EndPage; then OnEndPrinting and EndDoc. m_bContinuePrinting cleared by
    // OnPrepareDC stops the run. The DC's m_bPrinting is set throughout.
    afx_msg void OnFilePrint();
    // The print preview of the same run (doc_print.h): OnPreparePrinting with the print
    // info's m_bPreview set (no dialog), then the preview draws its pages through the run.
    afx_msg void OnFilePrintPreview();
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);   // default: DoPreparePrinting
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);    // default: OnDraw
    // The counterpart of OnBeginPrinting, called after the last page. Fonts and other objects made
    // there for the printer DC are released here.
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    // Shows the print info's print dialog (unless m_bDirect) and makes its printer DC;
    // FALSE when the user cancels or no printer DC can be made.
    BOOL DoPreparePrinting(CPrintInfo* pInfo);

protected:
    // The pages of a print run on a printer DC whose document has been started.
    // FALSE when a page could not be started or ended.
    BOOL NXPrintPages(CDC* pDC, CPrintInfo* pInfo);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};

// What a view asks of the document classes, which register it once at start (a view
// knows documents only by this). Null: no document answers.
struct DocumentViewServices {
    // Offers a command to a document after its view; TRUE when the document took it.
    BOOL (*documentCmdMsg)(CDocument* pDoc, UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
};
// The one shared instance. Null is a normal state of its pointer, when no document classes are in
// use, so it must be tested before each call.
extern DocumentViewServices g_DocumentViewServices;

// Sent to the main frame and its descendants on the first idle pass so that
// control bars can update their command states.
#define WM_IDLEUPDATECMDUI 0x0363

// ============================================================================
// Application
// ============================================================================
class CWinThread : public CCmdTarget {
public:
    CWnd* m_pMainWnd = nullptr;
    BOOL m_bAutoDelete = FALSE;
    MSG m_msgCur{};

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL OnIdle(LONG lCount);
    virtual BOOL PumpMessage();
    // Virtual so that a program can name another window than the one stored in m_pMainWnd.
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }
};

class CWinApp : public CWinThread {
public:
    // The application object must exist before AfxWinMain runs, because that function calls
    // InitInstance on it. A global object in the program meets this.
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    LPCSTR m_pszAppName = nullptr;
    LPCSTR m_pszExeName = nullptr;
    LPCSTR m_pszHelpFilePath = nullptr;
    LPCSTR m_pszProfileName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    HINSTANCE m_hPrevInstance = nullptr;
    LPSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;

    BOOL InitInstance() override;
    int ExitInstance() override;
    int Run() override;
    BOOL OnIdle(LONG lCount) override;

    HCURSOR LoadCursor(UINT nIDResource) const;
    HICON LoadIcon(UINT nIDResource) const;
    void Enable3dControls() {}
};

// Runs the application: creates the toolkit, calls the application object's
// InitInstance, then the message loop; returns the exit code.
int AfxWinMain(int argc, char** argv);

CWinApp* AfxGetApp();
CWinThread* AfxGetThread();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
LPCSTR AfxGetAppName();
// A literal 0 as the first argument fits this overload and the one for string ids equally well and
// does not compile. Write 0u for the id or a typed pointer for the text.
int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The text is string resource nIDPrompt (empty when missing).
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
// Registers a window class with these properties and returns its name (kept for the program's run).
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                           HICON hIcon = nullptr);
// Frees the temporary framework objects made by FromHandle (done on idle passes).
void AfxDeleteTempObjects();

// ============================================================================
// Drawing objects
// ============================================================================
class CGdiObject : public CObject {
public:
    HGDIOBJ m_hObject = nullptr;
    CGdiObject() = default;
    ~CGdiObject() override;
    operator HGDIOBJ() const { return NXIsNull(this) ? nullptr : m_hObject; }
    HGDIOBJ GetSafeHandle() const { return NXIsNull(this) ? nullptr : m_hObject; }
    // The object may be temporary and is freed on idle passes, as with windows. Keep the handle if
    // it is needed later.
    static CGdiObject* FromHandle(HGDIOBJ hObject);
    BOOL Attach(HGDIOBJ hObject);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    // nCount is the size in bytes of the structure behind lpObject. It has to match the kind of
    // object, as in GetLogPen and GetBitmap, which pass the sizeof of their own structure.
    int GetObject(int nCount, LPVOID lpObject) const;
    UINT GetObjectType() const { return (UINT)::GetObjectType(m_hObject); }
    // Two objects holding one handle would both answer for its deletion, so copies are ruled out.
    // Use Detach and Attach to move a handle from one object to another.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    // A constructor cannot return the outcome of CreatePen. Check GetSafeHandle afterwards, or use
    // the default constructor and call CreatePen, when failure matters.
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    // An unchecked cast, here and in the FromHandle of the other drawing classes, so the handle
    // must really be of that kind. It also relies on these classes having no data members beyond
    // those of CGdiObject; do not add any.
    static CPen* FromHandle(HPEN hPen) { return (CPen*)CGdiObject::FromHandle(hPen); }
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor) { return Attach(::CreatePen(nPenStyle, nWidth, crColor)); }
    operator HPEN() const { return (HPEN)(NXIsNull(this) ? nullptr : m_hObject); }
    int GetLogPen(LOGPEN* lp) { return GetObject(sizeof(LOGPEN), lp); }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    CBrush(int nIndex, COLORREF crColor) { CreateHatchBrush(nIndex, crColor); }
    static CBrush* FromHandle(HBRUSH hBrush) { return (CBrush*)CGdiObject::FromHandle(hBrush); }
    BOOL CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
    BOOL CreateHatchBrush(int nIndex, COLORREF crColor) { return Attach(::CreateHatchBrush(nIndex, crColor)); }
    // Makes an ordinary solid brush from the colour as it is now. A later change of the system
    // colours does not reach it, and it is owned by this object like other created brushes.
    BOOL CreateSysColorBrush(int nIndex) { return Attach(::CreateSolidBrush(::GetSysColor(nIndex))); }
    BOOL CreatePatternBrush(CBitmap* pBitmap);
    operator HBRUSH() const { return (HBRUSH)(NXIsNull(this) ? nullptr : m_hObject); }
};

class CFont : public CGdiObject {
public:
    static CFont* FromHandle(HFONT hFont) { return (CFont*)CGdiObject::FromHandle(hFont); }
    BOOL CreateFontIndirect(const LOGFONT* lf) { return Attach(::CreateFontIndirect(lf)); }
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename)
    {
        // By Windows convention a negative height asks for the height of the characters and a
        // positive one for the height of the line cell, so the same number gives a larger font
        // when it is negative.
        return Attach(::CreateFont(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline,
                                   cStrikeOut, nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily,
                                   lpszFacename));
    }
    // nPointSize in tenths of a point, at 96 pixels per inch, or at pDC's LOGPIXELSY and
    // then in pDC's logical units.
    BOOL CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC = nullptr);
    operator HFONT() const { return (HFONT)(NXIsNull(this) ? nullptr : m_hObject); }
    int GetLogFont(LOGFONT* lf) { return GetObject(sizeof(LOGFONT), lf); }
};

class CBitmap : public CGdiObject {
public:
    static CBitmap* FromHandle(HBITMAP hBitmap) { return (CBitmap*)CGdiObject::FromHandle(hBitmap); }
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits)
    {
        return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
    }
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    // MAKEINTRESOURCE puts the number in place of a name pointer, which the loader recognises by
    // its small value. The overload below takes a real resource name.
    BOOL LoadBitmap(UINT nIDResource) { return Attach(::LoadBitmap(AfxGetInstanceHandle(), MAKEINTRESOURCE(nIDResource))); }
    BOOL LoadBitmap(LPCSTR lpszResourceName) { return Attach(::LoadBitmap(AfxGetInstanceHandle(), lpszResourceName)); }
    int GetBitmap(BITMAP* pBitMap) { return GetObject(sizeof(BITMAP), pBitMap); }
    DWORD GetBitmapBits(DWORD dwCount, LPVOID lpBits) const { return (DWORD)::GetBitmapBits((HBITMAP)m_hObject, (LONG)dwCount, lpBits); }
    DWORD SetBitmapBits(DWORD dwCount, const void* lpBits) { return (DWORD)::SetBitmapBits((HBITMAP)m_hObject, dwCount, lpBits); }
    operator HBITMAP() const { return (HBITMAP)(NXIsNull(this) ? nullptr : m_hObject); }
};

class CPalette : public CGdiObject {
public:
    static CPalette* FromHandle(HPALETTE hPalette) { return (CPalette*)CGdiObject::FromHandle(hPalette); }
    BOOL CreatePalette(LPLOGPALETTE lpLogPalette) { return Attach(::CreatePalette(lpLogPalette)); }
    int GetEntryCount();
    UINT GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) const
    {
        return ::GetPaletteEntries((HPALETTE)m_hObject, nStartIndex, nNumEntries, lpPaletteColors);
    }
    UINT SetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors)
    {
        return ::SetPaletteEntries((HPALETTE)m_hObject, nStartIndex, nNumEntries, lpPaletteColors);
    }
    void AnimatePalette(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors)
    {
        ::AnimatePalette((HPALETTE)m_hObject, nStartIndex, nNumEntries, lpPaletteColors);
    }
    UINT GetNearestPaletteIndex(COLORREF crColor) const { return ::GetNearestPaletteIndex((HPALETTE)m_hObject, crColor); }
    operator HPALETTE() const { return (HPALETTE)(NXIsNull(this) ? nullptr : m_hObject); }
};

class CRgn : public CGdiObject {
public:
    static CRgn* FromHandle(HRGN hRgn) { return (CRgn*)CGdiObject::FromHandle(hRgn); }
    operator HRGN() const { return (HRGN)(NXIsNull(this) ? nullptr : m_hObject); }
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
    BOOL CreateRectRgnIndirect(LPCRECT lpRect) { return Attach(::CreateRectRgnIndirect(lpRect)); }
    BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateEllipticRgn(x1, y1, x2, y2)); }
    BOOL CreatePolygonRgn(const POINT* lpPoints, int nCount, int nMode)
    {
        return Attach(::CreatePolygonRgn(lpPoints, nCount, nMode));
    }
    BOOL CreatePolyPolygonRgn(const POINT* lpPoints, const INT* lpPolyCounts, int nCount, int nPolyFillMode)
    {
        return Attach(::CreatePolyPolygonRgn(lpPoints, lpPolyCounts, nCount, nPolyFillMode));
    }
    int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode)
    {
        // The result replaces the region this object already holds, so one has to be created
        // first, for instance an empty one with CreateRectRgn(0, 0, 0, 0). This object may also be
        // one of the sources.
        return ::CombineRgn((HRGN)m_hObject, (HRGN)NXSafeHandle(pRgn1), (HRGN)NXSafeHandle(pRgn2), nCombineMode);
    }
    // RGN_COPY uses only the first source, hence the null second one. Here too the object must
    // already have a region to receive the copy.
    int CopyRgn(const CRgn* pRgnSrc) { return ::CombineRgn((HRGN)m_hObject, (HRGN)NXSafeHandle(pRgnSrc), nullptr, RGN_COPY); }
    BOOL EqualRgn(const CRgn* pRgn) const { return ::EqualRgn((HRGN)m_hObject, (HRGN)NXSafeHandle(pRgn)); }
    int OffsetRgn(int x, int y) { return ::OffsetRgn((HRGN)m_hObject, x, y); }
    int OffsetRgn(POINT p) { return ::OffsetRgn((HRGN)m_hObject, p.x, p.y); }
    int GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox((HRGN)m_hObject, lpRect); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion((HRGN)m_hObject, x, y); }
    BOOL PtInRegion(POINT p) const { return ::PtInRegion((HRGN)m_hObject, p.x, p.y); }
};

// Null-tolerant handle of a framework object (calling GetSafeHwnd() & co. through a null
// pointer works here but is undefined behaviour that the sanitizer builds reject).
inline HGDIOBJ NXSafeHandle(const CGdiObject* p) { return p ? p->m_hObject : nullptr; }

// ============================================================================
// Device contexts
// ============================================================================
class CDC : public CObject {
public:
    // The inline members below draw and query through this handle alone; m_hAttribDC plays no part
    // in them.
    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;
    BOOL m_bPrinting = FALSE;   // set by the view's print run on the DC it prints with

    CDC() = default;
    ~CDC() override;   // deletes a DC it created (CreateCompatibleDC / CreateDC)
    // Since the destructor deletes a DC that the object created, a copy would lead to deleting the
    // same DC twice.
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    static CDC* FromHandle(HDC hDC);
    static void DeleteTempMap();
    BOOL Attach(HDC hDC);
    HDC Detach();
    HDC GetSafeHdc() const { return NXIsNull(this) ? nullptr : m_hDC; }
    operator HDC() const { return NXIsNull(this) ? nullptr : m_hDC; }
    CWnd* GetWindow() const;

    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL CreateDC(LPCSTR lpszDriverName, LPCSTR lpszDeviceName, LPCSTR lpszOutput, const void* lpInitData);
    BOOL DeleteDC();
    // Returns a number for the saved state. Give it to RestoreDC to go back to that very state,
    // which also discards states saved after it; -1 goes back to the latest one.
    int SaveDC() { return ::SaveDC(m_hDC); }
    BOOL RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }
    int GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }
    BOOL IsPrinting() const { return m_bPrinting; }
    int StartDoc(const DOCINFO* lpDocInfo) { return ::StartDoc(m_hDC, lpDocInfo); }
    int StartDoc(LPCSTR lpszDocName)
    {
        // Only the size and the name are filled in. With a null output the document goes to the
        // device and not to a file. The name must stay valid during the call.
        DOCINFO di{sizeof(DOCINFO), lpszDocName, nullptr, nullptr, 0};
        return ::StartDoc(m_hDC, &di);
    }
    int StartPage() { return ::StartPage(m_hDC); }
    int EndPage() { return ::EndPage(m_hDC); }
    int EndDoc() { return ::EndDoc(m_hDC); }
    int AbortDoc() { return ::AbortDoc(m_hDC); }
    BOOL ResetDC(const DEVMODE* lpDevMode) { return ::ResetDC(m_hDC, lpDevMode) != nullptr; }

    // Objects
    CPen* SelectObject(CPen* pPen);
    // Returns the object that was selected before. Select it again before the new one is
    // destroyed, because a brush or pen should not be deleted while a DC uses it. The returned
    // wrapper may be temporary, so restore it in the same handler.
    CBrush* SelectObject(CBrush* pBrush);
    CFont* SelectObject(CFont* pFont);
    CBitmap* SelectObject(CBitmap* pBitmap);
    // A region is the odd one out: the system copies it into the clipping and returns its
    // complexity, not the previous object. The CRgn can be destroyed right afterwards.
    int SelectObject(CRgn* pRgn);
    CGdiObject* SelectObject(CGdiObject* pObject);
    HGDIOBJ SelectObject(HGDIOBJ hObject) { return ::SelectObject(m_hDC, hObject); }
    CGdiObject* SelectStockObject(int nIndex);
    CPalette* SelectPalette(CPalette* pPalette, BOOL bForceBackground);
    // Acts on the palette chosen with SelectPalette, so that call comes first. Without this step
    // the selected colours are not mapped to the device.
    UINT RealizePalette() { return ::RealizePalette(m_hDC); }
    CFont* GetCurrentFont() const { return CFont::FromHandle((HFONT)::GetCurrentObject(m_hDC, OBJ_FONT)); }

    // Attributes
    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    UINT SetTextAlign(UINT nFlags) { return ::SetTextAlign(m_hDC, nFlags); }
    UINT GetTextAlign() const { return ::GetTextAlign(m_hDC); }
    int SetROP2(int nDrawMode) { return ::SetROP2(m_hDC, nDrawMode); }
    int SetPolyFillMode(int nPolyFillMode) { return ::SetPolyFillMode(m_hDC, nPolyFillMode); }
    int SetArcDirection(int nArcDirection) { return ::SetArcDirection(m_hDC, nArcDirection); }
    int GetArcDirection() const { return ::GetArcDirection(m_hDC); }
    int SetStretchBltMode(int nStretchMode) { return ::SetStretchBltMode(m_hDC, nStretchMode); }
    int SetMapMode(int nMapMode) { return ::SetMapMode(m_hDC, nMapMode); }
    CPoint SetViewportOrg(int x, int y) { POINT p{}; ::SetViewportOrgEx(m_hDC, x, y, &p); return p; }
    CPoint SetViewportOrg(POINT pt) { return SetViewportOrg(pt.x, pt.y); }
    // The point starts as zero, so a call that fails without writing gives (0,0), as it does for
    // the other origin and extent functions here.
    CPoint GetViewportOrg() const { POINT p{}; ::GetViewportOrgEx(m_hDC, &p); return p; }
    CPoint SetWindowOrg(int x, int y) { POINT p{}; ::SetWindowOrgEx(m_hDC, x, y, &p); return p; }
    CPoint SetWindowOrg(POINT pt) { return SetWindowOrg(pt.x, pt.y); }
    CPoint GetWindowOrg() const { POINT p{}; ::GetWindowOrgEx(m_hDC, &p); return p; }
    int GetMapMode() const { return ::GetMapMode(m_hDC); }
    // Returns the previous extent. By Windows rules extents count only in the MM_ISOTROPIC and
    // MM_ANISOTROPIC modes, so SetMapMode has to be called before this and SetViewportExt.
    CSize SetWindowExt(int cx, int cy) { SIZE s{}; ::SetWindowExtEx(m_hDC, cx, cy, &s); return s; }
    CSize SetWindowExt(SIZE size) { return SetWindowExt(size.cx, size.cy); }
    CSize GetWindowExt() const { SIZE s{}; ::GetWindowExtEx(m_hDC, &s); return s; }
    CSize SetViewportExt(int cx, int cy) { SIZE s{}; ::SetViewportExtEx(m_hDC, cx, cy, &s); return s; }
    CSize SetViewportExt(SIZE size) { return SetViewportExt(size.cx, size.cy); }
    CSize GetViewportExt() const { SIZE s{}; ::GetViewportExtEx(m_hDC, &s); return s; }
    void LPtoDP(LPPOINT lpPoints, int nCount = 1) const { ::LPtoDP(m_hDC, lpPoints, nCount); }
    void DPtoLP(LPPOINT lpPoints, int nCount = 1) const { ::DPtoLP(m_hDC, lpPoints, nCount); }
    // Treats the rectangle as two points, left/top and right/bottom, which its field order allows,
    // and converts them in place. The edges are not sorted: in a mapping mode whose y axis points
    // up, top can end up greater than bottom, and IsRectEmpty then says TRUE.
    void LPtoDP(LPRECT r) const { ::LPtoDP(m_hDC, reinterpret_cast<POINT*>(r), 2); }
    void DPtoLP(LPRECT r) const { ::DPtoLP(m_hDC, reinterpret_cast<POINT*>(r), 2); }

    // Lines and shapes
    CPoint MoveTo(int x, int y) { POINT p{}; ::MoveToEx(m_hDC, x, y, &p); return p; }
    CPoint MoveTo(POINT pt) { return MoveTo(pt.x, pt.y); }
    // Starts at the position left by MoveTo or the last LineTo and makes the end the new position.
    // The end pixel itself is not drawn, so a line from x 0 to x 10 covers 0 to 9.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT pt) { return ::LineTo(m_hDC, pt.x, pt.y); }
    BOOL Polyline(const POINT* lpPoints, int nCount) { return ::Polyline(m_hDC, lpPoints, nCount); }
    BOOL Polygon(const POINT* lpPoints, int nCount) { return ::Polygon(m_hDC, lpPoints, nCount); }
    BOOL PolyPolygon(const POINT* lpPoints, const INT* lpPolyCounts, int nCount)
    {
        // lpPolyCounts has nCount numbers, and lpPoints must hold as many points as they add up
        // to: counts of 4 and 3 need 7 points, one polygon after the other.
        return ::PolyPolygon(m_hDC, lpPoints, lpPolyCounts, nCount);
    }
    BOOL Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
    BOOL Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
    BOOL Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
    BOOL Ellipse(LPCRECT r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }
    BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
    {
        // The first four numbers are the box of the full ellipse. The other two points only fix
        // the angles at which the arc starts and ends, seen from the centre, and need not lie on
        // the curve. The direction comes from SetArcDirection.
        return ::Arc(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
    }
    BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
    {
        return ::Pie(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
    }
    void FillRect(LPCRECT lpRect, CBrush* pBrush) { ::FillRect(m_hDC, lpRect, (HBRUSH)NXSafeHandle(pBrush)); }
    void FrameRect(LPCRECT lpRect, CBrush* pBrush) { ::FrameRect(m_hDC, lpRect, (HBRUSH)NXSafeHandle(pBrush)); }
    // Inverting the same rectangle twice restores the picture; DrawFocusRect behaves the same way.
    // Both are removed by a second call with unchanged coordinates.
    void InvertRect(LPCRECT lpRect) { ::InvertRect(m_hDC, lpRect); }
    void DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }
    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
    COLORREF SetPixel(int x, int y, COLORREF crColor) { return ::SetPixel(m_hDC, x, y, crColor); }
    COLORREF SetPixel(POINT pt, COLORREF crColor) { return ::SetPixel(m_hDC, pt.x, pt.y, crColor); }
    BOOL SetPixelV(int x, int y, COLORREF crColor) { return ::SetPixelV(m_hDC, x, y, crColor); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF GetPixel(POINT pt) const { return ::GetPixel(m_hDC, pt.x, pt.y); }

    // Regions and clipping
    BOOL FillRgn(CRgn* pRgn, CBrush* pBrush) { return ::FillRgn(m_hDC, (HRGN)NXSafeHandle(pRgn), (HBRUSH)NXSafeHandle(pBrush)); }
    // A null pRgn becomes a null handle, which removes the clipping region. The DC keeps its own
    // copy of a region, so the object is not tied up.
    int SelectClipRgn(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, (HRGN)NXSafeHandle(pRgn)); }
    int SelectClipRgn(CRgn* pRgn, int nMode) { return ::ExtSelectClipRgn(m_hDC, (HRGN)NXSafeHandle(pRgn), nMode); }
    // Can only make the clipping smaller. To widen it again, wrap the calls in SaveDC and
    // RestoreDC or clear it with SelectClipRgn(nullptr).
    int IntersectClipRect(int x1, int y1, int x2, int y2) { return ::IntersectClipRect(m_hDC, x1, y1, x2, y2); }
    int IntersectClipRect(LPCRECT r) { return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
    int GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }

    // Text
    BOOL TextOut(int x, int y, LPCSTR lpszString, int nCount) { return ::TextOut(m_hDC, x, y, lpszString, nCount); }
    BOOL TextOut(int x, int y, LPCSTR lpszString);
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCSTR lpszString, UINT nCount, LPINT lpDxWidths)
    {
        return ::ExtTextOut(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
    }
    int DrawText(LPCSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat)
    {
        return ::DrawText(m_hDC, lpszString, nCount, lpRect, nFormat);
    }
    // The count of -1 says that the text ends at its terminator. The rectangle is not const
    // because DT_CALCRECT makes the call write the needed size into it and draw nothing.
    int DrawText(LPCSTR lpszString, LPRECT lpRect, UINT nFormat) { return ::DrawText(m_hDC, lpszString, -1, lpRect, nFormat); }
    CSize GetTextExtent(LPCSTR lpszString, int nCount) const;
    CSize GetTextExtent(LPCSTR lpszString) const;
    BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const { return ::GetTextMetrics(m_hDC, lpMetrics); }
    int GetTextFace(int nCount, LPSTR lpszFacename) const { return ::GetTextFace(m_hDC, nCount, lpszFacename); }
    BOOL GetCharWidth(UINT nFirstChar, UINT nLastChar, LPINT lpBuffer) const
    {
        // The buffer needs one int for each character, the last included: nLastChar - nFirstChar +
        // 1, so 26 for 'a' to 'z'.
        return ::GetCharWidth(m_hDC, nFirstChar, nLastChar, lpBuffer);
    }

    // Blits
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
    {
        // A null source DC is passed on as a null handle, which suits raster operations that use
        // no source, such as BLACKNESS.
        return ::BitBlt(m_hDC, x, y, nWidth, nHeight, NXSafeHdc(pSrcDC), xSrc, ySrc, dwRop);
    }
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                    int nSrcHeight, DWORD dwRop)
    {
        return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, NXSafeHdc(pSrcDC), xSrc, ySrc, nSrcWidth, nSrcHeight,
                            dwRop);
    }
    BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) { return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop); }
    // The text kind comes from nFlags when it names one (DST_TEXT, DST_PREFIXTEXT), else
    // from bPrefixText.
    BOOL DrawState(CPoint pt, CSize size, LPCSTR lpszText, UINT nFlags, BOOL bPrefixText = TRUE, int nTextLen = 0,
                   CBrush* pBrush = nullptr)
    {
        // The low four bits hold the kind of drawing, so a kind may be added only when they are 0.
        // With DST_TEXT (1) already given, adding DST_PREFIXTEXT (2) would make 3, which means an
        // icon. With DSS_DISABLED alone and the default bPrefixText, DST_PREFIXTEXT is added.
        UINT kind = (nFlags & 0x000F) ? 0 : (bPrefixText ? DST_PREFIXTEXT : DST_TEXT);
        // The null third argument means that no callback draws the item. A text length of 0 makes
        // the system take the text up to its terminator.
        return ::DrawState(m_hDC, (HBRUSH)NXSafeHandle(pBrush), nullptr, (LPARAM)lpszText, (WPARAM)nTextLen, pt.x,
                           pt.y, size.cx, size.cy, nFlags | kind);
    }
};

inline HDC NXSafeHdc(const CDC* p) { return p ? p->m_hDC : nullptr; }
inline HWND NXSafeHwnd(const CWnd* p) { return p ? p->m_hWnd : nullptr; }

// A DC for the client area whose release is tied to the life of the object, so it is best a local
// variable. The window handle is kept because giving the DC back needs it as well as the DC.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;
protected:
    HWND m_hWnd;
};

// The same pattern for the whole window, with the title bar and borders, so its origin is the
// window's corner and not that of the client area.
class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* pWnd);
    ~CWindowDC() override;
protected:
    HWND m_hWnd;
};

// For use in a WM_PAINT handler: it pairs BeginPaint with EndPaint, which marks the area as
// painted. Making one elsewhere would consume a pending repaint. m_ps.rcPaint gives the part that
// needs drawing.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps;
protected:
    HWND m_hWnd;
};

// ---- menus -----------------------------------------------------------------------------
// A menu handle's wrapper; destroys an attached menu with it.
class CMenu : public CObject {
public:
    HMENU m_hMenu = nullptr;
    CMenu() = default;
    // Since the destructor destroys the attached menu, a copy would destroy it a second time.
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    ~CMenu() override;

    // A wrapper owned by the library (valid while the menu lives).
    static CMenu* FromHandle(HMENU hMenu);
    // The object a menu is attached to (created or attached through it); null for others.
    static CMenu* FromHandlePermanent(HMENU hMenu);
    // Owner-drawn items: the owner window's default handling of WM_MEASUREITEM and
    // WM_DRAWITEM (ODT_MENU) calls these on the menu object that holds the item.
    virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    // Unlike the conversions of CWnd and CDC, this one and GetSafeHmenu have no test for a null
    // object, so they must be called on an existing CMenu.
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }
    BOOL Attach(HMENU hMenu);
    // Gives up the menu without destroying it. Use it when something else takes over the menu, for
    // example a window or a parent menu; otherwise the destructor takes the menu away from it.
    HMENU Detach();
    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL DestroyMenu();

    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr)
    {
        // With MF_POPUP in nFlags the second value is the handle of a submenu and not a command
        // id, which is why it is as wide as a pointer.
        return ::AppendMenu(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
    }
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr)
    {
        // nPosition is a command id or a zero-based place, depending on nFlags. MF_BYCOMMAND is 0
        // and so holds unless MF_BYPOSITION is given; the same goes for the other functions that
        // take such a pair.
        return ::InsertMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
    }
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr)
    {
        return ::ModifyMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
    }
    // Also destroys the submenu that the item opens. RemoveMenu takes the item out but leaves its
    // submenu alive, so that it can be used again and has to be destroyed by someone.
    BOOL DeleteMenu(UINT nPosition, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPosition, nFlags); }
    BOOL RemoveMenu(UINT nPosition, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPosition, nFlags); }
    // Returns the previous state, or all bits set when there is no such item, so compare with
    // (UINT)-1 before testing single flags.
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck) { return ::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck); }
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
    {
        return UINT(::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable));
    }
    UINT GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
    // A failure of -1 turns into 0xFFFFFFFF by the cast. Check for that value before using the
    // result as the limit of a loop.
    UINT GetMenuItemCount() const { return UINT(::GetMenuItemCount(m_hMenu)); }
    // An item that opens a submenu has no command id, and the answer for it is (UINT)-1.
    UINT GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
    int GetMenuString(UINT nIDItem, LPSTR lpString, int nMaxCount, UINT nFlags) const
    {
        // nMaxCount includes the terminator, so a buffer of 32 bytes holds at most 31 characters
        // of the text.
        return ::GetMenuString(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
    }
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    CMenu* GetSubMenu(int nPos) const;
    // x and y are screen coordinates, so a point from a mouse message goes through ClientToScreen
    // first. pWnd is the window that receives the chosen command.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);
};
