// The nine deep-sky information windows: open and globular clusters, galaxies,
// planetary, bright and dark nebulae, radio sources, QSOs and BL Lac objects, X-ray
// sources. They share the strip (position of date, dimensions, designation,
// constellation; Center, Lock, Report) and the POSITION IN SPACE page; each adds its
// own fields and pages, built from the object's description record.
#pragma once
#include "objinfo/deepsky/deepskypages.h"
#include "objinfo/deepsky/deepskystrip.h"
#include "objinfo/hotlink.h"
#include "objinfo/markpictures.h"
#include "objinfo/objectinfo.h"
#include "objinfo/spacewnd.h"
#include "objinfo/staticcolours.h"
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CDropDownField;

// Shows the fields in the window's controls: texts (a kKeepText field only shows or
// hides its control) and fonts.
void ShowDeepSkyFields(CWnd* window, const StripFields& fields, CFont* const* fonts);

// The 3-D window of the POSITION IN SPACE pages: the landmarks of DS_Sky.txt at 1 kpc
// (range 0) or 10 kpc (range 1), the object's direction, and the object at its
// distance when the record gives one.
class CDeepSkySpaceWnd : public CSpacePositionWnd {
public:
    explicit CDeepSkySpaceWnd(const DeepSkyPositionModel& model);
    // Seen from a distance equal to the size; range 0 up to 1000 pc, 1 up to 10000.
    void SetScale(float size, BOOL redraw) override;
    void SetObjectName() override;
    void SetObjectPosition() override;
    void LoadLandmarks() override;

    DeepSkyPositionModel m_model;
    // Where a landmark file that does not read whole is reported, once a session.
    static void (*s_report)(const char* text);
};

// A marked-row table of a page: its rows from the string table, its marks, its fonts
// (font, alternate font by the dialog's font numbers), the control it is drawn over and
// whether its rows are spread over it.
struct PageTable {
    unsigned firstString = 0;
    int rows = 0;
    std::vector<int> marks;
    int font = 1, altFont = 2;
    int control = 0;  // 0: the page's paint function draws it
    bool spread = true;
    // A picture drawn at its own size with its right edge on the control's left edge,
    // 10 pixels below its top, in a sunken frame ("" none).
    const char* picture = "";
};
// A mark picture of a page, created over a frame control shrunk by 2 pixels.
struct PagePicture {
    int frame = 0;
    std::function<CMarkPicture*()> make;
};
// A hot link of a page over a hidden label.
struct PageLink {
    int label = 0;
    const char* key = "";
    int index = 0;
    int font = 0;
    UINT format = 36;
    bool shown = true;
    int altFont = -1;  // the code letters' font of a caption of '|'-separated cells
    UINT caption = 0;      // a string of its own instead of the label's text
    bool upright = false;  // written upwards in the page's vertical font
};

// A page of a deep-sky window: its template's controls filled from a view model, bold
// values, and whatever its paint function draws.
class CDeepSkyPage : public CColouredStaticsPage {
public:
    CDeepSkyPage(UINT templateId, StripFields fields, std::vector<int> bold = {}, std::vector<int> medium = {});
    BOOL OnInitDialog() override;
    // The information window's fonts 0-3 (null before the page is created).
    CFont* Font(int i) const { return i >= 0 && i < 4 ? m_fonts[i] : nullptr; }
    // A control's rectangle in the page's client coordinates (empty when it is missing).
    CRect ControlRect(int id) const;
    // What the page draws itself (tables, their pictures, ticks, rows, the tuning fork).
    void PaintTo(CDC& dc);

    ~CDeepSkyPage() override;

    StripFields m_fields;
    std::vector<int> m_bold, m_medium;
    std::vector<PageTable> m_tableLayout;
    std::vector<PagePicture> m_pictureLayout;
    std::vector<PageLink> m_linkLayout;
    std::function<void(CDeepSkyPage&, CDC&)> m_paint;
    std::shared_ptr<CFont> m_verticalFont;  // upright captions and links, when the page has them
    // Run at the end of OnInitDialog: windows the page makes beyond its template.
    std::function<void(CDeepSkyPage&)> m_init;
    std::vector<std::unique_ptr<CWnd>> m_extra;
    // m_colours (the base's): the scales in blue, values on their light-transmission
    // rows, notes in grey.
    CFont* m_fonts[4] = {};
    std::vector<std::unique_ptr<InfoTextTable>> m_tables;
    std::vector<CachedBitmap*> m_tablePictures;
    std::vector<std::unique_ptr<CMarkPicture>> m_pictures;
    std::vector<std::unique_ptr<CHotLinkLabel>> m_links;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};

