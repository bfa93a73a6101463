// The document: construction, settings files and the end of every change.
#include "document/nx3doc.h"
#include "document/framelink.h"
#include "document/panellink.h"
#include "document/command.h"
#include "document/defaultsettings.h"
#include "document/history.h"
#include "document/mediapaths.h"
#include "document/shellhooks.h"
#include "document/skyhooks.h"
#include "platform/core_home.h"
#include "platform/doc_filedialog.h"
#include "platform/winkernel.h"
#include "legend/printlegend.h"
#include "res/resids.h"
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

IMPLEMENT_DYNCREATE(CNX3Doc, CDocument)
BEGIN_MESSAGE_MAP(CNX3Doc, CDocument)
    ON_COMMAND(32840, OnIncreaseViewAngle)
    ON_COMMAND(32841, OnDecreaseViewAngle)
    ON_COMMAND(110, OnContinuousTransitions)
    ON_UPDATE_COMMAND_UI(110, OnUpdateContinuousTransitions)
    ON_COMMAND(107, OnNothing)
    ON_COMMAND(108, OnNothing)
    ON_COMMAND(109, OnNothing)
    ON_COMMAND(112, OnNothing)
    ON_COMMAND(113, OnNothing)
END_MESSAGE_MAP()

void CNX3Doc::OnIncreaseViewAngle()
{
    MoveZoomUp();
    Refresh(nullptr, 0, nullptr);
}

void CNX3Doc::OnDecreaseViewAngle()
{
    MoveZoomDown();
    Refresh(nullptr, 0, nullptr);
}

void CNX3Doc::OnContinuousTransitions() { m_continuousTransitions = m_continuousTransitions ? 0 : 1; }

void CNX3Doc::OnUpdateContinuousTransitions(CCmdUI* pCmdUI)
{
    if (pCmdUI)
        pCmdUI->SetCheck(m_continuousTransitions ? 1 : 0);
}

namespace {

FrameLink* MainFrame()
{
    return MainFrameLink();
}

// Shows a message box with the given caption, owned by the main window.
void ShowBox(LPCSTR text, LPCSTR caption, UINT type)
{
    CWnd* main = AfxGetMainWnd();
    ::MessageBox(main ? main->GetSafeHwnd() : nullptr, text, caption, type);
}

// True when the file does not exist, is empty, or starts with a settings file's mark.
bool IsSettingsFileOrAbsent(LPCSTR path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone))
        return true;
    uint8_t head[kSettingsHeaderSize];
    UINT got = 0;
    try {
        got = file.Read(head, sizeof head);
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    if (got == 0)
        return true;
    SettingsHeader h;
    return ReadSettingsHeader(head, got, h) && h.m_magic == kSettingsMagic;
}

