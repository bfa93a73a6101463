// The filter box: the modal sheet in which the user decides what the sky shows, with one
// page per category of objects, the natural sky colour, the Milky Way and the limiting
// magnitude. It edits a private working copy of the document, drawn live in a small
// preview; OK writes the display settings back as one undoable FILTER group, Cancel
// leaves the document as it was.
#pragma once
#include "filters/vertsheet.h"
#include "framework/dibsurface.h"
#include "framework/displaysettings.h"
#include "platform/doc_document.h"
#include <cstdint>

class CNX3Doc;
class CRangeSlider;
class FrameLink;
class CMenuChoiceField;
class CachedBitmap;

// Posted by a page to the sheet after it stored its controls in the working copy;
// wParam = the page's index (0 Sun & Planets .. 8 Guides).
constexpr UINT UM_FILTER_PAGE_CHANGED = WM_USER + 300;

// Bound to "Show preview" for every opening.
extern int g_ShowPreview;
// The active page when the box last closed: the page the next opening shows.
extern int g_LastFilterPage;

// The preview: the working copy drawn as the main view would draw it into a 400 x 400
// picture, of which the window shows the part that fits; dragging moves the picture.
class CFiltersPreview : public CView {
public:
    static constexpr int kImageSize = 400;

    CFiltersPreview();
    ~CFiltersPreview() override;

    BOOL Create(UINT id, CWnd* parent, const RECT& rect, CNX3Doc* doc);
    void OnUpdate(CView* sender, LPARAM hint, CObject* object) override;
    void OnDraw(CDC* dc) override;

    int GetRenders() const { return m_renders; }
    DibSurface& GetSurface() { return m_surface; }
    // Mouse input in client pixels (tests drive it directly).
    void ButtonDown(CPoint p);
    void MouseMoved(CPoint p);
    void ButtonUp();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Render();
    void Show();

    DibSurface m_surface{7};
    int m_imageWidth = kImageSize, m_imageHeight = kImageSize;
    CRect m_visibleRect;
    CRect m_clientRect;
    int m_dragging = 0;
    CPoint m_lastMouse;
    int m_renders = 0;
    CNX3Doc* m_pWorkDoc = nullptr;
};

class CFiltersSheet : public CVertPropertySheet {
public:
    CFiltersSheet(CWnd* parent, CNX3Doc* doc);
    ~CFiltersSheet() override;

    CNX3Doc* GetDocument() const { return m_pDoc; }
    CNX3Doc* GetWorkDoc() const { return m_pWorkDoc; }
    CFont* GetBoldFont() const { return m_pBoldFont; }
    CFont* GetSmallFont() const { return m_pSmallFont; }
    CFont* GetNormalFont() const { return m_pNormalFont; }
    CFiltersPreview* GetPreview() const { return m_pPreview; }
    CRangeSlider* GetMagnitudeSlider() const { return m_pMagnitudeSlider; }


    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The limiting magnitude edit: its character filter and its commit.
    void FilterMagnitudeText();
    void CommitMagnitude();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CopyDocumentState();
    void StoreToWorkingCopy();
    void RefreshPreview();
    void SaveIntegration();
    void RestoreIntegration();

    CNX3Doc* m_pDoc;
    CFiltersPreview* m_pPreview = nullptr;
    int m_previewEnabled = 1;
    CRangeSlider* m_pMagnitudeSlider;
    int m_categoryOn[9] = {};
    int m_naturalSkyColor = 0;
    int m_milkyWay = 0;
    int m_linkedToZoom = 0;
    float m_limitingMagnitude = 0;
    CFont* m_pBoldFont;
    CFont* m_pSmallFont;
    CFont* m_pNormalFont;
    CNX3Doc* m_pWorkDoc;
    int m_filtering = 0;
    // The precise-orbit integration contexts of the asteroid, comet and spacecraft layers
    // whose precise orbit was on when the box opened; Cancel puts them back. One area per
    // layer, so that a document with more than one of them on loses none.
    uint8_t m_savedIntegration[3][1200] = {};
    bool m_integrationSaved[3] = {};
};

// A check box of a page and the int16 switch of the display settings it stands for.
struct SettingSwitch {
    int id;
    int16_t DisplaySettings::*field;
};

// The pages' common part: the real document they load from, the working copy they store
// into, the sheet's fonts, and the notice to the sheet after every store.
class CFilterPage : public CVertPropertyPage {
public:
    CFilterPage(UINT templateId, CNX3Doc* doc, int pageIndex)
        : CVertPropertyPage(templateId), m_pDoc(doc), m_pageIndex(pageIndex)
    {
    }
    BOOL OnInitDialog() override;
    CNX3Doc* GetWorkDoc() const { return m_pWorkDoc; }

protected:
    // Tells the sheet that the working copy changed.
    void PostChanged();
    CFiltersSheet* FilterSheet() const;
    // A child's rectangle in the page's client pixels (empty when there is none).
    CRect ChildRect(int id) const;
    // A menu choice field (id 10000, with arrow) over a placeholder, showing an item.
    CMenuChoiceField* MakeChoiceField(int placeId, int menu, CFont* font, int item);
    // A scale picture of the installation (a .pic file), loaded; it draws nothing when
    // the file cannot be read.
    static CachedBitmap* LoadPicture(const char* virtualPath);
    // Closes the box as its Cancel button does (Esc inside a page).
    void PostCancelToSheet();
    // Enter inside a page stores the page (once it is set up) and closes nothing; Esc
    // closes the box. True when the command was one of the two.
    bool OnOkOrCancel(int id);

    CNX3Doc* m_pDoc;
    CNX3Doc* m_pWorkDoc = nullptr;
    CFont* m_pBoldFont = nullptr;
    CFont* m_pSmallFont = nullptr;
    int m_pageIndex;
    int m_initialised = 0;
};

// Display > Filter box: runs the box on the frame's active document with its nine pages;
// IDOK or IDCANCEL.
int RunFilterBox(FrameLink* frame, CNX3Doc* doc, int initialPage);
