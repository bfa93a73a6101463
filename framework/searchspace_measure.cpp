// Label texts are measured in the main window's device context unless the
// search space was given a measurer of its own.
#include "framework/searchspace.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/afxwin.h"

namespace {

// The extent of a text in a font does not change while the program runs: each text
// is measured once per font and kept, keyed by what makes the font (its LOGFONT, the
// face name up to its end) and the text. A font made anew at the same address with
// other values is another key.
class LabelExtents {
public:
    bool Find(const std::string& key, int& width, int& height) const
    {
        auto it = m_sizes.find(key);
        if (it == m_sizes.end()) return false;
        width = it->second.first;
        height = it->second.second;
        return true;
    }
    void Keep(std::string key, int width, int height)
    {
        // Texts come from catalogues and the user: the store is bounded.
        if (m_sizes.size() >= kMostTexts) m_sizes.clear();
        m_sizes.emplace(std::move(key), std::make_pair(width, height));
    }

private:
    static constexpr size_t kMostTexts = 50000;
    std::unordered_map<std::string, std::pair<int, int>> m_sizes;
};

LabelExtents& Extents()
{
    static LabelExtents extents;
    return extents;
}

// The key of a text in a font; false for a font that cannot be told (the window's own).
bool ExtentKey(CFont* font, const char* text, std::string& key)
{
    LOGFONT lf;
    if (!font || font->GetLogFont(&lf) == 0) return false;
    const size_t fixedPart = offsetof(LOGFONT, lfFaceName);
    const size_t face = strnlen(lf.lfFaceName, sizeof lf.lfFaceName);
    key.assign(reinterpret_cast<const char*>(&lf), fixedPart);
    key.append(lf.lfFaceName, face);
    key.push_back('\0');
    key.append(text);
    return true;
}

bool MeasureInWindow(CWnd* wnd, const char* text, CFont* font, int& width, int& height)
{
    CDC* dc = wnd->GetDC();
    if (!dc) return false;
    CFont* old = font ? dc->SelectObject(font) : nullptr;
    CSize size = dc->GetTextExtent(text, int(std::strlen(text)));
    if (old) dc->SelectObject(old);
    wnd->ReleaseDC(dc);
    width = size.cx;
    height = size.cy;
    return true;
}

}  // namespace

void MeasureLabelInMainWindow(const char* text, CFont* font, int& width, int& height)
{
    width = height = 0;
    CWnd* wnd = AfxGetMainWnd();
    if (!wnd || !text) return;
    // The key's room is kept from label to label.
    static thread_local std::string key;
    const bool keyed = ExtentKey(font, text, key);
    if (keyed && Extents().Find(key, width, height)) return;
    if (MeasureInWindow(wnd, text, font, width, height) && keyed) Extents().Keep(key, width, height);
}

void MeasureLabelInMainWindowUncached(const char* text, CFont* font, int& width, int& height)
{
    width = height = 0;
    CWnd* wnd = AfxGetMainWnd();
    if (wnd && text) MeasureInWindow(wnd, text, font, width, height);
}
