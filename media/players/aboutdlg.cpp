/*
 * Runs a modal slide show and, on its last slide, turns mouse positions into area numbers and
 * tips. TrackPoint looks the point up in the AreaMap and only notes that the area changed; OnTimer
 * opens the CAboutTipWnd later, with texts from ReadAreaText. The tip hands its own mouse moves
 * back to TrackPoint, so leaving an area is noticed there too. The tip deletes itself when its
 * window goes, so the dialog closes it through DestroyTip, which also clears the pointer.
 */
#include "media/players/aboutdlg.h"
#include "platform/core_regularfile.h"
#include "mediaobjects/cachedbitmap.h"
#include "document/framelink.h"
#include "document/mediapaths.h"
#include "framework/dibfile.h"
#include "mediaobjects/wavesound.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

// Slides are numbered from 0, so the first file is "About0.pic".
CString SlidePath(int n)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s%d.pic", "Media:About:About", n);
    return CString(ResolveMediaPath(name));
}

}  // namespace

// ---------------------------------------------------------------- area map and texts

bool AreaMap::Read(const char* path)
{
    width = height = 0;
    pixels.clear();
    std::string bytes;
    if (!NXReadRegularFile(path ? path : "", bytes, kMaxAreaMapBytes))
        return false;
    DibFile dib;
    dib.Adopt(ReadBmpBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    BmpInfoHeader h;
    // One byte must hold one area number, so other colour depths are refused.
    if (!GetBmpHeader(dib.GetPacked(), h) || h.bitCount != 8)
        return false;
    long size = 0;
    FWHandle rows = dib.GetPixels8(&size);
    if (!rows)
        return false;
    const auto* p = static_cast<const uint8_t*>(FW_HandleLock(rows));
    width = h.width;
    // A BMP height may be negative to mark the row order; only its size matters here.
    height = h.height < 0 ? -h.height : h.height;
    // At() indexes with width and height alone, so the map is kept only if the pixel count fits
    // them exactly; otherwise it becomes empty and At() answers 255 everywhere.
    if (size_t(size) == size_t(width) * size_t(height))
        pixels.assign(p, p + size);
    else
        width = height = 0;
    FW_HandleUnlock(rows);
    FW_HandleFree(rows);
    return !pixels.empty();
}

int AreaMap::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 255;
    return pixels[size_t(y) * size_t(width) + size_t(x)];
}

void ReadAreaText(const char* path, int area, std::string* title, std::string* text)
{
    title->clear();
    text->clear();
    std::string bytes;
    if (!NXReadRegularFile(path ? path : "", bytes, kMaxAreaTextBytes))
        return;
    std::istringstream in(bytes);
    std::string line;
    for (int i = 0; i <= 3 * area + 1 && std::getline(in, line); ++i) {
        // Lines may end in CR LF; getline takes off only the LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (i == 3 * area)
            *title = line;
        else if (i == 3 * area + 1)
            *text = line;
    }
}

// ---------------------------------------------------------------- tip window

BEGIN_MESSAGE_MAP(CAboutTipWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CAboutTipWnd::CAboutTipWnd(int area, CAboutDialog* dialog) : m_area(area), m_dialog(dialog)
{
    ReadAreaText(ResolveMediaPath("Media:About:About.txt"), area, &m_title, &m_text);
    m_normalFont.CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                            PROOF_QUALITY, DEFAULT_PITCH, "Arial");
    m_boldFont.CreateFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                          PROOF_QUALITY, DEFAULT_PITCH, "Arial");
}

CAboutTipWnd::~CAboutTipWnd()
{
    m_normalFont.DeleteObject();
    m_boldFont.DeleteObject();
}

