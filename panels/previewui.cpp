#include "panels/previewui.h"
#include "app/mediapaths.h"
#include "app/nx3doc.h"
#include "app/splash.h"
#include "panels/layout_format.h"
#include "panels/panelmanager.h"
#include "panels/panelwnd.h"

namespace {

constexpr char kBackgroundPath[] = "Media:Mpreview:MPreview.pic";
constexpr char kNamesPath[] = "MEDIA\\MPREVIEW\\MPNAMES.TXT";
constexpr int kMediaViewId = 38208;
constexpr size_t kMaxMoviePath = 512;

int ShowReport(LPCSTR text) { return AfxMessageBox(text, MB_OK); }

void PaintPicture(CWnd* wnd, CachedBitmap* picture)
{
    CPaintDC dc(wnd);
    CRect r;
    wnd->GetClientRect(&r);
    if (picture && picture->GetWidth() > 0)
        picture->Draw(&dc, 0, 0, r.Width(), r.Height(), 0, 0);
    else
        dc.FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
}

}  // namespace

int (*NXPreviewUI::s_pfnReport)(LPCSTR) = ShowReport;

// ---- Background -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPreviewPicture, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CPreviewPicture::CPreviewPicture(const char* virtualPath) : m_pBitmap(new CachedBitmap)
{
    const std::string path = ResolveMediaPath(virtualPath);
    m_pBitmap->SetPath(path.c_str());
    m_loaded = m_pBitmap->Load() == 0;
}

CPreviewPicture::~CPreviewPicture()
{
    if (GetSafeHwnd())
        DestroyWindow();
    delete m_pBitmap;
}

void CPreviewPicture::OnPaint() { PaintPicture(this, m_pBitmap); }

// ---- The media stand-in ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(PreviewMovieStandIn, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

PreviewMovieStandIn::PreviewMovieStandIn() = default;
PreviewMovieStandIn::~PreviewMovieStandIn() = default;

int PreviewMovieStandIn::Load()
{
    ++m_loads;
    m_pFrame = std::make_unique<CachedBitmap>();
    m_pFrame->SetPath(m_path.c_str());
    m_loaded = m_pFrame->Load() == 0;
    if (GetSafeHwnd())
        Invalidate(FALSE);
    return m_loaded ? 0 : 1;
}

void PreviewMovieStandIn::Unload()
{
    m_pFrame.reset();
    m_loaded = m_playing = false;
}

void PreviewMovieStandIn::OnPaint() { PaintPicture(this, m_playing && m_pFrame ? m_pFrame.get() : nullptr); }

// ---- Controller -----------------------------------------------------------------------------

NXPreviewUI::~NXPreviewUI()
{
    if (m_pMovie && m_pMovie->GetSafeHwnd())
        m_pMovie->DestroyWindow();
    delete m_pMovie;
    delete m_pBackground;
}

void NXPreviewUI::DetachWindow(PanelWnd* wnd)
{
    // The panel's windows go with it; the background object stays for the next opening.
    if (m_pMovie && m_pMovie->GetSafeHwnd())
        m_pMovie->DestroyWindow();
    delete m_pMovie;
    m_pMovie = nullptr;
    if (m_pBackground && m_pBackground->GetSafeHwnd())
        m_pBackground->DestroyWindow();
    PanelUI::DetachWindow(wnd);
}

void NXPreviewUI::BuildControls()
{
    if (!m_pWnd)
        return;
    if (!m_pBackground && !m_backgroundTried) {
        m_backgroundTried = true;
        m_pBackground = new CPreviewPicture(kBackgroundPath);
        if (!m_pBackground->IsLoaded() && s_pfnReport)
            s_pfnReport("Error loading preview background pict file");
    }
    if (!m_pBackground)
        return;
    m_pWnd->SizeToLayout(13);
    CRect client;
    m_pWnd->GetClientRect(&client);
    if (!m_pBackground->GetSafeHwnd())
        m_pBackground->Create(nullptr, "", WS_CHILD | WS_VISIBLE, client, m_pWnd, 65535);
    m_pWnd->BuildControls(13);
    // The media view's place from the layout; the stand-in stands there over the background.
    std::vector<ControlRecord> records;
    CRect view(15, 30, 215, 230);
    if (PanelResourceSet* res = m_pWnd->GetResources(); res && res->FindControlSet(13, records))
        for (const ControlRecord& r : records)
            if (r.Kind() == panel_layout::kMediaView)
                view = CRect(r.X(), r.Y(), r.X() + r.Width(), r.Y() + r.Height());
    if (!m_pMovie) {
        m_pMovie = new PreviewMovieStandIn;
        if (!m_pMovie->Create(nullptr, "", WS_CHILD | WS_VISIBLE, view, m_pWnd, kMediaViewId)) {
            delete m_pMovie;
            m_pMovie = nullptr;
        } else {
            ::SetWindowPos(m_pMovie->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    m_shownIndex = -1;
    if (!m_pDocument)
        return;
    const std::string names = ResolveMediaPath(kNamesPath);
    if (names.empty())
        return;
    m_names.SetPath(names.c_str());
    if (m_names.Load() == 0 && m_pMovie)
        ShowPreview(GetPreviewIndex());
}

int NXPreviewUI::GetPreviewIndex() const
{
    if (!m_pDocument)
        return 0;
    const int p = m_pDocument->GetPositionType(), d = m_pDocument->GetDirectionType();
    return p >= 0 && p <= 3 && d >= 0 && d <= 2 ? 3 * p + d : 0;
}

void NXPreviewUI::ShowPreview(int index)
{
    if (index < 0 || size_t(index) >= m_names.RowCount())
        return;
    if (m_pMovie) {
        m_pMovie->Stop();
        m_pMovie->Unload();
        std::string path = m_names.GetField(size_t(index), 0);
        if (path.size() > kMaxMoviePath)
            path.resize(kMaxMoviePath);
        const std::string file = ResolveMediaPath(path.c_str());
        if (!file.empty()) {
            m_pMovie->SetPath(file.c_str());
            if (m_pMovie->Load() == 0) {
                m_pMovie->SetLoop(1);
                m_pMovie->Play();
                ++m_pMovie->m_plays;
            }
        }
    }
    m_shownIndex = index;
}

void NXPreviewUI::UpdateFromDocument()
{
    if (!m_pWnd)
        return;
    const int index = GetPreviewIndex();
    if (index != m_shownIndex)
        ShowPreview(index);
}
