/*
 * Reads a paged file of topics and command lines through a block cache, and sorts a chosen set of
 * topics for display. Page 0 holds the magic, the two counts, the page number of the verb table
 * and a table of records per page. Topics and lines share one numbering from 1, topics first, and
 * Record finds either kind by its number. GetTopic and GetLine decode what it returns, CommandText
 * joins lines into a script, and TopicList orders topics by the class code that TopicTitleFormat
 * derives from their text.
 */
#include "filters/topicfile.h"
#include "platform/afx.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kPage = BlockCache::kBlockSize;


// The zero-ended text at p, cut at the end of its room.
std::string TextIn(const uint8_t* p, size_t room, size_t max)
{
    // The length search stops at the end of the room, so a text without its closing zero does not
    // run into the next record.
    const char* s = reinterpret_cast<const char*>(p);
    return std::string(s, strnlen(s, std::min(room, max)));
}

// The title format for one kind of topic: a string resource, the built-in text used when that
// resource cannot be loaded, and the code topics are sorted by.
struct TitleKind {
    UINT string;
    const char* text;
    int classCode;
};
// Indexed by the number a topic's text begins with, so the order of rows is part of the file
// format. The class code is separate: kind 1, "Look at", has code 0 and sorts first.
const TitleKind kTitleKinds[kTopicKinds] = {
    {39389, "Locate on %s", 2},       {39390, "Look at %s", 0},          {39391, "Lock on %s", 1},
    {39384, "Information on %s", 3},  {39385, "Report on %s", 4},        {39386, "Ephemerides for %s", 5},
    {39387, "Dictionary entry %s", 6}, {39388, "Show Photo of %s", 7},
};

}  // namespace

// Turns a topic's text into a title format and returns its class code, or -1 for an unknown kind.
// A text of "3" gives "Information on %s" and 3. The caller may pass a null dst to get the code
// alone.
int TopicTitleFormat(char* dst, int max, const char* text)
{
    const char* t = text ? text : "";
    // The decimal number the text begins with; no digits read as kind 0.
    long kind = 0;
    bool negative = false;
    while (*t == ' ' || *t == '\t')
        ++t;
    if (*t == '-' || *t == '+')
        negative = *t++ == '-';
    // Stops as soon as the number passes the last kind, so a long row of digits cannot overflow:
    // "1234" ends at 12 and is refused below.
    for (; *t >= '0' && *t <= '9' && kind < kTopicKinds; ++t)
        kind = kind * 10 + (*t - '0');
    // "-0" still counts as kind 0; other negative numbers are refused.
    if (negative && kind)
        return -1;
    if (kind >= kTopicKinds)
        return -1;
    const TitleKind& k = kTitleKinds[kind];
    if (dst && max > 1) {
        CString format;
        if (!format.LoadString(k.string))
            format = k.text;
        const size_t n = std::min<size_t>(size_t(format.GetLength()), max >= 2 ? size_t(max - 2) : 0);
        std::memcpy(dst, (LPCSTR)format, n);
        dst[n] = '\0';
    }
    return k.classCode;
}

// Puts the keyword into a title format by hand instead of through printf, so a stray '%' in a
// resource cannot ask for an argument that is not there. The keyword itself is not scanned again,
// and a null one counts as empty.
std::string TopicTitle(const char* format, const char* keyword)
{
    std::string f = format ? format : "", out;
    if (f.find('%') == std::string::npos)
        return f;
    // Only "%s" takes the keyword; "%%" is one '%'; any other '%' stands for itself.
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == 's') {
            out += keyword ? keyword : "";
            ++i;
        } else if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            out += f[i];
        }
    }
    return out;
}

bool TopicFile::Open(const char* path)
{
    if (!m_cache.Open(path))
        return false;
    if (std::memcmp(m_cache.GetBlock(0), kTopicFileMagic, 4) != 0) {
        m_cache.Close();
        return false;
    }
    return true;
}

uint32_t TopicFile::GetTopicCount()
{
    const uint8_t* p0 = m_cache.GetBlock(0);
    return p0 ? PageLE32(p0 + 4) : 0;
}

uint32_t TopicFile::GetLineCount()
{
    const uint8_t* p0 = m_cache.GetBlock(0);
    return p0 ? PageLE32(p0 + 8) : 0;
}

// Finds record r, counted from 1 over all pages, and returns a pointer into its cached page, or
// null if there is no such record. Page 0's table has one byte per page: with counts 3 and 5,
// record 5 starts with left = 4, passes page 1 and is the second record (left = 1) of page 2.
const uint8_t* TopicFile::Record(uint32_t r, uint16_t* size)
{
    const uint8_t* p0 = m_cache.GetBlock(0);
    if (!p0 || r == 0)
        return nullptr;
    // The page: the record counts of pages 1, 2, ... from page 0's table.
    uint32_t left = r - 1, page = 1;
    for (uint32_t at = kTopicHeaderSize;; ++at, ++page) {
        if (at >= kPage)
            return nullptr;
        if (left < p0[at])
            break;
        left -= p0[at];
    }
    const uint8_t* block = m_cache.GetBlock(page);
    if (!block)
        return nullptr;
    uint32_t at = 0;
    for (;;) {
        if (at + 4 > kPage)
            return nullptr;
        // The size includes the record's own head, so adding it leads to the next record. A size
        // of 0 would leave the walk standing still, hence the lower bound.
        const uint16_t s = PageLE16(block + at);
        if (s < 4 || at + s > kPage)   // the page ended (or is damaged) before the record
            return nullptr;
        if (left == 0) {
            *size = s;
            return block + at;
        }
        --left;
        at += s;
    }
}

