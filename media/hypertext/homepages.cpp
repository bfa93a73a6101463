/*
 * Builds the five button pages of the Home window and turns a click on one of their buttons into
 * program content. A page loads its picture in the constructor, makes its buttons on WM_CREATE and
 * then calls OnCreated, which the lectures page uses to add a scroll bar. A click comes back as
 * WM_COMMAND, where the base class filters it by id, handles help mode and otherwise hands the id
 * to the page's OnPageButton. From there it leaves as a command posted to the main window, a page
 * opened through CHypertextWindows, or a tour text sent to the frame. CreateHomeWindow puts the
 * pages into the frame and creates the window.
 */
#include "media/hypertext/homepages.h"
#include "mediaobjects/cachedbitmap.h"
#include "document/framelink.h"
#include "document/mediapaths.h"
#include "document/nx3doc.h"
#include "media/hypertext/browsers.h"
#include "media/hypertext/homeframe.h"
#include "media/hypertext/joins.h"
#include "platform/doc_document.h"
#include "res/resids.h"
#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#ifndef SBS_RIGHTALIGN
#define SBS_RIGHTALIGN 0x0004L
#endif

namespace {

// Button a of a page has the id kFirstButton + a. The pages also compare ids with literal 10000
// and up, so the two must change together.
constexpr UINT kFirstButton = 10000;

FrameLink* Frame() { return MainFrameLink(); }

// Posted rather than sent, so the button's click handler returns before the command runs. Without
// a main window the click has no effect.
void PostToFrame(UINT command)
{
    if (CWnd* f = AfxGetMainWnd())
        f->PostMessage(WM_COMMAND, command);
}

// The Internet Browser on a page of the site.
void OpenSitePage(const std::string& url)
{
    // The posted command carries no address, so the URL has to be in place before it goes out.
    if (CHypertextWindows* host = CHypertextWindows::Get())
        host->BrowserURL() = url.c_str();
    PostToFrame(ID_BROWSE_URL);
}

// 142 by 30 pixels, the same size as one button image in the page picture, so images are not
// scaled.
RECT Band(int top) { return RECT{0, top, 142, top + 30}; }

}  // namespace

// ---------------------------------------------------------------------------

CHomePage::CHomePage(const char* picture, int buttons, int commandRange, bool fillsRest)
    : m_buttonCount(buttons), m_commandRange(commandRange), m_fillsRest(fillsRest)
{
    m_picture = new CachedBitmap;
    const std::string path = ResolveMediaPath(picture);
    m_picture->SetPath(path.c_str());
    const int loaded = m_picture->Load();
    // A picture that cannot be read leaves its buttons blank: the user is told once which
    // file it is, and the buttons still work.
    static std::set<std::string> told;
    // insert().second is true only the first time a path goes in, and the load result is tested
    // first, so paths that load are not recorded. The set is static and therefore shared by all
    // pages.
    if (loaded != kMediaOk && told.insert(path).second) {
        const std::string text = "'" + path + "'\n" +
                                 (loaded == kMediaPictureNotOpened ? "Can't open file" : "File damaged") +
                                 ": the buttons of this page show no pictures.";
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
    }
}

CHomePage::~CHomePage()
{
    // The buttons go before the picture because SetImages gave each of them a pointer to it.
    for (CPictureButton* b : m_buttons)
        delete b;
    if (m_picture) {
        m_picture->Unload();
        m_picture->Release();
    }
}

