// The 3-D window of the "POSITION IN SPACE" pages: the Sun at the origin, the
// equatorial axes, labelled landmarks around it (up to three ranges of them), the
// direction of the inspected object and, when its distance is known, the object.
// Ctrl-drag turns the scene; a drag from the object or a landmark to another measures
// the distance between them. Drawn off screen and copied to the window.
//
// Scene frame: x toward right ascension 0h on the equator, y toward 6h, z toward the
// north celestial pole; units are the subclass's (parsecs for stars and deep sky).
#pragma once
#include "objinfo/space3d.h"
#include "platform/afx.h"
#include <string>
#include <vector>

class CSpacePositionWnd : public CWnd {
public:
    static constexpr int kRanges = 3;

    CSpacePositionWnd();
    ~CSpacePositionWnd() override;

    // Axes of +-size/2, a view 1.3 x size wide, the direction line's point, every
    // rotated point again; re-renders when asked.
    virtual void SetScale(float size, BOOL redraw);
    // The subclass's part: the object's name; its direction, whether it is placed and
    // where; the landmark ranges (LoadLandmarks may use SetLandmarks).
    virtual void SetObjectName() = 0;
    virtual void SetObjectPosition() = 0;
    virtual void LoadLandmarks() = 0;

    void Rotate(double dAzimuth, double dElevation);
    void ShowAxes(BOOL show, BOOL redraw);
    void ShowLabels(BOOL show, BOOL redraw);
    // 5 (few labels) to 30 (up to 25 labels).
    void SetLabelDensity(int density, BOOL redraw);
    // Draws the scene into the memory image and copies it to the window.
    void Render();
    // Draws the scene into dc over width x height pixels (the memory image's drawing).
    void RenderTo(CDC* dc, int width, int height);
    void DrawMeasurement();

    // Fills range r with the given names and positions (and sizes the screen array
    // for the largest range).
    void SetLandmarks(int r, std::vector<std::string> names, std::vector<Point3D> positions);
    // Whether landmark i of the current range gets a label at this density: the first
    // (density - 5) x (n - 5) / 25 + 5 of them, n = min(count, 25).
    bool LabelsLandmark(int i) const;
    // The font of the labels; by default the information window's font 0.
    void SetLabelFont(CFont* font) { m_pFont = font; }
    int LandmarkCount() const { return m_landmarkCount[m_range]; }

    char m_objectName[100] = "";
    double m_objectRa = 0, m_objectDec = 0;
    BOOL m_objectPlaced = FALSE;
    std::vector<std::string> m_landmarkNames[kRanges];
    std::vector<Point3D> m_landmarks[kRanges];
    std::vector<Point3D> m_landmarksView[kRanges];
    int m_landmarkCount[kRanges] = {};
    std::vector<Point3D> m_landmarksScreen;
    Point3D m_objectScreen;
    CString m_text;
    Point3D m_origin, m_originView;
    Point3D m_direction, m_directionView;
    Point3D m_objectPos, m_objectPosView;
    Point3D m_axisEnds[6], m_axisEndsView[6];
    CDC m_memDC;
    CBitmap m_bitmap;
    HBITMAP m_oldBitmap = nullptr;
    double m_elevation = 0, m_azimuth = 0;
    double m_viewWidth = 13, m_viewHeight = 13;
    double m_eyeDistance = 10;
    int m_range = 0;
    POINT m_lastMouse{0, 0};
    POINT m_measureEnd{0, 0}, m_measureStart{0, 0};
    int m_measureFrom = -1;
    BOOL m_rotating = FALSE, m_measuring = FALSE;
    BOOL m_showAxes = TRUE, m_showLabels = TRUE;
    int m_labelDensity = 5;
    CFont* m_pFont = nullptr;
    HFONT m_oldFont = nullptr;
    int m_lineHeight = 14;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void Project(const Point3D& q, int width, int height, double& sx, double& sy, bool& front) const;
    CFont m_defaultFont;
    int m_width = 0, m_height = 0;
};

// Creates the window as a visible child of parent over rect (parent client
// coordinates): black background, no cursor, no id.
BOOL CreateSpaceWindow(CSpacePositionWnd* wnd, CWnd* parent, const RECT& rect);
