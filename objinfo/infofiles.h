// The small text files of the information windows (the dictionary link index, the
// landmark stars, the variability types): read whole, split into lines.
#pragma once
#include <string>
#include <vector>

// The lines of a text (a trailing CR of each line dropped; a last line without an end
// counts). At most maxLines lines are kept.
std::vector<std::string> SplitInfoTextLines(const std::string& text, size_t maxLines = 100000);
// The lines of the file that a virtual path names ("Catalogs:OIRefDic.txt"); empty when
// it is missing, unreadable or larger than maxBytes. No message.
std::vector<std::string> ReadInfoTextFile(const char* virtualPath, size_t maxBytes = 4u << 20);
