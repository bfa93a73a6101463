// The dictionary link index "Catalogs:OIRefDic.txt": a section key line ("STARS:"),
// then its link lines, numbered from 1. A link line ":PAGE" names a page of the Help
// Manual, any other line the title of a dictionary article. The search for a key stops
// at the first empty line.
#pragma once
#include <string>
#include <vector>

// Longest part of a link line that is used.
constexpr size_t kRefDicEntryChars = 27;

struct RefDicLink {
    enum Kind { None, Dictionary, HelpPage };
    Kind kind = None;
    // Dictionary: the article's file name without ".htm" (the title with space, '.',
    // ',', '-', '\'', '"', '>', '<', '=', '+', '(' and ')' made '_'); HelpPage: the
    // page's file name without its extension.
    std::string entry;
};

// The link of line `index` of section `key`. None when the key is not found before an
// empty line, the section is shorter, or the entry is empty or holds anything but
// letters, digits and '_' (so a link can name no other folder and no statement).
RefDicLink LookupRefDic(const std::vector<std::string>& lines, const std::string& key, int index);

// "LOAD DIALOG DICTIONARY <entry>.htm"'s file for an entry: "Media:AstDict:<first
// letter>:<entry>.htm"; and a Help Manual page's: "MEDIA:HELP_MANUAL:<page>.HTM".
std::string DictionaryArticlePath(const std::string& entry);
std::string HelpManualPagePath(const std::string& page);
