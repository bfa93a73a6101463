/*
 * Selects a list entry by looking for ever longer prefixes of the typed text, then falls back to
 * comparing upper-cased entries when only a part of it matches. If not even the first letter is
 * found, the ends of the list and the following letters decide. The entries must be sorted, since
 * the fallbacks rely on their order.
 */
#include "usercat/listsearch.h"
#include <cctype>
#include <string>
#include <vector>

namespace usercat {

namespace {

std::string Upper(std::string s)
{
    // The cast matters because toupper is undefined for negative values other than EOF.
    for (char& c : s)
        c = char(std::toupper((unsigned char)c));
    return s;
}

std::string Entry(CListBox& list, int i)
{
    const int n = list.GetTextLen(i);
    if (n <= 0)
        return {};
    std::vector<char> buf(size_t(n) + 1, 0);
    list.GetText(i, buf.data());
    return Upper(buf.data());
}

// A plain string comparison with the characters taken as signed bytes.
int CompareSigned(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (static_cast<signed char>(a[i]) != static_cast<signed char>(b[i]))
            return static_cast<signed char>(a[i]) < static_cast<signed char>(b[i]) ? -1 : 1;
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

}  // namespace

void ListBoxIncrementalSearch(CListBox& list, CWnd& edit, int maxLength)
{
    std::vector<char> buf(size_t(maxLength > 0 ? maxLength : 0) + 1, 0);
    edit.GetWindowText(buf.data(), int(buf.size()));
    const std::string text = Upper(buf.data());
    const int count = list.GetCount();
    if (count <= 0)
        return;
    if (text.empty()) {
        list.SetCurSel(0);
        return;
    }
    int match = -1;
    size_t matched = 0;
    for (size_t len = 1; len <= text.size(); ++len) {
        // FindString begins after the given index, so match - 1 lets the current entry match the
        // longer prefix too.
        const int at = list.FindString(match < 0 ? -1 : match - 1, text.substr(0, len).c_str());
        if (at == LB_ERR)
            break;
        match = at;
        matched = len;
    }
    if (matched == text.size()) {
        list.SetCurSel(match);
        return;
    }
    // Walks to the first entry above the text and selects the one before it: with ANDROMEDA and
    // ANZ, typing ANT selects ANDROMEDA.
    if (match >= 0) {
        int i = match;
        while (i < count - 1 && CompareSigned(Entry(list, i), text) <= 0)
            ++i;
        if (CompareSigned(Entry(list, i), text) > 0)
            list.SetCurSel(i > 0 ? i - 1 : 0);
        else
            list.SetCurSel(count - 1);
        return;
    }
    const signed char c = static_cast<signed char>(text[0]);
    const std::string first = Entry(list, 0), last = Entry(list, count - 1);
    if (!first.empty() && c < static_cast<signed char>(first[0])) {
        list.SetCurSel(0);
        return;
    }
    if (!last.empty() && c > static_cast<signed char>(last[0])) {
        list.SetCurSel(count - 1);
        return;
    }
    // Takes the next letter that has entries and selects the entry just before them.
    for (int k = c + 1; k <= 'Z'; ++k) {
        const char prefix[2] = {char(k), 0};
        const int at = list.FindString(-1, prefix);
        if (at != LB_ERR) {
            list.SetCurSel(at > 0 ? at - 1 : 0);
            return;
        }
    }
    list.SetCurSel(count - 1);
}

}  // namespace usercat