LRESULT CHomePage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        // The buttons are children of this page, so they can be made only once its window exists.
        // They are pushed in id order, which lets m_buttons[a] stand for id 10000 + a later on.
        for (int a = 0; a < m_buttonCount; ++a) {
            auto* button = new CPictureButton(GetParent(), 0);
            // For a = 2 the normal image covers rows 125 to 155 and the pressed one rows 156 to
            // 186. The focused and disabled looks reuse the normal image.
            const RECT normal{1, 62 * a + 1, 143, 62 * a + 31};
            const RECT pressed{1, 62 * a + 32, 143, 62 * a + 62};
            button->SetImages(m_picture, normal, pressed, normal, normal);
            button->Create(ButtonRect(a), this, kFirstButton + UINT(a));
            m_buttons.push_back(button);
        }
        OnCreated();
        return r;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        CDC* dc = BeginPaint(&ps);
        Paint(dc);
        EndPaint(&ps);
        return 0;
    }
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam);
        // The accepted range may be wider than the buttons: the tours page has 6 buttons but takes
        // 12 ids. Ids outside it go on to the base class.
        if (id < kFirstButton || id >= kFirstButton + UINT(m_commandRange))
            break;
        if (HIWORD(wParam) != BN_CLICKED)
            return 0;
        FrameLink* f = Frame();
        if (f && f->HelpMode()) {
            // Help-cursor mode: the button's help page instead of its action.
            char page[128] = "";
            // A button with no help topic leaves the buffer empty; the click is then swallowed and
            // help mode stays on.
            GetHelpTopicPath(int(id), page, 0);
            if (!page[0])
                return 0;
            f->SetHelpMode(0);
            if (CHypertextWindows* host = CHypertextWindows::Get())
                host->ShowHelpManual(ResolveMediaPath(page));
            if (auto* doc = dynamic_cast<CNX3Doc*>(NXGetActiveDocument()))
                doc->Refresh(nullptr, 0, nullptr);
            return 0;
        }
        // Guards the tables the pages index by id. On the tours page 10007 passes the range test
        // above but has no entry in its six books, so it ends here.
        if (int(id - kFirstButton) < m_buttonCount)
            OnPageButton(id);
        return 0;
    }
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CHomePage::Paint(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    // Rectangle outlines with the current pen, so each fill needs a pen of its own colour to avoid
    // a visible border.
    CBrush strip(kHomeStripColor);
    CPen stripPen(PS_SOLID, 1, kHomeStripColor);
    CBrush* oldBrush = dc->SelectObject(&strip);
    CPen* oldPen = dc->SelectObject(&stripPen);
    dc->Rectangle(0, 0, 45, client.bottom);
    if (m_fillsRest) {
        CBrush face(::GetSysColor(COLOR_BTNFACE));
        CPen facePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNFACE));
        dc->SelectObject(&face);
        dc->SelectObject(&facePen);
        dc->Rectangle(45, 0, client.right, client.bottom);
        // The face brush and pen are destroyed at the end of this block and must not be selected
        // in the DC by then.
        dc->SelectObject(&strip);
        dc->SelectObject(&stripPen);
    }
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    dc->SelectObject(&black);
    for (const std::vector<POINT>& bracket : Brackets())
        dc->Polyline(bracket.data(), int(bracket.size()));
    // The DC gets its own pen and brush back before the local ones are destroyed.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

// ---- News ----------------------------------------------------------------------

CHomeNewsPage::CHomeNewsPage() : CHomePage("Media:Home:News.pic", 6, 6, false) {}

// The first button stands apart; the other five follow 32 pixels apart from 60, the last at 188.
RECT CHomeNewsPage::ButtonRect(int a) const { return a == 0 ? Band(7) : Band(32 * (a - 1) + 60); }

// Joins the second button to the last: 74 and 203 lie about halfway down the buttons at 60 and
// 188.
std::vector<std::vector<POINT>> CHomeNewsPage::Brackets() const { return {{{144, 74}, {150, 74}, {150, 203}, {143, 203}}}; }

