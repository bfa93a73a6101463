#include "filters/kwindexwriter.h"
#include "filters/kwindex.h"
#include "filters/topicfile.h"
#include "filters/recordfiles.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kPage = BlockCache::kBlockSize;

void Put16(std::vector<uint8_t>& o, size_t at, uint32_t v)
{
    o[at] = uint8_t(v);
    o[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& o, size_t at, uint32_t v)
{
    Put16(o, at, v & 0xFFFF);
    Put16(o, at + 2, v >> 16);
}

bool Fail(std::string* why, const std::string& text)
{
    if (why)
        *why = text;
    return false;
}

// Pages filled with nodes, each list ended by a zero size.
struct PageList {
    std::vector<std::vector<uint8_t>> pages;   // node bytes of each page, without the end
    std::vector<std::string> greatest;         // the last name of each page
    std::vector<uint32_t> below;               // entries below each page

    void Add(const std::vector<uint8_t>& node, const std::string& name, uint32_t entries, size_t room)
    {
        if (pages.empty() || pages.back().size() + node.size() + 2 > room) {
            pages.emplace_back();
            greatest.emplace_back();
            below.push_back(0);
        }
        pages.back().insert(pages.back().end(), node.begin(), node.end());
        greatest.back() = name;
        below.back() += entries;
    }
};

std::vector<uint8_t> LeafNode(const KeywordEntry& e)
{
    std::vector<uint8_t> n(4 + 4 * e.topics.size() + e.name.size() + 1, 0);
    Put16(n, 0, uint32_t(n.size()));
    Put16(n, 2, uint32_t(e.topics.size()));
    for (size_t i = 0; i < e.topics.size(); ++i)
        Put32(n, 4 + 4 * i, e.topics[i]);
    std::memcpy(n.data() + 4 + 4 * e.topics.size(), e.name.data(), e.name.size());
    return n;
}

std::vector<uint8_t> InteriorNode(const std::string& greatest, uint32_t entries, uint32_t page)
{
    std::vector<uint8_t> n(12 + greatest.size() + 1, 0);
    Put16(n, 0, uint32_t(n.size()));
    Put32(n, 4, entries);
    Put32(n, 8, page);
    std::memcpy(n.data() + 12, greatest.data(), greatest.size());
    return n;
}

}  // namespace

std::vector<uint8_t> WriteKeywordIndex(std::vector<KeywordEntry> entries, bool natural, std::string* why)
{
    for (const KeywordEntry& e : entries) {
        if (e.name.empty() || e.name.size() > kKeywordNameMax || e.name.find('\0') != std::string::npos) {
            Fail(why, "a name of 1 to 255 characters: \"" + e.name + "\"");
            return {};
        }
        if (e.topics.empty() || e.topics.size() > kKeywordTopicsMax ||
            std::count(e.topics.begin(), e.topics.end(), 0u)) {
            Fail(why, "1 to 64 topics, none 0, for \"" + e.name + "\"");
            return {};
        }
    }
    // The reader's own comparison decides the order.
    auto compare = [&](const std::string& a, const std::string& b) {
        const std::string x = KeywordForm(a.c_str()), y = KeywordForm(b.c_str());
        return natural ? NaturalCompare(x.c_str(), y.c_str()) : std::strcmp(x.c_str(), y.c_str());
    };
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const KeywordEntry& a, const KeywordEntry& b) { return compare(a.name, b.name) < 0; });
    for (size_t i = 1; i < entries.size(); ++i)
        if (compare(entries[i - 1].name, entries[i].name) >= 0) {
            Fail(why, "two names that sort as one: \"" + entries[i - 1].name + "\", \"" + entries[i].name + "\"");
            return {};
        }

    // Leaves from page 1 on; then levels of interior lists until one fits page 0.
    PageList level;
    for (const KeywordEntry& e : entries)
        level.Add(LeafNode(e), e.name, 1, kPage);
    std::vector<std::vector<uint8_t>> pages(1);   // page 0 comes last
    uint32_t nextPage = 1;
    auto place = [&](const PageList& l) {
        std::vector<uint32_t> numbers;
        for (const auto& p : l.pages) {
            std::vector<uint8_t> page(kPage, 0);
            std::memcpy(page.data(), p.data(), p.size());
            pages.push_back(std::move(page));
            numbers.push_back(nextPage++);
        }
        return numbers;
    };
    const size_t rootRoom = kPage - kKeywordHeaderSize;
    std::vector<uint8_t> root;
    if (!entries.empty()) {
        for (int depth = 0;; ++depth) {
            if (depth >= kKeywordTreeDepthMax - 1) {
                Fail(why, "the tree would be too deep");
                return {};
            }
            const std::vector<uint32_t> numbers = place(level);
            PageList up;
            for (size_t i = 0; i < numbers.size(); ++i)
                up.Add(InteriorNode(level.greatest[i], level.below[i], numbers[i]), level.greatest[i], level.below[i],
                       kPage);
            if (up.pages.size() == 1 && up.pages[0].size() + 2 <= rootRoom) {
                root = up.pages[0];
                break;
            }
            level = std::move(up);
        }
    }
    std::vector<uint8_t>& p0 = pages[0];
    p0.assign(kPage, 0);
    std::memcpy(p0.data(), kKeywordIndexMagic, 4);
    Put32(p0, 4, kKeywordIndexVersion);
    Put32(p0, 8, uint32_t(pages.size()));
    Put32(p0, 12, uint32_t(entries.size()));
    Put32(p0, 16, kKeywordHeaderSize);
    if (!root.empty())
        std::memcpy(p0.data() + kKeywordHeaderSize, root.data(), root.size());
    std::vector<uint8_t> out;
    out.reserve(pages.size() * kPage);
    for (const auto& p : pages)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