// True when an existing file may not be written by its mode: a file the user made
// read-only (0444) keeps its contents even where the replacing rename would be allowed.
bool IsReadOnlyFile(LPCSTR path)
{
    const std::string local = NXResolvePath(path);
    struct stat st;
    if (::stat(local.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(local.c_str(), W_OK) != 0;
}

std::string BaseNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// True when the file (existing or not) lies below the folder, as written or with links
// followed: a folder reached through a link is still that folder. The folder itself is not
// below it.
bool LiesInside(const char* path, const char* folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path absolute = fs::absolute(NXResolvePath(path), ec);
    if (ec)
        return false;
    const fs::path files[2] = {absolute.lexically_normal(), fs::weakly_canonical(absolute, ec)};
    if (ec)
        return false;
    const fs::path folderPath = fs::absolute(folder, ec);
    if (ec)
        return false;
    const fs::path bases[2] = {folderPath.lexically_normal(), fs::weakly_canonical(folderPath, ec)};
    if (ec)
        return false;
    for (int k = 0; k < 4; ++k) {
        const fs::path& base = bases[k / 2];
        const fs::path& file = files[k % 2];
        if (base.empty())
            continue;
        auto b = base.begin(), f = file.begin();
        for (; b != base.end() && f != file.end() && *b == *f; ++b, ++f) {
        }
        // A trailing separator of the folder gives an empty last element.
        if (b != base.end() && b->empty() && std::next(b) == base.end())
            b = base.end();
        if (b == base.end() && f != file.end())
            return true;
    }
    return false;
}

// Where a save starts when the user's own folders go with the run (a user with no home):
// the current folder, else the one the program was started from ($PWD), the first that the
// user may write, that outlives the run and that is not the data tree's; else the root,
// from where the user chooses.
std::string FolderOutlivingTheRun(const std::string& name)
{
    std::vector<std::string> folders;
    std::error_code ec;
    const std::filesystem::path current = std::filesystem::current_path(ec);
    if (!ec)
        folders.push_back(current.string());
    if (const char* started = std::getenv("PWD"); started && *started == '/')
        folders.push_back(started);
    for (const std::string& folder : folders) {
        if (!std::filesystem::is_directory(folder, ec) || ::access(folder.c_str(), W_OK) != 0)
            continue;
        const std::string file = folder + "/" + name;
        if (!IsKeptForTheRunOnly(file.c_str()) && !IsInsideDataTree(file.c_str()))
            return folder;
    }
    return "/";
}

// Asks for the name to save under; empty when the user cancels. The dialog opens in
// the folder of the document's own file when that is the user's, else in the user's
// settings folder; where that folder goes with the run, in one that outlives it.
CString AskSaveName(const CString& current, const CString& title)
{
    std::string folder = NXConfigFolder();
    if (!current.IsEmpty() && !IsInsideDataTree(current)) {
        const std::string local = NXResolvePath(current);
        const size_t slash = local.find_last_of('/');
        if (slash != std::string::npos)
            folder = local.substr(0, slash);
    }
    const std::string suggested = BaseNameOf(std::string(title.IsEmpty() ? CString("Untitled.nx3") : title));
    if (IsKeptForTheRunOnly((folder + "/" + suggested).c_str())) {
        folder = FolderOutlivingTheRun(suggested);
    } else {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
    }
    CString filter;
    filter.LoadString(IDS_DOCUMENT_FILE_FILTER);
    // The dialog starts at the suggested name in that folder.
    const std::string start = (folder == "/" ? std::string() : folder) + "/" + suggested;
    CFileDialog dlg(FALSE, "nx3", start.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter);
    if (dlg.DoModal() != IDOK)
        return CString();
    return dlg.GetPathName();
}

}  // namespace

std::string UserDefaultSettingsPath()
{
    return NXConfigFolder() + "/Default.NX3";
}

bool IsInsideDataTree(const char* path)
{
    if (!path || !*path)
        return false;
    for (const char* root : {g_ProgramFolder, g_CDFolder})
        if (root[0] && LiesInside(path, root))
            return true;
    return false;
}

bool IsKeptForTheRunOnly(const char* path)
{
    // The run keeps a folder of its own for the user's files only where the user has no
    // home; asking for it elsewhere would make one.
    if (!path || !*path || !NXHomeFolder().empty())
        return false;
    const std::string run = NXRunFolder();
    return !run.empty() && LiesInside(path, run.c_str());
}

CNX3Doc::FirstOpen* CNX3Doc::s_pFirstOpen = nullptr;

void CNX3Doc::ShowFileMessage(LPCSTR text, UINT type)
{
    if (s_pFirstOpen) {
        if (s_pFirstOpen->m_message.IsEmpty())
            s_pFirstOpen->m_message = text;
        return;
    }
    CDocument::ShowFileMessage(text, type);
}

void CNX3Doc::ShowOldFileMessage(LPCSTR text, LPCSTR caption)
{
    if (s_pFirstOpen)
        ShowFileMessage(text, MB_OK);
    else
        ShowBox(text, caption, MB_OK);
}

CNX3Doc::CNX3Doc()
{
    InitNewDocument();
    m_pSky = GetSky();
    g_pSkyViewState = &m_view;
    m_pHistory = new CCommandHistory();
}

CNX3Doc::~CNX3Doc()
{
    if (PanelLink* panels = m_pPanelLink)
        panels->SetDocument(nullptr);
    CancelCommands(this);
    delete m_pHistory;
    delete m_pPrintLegend;
    if (g_pSkyViewState == &m_view)
        g_pSkyViewState = nullptr;
}

PrintLegend* CNX3Doc::GetPrintLegend()
{
    if (!m_pPrintLegend) {
        m_pPrintLegend = new PrintLegend;
        m_pPrintLegend->ResetBorderLabels();
    }
    return m_pPrintLegend;
}

void CNX3Doc::SetTimeActivity(int16_t activity)
{
    m_timeActivity = activity;
    if (FrameLink* f = MainFrame())
        f->SetTimeActivityIndicator(activity);
}

void CNX3Doc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const std::vector<uint8_t> bytes = SaveSettingsBytes();
        ar.Write(bytes.data(), UINT(bytes.size()));
        if (FrameLink* f = MainFrame())
            f->UpdateBusyIndicator(static_cast<const ViewingState&>(*this));
        return;
    }
    // The longest file of any version is the previous version's data and settings.
    std::vector<uint8_t> bytes(kSettingsHeaderSize + kOldDataBlockSize + kOldSettingsBlockSize + 1);
    UINT got = 0;
    while (got < bytes.size()) {
        const UINT n = ar.Read(bytes.data() + got, UINT(bytes.size() - got));
        if (n == 0)
            break;
        got += n;
    }
    CString fileName = ar.GetFile() ? ar.GetFile()->GetFilePath() : CString();
    int screenWidth = GetSystemMetrics(SM_CXFULLSCREEN);
    const SettingsLoadResult r = LoadSettingsBytes(bytes.data(), got, fileName, screenWidth);
    CString text;
    switch (r.m_outcome) {
    case SettingsLoadOutcome::Loaded:
    case SettingsLoadOutcome::LoadedOld:
        if (FrameLink* f = MainFrame())
            f->UpdateBusyIndicator(static_cast<const ViewingState&>(*this));
        return;
    case SettingsLoadOutcome::BadHeader:
        text.LoadString(IDS_FILE_HEADER_INVALID);
        ShowFileMessage(text, MB_OK | MB_ICONERROR);
        break;
    case SettingsLoadOutcome::Incomplete:
        AfxThrowArchiveException(CArchiveException::endOfFile, fileName);
    case SettingsLoadOutcome::OldInvalidType:
        ShowOldFileMessage("Invalid file type", "Nimbolux 2.0 File");
        break;
    case SettingsLoadOutcome::OldDataError:
        ShowOldFileMessage("File Read Error", "Nimbolux 2.0 Data");
        break;
    case SettingsLoadOutcome::OldSettingsError:
        ShowOldFileMessage("File Read Error", "Nimbolux 2.0 Settings");
        break;
    }
    // Already reported: the open fails and the document keeps what it held.
    AfxThrowUserException();
}