BOOL CAboutTipWnd::Create(int x, int y, CWnd* parent)
{
    CSize title, text;
    {
        // The tip has no window yet, so the texts are measured on a screen DC. The old font goes
        // back in before the DC is released.
        CClientDC dc(nullptr);
        CFont* old = dc.SelectObject(&m_boldFont);
        title = dc.GetTextExtent(m_title.c_str());
        dc.SelectObject(&m_normalFont);
        text = dc.GetTextExtent(m_text.c_str());
        dc.SelectObject(old);
    }
    // Wide enough for the longer line, with 3 pixels at each side and 2 above and below. A title
    // of 80 x 14 and a text of 120 x 14 give a tip of 126 x 32.
    CRect r(x, y, x + (title.cx > text.cx ? title.cx : text.cx) + 6, y + title.cy + text.cy + 4);
    CRect client;
    parent->GetClientRect(&client);
    if (r.right > client.right)
        r.OffsetRect(client.right - r.right, 0);
    if (r.bottom > client.bottom)
        r.OffsetRect(0, client.bottom - r.bottom);
    return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, r, parent, UINT(-1));
}

void CAboutTipWnd::OnPaint()
{
    CPaintDC dc(this);
    CPalette* oldPalette = nullptr;
    auto* frame = MainFrameLink();
    if (frame && frame->GetPalette())
        oldPalette = dc.SelectPalette(frame->GetPalette(), TRUE);
    CRect client;
    GetClientRect(&client);
    CBrush brush;
    brush.CreateSolidBrush(PALETTERGB(255, 255, 200));
    CBrush* oldBrush = dc.SelectObject(&brush);
    dc.Rectangle(&client);
    dc.SelectObject(oldBrush);
    dc.SetBkMode(TRANSPARENT);
    CFont* oldFont = dc.SelectObject(&m_boldFont);
    // The title's line height, measured in the bold font, places the text just below it, as Create
    // reckoned.
    const int h = dc.GetTextExtent("Ag").cy;
    dc.TextOut(3, 2, m_title.c_str());
    dc.SelectObject(&m_normalFont);
    dc.TextOut(3, h + 2, m_text.c_str());
    dc.SelectObject(oldFont);
    if (oldPalette)
        dc.SelectPalette(oldPalette, TRUE);
}

void CAboutTipWnd::OnMouseMove(UINT, CPoint point)
{
    // The dialog goes on tracking the areas under the tip.
    if (m_dialog) {
        // The point is in the tip's client coordinates and must go through screen coordinates to
        // become the dialog's.
        ClientToScreen(&point);
        m_dialog->ScreenToClient(&point);
        m_dialog->TrackPoint(point);
    }
}

// ---------------------------------------------------------------- dialog

BEGIN_MESSAGE_MAP(CAboutDialog, CPalDialog)
    ON_WM_PAINT()
    ON_BN_CLICKED(IDC_ABOUT_NEXT, OnNext)
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_ACTIVATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CAboutDialog::CAboutDialog(CWnd* parent) : CPalDialog(IDD_ABOUT, parent)
{
    LoadSlide();
    m_areaMap.Read(ResolveMediaPath("Media:About:Areas.bmp"));
}

CAboutDialog::~CAboutDialog()
{
    if (m_slide) {
        m_slide->Unload();
        m_slide->Release();
    }
    if (m_sound) {
        m_sound->Unload();
        m_sound->Release();
    }
}

void CAboutDialog::LoadSlide()
{
    if (!m_slide)
        m_slide = new CachedBitmap;
    // The same bitmap object serves each slide, so the old picture is unloaded before the new path
    // is set.
    m_slide->Unload();
    m_slide->SetPath(SlidePath(m_slideIndex));
    m_slide->Load();   // a missing slide leaves the dialog blank
}

BOOL CAboutDialog::OnInitDialog()
{
    CPalDialog::OnInitDialog();
    const int w = m_slide->GetWidth() > 0 ? m_slide->GetWidth() : 640;
    const int h = m_slide->GetHeight() > 0 ? m_slide->GetHeight() : 480;
    CRect outer, client;
    GetWindowRect(&outer);
    GetClientRect(&client);
    // The picture has to fill the client area, so the borders and caption, the outer size less the
    // client size, are added to it. Without a loaded picture 640 x 480 is used.
    MoveWindow(0, 0, w + outer.Width() - client.Width(), h + outer.Height() - client.Height());
    CenterWindow();
    m_nextButton.Create(">>", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(540, 420, 606, 448), this,
                        IDC_ABOUT_NEXT);
    m_timer = SetTimer(kTimerId, 100, nullptr);
    return TRUE;
}

