// Internal structures of the window manager and drawing layer (platform only).
#pragma once
#include "platform/afxwin.h"
#include "platform/cpukernels.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QImage>
#include <QPolygon>
#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>
#include <map>
#include <memory>
#include <string>
#include <optional>
#include <vector>

// ---------------------------------------------------------------------------
// Pixel surfaces: the memory a device context draws on.
// ---------------------------------------------------------------------------
enum class NXFmt { Mono, Idx8, Rgb555, Rgb565, Bgr24, Bgrx32 };

struct NXSurface {
    uint8_t* top = nullptr;   // first byte of the top row
    ptrdiff_t pitch = 0;      // bytes from one row to the row below (negative for bottom-up memory)
    int w = 0;
    int h = 0;
    NXFmt fmt = NXFmt::Bgrx32;
    std::vector<RGBQUAD> colours;   // colour table of Mono / Idx8 surfaces

    uint8_t* row(int y) const { return top + (ptrdiff_t)y * pitch; }
    int bitsPerPixel() const;
    // Device pixel value <-> colour.
    uint32_t read(int x, int y) const;
    void write(int x, int y, uint32_t v) const;
    COLORREF toColour(uint32_t v) const;
    uint32_t fromColour(COLORREF c) const;   // nearest index for palette surfaces
    int nearestIndex(COLORREF c) const;
};

// ---------------------------------------------------------------------------
// Drawing objects. HGDIOBJ handles point at these.
// ---------------------------------------------------------------------------
struct NXGdiObject {
    DWORD type = 0;          // OBJ_PEN, OBJ_BRUSH ...
    int selected = 0;        // number of DCs that have it selected
    bool stock = false;
    bool orphan = false;     // DeleteObject came while selected: freed when deselected
    virtual ~NXGdiObject();
};

struct NXPenHandle : NXGdiObject {
    int style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
};

struct NXBrushHandle : NXGdiObject {
    int style = BS_SOLID;
    COLORREF colour = 0;
    int hatch = 0;
    // BS_PATTERN: the bitmap's pixels, copied when the brush was made, tiled from the DC's
    // brush origin. A monochrome pattern keeps its bits: 0 draws in the DC's text colour,
    // 1 in its background colour.
    int patW = 0, patH = 0;
    bool patMono = false;
    std::vector<COLORREF> pattern;
    COLORREF patternAt(const struct NXDCState& st, int x, int y) const;   // at device (x, y)
};

struct NXFontHandle : NXGdiObject {
    LOGFONT lf{};
    QFont font;
    bool symbol = false;    // Symbol face: Latin letters show as Greek ones
    // Metrics (computed once).
    int ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0, aveWidth = 0, maxWidth = 0;
    // The same font at the device size of a scaling mapping mode (made on demand by
    // NXDeviceFont; its lf holds the device sizes it was made for).
    std::unique_ptr<NXFontHandle> scaled;
    // The font's key and the widths of texts met in it (each text shaped once), both
    // made anew with the font (NXInitFont).
    QString key;
    QHash<QString, int> advances;
};
// The width of a line of text in the font, in device pixels (QFontMetrics' advance).
int NXTextAdvance(NXFontHandle* f, const QString& s);

struct NXBitmapHandle : NXGdiObject {
    NXSurface surf;
    std::vector<uint8_t> own;     // pixel memory when the bitmap owns it
    bool dib = false;
    BITMAPINFOHEADER bih{};
    DWORD masks[3] = {0, 0, 0};
    bool mono = false;
};

struct NXPaletteHandle : NXGdiObject {
    std::vector<PALETTEENTRY> entries;
};

struct NXRegionHandle : NXGdiObject {
    QRegion rgn;
};

NXGdiObject* NXGdi(HGDIOBJ h);   // NULL unless h is a live drawing object
template <class T> T* NXGdiAs(HGDIOBJ h, DWORD type)
{
    NXGdiObject* o = NXGdi(h);
    return (o && o->type == type) ? static_cast<T*>(o) : nullptr;
}

// ---------------------------------------------------------------------------
// Device contexts
// ---------------------------------------------------------------------------
struct NXWindowHandle;

struct NXDCState {
    NXPenHandle* pen = nullptr;
    NXBrushHandle* brush = nullptr;
    NXFontHandle* font = nullptr;
    NXPaletteHandle* palette = nullptr;
    NXBitmapHandle* bitmap = nullptr;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF bkColour = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int rop2 = R2_COPYPEN;
    int polyFill = ALTERNATE;
    int arcDirection = AD_COUNTERCLOCKWISE;
    int stretchMode = BLACKONWHITE;
    POINT cur{0, 0};
    // Logical -> device mapping: device = (logical - winOrg) * vpExt / winExt + vpOrg.
    // The extents stay 1:1 in MM_TEXT; MM_ISOTROPIC keeps the units square by shrinking
    // the viewport extent on the side that would stretch.
    int mapMode = MM_TEXT;
    POINT vpOrg{0, 0};
    POINT winOrg{0, 0};
    SIZE vpExt{1, 1};
    SIZE winExt{1, 1};
    POINT brushOrg{0, 0};
    bool hasClip = false;
    QRegion clip;             // device coordinates
};

