// The check of the texts the program shows, run at the end of the build (tools/text_check):
// the resources compiled from res/ (strings, menus, accelerators, dialog templates) and the
// texts of the data tree (the tooltip table, the Find dialog's keyword indexes, the pages of
// the books). All of them are in the program's character set, Windows-1252; a text that
// went wrong on its way there shows one of three marks:
//   - UTF-8 read as Windows-1252: a whole multi-byte UTF-8 sequence ("90Â°" for "90°",
//     "CitalÃ¡" for "Citalá");
//   - the replacement character U+FFFD, in either set;
//   - a question mark standing for a letter: '?' between two letters ("Hunting?Dogs"). A
//     web address with a query ("page?x=1") reads so too; no text of the program has one.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct TextFault {
    size_t offset = 0;    // of the first byte of the mark in the text
    std::string what;     // which of the marks
    std::string excerpt;  // the text around it, as printable ASCII (other bytes as \xNN)
};

// The faults of one text in Windows-1252.
std::vector<TextFault> FindTextFaults(const std::string& text);

// A text of a resource bundle (the format nx_resgen --bundle writes): where it comes from
// ("string 2036", "menu #781", "dialog #355 control 2148") and the text.
struct ShownText {
    std::string where;
    std::string text;
};
// The texts the program shows from a bundle: every string, the menus and accelerator
// tables, and the caption and control texts of each dialog template. False (why) on a
// bundle that does not read to its end or a dialog template that does not read.
bool BundleTexts(const std::string& bundle, std::vector<ShownText>& out, std::string* why);

