#include "filters/kwindex.h"
#include "filters/recordfiles.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <strings.h>

namespace {

constexpr uint32_t kPage = BlockCache::kBlockSize;
constexpr uint32_t kLeafHead = 4;       // size, topic count
constexpr uint32_t kInteriorHead = 12;  // size, 0, entries below, page below


// One node of a list inside a page, checked against the page.
struct Node {
    const uint8_t* page = nullptr;
    uint32_t at = 0;
    uint16_t size = 0;   // 0: the list has ended (or the node does not fit its page)

    const uint8_t* p() const { return page + at; }
    uint16_t topics() const { return PageLE16(p() + 2); }
    uint32_t below() const { return PageLE32(p() + 4); }
    uint32_t childPage() const { return PageLE32(p() + 8); }
    // The name, cut at the node's end when its zero is missing.
    std::string name(uint32_t from) const
    {
        const char* s = reinterpret_cast<const char*>(p() + from);
        const size_t room = size > from ? size - from : 0;
        return std::string(s, strnlen(s, std::min<size_t>(room, kKeywordNameMax)));
    }
    std::string leafName() const { return name(kLeafHead + 4u * topics()); }
    std::string greatest() const { return name(kInteriorHead); }
};

Node NodeAt(const uint8_t* page, uint32_t at)
{
    Node n;
    n.page = page;
    n.at = at;
    if (!page || at > kPage - 2)
        return n;
    const uint16_t size = PageLE16(page + at);
    if (size < kLeafHead || size > kPage - at)
        return n;
    // A leaf's topics must lie inside it.
    if (kLeafHead + 4u * PageLE16(page + at + 2) > size)
        return n;
    n.size = size;
    return n;
}

Node Next(const Node& n) { return NodeAt(n.page, n.at + n.size); }

// A node of an interior list must hold the whole interior head; one that does not ends
// the list.
Node Interior(Node n)
{
    if (n.size < kInteriorHead)
        n.size = 0;
    return n;
}

}  // namespace

int NaturalCompare(const char* a, const char* b)
{
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    auto digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
    while (*x && *y && !digit(*x) && !digit(*y)) {
        if (*x != *y)
            return int(*x) - int(*y);
        ++x, ++y;
    }
    if (digit(*x) && digit(*y)) {
        // The two numbers compared by value: leading zeros dropped, a longer run greater.
        const unsigned char *xs = x, *ys = y;
        while (*xs == '0' && digit(xs[1]))
            ++xs;
        while (*ys == '0' && digit(ys[1]))
            ++ys;
        size_t xl = 0, yl = 0;
        while (digit(xs[xl]))
            ++xl;
        while (digit(ys[yl]))
            ++yl;
        if (xl != yl)
            return xl < yl ? -1 : 1;
        if (const int c = std::memcmp(xs, ys, xl))
            return c;
        while (digit(*x) && digit(*y))
            ++x, ++y;
        while (*x && *y && *x == *y)
            ++x, ++y;
    }
    return int(*x) - int(*y);
}

bool UsesNaturalOrder(const char* indexName)
{
    static const char* const kNatural[] = {"find_all",       "find_stars_BSC5",     "find_stars_FK5",
                                           "find_stars_BFN", "find_deepsky_m",      "find_deepsky_ngc_ic",
                                           "find_deepsky_rest"};
    if (!indexName)
        return false;
    return std::any_of(std::begin(kNatural), std::end(kNatural),
                       [&](const char* n) { return strcasecmp(n, indexName) == 0; });
}

std::string KeywordForm(const char* text)
{
    const std::string k = SearchForm(text);
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    std::string out;
    out.reserve(k.size());
    for (size_t i = 0; i < k.size(); ++i) {
        if (k[i] == ' ' && !out.empty() && letter(out.back())) {
            size_t next = i;
            while (next < k.size() && k[next] == ' ')
                ++next;
            if (next < k.size() && k[next] >= '0' && k[next] <= '9') {
                i = next - 1;
                continue;
            }
        }
        out += k[i];
    }
    return out;
}

const char* FindIndexFolder() { return "index:"; }

bool KeywordIndex::Open(const char* path, bool natural)
{
    m_natural = natural;
    if (!m_cache.Open(path))
        return false;
    if (std::memcmp(m_cache.GetBlock(0), kKeywordIndexMagic, 4) != 0) {
        m_cache.Close();
        return false;
    }
    return true;
}

int32_t KeywordIndex::GetCount()
{
    const uint8_t* p0 = m_cache.GetBlock(0);
    if (!p0)
        return 0;
    const uint32_t n = PageLE32(p0 + 12);
    return n > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(n);
}

int KeywordIndex::Compare(const char* a, const char* b) const
{
    const std::string x = KeywordForm(a), y = KeywordForm(b);
    if (m_natural)
        return NaturalCompare(x.c_str(), y.c_str());
    return std::strcmp(x.c_str(), y.c_str());
}

const uint8_t* KeywordIndex::FindEntry(int32_t pos)
{
    const uint8_t* p0 = m_cache.GetBlock(0);
    if (!p0 || pos < 0 || pos >= GetCount())
        return nullptr;
    uint32_t left = uint32_t(pos);
    Node n = NodeAt(p0, PageLE32(p0 + 16));
    for (int depth = 0; n.size && n.topics() == 0; ++depth) {
        for (n = Interior(n); n.size && left >= n.below(); n = Interior(Next(n)))
            left -= n.below();
        if (!n.size || depth >= kKeywordTreeDepthMax)
            return nullptr;
        n = NodeAt(m_cache.GetBlock(n.childPage()), 0);
    }
    // The leaf list: step over the entries before, nodes without topics are no entries.
    while (left > 0 && n.size) {
        if (n.topics())
            --left;
        n = Next(n);
    }
    while (n.size && n.topics() == 0)
        n = Next(n);
    return n.size ? n.p() : nullptr;
}

