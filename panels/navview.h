// The navigation view: a small globe of the body carrying the observer, drawn by the sky
// scene from a private document placed a few radii from the body, with the observer's place
// as a mark on a stick. Dragging the globe turns it; dragging the mark and letting it go
// moves the observer of the watched (main) document. In heliocentric position the globe
// stands for the sphere through the observer around the Sun, in ecliptic coordinates.
#pragma once
#include "framework/dibsurface.h"
#include "platform/afx.h"
#include "sky/skylayer.h"
#include <cstdint>
#include <vector>

class CNX3Doc;

class NX3NavView : public CWnd {
public:
    NX3NavView();
    ~NX3NavView() override;

    void SetFont(CFont* font) { m_pFont = font; }
    // The view owns the private document it is given.
    BOOL Create(UINT id, CWnd* parent, int x, int y, int width, int height, CNX3Doc* privateDoc);
    CNX3Doc* GetPrivateDocument() const { return m_pPrivate; }
    // Starts watching a document (normally the main one) and shows its observer.
    void AttachDocument(CNX3Doc* watched);
    // After the private document was refreshed: follows the watched observer, or asks the
    // main window to close (and, when it can show the new owner, reopen) the Observer panel.
    void OnDocumentUpdate();
    // Blits the globe, draws the mark at (x, y) and the labels; a negative distance is the
    // watched document's.
    void Paint(int x, int y, CDC* dc, double distance);

    // Track-body angles of the watched observer to the owner's planetocentric longitude and
    // latitude, and back.
    void OrbitToSurface(double& lon, double& lat, double radius);
    void SurfaceToOrbit(double& lon, double& lat);

    // The distance label's text for a distance in au in a position type.
    static void FormatDistance(double au, int32_t positionType, CString& out);
    static void FormatThousands(uint32_t value, CString& out);

    // State the tests look at.
    CPoint GetMarkPos() const { return m_markPos; }
    double GetViewLon() const { return m_viewLon; }
    double GetViewLat() const { return m_viewLat; }
    double GetMarkLon() const { return m_markLon; }
    int GetDiscRadius() const { return m_discRadius; }
    int IsMarkHidden() const { return m_markHidden; }
    double GetViewDistance() const { return m_viewDistance; }
    int GetRenders() const { return m_renders; }
    // Pixels of the last frame that are not black (the globe and what the scene drew).
    int CountLitPixels();

    // Mouse handlers (client pixels), public so that tests can drive them.
    void ButtonDown(CPoint point);
    void MouseMoved(CPoint point);
    void ButtonUp(CPoint point);

    static constexpr double kMaxViewLat = 1.0471975511965967;   // 60 degrees

    // The globe is reckoned on a screen of this size whatever the real one is: the private
    // document's zoom (PrivateZoom) and the projection the globe is drawn and its mark placed
    // and dragged with. Every screen then shows the picture a 1024 x 768 one does, and the
    // field of view stays below the right angle the mark's projection needs (twice the field
    // of view must be under half a turn): reckoned on a 1920 x 1080 screen a 200-pixel
    // view's field would be about 96 degrees, and no mark would be drawn.
    static constexpr int kScreenWidth = 1024, kScreenHeight = 768;
    // The private document's zoom for a view of width x height pixels: three times its
    // diagonal over that screen's; 0 for an empty view.
    static double PrivateZoom(int width, int height);

protected:
    // The panel window's control: it goes with its window, and its private document with it.
    void PostNcDestroy() override { delete this; }
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT, CPoint point) { ButtonDown(point); }
    afx_msg void OnLButtonDblClk(UINT, CPoint point) { ButtonDown(point); }
    // A move is skipped while another mouse message waits: only the latest position counts.
    afx_msg void OnMouseMove(UINT, CPoint point);
    afx_msg void OnLButtonUp(UINT, CPoint point) { ButtonUp(point); }
    afx_msg void OnSize(UINT, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()

private:
    void Render();
    void SetUpPicker();
    void DrawMark(CDC* dc, int x, int y, int dragging);
    void DrawCoordinateLabels(CDC* dc);
    void DrawDistanceLabel(CDC* dc, double distance);
    void CommitMark();
    int HitTest(CPoint p) const;
    double OwnerRadius() const;
    void OrbitFrame(double a[3][3]) const;

    CNX3Doc* m_pPrivate = nullptr;
    CNX3Doc* m_pWatched = nullptr;
    CPoint m_markPos{-100, -100};
    double m_viewLon = 0, m_viewLat = 0;
    double m_orbitLon = 0, m_orbitLat = 0;
    int32_t m_showOrbitValues = 0;
    SkyItemArray m_hitList;
    DibSurface m_surface{7};
    CFont* m_pFont = nullptr;
    int32_t m_buttonDown = 0, m_markHidden = 0, m_draggingMark = 0;
    CPoint m_dragPos{0, 0};
    CPoint m_lastMouse{0, 0};
    double m_viewDistance = 0;
    double m_markLon = 0, m_markColat = 0;
    int32_t m_stickWidth = 8, m_stickLength = 25, m_knobSize = 10;
    int32_t m_discRadius = 0;
    CRgn m_hitRegion;
    int32_t m_positionType = 0, m_ownerIndex = -1;
    int m_width = 0, m_height = 0;
    int m_renders = 0;
};
