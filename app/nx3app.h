// The application object: start-up, the idle-driven animation, opening settings files
// and shutdown.
#pragma once
#include "mediaobjects/texttable.h"
#include "document/skyscene.h"
#include <cstdint>

class T_Sky;
class CSplashWnd;

// File commands of the application.
#define ID_FILE_OPEN_SETTINGS 57601
#define ID_FILE_OPEN_DEFAULT_SETTINGS 33022
#define ID_FILE_REVERT 33023
#define ID_HELP_CURSOR_BUTTON 37893

class CNX3App : public CSkyApp {
public:
    CNX3App();
    ~CNX3App() override;

    BOOL InitInstance() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnIdle(LONG lCount) override;
    // True while an idle pass has work: a running activity of the document (time,
    // direction, position, distance, roll, zoom), a timed motion or sound wait, a
    // running command block, or a frame resize to serve. The message loop runs idle
    // passes beyond the class library's own only while this holds.
    bool WantsIdlePasses();
    int ExitInstance() override;
    CDocument* OpenDocumentFile(LPCSTR lpszFileName) override;

    void RelayoutAfterOpen();
    int16_t InitDataPaths();
    static int16_t LoadPlanetaryTables();
    void SetProgramLocale();
    // Takes the splash window down (the main frame's creation does it).
    void DestroySplash();
    // The name of the settings file opened when the command line names none.
    CString DefaultSettingsPath() const;

    // Start-up probes that tests may replace.
    virtual int ScreenBitsPerPixel();
    virtual DWORD ProgramFileName(char* buffer, DWORD size);

    CString m_lastFilePath;
    // The scene start-up made (deleted at shutdown); a scene made later by the view
    // outlives the application object.
    T_Sky* m_pOwnSky = nullptr;
    CFrameWnd* m_pSplashOwner = nullptr;
    TextTable* m_pToolTipTable = nullptr;
    int32_t m_showTooltips = 1;
    char m_programFolder[255] = {0};
    char m_cdFolder[255] = {0};
    HMODULE m_hLocDll = nullptr;

    afx_msg void OnOpenSettings();
    afx_msg void OnOpenDefaultSettings();
    afx_msg void OnRevert();

protected:
    DECLARE_MESSAGE_MAP()
};

CNX3App* GetNX3App();

// The sky graphics step of start-up: the sprite sets from the data folders, the
// 5-6-5 to palette table from the program's palette and the tables the raster and
// sprite drawers use; 1.
int StartSkyGraphics();

// The ephemeris library's callbacks.
int OpenPlanetDataFile(const char* name, int mode);
void PlanetErrorHandler(int a, int b);

// The command language's motion and block steps (nonzero: a step was made).
struct IdleSteps {
    int (*tickMotion)();
    int (*stepBlock)();
};
extern IdleSteps g_IdleSteps;
