/*
 * Steps through a text file one buffered line at a time, passing over blank and comment lines.
 * ReadLine, FindLine and CountLines share one line buffer and one file position, so each call
 * overwrites the line held before. A file that failed to open reads as ended at once.
 */
#include "media/columnreader.h"
#include "platform/afx.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

ColumnTextReader::ColumnTextReader(const char* path, int skipColumns, char commentChar, char endChar, int lineSize)
    : m_skipColumns((unsigned char)skipColumns),
      m_commentChar(commentChar),
      m_endChar(endChar),
      m_lineSize(lineSize < 2 ? 2 : lineSize)
{
    // The reader owns copies of the path and the line buffer, both from the C allocator, hence
    // free in the destructor.
    m_path = strdup(path ? path : "");
    m_line = static_cast<char*>(std::calloc(size_t(m_lineSize) + 1, 1));
    m_file = std::fopen(m_path, "r");
    if (!m_file) {
        // Ending the program here would lose the user's unsaved work; the list reads as
        // empty instead.
        CString text;
        text.Format(3081, m_path);
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    }
}

ColumnTextReader::~ColumnTextReader()
{
    if (m_file)
        std::fclose(m_file);
    std::free(m_line);
    std::free(m_path);
}

const char* ColumnTextReader::FirstNonWhite() const
{
    const char* p = m_line;
    while (*p && std::isspace((unsigned char)*p))
        ++p;
    return p;
}

bool ColumnTextReader::IsSkippedLine() const
{
    const char* p = FirstNonWhite();
    return !*p || *p == m_commentChar;
}

bool ColumnTextReader::NextRawLine()
{
    // Emptied first, so a failed read leaves no old line behind.
    m_line[0] = 0;
    return m_file && std::fgets(m_line, m_lineSize, m_file) != nullptr;
}

int ColumnTextReader::ReadLine(char* dst, int len)
{
    do {
        if (!NextRawLine())
            return -1;
    } while (IsSkippedLine());
    if (*FirstNonWhite() == m_endChar)
        return -2;
    if (dst && len >= 0) {
        std::strncpy(dst, m_line, size_t(len));
        dst[len] = 0;
    }
    return 1;
}

bool ColumnTextReader::FindLine(const char* text, bool caseSensitive)
{
    if (!m_file || !text)
        return false;
    // The search covers the whole file and does not stop at end-of-section lines. Trimming alters
    // the buffer, and text itself is not trimmed.
    std::rewind(m_file);
    while (NextRawLine()) {
        if (IsSkippedLine())
            continue;
        char* start = m_line;
        while (*start && std::isspace((unsigned char)*start))
            ++start;
        size_t n = std::strlen(start);
        while (n > 0 && std::isspace((unsigned char)start[n - 1]))
            start[--n] = 0;
        if (caseSensitive ? std::strcmp(start, text) == 0 : strcasecmp(start, text) == 0)
            return true;
    }
    return false;
}

int ColumnTextReader::CountLines(bool toEndChar)
{
    if (!m_file)
        return 0;
    const long at = std::ftell(m_file);
    char scratch[21];
    int count = 0;
    for (;;) {
        const int r = ReadLine(scratch, 20);
        if (toEndChar ? (r == -2 || r == -1) : r != 1)
            break;
        ++count;
    }
    // The seek also clears the end-of-file mark that counting may have set.
    std::fseek(m_file, at, SEEK_SET);
    return count;
}
