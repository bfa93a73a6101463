#include "media/recorder/movierecorder.h"
#include "document/framelink.h"
#include "document/nx3doc.h"
#include "framework/dibsurface.h"
#include "framework/raster.h"
#include "framework/skyutil.h"
#include "media/recorder/movieoptions.h"
#include "panels/panelmanager.h"
#include "platform/core_atomicfile.h"
#include "platform/core_home.h"
#include "platform/core_regularfile.h"
#include "platform/doc_filedialog.h"
#include "res/resids.h"

#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

CString g_InfoCaptions[8];
CString g_MovieDrive;

namespace {

enum : UINT {
    kRecordId = 32780,
    kPauseId = 32781,
    kOneFrameId = 32782,
    kStopId = 32783,
    kOptionsId = 1002,
    kSecondsId = 1012,
    kFramesId = 1013,
    kSizeId = 1014,
    kPositionId = 1031,
};

const UINT kCaptionStrings[8] = {3052, 3096, 3222, 3286, 3287, 3288, 3290, 3289};
const char* const kCaptionFallbacks[8] = {"Field of view", "Center on",     "Distance",   "Coordinates",
                                          "Location object", "Stopwatch", "Local time", "Universal time"};

// A recording's frames go to ".recording-<movie's name>-XXXXXX" beside the movie, which
// carries this mark while a recording holds it.
constexpr char kRecordingPrefix[] = ".recording-";
constexpr size_t kRandomLetters = 6;   // mkostemp's XXXXXX
constexpr char kRecordingMark[] = "user.nimbolux.unfinished-recording";

// Whether a folder entry is named as a recording's file: the prefix, a name, '-' and six
// letters or digits.
bool RecordingFileName(const char* entry)
{
    constexpr size_t prefix = sizeof kRecordingPrefix - 1;
    const size_t length = std::strlen(entry);
    if (length < prefix + 1 + 1 + kRandomLetters || std::strncmp(entry, kRecordingPrefix, prefix) != 0 ||
        entry[length - kRandomLetters - 1] != '-')
        return false;
    for (size_t i = length - kRandomLetters; i < length; ++i)
        if (!std::isalnum(static_cast<unsigned char>(entry[i])))
            return false;
    return true;
}

PanelManager* Panels()
{
    auto* frame = MainFrameLink();
    return frame ? frame->GetPanelManager() : nullptr;
}

CPalette* FramePalette()
{
    auto* frame = MainFrameLink();
    return frame ? frame->GetPalette() : nullptr;
}

CString LoadText(UINT id, const char* fallback)
{
    CString s;
    if (!s.LoadString(id))
        s = fallback;
    return s;
}

// The document's motions stand still while one of the recorder's dialogs is open.
class SuspendedActivities {
public:
    explicit SuspendedActivities(SkyViewLink* view) : m_doc(view ? view->GetDocument() : nullptr)
    {
        if (m_doc)
            m_doc->SuspendActivities(m_saved);
    }
    ~SuspendedActivities()
    {
        if (m_doc)
            m_doc->RestoreActivities(m_saved);
    }

private:
    CNX3Doc* m_doc;
    ActivityState m_saved{};
};

// A recording runs while the user moves the sky: the keys go to the sky (the main
// window's arrow keys and zoom keys), not to the recorder's buttons.
void GiveSkyTheKeys(SkyViewLink* view)
{
    CWnd* sky = view ? view->GetSkyWnd() : nullptr;
    if (!sky || !sky->GetSafeHwnd())
        sky = view ? view->GetViewWnd() : nullptr;
    if (!sky || !sky->GetSafeHwnd())
        return;
    if (CWnd* top = sky->GetTopLevelParent())
        top->SetActiveWindow();
    sky->SetFocus();
}

LPARAM NextCloseToken()
{
    static LPARAM token = 0;
    return ++token;
}

}  // namespace

