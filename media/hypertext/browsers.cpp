/*
 * Runs the hypertext browser windows, at most one of each kind, from a single hidden host window.
 * Open creates a window on first use from the kKinds table, gives it a history and perhaps a page
 * sequence, and navigates it. The windows report back as UM_BROWSER_EVENT messages, which
 * OnBrowserEvent hands to the handlers for links, buttons, menus and closing. Links with a scheme
 * of their own become actions instead of pages; a script link joins several pages into a temporary
 * file that a posted message then shows. The host deletes itself when its window is destroyed.
 */
#include "media/hypertext/browsers.h"
#include "platform/core_regularfile.h"
#include "document/command.h"
#include "document/framelink.h"
#include "document/mediapaths.h"
#include "document/nx3doc.h"
#include "mediaobjects/texttable.h"
#include "framework/fw.h"
#include "framework/skyutil.h"
#include "media/hypertext/joins.h"
#include "media/hypertext/pagesequence.h"
#include "media/hypertext/reminder.h"
#include "platform/doc_document.h"
#include "platform/doc_instance.h"
#include "res/resids.h"
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace {

CHypertextWindows* g_host = nullptr;

enum SequenceKind { kNoSequence, kPageSequence, kSubDirSequence, kFlatSequence, kManualSequence };
// The values are bits, so a kind can have both sets of buttons.
enum ButtonSet { kNoButtons = 0, kStepButtons = 1, kFindButton = 2 };

// One entry holds what Open needs to create a window of its kind. A null home sends Open to the
// INI file, and list is read only when sequence is not kNoSequence.
struct KindInfo {
    RECT rect;
    int buttons;
    UINT title;
    UINT failure;
    const char* home;      // virtual path; null: the INI key "HomePage"
    SequenceKind sequence;
    const char* list;
};

// Indexed directly by the browser kind, so the entries have to stay in the order of the kBrowser
// constants.
const KindInfo kKinds[kBrowserKinds] = {
    {{10, 40, 640, 428}, kFindButton | kStepButtons, 3100, 3101, "MEDIA:ASTDICT:START.HTM", kPageSequence,
     "MEDIA:ASTDICT:prev_next.dat"},
    {{10, 40, 640, 428}, kFindButton | kStepButtons, 3103, 3104, "MEDIA:PHOTOGAL:START.htm", kSubDirSequence,
     "MEDIA:PHOTOGAL:prev_next.dat"},
    {{10, 40, 640, 428}, kNoButtons, 151, 3105, "MEDIA:GUIDED_TOURS:THE_ESSENTIALS.HTM", kNoSequence, nullptr},
    {{10, 40, 640, 428}, kStepButtons, 3106, 3107, "MEDIA:RECORD_BREAKERS:CONTENT.HTM", kFlatSequence,
     "MEDIA:RECORD_BREAKERS:prev_next.dat"},
    {{10, 10, 640, 458}, kNoButtons, 3108, 3109, nullptr, kNoSequence, nullptr},
    {{10, 40, 640, 428}, kStepButtons, 32833, 3110, "MEDIA:HELP_MANUAL:CONTENT.HTM", kManualSequence,
     "MEDIA:HELP_MANUAL:prev_next.dat"},
};

FrameLink* Frame() { return MainFrameLink(); }

CNX3Doc* ActiveDocument() { return dynamic_cast<CNX3Doc*>(NXGetActiveDocument()); }

std::string LoadText(UINT id)
{
    CString s;
    s.LoadString(id);
    return (LPCSTR)s;
}

std::string Lower(std::string s)
{
    // The cast matters because tolower is undefined for negative values, which a plain char above
    // 127 may have.
    for (char& c : s)
        c = char(std::tolower((unsigned char)c));
    return s;
}

// Case-blind search from `from`; npos when absent.
size_t FindNoCase(const std::string& text, const char* marker, size_t from)
{
    // A marker longer than the rest of the text never enters the loop, so the comparison stays
    // inside the text.
    const size_t n = std::strlen(marker);
    for (size_t i = from; i + n <= text.size(); ++i)
        if (strncasecmp(text.data() + i, marker, n) == 0)
            return i;
    return std::string::npos;
}

bool ReadPage(const std::string& path, std::string& out)
{
    // A page may take up to 1048576 bytes, 1 << 20.
    constexpr size_t kMaxPage = size_t(1) << 20;
    return NXReadRegularFile(path, out, kMaxPage);
}

PageSequence* MakeSequence(SequenceKind kind, const char* list)
{
    // The caller owns the result. Open calls this only for kinds with a sequence, so list is not
    // null here.
    const std::string path = ResolveMediaPath(list);
    switch (kind) {
    case kPageSequence: return new PageSequence(path.c_str());
    case kSubDirSequence: return new SubDirPageSequence(path.c_str());
    case kFlatSequence: return new FlatPageSequence(path.c_str());
    case kManualSequence: return new ManualPageSequence(path.c_str());
    default: return nullptr;
    }
}

}  // namespace

