// The pages the solar-system windows unfold: a base that takes the strip's fonts and
// shows a view model's fields, and the MOTION page with an orbit diagram, shared by the
// planets, asteroids and comets.
#pragma once
#include "document/dialogbases.h"
#include "mediaobjects/cachedbitmap.h"
#include "objinfo/hotlink.h"
#include "objinfo/infotext.h"
#include "objinfo/staticcolours.h"
#include "objinfo/solar/orbitwnd.h"
#include "sky/planets.h"
#include <initializer_list>
#include <memory>
#include <vector>

class CObjectInfoDialog;
class CMenuChoiceField;

class CInfoPage : public CColouredStaticsPage {
public:
    explicit CInfoPage(UINT templateId);
    ~CInfoPage() override;
    // The base's, then the strip dialog's four fonts, font 0 to every child.
    BOOL OnInitDialog() override;

    // The strip dialog of the sheet the page is on.
    CObjectInfoDialog* Dialog() const;
    // Shows or hides each control of the list; a non-empty text replaces the control's.
    void ApplyFields(const StripFields& fields);
    void SetFonts(int font, std::initializer_list<int> ids);
    // A choice field of menu menuId over the (hidden) control placeId showing item
    // `current`.
    CMenuChoiceField* MakeChoiceField(int menuId, int placeId, int current);
    // A hot link of the dictionary section key over the hidden label labelId; a font and
    // caption given replace the page font and the label's own text.
    void AddLink(int labelId, const char* key, int index, int font, UINT format, CFont* ownFont = nullptr,
                 const char* caption = nullptr);
    // A picture of Media:ObjInfo, loaded now (nothing drawn when it cannot be read).
    static CachedBitmap* LoadPicture(const char* virtualPath);
    // Draws the picture centred in the page right of control placeId with the sunken
    // frame around it; rect (may be null) gets its place.
    void DrawPictureBeside(CDC* dc, CachedBitmap* picture, int placeId, CRect* rect);
    CRect ControlRect(int id) const;

    CFont* m_pageFonts[4] = {};
    struct PageLink {
        int labelId;
        std::unique_ptr<CHotLinkLabel> link;
    };
    std::vector<PageLink> m_links;

protected:
    DECLARE_MESSAGE_MAP()
};

// A MOTION page with the planets' orbit diagram over frame 1540 and the range field
// (menu 299) over 1012.
class COrbitMotionPage : public CInfoPage {
public:
    COrbitMotionPage(UINT templateId, CPlanetOrbitWnd* orbit, int rangeItem);
    ~COrbitMotionPage() override;
    BOOL OnInitDialog() override;

    // The page's fields at the document's time.
    virtual void UpdateOrbitFields() = 0;
    // The range item to open with, asked once the diagram exists.
    virtual int FirstRangeItem() { return m_rangeItem; }
    // Hot links and fonts of the page's own labels.
    virtual void AddLinks() {}
    // The fields, then the diagram's places.
    void Refresh();

    CPlanetOrbitWnd* m_pOrbitWnd = nullptr;
    CMenuChoiceField* m_pRangeField = nullptr;
    int m_rangeItem = 0;

protected:
    afx_msg void OnPaint();
    afx_msg void OnShowGrid();
    afx_msg void OnShowLabels();
    afx_msg void OnRangeChoice(UINT id);
    DECLARE_MESSAGE_MAP()
};

// Reads the records of CATALOGS:PL_INFO.DAT the pages show (the planets layer's copy);
// null when the file could not be read (the layer has reported it once).
const PlanetInfoRecord* InfoRecord(int body);
