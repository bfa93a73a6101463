// The topic files <name>.idx beside the keyword indexes: what can be done with a keyword
// (locate it, look at it, lock on it, its information, report, ephemerides, dictionary
// entry or photo), each topic a title kind and a run of command-language lines.
//
// File layout, little-endian, 2048-byte pages read through a 4-page cache. Numbered
// records: the T topics (1..T), then the L command lines (T + 1 .. T + L), stored in order
// page after page from page 1 on.
//   page 0:  "IDXR", u32 T, u32 L, u32 page of the verb table, then one u8 per record
//            page (pages 1, 2, ...): the number of records it holds
//   a record page: records one after the other, each starting with its u16 size (the
//            distance to the next one); a size of 0 ends the page
//   topic:   u16 size, u16 line count, u32 first line (counted from 0: the topic's lines
//            are first + 1 .. first + count), the topic text, zero-ended, beginning with
//            the decimal title kind 0..7
//   line:    u16 size, u16 verb number (1-based), the argument text, zero-ended
//   verb table page: u16 offsets from the page's start, one per verb (the first offset
//            also gives the table's size), each to a zero-ended statement head
// Every size, count and offset read is checked against its page.
#pragma once
#include "filters/blockcache.h"
#include <cstdint>
#include <string>
#include <vector>

constexpr char kTopicFileMagic[4] = {'I', 'D', 'X', 'R'};
constexpr uint32_t kTopicHeaderSize = 16;
constexpr int kTopicFileSlots = 4;
constexpr int kTopicLineMax = 1023;   // argument text used of a line
constexpr int kTopicKinds = 8;

// What a topic does, by the number its text begins with.
enum class TopicKind : int {
    LocateOn = 0, LookAt = 1, LockOn = 2, Information = 3, Report = 4, Ephemerides = 5, Dictionary = 6, Photo = 7,
};

// The title format of a topic text ("Look at %s" ...) copied into dst (at most max - 2
// characters and a zero) and its class, the order topics are listed in (Look at 0,
// Lock on 1, Locate on 2, Information 3, Report 4, Ephemerides 5, Dictionary 6, Photo 7);
// -1, dst untouched, for a kind outside 0..7.
int TopicTitleFormat(char* dst, int max, const char* text);

class TopicFile {
public:
    TopicFile() : m_cache(kTopicFileSlots) {}
    virtual ~TopicFile() = default;

    // Opens a .idx file (a real path); false, with nothing held, unless it begins with
    // "IDXR".
    bool Open(const char* path);
    void Close() { m_cache.Close(); }
    bool IsOpen() const { return m_cache.IsOpen(); }
    uint32_t GetTopicCount();
    uint32_t GetLineCount();

    // Topic n (1-based): false when there is none or it cannot be read. Else its line
    // count and first line, its class (TopicTitleFormat; -1 for a kind outside 0..7) and,
    // with a title buffer, the title format.
    bool GetTopic(uint32_t n, char* title, int max, int* lines, int* first, int* classCode);
    // Command line n (1-based): the verb, a blank and the argument text, in at most
    // max - 1 characters; false when there is none.
    bool GetLine(uint32_t n, char* dst, int max);
    // The command text of lines first + 1 .. first + count: each line followed by ";",
    // lines joined by "\n", at most maxLine - 1 characters of each line and at most 1023
    // characters in all; reading stops at the first line that cannot be read.
    std::string CommandText(uint32_t first, uint32_t count, int maxLine);

    BlockCache& Cache() { return m_cache; }

private:
    // Record r (1-based, topics first) and its size, or null.
    const uint8_t* Record(uint32_t r, uint16_t* size);

    BlockCache m_cache;
};

// The topics of one keyword, sorted by class.
class TopicList : public TopicFile {
public:
    static constexpr int kMaxTopics = 10;
    // Takes at most 10 topic numbers and sorts them by class (a topic that cannot be read
    // counts as class 0).
    void SetTopics(const uint32_t* ids, int n);
    int GetTopicListCount() const { return m_count; }
    // Sorted topic i: false when i is not below the count or the topic cannot be read or
    // has no title kind.
    bool GetSortedTopic(int i, char* title, int max, int* lines, int* first);

private:
    struct Entry {
        int16_t classCode;
        uint32_t topic;
    };
    int m_count = 0;
    Entry m_entries[kMaxTopics] = {};
};

// The title with the keyword put in for "%s" (the title unchanged when it has no '%').
std::string TopicTitle(const char* format, const char* keyword);
