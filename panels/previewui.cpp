/*
 * Plays a looping movie over a background picture, choosing the movie from the document's position
 * and direction types. BuildControls prepares the panel and gives the media view one empty movie
 * item; ShowPreview then loads file after file into that same item. UpdateFromDocument compares
 * the wanted index with m_shownIndex and loads only when they differ. The background object
 * survives the closing of the panel, while its window is made again for each opening.
 */
#include "panels/previewui.h"
#include "document/mediapaths.h"
#include "document/nx3doc.h"
#include "mediaobjects/cachedbitmap.h"
#include "mediaobjects/mediaview.h"
#include "mediaobjects/movieitem.h"
#include "panels/layout_format.h"
#include "panels/panelmanager.h"
#include "panels/panelservices.h"
#include "panels/panelwnd.h"

namespace {

constexpr char kBackgroundPath[] = "Media:Mpreview:MPreview.pic";
constexpr char kNamesPath[] = "MEDIA\\MPREVIEW\\MPNAMES.TXT";
constexpr int kMediaViewId = 38208;
constexpr size_t kMaxMoviePath = 512;

void PaintPicture(CWnd* wnd, CachedBitmap* picture)
{
    // The paint DC is needed even with nothing to draw: it validates the window, and without it
    // WM_PAINT would keep coming. A picture that is absent or has no width gives a plain
    // button-coloured face.
    CPaintDC dc(wnd);
    CRect r;
    wnd->GetClientRect(&r);
    if (picture && picture->GetWidth() > 0)
        picture->Draw(&dc, 0, 0, r.Width(), r.Height(), 0, 0);
    else
        dc.FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
}

}  // namespace

// ---- Background -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPreviewPicture, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CPreviewPicture::CPreviewPicture(const char* virtualPath) : m_pBitmap(new CachedBitmap)
{
    const std::string path = ResolveMediaPath(virtualPath);
    m_pBitmap->SetPath(path.c_str());
    // Load reports success as 0. After a failure the object stays usable and paints the plain
    // face.
    m_loaded = m_pBitmap->Load() == 0;
}

CPreviewPicture::~CPreviewPicture()
{
    // The window goes before the bitmap that its painting reads.
    if (GetSafeHwnd())
        DestroyWindow();
    delete m_pBitmap;
}

void CPreviewPicture::OnPaint() { PaintPicture(this, m_pBitmap); }

// ---- Controller -----------------------------------------------------------------------------

NXPreviewUI::~NXPreviewUI() { delete m_pBackground; }

void NXPreviewUI::DetachWindow(PanelWnd* wnd)
{
    // The panel's windows go with it (the media view takes its movie along); the
    // background object stays for the next opening.
    if (m_pBackground && m_pBackground->GetSafeHwnd())
        m_pBackground->DestroyWindow();
    PanelUI::DetachWindow(wnd);
}

CTWView* NXPreviewUI::GetMediaView() const
{
    // Looked up on each call, so no pointer to a view is left over once the panel has closed.
    return m_pWnd ? dynamic_cast<CTWView*>(m_pWnd->GetControl(kMediaViewId)) : nullptr;
}

QTMovie* NXPreviewUI::GetMovie() const
{
    CTWView* view = GetMediaView();
    // Also null when the view has no item or one that is not a movie.
    return view ? dynamic_cast<QTMovie*>(view->GetItem()) : nullptr;
}

void NXPreviewUI::BuildControls()
{
    if (!m_pWnd)
        return;
    // The flag limits this to one attempt, so a missing picture is reported once and not at each
    // opening. The object is kept even when its picture failed to load.
    if (!m_pBackground && !m_backgroundTried) {
        m_backgroundTried = true;
        m_pBackground = new CPreviewPicture(kBackgroundPath);
        if (!m_pBackground->IsLoaded() && g_PanelServices.previewReport)
            g_PanelServices.previewReport("Error loading preview background pict file");
    }
    if (!m_pBackground)
        return;
    // The size comes first because the background takes its rectangle from the client area.
    m_pWnd->SizeToLayout(13);
    CRect client;
    m_pWnd->GetClientRect(&client);
    if (!m_pBackground->GetSafeHwnd())
        m_pBackground->Create(nullptr, "", WS_CHILD | WS_VISIBLE, client, m_pWnd, 65535);
    m_pWnd->BuildControls(13);
    // ApplyFlags sends each new control to the bottom, which puts the view beneath the background
    // window made before it.
    CTWView* view = GetMediaView();
    if (view)   // over the background
        ::SetWindowPos(view->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // No index is -1, so the next update counts as a change even if the steps below stop early.
    m_shownIndex = -1;
    if (!m_pDocument)
        return;
    const std::string names = ResolveMediaPath(kNamesPath);
    if (names.empty())
        return;
    m_names.SetPath(names.c_str());
    if (m_names.Load() != 0 || !view)
        return;
    auto* movie = new QTMovie;
    view->SetItem(movie, 0, 0);
    movie->Release();   // the view holds it now
    ShowPreview(GetPreviewIndex());
}

int NXPreviewUI::GetPreviewIndex() const
{
    if (!m_pDocument)
        return 0;
    const int p = m_pDocument->GetPositionType(), d = m_pDocument->GetDirectionType();
    // Four position types by three direction types give rows 0 to 11: position 2 with direction 1
    // is 3 * 2 + 1 = 7. A pair out of range falls back to row 0, the row of position 0 with
    // direction 0.
    return p >= 0 && p <= 3 && d >= 0 && d <= 2 ? 3 * p + d : 0;
}

void NXPreviewUI::ShowPreview(int index)
{
    // An index outside the table changes nothing: the current movie plays on and m_shownIndex
    // keeps its value.
    if (index < 0 || size_t(index) >= m_names.RowCount())
        return;
    if (CTWView* view = GetMediaView()) {
        // Playback stops and the old movie is unloaded before the shared item gets a new path.
        view->Stop();
        MediaItem* item = view->GetItem();
        if (item)
            item->Unload();
        std::string path = m_names.GetField(size_t(index), 0);
        if (path.size() > kMaxMoviePath)
            path.resize(kMaxMoviePath);
        const std::string file = ResolveMediaPath(path.c_str());
        // A row whose file is missing or holds no movie leaves the view stopped.
        if (item && !file.empty()) {
            item->SetPath(file.c_str());
            if (item->Load() == kMediaOk && *item->GetPath()) {
                CRect client;
                view->GetClientRect(&client);
                item->Attach(view, &client);
                item->SetLoop(1);
                view->Play();
            }
        }
    }
    // Stored even when the file could not be loaded, so that a bad row is not tried again at each
    // update.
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
