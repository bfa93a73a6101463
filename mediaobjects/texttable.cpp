/*
 * Keeps a text in memory with the offset of each row and cuts fields out of it on demand. Load and
 * Parse both fill the buffer, append a carriage return and call Index, which finds the rows and
 * sets m_loaded. The number readers and the two-key lookup go through GetField, which scans from
 * the start of the row each time. Those scans have no length test of their own: the appended
 * carriage return stops them.
 */
#include "mediaobjects/texttable.h"
#include "platform/core_regularfile.h"
#include "framework/fw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

void TextTable::Unload()
{
    m_loaded = false;
    m_text.clear();
    // clear alone keeps the capacity; this asks for the memory back.
    m_text.shrink_to_fit();
    m_rowIndex.clear();
    m_rowIndex.shrink_to_fit();
}

int TextTable::Load()
{
    Unload();
    if (m_path.IsEmpty())
        return kMediaOk;
    std::FILE* f = NXOpenRegularStream(m_path, "rb");
    if (!f)
        return kMediaFileNotOpened;
    if (std::fseek(f, 0, SEEK_END) != 0) {
        std::fclose(f);
        return kMediaFileNotRead;
    }
    const long end = std::ftell(f);
    if (end < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return kMediaFileNotRead;
    }
    const size_t size = std::min(size_t(end), kMaxBytes);
    // Room for the text, the carriage return and one zero byte, which Index leaves out of its
    // scan.
    m_text.assign(size + 2, 0);
    if (std::fread(m_text.data(), 1, size, f) != size) {
        std::fclose(f);
        Unload();
        return kMediaFileNotRead;
    }
    std::fclose(f);
    m_text[size] = '\r';
    return Index();
}

int TextTable::Parse(const std::string& text)
{
    Unload();
    const size_t size = std::min(text.size(), kMaxBytes);
    m_text.assign(size + 2, 0);
    std::memcpy(m_text.data(), text.data(), size);
    m_text[size] = '\r';
    return Index();
}

// Rows start at the first byte of a line that is neither a space nor '#'.
int TextTable::Index()
{
    // A '#' matters only before a row has begun: "  # note" is a comment, "a#b" is a row. A TAB
    // does begin a row, one whose first field is empty.
    enum { kLineStart, kInRow, kInComment } state = kLineStart;
    const size_t end = m_text.size() - 1;   // the appended carriage return included
    for (size_t i = 0; i < end; ++i) {
        const char c = m_text[i];
        if (IsLineEnd(c)) {
            state = kLineStart;
        } else if (c == '#') {
            if (state == kLineStart)
                state = kInComment;
        } else if (c != ' ' && state == kLineStart) {
            state = kInRow;
            m_rowIndex.push_back(uint32_t(i));
        }
    }
    if (m_rowIndex.empty()) {
        Unload();
        return kMediaNoRows;
    }
    m_loaded = true;
    return kMediaOk;
}

void TextTable::GetField(int row, int field, char* dst, int dstSize) const
{
    if (!dst || dstSize <= 0)
        return;
    dst[0] = 0;
    if (!m_loaded || row < 0 || row >= GetRowCount() || field < 0)
        return;
    const char* p = m_text.data() + m_rowIndex[size_t(row)];
    // Leaves p just after the field's opening TAB: for field 2 of "a\tb\tc" it stops at c. Meeting
    // the line end first means the row has too few fields, and dst stays empty.
    for (int passed = 0; passed < field; ++p) {
        if (IsLineEnd(*p))
            return;
        if (*p == '\t')
            ++passed;
    }
    while (*p == ' ')
        ++p;
    int n = 0;
    while (n < dstSize - 1 && !IsLineEnd(p[n]) && p[n] != '\t') {
        dst[n] = p[n];
        ++n;
    }
    // Trimmed after the cut to dstSize: "ab  cd" with dstSize 5 is copied as "ab" and two spaces,
    // then becomes "ab".
    while (n > 0 && dst[n - 1] == ' ')
        --n;
    dst[n] = 0;
}

std::string TextTable::GetField(size_t row, size_t field) const
{
    char buffer[kMaxBytes + 1];
    // An index too large for int becomes -1, which yields an empty field; a bare cast could land
    // on a real row.
    GetField(row > size_t(INT32_MAX) ? -1 : int(row), field > size_t(INT32_MAX) ? -1 : int(field), buffer,
             int(sizeof buffer));
    return buffer;
}

int TextTable::GetInt(int row, int field) const
{
    char buffer[256];
    GetField(row, field, buffer, sizeof buffer);
    // An empty or missing field gives 0, the same as a field that holds 0.
    return buffer[0] ? int(FW_TextToInt(buffer)) : 0;
}

long TextTable::GetLong(int row, int field) const
{
    char buffer[256];
    GetField(row, field, buffer, sizeof buffer);
    return buffer[0] ? long(FW_TextToLong(buffer)) : 0;
}

// A search from the end of the table with halving steps, then a linear scan inside the
// run of rows that carry key1.
void TextTable::LookupByTwoKeys(int key1, int col1, int key2, int col2, char* dst, int dstSize,
                                int resultColumn) const
{
    if (!dst || dstSize <= 0)
        return;
    dst[0] = 0;
    const int count = GetRowCount();
    if (count == 0)
        return;
    // With 8 rows and the key in row 2, the walk visits rows 7, 3, 1 and 2 with steps of 4, 2 and
    // 1.
    int n = count - 1, step = count;
    int g = GetInt(n, col1), h = GetInt(n, col2);
    int G = -1, H = -1;
    // The halving walk ends by itself (a reversal at step 1 revisits a row); the bound
    // only guards against tables that are not sorted.
    for (int guard = 4 * count + 64; guard > 0; --guard) {
        if (g == key1 && h == key2) {
            GetField(n, resultColumn, dst, dstSize);
            return;
        }
        if (g == key1) {
            // The walk can land anywhere in the run, so go back to its first row before scanning
            // for key2.
            while (n > 0 && GetInt(n - 1, col1) == key1)
                --n;
            for (; n < count && GetInt(n, col1) == key1; ++n)
                if (GetInt(n, col2) == key2) {
                    GetField(n, resultColumn, dst, dstSize);
                    return;
                }
            return;
        }
        step = std::max(step / 2, 1);
        if (key1 > g) {
            if (n == count - 1)
                return;
            n += step;
        } else {
            n -= step;
        }
        if (n < 0)
            return;
        const int g2 = GetInt(n, col1), h2 = GetInt(n, col2);
        // G and H are the keys of the row visited before the current one; meeting them again is
        // taken as the walk turning back, with key1 absent. Seeking 15 between neighbours 20 and
        // 10, it reads 20, 10, 20 and stops.
        if (g2 == G && h2 == H)
            return;
        G = g;
        H = h;
        g = g2;
        h = h2;
    }
}
