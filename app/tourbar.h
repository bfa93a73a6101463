// The tour player bar: the picture tabs of the macro recorder and guided-tour window
// (record or rewind, previous when shown, stop, next, play; 19 x 19 cells of bitmap 769,
// the control kit's CBitmapTab) with the 55 ms timer of automatic play; and the picture
// that LOAD PICT lays over the sky.
#pragma once
#include "framework/dibfile.h"
#include "framework/picture.h"
#include "panels/bitmaptab.h"
#include "platform/afx.h"
#include <cstdint>

class RasterSurface;

// Player commands the bar sends its parent as UM_POPUP_LIST_RESULT (WPARAM 0,
// LPARAM the code).
#define UM_POPUP_LIST_RESULT 0x5F4
enum PlayerCode : int {
    kPlayerStop = 10, kPlayerPlay = 11, kPlayerNext = 12, kPlayerPrevious = 13, kPlayerRecord = 14,
    kPlayerRewind = 15,
};
constexpr UINT kTourBarBitmap = 769;
constexpr UINT kAutoPlayTimer = 20;
constexpr UINT kAutoPlayPeriodMs = 55;

class CTourPlayerBar : public CWnd {
public:
    CTourPlayerBar();
    ~CTourPlayerBar() override;
    void SetRecorderMode(int on) { m_recorderMode = on; }
    void SetPreviousButton(int on) { m_hasPrevious = on; }
    BOOL CreateBar(CWnd* parent, const RECT& rect, UINT id);
    // A frame is about to play / has finished.
    void SetFrame(int32_t count, int32_t current);
    void FrameDone();
    // The tab of a command code (null when the mode has none).
    CBitmapTab* Tab(int code);
    int32_t GetCurrentFrame() const { return m_curFrame; }
    int32_t GetFrameCount() const { return m_frameCount; }
    // Stops automatic play (timer killed); the Close of the tour window uses it.
    void StopAutoPlay();
    // One tick of automatic play (what timer 20 does).
    void AutoPlayTick();

    CBitmap* m_pBitmap = nullptr;
    DibFile m_dibFile;
    int32_t m_recorderMode = 0;
    int32_t m_hasPrevious = 0;
    CBitmapTab m_playTab, m_stopTab, m_nextTab, m_previousTab, m_recordTab, m_rewindTab;
    int32_t m_curFrame = 0;
    int32_t m_frameCount = 0;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT id);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg LRESULT OnSysColorChangeMsg(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void Send(int code);
    void DisableRewind(bool alsoPrevious = true);
    void DeselectOthers(CBitmapTab* keep);
    void StopCommentary();
    void OnStopTab();
    void OnPlayTab();
    void OnNextTab();
    void OnPreviousTab();
    void OnRecordTab();
    void OnRewindTab();
};

// ---- The picture laid over the sky by LOAD PICT -----------------------------------

extern PicImage g_LoadedPicture;
extern int32_t g_PictX, g_PictY;
extern int16_t g_PictPlaced;

// LOAD PICT: the resolved file and the place given (hasX: an x word was given; a
// missing y counts as 0). A file that cannot be opened keeps the old picture.
void LoadTourPicture(const char* file, int hasX, int32_t x, int32_t y);
// Draws the picture onto the sky surface (top-left at the given place, else centred)
// through the sky ramp; 0 when there is nothing to draw.
int DrawLoadedPicture(RasterSurface* surface);
void FreeLoadedPicture();