void CHomeNewsPage::OnPageButton(UINT id)
{
    static const char* const kPages[] = {"/webfolder/astronom/nx3/nx3htm/nx3_urls.htm",
                                         "/webfolder/astronom/nx3/nx3htm/galaxy.htm",
                                         "/webfolder/astronom/nx3/nx3htm/objects.htm",
                                         "/webfolder/astronom/nx3/nx3htm/space.htm"};
    if (id == 10000) {
        PostToFrame(ID_INFO_SKY_DIARY);
    } else if (id <= 10004) {
        OpenSitePage(WebSiteURL(kPages[id - 10001]));
    } else {
        char page[256];
        const std::string fallback = WebSiteURL("/webfolder/astronom/nx3/nx3htm/nx3upd.htm");
        // An UpdatePage entry in the INI file replaces the built-in address, which serves as the
        // default when there is none. Only the sixth button, 10005, gets here.
        GetPrivateProfileString("Nimbolux 3", "UpdatePage", fallback.c_str(), page, 255, "TOLVAR.INI");
        OpenSitePage(page);
    }
}

// ---- Dossier -------------------------------------------------------------------

CHomeDossierPage::CHomeDossierPage() : CHomePage("Media:Home:Dossier.pic", 3, 3, false) {}

// Tops at 7, 59 and 111; the bracket below runs from the middle of the first button to the middle
// of the last.
RECT CHomeDossierPage::ButtonRect(int a) const { return Band(52 * a + 7); }

std::vector<std::vector<POINT>> CHomeDossierPage::Brackets() const
{
    return {{{144, 21}, {150, 21}, {150, 126}, {143, 126}}};
}

void CHomeDossierPage::OnPageButton(UINT id)
{
    // In button order; the base class lets through only ids below the button count, so the index
    // stays within 0 to 2.
    static const UINT kCommands[] = {ID_INFO_RECORD_BREAKERS, ID_INFO_DICTIONARY, ID_INFO_PHOTO_GALLERY};
    PostToFrame(kCommands[id - kFirstButton]);
}

// ---- Astronomy Lectures ---------------------------------------------------------

CHomeStoryPage::CHomeStoryPage() : CHomePage("Media:Home:Story.pic", 10, 10, true) {}

// Still null, and harmless to delete, when the page's window was never created.
CHomeStoryPage::~CHomeStoryPage() { delete m_pScrollBar; }

RECT CHomeStoryPage::ButtonRect(int a) const
{
    RECT r = Band(32 * a + 7);
    // Scrolling moves the button windows themselves: button 3 lies at 103, and at 83 with a scroll
    // position of 20.
    r.top -= m_scrollPos;
    r.bottom -= m_scrollPos;
    return r;
}

// Ids 10000 to 10009 become commands 32980 to 32989, so those ten commands have to stay
// consecutive and in button order.
void CHomeStoryPage::OnPageButton(UINT id) { PostToFrame(id + 22980); }

void CHomeStoryPage::OnCreated()
{
    CRect client;
    GetClientRect(&client);
    m_pScrollBar = new CScrollBar;
    m_pScrollBar->Create(WS_CHILD | WS_VISIBLE | SBS_VERT | SBS_RIGHTALIGN,
                         CRect(client.right - 18, 0, client.right, client.bottom), this, 11000);
    // Scroll ranges include their maximum, so 326 rows give 0 to 325. The last button ends at 32 *
    // 9 + 7 + 30 = 325.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_PAGE | SIF_RANGE, 0, m_contentHeight - 1, UINT(client.Height()), 0, 0};
    m_pScrollBar->SetScrollInfo(&si);
}

void CHomeStoryPage::ScrollTo(int position)
{
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    if (m_pScrollBar)
        m_pScrollBar->GetScrollInfo(&si, SIF_ALL);
    // With a client height of 294 the limit is 325 - 294 = 31. A hidden bar has range and page 0,
    // which holds the position at 0.
    const int limit = std::max(0, si.nMax - int(si.nPage));
    m_scrollPos = std::clamp(position, 0, limit);
    if (m_pScrollBar)
        m_pScrollBar->SetScrollPos(m_scrollPos);
    // When scrolling down the buttons move up, so the top one goes first and each next one moves
    // into space already vacated; scrolling up starts from the bottom. Otherwise neighbours would
    // overlap while they are redrawn one by one.
    const bool down = m_scrollPos > m_lastScrollPos;
    const int n = int(m_buttons.size());
    for (int k = 0; k < n; ++k) {
        const int a = down ? k : n - 1 - k;
        if (m_buttons[size_t(a)]->GetSafeHwnd()) {
            const RECT r = ButtonRect(a);
            m_buttons[size_t(a)]->MoveWindow(&r);
            m_buttons[size_t(a)]->UpdateWindow();
        }
    }
    m_lastScrollPos = m_scrollPos;
}