std::string ReplaceAll(const std::string& text, const std::string& what, const std::string& by)
{
    // An empty search text would match at the same place forever.
    if (what.empty())
        return text;
    std::string out;
    size_t at = 0;
    for (;;) {
        const size_t hit = text.find(what, at);
        if (hit == std::string::npos)
            break;
        out.append(text, at, hit - at);
        out += by;
        // The search goes on behind the match, so inserted text is not searched again: replacing a
        // by aa in "aba" gives "aabaa" and ends.
        at = hit + what.size();
    }
    out.append(text, at, std::string::npos);
    return out;
}

std::string WebSiteURL(const char* sitePath)
{
    std::string path = std::string(kWebSiteFolder) + (sitePath ? sitePath : "");
    return std::string("file://") + ResolveMediaPath(path.c_str());
}

CHypertextWindows* CHypertextWindows::Get()
{
    // An existing host is reused only while its window exists. Otherwise a popup window of no size
    // is made, which serves to receive messages.
    if (g_host && g_host->GetSafeHwnd())
        return g_host;
    auto* host = new CHypertextWindows;
    CWnd* owner = AfxGetMainWnd();
    if (!host->CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 0, 0, owner ? owner->GetSafeHwnd() : nullptr, nullptr)) {
        delete host;
        return nullptr;
    }
    g_host = host;
    return g_host;
}

CHypertextWindows* CHypertextWindows::Current() { return g_host && g_host->GetSafeHwnd() ? g_host : nullptr; }

void CHypertextWindows::Shutdown()
{
    if (!g_host || !g_host->GetSafeHwnd())
        return;
    // The windows (owned by the main frame) go first, without the disconnect reminder;
    // each reports its closing here.
    g_host->m_disconnectReminderOff = 1;
    // The host is looked up again on every round, because destroying a browser window runs other
    // handlers that may end the host as well.
    for (int k = 0; k < kBrowserKinds && g_host; ++k)
        if (CTWWebBrowser* browser = g_host->m_browsers[k]; browser && browser->IsHWndCreated())
            browser->Destroy();
    if (g_host && g_host->GetSafeHwnd())
        g_host->DestroyWindow();
}

void CHypertextWindows::RemoveJoinedPage()
{
    // The host keeps at most one joined page on disk: this runs before a new one is made and again
    // in the destructor.
    if (!m_joinedPage.empty())
        ::unlink(m_joinedPage.c_str());
    m_joinedPage.clear();
}

CHypertextWindows::~CHypertextWindows()
{
    RemoveJoinedPage();
    for (int k = 0; k < kBrowserKinds; ++k) {
        delete m_sequences[k];
        // The entries of a history are deleted before the stack that holds them.
        if (m_history[k])
            m_history[k]->DeleteAll();
        delete m_history[k];
    }
    // Guards against clearing the pointer when it belongs to another host.
    if (g_host == this)
        g_host = nullptr;
}