BEGIN_MESSAGE_MAP(CMovieRecorderDialog, CDialog)
ON_COMMAND(kRecordId, OnRecord)
ON_BN_CLICKED(kPauseId, OnPause)
ON_COMMAND(kOneFrameId, OnOneFrame)
ON_COMMAND(kStopId, OnStop)
ON_COMMAND(kOptionsId, OnOptions)
ON_COMMAND(IDOK, OnClose)
ON_MESSAGE(WM_DRAWITEM, OnDrawItemMessage)
END_MESSAGE_MAP()

CMovieRecorderDialog::CMovieRecorderDialog() : CViewRecorder(UINT(IDD), nullptr)
{
    m_closeToken = NextCloseToken();
    m_recordButton.LoadButtonBitmaps("STARTRECUP", "STARTRECDOWN", "STARTRECFOCUS", "STARTRECX");
    m_pauseButton.LoadButtonBitmaps("PAUSEUP", "PAUSEDOWN", "PAUSEFOCUS", "PAUSEX");
    m_oneFrameButton.LoadButtonBitmaps("ONEFRAMEUP", "ONEFRAMEDOWN", "ONEFRAMEFOCUS", "ONEFRAMEX");
    m_stopButton.LoadButtonBitmaps("STOPRECUP", "STOPRECDOWN", "STOPRECFOCUS", "STOPRECX");
    g_MovieDrive.Empty();
    for (int k = 0; k < 8; ++k)
        g_InfoCaptions[k] = LoadText(kCaptionStrings[k], kCaptionFallbacks[k]);
}

CMovieRecorderDialog::~CMovieRecorderDialog()
{
    if (m_pView)
        if (CNX3Doc* doc = m_pView->GetDocument())
            doc->SetCaptureRect(m_captureFrame.GetRect());
    ReleaseStreams();
    ReleaseFile();
    AVIFileExit();
}

BOOL CMovieRecorderDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (auto [button, id] : {std::pair<CMovieButton*, UINT>{&m_recordButton, kRecordId},
                              {&m_pauseButton, kPauseId},
                              {&m_oneFrameButton, kOneFrameId},
                              {&m_stopButton, kStopId},
                              {&m_closeButton, UINT(IDOK)}})
        if (HWND h = ::GetDlgItem(m_hWnd, int(id)))
            button->Attach(h);
    if (CreateScaledFont(&m_font, 80, 0, FW_BOLD, 0, VARIABLE_PITCH | FF_SWISS, "Arial")) {
        if (CWnd* options = GetDlgItem(kOptionsId))
            options->SetFont(&m_font);
        m_closeButton.SetFont(&m_font);
    }
    return TRUE;
}

BOOL CMovieRecorderDialog::CreateRecorder(const RECT& rect, SkyViewLink* view, DibSurface* surface)
{
    if (!view || !surface || !Create(IDD, view->GetViewWnd()))
        return FALSE;
    m_pSurface = surface;
    m_pView = view;
    m_captureFrame.Init(rect, this, view);  // without a grip the recorder still works
    int result = kOk;
    {
        SuspendedActivities suspended(view);
        if (HIWORD(VideoForWindowsVersion()) < 0x010A) {
            AfxMessageBox("VideoForWindowsVersion less than 1.1", MB_OK);
            result = kAviFailure;
        } else {
            AVIFileInit();
            result = AskMovieFile();
        }
    }
    if (result != kOk)
        return FALSE;
    // Over the top-left corner of the sky, clear of the panel columns (the Time panel's
    // run buttons among them).
    CRect window;
    GetWindowRect(&window);
    const CPoint origin = PlaceBesidePanels(window.Size());
    SetWindowPos(nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(SW_SHOW);
    m_captureFrame.Draw(view->GetSkyWnd());
    m_captureFrame.ShowGrip(TRUE);
    m_ready = 1;
    ShowSizeAndPosition();
    SetIdleState();
    return TRUE;
}

CPoint CMovieRecorderDialog::PlaceBesidePanels(CSize size) const
{
    CPoint origin(0, 0);
    CWnd* sky = m_pView ? m_pView->GetSkyWnd() : nullptr;
    CRect area;
    if (sky && sky->GetSafeHwnd()) {
        sky->ClientToScreen(&origin);
        sky->GetWindowRect(&area);
    } else if (m_pView) {
        m_pView->GetViewWnd()->ClientToScreen(&origin);
        m_pView->GetViewWnd()->GetWindowRect(&area);
    }
    CRect place(origin, size);
    // Moved right past each column it would cover (a column floats over the sky or is
    // docked beside it), as long as it stays within the sky.
    if (PanelManager* panels = Panels())
        for (int pass = 0; pass < 3; ++pass)
            for (PanelColumnWnd* column : {panels->GetSingleColumn(), panels->GetColumnA(), panels->GetColumnB()}) {
                if (!column || !column->GetSafeHwnd() || !column->IsWindowVisible())
                    continue;
                CRect c, overlap;
                column->GetWindowRect(&c);
                if (overlap.IntersectRect(&place, &c) && c.right + size.cx <= area.right)
                    place.OffsetRect(c.right - place.left, 0);
            }
    return place.TopLeft();
}

// ---- Files and streams ------------------------------------------------------

int OpenRecordingFile(const std::string& movie, std::string& temp)
{
    const size_t slash = movie.find_last_of('/');
    temp = (slash == std::string::npos ? std::string() : movie.substr(0, slash + 1)) + kRecordingPrefix +
           movie.substr(slash == std::string::npos ? 0 : slash + 1) + "-" + std::string(kRandomLetters, 'X');
    // Held until the recording ends, and marked from before it has its name, as a save's
    // file is: a marked file that no one holds is what a recording ended without its end
    // left. Where the file system keeps no such lock or attribute, a leftover stays.
    const int fd = NXMakeMarkedFile(temp, 0, kRecordingMark);
    if (fd < 0)
        return -1;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0644 & ~mask);
    return fd;
}

