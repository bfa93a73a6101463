// Writers of the keyword index (.kwd) and topic file (.idx) layouts that filters/kwindex.h
// and filters/topicfile.h read. The index builder of the data tree and the tests use
// them; each checks every limit the readers rely on and fails with the reason.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct KeywordEntry {
    std::string name;               // 1..255 characters, no zero
    std::vector<uint32_t> topics;   // 1-based topic numbers, at least one
};

// A topic's lines: at most 255, the first of them at most line 16777215 (counted from 0).
constexpr uint32_t kTopicLinesMax = 255;
constexpr uint32_t kTopicFirstLineMax = 0xFFFFFF;

// The most topics one entry may carry (its node must fit a page with the longest name).
constexpr size_t kKeywordTopicsMax = 64;

// The .kwd bytes of the entries, sorted here in the reader's order (natural or plain);
// empty, with the reason, when a name or topic list breaks a limit or two names compare
// equal.
std::vector<uint8_t> WriteKeywordIndex(std::vector<KeywordEntry> entries, bool natural, std::string* why);

// Collects topics and command lines, then writes the .idx bytes.
class TopicFileWriter {
public:
    // Adds a command line (a statement head and its arguments); its number counted from 0.
    uint32_t AddLine(const std::string& verb, const std::string& arguments);
    // Adds a topic of the title kind 0..7 over lines first + 1 .. first + count (first as
    // AddLine numbered it); its topic number, 1-based.
    uint32_t AddTopic(int kind, uint32_t firstLine, uint32_t count);
    uint32_t GetTopicCount() const { return uint32_t(m_topics.size()); }
    uint32_t GetLineCount() const { return uint32_t(m_lines.size()); }
    // The file; empty, with the reason, when it would break a limit of the reader (more
    // record pages than page 0 can count, a record or verb table larger than a page, a
    // topic over lines that do not exist).
    std::vector<uint8_t> Write(std::string* why) const;

private:
    struct Topic {
        int kind;
        uint32_t first, count;
    };
    struct Line {
        uint16_t verb;
        std::string arguments;
    };
    std::vector<Topic> m_topics;
    std::vector<Line> m_lines;
    std::vector<std::string> m_verbs;
};