int32_t KeywordIndex::GetText(char* buffer, int32_t size, int32_t pos)
{
    const uint8_t* e = FindEntry(pos);
    if (!e)
        return 0;
    Node n;
    n.page = e;
    n.size = PageLE16(e);
    const std::string name = n.leafName();
    if (!buffer)
        return int32_t(name.size());
    if (size <= 0)
        return 0;
    const size_t copied = std::min(name.size(), size_t(size - 1));
    std::memcpy(buffer, name.data(), copied);
    buffer[copied] = '\0';
    return int32_t(copied);
}

int32_t KeywordIndex::GetItemData(void* out, int32_t size, int32_t pos)
{
    const uint8_t* e = FindEntry(pos);
    if (!e)
        return 0;
    const uint16_t topics = PageLE16(e + 2);
    if (!out)
        return topics;
    if (size <= 0)
        return 0;
    auto* ids = static_cast<uint32_t*>(out);
    const int32_t n = std::min<int32_t>(topics, size - 1);
    for (int32_t i = 0; i < n; ++i)
        ids[i] = PageLE32(e + kLeafHead + 4 * i);
    ids[n] = 0;
    return n;
}

int32_t KeywordIndex::FindPrefix(const char* key)
{
    const uint8_t* p0 = m_cache.GetBlock(0);
    if (!p0)
        return 0;
    const char* k = key ? key : "";
    int64_t sum = 0;
    Node n = NodeAt(p0, PageLE32(p0 + 16));
    for (int depth = 0; n.size && n.topics() == 0; ++depth) {
        for (n = Interior(n); n.size && Compare(k, n.greatest().c_str()) > 0; n = Interior(Next(n)))
            sum += n.below();
        if (!n.size || depth >= kKeywordTreeDepthMax)
            return int32_t(std::min<int64_t>(sum, INT32_MAX));
        const uint8_t* child = m_cache.GetBlock(n.childPage());
        if (!child)
            return int32_t(std::min<int64_t>(sum, INT32_MAX));
        n = NodeAt(child, 0);
    }
    for (; n.size; n = Next(n)) {
        if (!n.topics())
            continue;
        if (Compare(k, n.leafName().c_str()) <= 0)
            break;
        ++sum;
    }
    return int32_t(std::min<int64_t>(sum, INT32_MAX));
}

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "2P", "73P-B", "3D", "1I": a periodic or interstellar comet's number, its letter and a
// fragment's letters.
bool NumberedCometDesignation(const std::string& d)
{
    size_t i = 0;
    while (i < d.size() && IsDigit(d[i]))
        ++i;
    if (i == 0 || i == d.size() || d[i] == '\0' || !std::strchr("PDIpdi", d[i]))
        return false;
    if (++i == d.size())
        return true;
    if (d[i] != '-' || i + 1 == d.size())
        return false;
    while (++i < d.size())
        if (!IsLetter(d[i]))
            return false;
    return true;
}

// "C/1995 O1", "P/2010 A2": a comet's designation by the year of its discovery.
bool YearCometDesignation(const std::string& d)
{
    return d.size() > 2 && d[0] != '\0' && std::strchr("CPDXAIcpdxai", d[0]) && d[1] == '/' && IsDigit(d[2]);
}

// A comet's designation and name as typed: "2P/Encke" or "C/1995 O1 (Hale-Bopp)", the
// closing parenthesis not yet typed perhaps; false for anything else or without a name.
bool CometDesignationAndName(const std::string& text, std::string& designation, std::string& name)
{
    const size_t open = text.find(" (");
    if (open != std::string::npos) {
        designation = text.substr(0, open);
        name = text.substr(open + 2);
        if (!name.empty() && name.back() == ')')
            name.pop_back();
        return (YearCometDesignation(designation) || NumberedCometDesignation(designation)) && !name.empty();
    }
    const size_t slash = text.find('/');
    if (slash == std::string::npos)
        return false;
    designation = text.substr(0, slash);
    name = text.substr(slash + 1);
    return NumberedCometDesignation(designation) && !name.empty() && !IsDigit(name[0]);
}

}  // namespace

int32_t KeywordIndex::FindTyped(const char* text)
{
    const std::string typed = text ? std::string(text, strnlen(text, kKeywordNameMax)) : std::string();
    // Whether the name at the row begins with the key, both in the form they are compared in.
    auto begins = [this](int32_t row, const std::string& key) {
        char name[kKeywordNameMax + 1] = "";
        if (GetText(name, sizeof name, row) <= 0)
            return false;
        const std::string form = KeywordForm(name), start = KeywordForm(key.c_str());
        return form.compare(0, start.size(), start) == 0;
    };
    const int32_t row = FindPrefix(typed.c_str());
    std::string designation, name;
    if (begins(row, typed) || !CometDesignationAndName(typed, designation, name))
        return row;
    const std::string filed = name + " (" + designation + ")";
    for (const std::string& key : {filed, name}) {
        const int32_t at = FindPrefix(key.c_str());
        if (begins(at, key))
            return at;
    }
    return row;
}