int RemoveRecordingLeftovers(const std::string& movie)
{
    const size_t slash = movie.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : movie.substr(0, slash + 1);
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return 0;
    std::vector<std::string> found;
    while (const dirent* e = ::readdir(d))
        if (RecordingFileName(e->d_name))
            found.emplace_back(e->d_name);
    ::closedir(d);
    int removed = 0;
    for (const std::string& name : found) {
        const std::string leftover = (slash == std::string::npos ? std::string() : folder) + name;
        // A recording that runs, in this program or another, keeps its file locked until
        // it ends.
        if (NXRemoveUnheldMarkedFile(leftover, kRecordingMark))
            ++removed;
    }
    return removed;
}

std::string CMovieRecorderDialog::MovieSaveFolder()
{
    // The folder of the last movie, unless that is the program's data (the tours are
    // opened there), which is never written: then the user's own folder.
    char folder[1024] = "";
    GetStoredMovieFolder(folder, sizeof folder);
    if (folder[0] && !IsInsideDataTree((std::string(folder) + "MOVIE1.AVI").c_str()))
        return folder;
    const std::string home = NXHomeFolder();
    return home.empty() ? std::string("/") : home + "/";
}

int CMovieRecorderDialog::AskMovieFile()
{
    CFileDialog dialog(FALSE, "AVI", LoadText(IDS_DEFAULT_MOVIE_NAME, "MOVIE1.AVI"), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "Movie (*.AVI)|*.AVI||", this);
    dialog.m_strInitialDir = MovieSaveFolder().c_str();
    if (dialog.DoModal() != IDOK)
        return kCancelled;
    const CString path = dialog.GetPathName();
    if (path.IsEmpty())
        return kCancelled;
    if (path.GetLength() <= 256)
        SetMovieFolder(path);
    ReleaseFile();
    m_filePath = path;
    // The frames go into a new file beside the movie, which replaces it only when the
    // recording is finished: a movie of that name stays as it was until then. What a
    // recording killed in this folder left goes first.
    const std::string target = (const char*)m_filePath;
    RemoveRecordingLeftovers(target);
    std::string temp;
    const int fd = OpenRecordingFile(target, temp);
    if (fd < 0 || AVIFileOpen(&m_pAviFile, temp.c_str(), OF_WRITE | OF_CREATE, nullptr) != AVIERR_OK) {
        if (fd >= 0) {
            ::unlink(temp.c_str());
            ::close(fd);
        }
        m_pAviFile = nullptr;
        m_filePath.Empty();
        return kAviFailure;
    }
    m_recordingPath = temp.c_str();
    m_recordingFd = fd;
    return kOk;
}

