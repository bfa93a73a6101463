// Text and ground colours of a page's static controls: scale labels in blue, values on
// their coloured rows, notes in grey, answered on WM_CTLCOLORSTATIC.
#pragma once
#include "document/dialogbases.h"
#include "platform/afx.h"
#include <map>
#include <memory>

class StaticColours {
public:
    void SetText(int id, COLORREF colour) { m_text[id] = colour; }
    void SetText(int first, int last, COLORREF colour);
    void SetGround(int id, COLORREF colour) { m_ground[id] = colour; }
    // For the control drawing on dc: sets its text colour and, with a ground, its
    // background colour, and answers the brush of its ground. A control with only a text
    // colour keeps byDefault's ground, the dialog face when byDefault gives none (a
    // static takes the colours only together with a brush). Others answer byDefault.
    LRESULT Answer(HDC dc, HWND control, LRESULT byDefault);

    std::map<int, COLORREF> m_text, m_ground;

private:
    std::map<COLORREF, std::unique_ptr<CBrush>> m_brushes;
};

// The light-transmission rows: "V = " and V on light yellow, "B = " and B on light blue,
// the colour indices on white.
void SetUbvRowGrounds(StaticColours& colours);

// A page of an information window whose statics take the colours of m_colours.
class CColouredStaticsPage : public CScaledPropertyPage {
public:
    using CScaledPropertyPage::CScaledPropertyPage;
    StaticColours m_colours;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