// Reads topic n, counted from 1. The record holds its size, line count, first line and title text,
// which makes the 8 bytes required here. Each output may be null. A topic of unknown kind still
// succeeds, with class code -1.
bool TopicFile::GetTopic(uint32_t n, char* title, int max, int* lines, int* first, int* classCode)
{
    if (n == 0 || n > GetTopicCount())
        return false;
    uint16_t size = 0;
    const uint8_t* rec = Record(n, &size);
    if (!rec || size < 8)
        return false;
    if (lines)
        *lines = PageLE16(rec + 2);
    if (first)
        *first = int(std::min<uint32_t>(PageLE32(rec + 4), uint32_t(INT32_MAX)));
    const std::string text = TextIn(rec + 8, size - 8u, kPage);
    const int c = TopicTitleFormat(title, max, text.c_str());
    if (classCode)
        *classCode = c;
    return true;
}

bool TopicFile::GetLine(uint32_t n, char* dst, int max)
{
    // Lines are numbered after all topics, so the sum topics + n must not wrap around.
    const uint32_t topics = GetTopicCount(), count = GetLineCount();
    if (!dst || max <= 0 || n == 0 || n > count || topics > UINT32_MAX - n)
        return false;
    uint16_t size = 0;
    const uint8_t* rec = Record(topics + n, &size);
    if (!rec)
        return false;
    const uint16_t verb = PageLE16(rec + 2);
    // Copied out before the next GetBlock calls, so nothing below relies on rec still pointing at
    // the same page.
    const std::string argument = TextIn(rec + 4, size - 4u, kTopicLineMax);
    const uint8_t* p0 = m_cache.GetBlock(0);
    const uint8_t* verbs = p0 ? m_cache.GetBlock(PageLE32(p0 + 12)) : nullptr;
    if (!verbs)
        return false;
    // The verb page starts with 16-bit offsets and the texts follow directly, so the first offset
    // is also the table's size: 20 means 10 verbs. Verbs are numbered from 1.
    const uint32_t verbCount = PageLE16(verbs) / 2;
    if (verb == 0 || verb > verbCount)
        return false;
    const uint32_t at = PageLE16(verbs + 2 * (verb - 1));
    if (at >= kPage)
        return false;
    const std::string head = TextIn(verbs + at, kPage - at, kPage);
    std::string text = head.substr(0, size_t(max - 1));
    // One byte is kept for the closing zero and one for the space. With max 10 and a 4-letter
    // verb, room is 5 and the argument gets at most 4 characters: 4 + 1 + 4 = 9.
    const size_t room = size_t(max - 1) - text.size();
    if (room > 2)
        text += " " + argument.substr(0, room - 1);
    std::memcpy(dst, text.c_str(), text.size() + 1);
    return true;
}

// Joins count lines into one text, each ended by ';' and separated by a line break. Here first
// counts from 0 while GetLine counts from 1, hence the + 1. An unreadable line ends the text,
// keeping what came before, and the whole is cut at kTopicLineMax.
std::string TopicFile::CommandText(uint32_t first, uint32_t count, int maxLine)
{
    std::string out;
    std::vector<char> line(size_t(std::max(maxLine, 1)));
    for (uint32_t i = 0; i < count && first <= UINT32_MAX - i - 1; ++i) {
        if (!GetLine(first + i + 1, line.data(), maxLine))
            break;
        if (i)
            out += '\n';
        out += line.data();
        out += ';';
        if (out.size() >= size_t(kTopicLineMax)) {
            out.resize(kTopicLineMax);
            break;
        }
    }
    return out;
}

void TopicList::SetTopics(const uint32_t* ids, int n)
{
    m_count = 0;
    for (int i = 0; ids && i < n && i < kMaxTopics; ++i) {
        int c = 0;
        // A topic that cannot be read keeps its place in the list with code 0, so the count still
        // matches the ids given, up to kMaxTopics.
        if (!GetTopic(ids[i], nullptr, 0, nullptr, nullptr, &c))
            c = 0;
        m_entries[m_count++] = {int16_t(c), ids[i]};
    }
    // The sort is stable, so topics of the same class stay in the order the caller gave.
    std::stable_sort(m_entries, m_entries + m_count,
                     [](const Entry& a, const Entry& b) { return a.classCode < b.classCode; });
}

bool TopicList::GetSortedTopic(int i, char* title, int max, int* lines, int* first)
{
    if (i < 0 || i >= m_count)
        return false;
    int c = -1;
    if (!GetTopic(m_entries[i].topic, title, max, lines, first, &c))
        return false;
    // The title is read afresh from the file; a topic of unknown kind sorts first with -1 and is
    // reported as a failure here.
    return c >= 0;
}