int CMovieRecorderDialog::ChooseCompressionOptions()
{
    AVICOMPRESSOPTIONS* options[1] = {&g_AviCompressOptions};
    return AVISaveOptions(m_hWnd, ICMF_CHOOSE_KEYFRAME, 1, &m_pStream, options) == IDOK ? kOk : kAviFailure;
}

int CMovieRecorderDialog::CreateStream()
{
    if (!m_pAviFile || !m_pSurface || !m_pView)
        return kAviFailure;
    const int format = m_pSurface->GetPixelFormat();
    const int bits = format == PixelFormat::Rgb555 || format == PixelFormat::Rgb565 ? 16 : 8;
    if (!m_overlay.Create(m_captureFrame.GetRect(), m_pView->GetSkyWnd())) {
        AfxMessageBox("Can not create bitmap to compress", MB_OK);
        return kBitmapFailure;
    }
    const CSize size = m_overlay.GetSize();
    AVISTREAMINFO info;
    info.fccType = streamtypeVIDEO;
    info.fccHandler = 0;
    info.dwScale = 1;
    info.dwRate = DWORD(m_framesPerSecond);
    info.dwSuggestedBufferSize = 0;
    info.rcFrame = {0, 0, size.cx, size.cy};
    if (AVIFileCreateStream(m_pAviFile, &m_pStream, &info) != AVIERR_OK)
        return kAviFailure;
    if (m_hDibHeader) {
        GlobalFree(m_hDibHeader);
        m_hDibHeader = nullptr;
    }
    HIC compressor = ICOpen(mmioFOURCC('V', 'I', 'D', 'C'), g_AviCompressOptions.fccHandler, ICMODE_QUERY);
    if (!compressor && ChooseCompressionOptions() != kOk)
        return kAviFailure;
    if (compressor) {
        ICINFO description;
        ICGetInfo(compressor, &description, sizeof description);
        g_AviCompressOptions.fccHandler = description.fccHandler;
        char name[120];
        WideToAnsi(name, description.szName, 120);
        name[sizeof name - 1] = 0;
        ICClose(compressor);
        m_hDibHeader = m_overlay.MakeDibHeader(std::strcmp(name, "MS-RLE") == 0 ? 8 : bits, FramePalette());
        if (!m_hDibHeader)
            return kAviFailure;
        if (AVIMakeCompressedStream(&m_pCompressedStream, m_pStream, &g_AviCompressOptions, nullptr) != AVIERR_OK)
            return kAviFailure;
        auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(m_hDibHeader));
        const HRESULT r = AVIStreamSetFormat(m_pCompressedStream, 0, header,
                                             LONG(header->biSize + DibPaletteBytes(header)));
        GlobalUnlock(m_hDibHeader);
        if (r != AVIERR_OK)
            return kAviFailure;
    } else {
        // Without a compressor this stream's frames go uncompressed; the options just
        // chosen serve the next stream.
        m_hDibHeader = m_overlay.MakeDibHeader(bits, nullptr);
        if (!m_hDibHeader)
            return kAviFailure;
        auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(m_hDibHeader));
        const HRESULT r = AVIStreamSetFormat(m_pStream, 0, header, LONG(header->biSize + DibPaletteBytes(header)));
        GlobalUnlock(m_hDibHeader);
        if (r != AVIERR_OK)
            return kAviFailure;
    }
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(m_hDibHeader));
    m_frameBytes = int(header->biSizeImage);
    GlobalUnlock(m_hDibHeader);
    if (m_pFrameBits)
        munmap(m_pFrameBits, size_t(m_frameBytes));
    m_pFrameBits = nullptr;
    void* bitsBuffer = m_frameBytes > 0 ? mmap(nullptr, size_t(m_frameBytes), PROT_READ | PROT_WRITE,
                                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                        : MAP_FAILED;
    if (bitsBuffer == MAP_FAILED)
        return kAviFailure;
    m_pFrameBits = bitsBuffer;
    // The folder whose free space is watched: a drive's root, or the movie's own folder.
    g_MovieDrive.Empty();
    const char* path = m_filePath;
    if (path[0] >= 'A' && path[0] <= 'Z' && path[1] == ':')
        g_MovieDrive = CString(path).Left(3);
    else if (path[0] == '/') {
        const char* slash = std::strrchr(path, '/');
        g_MovieDrive = CString(path).Left(int(slash - path) + 1);
    }
    return kOk;
}

