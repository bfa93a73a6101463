/*
 * Resolves one numbered link line in a key's section to a help page or a dictionary article, and
 * builds the media path for either. LookupRefDic finds, classifies and checks the line, and its
 * entry is what the two path functions expect. Every failed lookup returns a link of kind None
 * with an empty entry.
 */
#include "objinfo/refdic.h"
#include <cstring>

namespace {

bool IsPlainName(const std::string& s)
{
    if (s.empty())
        return false;
    for (unsigned char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

}  // namespace

RefDicLink LookupRefDic(const std::vector<std::string>& lines, const std::string& key, int index)
{
    RefDicLink link;
    if (index < 1)
        return link;
    size_t at = 0;
    for (; at < lines.size(); ++at) {
        if (lines[at].empty())
            return link;
        if (lines[at] == key)
            break;
    }
    // With the key at position 4 and index 2, the link is at position 6.
    if (at >= lines.size() || at + size_t(index) >= lines.size())
        return link;
    const std::string& line = lines[at + size_t(index)];
    if (!line.empty() && line[0] == ':') {
        std::string page = line.substr(1, kRefDicEntryChars);
        if (IsPlainName(page)) {
            link.kind = RefDicLink::HelpPage;
            link.entry = page;
        }
        return link;
    }
    std::string entry = line.substr(0, kRefDicEntryChars);
    // strchr also finds the terminating null, so without the c != 0 test an embedded null would
    // turn into '_' and pass IsPlainName.
    for (char& c : entry)
        if (c != 0 && std::strchr(" .,-'\"><=+()", c))
            c = '_';
    if (IsPlainName(entry)) {
        link.kind = RefDicLink::Dictionary;
        link.entry = entry;
    }
    return link;
}

std::string DictionaryArticlePath(const std::string& entry)
{
    return entry.empty() ? std::string() : "Media:AstDict:" + entry.substr(0, 1) + ":" + entry + ".htm";
}

std::string HelpManualPagePath(const std::string& page) { return "MEDIA:HELP_MANUAL:" + page + ".HTM"; }
