// String-table access for the name and label texts (constellation and Greek
// letter abbreviations, kinds of objects). The program reads its string
// table; tests install their own loader.
#pragma once

using NameStringLoader = int (*)(unsigned id, char* buffer, int size);
// Null restores the program's string table.
void SetNameStringLoader(NameStringLoader loader);
// Copies string id into buffer (always terminated); returns its length, 0
// when missing.
int LoadNameString(unsigned id, char* buffer, int size);
