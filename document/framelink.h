// How the windows and the document reach the program's main frame: the commands and
// messages they send it, and FrameLink, the part of the frame they use (its palette and
// panels, the sky area, help mode, the windows it keeps track of, the Home window's state,
// the busy indicator, tours). The frame in app/ implements it; nothing below the shell
// needs the frame's own class.
#pragma once
#include "platform/afxwin.h"
#include <cstdint>

class CMainStatusBar;
class CNX3Doc;
class CObjectInfoDialog;
class PanelManager;
class PanelLink;
struct ReportObjectRecord;
struct ViewingState;

// Commands of the main menu (menu 128) that the frame handles.
enum MainFrameCommand : UINT {
    ID_BROWSE_URL = 1128, ID_RUN_TIMER = 1129, ID_STOP_TIMER = 1130,
    ID_SURFACE_FEATURE_FIRST = 2138,  // 2138-2145
    ID_ESCAPE = 32285, ID_FULL_SCREEN = 32772, ID_FILE_OPEN_MOVIE_TOUR = 32773,
    ID_CHOOSE_LOCATION = 32780, ID_LOCK_AIM = 32785, ID_TRACK_SKY = 32786, ID_INFO_DICTIONARY = 32791,
    ID_INFO_PHOTO_GALLERY = 32792, ID_INFO_TOURS = 32796, ID_EVENTS_CONJUNCTIONS = 32798,
    ID_EVENTS_ECLIPSES = 32799, ID_DISPLAY_FILTER_BOX = 32819, ID_HELP_MANUAL = 32833,
    ID_DISPLAY_PLANETS = 32869, ID_DISPLAY_MOONS = 32870, ID_DISPLAY_ASTEROIDS = 32871,
    ID_DISPLAY_COMETS = 32872, ID_DISPLAY_SPACECRAFT = 32873, ID_DISPLAY_STARS = 32875,
    ID_DISPLAY_DEEP_SKY = 32876, ID_DISPLAY_CONSTELLATIONS = 32877, ID_DISPLAY_GUIDES = 32878,
    ID_RETURN_HOME = 32884, ID_ROLL_LOCK = 32903, ID_TOOLS_USER_OBJECTS = 32913, ID_INFO_FIND = 32914,
    ID_INFO_RECORD_BREAKERS = 32917, ID_EVENTS_EPHEMERIDES = 32918, ID_EVENTS_REPORTS = 32919,
    ID_HELP_BALLOON = 32931, ID_FILE_PREFERENCES = 32943, ID_INFO_NEWS = 32944,
    ID_LECTURE_FIRST = 32980,  // 32980-32989
    ID_WINDOW_HOME = 32998, ID_DISPLAY_NATURAL_SKY = 33020, ID_DISPLAY_MILKY_WAY = 33021,
    ID_START_FROM_SETTING = 33025, ID_TOOLS_OBJECTS_FROM_FILE = 33170, ID_INFO_SKY_DIARY = 33174,
    ID_MACRO_RECORDER = 33195, ID_AIM_LOCK_BUTTON = 37804, ID_TIMER_ITEM = 37957, ID_FOLLOW_SYSTEM_TIME = 37978,
    ID_HELP_CURSOR = 37893, ID_CHOOSE_CONTROL_FIRST = 38094,  // 38094-38099
    ID_EDIT_UNDO_CMD = 57643, ID_EDIT_REDO_CMD = 57644,
    ID_STATUS_BAR = 59393, ID_CURSOR_PANE = 114,
};

// Window messages of the program.
#define UM_OPEN_TOUR 0x467
#define UM_INTEGRATION_TERMINATED 0xBD0

class FrameLink {
public:
    // The frame's window: the owner of the dialogs, where commands and messages go.
    virtual CFrameWnd* FrameWindow() = 0;

