// The application object.
#include "document/profilenumbers.h"
#include "sky/smallbody_integration.h"
#include "framework/integrationstep.h"
#include "platform/core_profile.h"
#include "platform/core_profilebatch.h"
#include "app/nx3app.h"
#include "document/skyhooks.h"
#include "app/mainfrm.h"
#include "document/frameservices.h"
#include "document/mediapaths.h"
#include "document/nx3doc.h"
#include "app/nx3view.h"
#include "document/preferences.h"
#include "app/splash.h"
#include "document/startupservices.h"
#include "app/startup_wiring.h"
#include "ephemeris/kosmil32.h"
#include "framework/fw.h"
#include "framework/raster.h"
#include "framework/skyutil.h"
#include "framework/sprite.h"
#include "sky/colourramps.h"
#include "sky/sky.h"
#include "sky/skylayer.h"
#include "platform/doc_filedialog.h"
#include "platform/doc_instance.h"
#ifndef WM_NCLBUTTONDOWN
#define WM_NCLBUTTONDOWN 0x00A1
#endif
#include "document/command.h"
#include "res/resids.h"
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>

// The command language's idle steps: the running motion, then the running block.
static int TickMotionStep() { return TickMotion(); }
static int StepBlockStep() { return StepBlock(); }
IdleSteps g_IdleSteps = {.tickMotion = TickMotionStep, .stepBlock = StepBlockStep};

int StartSkyGraphics()
{
    InitSkyGraphics(ResolveMediaPath);
    // The 5-6-5 to palette table follows the program's palette (RCDATA 1: 256 RGB
    // triples); without the resource the table stays zero (every colour index 0).
    HMODULE module = GetModuleHandle(nullptr);
    if (HRSRC info = FindResource(module, MAKEINTRESOURCE(1), RT_RCDATA)) {
        const DWORD size = SizeofResource(module, info);
        HGLOBAL data = LoadResource(module, info);
        const BYTE* pal = data ? static_cast<const BYTE*>(LockResource(data)) : nullptr;
        if (pal && size >= 768) {
            COLORREF colours[256];
            for (int i = 0; i < 256; ++i)
                colours[i] = RGB(pal[3 * i], pal[3 * i + 1], pal[3 * i + 2]);
            BuildPaletteIndexTableFromColours(colours, 256);
        }
    }
    SetRasterPaletteTable(g_PaletteIndexTable);
    SetSpriteBrightnessTable(g_PaletteBrightness);
    return 1;
}

// The real sky graphics unless a test has put its own in place.
[[maybe_unused]] static const bool s_skyGraphicsWired = (g_StartUpServices.initSkyGraphics = StartSkyGraphics, true);

CNX3App* GetNX3App()
{
    return dynamic_cast<CNX3App*>(AfxGetApp());
}

BEGIN_MESSAGE_MAP(CNX3App, CSkyApp)
    ON_COMMAND(ID_FILE_OPEN_SETTINGS, OnOpenSettings)
    ON_COMMAND(ID_FILE_OPEN_DEFAULT_SETTINGS, OnOpenDefaultSettings)
    ON_COMMAND(ID_FILE_REVERT, OnRevert)
END_MESSAGE_MAP()