struct NXDCHandle {
    enum Kind { Screen, Window, Memory, Printer } kind = Screen;
    NXWindowHandle* wnd = nullptr;   // window DCs
    bool fromGetDC = false;          // released by ReleaseDC / EndPaint
    QRegion paintClip;               // BeginPaint: the update region
    bool hasPaintClip = false;
    NXDCState st;
    std::vector<NXDCState> saved;
    NXSurface windowSurface;         // view of the window's backing image (window DCs)
    struct NXPrintJob* print = nullptr;   // printer DCs: the printer and the page being drawn

    NXSurface* surface();            // NULL when there is nothing to draw on
    // Visible device area (surface bounds, paint region, clip region), device coordinates.
    QRegion visible();
    void touched(const QRect& deviceRect);   // schedules the window repaint
};

NXDCHandle* NXDc(HDC h);   // NULL unless h is a live DC
HDC NXNewDC(NXDCHandle::Kind kind);   // a DC with the default state and objects
// Logical -> device mapping of a DC (gui_gdi.cpp). Scaled: the extents are not 1:1.
bool NXScaled(const NXDCState& st);
QPoint NXToDevice(const NXDCState& st, int x, int y);
POINT NXToLogical(const NXDCState& st, int x, int y);
// Device rectangle (exclusive right / bottom, corners ordered) of a logical one.
QRect NXToDeviceRect(const NXDCState& st, int l, int t, int r, int b);
// Device and logical lengths: magnitudes along x and along y.
int NXLengthToDeviceX(const NXDCState& st, int n);
int NXLengthToDeviceY(const NXDCState& st, int n);
int NXLengthToLogicalX(const NXDCState& st, int n);
int NXLengthToLogicalY(const NXDCState& st, int n);
HDC NXMakeWindowDC(NXWindowHandle* w);

// ---------------------------------------------------------------------------
// Windows
// ---------------------------------------------------------------------------
typedef QWidget* (*NXWidgetFactory)(NXWindowHandle* w, QWidget* parent);

struct NXWndClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;           // the class's window procedure (NULL: DefWindowProc)
    HBRUSH background = nullptr;      // WM_ERASEBKGND fill
    HCURSOR cursor = nullptr;
    HICON icon = nullptr;
    NXWidgetFactory factory = nullptr;   // makes the widget (NULL: a plain drawing window)
};

// Registers (or replaces) a window class; controls register theirs with a widget factory.
void NXRegisterClass(const NXWndClass& c);
const NXWndClass* NXFindClass(LPCSTR name);

struct NXWindowHandle {
    uint64_t serial = 0;
    CWnd* wnd = nullptr;               // framework object (always set while the window lives)
    QWidget* widget = nullptr;
    NXWndClass cls;
    WNDPROC proc = nullptr;            // window procedure of windows made without a framework class
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT id = 0;
    std::string text;
    NXWindowHandle* parent = nullptr;  // parent (child windows) or owner (top-level windows)
    std::vector<NXWindowHandle*> children;
    QImage backing;                    // client area image every DC of the window draws on
    // A new size of the window waits to be given to the image until something draws on it
    // or shows it (ensureBacking); the image keeps the part all sizes since then share.
    bool backingDue = false;
    QSize backingKept;
    QRegion invalid;
    bool eraseDue = false;
    bool destroying = false;
    bool inPaintEvent = false;         // the widget is copying the backing image to the screen
    QRegion paintDirty;                // drawn while inPaintEvent
    QRegion ownDrawing;                // drawn outside WM_PAINT since the widget last showed its backing
    QSize lastSize{-1, -1};
    QPoint lastPos{-100000, -100000};
    std::map<UINT, std::pair<int, TIMERPROC>> timers;   // id -> (toolkit timer id, callback)
    intptr_t userData = 0;
    HFONT font = nullptr;
    HCURSOR cursor = nullptr;
    bool dialog = false;               // a top-level dialog or property sheet
    // A top-level window's place (outer top-left) asked for before the window manager
    // framed it; given to the window again once its frame is known.
    std::optional<QPoint> wantedFramePos;

