// Drawing helpers of the information pages: the table of explanatory rows with marked
// rows, and the scale pictures (spectral classes, magnitudes, the HR diagram) with red
// marks at the object's values. The mark positions are fixed pixel rules that the
// pictures are drawn to match.
#pragma once
#include "mediaobjects/cachedbitmap.h"
#include "platform/afx.h"
#include <string>

// Rows of text whose '|'-separated cells alternate between two fonts (the even cells,
// the codes, in the alternate font); a mark +n underlines row n, -n points an arrow at
// it (rows counted from 1).
class InfoTextTable {
public:
    static constexpr int kMaxRows = 30;
    // At most 30 rows are kept.
    void SetRows(const CString* rows, int count);
    void SetFonts(CFont* font, CFont* altFont)
    {
        m_pFont = font;
        m_pAltFont = altFont;
    }
    // At most 30 marks are kept.
    void AddMark(int row);
    // Rows spread evenly over r (spread) or stacked from its top.
    void Draw(CDC* dc, const RECT& r, BOOL spread);

    CString m_rows[kMaxRows];
    int m_rowCount = 0;
    int m_marks[kMaxRows] = {};
    int m_markCount = 0;
    CFont* m_pFont = nullptr;
    CFont* m_pAltFont = nullptr;
};

// Mark rules (client pixels; nothing is drawn outside the client rectangle).
// Spectral value v (the spectral code + 10): x = trunc((v - 10) x 181 / 70).
int SpectralMarkX(double spectralValue);
// Magnitude m on the magnitude scales: y = 104 + 3.58 m.
double MagnitudeMarkY(double magnitude);
// A vertical line at the spectral value over the whole height (with an arrow to the
// right at mid-height when asked), when it falls inside the width.
void DrawSpectralMark(CDC* dc, const CRect& client, double spectralValue, bool arrow);
// One horizontal line at the magnitude, or two for a range (rangeCode other than 255).
void DrawMagnitudeMarks(CDC* dc, const CRect& client, int rangeCode, double value1, double value2);
// A cross at (spectral value, absolute magnitude) of the HR diagram, or, with the
// magnitude unknown, a vertical line at the spectral value.
void DrawHRMark(CDC* dc, bool magnitudeKnown, double absoluteMagnitude, double spectralValue);

// A picture window: the sunken frame, the picture at its own size, then the marks.
class CMarkPicture : public CStatic {
public:
    // path: already resolved; a picture that cannot be loaded draws nothing.
    explicit CMarkPicture(const char* path);
    ~CMarkPicture() override;
    // The frame, the picture and the marks into dc over the client rectangle.
    void Paint(CDC* dc, const CRect& client);
    CachedBitmap* m_pPicture = nullptr;

protected:
    virtual void DrawMarks(CDC* dc, const CRect& client) = 0;
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};

// A spectral scale (by default "Media:ObjInfo:DeepSky:DS_03.pic") marked at the
// object's spectral value.
class CSpectralMarkPicture : public CMarkPicture {
public:
    CSpectralMarkPicture(int spectralValue, BOOL arrow, const char* picturePath);
    double m_spectral;
    BOOL m_arrow;

protected:
    void DrawMarks(CDC* dc, const CRect& client) override;
};

class CMagnitudeMarkPicture : public CMarkPicture {
public:
    CMagnitudeMarkPicture(const char* path, int rangeCode, double value1, double value2);
    int m_rangeCode;
    double m_value1, m_value2;

protected:
    void DrawMarks(CDC* dc, const CRect& client) override;
};

// A magnitude scale that may be told to show no marks (a value that is not known).
class COptionalMagnitudeMarkPicture : public CMarkPicture {
public:
    COptionalMagnitudeMarkPicture(const char* path, BOOL marksShown, int rangeCode, double value1, double value2);
    BOOL m_marksShown;
    int m_rangeCode;
    double m_value1, m_value2;

protected:
    void DrawMarks(CDC* dc, const CRect& client) override;
};

class CHRMarkPicture : public CMarkPicture {
public:
    CHRMarkPicture(const char* path, BOOL magnitudeKnown, double absoluteMagnitude, double spectralValue);
    double m_magnitude;
    double m_spectral;
    BOOL m_magnitudeKnown;

protected:
    void DrawMarks(CDC* dc, const CRect& client) override;
};

// Creates a mark picture as a visible child of parent over rect (parent client
// coordinates), id 0xFFFF.
BOOL CreateMarkPicture(CMarkPicture* picture, CWnd* parent, const RECT& rect);

// The scale pictures keep their pixel sizes (the magnitude columns 62 x 210, the diagrams
// 181 x 209), while the page's dialog units are larger than the ones the pictures were
// drawn beside (2 pixels a unit each way against 1.5 across and 1.625 down). So that the
// labels stand at the values the pictures show:
// - the magnitude labels 1601-1611 keep their distances from the top of column 1560 in
//   the pictures' units (13/16 of the page's), across they stay;
// - everything inside the group box around diagram 1562 (the diagram's place, its scale
//   labels and captions) keeps its size and distances from the box's centre in the
//   pictures' units (3/4 across, 13/16 down).
// Call it before the pictures are made over their places. Parts a page lacks are skipped.
void FitScalesToPictures(CWnd* page);

// The powers of ten beside an HR diagram (labels 1624-1632 of a page) move together,
// sizes and heights kept, so that the "10" of the top label (1624) starts 5 pixels right
// of the diagram's frame 1562. Labels a page lacks are skipped.
void PlaceLuminosityLabels(CWnd* page);