namespace {

// Says the settings files whose save failed as the program closed: the keys the windows and
// the panels write as they go and the program's own, held and saved together, are lost. By
// then the main window is gone (the panels save theirs as it goes), so the box stands by
// itself on the screen, where the user who closed the program sees it, and the run ends when
// it is answered.
void SayUnsavedSettings()
{
    const std::vector<NXProfileUnsaved> unsaved = NXTakeUnsavedProfiles();
    if (unsaved.empty())
        return;
    CString text;
    for (const NXProfileUnsaved& u : unsaved) {
        if (!text.IsEmpty())
            text += "\n\n";
        text += CString("Cannot save the settings file ") + u.path.c_str() + ":\n" + std::strerror(u.error) + ".";
        struct stat st;
        if (::stat(u.path.c_str(), &st) == 0)
            text += "\nThe file there was left as it was.";
    }
    text += "\n\nThe settings saved as the program closes (window places, the panels' layout, tooltips on "
            "or off) were not saved and are not there for the next run.";
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void ShowString(UINT id)
{
    CString text;
    text.LoadString(id);
    AfxMessageBox(text, MB_OK);
}

CMainFrame* MainFrame()
{
    return dynamic_cast<CMainFrame*>(AfxGetMainWnd());
}

CNX3Doc* ActiveDocument()
{
    return dynamic_cast<CNX3Doc*>(NXGetActiveDocument());
}

CNX3View* ActiveView()
{
    CMainFrame* f = MainFrame();
    return f ? dynamic_cast<CNX3View*>(f->GetActiveView()) : nullptr;
}

// Brings the running copy to the front when a second copy starts: its main window once it
// is shown, else the window it shows meanwhile (the logo, the start screen, a message).
void ActivateShownWindow()
{
    CWnd* main = AfxGetMainWnd();
    NXBringShownWindowForward(main ? main->GetSafeHwnd() : nullptr);
}

// True while the program shows a window (minimised counts): only then does a later start
// hand over to this copy. A copy that shows none would swallow the start: the later start
// then shows a program of its own.
bool ProgramWindowShown() { return NXShowsAnyWindow(); }

}  // namespace

CNX3App::CNX3App() : CSkyApp("Nimbolux 3")
{
    InstallShellHooks();
}

CNX3App::~CNX3App() = default;

int CNX3App::ScreenBitsPerPixel()
{
    CWindowDC dc(nullptr);
    return dc.GetDeviceCaps(BITSPIXEL);
}

DWORD CNX3App::ProgramFileName(char* buffer, DWORD size)
{
    return GetModuleFileName(nullptr, buffer, size);
}

int16_t CNX3App::InitDataPaths()
{
    char module[512];
    const DWORD got = ProgramFileName(module, sizeof module);
    if (got == 0 || got >= sizeof module ||
        !InitDataFolders(module, m_programFolder, m_cdFolder, sizeof m_programFolder)) {
        ShowString(IDS_ERROR_INIT_PATH);
        return 0;
    }
    SetCDFolder(m_cdFolder, std::strlen(m_cdFolder));
    return 1;
}

void CNX3App::SetProgramLocale()
{
    CString language;
    language.LoadString(IDS_LANGUAGE);
    language.MakeLower();
    // The resources name a language; the C library knows locales by their codes.
    std::string name = (LPCSTR)language;
    if (name == "english")
        name = "C.UTF-8";
    if (!std::setlocale(LC_ALL, name.c_str()))
        std::setlocale(LC_ALL, "C.UTF-8");
    // Numbers always use the decimal point.
    std::setlocale(LC_NUMERIC, "C");
}

int OpenPlanetDataFile(const char* name, int mode)
{
    const char* path = ResolveMediaPath(name);
    return path[0] ? _lopen(path, mode) : -1;
}

void PlanetErrorHandler(int, int)
{
    ShowString(IDS_ERROR);
}

int16_t CNX3App::LoadPlanetaryTables()
{
    if (g_StartUpServices.loadPlanetaryTablesOverride) {
        if (g_StartUpServices.loadPlanetaryTablesOverride())
            return 1;
        PlanetShuts();
        return 999;
    }
    load_polynomials_header(0);
    load_polynomials_header(1);
    if (!load_coefficients() || !load_ET_UT() || !load_planet_globals() || !load_GalSatcoefficients()) {
        PlanetShuts();
        return 999;
    }
    AllocGalSatCoefficients();
    if (!load_MarSatcoefficients()) {
        PlanetShuts();
        return 999;
    }
    AllocMarSatCoefficients();
    return 1;
}

void CNX3App::DestroySplash()
{
    if (m_pSplashOwner) {
        if (m_pSplashOwner->GetSafeHwnd())
            m_pSplashOwner->DestroyWindow();  // takes the splash window with it
        m_pSplashOwner = nullptr;
    }
}

CString CNX3App::DefaultSettingsPath() const
{
    // The user's own default settings first, then the current folder, then the program
    // folder, then the CD folder.
    const std::string own = UserDefaultSettingsPath();
    struct stat st;
    if (::stat(own.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return CString(own.c_str());
    if (GetFileAttributes("Default.NX3") != INVALID_FILE_ATTRIBUTES)
        return CString(NXResolvePath("Default.NX3").c_str());
    return CString(ResolveMediaPath("Default.NX3"));
}

BOOL CNX3App::InitInstance()
{
    // 1. Colour depth.
    const int bits = ScreenBitsPerPixel();
    if (bits < 8) {
        ShowString(IDS_NEEDS_256_COLORS);
        return FALSE;
    }
    if (bits > 8 && !g_StartUpServices.quickTimeStart()) {
        ShowString(IDS_MOVIE_LIBRARY_MISSING);
        return FALSE;
    }
    // Idle passes run while something animates on them; otherwise the program waits
    // for the next event.
    NXSetIdleWanted([] {
        CNX3App* app = GetNX3App();
        return !app || app->WantsIdlePasses();
    });
    // 2. One running copy per user: a later start brings the first to the front, when the
    // first shows a window, and ends with code 0. Until this start is over, later starts wait
    // for this copy (it takes their request as soon as it shows a window) instead of starting
    // beside it. A start whose running copy did not answer within the wait has said so and
    // ends with code 1.
    switch (NXLookForRunningInstance(g_MainWndClassName)) {
    case NXRunningCopy::TookRequest:
        m_msgCur.wParam = 0;
        return FALSE;
    case NXRunningCopy::NoAnswer:
        m_msgCur.wParam = 1;
        return FALSE;
    case NXRunningCopy::None:
        break;
    }
    NXListenForInstances(g_MainWndClassName, ActivateShownWindow, ProgramWindowShown);
    // 3. Localised resources.
    m_hLocDll = LoadLibrary("loc.dll");
    if (m_hLocDll)
        AfxSetResourceHandle(m_hLocDll);
    // 4. Data folders.
    if (!InitDataPaths())
        return FALSE;
    SetProgramFolder(m_programFolder, std::strlen(m_programFolder));
    // The framework's file services find media and open documents under the same
    // folders.
    FW_SetMediaResolver(ResolveMediaPath);
    {
        const char* roots[2] = {m_programFolder, m_cdFolder};
        FW_SetDataRoots(roots, m_cdFolder[0] ? 2 : 1);
    }
    // 5. Tooltips.
    m_showTooltips = int(ProfileKeyNumber("ShowTooltips", 1, 0, 1));
    // 6. Tooltip table: a missing table only means no tooltips and no help pages.
    m_pToolTipTable = new TextTable;
    m_pToolTipTable->SetPath(ResolveMediaPath(":MEDIA:ToolTips.txt"));
    m_pToolTipTable->Load();
    g_pToolTipTable = m_pToolTipTable;
    // 7.
    SetProgramLocale();
    // 8. Splash window.
    auto* splash = new CSplashWnd;
    if (splash->Create()) {
        ::SetWindowPos(splash->GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        splash->UpdateWindow();
        splash->SetActiveWindow();
    } else {
        delete splash;
    }
    // 9. Ephemeris library.
    SetCheckOnHDProc(OpenPlanetDataFile);
    SetErrorHandlerProc(PlanetErrorHandler);
    if (LoadPlanetaryTables() == 999) {
        ShowString(IDS_PLANET_DATA_NOT_LOADED);
        return FALSE;
    }
    // 10, 11. Sky graphics and the Kepler table.
    g_StartUpServices.initSkyGraphics();
    if (!g_StartUpServices.loadKeplerTable()) {
        ShowString(IDS_KEPLER_TABLE_NOT_LOADED);
        return FALSE;
    }
    // 12. The scene.
    delete m_pOwnSky;
    m_pOwnSky = m_pSky = new T_Sky;
    InstallSmallBodyIntegration();
    InstallSolarSystemNames(m_pSky);
    m_pSky->Init();
    InstallSceneHooks();
    WireWindows();
    // 13.
    Enable3dControls();
    // 14. Document template.
    AddDocTemplate(new CSingleDocTemplate(128, RUNTIME_CLASS(CNX3Doc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CNX3View)));
    EnableShellOpen();
    RegisterShellFileTypes(TRUE);
    // 15. Command line.
    CCommandLineInfo cmdInfo;
    if (s_arguments.empty()) {
        cmdInfo.m_nShellCommand = CCommandLineInfo::FileOpen;
        cmdInfo.m_strFileName = DefaultSettingsPath();
    }
    ParseCommandLine(cmdInfo);
    // A first file that cannot be read does not stop the program: it starts with the
    // built-in settings and says once which file it could not read.
    CNX3Doc::FirstOpen firstOpen;
    CNX3Doc::s_pFirstOpen = &firstOpen;
    const BOOL opened = ProcessShellCommand(cmdInfo);
    CNX3Doc::s_pFirstOpen = nullptr;
    if (!opened)
        return FALSE;
    if (firstOpen.m_builtIn) {
        if (auto* doc = dynamic_cast<CNX3Doc*>(NXGetActiveDocument())) {
            // The document names no file: a save asks where to write.
            doc->m_strPathName.Empty();
            if (auto* t = dynamic_cast<CSingleDocTemplate*>(GetFirstDocTemplate()))
                t->SetDefaultTitle(doc);
        }
        const CString name = cmdInfo.m_strFileName.IsEmpty() ? CString("Default.NX3") : cmdInfo.m_strFileName;
        CString text = CString("Nimbolux could not read ") + name +
                       " and starts with its built-in settings.";
        if (!firstOpen.m_message.IsEmpty())
            text += CString("\n\n") + firstOpen.m_message;
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
    // A settings file that is not read, or not saved, is said once, so that the user knows
    // why the home place and the start screen are back to their built-in values, or why
    // this run's settings will not be there next time.
    if (const NXProfileCheck ini = NXCheckProfileFile("TOLVAR.INI"); ini.state != NXProfileState::Usable) {
        const CString name = CString("The settings file ") + ini.path.c_str();
        const CString notRead = ": the preferences (home place, time zone, formats, start screen) take their "
                                "built-in values for this run, and the file is left as it is (settings changed "
                                "in this run are not saved).";
        CString text;
        switch (ini.state) {
        case NXProfileState::NotAFile:
            text = name + " is not a regular file (a folder, pipe or device) and was not read" + notRead;
            break;
        case NXProfileState::Unreadable:
            text = name + " could not be read (" + std::strerror(ini.error) + ")" + notRead;
            break;
        case NXProfileState::NotText:
            text = name + " is UTF-16 or UTF-32 text, which the program does not read, and was not read" + notRead;
            break;
        case NXProfileState::TooLarge:
            text = name + " is larger than 4 MB and was not read" + notRead;
            break;
        default:
            text = name + " is at the 4 MB a settings file may have: it was read, but settings changed in this "
                          "run that would take it past 4 MB are not saved, and the file is left as it was.";
            break;
        }
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
    // 16. Dropped files.
    if (m_pMainWnd)
        m_pMainWnd->DragAcceptFiles(TRUE);
    // 17. Panels.
    CMainFrame* frame = MainFrame();
    if (!frame || !frame->InitAfterCreate())
        return FALSE;
    // The view was sized before the panels existed; lay it out again now, so that its
    // surface is made and the first frame drawn even when maximising the frame did not
    // change its size.
    RelayoutAfterOpen();
    // Started: later starts hand over to this copy from now on.
    NXInstanceStarted();
    return TRUE;
}

bool CNX3App::WantsIdlePasses()
{
    if (CMainFrame* f = MainFrame())
        if (f->m_resizePending)
            return true;
    if (IsMotionActive() || IsBlockRunning() || SmallBodyIntegrationPending())
        return true;
    if (CNX3Doc* doc = ActiveDocument())
        return doc->GetTimeActivity() || doc->GetDirectionActivity() || doc->GetPositionActivity() ||
               doc->GetDistanceActivity() || doc->GetRollActivity() || doc->GetZoomActivity();
    return false;
}

BOOL CNX3App::OnIdle(LONG lCount)
{
    if (CMainFrame* f = MainFrame())
        f->ServePendingResize();
    if (CNX3View* v = ActiveView())
        v->AnimateStep(lCount);
    if (g_IdleSteps.tickMotion())
        return TRUE;
    if (g_IdleSteps.stepBlock())
        return TRUE;
    CDocWinApp::OnIdle(lCount);
    return TRUE;
}

BOOL CNX3App::PreTranslateMessage(MSG* pMsg)
{
    // The S key ends an orbit integration that goes on over several frames; it is heard
    // between them, and the next step of the integration stops it.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == 'S' && SmallBodyIntegrationPending()) {
        RequestIntegrationCancel();
        return TRUE;
    }
    CMainFrame* frame = MainFrame();
    if (!frame) {
        if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE)
            if (CWnd* active = CWnd::GetActiveWindow())
                active->SendMessage(WM_COMMAND, IDCANCEL);
        return FALSE;
    }
    if (frame->m_helpMode && (pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_NCLBUTTONDOWN)) {
        CWnd* target = CWnd::FromHandle(pMsg->hwnd);
        const int id = target ? target->GetDlgCtrlID() : 0;
        if (id != ID_HELP_CURSOR_BUTTON) {
            int variant = 0;
            bool known = true;
            if (id >= 38081 && id <= 38088) {
                CNX3Doc* doc = ActiveDocument();
                switch (doc ? doc->GetControlledQuantity() : -1) {
                case 0: variant = 10 * doc->GetPositionCoordSys(); break;
                case 1: variant = 1; break;
                case 2: variant = 10 * doc->GetDirectionCoordSys() + 2; break;
                case 3: variant = 3; break;
                case 4: variant = 4; break;
                case 5: variant = 5; break;
                default: known = false; break;
                }
            }
            char page[255] = {0};
            if (known)
                GetHelpTopicPath(id, page, variant);
            if (page[0]) {
                char url[520 + 8];
                std::snprintf(url, sizeof url, "%s", ResolveMediaPath(page));
                MakeFileUrl(url);
                frame->m_helpMode = 0;
                frame->m_browserURL = url;
                g_FrameServices.showBrowser(5, url);
                if (CNX3Doc* doc = ActiveDocument())
                    doc->Refresh(nullptr, 0, nullptr);
            }
            return TRUE;
        }
    }
    return CDocWinApp::PreTranslateMessage(pMsg);
}

int CNX3App::ExitInstance()
{
    int code = 0;
    {
        NXProfileBatch settingsWrittenOnce;
        // A block or motion still running (a tour's frame when the main window closes over
        // the player) ends here, and the interpreter's modes go back to their start: its
        // document and windows are going.
        ResetCommands();
        g_StartUpServices.quickTimeStop();
        char text[16];
        std::snprintf(text, sizeof text, "%d", m_showTooltips);
        WritePrivateProfileString("Nimbolux 3", "ShowTooltips", text, "TOLVAR.INI");
        if (m_pSky == m_pOwnSky)
            m_pSky = nullptr;
        InstallSolarSystemNames(nullptr);
        delete m_pOwnSky;
        m_pOwnSky = nullptr;
        if (g_pToolTipTable == m_pToolTipTable)
            g_pToolTipTable = nullptr;
        delete m_pToolTipTable;
        m_pToolTipTable = nullptr;
        PlanetShuts();
        if (m_hLocDll) {
            AfxSetResourceHandle(GetModuleHandle(nullptr));
            FreeLibrary(m_hLocDll);
            m_hLocDll = nullptr;
        }
        NXStopListening();
        NXSetIdleWanted(nullptr);
        code = CDocWinApp::ExitInstance();
    }
    // The keys are saved (or not) once the batch ends.
    SayUnsavedSettings();
    return code;
}

CDocument* CNX3App::OpenDocumentFile(LPCSTR lpszFileName)
{
    if (m_pMainWnd && !m_lastFilePath.IsEmpty() && lpszFileName &&
        strcasecmp(m_lastFilePath, lpszFileName) == 0)
        if (CNX3Doc* doc = ActiveDocument())
            doc->OnNewDocument();
    CDocument* doc = CDocWinApp::OpenDocumentFile(lpszFileName);
    if (doc)
        m_lastFilePath = doc->GetPathName();
    RelayoutAfterOpen();
    return doc;
}

void CNX3App::RelayoutAfterOpen()
{
    CMainFrame* frame = MainFrame();
    CNX3View* view = ActiveView();
    PanelManager* pm = frame ? frame->GetPanelManager() : nullptr;
    if (!frame || !view || !pm)
        return;
    pm->ShowColumns(0);
    if (!pm->BuildLayout())
        return;
    pm->UpdatePanels();
    CRect r;
    view->GetWindowRect(&r);
    view->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.Width(), r.Height()));
    pm->ShowColumns(1);
}

void CNX3App::OnOpenSettings()
{
    CNX3Doc* doc = ActiveDocument();
    if (doc) {
        if (!doc->SaveModified())
            return;
        if (doc->IsModified())
            doc->SetModifiedFlag(FALSE);
    }
    CString filter;
    filter.LoadString(IDS_DOCUMENT_FILE_FILTER);
    CFileDialog dlg(TRUE, nullptr, m_lastFilePath, OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter);
    CString folder = m_lastFilePath;
    const int slash = std::max(folder.ReverseFind('/'), folder.ReverseFind('\\'));
    folder = slash >= 0 ? folder.Left(slash + 1) : CString();
    dlg.m_ofn.lpstrInitialDir = folder;
    if (dlg.DoModal() != IDOK)
        return;
    OpenDocumentFile(dlg.GetPathName());
    // A previous-version file is offered for saving in the current format.
    if ((doc = ActiveDocument()) && uint16_t(doc->m_fileHeader[1]) == 0x200)
        doc->SetModifiedFlag(TRUE);
}

void CNX3App::OnOpenDefaultSettings()
{
    CNX3Doc* doc = ActiveDocument();
    if (doc) {
        CString title = doc->GetTitle();
        if (title.Find('.') < 0)
            title += ".nx3";
        if (strcasecmp(title, "Default.NX3") == 0)
            doc->OnNewDocument();
    }
    CDocWinApp::OpenDocumentFile(ResolveMediaPath("Default.NX3"));
    if ((doc = ActiveDocument()))
        m_lastFilePath = doc->GetPathName();
    RelayoutAfterOpen();
}

void CNX3App::OnRevert()
{
    CNX3Doc* doc = ActiveDocument();
    if (!doc)
        return;
    const CString path = doc->GetPathName();
    doc->OnNewDocument();
    CDocWinApp::OpenDocumentFile(path);
    if ((doc = ActiveDocument()))
        m_lastFilePath = doc->GetPathName();
    RelayoutAfterOpen();
}