    // The window's own scroll bars (WS_HSCROLL / WS_VSCROLL).
    struct ScrollBar {
        int min = 0, max = 100, page = 0, pos = 0, track = 0;
        bool shown = false;           // wanted by the program
        bool disableNoScroll = false;
        QWidget* bar = nullptr;       // a QScrollBar over the window's edge
        bool visible() const { return shown && (disableNoScroll || (max > min && (page == 0 || page <= max - min))); }
    };
    ScrollBar scroll[2];              // SB_HORZ, SB_VERT

    HWND handle() { return reinterpret_cast<HWND>(this); }
    QSize clientSize() const;         // the widget minus visible scroll bars
    void layoutScrollBars();
    void ensureBacking();      // the image at the window's size, made or resized now
    void resizeBackingLater(); // the window's size changed (or it was made): resize when used
    void syncGeometry();   // sends WM_SIZE / WM_MOVE when the widget's geometry changed
    void paintNow();       // runs WM_PAINT when part of the window is invalid
    // A child window with WS_EX_TRANSPARENT has no background of its own: it draws over
    // what its parent and the siblings below it show.
    bool seeThrough() const;
    void takeUnderneath(const QRegion& r);   // copies what lies beneath into the backing
    void applyWantedFrame();   // see wantedFramePos
};

NXWindowHandle* NXWin(HWND h);   // NULL unless h is a live window

// The program's modal state while a modal dialog or message box runs. The main window,
// every top-level window it owns (at any depth: panel columns, Home, books, information
// windows, an outer modal dialog) and the owners of `owner` are disabled for the time; a
// disabled window takes no input, and the window manager's close of it is refused and
// brings the newest modal window to the front. Each window is enabled again at the end
// when it was enabled at the start and still lives; windows made meanwhile are left alone.
class NXModalState {
public:
    explicit NXModalState(HWND owner);
    ~NXModalState();
    // The window that runs modally: the one brought to the front.
    void SetModalWindow(QWidget* window);
    NXModalState(const NXModalState&) = delete;
    NXModalState& operator=(const NXModalState&) = delete;

private:
    std::vector<std::pair<HWND, uint64_t>> m_disabled;   // window, serial
    size_t m_level;                                       // its place on the stack of modal windows
};
// The newest shown window of the modal states that run, or null.
QWidget* NXModalWindow();
// The screen's work area: the screen less the desktop's panels.
QRect NXWorkArea();
// A drawing window's widget (what windows without a widget factory get); controls drawn by
// the program (owner-drawn buttons and lists) use it.
QWidget* NXMakePlainWidget(NXWindowHandle* w, QWidget* parent);
// The frame around a top-level window (left, top, right, bottom): the window manager's, or
// before it framed the window the one it will put there; nothing for a child window.
QMargins NXFrameMargins(HWND h);
UINT NXVirtualKey(int qtKey, int qtModifiers);
// Whether window h uses the key itself, as its WM_GETDLGCODE answer says: then the key
// reaches it before any key of a menu. Keys with Ctrl or Alt and function keys never do.
bool NXWindowWantsKey(HWND h, int qtKey, int qtModifiers, bool typesText);
// Modifiers of the key event being handled, seen by GetKeyState as held down (0 after it).
void NXSetEventModifiers(int qtModifiers);
void NXRegisterControlClasses();
// The characters the multi-line edits that wrap their words have had the toolkit measure to
// break their lines, since the program started: the work of laying out their text.
size_t NXWrapMeasuredCharacters();
// Scroll-bar controls (gui_controls.cpp): the range and position of the control, and the
// widget brought up to date after they changed. NULL / nothing for other windows.
NXWindowHandle::ScrollBar* NXScrollControlBar(NXWindowHandle* w);
void NXUpdateScrollControl(NXWindowHandle* w);
void NXEnsureApplication();
// Sends a message that came from the queue (input, timers, posted messages):
// offers it to PreTranslateMessage first and resets the idle count.
void NXDispatchQueued(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool resetsIdle = true);
// Offers a queued message to PreTranslateMessage (the thread's, or the windows' own when
// there is no application object); true when it was used up.
bool NXPreTranslate(MSG& m);
LRESULT NXCallWindow(HWND h, UINT msg, WPARAM wp, LPARAM lp);
void NXRegisterWindowObject(NXWindowHandle* w);
HWND NXCreateWindow(CWnd* pWnd, CREATESTRUCT& cs);
int NXRunLoop(int maxMs);   // maxMs < 0: until a quit is requested
bool NXQuitRequested();
void NXTakeQuitRequest();   // the quit request has ended its loop: later loops run afresh

void NXDeleteTempGdiObjects();
bool NXTakeTempDC(CDC* dc);   // removes a temporary CDC wrapper from its map; true when it was one
int NXWinMainRun(int argc, char** argv);