void CMovieRecorderDialog::ReleaseStreams()
{
    if (m_pCompressedStream)
        AVIStreamRelease(m_pCompressedStream);
    if (m_pStream)
        AVIStreamRelease(m_pStream);
    m_pCompressedStream = m_pStream = nullptr;
    AVICOMPRESSOPTIONS* options[1] = {&g_AviCompressOptions};
    AVISaveOptionsFree(1, options);
    if (m_pFrameBits)
        munmap(m_pFrameBits, size_t(m_frameBytes));
    m_pFrameBits = nullptr;
    if (m_hDibHeader)
        GlobalFree(m_hDibHeader);
    m_hDibHeader = nullptr;
}

void CMovieRecorderDialog::ReleaseFile()
{
    if (m_pAviFile) {
        const bool written = NXAviFileClose(m_pAviFile) == AVIERR_OK;
        m_pAviFile = nullptr;
        // A movie without frames is not left behind, nor one cut short: the file of that
        // name is then as it was.
        const bool keep = written && m_framesWritten > 0 && !m_filePath.IsEmpty() &&
                          std::rename(m_recordingPath, m_filePath) == 0;
        if (!keep)
            ::unlink(m_recordingPath);
        // Renamed while still held and marked; the movie then loses the mark, and the lock
        // goes with the descriptor. (Ended between the two, the movie keeps the mark, on
        // which nothing acts: only a file under a recording's name is ever removed.)
        if (m_recordingFd >= 0) {
            if (keep)
                ::fremovexattr(m_recordingFd, kRecordingMark);
            ::close(m_recordingFd);
            m_recordingFd = -1;
        }
        if (m_framesWritten > 0 && !keep) {
            CString text;
            text.Format("The movie \"%s\" could not be written; a file of that name is left as it was.",
                        (const char*)m_filePath);
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        }
        m_recordingPath.Empty();
    }
}

// ---- Frames -----------------------------------------------------------------

void CMovieRecorderDialog::OnViewPaint(CWnd* skyWnd)
{
    if (!m_ready)
        return;
    DrawCaptureFrame(skyWnd);
    GrabFrame(0);
}

void CMovieRecorderDialog::OnViewFrame()
{
    if (!m_hDibHeader || !m_pFrameBits || !m_recording || m_paused)
        return;
    GrabFrame(1);
    if (!WriteFrame()) {
        ShowError(IDS_COMPRESSING_ERROR, "Compressing error");
        m_recording = 0;
        Close();
    }
}

void CMovieRecorderDialog::EraseCaptureFrame(CDC* windowDC, CDC* imageDC)
{
    m_captureFrame.Erase(windowDC, imageDC);
}

void CMovieRecorderDialog::DrawCaptureFrame(CWnd* skyWnd)
{
    m_captureFrame.Draw(skyWnd);
}

void CMovieRecorderDialog::FormatInfoValue(int line, CString& out)
{
    out.Empty();
    PanelManager* pm = Panels();
    switch (line) {
    case 0: {
        if (m_pView)
            m_pView->FormatFieldOfView(out, m_captureFrame.GetRect());
        break;
    }
    case 1:
        if (pm)
            pm->GetAimTargetText(out);
        break;
    case 2:
        if (pm)
            pm->GetLocationDistanceText(out);
        break;
    case 3:
        if (pm)
            pm->GetLocationCoordinatesText(out);
        break;
    case 4:
        if (pm)
            pm->GetLocationOwnerText(out);
        break;
    case 5:
        out.Format("%d %s", m_framesWritten / (m_framesPerSecond > 0 ? m_framesPerSecond : 1),
                   (const char*)LoadText(IDS_UNIT_SEC, "sec"));
        break;
    case 6:
    case 7: {
        CString time, date;
        if (pm) {
            if (line == 6)
                pm->GetLocalTimeText(time, date);
            else
                pm->GetUniversalTimeText(time, date);
        }
        out = date + " " + time;
        break;
    }
    default: break;
    }
}

