// Media views: a child window that hosts one media item, draws it, forwards playback to
// it, polls it every 100 ms for the end of playback and reports mouse entry, hover end
// and button presses to its parent as WM_NOTIFY messages.
#pragma once
#include "mediaobjects/mediaitem.h"

// Notification codes (WM_NOTIFY to the parent; wParam the view's control id).
enum : UINT {
    UN_MEDIA_ENTER = 0x1000,
    UN_MEDIA_LEAVE = 0x1001,
    UN_MEDIA_BUTTON_DOWN = 0x1002,
    UN_MEDIA_BUTTON_UP = 0x1003,
    UN_MEDIA_FINISHED = 0x1006,
    UN_SLIDER_CHANGED = 0x1100,
};

// Behaviour flags of a view.
enum : int {
    kMediaNotifyEnter = 0x01,    // UN_MEDIA_ENTER when the view becomes the hot view
    kMediaTrackHover = 0x02,     // timer 2 every 500 ms while hot; UN_MEDIA_LEAVE
    kMediaNotifyDown = 0x04,     // UN_MEDIA_BUTTON_DOWN on a left-button press
    kMediaNotifyUp = 0x08,       // UN_MEDIA_BUTTON_UP on a left-button release
    kMediaPollPlayback = 0x40,   // timer 1 every 100 ms while playing; UN_MEDIA_FINISHED
};

class CTWView : public CWnd {
public:
    static constexpr int kMaxViewCoordinate = 32767;
    CTWView() = default;
    ~CTWView() override;

    // Takes a reference on the new item (null allowed), releases the old one and keeps
    // the origin (held within +-kMaxViewCoordinate, as the window's place is); with a
    // window, attaches the item to its client rectangle.
    virtual void SetItem(MediaItem* item, int originX, int originY);
    virtual void ReleaseItem();
    virtual BOOL Play();
    virtual void Stop();
    virtual void Seek(int ms);
    virtual int GetPosition();
    virtual int GetLength();
    virtual BOOL IsPlaying();
    virtual void StepForward();
    virtual void StepBackward();
    virtual void SetLoop(BOOL loop);
    virtual void SetCell(int cell) { m_cell = cell; }
    // A hidden child window (shown by the caller) at (x, y), w x h. Each value is held
    // within +-kMaxViewCoordinate first: scripts give them, and a window goes no further.
    virtual BOOL CreateView(UINT id, CWnd* parent, int x, int y, int w, int h);
    virtual int OnTick() { return 0; }

    MediaItem* GetItem() const { return m_item; }
    int GetFlags() const { return m_flags; }
    void SetFlags(int flags);
    void NotifyParent(UINT code, NMHDR* header = nullptr);
    bool IsPollRunning() const { return m_pollTimer != 0; }
    bool IsHoverRunning() const { return m_hoverTimer != 0; }

    static constexpr UINT kPollTimer = 1;
    static constexpr UINT kHoverTimer = 2;
    static constexpr UINT kPollMs = 100;
    static constexpr UINT kHoverMs = 500;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override { delete this; }
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnTimer(UINT id);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    // The entry step of presses and releases: this view becomes the hot view.
    void BecomeHot();
    void StartPoll();
    void StopPoll();
    void StopHover();

    int32_t m_cell = 0;
    int32_t m_flags = 0;
    MediaItem* m_item = nullptr;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    int16_t m_pollTimer = 0;
    int16_t m_hoverTimer = 0;
};

// The view the mouse entered last (null at start and after it is destroyed).
extern CTWView* g_HotMediaView;

// A picture strip cut into cells of the view's size with one-pixel gaps, side by side
// or stacked; m_cell chooses the cell drawn (a button with states).
class CTWStripView : public CTWView {
public:
    explicit CTWStripView(BOOL stacked = FALSE) : m_stacked(stacked ? 1 : 0) {}
    int GetCell() const { return m_cell; }

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    int32_t m_stacked;
};

// A progress bar over a picture of two rows, the empty row at the origin and the full
// row one pixel below it; m_cell is the value 0..1000. A click sets the value and sends
// UN_SLIDER_CHANGED with it.
class CTWSliderView : public CTWView {
public:
    int GetValue() const { return m_cell; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

// The UN_SLIDER_CHANGED notification: the header and the new value.
struct NMSLIDERVALUE {
    NMHDR hdr;
    int32_t value;
};

// A picture or movie paired with a sound: both play, stop, seek and loop together; the
// view plays while the sound plays, else while the item plays.
class CTWDualView : public CTWView {
public:
    ~CTWDualView() override;
    void ReleaseItem() override;
    BOOL Play() override;
    void Stop() override;
    void Seek(int ms) override;
    int GetLength() override;
    BOOL IsPlaying() override;
    void SetLoop(BOOL loop) override;
    // Takes a reference on the new second item (null allowed) and releases the old one.
    void SetSecondItem(MediaItem* item);
    MediaItem* GetSecondItem() const { return m_second; }

protected:
    MediaItem* m_second = nullptr;
};
