// The sky view as the windows and the document reach it. The view itself (CNX3View) is the
// shell's (app/); what the control panels, the information windows, the reports and the
// movie recorder ask of it is declared here, below them, and the view implements it. A
// window finds the sky view among the document/view framework's views with SkyViewOf().
#pragma once
#include "document/skyscene.h"
#include "framework/objectref.h"
#include "platform/doc_dialog.h"
#include "platform/vfw.h"
#include "sky/skylayer.h"
#include <string>
#include <vector>

class CNX3Doc;
class DibSurface;
class PanelColumnWnd;
class T_Sky;
struct InfoLineOptions;

#define UM_RECORDING_ENDED 0x62B  // the movie recorder closed
// The commands of the pick list: entry i of the last click's objects opens its information
// window (the main frame's command).
#define ID_PICKED_OBJECT_FIRST 2000
constexpr int kMaxPickMenuItems = 50;

class SkyViewLink {
public:
    virtual ~SkyViewLink() = default;

    // The view's own window: the parent of the docked panel columns, the window the
    // recorder places itself by and tells when it closes.
    virtual CWnd* GetViewWnd() = 0;
    virtual CNX3Doc* GetDocument() const = 0;
    // The borderless child window that shows the sky, and the off-screen image every
    // frame is rendered into (and shown from).
    virtual CWnd* GetSkyWnd() = 0;
    virtual DibSurface& GetSurface() = 0;

    // The objects of the last click, in the order its menu lists them.
    virtual const ObjectRefArray& GetPickedObjects() const = 0;
    virtual void ClearPickedObjects() = 0;
    virtual void AddPickedObject(const ObjectRef& object) = 0;
    // The bodies drawn in the last frame, with their places in the sky window.
    virtual const SkyItemArray& GetHitList() const = 0;

    // The marker on the object the open information window shows.
    virtual void DrawInfoObjectMarker() = 0;
    virtual void EraseInfoObjectMarker() = 0;

    // The recorder's capture rectangle moved: the old outline erased from the image, the
    // new one drawn.
    virtual void DrawCaptureFrame() = 0;
    // The field of view across a rectangle of the sky window.
    virtual void FormatFieldOfView(CString& out, const RECT& area) = 0;

    // The panel columns docked at the left and right of the sky (null: none there).
    virtual void SetLeftPanelColumn(PanelColumnWnd* column) = 0;
    virtual void SetRightPanelColumn(PanelColumnWnd* column) = 0;
    // Places the sky window and the docked columns again for the view's client area.
    virtual void LayOutAgain() = 0;
};

// The sky view behind a view of the framework; null when the view is another kind (or null).
inline SkyViewLink* SkyViewOf(CView* view)
{
    return dynamic_cast<SkyViewLink*>(view);
}

// The movie recorder the view opens (Tools, Movie Recorder): a modeless dialog over the
// view that records a rectangle of the sky into a movie file. The view calls its hooks
// after painting and after every rendered frame; the recorder posts UM_RECORDING_ENDED
// to the view when its window is gone, and the view then deletes it.
class CViewRecorder : public CDialog {
public:
    using CDialog::CDialog;
    virtual void SetInfoOptions(InfoLineOptions* options) = 0;
    // Sets the recorder up on the view's image with the first capture rectangle; FALSE
    // when the user cancelled or something failed (the view drops the recorder then).
    virtual BOOL CreateRecorder(const RECT& rect, SkyViewLink* view, DibSurface* surface) = 0;
    // After the view's image has reached the sky window.
    virtual void OnViewPaint(CWnd* skyWnd) = 0;
    // At the end of every view update.
    virtual void OnViewFrame() = 0;
    virtual void EraseCaptureFrame(CDC* windowDC, CDC* imageDC) = 0;
    virtual void DrawCaptureFrame(CWnd* skyWnd) = 0;
    // Sent back in UM_RECORDING_ENDED's lParam, so that the view closes only this one.
    LPARAM m_closeToken = 0;
};
// The compressor options of the movies recorded while the program runs (the view sets
// the defaults when it is made).
extern AVICOMPRESSOPTIONS g_AviCompressOptions;

// One entry of a popup menu the view shows: a command and its text (0: separator),
// and whether it is enabled; a submenu's entries follow it at depth + 1.
struct ViewMenuItem {
    UINT id;
    std::string text;
    int depth = 0;
    bool enabled = true;
};
// The services of the view that other subsystems provide; the defaults for the menu, the
// clipboard, the keyboard and the clock are in document/skyviewlink.cpp.
struct ViewServices {
    // Made by the media subsystem at start; null while there is no recorder to open.
    CViewRecorder* (*newMovieRecorder)();
    void (*registerCaptureGripClass)();
    // Shows a popup menu at a screen point and returns the chosen command (0 none).
    // The platform's popup menus serve it; tests replace it.
    UINT (*trackViewMenu)(const std::vector<ViewMenuItem>& items, CPoint screenPoint, CWnd* owner);
    // The clipboard of the copy command: takes the bitmap (the clipboard owns it).
    BOOL (*putClipboardBitmap)(HBITMAP bitmap);
    // Whether Alt is held (the rubber band's zoom out; mouse messages carry no Alt flag).
    // The keyboard state by default; tests replace it. Null: never.
    BOOL (*altDown)();
    // Seconds of the current UTC day (the clock of time activity 6); tests replace it.
    int32_t (*clockSeconds)();
};
extern ViewServices g_ViewServices;