void CMovieRecorderDialog::DrawInfoLine(CDC* dc, const char* caption, const char* value, int offset)
{
    DrawInfoLineIn(dc, m_captureFrame.GetRect(), caption, value, 10, 100, offset, m_overlay.GetTextColor());
    if (m_overlay.HasBitmap())
        m_overlay.DrawInfoLine(caption, value, 10, 100, offset);
}

void CMovieRecorderDialog::GrabFrame(int flag)
{
    if (m_captureFrame.IsTracking() || !m_pInfoOptions || !m_pView || !m_pSurface)
        return;
    CWnd* sky = m_pView->GetSkyWnd();
    if (!sky || !sky->GetSafeHwnd())
        return;
    CClientDC window(sky);
    HDC imageHandle = m_pSurface->GetDC();
    if (!imageHandle)
        return;
    CDC image;
    image.Attach(imageHandle);
    if (flag == 1 && m_overlay.HasBitmap())
        m_overlay.Grab(&image);
    // The inside of the rectangle is put back from the image: old lines leave the screen.
    CRect inside(m_captureFrame.GetRect());
    inside.DeflateRect(2, 2);
    if (!inside.IsRectEmpty()) {
        CPalette* palette = FramePalette();
        CPalette* old = palette ? window.SelectPalette(palette, TRUE) : nullptr;
        window.BitBlt(inside.left, inside.top, inside.Width(), inside.Height(), &image, inside.left, inside.top,
                      SRCCOPY);
        if (old)
            window.SelectPalette(old, TRUE);
    }
    if (m_pInfoOptions->infoInFrame) {
        int first = 0;
        while (first < 8 && m_pInfoOptions->show[first] != 1)
            ++first;
        int offset = 0;
        int previousGroup = first < 8 ? m_pInfoOptions->group[first] : 0;
        for (int k = first; k < 8; ++k) {
            if (m_pInfoOptions->show[k] != 1)
                continue;
            offset += m_pInfoOptions->group[k] != previousGroup ? 20 : 10;
            CString value;
            FormatInfoValue(k, value);
            DrawInfoLine(&window, g_InfoCaptions[k], value, offset);
            previousGroup = m_pInfoOptions->group[k];
        }
    }
    image.Detach();
    m_pSurface->ReleaseDC(imageHandle);
}

int CMovieRecorderDialog::WriteFrame()
{
    if (!g_MovieDrive.IsEmpty() &&
        GetFreeDiskSpace(g_MovieDrive) < uint64_t(10) * uint64_t(uint32_t(m_frameBytes))) {
        OnStop();
        ShowError(IDS_INSUFFICIENT_DISK_SPACE, "Insufficient disk space");
        return 0;
    }
    if (!m_hDibHeader || !m_pFrameBits || !m_overlay.CopyBits(m_hDibHeader, m_pFrameBits))
        return 0;
    PAVISTREAM target = m_pCompressedStream ? m_pCompressedStream : m_pStream;
    const HRESULT r =
        AVIStreamWrite(target, m_framesWritten, 1, m_pFrameBits, m_frameBytes, AVIIF_KEYFRAME, nullptr, nullptr);
    if (r != AVIERR_OK)
        return 0;
    ++m_framesWritten;
    ShowCounters();
    return 1;
}

// ---- Read-outs and states ---------------------------------------------------

void CMovieRecorderDialog::ShowSizeAndPosition()
{
    if (!GetSafeHwnd())
        return;
    const RECT& r = m_captureFrame.GetRect();
    CString text;
    text.Format("%03d x %03d", int(r.right - r.left), int(r.bottom - r.top));
    SetDlgItemText(kSizeId, text);
    text.Format("%03d x %03d", int(r.left), int(r.top));
    SetDlgItemText(kPositionId, text);
}