LRESULT CHypertextWindows::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case UM_BROWSER_EVENT: return OnBrowserEvent(wParam, lParam);
    case UM_GALLERY_NAVIGATE: return OnShowScriptPage(wParam, lParam);
    case WM_DESTROY:
        // The windows go with the host; no reminder then.
        m_disconnectReminderOff = 1;
        break;
    case WM_NCDESTROY: {
        // This is the last message a window receives, so the object can go now. The base class
        // runs first, and its result is kept in a local because no member may be touched after the
        // delete.
        const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        delete this;
        return r;
    }
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// Returns a reference that callers assign through: the main frame's string when there is one,
// otherwise the host's own. An address written before the frame exists is therefore not seen
// afterwards.
CString& CHypertextWindows::BrowserURL()
{
    if (FrameLink* f = Frame())
        return f->BrowserURL();
    return m_ownURL;
}

// ---- Opening -------------------------------------------------------------------

void CHypertextWindows::ShowDictionary(const char* url)
{
    BrowserURL() = url ? url : "";
    Open(kBrowserDictionary, BrowserURL());
}

void CHypertextWindows::ShowPhotoGallery(const char* url) { Open(kBrowserPhotoGallery, url); }

void CHypertextWindows::ShowToursBrowser(const char* url)
{
    BrowserURL() = url ? url : "";
    Open(kBrowserTours, BrowserURL());
}

void CHypertextWindows::ShowRecordBreakers(const char* url)
{
    BrowserURL() = url ? url : "";
    Open(kBrowserRecordBreakers, BrowserURL());
}

void CHypertextWindows::ShowHelpManual(const char* url)
{
    CWaitCursor wait;
    BrowserURL() = url ? url : "";
    Open(kBrowserHelpManual, BrowserURL());
}

void CHypertextWindows::ShowInternetBrowser() { Open(kBrowserInternet, BrowserURL()); }

void CHypertextWindows::Open(int kind, const char* urlText)
{
    // The text may point into the string behind BrowserURL, so it is copied before window creation
    // can change that string.
    const std::string url = urlText ? urlText : "";
    const KindInfo& info = kKinds[kind];
    // Setup happens only while the slot is empty. A window that is already open goes straight to
    // Navigate below.
    if (!m_browsers[kind]) {
        auto* browser = new CTWWebBrowser;
        if (info.buttons & kFindButton)
            browser->AddButton(ID_WB_FIND, LoadText(IDS_FIND).c_str());
        if (info.buttons & kStepButtons) {
            browser->AddButton(ID_WB_PREVIOUS, "<<");
            browser->AddButton(ID_WB_NEXT, ">>");
        }
        // Its place on the screen, kept inside the sky (never over the main window's title
        // and menu bar).
        CRect rect(info.rect);
        if (FrameLink* frame = Frame(); frame && frame->FrameWindow()->GetSafeHwnd()) {
            const CRect sky = frame->GetSkyArea();
            const CPoint corner = frame->PlaceInSkyArea(rect.TopLeft(), CPoint(sky.left + rect.left, sky.top));
            // Moves the rectangle by the difference between the two corners, which keeps its size.
            rect.OffsetRect(corner - rect.TopLeft());
        }
        // The main frame owns the window (it stays above the main window only, a sibling of
        // the other windows the frame owns) and passes its reports on here; without a main
        // frame this window takes both parts.
        CWnd* owner = this;
        if (FrameLink* frame = Frame(); frame && frame->FrameWindow()->GetSafeHwnd())
            owner = frame->FrameWindow();
        // On failure the slot stays null, so the next call tries again from the start.
        if (!browser->Create(rect, owner, ID_BROWSER_WINDOW, LoadText(info.title).c_str(), 1)) {
            g_HypertextJoins.messageBox(LoadText(info.failure).c_str());
            delete browser;
            return;
        }
        m_browsers[kind] = browser;
        // Closed leaves the history in place, so a window opened again continues with the pages of
        // the earlier one, up to 20.
        if (!m_history[kind]) {
            m_history[kind] = new CWBHistoryStack;
            m_history[kind]->SetMaxStackSize(20);
        }
        browser->SetHistoryStack(m_history[kind]);
        if (info.home) {
            browser->SetHomePage(ResolveMediaPath(info.home));
            browser->SetButtonCaption(ID_WB_CONTENT, LoadText(IDS_CONTENT).c_str());
        } else {
            // Only the Internet kind, the one without a fixed home, comes here. The site's own
            // start page stands in when the INI file has no HomePage key.
            char home[256];
            const std::string fallback = WebSiteURL("/nxhome.htm");
            GetPrivateProfileString("Nimbolux 3", "HomePage", fallback.c_str(), home, 255, "TOLVAR.INI");
            browser->SetHomePage(home);
        }
        if (info.sequence != kNoSequence) {
            // Made anew for each window, since Closed deletes the sequence together with the slot.
            m_sequences[kind] = MakeSequence(info.sequence, info.list);
            // The step buttons start disabled, as no page is current yet; BeforeNavigate enables
            // them once it knows the neighbours.
            if (CWnd* w = browser->GetWBWindow())
                for (UINT id : {ID_WB_PREVIOUS, ID_WB_NEXT})
                    if (CWnd* b = w->GetDlgItem(int(id)))
                        b->EnableWindow(FALSE);
        }
    }
    m_browsers[kind]->Navigate(url.c_str());
}

