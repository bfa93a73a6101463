#include "mediaobjects/mediaview.h"

#include <algorithm>

CTWView* g_HotMediaView = nullptr;

namespace {

// Puts the item in the slot: a reference on the new one (null allowed), the old one let go.
void Hold(MediaItem*& slot, MediaItem* item)
{
    if (item)
        item->AddRef();
    MediaItem* old = slot;
    slot = item;
    if (old)
        old->Release();
}

}  // namespace

BEGIN_MESSAGE_MAP(CTWView, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CTWView::~CTWView()
{
    if (g_HotMediaView == this)
        g_HotMediaView = nullptr;
    ReleaseItem();
}

void CTWView::SetItem(MediaItem* item, int originX, int originY)
{
    Hold(m_item, item);
    m_originX = std::clamp(originX, -kMaxViewCoordinate, kMaxViewCoordinate);
    m_originY = std::clamp(originY, -kMaxViewCoordinate, kMaxViewCoordinate);
    if (m_item && GetSafeHwnd()) {
        CRect client;
        GetClientRect(&client);
        m_item->Attach(this, &client);
    }
}

void CTWView::ReleaseItem() { Hold(m_item, nullptr); }

BOOL CTWView::Play()
{
    if (m_flags & kMediaPollPlayback)
        StartPoll();
    return m_item ? m_item->Play() : TRUE;
}

void CTWView::Stop()
{
    StopPoll();
    if (m_item)
        m_item->Stop();
}

void CTWView::Seek(int ms)
{
    if (m_item)
        m_item->Seek(ms);
}

int CTWView::GetPosition() { return m_item ? m_item->GetPosition() : 0; }
int CTWView::GetLength() { return m_item ? m_item->GetLength() : 0; }
BOOL CTWView::IsPlaying() { return m_item ? m_item->IsPlaying() : FALSE; }

void CTWView::StepForward()
{
    if (m_item)
        m_item->StepForward();
}

void CTWView::StepBackward()
{
    if (m_item)
        m_item->StepBackward();
}

void CTWView::SetLoop(BOOL loop)
{
    if (m_item)
        m_item->SetLoop(loop);
}

BOOL CTWView::CreateView(UINT id, CWnd* parent, int x, int y, int w, int h)
{
    for (int* v : {&x, &y, &w, &h})
        *v = std::clamp(*v, -kMaxViewCoordinate, kMaxViewCoordinate);
    if (!CWnd::Create(nullptr, "CTWView", WS_CHILD, CRect(x, y, x + w, y + h), parent, id))
        return FALSE;
    if (m_item) {
        CRect client;
        GetClientRect(&client);
        m_item->Attach(this, &client);
    }
    return TRUE;
}

void CTWView::SetFlags(int flags)
{
    m_flags = flags;
    if (m_flags & kMediaPollPlayback) {
        if (IsPlaying())
            StartPoll();
    } else {
        StopPoll();
    }
    if (m_flags & kMediaTrackHover) {
        if (g_HotMediaView == this && CWnd::GetCapture() != this && GetSafeHwnd() && !m_hoverTimer)
            m_hoverTimer = SetTimer(kHoverTimer, kHoverMs, nullptr) ? 1 : 0;
    } else {
        StopHover();
    }
}

void CTWView::NotifyParent(UINT code, NMHDR* header)
{
    NMHDR own{};
    NMHDR* h = header ? header : &own;
    h->hwndFrom = m_hWnd;
    h->idFrom = UINT_PTR(GetDlgCtrlID());
    h->code = code;
    if (HWND parent = GetSafeHwnd() ? ::GetParent(m_hWnd) : nullptr)
        ::SendMessage(parent, WM_NOTIFY, WPARAM(h->idFrom), LPARAM(h));
}

LRESULT CTWView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The item sees every message first (a movie's controller paints and keeps time
    // from them), except the mouse moves and left-button presses the view answers.
    if (m_item && message != WM_MOUSEMOVE && message != WM_LBUTTONDOWN && message != WM_LBUTTONUP &&
        m_item->OnWindowMessage(this, message, wParam, lParam))
        return 0;
    return CWnd::WindowProc(message, wParam, lParam);
}

void CTWView::OnPaint()
{
    CPaintDC dc(this);
    if (!m_item)
        return;
    const CRect r = dc.m_ps.rcPaint;
    m_item->Draw(&dc, r.left, r.top, r.Width(), r.Height(), r.left + m_originX, r.top + m_originY);
}

void CTWView::BecomeHot()
{
    if (g_HotMediaView == this)
        return;
    if (CTWView* hot = g_HotMediaView) {
        if (hot->m_flags & kMediaTrackHover)
            hot->NotifyParent(UN_MEDIA_LEAVE);
    }
    if (m_flags & kMediaNotifyEnter)
        NotifyParent(UN_MEDIA_ENTER);
    g_HotMediaView = this;
}

void CTWView::OnLButtonDown(UINT, CPoint)
{
    BecomeHot();
    if (m_flags & kMediaNotifyDown)
        NotifyParent(UN_MEDIA_BUTTON_DOWN);
}

void CTWView::OnLButtonUp(UINT, CPoint)
{
    BecomeHot();
    if (m_flags & kMediaNotifyUp)
        NotifyParent(UN_MEDIA_BUTTON_UP);
}

void CTWView::OnMouseMove(UINT, CPoint)
{
    if (g_HotMediaView == this)
        return;
    if (CTWView* hot = g_HotMediaView) {
        if (hot->m_flags & kMediaTrackHover) {
            hot->NotifyParent(UN_MEDIA_LEAVE);
            hot->StopHover();
        }
    }
    if (m_flags & kMediaNotifyEnter)
        NotifyParent(UN_MEDIA_ENTER);
    g_HotMediaView = this;
    if ((m_flags & kMediaTrackHover) && CWnd::GetCapture() != this && !m_hoverTimer)
        m_hoverTimer = SetTimer(kHoverTimer, kHoverMs, nullptr) ? 1 : 0;
}

void CTWView::OnTimer(UINT id)
{
    if (id == kPollTimer) {
        if (IsPlaying())
            return;
        StopPoll();
        if (m_flags & kMediaPollPlayback)
            NotifyParent(UN_MEDIA_FINISHED);
        return;
    }
    if (id == kHoverTimer) {
        if (g_HotMediaView != this) {
            StopHover();
            return;
        }
        POINT p{};
        ::GetCursorPos(&p);
        ::ScreenToClient(m_hWnd, &p);
        CRect client;
        GetClientRect(&client);
        if (!client.PtInRect(p)) {
            StopHover();
            NotifyParent(UN_MEDIA_LEAVE);
        }
        return;
    }
    OnTick();
}

void CTWView::OnDestroy()
{
    StopPoll();
    StopHover();
    CWnd::OnDestroy();
}

void CTWView::StartPoll()
{
    if (!m_pollTimer && GetSafeHwnd())
        m_pollTimer = SetTimer(kPollTimer, kPollMs, nullptr) ? 1 : 0;
}

void CTWView::StopPoll()
{
    if (m_pollTimer && GetSafeHwnd())
        KillTimer(kPollTimer);
    m_pollTimer = 0;
}

void CTWView::StopHover()
{
    if (m_hoverTimer && GetSafeHwnd())
        KillTimer(kHoverTimer);
    m_hoverTimer = 0;
}

// ---------------------------------------------------------------- strip view

BEGIN_MESSAGE_MAP(CTWStripView, CTWView)
    ON_WM_PAINT()
END_MESSAGE_MAP()

void CTWStripView::OnPaint()
{
    CPaintDC dc(this);
    if (!m_item)
        return;
    CRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    if (m_stacked)
        m_item->Draw(&dc, 0, 0, w, h, m_originX, m_originY + (h + 1) * m_cell);
    else
        m_item->Draw(&dc, 0, 0, w, h, m_originX + (w + 1) * m_cell, m_originY);
}

// ---------------------------------------------------------------- slider view

BEGIN_MESSAGE_MAP(CTWSliderView, CTWView)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CTWSliderView::OnPaint()
{
    CPaintDC dc(this);
    if (!m_item)
        return;
    CRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    const int split = (w * m_cell + 500) / 1000;
    if (split > 0)
        m_item->Draw(&dc, 0, 0, split, h, m_originX, m_originY + h + 1);
    if (w - split > 0)
        m_item->Draw(&dc, split, 0, w - split, h, m_originX + split, m_originY);
}

void CTWSliderView::OnLButtonDown(UINT, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    const int w = client.Width();
    if (!client.PtInRect(point) || w < 2)
        return;
    m_cell = (point.x * w / (w - 1)) * 1000 / w;
    Invalidate();
    NMSLIDERVALUE n{};
    n.value = m_cell;
    NotifyParent(UN_SLIDER_CHANGED, &n.hdr);
}

// ---------------------------------------------------------------- dual view

CTWDualView::~CTWDualView() { SetSecondItem(nullptr); }

void CTWDualView::ReleaseItem()
{
    CTWView::ReleaseItem();
    SetSecondItem(nullptr);
}

void CTWDualView::SetSecondItem(MediaItem* item) { Hold(m_second, item); }

BOOL CTWDualView::Play()
{
    if (CTWView::Play() && m_second)
        m_second->Play();
    return TRUE;
}

void CTWDualView::Stop()
{
    CTWView::Stop();
    if (m_second)
        m_second->Stop();
}

void CTWDualView::Seek(int ms)
{
    CTWView::Seek(ms);
    if (m_second)
        m_second->Seek(ms);
}

int CTWDualView::GetLength()
{
    const int a = CTWView::GetLength();
    const int b = m_second ? m_second->GetLength() : 0;
    return a > b ? a : b;
}

BOOL CTWDualView::IsPlaying()
{
    if (m_second && m_second->IsPlaying())
        return TRUE;
    return CTWView::IsPlaying();
}

void CTWDualView::SetLoop(BOOL loop)
{
    CTWView::SetLoop(loop);
    if (m_second)
        m_second->SetLoop(loop);
}