void CMovieRecorderDialog::ShowCounters()
{
    if (!GetSafeHwnd())
        return;
    CString text;
    text.Format("%05d", m_framesWritten);
    SetDlgItemText(kFramesId, text);
    text.Format("%05d", m_framesWritten / (m_framesPerSecond > 0 ? m_framesPerSecond : 1));
    SetDlgItemText(kSecondsId, text);
}

void CMovieRecorderDialog::SetIdleState()
{
    m_recording = 0;
    m_recordButton.EnableWindow(TRUE);
    m_oneFrameButton.EnableWindow(TRUE);
    m_stopButton.EnableWindow(FALSE);
    m_pauseButton.EnableWindow(FALSE);
    if (CWnd* options = GetDlgItem(kOptionsId))
        options->EnableWindow(TRUE);
    m_captureFrame.ShowGrip(TRUE);
}

void CMovieRecorderDialog::SetRecordingState()
{
    m_recording = 1;
    m_recordButton.EnableWindow(FALSE);
    if (CWnd* options = GetDlgItem(kOptionsId))
        options->EnableWindow(FALSE);
    m_stopButton.EnableWindow(TRUE);
    m_oneFrameButton.EnableWindow(!m_paused);
    m_pauseButton.EnableWindow(TRUE);
    m_captureFrame.ShowGrip(FALSE);
}

void CMovieRecorderDialog::SetFrameRate(int rate)
{
    // A movie needs a rate: 0 or less is taken as one frame a second.
    m_framesPerSecond = rate < 1 ? 1 : rate;
}

void CMovieRecorderDialog::SetCaptureSize(int width, int height)
{
    const RECT& current = m_captureFrame.GetRect();
    if (width == current.right - current.left && height == current.bottom - current.top)
        return;
    const CSize client = m_captureFrame.GetViewSize();
    const RECT& minimum = m_captureFrame.GetMinRect();
    width = std::min<int>(width, client.cx);
    height = std::min<int>(height, client.cy);
    if (width < minimum.right - minimum.left)
        width = client.cx;
    if (height < minimum.bottom - minimum.top)
        height = client.cy;
    RECT r = {current.left, current.top, current.left + width, current.top + height};
    if (r.right > client.cx) {
        r.left = client.cx - width;
        r.right = client.cx;
    }
    if (r.bottom > client.cy) {
        r.top = client.cy - height;
        r.bottom = client.cy;
    }
    m_captureFrame.SetRect(r);
    if (m_pView)
        m_pView->DrawCaptureFrame();
    ShowSizeAndPosition();
}

void CMovieRecorderDialog::ShowError(UINT stringId, const char* fallback)
{
    AfxMessageBox(LoadText(stringId, fallback), MB_OK | MB_ICONEXCLAMATION);
}

void CMovieRecorderDialog::Close()
{
    TellIfNothingRecorded();
    if (GetSafeHwnd())
        DestroyWindow();
}

// ---- Commands ---------------------------------------------------------------

void CMovieRecorderDialog::OnRecord()
{
    SetRecordingState();
    if (!m_pAviFile) {
        int r;
        {
            SuspendedActivities suspended(m_pView);
            r = AskMovieFile();
        }
        if (r == kCancelled) {
            SetIdleState();
            return;
        }
        if (r != kOk) {
            Close();
            return;
        }
    }
    if (!m_pStream) {
        int r;
        {
            SuspendedActivities suspended(m_pView);
            r = CreateStream();
        }
        if (r == kCancelled) {
            SetIdleState();
            return;
        }
        if (r != kOk) {
            Close();
            return;
        }
    }
    GiveSkyTheKeys(m_pView);
}

void CMovieRecorderDialog::OnPause()
{
    if (!m_recording)
        return;
    m_paused = !m_paused;
    m_oneFrameButton.EnableWindow(!m_paused);
    m_pauseButton.Invalidate();
    if (!m_paused)
        GiveSkyTheKeys(m_pView);
}

