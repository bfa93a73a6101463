/*
 * Reads tab-separated text into rows of strings and finds one field by a pair of integer keys.
 * Load passes the whole file to Parse, which replaces the rows, and LookupByTwoKeys then halves
 * its way through them. Nothing here sorts, so the text must already be in ascending order of the
 * first key, then the second.
 */
#include "app/texttable.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {
int Key(const std::vector<std::string>& row, int col)
{
    // A missing column or one without a leading number counts as 0.
    return col >= 0 && size_t(col) < row.size() ? std::atoi(row[col].c_str()) : 0;
}
}  // namespace

int TextTable::Load()
{
    std::ifstream in(m_path, std::ios::binary);
    if (!in)
        return 1;
    std::stringstream ss;
    ss << in.rdbuf();
    Parse(ss.str());
    return 0;
}

void TextTable::Parse(const std::string& text)
{
    m_rows.clear();
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The file is read in binary mode, so the CR of a CR LF line end is still there.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#')
            continue;
        std::vector<std::string> row;
        size_t start = 0;
        for (;;) {
            const size_t tab = line.find('\t', start);
            // Empty fields are kept, so column numbers stay fixed: two tabs in a row give an empty
            // field between them.
            row.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        m_rows.push_back(std::move(row));
    }
}

void TextTable::LookupByTwoKeys(int key1, int col1, int key2, int col2, char* out, int size, int field) const
{
    if (size <= 0)
        return;
    out[0] = 0;
    size_t lo = 0, hi = m_rows.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const auto& row = m_rows[mid];
        const int a = Key(row, col1), b = Key(row, col2);
        if (a < key1 || (a == key1 && b < key2)) {
            lo = mid + 1;
        } else if (a == key1 && b == key2) {
            if (field < 0 || size_t(field) >= row.size())
                return;
            const std::string& f = row[field];
            size_t s = f.find_first_not_of(' ');
            if (s == std::string::npos)
                return;
            size_t e = f.find_last_not_of(' ');
            std::string v = f.substr(s, e - s + 1);
            if (v.size() > size_t(size - 1))
                v.resize(size - 1);
            std::memcpy(out, v.c_str(), v.size() + 1);
            return;
        } else {
            hi = mid;
        }
    }
}