    virtual CPalette* GetPalette() const = 0;
    virtual PanelManager* GetPanelManager() const = 0;
    // The same manager as the document calls it (null: none).
    virtual PanelLink* GetPanelLink() const = 0;
    virtual BOOL IsPanelManagerReady() const = 0;
    // The control panels take the palette again (nothing without panels).
    virtual void RealizePanelPalette() = 0;
    virtual CMainStatusBar* GetStatusBar() const = 0;
    // The sky view's rectangle on the screen (the client area's when there is no view):
    // where the floating panels and the Home window open, below the menu bar.
    virtual CRect GetSkyArea() = 0;
    // A remembered top-left corner of a floating window inside the sky area, or `fallback`.
    virtual CPoint PlaceInSkyArea(CPoint corner, CPoint fallback) = 0;

    // Help mode (1: the next click explains what it lands on) and the cursors it swaps.
    virtual int16_t HelpMode() const = 0;
    virtual void SetHelpMode(int16_t mode) = 0;
    virtual HCURSOR HelpCursor() const = 0;
    virtual HCURSOR ArrowCursor() const = 0;

    // The busy indicator of the status bar and the time activity it shows.
    virtual void AdvanceBusyIndicator() = 0;
    virtual void UpdateBusyIndicator(const ViewingState& state) = 0;
    virtual void SetTimeActivityIndicator(int activity) = 0;

    // The modeless windows the frame keeps track of: each sets itself when it opens and
    // clears itself (when it is still the one set) as it goes.
    virtual CWnd* SkyDiary() const = 0;
    virtual void SetSkyDiary(CWnd* window) = 0;
    virtual CWnd* FiltersSheet() const = 0;
    virtual void SetFiltersSheet(CWnd* window) = 0;
    virtual CWnd* Lecture() const = 0;
    virtual void SetLecture(CWnd* window) = 0;
    virtual CWnd* RecorderWindow() const = 0;
    virtual void SetRecorderWindow(CWnd* window) = 0;
    virtual CObjectInfoDialog* ObjectInfoDialog() const = 0;
    virtual void SetObjectInfoDialog(CObjectInfoDialog* dialog) = 0;
    virtual CWnd* HomeFrame() const = 0;
    virtual void SetHomeFrame(CWnd* window) = 0;

    // The Home window: whether it is shown, its page, its last rectangle, and whether the
    // frame closes it (0 once it closed by itself).
    virtual BOOL IsHomeShown() const = 0;
    virtual int32_t& HomePage() = 0;
    virtual CRect HomeRect() const = 0;
    virtual void SetHomeRect(const CRect& rect) = 0;
    virtual void SetHomeCloseByFrame(int32_t byFrame) = 0;

    // The page the filter box opens on; the page the user-objects dialog remembers.
    virtual int16_t FilterPage() const = 0;
    virtual void SetFilterPage(int16_t page) = 0;
    virtual int32_t& UserObjectsPage() = 0;
    // Whether a popup list is open over the frame.
    virtual void SetPopupListOpen(int32_t open) = 0;
    // The address the frame's browser command shows.
    virtual CString& BrowserURL() = 0;
    // The page the hypertext windows generated; the frame deletes exactly this file
    // when it goes.
    virtual void SetGeneratedPage(LPCSTR path) = 0;

    // Guided tours: whether one plays, and opening one with its parameter text;
    // fromFileDialog: the tour's file field was chosen by the user in a file dialog and
    // may name any file.
    virtual BOOL IsTourMode() const = 0;
    virtual void SetTourMode(int flag, LPCSTR name) = 0;
    virtual void OpenTour(LPCSTR tourParameters, bool fromFileDialog) = 0;

    // The object the information command acts on when no object is picked.
    virtual void SetPendingObject(int32_t type, int32_t id) = 0;
    // Commands 2000-2049: opens the information of the picked object (or of the pending
    // object) in place of any information dialog that is open.
    virtual void OnObjectInfo(UINT id) = 0;
    virtual ReportObjectRecord FillReportRecord(CNX3Doc* doc, int32_t type, int32_t id) = 0;

protected:
    ~FrameLink() = default;
};

// The frame's window, or null without a frame.
inline CFrameWnd* FrameWindowOf(FrameLink* frame) { return frame ? frame->FrameWindow() : nullptr; }

// The main window's FrameLink; null when there is no main window or it is not the frame.
FrameLink* MainFrameLink();
