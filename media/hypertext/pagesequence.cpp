/*
 * Keeps a book's page names and a current index, and turns that index into a file path for
 * stepping back and forth. The constructor loads names and prefix; SetCurrentFromPath then splits
 * a shown path into folder and name and lets the virtual FindPage choose the index, which
 * GoPrevious and GoNext move by one. Derived classes change how a page's virtual path is built and
 * how the shown folder decides between pages of the same name. The index is -1 until a page is
 * found, and names are held in capitals, so a shown path is put in capitals first.
 */
#include "media/hypertext/pagesequence.h"
#include "document/mediapaths.h"
#include "mediaobjects/columnreader.h"
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

std::string Upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper((unsigned char)c));
    return s;
}

// ':' turned into the path separator of resolved names.
std::string AsFolderText(std::string s)
{
    for (char& c : s)
        if (c == ':' || c == '\\')
            c = '/';
    return s;
}

// Cuts the text to fit size bytes with its closing zero, and returns the length written, not the
// length of the full text.
int CopyOut(const std::string& text, char* dst, int size)
{
    if (!dst || size <= 0)
        return 0;
    std::snprintf(dst, size_t(size), "%s", text.c_str());
    return int(std::strlen(dst));
}

constexpr int kLineSize = 1024;

// The data lines of the section ahead, as read (at most 255 characters each).
std::vector<std::string> ReadSection(ColumnTextReader& reader)
{
    std::vector<std::string> lines;
    const int count = reader.CountLines(true);
    char line[256];
    // A failed read ends the section early and keeps the lines got so far, so the count is only an
    // upper bound.
    for (int i = 0; i < count; ++i) {
        if (reader.ReadLine(line, 255) != 1)
            break;
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

PageSequence::PageSequence(const char* listPath) : m_listPath(listPath ? listPath : "") { LoadList(listPath); }

PageSequence::~PageSequence() = default;

void PageSequence::LoadList(const char* listPath)
{
    ColumnTextReader reader(listPath, 0, '!', '}', kLineSize);
    if (!reader.IsOpen())
        return;
    for (std::string name : ReadSection(reader)) {
        TrimSpaces(name);
        m_names.push_back(Upper(name));
    }
    // The '}' line, then the prefix.
    char line[256];
    reader.ReadLine(line, 255);
    if (reader.ReadLine(line, 255) == 1) {
        m_prefix = line;
        TrimSpaces(m_prefix);
    }
}

// Here pages are grouped by first letter, so the base FindPage passes the page name as the text;
// the subfolder classes pass the folder instead.
bool PageSequence::IsSameGroup(const std::string& text, int index) const
{
    const std::string& name = m_names[size_t(index)];
    return !text.empty() && !name.empty() && text[0] == name[0];
}

int PageSequence::FindPage(const std::string&, const std::string& name) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (IsSameGroup(name, i) && strcasecmp(m_names[size_t(i)].c_str(), name.c_str()) == 0)
            return i;
    return -1;
}

int PageSequence::SetCurrentFromPath(const char* pathText)
{
    std::string path = Upper(pathText ? pathText : "");
    // What follows the first ".HTM" must go before the last separator is sought, as it may hold a
    // '/' itself. "C:\Book\A\alpha.htm#top" gives the folder "C//BOOK/A/" and the name "ALPHA".
    const size_t htm = path.find(".HTM");
    if (htm != std::string::npos)
        path = path.substr(0, htm + 4);
    const size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos)
        return 0;
    const std::string folder = AsFolderText(path.substr(0, slash + 1));
    std::string name = path.substr(slash + 1);
    const size_t dot = name.find('.');
    if (dot != std::string::npos)
        name = name.substr(0, dot);
    m_current = FindPage(folder, name);
    return m_current != -1 ? 1 : 0;
}

int PageSequence::HasPrevious() const { return m_current > 0 ? 1 : 0; }

// The test for -1 is needed because -1 is also below GetCount() - 1 in a filled list, and GoNext
// would then step to page 0.
int PageSequence::HasNext() const { return m_current != -1 && m_current < GetCount() - 1 ? 1 : 0; }

int PageSequence::GoPrevious(char* dst, int size)
{
    if (!HasPrevious())
        return 0;
    --m_current;
    return GetCurrentPath(dst, size);
}

int PageSequence::GoNext(char* dst, int size)
{
    if (!HasNext())
        return 0;
    ++m_current;
    return GetCurrentPath(dst, size);
}

// Pages lie in one folder per first letter: the prefix "BOOK:" and the name "ALPHA" give
// "BOOK:A:ALPHA.HTM".
std::string PageSequence::VirtualPath(int i) const
{
    const std::string& name = m_names[size_t(i)];
    return m_prefix + name.substr(0, 1) + ":" + name + ".HTM";
}

int PageSequence::GetCurrentPath(char* dst, int size) const
{
    if (m_current < 0 || m_current >= GetCount()) {
        if (dst && size > 0)
            dst[0] = 0;
        return 0;
    }
    return CopyOut(ResolveMediaPath(VirtualPath(m_current).c_str()), dst, size);
}