uint32_t TopicFileWriter::AddLine(const std::string& verb, const std::string& arguments)
{
    auto v = std::find(m_verbs.begin(), m_verbs.end(), verb);
    if (v == m_verbs.end())
        v = m_verbs.insert(m_verbs.end(), verb);
    m_lines.push_back({uint16_t(v - m_verbs.begin() + 1), arguments});
    return uint32_t(m_lines.size() - 1);
}

uint32_t TopicFileWriter::AddTopic(int kind, uint32_t firstLine, uint32_t count)
{
    m_topics.push_back({kind, firstLine, count});
    return uint32_t(m_topics.size());
}

std::vector<uint8_t> TopicFileWriter::Write(std::string* why) const
{
    // The records in order: topics, then lines.
    std::vector<std::vector<uint8_t>> records;
    for (const Topic& t : m_topics) {
        if (t.kind < 0 || t.kind >= kTopicKinds || t.count == 0 || uint64_t(t.first) + t.count > m_lines.size()) {
            Fail(why, "a topic of kind " + std::to_string(t.kind) + " over lines that do not exist");
            return {};
        }
        // The Find dialog keeps a link's lines in one word: the count in 8 bits, the first
        // line in 24.
        if (t.count > kTopicLinesMax || t.first > kTopicFirstLineMax) {
            Fail(why, "a topic of more than 255 lines or starting past line 16777215");
            return {};
        }
        const std::string text = std::to_string(t.kind);
        std::vector<uint8_t> r(8 + text.size() + 1, 0);
        Put16(r, 0, uint32_t(r.size()));
        Put16(r, 2, t.count);
        Put32(r, 4, t.first);
        std::memcpy(r.data() + 8, text.data(), text.size());
        records.push_back(std::move(r));
    }
    for (const Line& l : m_lines) {
        if (l.arguments.size() > size_t(kTopicLineMax) || l.arguments.find('\0') != std::string::npos) {
            Fail(why, "a command line longer than 1023 characters");
            return {};
        }
        std::vector<uint8_t> r(4 + l.arguments.size() + 1, 0);
        Put16(r, 0, uint32_t(r.size()));
        Put16(r, 2, l.verb);
        std::memcpy(r.data() + 4, l.arguments.data(), l.arguments.size());
        records.push_back(std::move(r));
    }
    std::vector<std::vector<uint8_t>> pages;
    std::vector<uint8_t> counts;
    size_t used = kPage;
    for (const auto& r : records) {
        if (counts.empty() || used + r.size() + 2 > kPage || counts.back() == 255) {
            pages.emplace_back(kPage, 0);
            counts.push_back(0);
            used = 0;
        }
        std::memcpy(pages.back().data() + used, r.data(), r.size());
        used += r.size();
        ++counts.back();
    }
    if (counts.size() > kPage - kTopicHeaderSize) {
        Fail(why, std::to_string(counts.size()) + " record pages, more than page 0 can count");
        return {};
    }
    // The verb table page.
    std::vector<uint8_t> verbs(kPage, 0);
    size_t at = 2 * m_verbs.size();
    if (m_verbs.empty())
        at = 2;   // a table of no verbs still gives its size
    for (size_t i = 0; i < m_verbs.size(); ++i) {
        if (at + m_verbs[i].size() + 1 > kPage || m_verbs[i].find('\0') != std::string::npos) {
            Fail(why, "the statement heads do not fit one page");
            return {};
        }
        Put16(verbs, 2 * i, uint32_t(at));
        std::memcpy(verbs.data() + at, m_verbs[i].data(), m_verbs[i].size());
        at += m_verbs[i].size() + 1;
    }
    std::vector<uint8_t> out(kPage, 0);
    std::memcpy(out.data(), kTopicFileMagic, 4);
    Put32(out, 4, uint32_t(m_topics.size()));
    Put32(out, 8, uint32_t(m_lines.size()));
    Put32(out, 12, uint32_t(pages.size() + 1));
    if (!counts.empty())
        std::memcpy(out.data() + kTopicHeaderSize, counts.data(), counts.size());
    for (const auto& p : pages)
        out.insert(out.end(), p.begin(), p.end());
    out.insert(out.end(), verbs.begin(), verbs.end());
    return out;
}