BOOL CNX3Doc::OnOpenDocument(LPCSTR lpszPathName)
{
    const int16_t dst = m_timeZone.m_daylightSaving;
    double dstYear[2];
    std::memcpy(dstYear, m_dstYear, sizeof dstYear);
    m_timeZone.m_daylightSaving = 1;
    m_dstYear[0] = m_dstYear[1] = 0;
    if (!CDocument::OnOpenDocument(lpszPathName)) {
        if (!s_pFirstOpen) {
            m_timeZone.m_daylightSaving = dst;
            std::memcpy(m_dstYear, dstYear, sizeof dstYear);
            return FALSE;
        }
        // The first file of a start could not be read: the program starts with its
        // built-in settings, read as the default file is.
        const std::vector<uint8_t> bytes = BuiltInDefaultSettings();
        LoadSettingsBytes(bytes.data(), bytes.size(), "Default.NX3", GetSystemMetrics(SM_CXFULLSCREEN));
        SetModifiedFlag(FALSE);
        s_pFirstOpen->m_builtIn = true;
    }
    if (m_positionType == PositionType::Surface)
        GetUtcOffset();  // fills the daylight-saving cache
    if (FrameLink* f = MainFrame()) {
        if (PanelLink* panels = f->GetPanelLink())
            panels->SetDocument(this);
        f->SetTimeActivityIndicator(m_timeActivity);
    }
    if (m_pHistory)
        m_pHistory->Reset();
    return TRUE;
}

