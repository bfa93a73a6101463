// The map panel of the location dialogs: the globe of the Earth with its cross-hair, the
// navigation view beside it, the zoom toggle, "Show cities", "Show observatories",
// "Show grid" and the find button. Both globes draw private documents copied from the
// active one, so nothing of the user's sky changes until the dialog's OK.
#pragma once
#include "framework/dibfile.h"
#include "platform/afx.h"
#include <memory>

class CNX3Doc;
class CLocationGlobeView;
class CPictureWnd;
class NX3NavView;
struct LocationFields;

// What a dialog with a map panel offers it.
class LocationPickerHost {
public:
    virtual ~LocationPickerHost() = default;
    virtual LocationFields& PickerLocation() = 0;
    // Shows the current place in the dialog's fields.
    virtual void ShowPickedLocation() = 0;
    // Takes what was typed as Enter does (the globe turns to a changed place).
    virtual void ApplyTypedLocation() = 0;
    // Set while the dialog itself changes fields, so that changes do not clear the height.
    virtual int& PickerBusy() = 0;
};

// Control ids of the panel.
enum : int {
    kShowGridBox = 11250,
    kShowCitiesBox = 11251,
    kShowObservatoriesBox = 11252,
    kFindPlaceButton = 11253,
    kZoomToggle = 11254,
};

// Observer distances of the globe document, au: zoomed out (about 4000 km) and in.
constexpr double kGlobeFarDistance = 2.6738348496223175e-05;
constexpr double kGlobeNearDistance = 1.3369174248111588e-05;

class CMapPanel {
public:
    // Which globe class the panel makes: the Preferences dialog's or Choose location's.
    enum Kind { PreferencesGlobe, ChooseLocationGlobe };
    CMapPanel(LocationPickerHost* host, Kind kind, const int options[3]);
    ~CMapPanel();

    // Builds the panel in `dialog`: the documents (copied from `active`), the globe in
    // `globe`, the navigation view in `nav`, the zoom toggle at `zoomAt` and the boxes and
    // the find button below it (findText: string id of the button's caption).
    bool Create(CWnd* dialog, CNX3Doc* active, const CRect& globe, const CRect& nav, CPoint zoomAt, UINT findText,
                CFont* boxFont, CFont* navFont);
    // The panel's controls; true when `id` was one of them.
    bool OnCommand(UINT id, UINT code);
    // Turns the globe to the dialog's current place (the globe keeps its distance).
    void MoveGlobeToCurrent();
    // Refreshes the globe document (its view writes the place into the dialog) and lets
    // the navigation view follow.
    void RefreshGlobe();
    void RefreshNavigation();
    // Sunken frames around the globe and the navigation view, drawn into the dialog.
    void DrawFrames(CWnd* dialog) const;
    // When the dialog closes: the scene's horizon body back from the active document (the
    // private documents set the Earth there), then the active document refreshed.
    static void ReturnToDocument(CNX3Doc* active);

    // Map options: 0 "Show grid", 1 "Show cities", 2 "Show observatories".
    int GetOption(int which) const { return m_options[which]; }
    bool IsZoomedIn() const { return m_zoomedIn; }
    CNX3Doc* GetGlobeDocument() const { return m_pGlobeDoc.get(); }
    CNX3Doc* GetNavDocument() const;
    // The views while their windows stand.
    CLocationGlobeView* GetGlobeView() const;
    NX3NavView* GetNavView() const;
    // Moves the frames' rectangles with the dialog's controls.
    void Offset(int dx);

private:
    void SetUpDocument(CNX3Doc& doc, CNX3Doc& active, const CRect& r, bool globe);
    void ApplyGrid();
    void ApplyFeatures();
    void OnZoom();
    void OnBox(UINT id);
    void OnFind();

    LocationPickerHost* m_pHost;
    Kind m_kind;
    int m_options[3];
    CWnd* m_pDialog = nullptr;
    std::unique_ptr<CNX3Doc> m_pGlobeDoc;
    CLocationGlobeView* m_pView = nullptr;   // goes with its window
    NX3NavView* m_pNav = nullptr;            // goes with its window, with its document
    HWND m_hView = nullptr, m_hNav = nullptr;
    CPictureWnd* m_pZoom = nullptr;          // goes with its window
    std::unique_ptr<CButton> m_boxes[3];
    std::unique_ptr<CButton> m_find;
    DibFile m_zoomPicture;
    CRect m_globeRect, m_navRect;
    bool m_zoomedIn = false;
};
