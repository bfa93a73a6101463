/*
 * Reads two kinds of little-endian data file and finds names in them. A name file is checked,
 * copied into memory and searched by halving, with the key and the stored names compared in the
 * same folded, upper-cased form. A position file keeps its index in memory, and its reader fills
 * one shared buffer that the coordinate, text and number getters decode, so a record has to be
 * read before they are called. The folding strings load on first use and stay in a global until
 * reset. The last part picks a list box row while the user types.
 */
#include "filters/recordfiles.h"
#include "platform/core_regularfile.h"
#include "document/mediapaths.h"
#include "platform/afx.h"
#include "res/resids.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

uint16_t LE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t LE32(const uint8_t* p)
{
    // Each byte is widened to unsigned before its shift, because a top byte of 0x80 or more
    // shifted by 24 would not fit a signed int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void CannotOpen(const char* path)
{
    CString text;
    text.Format(IDS_CANNOT_OPEN_FILE_NAMED, path ? path : "");
    // A missing string resource leaves the text empty, so the built-in English wording stands in.
    if (text.IsEmpty())
        text.Format("Can't open file %s", path ? path : "");
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// True when the bytes up to the first zero (or all n) hold no control character.
bool IsText(const uint8_t* p, size_t n)
{
    // Bytes from 0x80 up pass, so accented letters count as text.
    for (size_t i = 0; i < n && p[i]; ++i)
        if (p[i] < 0x20 || p[i] == 0x7F)
            return false;
    return true;
}

// The file a virtual path names, or empty.
std::string Resolve(const char* virtualPath)
{
    const char* p = virtualPath ? ResolveMediaPath(virtualPath) : nullptr;
    return p ? std::string(p) : std::string();
}

// ---- Key folding ----------------------------------------------------------------------

struct Folding {
    bool loaded = false;
    std::string s[4] = {"-", "-", "-", "-"};
};
Folding g_folding;

void LoadFolding()
{
    // Set before the lookup, so a missing resource is searched for once and the "-" defaults then
    // stay in force.
    g_folding.loaded = true;
    HMODULE module = AfxGetResourceHandle();
    HRSRC res = FindResource(module, "ClearStringData", RT_RCDATA);
    if (!res) {
        // The module variable has to follow the handle, since loading and sizing the resource
        // below need the module it was found in.
        module = GetModuleHandle(nullptr);
        res = FindResource(module, "ClearStringData", RT_RCDATA);
    }
    const char* data = res ? static_cast<const char*>(LockResource(LoadResource(module, res))) : nullptr;
    if (!data)
        return;
    const size_t size = SizeofResource(module, res);
    size_t at = 0;
    for (auto& s : g_folding.s) {
        // Cuts the data at its zeros without reading past the end: when the data runs out early,
        // the remaining strings become empty, which InUse treats like "-".
        const size_t end = std::find(data + at, data + size, '\0') - data;
        s.assign(data + at, end - at);
        at = std::min(size, end + 1);
    }
    // The pairs must cover every character they replace; a short list is used as far as
    // it goes.
}

bool InUse(const std::string& s) { return !s.empty() && s[0] != '-'; }

}  // namespace

void ResetSearchKeyFolding() { g_folding = Folding{}; }

// Builds the folded key one character at a time and stops at kMaxSearchKey characters of output,
// not of input, because a pair makes the key longer.
void FoldSearchKey(std::string& key)
{
    if (!g_folding.loaded)
        LoadFolding();
    const std::string &s1 = g_folding.s[0], &s2 = g_folding.s[1], &s3 = g_folding.s[2], &s4 = g_folding.s[3];
    std::string out;
    for (const char c : key) {
        if (out.size() >= kMaxSearchKey)
            break;
        if (c == '"')
            continue;
        size_t i;
        // A character found beyond the end of its replacement list is not replaced here; it goes
        // on to the pair table and, failing that, is kept as it is.
        if (InUse(s1) && (i = s1.find(c)) != std::string::npos && i < s2.size()) {
            out += s2[i];
        } else if (InUse(s3) && (i = s3.find(c)) != std::string::npos && 2 * i + 1 < s4.size()) {
            // Character i of the third string owns characters 2i and 2i+1 of the fourth: with "xy"
            // and "abcd", y has i = 1 and becomes "cd". At 254 characters of output just the first
            // half of a pair still fits.
            out += s4[2 * i];
            if (out.size() < kMaxSearchKey)
                out += s4[2 * i + 1];
        } else {
            out += c;
        }
    }
    key = out;
}

// The caller's buffer needs room for 256 bytes whatever the key's present length, since pairs can
// lengthen it and the ending zero is copied too.
void FoldSearchKey(char* key)
{
    if (!key)
        return;
    std::string k(key, strnlen(key, kMaxSearchKey));
    FoldSearchKey(k);
    std::memcpy(key, k.c_str(), k.size() + 1);
}

std::string SearchForm(const char* text)
{
    std::string k(text ? text : "", text ? strnlen(text, kMaxSearchKey) : 0);
    // Folding comes before upper-casing, so the tables see the characters in their original case
    // and the replacements are upper-cased as well.
    FoldSearchKey(k);
    for (char& c : k)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return k;
}

int RoundToNearest(double x)
{
    if (!(x > -2147483648.0))   // below the range, or NaN
        return x < 0 ? INT_MIN : 0;
    if (x >= 2147483647.0)
        return INT_MAX;
    // For 2.5 both distances are 0.5, the test fails and 3 results; -2.5 gives -2 the same way.
    // For a whole number floor and ceil agree.
    const double lo = std::floor(x), hi = std::ceil(x);
    return int(x - lo < hi - x ? lo : hi);
}

// ---- FixedRecordFile --------------------------------------------------------------------

FixedRecordFile::FixedRecordFile(const char* virtualPath) : m_path(Resolve(virtualPath))
{
    std::string bytes;
    bool opened = false;
    // A file that opened but failed to read goes on to Assign, so it can be marked damaged; the
    // message is for a file that did not open at all.
    if (m_path.empty() || (!NXReadRegularFile(m_path, bytes, kMaxNamesFileBytes, &opened) && !opened)) {
        CannotOpen(virtualPath);
        return;
    }
    m_damaged = !Assign(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool FixedRecordFile::Assign(const uint8_t* data, size_t size)
{
    // Emptied first, so each early return below leaves an object without records.
    m_count = m_size = m_cursor = 0;
    m_records.clear();
    if (!data || size < 4)
        return false;
    const uint16_t count = LE16(data), recordSize = LE16(data + 2);
    // Dividing avoids forming a product from unchecked numbers. Three records of 10 bytes need 34
    // bytes: with 33, 29 / 10 gives 2, which is below 3, and the file is refused. Extra bytes at
    // the end are accepted.
    if (count == 0 || recordSize == 0 || (size - 4) / recordSize < count)
        return false;
    // A name is text: a control character in one is damage.
    for (size_t i = 0; i < count; ++i)
        if (!IsText(data + 4 + i * recordSize, recordSize - 1))
            return false;
    m_records.assign(data + 4, data + 4 + size_t(count) * recordSize);
    // A name fills at most its record: the last byte of each record ends it.
    for (size_t i = 0; i < count; ++i)
        m_records[(i + 1) * recordSize - 1] = '\0';
    m_count = count;
    m_size = recordSize;
    return true;
}

const char* FixedRecordFile::GetRecord(uint16_t index)
{
    // An index at or past the count means "next": with 3 records, asking for 1 and then for 0xFFFF
    // gives rows 1 and 2, then null. 0xFFFF can never be a row, as the count is at most 65535.
    // After null, a valid index is needed to start again.
    if (index < m_count)
        m_cursor = index;
    if (m_cursor >= m_count)
        return nullptr;
    const char* record = m_records.data() + size_t(m_cursor) * m_size;
    ++m_cursor;
    return record;
}

std::string FixedRecordFile::NameOf(uint16_t row) const
{
    if (row >= m_count)
        return {};
    return std::string(m_records.data() + size_t(row) * m_size);
}

// Halves the range until mid meets lo, then decides between mid and the row after it. With A, C, E
// and the key D, mid goes 1, 2, 1; the last compare finds D above C, so row 2 is returned. The
// result is right only while the file is sorted by SearchForm.
uint16_t FixedRecordFile::FindName(const char* name)
{
    const std::string key = SearchForm(name);
    if (key.empty() || m_count == 0)
        return 0;
    size_t lo = 0, hi = m_count, mid = 0;
    int cmp = 0;
    for (;;) {
        mid = (lo + hi) / 2;
        const std::string n = SearchForm(m_records.data() + mid * m_size);
        // One byte more than the shorter length takes in its ending zero, so "AB" sorts before
        // "ABC" and equality needs the whole name.
        cmp = std::memcmp(key.c_str(), n.c_str(), std::min(key.size(), n.size()) + 1);
        if (mid == lo)
            break;
        if (cmp <= 0)
            hi = mid;
        else
            lo = mid;
    }
    if (cmp > 0)
        return uint16_t(std::min<size_t>(mid + 1, m_count - 1u));
    return uint16_t(mid);
}

int32_t FixedRecordSource::GetText(char* buffer, int32_t size, int32_t row)
{
    if (!m_file || row < 0 || row >= m_file->GetCount())
        return 0;
    const std::string name = m_file->NameOf(uint16_t(row));
    // A null buffer asks for the full length; otherwise the result is the number of characters
    // copied, cut to leave room for the zero.
    if (!buffer)
        return int32_t(name.size());
    if (size <= 0)
        return 0;
    const size_t n = std::min(name.size(), size_t(size - 1));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return int32_t(n);
}

// ---- IndexedRecordFile ------------------------------------------------------------------

IndexedRecordFile::IndexedRecordFile(const char* virtualPath) : m_path(Resolve(virtualPath))
{
    m_file = m_path.empty() ? nullptr : NXOpenRegularStream(m_path, "rb");
    if (!m_file) {
        CannotOpen(virtualPath);
        return;
    }
    // When the size cannot be found it stays 0, so the header read fails and the file counts as
    // damaged.
    if (std::fseek(m_file, 0, SEEK_END) == 0) {
        const long end = std::ftell(m_file);
        m_fileSize = end > 0 ? uint64_t(end) : 0;
    }
    m_damaged = !ReadIndex();
}

IndexedRecordFile::~IndexedRecordFile()
{
    if (m_file)
        std::fclose(m_file);
}

bool IndexedRecordFile::Assign(std::vector<uint8_t> bytes)
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_bytes = std::move(bytes);
    m_fromBytes = true;
    // ReadAt checks against this size, so it must be set before ReadIndex runs.
    m_fileSize = m_bytes.size();
    m_all.clear();
    m_loaded = false;
    m_length = 0;
    m_damaged = !ReadIndex();
    return !m_damaged;
}

bool IndexedRecordFile::ReadAt(uint64_t offset, void* out, size_t n)
{
    // Testing the offset first keeps the subtraction from wrapping below zero.
    if (offset > m_fileSize || m_fileSize - offset < n)
        return false;
    if (m_fromBytes) {
        std::memcpy(out, m_bytes.data() + offset, n);
        return true;
    }
    return m_file && std::fseek(m_file, long(offset), SEEK_SET) == 0 && std::fread(out, 1, n, m_file) == n;
}

bool IndexedRecordFile::ReadIndex()
{
    m_index.clear();
    m_kind = 0;
    uint8_t header[6];
    if (!ReadAt(0, header, 6))
        return false;
    m_kind = LE16(header);
    const uint16_t count = LE16(header + 4);
    // The header read above proved at least 6 bytes. Ten entries need 66 bytes: with 65, 59 / 6
    // gives 9 and the index is refused. The entries themselves are checked later, by EntryValid.
    if ((m_fileSize - 6) / 6 < count)
        return false;   // the index does not fit the file: no records
    std::vector<uint8_t> raw(size_t(count) * 6);
    if (count && !ReadAt(6, raw.data(), raw.size()))
        return false;
    m_index.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_index[i] = Entry{LE32(&raw[6 * i]), LE16(&raw[6 * i + 4])};
    return true;
}

bool IndexedRecordFile::EntryValid(const Entry& e) const
{
    return e.length <= kMaxPositionRecord && e.offset <= m_fileSize && m_fileSize - e.offset >= e.length;
}

// The result points to the shared buffer, which the next read overwrites. An entry of length 0 is
// valid and gives a record of zeros, not null.
const uint8_t* IndexedRecordFile::ReadRecord(uint16_t index)
{
    // A record that cannot be read leaves an empty one: 0 degrees, no value, no texts.
    std::memset(m_record, 0, sizeof m_record);
    m_length = 0;
    if (index >= m_index.size() || !EntryValid(m_index[index]))
        return nullptr;
    const Entry& e = m_index[index];
    // Cleared again on failure, because the getters read the buffer without asking whether the
    // last read succeeded.
    if (!ReadAt(e.offset, m_record, e.length) || !RecordSound(m_record, e.length)) {
        std::memset(m_record, 0, sizeof m_record);
        return nullptr;
    }
    m_length = e.length;
    return m_record;
}

bool IndexedRecordFile::RecordSound(const uint8_t* record, size_t length)
{
    // Fields past the end of a short record read as 0, which is a place.
    float value[3] = {};
    for (size_t i = 0; i < 3 && 4 * i + 4 <= length; ++i) {
        const uint32_t u = LE32(record + 4 * i);
        std::memcpy(&value[i], &u, 4);
    }
    if (!std::isfinite(value[0]) || !std::isfinite(value[1]) || !std::isfinite(value[2]) ||
        std::fabs(value[0]) > 90 || std::fabs(value[1]) > 360)
        return false;
    // The texts, each ended by a zero, hold no control character.
    for (size_t at = 12; at < length; ++at)
        if (record[at] != 0 && (record[at] < 0x20 || record[at] == 0x7F))
            return false;
    return true;
}

bool IndexedRecordFile::CheckRecords(uint16_t count)
{
    if (m_index.size() < count)
        return false;
    // Each check goes through the shared buffer, so the record read before this call is lost.
    for (uint16_t i = 0; i < count; ++i)
        if (!ReadRecord(i))
            return false;
    return true;
}

int IndexedRecordFile::LoadAll()
{
    m_all.clear();
    m_loaded = false;
    if (m_index.empty())
        return 0;
    // The block starts at the first entry's offset, so no entry may lie before it. Entries at 100
    // with 40 bytes and at 140 with 50 give a block of 90 bytes.
    const uint64_t first = m_index.front().offset;
    uint64_t end = first;
    for (const Entry& e : m_index) {
        if (!EntryValid(e) || e.offset < first)
            return 0;
        end = std::max<uint64_t>(end, uint64_t(e.offset) + e.length);
    }
    m_all.resize(size_t(end - first));
    if (!m_all.empty() && !ReadAt(first, m_all.data(), m_all.size()))
        return 0;
    m_loaded = true;
    return 1;
}

const uint8_t* IndexedRecordFile::CopyRecord(uint16_t index)
{
    if (!m_loaded || index >= m_index.size())
        return nullptr;
    const Entry& e = m_index[index];
    // Cannot wrap, since LoadAll refused entries placed before the first one.
    const uint64_t from = uint64_t(e.offset) - m_index.front().offset;
    if (from > m_all.size() || m_all.size() - from < e.length || e.length > kMaxPositionRecord)
        return nullptr;
    std::memset(m_record, 0, sizeof m_record);
    if (e.length)
        std::memcpy(m_record, m_all.data() + from, e.length);
    return m_record;
}

float IndexedRecordFile::RecordFloat(size_t at) const
{
    // Fields past the end of a short record read as 0 (the buffer is cleared at each read).
    const uint32_t u = LE32(m_record + at);
    float f;
    std::memcpy(&f, &u, 4);
    return std::isfinite(f) ? f : 0.0f;
}

const char* IndexedRecordFile::GetCoordinate(uint16_t field)
{
    if (field > 1) {
        CString text;
        text.Format(IDS_BAD_NAME_FIELD, int(field));
        if (text.IsEmpty())
            text.Format("Bad nomField %d in function Features::GetCoordinate", int(field));
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    const double v = RecordFloat(field == 0 ? 0 : 4);
    CString letters;
    if (!letters.LoadString(IDS_COMPASS_LETTERS) || letters.GetLength() < 4)
        letters = "NSEW";
    // The letters stand in the order north, south, east, west: longitude starts at 2 and a
    // negative value adds 1.
    const char letter = letters[(field == 0 ? 0 : 2) + (v < 0 ? 1 : 0)];
    const double a = std::min(std::fabs(v), 999.0);   // a damaged value fills the field
    int d = int(a);
    // Minutes can round up to 60: 51.999 gives 51 and 59.94, which would show as 60', so it is
    // carried to 52 degrees 0'. -33.25 gives 33, 15' and S.
    int m = RoundToNearest((a - d) * 60);
    if (m == 60) {
        ++d;
        m = 0;
    }
    // Latitude and longitude have separate buffers, so both texts can be held at once; each lasts
    // until the same field is asked for again.
    char* out = field == 0 ? m_latText : m_lonText;
    std::snprintf(out, 30, "%3d%c %2d' %c ", d, '\xB0', m, letter);
    return out;
}

const char* IndexedRecordFile::GetText(uint16_t n)
{
    size_t at = 12;
    // Empty texts count as fields: after "AB", an empty text and "CD", field 1 is empty, field 2
    // is "CD" and field 3 is null.
    for (uint16_t i = 0; at < m_length; ++i) {
        const uint8_t* start = m_record + at;
        const uint8_t* end = static_cast<const uint8_t*>(std::memchr(start, 0, m_length - at));
        if (!end)
            return i == n ? reinterpret_cast<const char*>(start) : nullptr;   // unended: the buffer's zeros end it
        if (i == n)
            return reinterpret_cast<const char*>(start);
        at = size_t(end - m_record) + 1;
    }
    return nullptr;
}

const char* IndexedRecordFile::GetFieldText(uint16_t field)
{
    if (field < 2)
        return GetCoordinate(field);
    if (field == 2) {
        std::snprintf(m_valueText, sizeof m_valueText, "%g", double(RecordFloat(8)));
        return m_valueText;
    }
    return GetText(uint16_t(field - 3));
}

double IndexedRecordFile::GetFloat(uint16_t field)
{
    switch (field) {
    case 0: return RecordFloat(0);
    case 1: return RecordFloat(4);
    // The kind matters here alone; GetFieldText prints the third value whatever the kind.
    case 2: return m_kind == 3 || m_kind == 4 ? RecordFloat(8) : 0.0;
    default: return -1.0;
    }
}

// ---- type-ahead search of list boxes ----------------------------------------------------

namespace {

std::string UpperText(const char* text)
{
    std::string s(text ? text : "");
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string ListEntry(CListBox* list, int i)
{
    const int n = list->GetTextLen(i);
    if (n <= 0)
        return {};
    std::vector<char> buffer(size_t(n) + 1, 0);
    list->GetText(i, buffer.data());
    return UpperText(buffer.data());
}

// Signed 8-bit comparison, as a plain string comparison does.
int CompareSigned(const std::string& a, const std::string& b)
{
    return std::strcmp(a.c_str(), b.c_str());
}

}  // namespace

void ListBoxIncrementalSearch(CListBox* list, CEdit* edit, int maxLength)
{
    if (!list || !edit || !list->GetSafeHwnd() || !edit->GetSafeHwnd())
        return;
    const int count = list->GetCount();
    if (count <= 0)
        return;
    std::vector<char> buffer(size_t(std::max(maxLength, 0)) + 1, 0);
    edit->GetWindowText(buffer.data(), int(buffer.size()));
    const std::string text = UpperText(buffer.data());
    if (text.empty()) {
        list->SetCurSel(0);
        return;
    }
    int match = -1;
    size_t matched = 0;
    // Tries ever longer beginnings of the text and keeps the last one that some entry starts with.
    for (size_t n = 1; n <= text.size(); ++n) {
        // FindString begins after the row it is given, so match - 1 lets the present match be
        // tested again with the longer prefix.
        const int found = list->FindString(match < 0 ? -1 : match - 1, text.substr(0, n).c_str());
        if (found == LB_ERR)
            break;
        match = found;
        matched = n;
    }
    if (match >= 0 && matched == text.size()) {
        list->SetCurSel(match);
        return;
    }
    if (match >= 0) {
        // Part of the text matched: walk to the first entry above the text and take the one before
        // it. With ALPHA, BETA, BRAVO and the text BL, B matches row 1, BRAVO is above BL, and
        // BETA is selected.
        int i = match;
        while (i < count - 1 && CompareSigned(ListEntry(list, i), text) <= 0)
            ++i;
        // The walk stops at the last row without comparing it, so this test tells whether that row
        // also sorts at or below the text.
        if (CompareSigned(ListEntry(list, i), text) <= 0)
            list->SetCurSel(count - 1);
        else
            list->SetCurSel(i == 0 ? 0 : i - 1);
        return;
    }
    // Not even the first character begins an entry.
    char c = text[0];
    const std::string first = ListEntry(list, 0), last = ListEntry(list, count - 1);
    if (!first.empty() && c < first[0]) {
        list->SetCurSel(0);
        return;
    }
    if (!last.empty() && c > last[0]) {
        list->SetCurSel(count - 1);
        return;
    }
    // Looks for the next letter that does begin an entry and selects the row before it: with ALPHA
    // and DELTA, typing B tries C, finds D at row 1 and selects row 0.
    while (c < 'Z') {
        ++c;
        const char prefix[2] = {c, 0};
        const int found = list->FindString(-1, prefix);
        if (found != LB_ERR) {
            list->SetCurSel(found == 0 ? 0 : found - 1);
            return;
        }
    }
    list->SetCurSel(count - 1);
}
