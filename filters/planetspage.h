// The filter box's first page, "Sun & Planets": for the Sun and the nine planets how
// each is drawn (hidden, icon, disk or image), its magnification and whether it is drawn
// magnified, its label, orbit and trail; for all planets phases, atmosphere, rings and the
// surface guides. Loaded from the document, stored into the box's working copy.
#pragma once
#include "filters/filterbox.h"
#include "framework/dibfile.h"
#include "framework/displaysettings.h"
#include "panels/fieldedits.h"

class CPictureWnd;
class CRangeSlider;

// One body's row of the Sun & Planets and Moons pages. States of the seven option columns
// (hidden, icon, disk, image, label, orbit, trail) and of the magnified check: bit 0
// checked, 2 and up enabled. The magnification is negative while the body is hidden or an
// icon (its edit disabled).
struct BodyRow {
    int state[7];
    int magnified;
    int magnification;
};
BodyRow LoadBodyRow(const DisplaySettings& d, int body);
// Stores a row: the mode of the first checked mode column, the checks of the others and
// the magnification's size.
void StoreBodyRow(DisplaySettings& d, int body, const BodyRow& row);
// The surface guides' boxes of a page (1648 "Guides:", 1650 .. 1655, "Numbering" under
// "Grid" 1653) enabled as their switches are.
void EnableSurfaceGuides(CWnd& page);
// A column header of the Sun & Planets and Moons pages (q 0 .. 7; 4 .. 7 toggles) at
// (x, y), w x h, with its glyph from the symbols picture or, without it, a short word.
CPictureWnd* MakeColumnHeader(CWnd* page, int q, const DibFile& symbols, CFont* font, int x, int y, int w, int h);
// A magnification edit's text kept within 1 .. 10000 (no number reads as 1).
void ClampMagnificationText(CWnd& parent, int editId);

// A magnification field: digits only.
class CDigitsEdit : public CNumberEdit {
public:
    CDigitsEdit() : CNumberEdit(1) {}
};

class CPlanetsFilterPage : public CFilterPage {
public:
    static constexpr int kRows = 10;      // Sun, Mercury .. Pluto
    static constexpr int kColumns = 7;    // hidden, icon, disk, image, label, orbit, trail
    static constexpr int kFirstButton = 10000, kFirstHeader = 10500, kFirstMagnified = 12000;
    static constexpr int kFirstEdit = 1818, kSliderId = 1658;
    static constexpr COLORREF kGreyScale = 0x02A0A0A0;

    explicit CPlanetsFilterPage(CNX3Doc* doc);
    ~CPlanetsFilterPage() override;

    // The magnification a slider value v (0 .. 40) stands for: 10^(v / 10) to the nearest
    // whole number (an exact .5 rounds down); and the slider value of a magnification.
    static int SliderMagnification(int v);
    static int SliderValue(int magnification);
    // Faces of the option buttons of a column when the pictures lack their part.
    static const char* ColumnText(int column);

    // The BodyIndex a row shows: the Sun first, then Mercury .. Pluto.
    static int RowBody(int row) { return row == 0 ? 10 : row - 1; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // What the page shows (tests).
    CPictureWnd* GetOptionButton(int column, int row) const { return m_optionButtons[column][row]; }
    CPictureWnd* GetHeader(int q) const { return m_headers[q]; }
    CButton* GetMagnifiedCheck(int row) const { return m_magnifiedChecks[row]; }
    CRangeSlider* GetSlider() const { return m_pMagnificationSlider; }
    COLORREF GetScaleColor() const { return m_scaleColor; }
    // The edit of a row loses the focus or takes Enter: its value is corrected and stored.
    void CommitEdit(int row);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void UpdateHeaders();
    void SetScaleColor(COLORREF colour);
    void SelectMode(int row, int column);
    void WriteFeatures();

    CPictureWnd* m_headers[8] = {};
    CPictureWnd* m_optionButtons[kColumns][kRows] = {};
    DibFile m_symbols;
    DibFile m_pictures;
    CRangeSlider* m_pMagnificationSlider;
    CDigitsEdit m_magnificationEdits[kRows];
    CButton* m_magnifiedChecks[kRows] = {};
    COLORREF m_scaleColor = kGreyScale;
    int m_updating = 0;
    int m_editChanged = 0;
    // Exchange values: the ten check boxes of the template and the rows.
    int m_checks[10] = {};
    BodyRow m_rows[kRows] = {};
};