void CHypertextWindows::ShowAll(int show)
{
    for (CTWWebBrowser* browser : m_browsers)
        if (browser && browser->IsHWndCreated())
            browser->ShowWindow(show);
}

// A null browser gives -1, as does one whose slot Closed has already cleared. Callers that get a
// kind from 0 up therefore hold a non-null pointer.
int CHypertextWindows::KindOf(CTWWebBrowser* browser) const
{
    for (int k = 0; k < kBrowserKinds; ++k)
        if (browser && m_browsers[k] == browser)
            return k;
    return -1;
}

PageSequence* CHypertextWindows::GetBrowserPageSequence(CTWWebBrowser* browser) const
{
    const int kind = KindOf(browser);
    return kind >= 0 ? m_sequences[kind] : nullptr;
}

// Gives 0 for the dictionary and 1 for the photo gallery, which the link popup takes as its
// filter, and -1 for other kinds, leaving the buffer untouched. The buffer has to hold 256
// characters.
int CHypertextWindows::GetBrowserCurrentURL(char* buffer, CTWWebBrowser* browser) const
{
    const int kind = KindOf(browser);
    if (kind != kBrowserDictionary && kind != kBrowserPhotoGallery)
        return -1;
    CWBHistoryStack* stack = browser->GetHistoryStack();
    CWBHistoryObject* head = stack ? stack->GetHead() : nullptr;
    std::snprintf(buffer, 256, "%s", head ? (LPCSTR)head->GetDocumentURL() : "");
    return kind == kBrowserDictionary ? 0 : 1;
}

// ---- Events --------------------------------------------------------------------

LRESULT CHypertextWindows::OnBrowserEvent(WPARAM code, LPARAM lParam)
{
    // The code decides what lParam is: a request, a browser, a button event or a plain command id.
    switch (int(code)) {
    case BrowserEventBeforeNavigate: return BeforeNavigate(reinterpret_cast<NavigateRequest*>(lParam));
    case BrowserEventClosed: return Closed(reinterpret_cast<CTWWebBrowser*>(lParam));
    case BrowserEventButtonClicked: return ButtonClicked(reinterpret_cast<BrowserButtonEvent*>(lParam));
    case BrowserEventMenuCommand: return MenuCommand(UINT(lParam));
    default: return 0;
    }
}

