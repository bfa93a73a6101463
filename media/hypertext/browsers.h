// The six hypertext windows of the program (Dictionary of Astronomy, Photo Gallery,
// Astronomy Tours, Record Breakers, Internet Browser, Help Manual): opening them with
// their buttons, history and page sequence, and the links they follow. The windows
// report to one hidden window of this subsystem, which handles the program's own link
// schemes before a page is shown:
//   script:<list>   joins the pages a list names into one page, shown in the Photo Gallery
//   center:<any>    does nothing
//   gtour:<tour>    starts the guided-tour player (UM_OPEN_TOUR to the main frame)
//   popup:<index>:<keyword>  a popup menu of the keyword's topics; the chosen one runs
//   load:<file>     runs LOAD SETTINGS <file>; (one statement, nothing more)
// Every other link is a page: local files show only from the data folders (and the
// joined page); web addresses show a notice, nothing goes on the network.
#pragma once
#include "platform/afx.h"
#include "webbrowser/wbnx.h"
#include <string>

class PageSequence;
class FrameLink;

#define UM_GALLERY_NAVIGATE 0xA40

enum BrowserKind : int {
    kBrowserDictionary = 0,
    kBrowserPhotoGallery = 1,
    kBrowserTours = 2,
    kBrowserRecordBreakers = 3,
    kBrowserInternet = 4,
    kBrowserHelpManual = 5,
    kBrowserKinds = 6
};

// The site that stands for the maker's web pages: a folder of the data tree.
constexpr const char* kWebSiteFolder = "MEDIA:WEB";
constexpr const char* kNewsPath = "/webfolder/astronom/nx3/nx3htm/nx3_urls.htm";
// "file://" + the resolved file of a path of the site.
std::string WebSiteURL(const char* sitePath);

class CHypertextWindows : public CWnd {
public:
    // The one host, made on first use (owned by the main window when there is one).
    static CHypertextWindows* Get();
    // The host when it exists, else null (nothing is made).
    static CHypertextWindows* Current();
    // Closes every window and the host (the program ends, tests).
    static void Shutdown();

    void ShowDictionary(const char* url);
    void ShowPhotoGallery(const char* url);
    void ShowToursBrowser(const char* url);
    void ShowRecordBreakers(const char* url);
    void ShowHelpManual(const char* url);
    void ShowInternetBrowser();
    // Shows or hides (a show command) every window that is open.
    void ShowAll(int show);

    LRESULT OnBrowserEvent(WPARAM code, LPARAM lParam);
    LRESULT OnShowScriptPage(WPARAM, LPARAM lParam);
    // Joins the pages of a script list (virtual path relative to the data folder) into
    // a new temporary page of a unique name in the user's private runtime folder and makes
    // it the browser URL; the previous one is removed, the last one when the host goes.
    void BuildScriptPage(const char* argument);

    CTWWebBrowser* GetBrowser(int kind) const { return m_browsers[kind]; }
    PageSequence* GetBrowserPageSequence(CTWWebBrowser* browser) const;
    // 0 Dictionary, 1 Photo Gallery (the shown page's URL copied into buffer, 256
    // bytes), -1 any other window.
    int GetBrowserCurrentURL(char* buffer, CTWWebBrowser* browser) const;
    CWBHistoryStack* GetHistory(int kind) const { return m_history[kind]; }
    // The URL the next opening navigates to: the main frame's when there is one.
    CString& BrowserURL();
    const CString& LinkArgument() const { return m_linkArgument; }
    const std::string& JoinedPagePath() const { return m_joinedPage; }

    int m_disconnectReminderOff = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CHypertextWindows() = default;
    ~CHypertextWindows() override;
    void Open(int kind, const char* url);
    int KindOf(CTWWebBrowser* browser) const;
    LRESULT BeforeNavigate(NavigateRequest* request);
    LRESULT ButtonClicked(BrowserButtonEvent* event);
    LRESULT Closed(CTWWebBrowser* browser);
    LRESULT MenuCommand(UINT id);
    void StepSequence(CTWWebBrowser* browser, bool forward);

    CTWWebBrowser* m_browsers[kBrowserKinds] = {};
    CWBHistoryStack* m_history[kBrowserKinds] = {};
    PageSequence* m_sequences[kBrowserKinds] = {};
    CString m_linkArgument;
    CString m_ownURL;
    // The texts posted messages carry: they stay in place until the next link.
    char m_scriptTarget[1024] = {};
    char m_tourArgument[1024] = {};
    std::string m_joinedPage;
    void RemoveJoinedPage();
};

// ReplaceAll(text, what, by): a copy with every occurrence replaced.
std::string ReplaceAll(const std::string& text, const std::string& what, const std::string& by);

// Connects the windows to the main frame's commands, the command language and the
// object information links, and opens the Home window through the frame.
void InstallHypertext();
