#include "objinfo/staticcolours.h"

void StaticColours::SetText(int first, int last, COLORREF colour)
{
    for (int id = first; id <= last; ++id)
        m_text[id] = colour;
}

LRESULT StaticColours::Answer(HDC dc, HWND control, LRESULT byDefault)
{
    const int id = ::GetDlgCtrlID(control);
    const auto t = m_text.find(id);
    if (t != m_text.end())
        ::SetTextColor(dc, t->second);
    const auto g = m_ground.find(id);
    if (g == m_ground.end()) {
        if (t != m_text.end() && byDefault == 0)
            return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
        return byDefault;
    }
    ::SetBkColor(dc, g->second);
    std::unique_ptr<CBrush>& brush = m_brushes[g->second];
    if (!brush)
        brush = std::make_unique<CBrush>(g->second);
    return reinterpret_cast<LRESULT>(brush->GetSafeHandle());
}

void SetUbvRowGrounds(StaticColours& colours)
{
    for (int id : {1684, 1565})
        colours.SetGround(id, RGB(255, 255, 200));
    for (int id : {1680, 1566})
        colours.SetGround(id, RGB(200, 200, 255));
    for (int id : {1682, 1568, 1683, 1569, 1690})
        colours.SetGround(id, RGB(255, 255, 255));
}

LRESULT CColouredStaticsPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CScaledPropertyPage::WindowProc(message, wParam, lParam);
    if (message != WM_CTLCOLORSTATIC)
        return result;
    return m_colours.Answer(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), result);
}