// Decides whether a link is followed as a page or carried out as an action. An action sets cancel
// to 1 and returns early; whatever reaches the end is a page, for which cancel is set to 0.
LRESULT CHypertextWindows::BeforeNavigate(NavigateRequest* request)
{
    if (!request)
        return 0;
    CTWWebBrowser* browser = request->browser;
    // The length is bounded by the array, so an address that fills it without a terminator is
    // still read within it.
    const std::string url(request->url, strnlen(request->url, sizeof request->url));
    const std::string copy = ReplaceAll(url, "%20", " ");
    const size_t colon = copy.find(':');
    if (colon != std::string::npos) {
        // Only the scheme is lowered, so that SCRIPT: and script: act alike while the argument
        // keeps its capitals.
        const std::string scheme = Lower(copy.substr(0, colon));
        const std::string argument = copy.substr(colon + 1);
        if (scheme == "script") {
            BuildScriptPage(argument.c_str());
            request->cancel = 1;
            // The address is copied into a member because the posted message is handled after this
            // function returns, when a local buffer would be gone. Posting also lets the cancelled
            // navigation finish before the next one starts.
            std::snprintf(m_scriptTarget, sizeof m_scriptTarget, "%s", (LPCSTR)BrowserURL());
            PostMessage(UM_GALLERY_NAVIGATE, 0, reinterpret_cast<LPARAM>(m_scriptTarget));
            return 1;
        }
        // Leaves before cancel is written, so the request keeps the value it came with.
        if (scheme == "center")
            return 1;
        if (scheme == "gtour") {
            request->cancel = 1;
            // A link that fills the request may have been cut short, its title taking the
            // place of the flags after it: it is refused whole rather than half read.
            if (url.size() >= sizeof request->url - 1)
                return 1;
            m_linkArgument = argument.c_str();
            // A member again, since the frame reads the text only when the posted message arrives.
            std::snprintf(m_tourArgument, sizeof m_tourArgument, "%s", argument.c_str());
            if (FrameLink* f = Frame())
                f->FrameWindow()->PostMessage(UM_OPEN_TOUR, 0, reinterpret_cast<LPARAM>(m_tourArgument));
            return 1;
        }
        if (scheme == "popup") {
            request->cancel = 1;
            m_linkArgument = argument.c_str();
            char current[256] = "";
            const int filter = GetBrowserCurrentURL(current, browser);
            CWnd* owner = browser ? browser->GetWBWindow() : nullptr;
            POINT pt{0, 0};
            GetCursorPos(&pt);
            // The popup position is given in the coordinates of the browser window, not of the
            // screen.
            if (owner)
                owner->ScreenToClient(&pt);
            // The previous popup goes before a new one is tracked.
            g_HypertextJoins.deleteLinkPopup();
            g_HypertextJoins.trackLinkPopup(owner, filter, filter >= 0 ? current : "", argument.c_str(), pt);
            return 1;
        }
        if (scheme == "load") {
            request->cancel = 1;
            // One LOAD SETTINGS statement and nothing else: a name that would end the
            // statement or open a block is refused, and so is one too long for it.
            const std::string statement = "LOAD SETTINGS " + argument + ";";
            // The words around the name take 15 characters, 14 before it and the semicolon, so a
            // name of up to 240 characters fits the limit of 255.
            if (argument.find_first_of(";{}\r\n") != std::string::npos || statement.size() > 255)
                return 1;
            if (CNX3Doc* doc = ActiveDocument()) {
                ForwardReplay forwards;
                ExecuteString(doc, statement.c_str());
                doc->Refresh(nullptr, 0, nullptr);
            }
            return 1;
        }
        // Any other scheme: a page. Its folder's content page gives the Content button
        // its target. The folder keeps the link's own spelling: in other capitals it may
        // name another folder (a data tree may hold "MEDIA" beside an unrelated "media").
        // The page's name is looked up whatever its capitals when it is shown, as a link's.
        const size_t at = FindNoCase(copy, "content.htm", 0);
        // For file:/x/Content.htm the folder part is file:/x/ and the new home page
        // file:/x/ctn.htm.
        if (at != std::string::npos && at > 0 && browser)
            browser->SetHomePage((copy.substr(0, at) + "ctn.htm").c_str());
    }
    if (PageSequence* seq = GetBrowserPageSequence(browser)) {
        // The sequence gets the address as it arrived, with %20 still in it. Its place has to be
        // set first, because both buttons are enabled from it.
        seq->SetCurrentFromPath(url.c_str());
        if (CWnd* w = browser->GetWBWindow()) {
            if (CWnd* b = w->GetDlgItem(int(ID_WB_PREVIOUS)))
                b->EnableWindow(seq->HasPrevious());
            if (CWnd* b = w->GetDlgItem(int(ID_WB_NEXT)))
                b->EnableWindow(seq->HasNext());
        }
    }
    request->cancel = 0;
    return 1;
}

