// The globe of the location dialogs: the Earth as the sky scene draws it from the globe
// document, with a yellow cross-hair at the centre. A double-click turns the Earth so
// that the clicked place comes under the cross-hair and writes it into the dialog.
#pragma once
#include "framework/dibsurface.h"
#include "platform/afx.h"
#include "sky/skylayer.h"

class CNX3Doc;
class CMapPanel;
class LocationPickerHost;
struct SkyViewState;

// The globe is reckoned on a screen of this size whatever the real one is: its zoom (from
// the ratio of the view's diagonal to the screen's) and the projection it is drawn and
// picked with. The picture is then the same on every screen, and its field of view stays
// far below the right angle the picker's set-up needs (twice the field of view must be
// under half a turn), which a large real screen would pass: on 1920 x 1080 the globe's
// field would be about 108 degrees and no double-click would pick a place.
constexpr int kGlobeScreenWidth = 640, kGlobeScreenHeight = 480;
// The diagonal of that screen, pixels.
double GlobeScreenDiagonal();
// The view state's projection for a globe view of w x h on that screen; the body the
// observer stands on, as the document's own set-up gives it.
int16_t SetupGlobeProjection(CNX3Doc& doc, SkyViewState& view, int w, int h);

class CLocationGlobeView : public CView {
public:
    CLocationGlobeView() = default;
    ~CLocationGlobeView() override;

    // Creates the view over `r` of the dialog on the document, which then redraws it at
    // every refresh.
    BOOL Create(CWnd* dialog, const CRect& r, CNX3Doc* doc, LocationPickerHost* host, CMapPanel* panel);

    void OnDraw(CDC* dc) override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* object) override;

    // A double-click at a client point; false when it missed the Earth (nothing changes).
    bool Pick(CPoint point);
    // The place under a client point, radians; false off the globe.
    bool PlaceAt(CPoint point, double& lon, double& lat);

    double GetLongitude() const { return m_longitude; }
    double GetLatitude() const { return m_latitude; }
    double GetDistance() const { return m_distance; }
    int GetRenders() const { return m_renders; }
    CSize GetClientSize() const { return CSize(m_width, m_height); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CNX3Doc* Doc() const;
    void Render();
    void DrawCrossHair(CDC* dc);
    void WritePlaceToDialog();

    LocationPickerHost* m_pHost = nullptr;
    CMapPanel* m_pPanel = nullptr;
    DibSurface m_surface{7};
    SkyItemArray m_hits;
    int m_width = 0, m_height = 0;
    double m_longitude = 0, m_latitude = 0, m_distance = 0;
    int m_renders = 0;
};

// The Preferences dialog's globe and the Choose location dialog's: the same view.
class CPrefSkyView : public CLocationGlobeView {};
class CChooseLocSky : public CLocationGlobeView {};