void CMovieRecorderDialog::OnOneFrame()
{
    if (!m_pAviFile) {
        int r;
        {
            SuspendedActivities suspended(m_pView);
            r = AskMovieFile();
        }
        if (r == kCancelled)
            return;
        if (r != kOk) {
            Close();
            return;
        }
    }
    if (!m_pStream) {
        m_stopButton.EnableWindow(TRUE);
        m_captureFrame.ShowGrip(FALSE);
        int r;
        {
            SuspendedActivities suspended(m_pView);
            r = CreateStream();
        }
        if (r == kCancelled) {
            m_stopButton.EnableWindow(FALSE);
            m_captureFrame.ShowGrip(TRUE);
            return;
        }
        if (r != kOk) {
            Close();
            return;
        }
        SetRecordingState();
        GiveSkyTheKeys(m_pView);
    }
    GrabFrame(1);
    WriteFrame();
}

void CMovieRecorderDialog::TellIfNothingRecorded()
{
    if (!m_recording || m_framesWritten > 0 || !m_pAviFile || !m_pStream)
        return;
    AfxMessageBox("Nothing was recorded: the sky was not drawn again while recording, so no movie was written.\n"
                  "Run the time or move the view while recording, or take single frames with One frame.",
                  MB_OK | MB_ICONINFORMATION);
}

void CMovieRecorderDialog::OnStop()
{
    TellIfNothingRecorded();
    m_recording = 0;
    ReleaseStreams();
    ReleaseFile();
    m_framesWritten = 0;
    m_filePath.Empty();
    SetIdleState();
    ShowCounters();
}

void CMovieRecorderDialog::OnOptions()
{
    SuspendedActivities suspended(m_pView);
    CMovieOptionsDialog options(this);
    options.DoModal();
}

void CMovieRecorderDialog::OnClose()
{
    UpdateData(TRUE);
    Close();
}

void CMovieRecorderDialog::OnCancel()
{
    Close();
}

void CMovieRecorderDialog::PostNcDestroy()
{
    m_ready = 0;
    if (m_pView && m_pView->GetViewWnd()->GetSafeHwnd())
        m_pView->GetViewWnd()->PostMessage(UM_RECORDING_ENDED, 0, m_closeToken);
}

LRESULT CMovieRecorderDialog::OnDrawItemMessage(WPARAM, LPARAM lParam)
{
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    if (!dis)
        return FALSE;
    if (dis->CtlID != kPauseId) {
        CWnd* control = CWnd::FromHandlePermanent(dis->hwndItem);
        return control ? control->NXDrawItem(dis) : FALSE;
    }
    // The pause button shows the recorder's state: disabled while not recording, pressed
    // while paused (or held down), up while running.
    CBitmap* picture = &m_pauseButton.m_bitmap;
    if (!m_recording && m_pauseButton.m_bitmapDisabled.GetSafeHandle())
        picture = &m_pauseButton.m_bitmapDisabled;
    else if ((m_paused || (dis->itemState & ODS_SELECTED)) && m_pauseButton.m_bitmapSel.GetSafeHandle())
        picture = &m_pauseButton.m_bitmapSel;
    else if ((dis->itemState & ODS_FOCUS) && m_pauseButton.m_bitmapFocus.GetSafeHandle())
        picture = &m_pauseButton.m_bitmapFocus;
    if (!picture->GetSafeHandle())
        return TRUE;
    CDC* dc = CDC::FromHandle(dis->hDC);
    CDC memory;
    if (memory.CreateCompatibleDC(dc)) {
        CBitmap* old = memory.SelectObject(picture);
        BITMAP bm{};
        picture->GetBitmap(&bm);
        dc->BitBlt(dis->rcItem.left, dis->rcItem.top, bm.bmWidth, bm.bmHeight, &memory, 0, 0, SRCCOPY);
        memory.SelectObject(old);
    }
    return TRUE;
}

namespace {
CViewRecorder* NewMovieRecorder()
{
    return new CMovieRecorderDialog;
}
}  // namespace

void InstallMovieRecorder()
{
    g_ViewServices.newMovieRecorder = NewMovieRecorder;
    g_ViewServices.registerCaptureGripClass = RegisterCaptureGripClass;
}