LRESULT CHypertextWindows::ButtonClicked(BrowserButtonEvent* event)
{
    if (!event)
        return 0;
    const int kind = KindOf(event->browser);
    switch (UINT(event->id)) {
    case ID_WB_FIND:
        // The catalogue is chosen before the command is posted, so it is in place when the command
        // is handled. Windows of other kinds leave the choice as it is.
        if (kind == kBrowserDictionary)
            g_HypertextJoins.setFindCatalogue(8);
        else if (kind == kBrowserPhotoGallery)
            g_HypertextJoins.setFindCatalogue(9);
        if (FrameLink* f = Frame())
            f->FrameWindow()->PostMessage(WM_COMMAND, ID_INFO_FIND);
        return 1;
    case ID_WB_PREVIOUS: StepSequence(event->browser, false); return 1;
    case ID_WB_NEXT: StepSequence(event->browser, true); return 1;
    default: return 0;
    }
}

void CHypertextWindows::StepSequence(CTWWebBrowser* browser, bool forward)
{
    PageSequence* seq = GetBrowserPageSequence(browser);
    if (!seq)
        return;
    char path[255];
    const int n = forward ? seq->GoNext(path, sizeof path) : seq->GoPrevious(path, sizeof path);
    // A result of 0 or less means there is no page to go to, and the window stays where it is.
    if (n > 0)
        browser->Navigate(path);
}

LRESULT CHypertextWindows::Closed(CTWWebBrowser* browser)
{
    g_HypertextJoins.deleteLinkPopup();
    const int kind = KindOf(browser);
    if (kind < 0)
        return 1;
    // The slot is emptied before the reminder runs, so a call to Open in the meantime creates a
    // new window instead of using the closed one. A repeated report for the same browser finds no
    // kind and ends above.
    m_browsers[kind] = nullptr;
    delete m_sequences[kind];
    m_sequences[kind] = nullptr;
    if (kind == kBrowserInternet && !m_disconnectReminderOff) {
        const std::string text = LoadText(IDS_DISCONNECT_REMINDER);
        // The reminder gets the address of the flag, so the dialog can switch off later reminders.
        // Shutdown and WM_DESTROY set the same flag to suppress it.
        CReminderDialog reminder(AfxGetMainWnd(), text.c_str(), &m_disconnectReminderOff);
        g_HypertextJoins.runReminder(reminder);
    }
    return 1;
}

LRESULT CHypertextWindows::MenuCommand(UINT id)
{
    const std::string command = g_HypertextJoins.linkPopupCommand(id);
    CNX3Doc* doc = ActiveDocument();
    if (!command.empty() && doc) {
        std::vector<char*> statements;
        // The extra 1 makes room for the terminating zero.
        SplitStatementsInto(command.c_str(), int(command.size()) + 1, statements);
        ForwardReplay forwards;
        for (char* s : statements) {
            // Set again for each statement, so that none depends on a mode left by the one before.
            SetAbsoluteMode(1);
            ExecuteString(doc, s);
            // Each statement is a separate block that has to be freed here; the vector frees only
            // its pointers.
            FW_BlockFree(s);
        }
        // One refresh after the last statement covers them all.
        doc->Refresh(nullptr, 0, nullptr);
        g_HypertextJoins.deleteLinkPopup();
    }
    return 1;
}

LRESULT CHypertextWindows::OnShowScriptPage(WPARAM, LPARAM lParam)
{
    const std::string path = lParam ? reinterpret_cast<const char*>(lParam) : "";
    // An open gallery is reused; otherwise ShowPhotoGallery creates one and navigates it to the
    // same path.
    if (m_browsers[kBrowserPhotoGallery])
        m_browsers[kBrowserPhotoGallery]->Navigate(path.c_str());
    else
        ShowPhotoGallery(path.c_str());
    return 0;
}

// ---- The joined page of a script link -------------------------------------------

