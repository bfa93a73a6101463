// Numbers read from the program's private profile (TOLVAR.INI). The file is the user's
// to edit and may hold any text: each number is read as the setter of its value would
// take it, within that setter's range, and so is written back in range.
#pragma once

// The next number of text (blanks skipped), brought into [lo, hi]; fallback when text
// holds no number there. Moves text past what it read.
long ProfileNumber(const char*& text, long lo, long hi, long fallback);

// The key of section "Nimbolux 3" of TOLVAR.INI read as one number within [lo, hi];
// fallback when the key is missing or holds no number.
long ProfileKeyNumber(const char* key, long fallback, long lo, long hi);
