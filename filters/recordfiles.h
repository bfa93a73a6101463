// The readers and helpers under the name searches: a file of fixed-size records held in
// memory (the sorted name files <set>.nms), a file of variable records reached through an
// index (the position files <set>.top beside them, record for record), the row source of
// the virtual list over a name file, and the folding of search keys.
//
// Both files are little-endian.
//   .nms: u16 count n, u16 record size s, n x s bytes; each record starts with a
//         zero-terminated name; the records are sorted by their folded, upper-cased names.
//   .top: u16 kind (3 or 4: the third value of a record is a size in km or a height in m;
//         any other kind: it reads as 0), u16 unused, u16 count n, n x {u32 offset,
//         u16 length}, then the records: f32 latitude (degrees, north), f32 longitude
//         (degrees, east), f32 third value, then zero-terminated text fields; at most 268
//         bytes a record.
// Every count, offset and length read from a file is checked against the file: an index
// entry that points outside the file or a record longer than 268 bytes reads as no record.
#pragma once
#include "panels/virtuallist.h"
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr size_t kMaxPositionRecord = 268;
constexpr size_t kMaxNamesFileBytes = size_t(64) << 20;   // a larger names file is damaged
constexpr size_t kMaxSearchKey = 255;

// The names file: count, record size and every record in memory.
class FixedRecordFile {
public:
    // Reads the file of a virtual path; a file that cannot be opened shows "Can't open file
    // %s" and leaves the object empty. So does a file that opens but does not hold a names
    // file (shorter than its header promises, a name with a control character, larger than
    // a names file can be), which Damaged() then tells.
    explicit FixedRecordFile(const char* virtualPath);
    FixedRecordFile() = default;
    virtual ~FixedRecordFile() = default;
    // Takes the bytes of a names file (false, and empty, when they do not hold it).
    bool Assign(const uint8_t* data, size_t size);

    // Record `index` when it is below the count (the cursor moves there), else the record
    // at the cursor; the cursor then moves on. Null past the last record.
    virtual const char* GetRecord(uint16_t index);
    // The first row whose folded name is not less than the folded key; the last row when
    // the key sorts after every name; 0 for an empty key or file.
    virtual uint16_t FindName(const char* name);
    uint16_t GetCount() const { return m_count; }
    uint16_t GetRecordSize() const { return m_size; }
    bool Damaged() const { return m_damaged; }
    const std::string& Path() const { return m_path; }   // the file read, empty when none
    // The name of a row (empty past the end), at most size - 1 characters.
    std::string NameOf(uint16_t row) const;

private:
    uint16_t m_count = 0, m_size = 0, m_cursor = 0;
    std::vector<char> m_records;   // count x size, each name ended inside its record
    std::string m_path;
    bool m_damaged = false;
};

// The positions file: the index in memory, one record read at a time.
class IndexedRecordFile {
public:
    explicit IndexedRecordFile(const char* virtualPath);
    IndexedRecordFile() = default;
    virtual ~IndexedRecordFile();
    IndexedRecordFile(const IndexedRecordFile&) = delete;
    IndexedRecordFile& operator=(const IndexedRecordFile&) = delete;
    // Takes the bytes of a positions file instead of an open file.
    bool Assign(std::vector<uint8_t> bytes);

    // Reads record `index` into the record buffer; null past the end, for an entry that
    // does not lie inside the file, and for a record that is not a place (a coordinate not a
    // number, a latitude beyond 90 degrees, a longitude beyond 360, a control character in
    // a text).
    virtual const uint8_t* ReadRecord(uint16_t index);
    // True when the file holds at least `count` records and each of them reads.
    bool CheckRecords(uint16_t count);
    // "%3d° %2d' N " style text of the latitude (0) or longitude (1) of the record last
    // read; any other field shows "Bad nomField %d ..." and gives null.
    virtual const char* GetCoordinate(uint16_t field);
    // Text field n (from 0) of the record last read; null when it has fewer.
    virtual const char* GetText(uint16_t n);
    // 0, 1 as GetCoordinate; 2 the third value with "%g"; 3 on GetText(field - 3).
    virtual const char* GetFieldText(uint16_t field);
    // 0 latitude, 1 longitude, 2 the third value (0 unless the kind is 3 or 4); -1 else.
    virtual double GetFloat(uint16_t field);
    // Reads every record into memory at once; 0 when that cannot be done.
    virtual int LoadAll();
    // Record `index` copied from the loaded block; null before LoadAll or past the end.
    virtual const uint8_t* CopyRecord(uint16_t index);

    uint16_t GetKind() const { return m_kind; }
    // True when the file opened (or came as bytes); Damaged when its index does not fit it.
    bool Opened() const { return m_file != nullptr || m_fromBytes; }
    bool Damaged() const { return m_damaged; }
    const std::string& Path() const { return m_path; }   // the file read, empty when none
    uint16_t GetCount() const { return uint16_t(m_index.size()); }
    uint16_t GetRecordLength() const { return m_length; }

private:
    struct Entry {
        uint32_t offset;
        uint16_t length;
    };
    bool ReadIndex();
    bool ReadAt(uint64_t offset, void* out, size_t n);
    bool EntryValid(const Entry& e) const;
    float RecordFloat(size_t at) const;
    static bool RecordSound(const uint8_t* record, size_t length);

    std::string m_path;
    bool m_damaged = false;
    std::FILE* m_file = nullptr;
    std::vector<uint8_t> m_bytes;   // the whole file when it came as bytes
    bool m_fromBytes = false;
    uint64_t m_fileSize = 0;
    uint16_t m_kind = 0;
    std::vector<Entry> m_index;
    std::vector<uint8_t> m_all;     // LoadAll's block
    bool m_loaded = false;
    uint8_t m_record[kMaxPositionRecord + 1] = {};   // one zero past the longest record ends its last text
    uint16_t m_length = 0;          // length of the record last read by ReadRecord
    char m_latText[30] = {}, m_lonText[30] = {}, m_valueText[16] = {};   // "%g" of any float fits 16
};

// The rows of a virtual list over a names file the source does not own.
class FixedRecordSource : public VirtualListSource {
public:
    explicit FixedRecordSource(FixedRecordFile* file) : m_file(file) {}
    int32_t GetCount() override { return m_file ? m_file->GetCount() : 0; }
    int32_t GetText(char* buffer, int32_t size, int32_t row) override;
    int32_t GetItemData(void*, int32_t, int32_t) override { return 1; }
    int32_t FindPrefix(const char* text) override { return m_file ? m_file->FindName(text) : 0; }

private:
    FixedRecordFile* m_file;
};

// Folds a search key in place (at most 255 characters): double quotes are dropped and the
// replacements of the resource "ClearStringData" made (four strings: characters replaced
// one for one, their replacements, characters replaced by two, the pairs; "-" for none).
void FoldSearchKey(char* key);
void FoldSearchKey(std::string& key);
// Forgets the loaded replacement strings (tests, and after a change of resource module).
void ResetSearchKeyFolding();
// The folded, upper-cased form a name is compared in.
std::string SearchForm(const char* text);

// floor(x) or ceil(x), whichever is nearer; ceil(x) at a half.
int RoundToNearest(double x);

class CListBox;
class CEdit;
// Selects the entry of a sorted list box that best matches the edit's text (at most
// maxLength characters, compared upper-cased): the entry that begins with the whole text;
// else the entry sorting just below the text; the first or last entry at the ends.
void ListBoxIncrementalSearch(CListBox* list, CEdit* edit, int maxLength);