LRESULT CHomeStoryPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Positions computed here may fall outside the range, since ScrollTo clamps them. A page step
    // goes straight to the end, and codes such as SB_ENDSCROLL move nothing.
    if (message == WM_VSCROLL && m_pScrollBar) {
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        m_pScrollBar->GetScrollInfo(&si, SIF_ALL);
        const int limit = si.nMax - int(si.nPage);
        int position = m_scrollPos;
        switch (LOWORD(wParam)) {
        case SB_LINEUP: position -= 1; break;
        case SB_LINEDOWN: position += 1; break;
        case SB_PAGEDOWN:
        case SB_BOTTOM: position = limit; break;
        case SB_THUMBPOSITION:
        // nTrackPos holds the full 32-bit thumb position, while the message itself carries only 16
        // bits.
        case SB_THUMBTRACK: position = si.nTrackPos; break;
        case SB_PAGEUP:
        case SB_TOP: position = 0; break;
        default: return 0;
        }
        ScrollTo(position);
        return 0;
    }
    if (message == WM_SIZE && wParam == SIZE_RESTORED && m_pScrollBar && m_pScrollBar->GetSafeHwnd()) {
        const LRESULT r = CHomePage::WindowProc(message, wParam, lParam);
        const int width = LOWORD(lParam), height = HIWORD(lParam);
        m_pScrollBar->MoveWindow(width - 18, 0, 18, height);
        // A height of 294 keeps the bar with a page of 294; at 326 or more all buttons fit, so the
        // bar is emptied and hidden.
        if (height < m_contentHeight) {
            SCROLLINFO si{sizeof(SCROLLINFO), SIF_PAGE | SIF_RANGE, 0, m_contentHeight - 1, UINT(height), 0, 0};
            m_pScrollBar->SetScrollInfo(&si);
            m_pScrollBar->ShowWindow(SW_SHOW);
        } else {
            SCROLLINFO si{sizeof(SCROLLINFO), SIF_PAGE | SIF_RANGE, 0, 0, 0, 0, 0};
            m_pScrollBar->SetScrollInfo(&si);
            m_pScrollBar->ShowWindow(SW_HIDE);
        }
        // Every such resize returns to the top, so no offset from the old height survives.
        ScrollTo(0);
        return r;
    }
    return CHomePage::WindowProc(message, wParam, lParam);
}

// ---- Using Nimbolux --------------------------------------------------------------

CHomeUsingPage::CHomeUsingPage() : CHomePage("Media:Home:UsingNX.pic", 9, 9, false) {}

// Two groups, at 2, 33 and 64 and then from 102 to 257, each with its own bracket.
RECT CHomeUsingPage::ButtonRect(int a) const { return a < 3 ? Band(31 * a + 2) : Band(31 * (a - 3) + 102); }

std::vector<std::vector<POINT>> CHomeUsingPage::Brackets() const
{
    return {{{144, 17}, {150, 17}, {150, 78}, {143, 78}}, {{144, 116}, {150, 116}, {150, 272}, {143, 272}}};
}

