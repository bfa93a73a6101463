/*
 * Turns a keyword link into a popup menu and a chosen menu id into command text. TrackMenu opens
 * the index and topic file, looks the keyword up and records the line range of each topic it
 * offers; GetCommand later reads that range from the topic file, which therefore stays open in
 * m_topics between the two calls.
 */
#include "filters/findpopup.h"
#include "document/mediapaths.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

std::string Upper(std::string s)
{
    // The cast matters for accented letters: a negative char is not a valid argument for toupper.
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r\n");
    // Blank text must leave here, since substr would throw on a start of npos.
    if (a == std::string::npos)
        return "";
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

constexpr int kLineMax = 256;

}  // namespace

KeywordLinkPopup::KeywordLinkPopup(CWnd* owner, int classFilter, const char* pageText)
    : m_owner(owner), m_filter(classFilter)
{
    if (m_filter >= 0)
        m_page = Upper(Trim(pageText ? pageText : ""));
}

// Judges a topic by the line after its first. If that line names the filtered window, its last
// word is looked up in the page text: a line ending in "VEGA" drops the topic when the first
// "VEGA" in the page follows a "/".
bool KeywordLinkPopup::Dropped(int first)
{
    if (m_filter < 0 || first < 0)
        return false;
    char line[kLineMax];
    if (!m_topics.GetLine(uint32_t(first) + 1, line, sizeof line))
        return false;
    const std::string text = Upper(line);
    if (text.find(m_filter == 0 ? "DICTIONARY" : "PHOTOGAL") == std::string::npos)
        return false;
    const std::string trimmed = Trim(text);
    const size_t cut = trimmed.find_last_of(" \t:");
    const std::string word = Trim(cut == std::string::npos ? trimmed : trimmed.substr(cut + 1));
    if (word.empty())
        return false;
    const size_t at = m_page.find(word);
    return at != std::string::npos && at > 0 && m_page[at - 1] == '/';
}

int KeywordLinkPopup::TrackMenu(char* link, POINT point)
{
    m_entries.clear();
    m_texts.clear();
    if (!link)
        return 0;
    // The first colon splits, so "a:b:c" gives file "a" and keyword "b:c".
    char* colon = std::strchr(link, ':');
    if (!colon || colon == link || !colon[1])
        return 0;
    *colon = '\0';
    m_file = link;
    m_keyword = colon + 1;
    const std::string base = std::string(FindIndexFolder()) + m_file;
    if (!m_index.Open(ResolveMediaPath((base + ".kwd").c_str()), UsesNaturalOrder(m_file.c_str())) ||
        !m_topics.Open(ResolveMediaPath((base + ".idx").c_str())))
        return 0;
    // The topics of the entry the keyword lands on (not compared with it: a keyword that
    // is not there gives the entry that sorts next).
    uint32_t ids[TopicList::kMaxTopics] = {};
    const int n = m_index.GetItemData(ids, TopicList::kMaxTopics, m_index.FindPrefix(m_keyword.c_str()));
    m_topics.SetTopics(ids, std::clamp(n, 0, TopicList::kMaxTopics - 1));
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return 0;
    for (int i = 0; i < m_topics.GetTopicListCount() && i < kMaxEntries; ++i) {
        char title[256];
        int lines = 0, first = 0;
        if (!m_topics.GetSortedTopic(i, title, sizeof title, &lines, &first) || Dropped(first))
            continue;
        // The id comes from the sorted position, not from the number of items added, so a dropped
        // topic leaves a gap: without the second, the ids run 9999, 10001.
        const UINT id = kFirstId + UINT(i);
        const std::string text = TopicTitle(title, m_keyword.c_str());
        AppendMenu(menu, MF_STRING, id, text.c_str());
        m_entries[id] = {uint32_t(first), uint32_t(lines)};
        m_texts[id] = text;
    }
    int shown = 0;
    if (!m_entries.empty()) {
        POINT screen = point;
        HWND owner = m_owner ? m_owner->GetSafeHwnd() : nullptr;
        // TrackPopupMenu expects screen coordinates, while the point is relative to the owner's
        // client area.
        if (owner)
            ClientToScreen(owner, &screen);
        TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, screen.x, screen.y, 0, owner, nullptr);
        shown = 1;
    }
    // The menu can go at once, because GetCommand works from m_entries alone.
    DestroyMenu(menu);
    return shown;
}

const char* KeywordLinkPopup::GetCommand(int menuId)
{
    const auto e = m_entries.find(UINT(menuId));
    if (menuId < 0 || e == m_entries.end())
        return nullptr;
    m_command = m_topics.CommandText(e->second.first, e->second.count, kLineMax);
    return m_command.c_str();
}
