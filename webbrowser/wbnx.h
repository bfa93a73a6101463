// The browser library: windows that show the HTML pages of the data tree with a row of
// buttons and a history, and report what happens in them to their parent window with
// UM_BROWSER_EVENT.
//
// What it keeps of the contract the program relies on: the calls below and their
// records; every navigation, whether a link was clicked, a history button pressed or
// Navigate called, is reported first as BrowserEvent::BeforeNavigate and not shown when
// the parent sets `cancel`; buttons added with AddButton are child windows of
// GetWBWindow() and report their clicks as BrowserEvent::ButtonClicked; a menu command
// that reaches the window (a popup menu it owns) is reported as
// BrowserEvent::MenuCommand; BrowserEvent::Closed is sent once when the window goes, and
// the library then deletes the browser object itself.
//
// What it leaves out: it never goes on the network. Web addresses show a notice page
// instead; local files are shown only when the path filter (WBSetPathFilter) allows
// them. Pages are read as Windows-1252 text and drawn by the toolkit's rich-text engine,
// which knows a subset of HTML (no scripts, frames or forms); a page is laid out only up
// to limits that keep its layout short, and a TITLE's tool tip shows its text as written.
// No printing.
#pragma once
#include "platform/afx.h"
#include <cstdint>
#include <string>
#include <vector>

#define UM_BROWSER_EVENT 0x9DC

enum BrowserEvent : int {
    BrowserEventBeforeNavigate = 0,
    BrowserEventClosed = 6,
    BrowserEventButtonClicked = 10,
    BrowserEventMenuCommand = 11,
};

// The library's own buttons; the program only sets the caption of ID_WB_CONTENT.
constexpr UINT ID_WB_BACK = 8001;
constexpr UINT ID_WB_FORWARD = 8002;
constexpr UINT ID_WB_CONTENT = 8003;
constexpr UINT ID_WB_HISTORY = 8004;
// Buttons the program adds.
constexpr UINT ID_WB_FIND = 8007;
constexpr UINT ID_WB_PREVIOUS = 8008;
constexpr UINT ID_WB_NEXT = 8009;
constexpr UINT ID_BROWSER_WINDOW = 123456;

class CTWWebBrowser;

// Event 0: the library fills it, the parent sets `cancel` before the message returns.
struct NavigateRequest {
    char url[1024];
    int32_t cancel;
    CTWWebBrowser* browser;
};

// Event 10.
struct BrowserButtonEvent {
    int32_t id;
    CTWWebBrowser* browser;
};

class CWBHistoryObject : public CObject {
public:
    CWBHistoryObject(const CString& title, const CString& url) : m_title(title), m_url(url) {}
    const CString& GetDocumentTitle() const { return m_title; }
    const CString& GetDocumentURL() const { return m_url; }

private:
    CString m_title;
    CString m_url;
};

// The pages a window has shown, oldest first, with the position of the page shown. A
// new page drops the pages ahead of the position and, past the maximum, the oldest.
class CWBHistoryStack {
public:
    CWBHistoryStack() = default;
    ~CWBHistoryStack() { DeleteAll(); }
    CWBHistoryStack(const CWBHistoryStack&) = delete;
    CWBHistoryStack& operator=(const CWBHistoryStack&) = delete;

    // The entry of the page shown, null when empty.
    CWBHistoryObject* GetHead() const;
    CWBHistoryObject* GetAt(int index) const;
    void DeleteAll();
    int16_t GetCurStackSize() const { return m_curSize; }
    void SetMaxStackSize(int16_t size) { m_maxSize = size < 1 ? 1 : size; }

    // Library side.
    int GetPosition() const { return m_position; }
    void SetPosition(int position);
    void Push(const CString& title, const CString& url);

private:
    std::vector<CWBHistoryObject*> m_entries;
    int m_position = -1;
    int16_t m_curSize = 0;
    int16_t m_maxSize = 20;
};

class CWBFrameWnd;

class CTWWebBrowser {
public:
    CTWWebBrowser();
    virtual ~CTWWebBrowser();

    // Makes the window (hidden until the first page) with its button row; `parent`
    // receives the events. Nonzero on success.
    virtual BOOL Create(const RECT& rect, CWnd* parent, UINT id, LPCSTR title, int flags);
    virtual void Destroy();
    virtual void Dispose() {}
    // Reports the URL and shows it unless the parent cancels. A URL is "file://" and a
    // path, a plain path, a web address (shown as a notice) or a program link that the
    // parent is expected to cancel. A relative path is taken from the page shown.
    virtual BOOL Navigate(LPCSTR url);
    virtual void Stop() {}
    virtual void Print() {}
    virtual BOOL GoBack();
    virtual BOOL GoForward();
    virtual BOOL GoHome();
    // A menu of the history; the chosen page is shown.
    virtual void ShowHistory();
    virtual void ChangeFont(int pointSize);
    virtual BOOL ShowWindow(int show);
    virtual BOOL IsHWndCreated() const;
    virtual void SetHomePage(LPCSTR path) { m_homePage = path ? path : ""; }
    virtual LPSTR GetStaticTitle() { return m_staticTitle; }
    virtual void SetHistoryStack(CWBHistoryStack* stack) { m_history = stack; }
    virtual CWBHistoryStack* GetHistoryStack() const { return m_history; }
    virtual void SetCurHistoryItem(int16_t item) { m_curHistoryItem = item; }
    virtual int16_t GetCurHistoryItem() const { return m_curHistoryItem; }
    virtual void SetButtonCaption(UINT id, LPCSTR caption);
    virtual void AddButton(UINT id, LPCSTR caption);
    virtual void SetWidth(int width);
    virtual void SetHeight(int height);
    virtual CWnd* GetWBWindow() const;
    // The window's events (library side): button and menu commands.
    virtual LRESULT OnWBEvent(UINT id, LPARAM lParam);
    virtual void SetDefaultFont(int pointSize) { m_fontPoints = pointSize; }

