// A small text file held in memory and indexed by rows, each row a line of TAB-separated
// fields: the tooltip and help-topic table, the presentation scripts, the motion
// preview's movie list and the page lists of the joined script pages. Blank lines and
// lines whose first non-space byte is '#' are not rows, so data files can be laid out
// and annotated freely. Fields are read from the text at every call.
#pragma once
#include "mediaobjects/mediaitem.h"

#include <cstdint>
#include <string>
#include <vector>

class TextTable : public MediaObject {
public:
    // Bytes of a file the table reads; the rest is left unread.
    static constexpr size_t kMaxBytes = 65533;

    ~TextTable() override = default;
    // 0, or kMediaFileNotOpened, kMediaFileNotRead, kMediaOutOfMemory, kMediaNoRows (the
    // file holds no rows; the table stays empty). An empty path loads nothing (0).
    int Load() override;
    void Unload() override;
    // The same from text in memory (at most kMaxBytes of it).
    int Parse(const std::string& text);

    int GetRowCount() const { return m_loaded ? int(m_rowIndex.size()) : 0; }
    // Field `field` of row `row` (leading spaces skipped, trailing spaces removed, at most
    // dstSize - 1 bytes); empty when there is no such row or field.
    void GetField(int row, int field, char* dst, int dstSize) const;
    int GetInt(int row, int field) const;
    long GetLong(int row, int field) const;
    // The field in resultColumn of the row whose integer columns col1 and col2 hold key1
    // and key2; empty when there is none. The rows must be sorted by (col1, col2).
    void LookupByTwoKeys(int key1, int col1, int key2, int col2, char* dst, int dstSize, int resultColumn) const;

    // Conveniences for callers that keep strings.
    size_t RowCount() const { return size_t(GetRowCount()); }
    std::string GetField(size_t row, size_t field) const;

private:
    int Index();

    bool m_loaded = false;
    std::vector<char> m_text;          // the bytes read and one carriage return
    std::vector<uint32_t> m_rowIndex;  // offset of each row's first byte
};

extern TextTable* g_pToolTipTable;
