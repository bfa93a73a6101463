// The keyword indexes of the Find dialog and of the keyword links: files <name>.kwd under
// "index:", a paged tree of sorted names, each with the topic numbers filed under it
// (records of the topic file <name>.idx beside it, see filters/topicfile.h). The index is
// read page by page through a 10-page cache and is also the row source of the Find
// dialog's result list, so that tens of thousands of names show without being copied.
//
// File layout, little-endian, 2048-byte pages (page n at byte n x 2048; every page,
// the last one too, is whole):
//   page 0:  "INKW", u32 format version (1), u32 page count, u32 entry count,
//            u32 offset within page 0 of the root node list
//   a node list is a run of nodes inside one page, each starting with its u16 size (the
//   distance to the next node); a size of 0 ends the list. A list whose first node has
//   no topics is an interior list, else a leaf list.
//   interior node: u16 size, u16 0, u32 entries below it, u32 page of the node list below
//                  (starting at byte 0 of that page), the greatest name below, zero-ended
//   leaf node:     u16 size, u16 topic count n (0: no entry, skipped), n x u32 topic
//                  numbers (1-based), the name (at most 255 characters), zero-ended
// Entries are numbered from 0 in sorted order, the order of KeywordIndex::Compare.
// Every size, count, offset and page number read from a file is checked: a node that
// does not lie inside its page ends its list, and the tree is never walked deeper than
// kMaxKeywordTreeDepth levels.
#pragma once
#include "filters/blockcache.h"
#include "panels/virtuallist.h"
#include <cstdint>
#include <string>

constexpr char kKeywordIndexMagic[4] = {'I', 'N', 'K', 'W'};
constexpr uint32_t kKeywordIndexVersion = 1;
constexpr uint32_t kKeywordHeaderSize = 20;
constexpr uint32_t kKeywordNameMax = 255;
constexpr int kKeywordTreeDepthMax = 16;
constexpr int kKeywordIndexSlots = 10;

// Folded, upper-cased names compared with numbers read as numbers: "NGC 224" before
// "NGC 1000". After equal numbers the rest is compared byte by byte.
int NaturalCompare(const char* a, const char* b);
// Whether the index of that name (without folder or extension) sorts in natural order:
// the star and deep-sky catalogue numbers, and the catalogue of all objects, which holds
// the Messier, NGC and IC numbers too.
bool UsesNaturalOrder(const char* indexName);
// The form in which index names are compared: folded and upper-cased, with the blanks
// between a letter and a number left out, so that "M42", "m 42" and "M 42", or "NGC1976"
// and "NGC 1976", are one key. The blanks elsewhere stay ("FK5 123" is not "FK5123").
std::string KeywordForm(const char* text);

class KeywordIndex : public VirtualListSource {
public:
    KeywordIndex() : m_cache(kKeywordIndexSlots) {}

    // Opens a .kwd file (a real path); false, with nothing held, when it cannot be read or
    // does not begin with "INKW". Another Open drops every cached page.
    bool Open(const char* path, bool natural);
    void Close() { m_cache.Close(); }
    bool IsOpen() const { return m_cache.IsOpen(); }

    // The entry count page 0 gives (0 when closed).
    int32_t GetCount() override;
    // The entry's name: its length with a null buffer, else at most size - 1 characters
    // and a zero, and the number copied; 0 when there is no such entry.
    int32_t GetText(char* buffer, int32_t size, int32_t pos) override;
    // The entry's topic numbers (uint32_t): their count with a null buffer, else at most
    // size - 1 of them followed by a 0, and the number copied; 0 for no entry.
    int32_t GetItemData(void* out, int32_t size, int32_t pos) override;
    // The number of entries that sort below the key: the first entry not less than it,
    // the count when the key sorts after every name.
    int32_t FindPrefix(const char* key) override;
    // The row the Find dialog's search field selects for typed text: FindPrefix's row when
    // the name there begins with the text. Otherwise, for a comet's designation with its
    // name ("2P/Encke", "C/1995 O1 (Hale-Bopp)"), the comet as the lists of names file it
    // ("Encke (2P)", "Hale-Bopp (C/1995 O1)"), or, while its name is still being typed,
    // the first name that begins with what was typed of it; failing those, FindPrefix's row.
    int32_t FindTyped(const char* text);

    // The leaf node of entry pos (valid until the next page is read), or null.
    const uint8_t* FindEntry(int32_t pos);
    // <0, 0, >0: both names in their KeywordForm, then compared naturally or byte by
    // byte as unsigned values.
    int Compare(const char* a, const char* b) const;

    BlockCache& Cache() { return m_cache; }

private:
    bool m_natural = false;
    BlockCache m_cache;
};

// The keyword index and topic files of the Find catalogues and keyword links lie in this
// virtual folder.
const char* FindIndexFolder();
