// The popup menu of a keyword link in the hypertext pages: a link "file:keyword" names a
// keyword index and topic file under "index:" and a keyword; the popup lists the topics
// of the keyword ("Look at Vega", "Information on Vega" ...) over the window that shows
// the link, and GetCommand gives the chosen topic's command text, which the caller runs
// statement by statement on the document. In the dictionary and photo-gallery windows
// (class filter 0 and 1) the topic that leads to the page already shown is left out.
//
// Entry point for the browser windows: keep one popup at a time (delete the previous one
// first), construct it with the window, the class filter (-1, 0 dictionary, 1 photo
// gallery) and the current page's text, call TrackMenu with the link and the mouse point in
// the window's client coordinates; the menu sends WM_COMMAND with the chosen id to that
// window, and GetCommand(id) turns the id into the command text.
#pragma once
#include "filters/kwindex.h"
#include "filters/topicfile.h"
#include "platform/afx.h"
#include <map>
#include <string>

class KeywordLinkPopup {
public:
    static constexpr UINT kFirstId = 9999;
    static constexpr int kMaxEntries = 40;

    KeywordLinkPopup(CWnd* owner, int classFilter, const char* pageText);
    ~KeywordLinkPopup() = default;
    KeywordLinkPopup(const KeywordLinkPopup&) = delete;
    KeywordLinkPopup& operator=(const KeywordLinkPopup&) = delete;

    // Splits the link (in place) at its ':' into file and keyword, opens the files and
    // shows the keyword's topics; 1 when a menu was shown, 0 when the link is malformed,
    // a file is missing or damaged, or no topic is left to offer.
    int TrackMenu(char* link, POINT point);
    // The command text of a menu id: each line followed by ";", lines joined by "\n";
    // null for an id that is no entry of the last menu. Valid until the next call.
    const char* GetCommand(int menuId);

    // The menu texts of the last TrackMenu, by menu id (tests and the browser's own use).
    const std::map<UINT, std::string>& GetMenuTexts() const { return m_texts; }
    const std::string& GetFile() const { return m_file; }

private:
    bool Dropped(int first);

    struct Entry {
        uint32_t first, count;
    };
    CWnd* m_owner;
    int m_filter;
    std::string m_page;   // upper case, trimmed; only with a filter
    KeywordIndex m_index;
    TopicList m_topics;
    std::string m_file, m_keyword;
    std::map<UINT, Entry> m_entries;
    std::map<UINT, std::string> m_texts;
    std::string m_command;
};