    // What the page shown is: its URL as shown (file URLs as "file://" + path), its
    // title and its text; the home page set last.
    const CString& GetCurrentURL() const { return m_currentURL; }
    std::string GetPageText() const;
    const CString& GetHomePage() const { return m_homePage; }
    // The link targets of the page shown, in document order, as written.
    std::vector<std::string> GetLinks() const;
    // The picture files the page shown has drawn, in the order they were read.
    std::vector<std::string> GetPictures() const;
    // The colours the page shown draws its links in, one for each run of link text in
    // document order, and the page's background.
    std::vector<COLORREF> GetLinkColours() const;
    COLORREF GetBackgroundColour() const;
    // Follows a link of the page shown as a click on it does (tests use it too).
    BOOL FollowLink(LPCSTR href);

private:
    friend class CWBFrameWnd;
    // Reports and shows; fromHistory: the entry `historyIndex` becomes the position.
    BOOL NavigateTo(const std::string& url, int historyIndex);
    void LayoutChildren();
    void OnWindowGone();
    CWnd* ButtonAt(size_t i) const;

    CWBFrameWnd* m_window = nullptr;
    CWnd* m_parent = nullptr;
    char m_staticTitle[256] = {};
    CWBHistoryStack* m_history = nullptr;
    int16_t m_curHistoryItem = -1;
    CString m_homePage;
    CString m_currentURL;
    std::string m_currentFile;   // the file shown, empty for a notice page
    struct Button {
        UINT id;
        CString caption;
        CWnd* wnd;
    };
    std::vector<Button> m_buttons;
    int m_fontPoints = 10;
    CWnd* m_view = nullptr;
};

// Which local files a window may show or take pictures from: the program gives the
// library its data folders. Without a filter every readable file is allowed.
void WBSetPathFilter(bool (*allowed)(const char* path));
using WBPathFilter = bool (*)(const char* path);
WBPathFilter WBGetPathFilter();
// A file URL or plain path turned into a path: "file://" and "file:" taken off, %xx
// escapes decoded, an anchor or query cut. Empty for other schemes.
std::string WBFileOfURL(const char* url);
// Largest page or picture file the library reads.
constexpr long kWBMaxFileBytes = 8L << 20;
// Deepest nesting of tables, lists, quotations and divisions a page shown may have: the
// toolkit's layout takes far too long on pages nested much deeper.
constexpr int kWBMaxNesting = 64;
// The deepest nesting of those elements in the page's text (unclosed ones count as open).
int WBPageNesting(const std::string& html);

// How much of a page is laid out. The toolkit's reading and layout of a page take time
// growing faster than the page on long pages, on long lists, on rows of pictures, on wide
// tables (a table is a grid of as many cells as its rows times its widest row's columns)
// and on tables in tables, so that a page is laid out only up to the first of these limits
// (elements, pictures and list items counted by their opening tags, text by its characters
// outside tags; whatever lies in k tables, one in another, counts 2^k times); a line at its
// end says that the rest is not shown.
constexpr size_t kWBMaxLaidOutText = 512 * 1024;
constexpr int kWBMaxLaidOutElements = 4096;
constexpr int kWBMaxLaidOutPictures = 1024;
constexpr int kWBMaxLaidOutListItems = 2048;
constexpr int kWBMaxLaidOutCells = 2048;
// The length of the start of the page that is laid out: the whole page when it is within
// the limits, else up to the tag (or the character of text) that passes one of them.
size_t WBLaidOutLength(const std::string& html);

// Longest run of characters without a place to break a line that a page keeps when it is
// shown: the toolkit's line layout takes time growing with the square of a word's length
// (a word of 300,000 letters takes most of a minute).
constexpr int kWBMaxUnbrokenRun = 200;
class QTextDocument;
// Gives every run of more than `longest` characters of the document's wrapped paragraphs
// with no place to break a line (as the toolkit finds them) a zero-width space after each
// `longest` characters, never inside a character (a surrogate pair, a letter and its
// accents). Links, pictures and formats keep their places; paragraphs that are not
// wrapped are left alone. The number of breaks added.
int WBBreakLongRuns(QTextDocument* document, int longest = kWBMaxUnbrokenRun);