BOOL CNX3Doc::OnSaveDocument(LPCSTR lpszPathName)
{
    // A save replaces only settings files (or an empty or new file): any other file of
    // that name, a catalogue or a picture, stays as it is.
    if (!IsSettingsFileOrAbsent(lpszPathName)) {
        CString text = CString("Cannot save ") + lpszPathName +
                       ":\nthe file there is not a settings file and was left as it is.";
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // A file the user made read-only is refused as a write in place would be.
    if (IsReadOnlyFile(lpszPathName)) {
        CString text = CString("Cannot save ") + lpszPathName +
                       ":\nthe file is read-only and was left as it is. Use Save Settings As to save under another name.";
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return CDocument::OnSaveDocument(lpszPathName);
}

BOOL CNX3Doc::DoSave(LPCSTR lpszPathName, BOOL bReplace)
{
    CString path(lpszPathName ? lpszPathName : "");
    // A file in the folder that goes with the run is saved under a name the user gives.
    if (!path.IsEmpty() && IsKeptForTheRunOnly(path))
        path.Empty();
    if (!path.IsEmpty() && IsInsideDataTree(path)) {
        // The shipped default becomes the user's own where the settings outlive the run;
        // any other file of the data tree (a tour's settings) is saved under a name the
        // user gives.
        if (strcasecmp(BaseNameOf(std::string(path)).c_str(), "Default.NX3") == 0 &&
            !IsKeptForTheRunOnly(UserDefaultSettingsPath().c_str())) {
            std::error_code ec;
            std::filesystem::create_directories(NXConfigFolder(), ec);
            path = UserDefaultSettingsPath().c_str();
        } else {
            path.Empty();
        }
    }
    if (path.IsEmpty()) {
        path = AskSaveName(GetPathName(), GetTitle());
        if (path.IsEmpty())
            return FALSE;
        if (IsInsideDataTree(path)) {
            AfxMessageBox(CString("Cannot save ") + path +
                              ":\nthe program's data folder is not written. Choose a folder of your own.",
                          MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        if (IsKeptForTheRunOnly(path)) {
            AfxMessageBox(CString("Cannot save ") + path +
                              ":\nthat folder is removed when the program ends. Choose a folder of your own.",
                          MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
    }
    return CDocument::DoSave(path, bReplace);
}

BOOL CNX3Doc::SaveModified()
{
    CString title = GetTitle();
    if (strcasecmp(title, "Default.NX3") == 0)
        SetModifiedFlag(FALSE);
    if (!IsModified())
        return TRUE;
    if (uint16_t(m_fileHeader[1]) == kPreviousSettingsVersion) {
        CString prompt;
        prompt.LoadString(IDS_OLD_FORMAT_SAVE_PROMPT);
        const int answer = AfxMessageBox(prompt, MB_YESNOCANCEL);
        if (answer == IDCANCEL)
            return FALSE;
        if (answer == IDNO)
            return TRUE;
        CString name = GetPathName();
        if (name.IsEmpty())
            name = GetTitle();
        if (name.IsEmpty())
            name.LoadString(IDS_UNTITLED);
        const int dot = name.ReverseFind('.');
        if (dot >= 0)
            name = name.Left(dot);
        name += ".NX3";
        SetPathName(name);
        return DoFileSave();
    }
    return CDocument::SaveModified();
}

void CNX3Doc::Refresh(CView* pSender, LPARAM lHint, CObject* pHint)
{
    PanelLink* panels = m_pPanelLink;
    if (panels)
        panels->UpdateObserverPanel();
    RecomputeState();
    UpdateAllViews(pSender, lHint, pHint);
    if (panels) {
        panels->UpdatePanels();
        // The refresh ends the user's action: its undo group closes.
        if (m_pHistory) {
            m_pHistory->AddCommand("}");
            m_pHistory->m_groupOpen = 0;
        }
        if (FrameLink* f = MainFrame())
            if (f->FrameWindow()->GetSafeHwnd())
                f->FrameWindow()->SetFocus();
    }
    if (g_ShellHooks.refreshInfoWindow)
        g_ShellHooks.refreshInfoWindow();
}