std::string FlatPageSequence::VirtualPath(int i) const { return m_prefix + m_names[size_t(i)] + ".HTM"; }

// ---------------------------------------------------------------------------

SubDirPageSequence::SubDirPageSequence(const char* listPath) : PageSequence(listPath) { LoadSubDirs(); }

// Opens the list a second time, since LoadList stops after the prefix. Without a "SubDirs" line
// the table stays empty and FindFolder gives -1 for each page.
void SubDirPageSequence::LoadSubDirs()
{
    ColumnTextReader reader(m_listPath.c_str(), 0, '!', '}', kLineSize, true);
    if (!reader.IsOpen() || !reader.FindLine("SubDirs", false))
        return;
    for (const std::string& text : ReadSection(reader)) {
        const size_t tab = text.find('\t');
        SubDirEntry e;
        e.folder = text.substr(0, tab);
        TrimSpaces(e.folder);
        // A line without a tab counts as starting at page 0. The clamp works on the long, so a
        // huge number is limited before it is cast to int.
        const long first = tab == std::string::npos ? 0 : std::strtol(text.c_str() + tab + 1, nullptr, 10);
        e.firstPage = int(std::clamp(first, -1L, 32767L));
        m_subDirs.push_back(e);
    }
}

// The entries must stand in rising order of first page, as the first one beyond page i ends the
// search. With first pages 0, 12 and 30, page 15 stops at the third entry and gives 1; page 40
// passes them all and gets the last entry, 2, provided the list is that long. A page before the
// first entry has no folder.
int SubDirPageSequence::FindFolder(int i) const
{
    for (size_t k = 0; k < m_subDirs.size(); ++k)
        if (m_subDirs[k].firstPage > i)
            return k == 0 ? -1 : int(k) - 1;
    if (!m_subDirs.empty() && i < GetCount())
        return int(m_subDirs.size()) - 1;
    return -1;
}

std::string SubDirPageSequence::VirtualPath(int i) const
{
    // A page without a subfolder is placed directly under the prefix.
    const int k = FindFolder(i);
    return m_prefix + (k >= 0 ? m_subDirs[size_t(k)].folder : std::string()) + m_names[size_t(i)] + ".HTM";
}

bool SubDirPageSequence::IsSameGroup(const std::string& folder, int index) const
{
    const int k = FindFolder(index);
    if (k < 0)
        return false;
    // The subfolder may stand anywhere in the shown folder, and the prefix is not compared. A
    // listed "A:" is sought as "A/".
    return folder.find(AsFolderText(m_subDirs[size_t(k)].folder)) != std::string::npos;
}

// The same name may occur in several subfolders, so name and folder must both match; the first
// such page wins.
int SubDirPageSequence::FindPage(const std::string& folder, const std::string& name) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (strcasecmp(m_names[size_t(i)].c_str(), name.c_str()) == 0 && IsSameGroup(folder, i))
            return i;
    return -1;
}

// ---------------------------------------------------------------------------

ManualPageSequence::ManualPageSequence(const char* listPath) : SubDirPageSequence(listPath)
{
    // The base constructors have filled m_names by now, and m_aliases is kept index for index with
    // it. "INTRO|INTRO2|INTRO3|" becomes the name "INTRO" with the aliases "INTRO2" and "INTRO3".
    m_aliases.resize(m_names.size());
    for (size_t i = 0; i < m_names.size(); ++i) {
        const size_t bar = m_names[i].find('|');
        if (bar == std::string::npos)
            continue;
        std::string rest = m_names[i].substr(bar + 1);
        m_names[i] = m_names[i].substr(0, bar);
        // Each alias is followed by '|'; a last one without it still counts.
        size_t start = 0;
        while (start < rest.size()) {
            size_t end = rest.find('|', start);
            if (end == std::string::npos)
                end = rest.size();
            std::string alias = rest.substr(start, end - start);
            TrimSpaces(alias);
            if (!alias.empty())
                m_aliases[i].push_back(alias);
            start = end + 1;
        }
    }
}

// Stricter than the base version: the prefix must stand directly before the subfolder in the shown
// path.
bool ManualPageSequence::IsSameGroup(const std::string& folder, int index) const
{
    const int k = FindFolder(index);
    if (k < 0)
        return false;
    return Upper(folder).find(AsFolderText(m_prefix + m_subDirs[size_t(k)].folder)) != std::string::npos;
}

int ManualPageSequence::FindPage(const std::string& folder, const std::string& name) const
{
    // Page names go first, so a file listed as a page in its folder wins over an alias. Aliases of
    // pages other than the current one are not searched.
    const int found = SubDirPageSequence::FindPage(folder, name);
    if (found != -1)
        return found;
    // Moving among the files of the current page keeps it.
    if (m_current >= 0 && m_current < GetCount())
        for (const std::string& alias : m_aliases[size_t(m_current)])
            if (strcasecmp(alias.c_str(), name.c_str()) == 0)
                return m_current;
    return -1;
}