void CHomeUsingPage::OnPageButton(UINT id)
{
    switch (id) {
    case 10000: {
        CWaitCursor wait;
        // Goes through the join table, whose default does nothing until InstallHypertext connects
        // the real start screen.
        g_HypertextJoins.runStartScreen(this);
        break;
    }
    case 10001:
        if (CHypertextWindows* host = CHypertextWindows::Get())
            host->ShowHelpManual(
                (std::string("file://") + ResolveMediaPath("MEDIA:HELP_MANUAL:OTHER:Custom.htm")).c_str());
        break;
    case 10002: PostToFrame(ID_HELP_MANUAL); break;
    default: {
        static const char* const kTours[] = {"Time", "Locat", "Aim", "ContTime", "TrackAim", "Control"};
        const int k = int(id) - 10003;
        if (k < 0 || k > 5)
            break;
        CString title;
        // The title strings must have consecutive ids in the order of kTours. Button 10005 gives k
        // = 2, hence Aim.gtr and the third title.
        title.LoadString(UINT(IDS_HOME_TITLE_FIRST + k));
        char text[200];
        std::snprintf(text, sizeof text, "MEDIA:GTOURS:Panels:%s.gtr; %s;0;1;", kTours[k], (LPCSTR)title);
        // Sent, not posted: the message carries a pointer to the local buffer, which is gone once
        // this method returns.
        if (CWnd* f = AfxGetMainWnd())
            f->SendMessage(UM_OPEN_TOUR, 0, reinterpret_cast<LPARAM>(text));
        break;
    }
    }
}

// ---- Astronomy Tours --------------------------------------------------------------

CHomeToursPage::CHomeToursPage() : CHomePage("Media:Home:Tours.pic", 6, 12, true) {}

RECT CHomeToursPage::ButtonRect(int a) const { return Band(32 * a + 7); }

std::vector<std::vector<POINT>> CHomeToursPage::Brackets() const
{
    return {{{144, 21}, {150, 21}, {150, 181}, {143, 181}}};
}

void CHomeToursPage::OnPageButton(UINT id)
{
    // In button order, one book for each of the six buttons.
    static const char* const kBooks[] = {
        "Media:GUIDED_TOURS:The_Essentials.htm",        "Media:GUIDED_TOURS:Sun_Moon_and_Earth.htm",
        "Media:GUIDED_TOURS:The_Planets.htm",           "Media:GUIDED_TOURS:Comets_and_asteroids.htm",
        "Media:GUIDED_TOURS:Sights_in_the_sky.htm",     "Media:GUIDED_TOURS:Spaceflight.htm"};
    if (CHypertextWindows* host = CHypertextWindows::Get())
        host->ShowToursBrowser(ResolveMediaPath(kBooks[id - kFirstButton]));
}

// ---- The window ---------------------------------------------------------------------

CWnd* CreateHomeWindow(FrameLink* frame)
{
    auto* home = new CHomeFrame(22, 6, 5, 5);
    // Titles and pages run in parallel, and their order is both the tab order from the top and the
    // count HomeSelectedPage() uses.
    const UINT titles[] = {IDS_NEWS, IDS_DOSSIER, IDS_ASTRONOMY_LECTURES, IDS_USING_NIMBOLUX, IDS_ASTRONOMY_TOURS};
    CWnd* pages[] = {new CHomeNewsPage, new CHomeDossierPage, new CHomeStoryPage, new CHomeUsingPage,
                     new CHomeToursPage};
    for (int i = 0; i < 5; ++i) {
        CString title;
        title.LoadString(titles[i]);
        home->AddPage(pages[i], title);
    }
    // Each call makes a separate font, because SetFonts takes ownership of both and one shared
    // object would have two owners.
    auto font = [] {
        auto* f = new CFont;
        f->CreateFont(-12, 0, 0, 0, 700, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                      DEFAULT_PITCH, "Arial");
        return f;
    };
    home->SetFonts(font(), font(), FALSE);
    CString caption;
    caption.LoadString(IDS_HOME_CAPTION);
    // Without a frame the window goes to the screen origin, and the bottom of 0 asks for no extra
    // height beyond its pages.
    const CRect rect = frame ? frame->HomeRect() : CRect(0, 0, 1, 0);
    if (!home->CreateHome(caption, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, rect, FrameWindowOf(frame))) {
        delete home;
        return nullptr;
    }
    return home;
}