void CAboutDialog::OnPaint()
{
    CPaintDC dc(this);
    if (m_slide)
        m_slide->Draw(&dc, 0, 0, m_slide->GetWidth(), m_slide->GetHeight(), 0, 0);
}

void CAboutDialog::DestroyTip()
{
    if (m_tipWnd) {
        CAboutTipWnd* tip = m_tipWnd;
        // The pointer is cleared first because DestroyWindow ends in the tip deleting itself.
        m_tipWnd = nullptr;
        tip->DestroyWindow();
    }
}

void CAboutDialog::OnNext()
{
    // After slide 7 comes (7 + 1) % 8 = 0, the first one again.
    m_slideIndex = (m_slideIndex + 1) % kSlides;
    LoadSlide();
    Invalidate();
    UpdateWindow();
    DestroyTip();
}

void CAboutDialog::TrackPoint(CPoint p)
{
    m_mouse = p;
    if (p.x < 0 || p.y < 0 || p.x >= m_areaMap.width || p.y >= m_areaMap.height)
        return;
    const int v = m_areaMap.At(p.x, p.y);
    // Leaving the areas also cancels a tip that is still waiting to open.
    if (v == 255) {
        if (m_currentArea != -1) {
            m_areaChanged = 0;
            DestroyTip();
            m_currentArea = -1;
        }
    } else if (v != m_currentArea) {
        // Moves within one area do not come here, so they neither close its tip nor ask for a new
        // one.
        m_areaChanged = 1;
        DestroyTip();
        m_currentArea = v;
    }
}

void CAboutDialog::OnMouseMove(UINT, CPoint point) { TrackPoint(point); }

void CAboutDialog::OnTimer(UINT id)
{
    // Areas are tracked on each slide, but tips open only on the last.
    if (id != kTimerId || m_slideIndex != kSlides - 1)
        return;
    ++m_ticks;
    // Ticks count only while a change is waiting. At 100 ms a tick, the count passes 5 on the
    // sixth tick, so the tip opens after about 0.6 seconds.
    if (!m_areaChanged)
        m_ticks = 0;
    if (!m_areaChanged || m_ticks <= 5)
        return;
    DestroyTip();
    if (m_currentArea >= 0 && m_currentArea <= 40) {
        auto* tip = new CAboutTipWnd(m_currentArea, this);
        if (tip->Create(m_mouse.x, m_mouse.y + 15, this))
            m_tipWnd = tip;
        else
            delete tip;
        // With A and M held down while the tip of area 10 opens, a sound is played. Its object is
        // made on first use and kept until the destructor.
        if (m_currentArea == 10 && ::GetKeyState('A') < 0 && ::GetKeyState('M') < 0) {
            if (!m_sound) {
                InitWaveOutput();
                m_sound = new WaveSound;
            }
            m_sound->SetPath(ResolveMediaPath(":MEDIA:START:TWWLOGO.WAV"));
            if (m_sound->Load() == kMediaOk)
                m_sound->Play();
        }
    }
    // The request is used up, so the tip does not open again until the mouse enters another area
    // or leaves and comes back.
    m_areaChanged = 0;
    m_ticks = 0;
}

void CAboutDialog::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CPalDialog::OnActivate(state, other, minimized);
    // The current area stays set, so the tip does not return by itself when the dialog is active
    // again.
    DestroyTip();
}

void CAboutDialog::OnDestroy()
{
    if (m_timer)
        KillTimer(kTimerId);
    m_timer = 0;
    DestroyTip();
    CPalDialog::OnDestroy();
}

void CAboutDialog::OnCancel()
{
    if (m_timer)
        KillTimer(kTimerId);
    // A zero timer keeps OnDestroy, which follows when the dialog closes, from killing it again.
    m_timer = 0;
    DestroyTip();
    EndDialog(IDCANCEL);
}

int RunAboutDialog(FrameLink* frame)
{
    CAboutDialog dialog(FrameWindowOf(frame));
    return int(dialog.DoModal());
}
