// A table of text rows with tab-separated fields, loaded from a file; blank lines and
// lines that begin with '#' are skipped. Rows are sorted by two integer columns so that
// lookups search by halving.
#pragma once
#include <string>
#include <vector>

class TextTable {
public:
    void SetPath(const char* path) { m_path = path ? path : ""; }
    // 0 when loaded, else an error code (1: the file does not open).
    int Load();
    // Parses text in the table's format (replaces the rows).
    void Parse(const std::string& text);
    // Copies field `field` of the row whose columns col1 and col2 hold key1 and key2
    // (at most size - 1 characters, leading blanks skipped, trailing blanks removed);
    // an empty text when there is no such row.
    void LookupByTwoKeys(int key1, int col1, int key2, int col2, char* out, int size, int field) const;
    size_t RowCount() const { return m_rows.size(); }
    // Field `field` of row `row` in file order; empty when there is no such field.
    std::string GetField(size_t row, size_t field) const
    {
        return row < m_rows.size() && field < m_rows[row].size() ? m_rows[row][field] : std::string();
    }

private:
    std::string m_path;
    std::vector<std::vector<std::string>> m_rows;
};

extern TextTable* g_pToolTipTable;
