// Type-ahead in a sorted list box: the entry that best matches what the search field holds.
#pragma once
#include "platform/afx.h"

namespace usercat {

// Selects the entry that begins with the field's text (at most maxLength characters,
// without regard to case); when no entry does, the entry the text would sort after.
void ListBoxIncrementalSearch(CListBox& list, CWnd& edit, int maxLength);

}  // namespace usercat