// Fonts and text (gui_text.cpp).
void NXInitFont(NXFontHandle* f);      // builds the toolkit font and metrics from f->lf
NXFontHandle* NXStockFont(int index);
QString NXFontText(const NXFontHandle* f, const char* s, int len);   // applies the Symbol mapping
// The DC's font at its device size: the selected font itself in 1:1 mappings, else the
// same face with its height and width scaled to device pixels.
NXFontHandle* NXDeviceFont(NXDCHandle* d);

// Printer DCs (gui_print.cpp): the page surface while a page is open (NULL otherwise),
// GetDeviceCaps answers, and the job freed with the DC.
NXSurface* NXPrinterSurface(NXDCHandle* d);
int NXPrinterDeviceCaps(NXDCHandle* d, int index);
void NXFreePrintJob(NXDCHandle* d);

// Coverage drawing: paints white on a black mask with `paint` (device coordinates)
// and writes `colour` with the DC's raster operation where the mask is set.
void NXDrawMask(NXDCHandle* dc, const QRect& deviceBox, COLORREF colour, int rop,
                const std::function<void(QPainter&)>& paint);
// The same with a mask painted before (NXCoverageMask): its pixel 0, 0 at the box's
// top-left corner, its size the box's.
void NXDrawMaskImage(NXDCHandle* dc, const QRect& deviceBox, COLORREF colour, int rop, const QImage& mask);
// The runs of covered pixels of such a mask, row by row: (row, first column, last column).
struct NXMaskRun {
    int y, x0, x1;
};
std::vector<NXMaskRun> NXMaskRuns(const QImage& mask);
// The mask of `size` those runs were found in, as far as the drawing sees it: white on the
// runs, black elsewhere.
QImage NXMaskFromRuns(const QSize& size, const std::vector<NXMaskRun>& runs);
// NXDrawMaskImage copying the colour (R2_COPYPEN) with a mask of `maskSize` kept as its runs:
// only the covered pixels are visited when the DC has no clip; the same pixels as
// NXDrawMaskImage with the mask.
void NXDrawMaskRuns(NXDCHandle* dc, const QRect& deviceBox, COLORREF colour, const QSize& maskSize,
                    const std::vector<NXMaskRun>& runs);
QImage NXCoverageMask(const QSize& size, const std::function<void(QPainter&)>& paint);
void NXFillDeviceRect(NXDCHandle* dc, const QRect& r, COLORREF colour, int rop);

// Polygon fills by spans (gui_polyspans.cpp). A span is the pixels [x, x + len) of row y.
struct NXSpan {
    int x, y, len;
};
// The pixels whose centres lie inside the polygons (device points, each closed back to
// its start), within `clip`: the pixels a painted mask of the clip holds. Spans come
// row by row from the top, left to right within a row. False, with no spans, when
// points lie too far out to be worked this way.
bool NXPolygonSpans(const std::vector<QPolygon>& polys, bool winding, const QRect& clip, std::vector<NXSpan>& out);
// Solid fills, polygon regions and thin lines the plain way (through painted masks, pixel
// by pixel), for checking the faster ways against.
void NXUsePlainDrawing(bool plain);
bool NXPlainDrawing();

// The conversion of 16-bit pixels (5-6-5 or 5-5-5) into 32-bit ones that copies of 16-bit
// surfaces onto 32-bit ones use: each channel's bits at the top of its byte, the top byte
// 0xFF (opaque) or kept from the destination. Plain converts pixel by pixel; the others
// are the vector forms, used when the processor has them (the best one is chosen). A form
// this build or processor does not run converts as Plain.
using NXWidenKernel = NXKernel;  // Plain, Sse2 or Avx2
bool NXWidenKernelAvailable(NXWidenKernel k);
void NXWiden16Row(NXWidenKernel k, const uint8_t* src, uint32_t* dst, int n, bool is565, bool opaque);

// n 32-bit pixels copied with their top byte set, in form k: Sse2 (four at a time) or
// Plain; Best is the fastest this processor runs.
void NXOpaqueRow(NXKernel k, const uint8_t* src, uint8_t* dst, int n);

// Text helpers shared by the drawing code.
QString NXFromAnsi(const char* s, int len);
std::string NXToAnsi(const QString& s);

// Bitmaps and toolkit images (gui_clipboard.cpp): a bitmap's pixels as an RGB32 image
// (null for a bad handle), and a new 32-bit top-down DIB section holding an image.
QImage NXBitmapToImage(HBITMAP bitmap);
HBITMAP NXImageToBitmap(const QImage& image);
// The menu, within the popup being shown or drawn, that holds the item with this command.
HMENU NXMenuHoldingItem(UINT id);