// The POSITION IN SPACE page: the catalogue position, the type's distance, velocity or
// area, and the view distance menu (33197 "1 kpc", 33198 "10 kpc").
class CDeepSkyPositionPage : public CDeepSkyPage {
public:
    CDeepSkyPositionPage(UINT templateId, DeepSkyPositionModel model, const char* key);
    ~CDeepSkyPositionPage() override;
    BOOL OnInitDialog() override;
    // The landmark view of a size in parsecs: range 0 up to 1000, 1 up to 10000.
    void SetScale(double size);
    // As if a distance of the menu were chosen (0 "1 kpc", 1 "10 kpc").
    void ChooseDistance(int index);

    DeepSkyPositionModel m_model;
    const char* m_key;
    std::unique_ptr<CDeepSkySpaceWnd> m_pSpaceWnd;
    int m_distanceIndex = 0;
    int m_range = 0;
    double m_size = 1000;
    bool m_showAxes = true, m_showLabels = true;
    int m_labelDensity = 5;
    CDropDownField* m_pDistanceField = nullptr;

protected:
    afx_msg void OnDistance(UINT id);
    afx_msg void OnAxes();
    afx_msg void OnLabels();
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    LRESULT OnPopupMenu(WPARAM menuId, LPARAM where);
    DECLARE_MESSAGE_MAP()
};

class CDeepSkyInfoDialog : public CObjectInfoDialog {
public:
    CDeepSkyInfoDialog(UINT templateId, CWnd* parent);
    ~CDeepSkyInfoDialog() override;
    BOOL OnInitDialog() override;
    // Reads the description record (every field at its missing mark first).
    void SetObject(int16_t listIndex, int32_t objectId, BOOL refresh) override;
    // The marker's place: the J2000 direction with aberration.
    int16_t GetRaDec(double& a, double& b) override;
    void UpdateFields() override;
    void AddPages(CScaledPropertySheet& sheet) override;
    void PagesDeleted() override;

    // The strip's fields for the record read and the position of date.
    virtual StripFields StripFor(const DeepSkyStripInput& in) const = 0;
    // The section of the dictionary index its labels lead to ("OPEN STAR CLUSTER:").
    virtual const char* LinkKey() const = 0;
    // The object's magnitude, 9999 when it has none.
    virtual float Magnitude() const = 0;
    // The pages of the record, in their order.
    virtual void MakePages(std::vector<std::unique_ptr<CPropertyPage>>& pages) = 0;
    virtual DeepSkyDescClass DescClass() const = 0;

    uint8_t m_buffer[kDeepSkyDescMaxSize] = {};
    bool m_hasRecord = false;
    CHotLinkLabel m_raLink, m_decLink, m_magLink;
    std::vector<std::unique_ptr<CPropertyPage>> m_pages;
};

template <class R> class CDeepSkyRecordDialog : public CDeepSkyInfoDialog {
public:
    using CDeepSkyInfoDialog::CDeepSkyInfoDialog;
    void SetObject(int16_t listIndex, int32_t objectId, BOOL refresh) override
    {
        m_record = MissingDeepSkyRecord<R>();
        CDeepSkyInfoDialog::SetObject(listIndex, objectId, FALSE);
        m_record = DeepSkyRecordFrom<R>(m_buffer);
        if (refresh)
            UpdateFields();
    }
    DeepSkyDescClass DescClass() const override { return DescClassOf<R>(); }
    R m_record = MissingDeepSkyRecord<R>();
};

#define NX_DEEPSKY_DIALOG(Name, Record)                                                     \
    class Name : public CDeepSkyRecordDialog<Record> {                                     \
    public:                                                                                \
        explicit Name(CWnd* parent = nullptr);                                             \
        StripFields StripFor(const DeepSkyStripInput& in) const override;                  \
        const char* LinkKey() const override;                                              \
        float Magnitude() const override;                                                  \
        void MakePages(std::vector<std::unique_ptr<CPropertyPage>>& pages) override;       \
    }

NX_DEEPSKY_DIALOG(COpenClusterInfoDialog, OpenClusterDescRecord);
NX_DEEPSKY_DIALOG(CGlobularClusterInfoDialog, GlobularClusterDescRecord);
NX_DEEPSKY_DIALOG(CGalaxyInfoDialog, GalaxyDescRecord);
NX_DEEPSKY_DIALOG(CPlanetaryNebulaInfoDialog, PlanetaryNebulaDescRecord);
NX_DEEPSKY_DIALOG(CBrightNebulaInfoDialog, BrightNebulaDescRecord);
NX_DEEPSKY_DIALOG(CDarkNebulaInfoDialog, DarkNebulaDescRecord);
NX_DEEPSKY_DIALOG(CRadioSourceInfoDialog, RadioSourceDescRecord);
NX_DEEPSKY_DIALOG(CQSOInfoDialog, QSODescRecord);
NX_DEEPSKY_DIALOG(CXRaySourceInfoDialog, XRaySourceDescRecord);
#undef NX_DEEPSKY_DIALOG

// The window of a deep-sky object id (subtype in bits 16-23), null for an unknown kind.
CDeepSkyInfoDialog* NewDeepSkyInfoDialog(int32_t id, CWnd* parent);
