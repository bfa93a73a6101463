#include "mediaobjects/columnreader.h"
#include "platform/core_regularfile.h"
#include "platform/afx.h"
#include "res/resids.h"
#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>
#include <vector>

void TrimSpaces(char* text)
{
    if (!text)
        return;
    size_t n = std::strlen(text);
    while (n > 0 && std::isspace((unsigned char)text[n - 1]))
        text[--n] = 0;
    size_t start = 0;
    while (start < n && std::isspace((unsigned char)text[start]))
        ++start;
    if (start)
        std::memmove(text, text + start, n - start + 1);
}

void TrimSpaces(std::string& text)
{
    size_t end = text.size();
    while (end > 0 && std::isspace((unsigned char)text[end - 1]))
        --end;
    size_t start = 0;
    while (start < end && std::isspace((unsigned char)text[start]))
        ++start;
    text = text.substr(start, end - start);
}

ColumnTextReader::ColumnTextReader(const char* path, int skipColumns, char commentChar, char endChar, int lineSize,
                                   bool quiet)
    : m_path(path ? path : ""), m_skipColumns(skipColumns), m_commentChar(commentChar), m_endChar(endChar),
      m_lineSize(lineSize > 2 ? lineSize : 2)
{
    m_file = m_path.empty() ? nullptr : NXOpenRegularStream(m_path.c_str(), "r");
    if (!m_file && !quiet) {
        CString text;
        text.Format(IDS_CANNOT_OPEN_FILE_NAMED, m_path.c_str());
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    }
}

ColumnTextReader::~ColumnTextReader()
{
    if (m_file)
        std::fclose(m_file);
}

void ColumnTextReader::Rewind()
{
    if (m_file)
        std::rewind(m_file);
}

bool ColumnTextReader::ReadRaw()
{
    m_line.clear();
    if (!m_file || m_lineSize < 2)
        return false;
    std::vector<char> buffer(size_t(m_lineSize) + 1);
    if (!std::fgets(buffer.data(), int(buffer.size() - 1), m_file))
        return false;
    m_line = buffer.data();
    return true;
}

bool ColumnTextReader::IsSkippedLine() const
{
    for (char c : m_line) {
        if (std::isspace((unsigned char)c))
            continue;
        return c == m_commentChar;
    }
    return true;
}

int ColumnTextReader::ReadLine(char* dst, int len)
{
    for (;;) {
        if (!ReadRaw())
            return -1;
        if (IsSkippedLine())
            continue;
        size_t i = 0;
        while (i < m_line.size() && std::isspace((unsigned char)m_line[i]))
            ++i;
        if (m_line[i] == m_endChar)
            return -2;
        if (dst && len >= 0) {
            const size_t n = std::min(m_line.size(), size_t(len));
            std::memcpy(dst, m_line.data(), n);
            dst[n] = 0;
        }
        return 1;
    }
}

bool ColumnTextReader::FindLine(const char* text, bool caseSensitive)
{
    Rewind();
    const char* want = text ? text : "";
    while (ReadRaw()) {
        if (IsSkippedLine())
            continue;
        TrimSpaces(m_line);
        if (caseSensitive ? m_line == want : strcasecmp(m_line.c_str(), want) == 0)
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
        if (r == -1 || (r == -2 && toEndChar) || (r != 1 && !toEndChar))
            break;
        if (r == 1)
            ++count;
    }
    std::fseek(m_file, at, SEEK_SET);
    return count;
}