void CHypertextWindows::BuildScriptPage(const char* argumentText)
{
    // The argument names a table file. Its first row holds the folder, and each later row one page
    // in that folder. The steps up to the loading of the table leave without touching the previous
    // joined page.
    const std::string argument = argumentText ? argumentText : "";
    if (argument.empty() || argument.size() > 255 || !IsContainedVirtualPath(argument.c_str()))
        return;
    TextTable table;
    table.SetPath(ResolveMediaPath(argument.c_str()));
    if (table.Load() != 0)
        return;

    // A name of its own, made afresh in the user's private runtime folder (the temporary
    // folder when there is none): no one else can take or foresee it.
    RemoveJoinedPage();
    std::string folder = NXPrivateRuntimeFolder();
    if (folder.empty()) {
        char temp[512];
        GetTempPath(sizeof temp, temp);
        folder = temp;
    }
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    std::string target = folder + "joined-XXXXXX.htm";
    // The 4 is the length of the suffix .htm, which mkostemps needs to find the six X characters
    // it replaces. The file is created and opened in one step.
    const int fd = ::mkostemps(target.data(), 4, O_CLOEXEC);
    if (fd < 0) {
        g_HypertextJoins.messageBox(LoadText(IDS_CANNOT_OPEN_TEMP_FILE).c_str());
        return;
    }
    BrowserURL() = target.c_str();
    // Remembered as soon as the file exists, so RemoveJoinedPage can delete it even if no page is
    // added below.
    m_joinedPage = target;
    if (FrameLink* f = Frame())
        f->SetGeneratedPage(target.c_str());

    const std::string folderCell = table.GetField(0, 0);
    std::string baseFolder =
        IsContainedVirtualPath(folderCell.c_str()) ? ResolveMediaPath(folderCell.c_str()) : std::string();
    if (!baseFolder.empty() && baseFolder.back() != '/')
        baseFolder += '/';
    std::string out;
    std::string lastPage;
    bool anyRead = false;
    for (size_t row = 1; row < table.RowCount(); ++row) {
        const std::string name = table.GetField(row, 0);
        // Folder and name are checked as one path, because the name may contain folder steps of
        // its own.
        const std::string virtualPage = folderCell + name;
        std::string page;
        if (name.empty() || baseFolder.empty() || !IsContainedVirtualPath(virtualPage.c_str()) ||
            !ReadPage(ResolveMediaPath(virtualPage.c_str()), page)) {
            g_HypertextJoins.messageBox(LoadText(IDS_CANNOT_OPEN_FILE).c_str());
            // One unreadable page ends the joining, but the pages already gathered are still
            // written out.
            break;
        }
        const bool first = !anyRead;
        anyRead = true;
        lastPage = page;
        // The first page gives everything from the end of its head to the end of its body, later
        // pages only the part from their first table on. That way the joined file has one head and
        // one body.
        const size_t marker = FindNoCase(page, first ? "</HEAD" : "<TABLE", 0);
        if (marker == std::string::npos)
            continue;
        // Both markers, </HEAD and <TABLE, are six characters long, hence the 6.
        const size_t body = FindNoCase(page, "</BODY", marker + 6);
        if (body == std::string::npos)
            continue;
        if (first)
            out += "<HTML>\n<HEAD>\n<TITLE>VAVU_RIRIDIR</TITLE>\n<BASE HREF=\"file:" + baseFolder + "\">\n";
        out.append(page, marker, body - marker);
    }
    // The closing part of the last page read, whether or not it added a table.
    const size_t lastBody = anyRead ? FindNoCase(lastPage, "</BODY", 0) : std::string::npos;
    if (lastBody != std::string::npos)
        out.append(lastPage, lastBody, std::string::npos);
    else
        out += "</BODY></HTML>\n";
    const char* p = out.data();
    size_t left = out.size();
    while (left > 0) {
        // A write may take only part of the data, so the loop goes on from where it stopped. An
        // error or a count of 0 ends it and leaves the file short.
        const ssize_t n = ::write(fd, p, left);
        if (n <= 0)
            break;
        p += n;
        left -= size_t(n);
    }
    ::close(fd);
}
