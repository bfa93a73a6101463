/*
 * Fills and runs the information windows of nine kinds of deep-sky object: a strip of fields, and
 * property pages with pictures, tables, dictionary links and painting of their own. SetObject
 * fetches the object's record, UpdateFields turns it into the strip's texts, and MakePages turns
 * it into page models and gives the pages their layout lists and closures. A page builds its
 * controls from those lists in OnInitDialog, so the lists must be complete before its window is
 * created. PaintTo then draws the tables and calls the page's paint closure, which takes its
 * coordinates from the rectangles of the template's controls. NewDeepSkyInfoDialog chooses the
 * dialog class from the object's id.
 */
#include "objinfo/deepsky/deepskyinfo.h"
#include "document/mediapaths.h"
#include "document/nx3doc.h"
#include "framework/codes.h"
#include "mediaobjects/cachedbitmap.h"
#include "framework/byteorder.h"
#include "objinfo/deepsky/ds_landmarks.h"
#include "objinfo/framepaint.h"
#include "panels/controls.h"
#include "panels/fieldedits.h"
#include "platform/doc_menu.h"
#include "res/resids.h"
#include "sky/nonstellars.h"
#include "sky/sky.h"
#include <cstring>

namespace {
// Values of the strips in the bold font.
constexpr int kBoldStripControls[] = {1589, 1527, 5, 4, 3, 6, 1, 1019, 1020, 2005, 2011, 2007, 2075, 2008, 2146, 2170};

// Looked up again on each call instead of being kept, and null without an active document or a
// sky; the callers below test for that.
T_NonStellars* DeepSkyLayer()
{
    const CNX3Doc* doc = CObjectInfoDialog::ActiveDoc();
    return doc && doc->m_pSky ? doc->m_pSky->GetNonStellarsLayer() : nullptr;
}

}  // namespace

// Serves the strip and the pages alike. Fields whose control the template lacks are skipped, so
// one field list can suit several templates. The fonts array, when given, must hold four pointers,
// and a field with a font number outside 0..3 keeps the font it has.
void ShowDeepSkyFields(CWnd* window, const StripFields& fields, CFont* const* fonts)
{
    for (const StripField& f : fields) {
        CWnd* c = window->GetDlgItem(f.id);
        if (!c)
            continue;
        // An empty text clears the control; kKeepText is the value that leaves the template's own
        // wording in place.
        if (f.text != kKeepText)
            c->SetWindowText(f.text.c_str());
        c->ShowWindow(f.shown ? SW_SHOW : SW_HIDE);
        if (fonts && f.font >= 0 && f.font < 4 && fonts[f.font])
            c->SetFont(fonts[f.font], TRUE);
    }
}

// ---------------------------------------------------------------- pages
BEGIN_MESSAGE_MAP(CDeepSkyPage, CColouredStaticsPage)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CDeepSkyPage::CDeepSkyPage(UINT templateId, StripFields fields, std::vector<int> bold, std::vector<int> medium)
    : CColouredStaticsPage(templateId), m_fields(std::move(fields)), m_bold(std::move(bold)), m_medium(std::move(medium))
{
}

// Gives back the pictures made with new in OnInitDialog. Tables without a picture have a null
// entry here.
CDeepSkyPage::~CDeepSkyPage()
{
    for (CachedBitmap* b : m_tablePictures)
        if (b)
            b->Release();
}

// Builds the page in a fixed order: fonts, field texts, pictures, tables, links and last the
// page's own m_init. Each step relies on those before it; the pictures, for example, are placed by
// frames that have already been resized.
BOOL CDeepSkyPage::OnInitDialog()
{
    CColouredStaticsPage::OnInitDialog();
    // The page's parent is the sheet, whose parent is the information window.
    CWnd* sheet = GetParent();
    // Only the font pointers are copied, so the fonts remain the information window's and must
    // outlive their use here. If the sheet has some other parent, m_fonts stays as it was.
    if (auto* dialog = dynamic_cast<CObjectInfoDialog*>(sheet ? sheet->GetParent() : nullptr))
        std::memcpy(m_fonts, dialog->m_fonts, sizeof m_fonts);
    // The general font goes on every descendant first. The medium list, the bold list and then the
    // fields' own font numbers replace it on their controls, so a later step wins where a control
    // appears twice.
    if (m_fonts[0])
        SetFontOnDescendants(this, m_fonts[0]);
    for (int id : m_medium)
        if (CWnd* c = GetDlgItem(id); c && m_fonts[1])
            c->SetFont(m_fonts[1], FALSE);
    for (int id : m_bold)
        if (CWnd* c = GetDlgItem(id); c && m_fonts[2])
            c->SetFont(m_fonts[2], FALSE);
    ShowDeepSkyFields(this, m_fields, m_fonts);
    // Mark pictures keep their picture's pixel size inside their frames.
    if (!m_pictureLayout.empty())
        FitScalesToPictures(this);
    for (const PagePicture& item : m_pictureLayout) {
        // The frames keep their pictures' pixel sizes: the magnitude columns 62 x 210,
        // the HR diagram 181 x 209.
        if (CWnd* frame = GetDlgItem(item.frame))
            frame->SetWindowPos(nullptr, 0, 0, item.frame == 1562 ? 181 : 62, item.frame == 1562 ? 209 : 210,
                                SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Read after the resize above, so that the picture is fitted to the new frame and not to
        // the template's.
        CRect r = ControlRect(item.frame);
        if (r.IsRectEmpty() || !item.make)
            continue;
        // Two pixels are kept free on each side: a 62 x 210 frame leaves 58 x 206 for the picture.
        r.DeflateRect(2, 2);
        std::unique_ptr<CMarkPicture> picture(item.make());
        // A picture whose window could not be made is not kept; the unique_ptr deletes it at the
        // end of this pass.
        if (picture && CreateMarkPicture(picture.get(), this, r))
            m_pictures.push_back(std::move(picture));
    }
    PlaceLuminosityLabels(this);
    // Each pass adds exactly one entry to m_tables and one to m_tablePictures, because PaintTo
    // reads both lists and m_tableLayout with the same index.
    for (const PageTable& item : m_tableLayout) {
        auto table = std::make_unique<InfoTextTable>();
        // The row texts are consecutive string resources: a table of 4 rows from 61536 takes 61536
        // to 61539. The count is held between 0 and what the table class can take before it sizes
        // the vector.
        std::vector<CString> rows(size_t(std::clamp(item.rows, 0, InfoTextTable::kMaxRows)));
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i].LoadString(item.firstString + unsigned(i));
        table->SetRows(rows.data(), int(rows.size()));
        for (int mark : item.marks)
            table->AddMark(mark);
        table->SetFonts(Font(item.font), Font(item.altFont));
        m_tables.push_back(std::move(table));
        CachedBitmap* picture = nullptr;
        if (item.picture && *item.picture) {
            picture = new CachedBitmap;
            picture->SetPath(ResolveMediaPath(item.picture));
            picture->Load();
        }
        // Pushed even when null, which keeps this list in step with the tables.
        m_tablePictures.push_back(picture);
    }
    // Field labels become links to the dictionary; a label the view model hides has none.
    for (const PageLink& item : m_linkLayout) {
        // The view model's field, when there is one for the label, decides whether the link
        // appears; the layout's own setting counts only without such a field. The static is hidden
        // either way, since the link takes its place.
        const StripField* field = FindField(m_fields, item.label);
        const bool shown = field ? field->shown : item.shown;
        if (CWnd* label = GetDlgItem(item.label))
            label->ShowWindow(SW_HIDE);
        if (!shown)
            continue;
        auto link = std::make_unique<CHotLinkLabel>();
        // An upright link falls back to its numbered font when the page has been given no vertical
        // one.
        CFont* font = item.upright && m_verticalFont ? m_verticalFont.get() : Font(item.font);
        CString caption;
        if (item.caption)
            caption.LoadString(item.caption);
        // A caption number of 0 passes null and not an empty text, so the callee can tell no
        // caption from a blank one.
        if (CreateHotLinkOver(*link, this, item.label, item.key, item.index, font, item.format, Font(item.altFont),
                              item.caption ? static_cast<const char*>(caption) : nullptr))
            m_links.push_back(std::move(link));
    }
    // Called last, when fonts, tables and links are there for the closure to use; the radio and
    // X-ray pages add their rows of links here.
    if (m_init)
        m_init(*this);
    return TRUE;
}

// Gives the control's place in the page's client coordinates. It works for hidden controls too,
// which is how the templates reserve places for painted text. A missing control gives an empty
// rectangle at the origin, which several callers test for.
CRect CDeepSkyPage::ControlRect(int id) const
{
    CRect r(0, 0, 0, 0);
    if (CWnd* c = GetDlgItem(id)) {
        c->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

void CDeepSkyPage::OnPaint()
{
    CPaintDC dc(this);
    PaintTo(dc);
}

// Draws on whatever device context it is given, apart from OnPaint, whose CPaintDC must be made
// for each paint message.
void CDeepSkyPage::PaintTo(CDC& dc)
{
    dc.SetBkMode(TRANSPARENT);
    for (size_t i = 0; i < m_tables.size() && i < m_tableLayout.size(); ++i) {
        const PageTable& item = m_tableLayout[i];
        // A control number of 0 marks a table that the page's paint closure places itself, as on
        // the radio and X-ray pages.
        if (item.control == 0)
            continue;
        const CRect r = ControlRect(item.control);
        if (CachedBitmap* picture = m_tablePictures[i]; picture && picture->IsLoaded()) {
            // The picture stands to the left of the table with its right edge on the table's left
            // edge, 10 pixels down: 40 pixels wide beside a table at 100, it spans 60 to 100.
            const CRect p(r.left - picture->GetWidth(), r.top + 10, r.left, r.top + 10 + picture->GetHeight());
            DrawSunkenFrame(&dc, p);
            picture->Draw(&dc, p.left, p.top, p.Width(), p.Height(), 0, 0);
        }
        m_tables[i]->Draw(&dc, r, item.spread ? TRUE : FALSE);
    }
    // After the tables, so that the closure's drawing lies on top of them.
    if (m_paint)
        m_paint(*this, dc);
}

// The distance menu's two commands must keep consecutive numbers in menu order: OnDistance gets
// its index by subtracting the first, and OnPopupMenu sets the check mark by position with that
// same index.
BEGIN_MESSAGE_MAP(CDeepSkyPositionPage, CDeepSkyPage)
    ON_COMMAND_RANGE(33197, 33198, OnDistance)
    ON_BN_CLICKED(1541, OnAxes)
    ON_BN_CLICKED(1542, OnLabels)
    ON_WM_HSCROLL()
    ON_MESSAGE(UM_POPUP_MENU, OnPopupMenu)
END_MESSAGE_MAP()

CDeepSkyPositionPage::CDeepSkyPositionPage(UINT templateId, DeepSkyPositionModel model, const char* key)
    : CDeepSkyPage(templateId, model.fields, {1591, 1588, 1593, 1541, 1542, 1575, 2112, 1589}, {2078}),
      m_model(std::move(model)), m_key(key), m_pSpaceWnd(std::make_unique<CDeepSkySpaceWnd>(m_model))
{
    // The dark nebula's section has no magnitude line: its axes are line 3.
    const int axes = std::strcmp(key, "DARK NEBULA:") == 0 ? 3 : 4;
    m_linkLayout = {{1017, key, 1, 0, 36}, {1010, key, 2, 0, 36}, {2097, key, axes, 2, 36}};
    // Control 1540 is only a place in the template: OnInitDialog puts the space window there and
    // this closure draws the sunken frame around it.
    m_paint = [](CDeepSkyPage& page, CDC& dc) { DrawSunkenFrame(&dc, page.ControlRect(1540)); };
}

// The window is destroyed while its C++ object is still whole; the unique_ptr deletes the object
// afterwards.
CDeepSkyPositionPage::~CDeepSkyPositionPage()
{
    if (m_pSpaceWnd && m_pSpaceWnd->GetSafeHwnd())
        m_pSpaceWnd->DestroyWindow();
}

// Creates the space window and the distance field over their places in the template, then brings
// the check boxes, the slider and the scale to their starting state.
BOOL CDeepSkyPositionPage::OnInitDialog()
{
    CDeepSkyPage::OnInitDialog();
    CreateSpaceWindow(m_pSpaceWnd.get(), this, ControlRect(1540));
    SetScale(1000.0);
    const CRect place = ControlRect(1011);
    m_pDistanceField = new CDropDownField;
    m_pDistanceField->CreateStyled(10000, this, place.left, place.top, place.Width(), place.Height(), TRUE);
    m_pDistanceField->SetMenuId(IDR_DEEP_SKY_VIEW_DISTANCE);
    m_pDistanceField->SetFieldFont(m_fonts[0]);
    m_pDistanceField->ShowWindow(SW_SHOW);
    m_pDistanceField->EnableWindow(TRUE);
    CheckDlgButton(1541, BST_CHECKED);
    CheckDlgButton(1542, BST_CHECKED);
    if (GetDlgItem(1543)) {
        // The slider is optional in the templates. Its range travels in one long, the least value
        // 5 in the low word and the greatest 30 in the high word.
        SendDlgItemMessage(1543, TBM_SETRANGE, FALSE, MAKELONG(5, 30));
        SendDlgItemMessage(1543, TBM_SETPOS, TRUE, 5);
    }
    // Last, because it writes into the distance field, scales the space window and reads the
    // slider, all of which have to exist by now. It also replaces the scale of 1000 set above when
    // the model asks for the other distance.
    ChooseDistance(m_model.distanceIndex);
    return TRUE;
}

// With a space window the range is read back from it after scaling. Without one the same limits
// apply here: up to 1000 gives 0, up to 10000 gives 1, and a larger size leaves m_range as it was.
// The limits therefore have to agree with CDeepSkySpaceWnd::SetScale.
void CDeepSkyPositionPage::SetScale(double size)
{
    m_size = size;
    if (m_pSpaceWnd && m_pSpaceWnd->GetSafeHwnd()) {
        m_pSpaceWnd->SetScale(float(size), TRUE);
        m_range = m_pSpaceWnd->m_range;
    } else if (size <= 1000) {
        m_range = 0;
    } else if (size <= 10000) {
        m_range = 1;
    }
}

// The one place where the distance changes, used by the menu and by OnInitDialog. An index other
// than 1 is taken as 0, so a stray value from the model still gives a valid menu word and scale.
void CDeepSkyPositionPage::ChooseDistance(int index)
{
    m_distanceIndex = index == 1 ? 1 : 0;
    CString text;
    if (m_pDistanceField && LoadMenuWord(IDR_DEEP_SKY_VIEW_DISTANCE, m_distanceIndex, text))
        m_pDistanceField->SetWindowText(text.Left(9));
    SetScale(m_distanceIndex == 0 ? 1000.0 : 10000.0);
    // The handler ignores its arguments, so it can be called directly to read the slider again and
    // pass the label density to the newly scaled window.
    OnHScroll(0, 0, nullptr);
}

// Menu command 33197 becomes index 0 and 33198 becomes 1.
void CDeepSkyPositionPage::OnDistance(UINT id) { ChooseDistance(int(id) - 33197); }

// The choice is remembered in m_showAxes even when there is no window to tell. The check box is
// read back instead of the member being toggled, so the two cannot drift apart; OnLabels works the
// same way.
void CDeepSkyPositionPage::OnAxes()
{
    m_showAxes = IsDlgButtonChecked(1541) != 0;
    if (m_pSpaceWnd->GetSafeHwnd())
        m_pSpaceWnd->ShowAxes(m_showAxes, TRUE);
}

void CDeepSkyPositionPage::OnLabels()
{
    m_showLabels = IsDlgButtonChecked(1542) != 0;
    if (m_pSpaceWnd->GetSafeHwnd())
        m_pSpaceWnd->ShowLabels(m_showLabels, TRUE);
}

// Without a slider in the template the density keeps its last value and is still handed to the
// window.
void CDeepSkyPositionPage::OnHScroll(UINT, UINT, CScrollBar*)
{
    if (GetDlgItem(1543))
        m_labelDensity = int(SendDlgItemMessage(1543, TBM_GETPOS));
    if (m_pSpaceWnd->GetSafeHwnd())
        m_pSpaceWnd->SetLabelDensity(m_labelDensity, TRUE);
}

// ---------------------------------------------------------------- the space window
void (*CDeepSkySpaceWnd::s_report)(const char* text) = [](const char* text) {
    // Reporting goes through a pointer, so it can be redirected or switched off with null. This
    // default shows nothing while the application has no main window.
    if (AfxGetMainWnd())
        AfxMessageBox(text, MB_OK);
};

CDeepSkySpaceWnd::CDeepSkySpaceWnd(const DeepSkyPositionModel& model) : m_model(model)
{
    m_objectPos.Set(model.position[0], model.position[1], model.position[2]);
}

// Sets the range before the base class takes the scale and possibly redraws. A size above 10000
// keeps the previous range: after 1000 and then 20000 it is still 0.
void CDeepSkySpaceWnd::SetScale(float size, BOOL redraw)
{
    m_eyeDistance = size;
    if (size <= 1000)
        m_range = 0;
    else if (size <= 10000)
        m_range = 1;
    CSpacePositionWnd::SetScale(size, redraw);
}

void CDeepSkySpaceWnd::SetObjectName()
{
    // One byte is kept for the closing zero, which memcpy does not supply; a longer name is cut to
    // fit.
    const size_t n = std::min(m_model.name.size(), sizeof m_objectName - 1);
    std::memcpy(m_objectName, m_model.name.data(), n);
    m_objectName[n] = 0;
}

void CDeepSkySpaceWnd::SetObjectPosition()
{
    m_objectRa = m_model.ra;
    m_objectDec = m_model.dec;
    m_objectPlaced = m_model.placed ? TRUE : FALSE;
    m_objectPos.Set(m_model.position[0], m_model.position[1], m_model.position[2]);
}

// Reads the landmark catalogue and hands the base class one pair of lists per range. When the path
// does not resolve, the bytes stay empty and found stays false, so a missing catalogue brings no
// message.
void CDeepSkySpaceWnd::LoadLandmarks()
{
    bool found = false;
    const char* path = ResolveMediaPath("CATALOGS:DS_Sky.txt");
    const std::vector<uint8_t> bytes = path ? ReadWholeFile(path, found) : std::vector<uint8_t>();
    const DeepSkyLandmarkSet set = ReadDeepSkyLandmarks(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Static, so the message comes at most once in a run, however many objects are looked at. It
    // is set only when a report is really made: while s_report is null, a later call can still
    // tell the user.
    static bool reported = false;
    if (found && set.skipped > 0 && !reported && s_report) {
        reported = true;
        s_report("'DS_Sky.txt'\nFile reading error");
    }
    // Names and positions are filled in step, so that index i means the same landmark in both.
    // Every range is set, even an empty one.
    for (int r = 0; r < kDeepSkyLandmarkRanges; ++r) {
        std::vector<std::string> names;
        std::vector<Point3D> positions;
        for (const DeepSkyLandmark& l : set.range[r]) {
            names.push_back(l.name);
            positions.emplace_back(l.position[0], l.position[1], l.position[2]);
        }
        SetLandmarks(r, std::move(names), std::move(positions));
    }
}

// Shows the menu whose number arrives in menuId, with the current distance checked. The choice
// comes back to this page as a command and so reaches OnDistance.
LRESULT CDeepSkyPositionPage::OnPopupMenu(WPARAM menuId, LPARAM where)
{
    CMenu menu;
    // Attach refuses a null handle, so a menu that fails to load ends here. Once attached, the
    // menu is destroyed by the CMenu destructor on the way out.
    if (menuId == 0 || !menu.Attach(NXLoadMenu(UINT(menuId))))
        return 0;
    if (CMenu* sub = menu.GetSubMenu(0)) {
        sub->CheckMenuItem(UINT(m_distanceIndex), MF_BYPOSITION | MF_CHECKED);
        // The casts to short keep the sign of screen coordinates, which are negative on a monitor
        // left of or above the main one: a low word of 0xFFF6 means -10.
        sub->TrackPopupMenu(TPM_RIGHTBUTTON, short(LOWORD(where)), short(HIWORD(where)), this);
    }
    return 0;
}

// ---------------------------------------------------------------- the strip
CDeepSkyInfoDialog::CDeepSkyInfoDialog(UINT templateId, CWnd* parent) : CObjectInfoDialog(templateId, parent)
{
    m_objectType = OBJ_DEEPSKY;
}

CDeepSkyInfoDialog::~CDeepSkyInfoDialog()
{
    // The sheet goes first (the base's destructor), while the pages still exist.
    if (m_pSheet) {
        // The sheet was given plain pointers to the pages in AddPages while m_pages owns them, so
        // its window and then the object have to go before m_pages.clear().
        if (m_pSheet->GetSafeHwnd())
            m_pSheet->DestroyWindow();
        delete m_pSheet;
        m_pSheet = nullptr;
    }
    m_pages.clear();
}

// Finishes the strip once the base class has set up the dialog: links over the labels, bold fonts,
// then the expanded part if it was left open.
BOOL CDeepSkyInfoDialog::OnInitDialog()
{
    CObjectInfoDialog::OnInitDialog();
    CreateHotLinkOver(m_raLink, this, IDC_DS_RA_LABEL, LinkKey(), 1, m_fonts[0], 38);
    CreateHotLinkOver(m_decLink, this, IDC_DS_DEC_LABEL, LinkKey(), 2, m_fonts[0], 38);
    // Magnitudes from kDsMissingFrom upwards stand for a missing value, and then the label gets no
    // link.
    if (Magnitude() < kDsMissingFrom)
        CreateHotLinkOver(m_magLink, this, IDC_DS_MAG_LABEL, LinkKey(), 3, m_fonts[0], 36);
    // One list serves all nine templates; numbers that a template lacks are passed over.
    for (int id : kBoldStripControls)
        if (CWnd* c = GetDlgItem(id))
            c->SetFont(m_fonts[2], FALSE);
    // The expanded state is a global, so a window opened later takes over the state of the one
    // before it.
    if (g_infoDialogExpanded)
        ToggleMore();
    // FALSE tells Windows not to move the keyboard focus to the first control.
    return FALSE;
}

void CDeepSkyInfoDialog::SetObject(int16_t listIndex, int32_t objectId, BOOL refresh)
{
    // A record that cannot be read shows as missing, never as the previous object.
    FillDeepSkyMissingMarks(DescClass(), m_buffer, sizeof m_buffer);
    T_NonStellars* layer = DeepSkyLayer();
    m_hasRecord = layer && layer->GetDescription(objectId, m_buffer);
    // Filled a second time, because a read that fails may already have written part of a record
    // over the first marks.
    if (!m_hasRecord)
        FillDeepSkyMissingMarks(DescClass(), m_buffer, sizeof m_buffer);
    // The base class is called last, so that the buffer and m_hasRecord already describe the new
    // object when it reacts to the change.
    CObjectInfoDialog::SetObject(listIndex, objectId, refresh);
}

// Returns 1 with the object's position at the document's date and time, or 0 with both values zero
// when there is no document or no deep-sky layer.
int16_t CDeepSkyInfoDialog::GetRaDec(double& a, double& b)
{
    const CNX3Doc* doc = ActiveDoc();
    T_NonStellars* layer = DeepSkyLayer();
    a = b = 0;
    if (!doc || !layer)
        return 0;
    layer->GetApparentPosition(m_objectId, doc->m_view.m_jd, doc->m_view.m_dayFraction, a, b, 0);
    return 1;
}

// Builds the strip from the current record and the object's position at the document's time.
// Without a window there is nothing to fill and it returns at once, so it may be called before the
// dialog exists.
void CDeepSkyInfoDialog::UpdateFields()
{
    if (!GetSafeHwnd())
        return;
    DeepSkyStripInput in;
    in.id = m_objectId;
    const CNX3Doc* doc = ActiveDoc();
    T_NonStellars* layer = DeepSkyLayer();
    if (doc && layer)
        layer->GetApparentPosition(m_objectId, doc->m_view.m_jd, doc->m_view.m_dayFraction, in.ra, in.dec, 1);
    in.constellationAt = ConstellationIndexAt;
    in.abbreviation = ConstellationAbbreviation;
    // The closure holds the plain layer pointer, which is good for the StripFor call below but
    // should not be kept beyond it. Without a layer each prefix is empty.
    in.cataloguePrefix = [layer](const char* section, int code) {
        return layer ? layer->GetCatalogueName(section, code) : std::string();
    };
    StripFields fields = StripFor(in);
    // A record that could not be read names nothing (its marks would read as a user's
    // object).
    if (!m_hasRecord)
        for (StripField& f : fields)
            if (f.id == IDC_DS_DESIGNATION || f.id == IDC_DS_RADIO_DESIGNATION || f.id == IDC_DS_XRAY_NAME)
                f.text.clear();
    ShowDeepSkyFields(this, fields, m_fonts);
}

// Makes a fresh set of pages and lends them to the sheet. The pages stay owned by m_pages, so the
// sheet must not be used after that list is cleared.
void CDeepSkyInfoDialog::AddPages(CScaledPropertySheet& sheet)
{
    m_pages.clear();
    MakePages(m_pages);
    for (auto& page : m_pages)
        sheet.AddPage(page.get());
}

void CDeepSkyInfoDialog::PagesDeleted() { m_pages.clear(); }

// ---------------------------------------------------------------- the nine windows
namespace {
using Pages = std::vector<std::unique_ptr<CPropertyPage>>;
// DrawText formats for the links: 36 is DT_SINGLELINE (32) with DT_VCENTER (4), and the other two
// add DT_CENTER (1) or DT_RIGHT (2). The strip and the position page write the same values as bare
// numbers.
constexpr UINT kLeft = 36, kCentred = 37, kRight = 38;

// A string that cannot be loaded gives an empty text, so the painting code needs no test of its
// own.
CString Res(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

const char kStarScale[] = "Media:ObjInfo:Star:stari_01.pic";

// Controls in the bold list get font 2 and those in the medium list font 1 when the page is
// initialised; other controls keep font 0 unless a field says otherwise.
std::unique_ptr<CDeepSkyPage> Page(UINT id, StripFields fields, std::vector<int> bold = {}, std::vector<int> medium = {})
{
    return std::make_unique<CDeepSkyPage>(id, std::move(fields), std::move(bold), std::move(medium));
}

// The layouts hold a maker and not a picture: it runs in the page's OnInitDialog, when the frame
// exists, and the page takes over the object it returns.
PagePicture MagnitudeColumn(int frame, float magnitude)
{
    return {frame, [magnitude] { return new CMagnitudeMarkPicture(ResolveMediaPath(kStarScale), 255, magnitude, 0); }};
}
// The closure keeps the path pointer and not a copy of its text, so the path must outlive the
// page; the callers pass string literals. The same holds for SpectralScale, which may also be
// given null.
PagePicture OptionalColumn(int frame, const char* picture, float magnitude)
{
    return {frame, [picture, magnitude] {
                return new COptionalMagnitudeMarkPicture(ResolveMediaPath(picture), TRUE, 255, magnitude, 0);
            }};
}
PagePicture SpectralScale(int frame, int value, bool arrow, const char* picture)
{
    return {frame, [=] { return new CSpectralMarkPicture(value, arrow ? TRUE : FALSE, picture); }};
}

// Blue scale labels (ids first..last) and the values and labels on their rows.
void BlueLabels(CDeepSkyPage& page, int first, int last) { page.m_colours.SetText(first, last, RGB(0, 0, 255)); }
void RowGrounds(CDeepSkyPage& page) { SetUbvRowGrounds(page.m_colours); }

// The ticks of the magnitude scales, one per label -25 ... +25, on an edge of a frame.
void MagnitudeTicks(CDeepSkyPage& page, CDC& dc, int frame, bool rightEdge)
{
    const CRect r = page.ControlRect(frame);
    if (r.IsRectEmpty())
        return;
    // Eleven ticks spread from the frame's middle, so rounding does not add up from one end. For a
    // frame from 0 to 210 the step is 17.8: the middle tick falls on 103 and its neighbours on 85
    // and 120.
    for (int s = -5; s <= 5; ++s) {
        const int y = int((r.top + r.bottom) / 2 - 2 + s * (r.Height() / 12.0 + 0.3));
        // The ticks point away from the frame, four pixels to the right of its right edge or to
        // the left of its left edge.
        const int x = rightEdge ? r.right : r.left;
        dc.MoveTo(x, y);
        dc.LineTo(rightEdge ? x + 4 : x - 4, y);
    }
}

// The HR diagram's surroundings: the vertical captions "Absolute visual magnitude" and
// "(relative Sun)", ticks on its absolute-magnitude, spectral and luminosity axes and
// under the temperature labels. absTicks: 9 (every 2 magnitudes) or 7; lumTicks: 3 or 5.
void DecorateHRDiagram(CDeepSkyPage& page, CDC& dc, CFont* vertical, int absTicks, int lumTicks)
{
    const CRect hr = page.ControlRect(1562);
    if (hr.IsRectEmpty())
        return;
    CFont* old = dc.SelectObject(vertical);
    const CRect v = page.ControlRect(1599);
    dc.TextOut(v.left, v.bottom, Res(IDS_ABSOLUTE_VISUAL_MAGNITUDE));
    // Upwards from its place's bottom-left corner, as the caption beside it.
    const CRect relative = page.ControlRect(1640);
    dc.TextOut(relative.left, relative.bottom - 2, Res(IDS_RELATIVE_SUN));
    dc.SelectObject(old);
    auto tick = [&](int x0, int y0, int x1, int y1) {
        dc.MoveTo(x0, y0);
        dc.LineTo(x1, y1);
    };
    const int l = hr.left, t = hr.top, r = hr.right, b = hr.bottom;
    // The product is taken before the division, so the rounding does not accumulate. With 9 ticks
    // they lie 2, 28, ... 211 below the top, and with 7 they lie 2, 36, ... 211. The 209 is the
    // frame height set in CDeepSkyPage::OnInitDialog and has to change with it.
    for (int i = 0; i < absTicks; ++i) {
        const int y = t + i * 209 / (absTicks - 1) + 2;
        tick(l, y, l - 4, y);
    }
    // Seven ticks at the left ends of seven equal parts of the 181-pixel width: the first is 2 and
    // the last 157 from the left edge.
    for (int i = 0; i <= 6; ++i) {
        const int x = l + i * 181 / 7 + 2;
        tick(x, b, x, b + 4);
    }
    for (int i = 0; i < lumTicks; ++i) {
        // Three ticks lie 34, 103 and 173 below the top. Otherwise they run from 20 below the top
        // to 20 above the bottom in quarters, for a height of 209 at 20, 62, 104, 146 and 189; the
        // divisor 4 suits five ticks and no other number.
        const int y = lumTicks == 3 ? t + i * 209 / 3 + 34 : t + 20 + (b - t - 40) * i / 4;
        tick(r, y, r + 4, y);
    }
    for (int id = 1612; id <= 1616; ++id) {
        const CRect label = page.ControlRect(id);
        const int x = (label.left + label.right) / 2;
        tick(x, label.bottom + 2, x, label.bottom + 6);
    }
}

// The upright "Luminosity" beside an HR diagram: line 7 of the type's dictionary section.
PageLink LuminosityLink(const char* key)
{
    PageLink l;
    l.label = 1600;
    l.key = key;
    l.index = 7;
    l.format = DT_SINGLELINE | DT_BOTTOM;
    l.caption = 3126;
    // Makes OnInitDialog use the page's m_verticalFont, so a page with this link has to set that
    // font before its window is created.
    l.upright = true;
    return l;
}

std::shared_ptr<CFont> VerticalFont()
{
    auto font = std::make_shared<CFont>();
    // The escapement is in tenths of a degree: 900 turns the line a quarter turn anticlockwise, so
    // text runs upwards from its starting point. The font is shared because both the page, for its
    // upright link, and the paint closure hold on to it.
    font->CreateFont(-12, 0, 900, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                     CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, "Arial");
    return font;
}

// The light-transmission rows under "Light transmission through UBV filters": the
// labels and values move onto their rows; rows of 22 pixels from 10 below "through".
CRect SwatchRows(CDeepSkyPage& page, std::initializer_list<std::pair<int, int>> rows)
{
    const CRect caption = page.ControlRect(1685), through = page.ControlRect(1686);
    // The first row sets the pattern for the rest. If "through" ends at 100, the rows start at
    // 110, 132 and 154, and their labels stand 5 pixels lower, at 115, 137 and 159.
    const CRect first(caption.left + 5, through.bottom + 10, caption.right, through.bottom + 32);
    int k = 0;
    for (auto [label, value] : rows) {
        CWnd* l = page.GetDlgItem(label);
        CWnd* v = page.GetDlgItem(value);
        const int top = first.top + k * first.Height();
        if (l) {
            l->SetWindowPos(nullptr, first.left + 10, top + 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            // Read back after the label has moved, since the value is set directly against the
            // label's new right edge.
            const CRect lr = page.ControlRect(label);
            if (v)
                v->SetWindowPos(nullptr, lr.right, lr.top - 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // Counted even when a control is missing, so that each row stays level with its colour in
        // PaintSwatches.
        ++k;
    }
    return first;
}

// Takes the rectangle returned by SwatchRows and repeats it downwards, one per colour, so the
// colours must be listed in the order of the rows.
void PaintSwatches(CDC& dc, const CRect& first, std::initializer_list<COLORREF> colours)
{
    int k = 0;
    for (COLORREF c : colours) {
        CBrush brush(c);
        CBrush* old = dc.SelectObject(&brush);
        dc.Rectangle(first.left, first.top + k * first.Height(), first.right, first.bottom + k * first.Height());
        // The brush has to leave the device context before it is destroyed at the end of the pass.
        dc.SelectObject(old);
        ++k;
    }
}
constexpr COLORREF kPaleYellow = RGB(255, 255, 200), kPaleBlue = RGB(200, 200, 255), kWhite = RGB(255, 255, 255);

// Texts drawn into the rectangles of hidden statics (single line on the bottom edge);
// the extent of each, for underlines.
CRect DrawInto(CDC& dc, CDeepSkyPage& page, int id, const CString& text, CFont* font, UINT align = DT_LEFT)
{
    CRect r = page.ControlRect(id);
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    dc.DrawText(text, r, align | DT_SINGLELINE | DT_BOTTOM);
    CRect extent = r;
    // The text is drawn first and then measured with the same font; DT_CALCRECT only computes the
    // box and draws nothing.
    dc.DrawText(text, extent, align | DT_SINGLELINE | DT_BOTTOM | DT_CALCRECT);
    if (old)
        dc.SelectObject(old);
    // Sets the measured box on the control's bottom edge, where the text was drawn: a box ending
    // at 112 in a control ending at 130 moves down by 18. Callers use the bottom of the result for
    // underlines.
    extent.OffsetRect(0, r.bottom - extent.bottom);
    return extent;
}

// Selects its own pen and puts the old one back before that pen is destroyed. LineTo leaves out
// its end point, so the line covers x0 up to but not including x1.
void RedLine(CDC& dc, int x0, int x1, int y)
{
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* old = dc.SelectObject(&red);
    dc.MoveTo(x0, y);
    dc.LineTo(x1, y);
    dc.SelectObject(old);
}

}  // namespace

// ---- open clusters
COpenClusterInfoDialog::COpenClusterInfoDialog(CWnd* parent) : CDeepSkyRecordDialog(IDD_OPEN_CLUSTER_INFO, parent) {}
const char* COpenClusterInfoDialog::LinkKey() const { return "OPEN STAR CLUSTER:"; }
float COpenClusterInfoDialog::Magnitude() const { return m_record.m_totalMagnitude; }
StripFields COpenClusterInfoDialog::StripFor(const DeepSkyStripInput& in) const { return OpenClusterStrip(m_record, in); }
void COpenClusterInfoDialog::MakePages(Pages& pages)
{
    // The position page is made for every object and always comes first; the colour and structure
    // pages follow only when the record has something to show on them.
    pages.push_back(std::make_unique<CDeepSkyPositionPage>(IDD_OPEN_CLUSTER_SPACE_PAGE, OpenClusterPosition(m_record), LinkKey()));
    if (OpenClusterHasColourPage(m_record)) {
        const ClusterColourModel m = OpenClusterColour(m_record);
        auto page = Page(IDD_OPEN_CLUSTER_COLOR_PAGE, m.fields, {1563, 1564, 1570}, {1594, 1595, 1596, 1597});
        page->m_pictureLayout = {MagnitudeColumn(1560, m.first), OptionalColumn(1561, "Media:ObjInfo:DeepSky:AbsMagn.pic", m.second),
                                SpectralScale(1562, m.spectral, true, nullptr)};
        BlueLabels(*page, 1601, 1641);
        BlueLabels(*page, 2188, 2190);
        page->m_linkLayout = {{1594, LinkKey(), 3, 1, kCentred}, {1597, LinkKey(), 5, 1, kLeft},
                             {2098, LinkKey(), 6, 0, kRight}, LuminosityLink(LinkKey())};
        page->m_verticalFont = VerticalFont();
        // The closure shares the font, which thus lives as long as either the page or the closure.
        // The page itself arrives as an argument at each paint and is not captured.
        page->m_paint = [vertical = page->m_verticalFont](CDeepSkyPage& p, CDC& dc) {
            MagnitudeTicks(p, dc, 1560, true);
            MagnitudeTicks(p, dc, 1561, false);
            DecorateHRDiagram(p, dc, vertical.get(), 9, 3);
        };
        pages.push_back(std::move(page));
    }
    if (OpenClusterHasStructurePage(m_record)) {
        const OpenClusterStructureModel m = OpenClusterStructure(m_record);
        auto page = Page(IDD_OPEN_CLUSTER_STRUCTURE_PAGE, m.fields, {1942, 1943, 2115, 2117}, {2114, 2116, 1944, 1949, 1953});
        // The model is copied into the closure, so painting does not depend on the record, which
        // SetObject can overwrite.
        page->m_paint = [m](CDeepSkyPage& p, CDC& dc) {
            static const char* const kLetters[] = {"I", "II", "III", "IV"};
            static const char* const kDigits[] = {"1", "2", "3"};
            static const char* const kRich[] = {"P", "M", "R"};
            // The rows' control numbers are not consecutive, so they are listed here instead of
            // being computed as in the other two groups.
            static const int kRichRows[] = {1968, 1955, 1956};
            for (int i = 0; i < 4; ++i) {
                DrawInto(dc, p, 1958 + i, kLetters[i], p.Font(2));
                const CRect t = DrawInto(dc, p, 1945 + i, Res(IDS_CONCENTRATION_FIRST + unsigned(i)), p.Font(0));
                // A row number that matches none of the four, such as a negative one, simply
                // leaves them without an underline; the range and richness rows below behave the
                // same way.
                if (i == m.concentrationRow)
                    RedLine(dc, t.left - 25, t.right, t.bottom);
            }
            for (int i = 0; i < 3; ++i) {
                DrawInto(dc, p, 1962 + i, kDigits[i], p.Font(2));
                const CRect t = DrawInto(dc, p, 1950 + i, Res(IDS_BRIGHTNESS_RANGE_FIRST + unsigned(i)), p.Font(0));
                if (i == m.rangeRow)
                    RedLine(dc, t.left - 25, t.right, t.bottom);
                CRect letter = p.ControlRect(kRichRows[i]);
                // The letter goes into a strip of 20 pixels left of its row. The right edge must
                // be set before the left one moves: a row starting at 200 gives the strip 180 to
                // 200.
                letter.right = letter.left;
                letter.left -= 20;
                CFont* old = dc.SelectObject(p.Font(2));
                dc.DrawText(kRich[i], -1, letter, DT_RIGHT | DT_SINGLELINE | DT_BOTTOM);
                dc.SelectObject(old);
                const CRect r = DrawInto(dc, p, kRichRows[i], Res(IDS_RICHNESS_FIRST + unsigned(i)), p.Font(0));
                if (i == m.richnessRow)
                    RedLine(dc, r.left - 15, r.right, r.bottom);
            }
            // "Cluster has associated Nebulosity" with a bold N.
            const CRect sentence = DrawInto(dc, p, 1957, Res(m.nebulosity ? IDS_CLUSTER_HAS_ASSOCIATED : IDS_CLUSTER_HAS_NO_ASSOCIATED), p.Font(1));
            // The sentence is painted in three pieces because the N has another font. Each piece
            // starts where the one before was measured to end, so the wording can change in the
            // resources without new coordinates.
            CRect n = p.ControlRect(1969);
            n.left = sentence.right;
            CFont* old = dc.SelectObject(p.Font(2));
            dc.DrawText(" N", -1, n, DT_SINGLELINE | DT_BOTTOM);
            // Measured while the bold font is still selected; after the next SelectObject the
            // width would be that of the medium font.
            CRect nExtent = n;
            dc.DrawText(" N", -1, nExtent, DT_SINGLELINE | DT_BOTTOM | DT_CALCRECT);
            dc.SelectObject(p.Font(1));
            CRect rest = p.ControlRect(1970);
            rest.left = n.left + nExtent.Width();
            dc.DrawText(Res(IDS_NEBULOSITY_REST), rest, DT_SINGLELINE | DT_BOTTOM);
            CRect restExtent = rest;
            dc.DrawText(Res(IDS_NEBULOSITY_REST), restExtent, DT_SINGLELINE | DT_BOTTOM | DT_CALCRECT);
            // The font saved before the first of the two changes is put back, since the second
            // replaced one of the page's own fonts.
            dc.SelectObject(old);
            if (m.nebulosity)
                RedLine(dc, p.ControlRect(1957).left, rest.left + restExtent.Width(), n.bottom);
        };
        pages.push_back(std::move(page));
    }
}

namespace {

// The star page of a planetary's central star or a bright nebula's illuminating star:
// the magnitude column's ticks (and the second column's, when there is one), the HR
// diagram's captions and the light-transmission row with its swatch.
void StarPagePaint(CDeepSkyPage& page, bool secondColumn, bool swatch)
{
    // Also sets the page's vertical font, which the upright luminosity link of these pages needs.
    // It therefore has to run before the page's window is created, as MakePages does.
    page.m_verticalFont = VerticalFont();
    page.m_paint = [secondColumn, swatch, vertical = page.m_verticalFont](CDeepSkyPage& p, CDC& dc) {
        MagnitudeTicks(p, dc, 1560, true);
        if (secondColumn)
            MagnitudeTicks(p, dc, 1561, false);
        DecorateHRDiagram(p, dc, vertical.get(), 7, 5);
        // The label and value are moved onto their row whether or not the swatch is painted, as
        // they would otherwise stay at the template's position.
        const CRect first = SwatchRows(p, {{1684, 1565}});
        if (swatch)
            PaintSwatches(dc, first, {kPaleYellow});
    };
}

}  // namespace

// ---- globular clusters
CGlobularClusterInfoDialog::CGlobularClusterInfoDialog(CWnd* parent) : CDeepSkyRecordDialog(IDD_GLOBULAR_INFO, parent) {}
const char* CGlobularClusterInfoDialog::LinkKey() const { return "GLOBULAR STAR CLUSTER:"; }
float CGlobularClusterInfoDialog::Magnitude() const { return m_record.m_magnitude; }
StripFields CGlobularClusterInfoDialog::StripFor(const DeepSkyStripInput& in) const
{
    return GlobularClusterStrip(m_record, in);
}
void CGlobularClusterInfoDialog::MakePages(Pages& pages)
{
    pages.push_back(std::make_unique<CDeepSkyPositionPage>(IDD_GLOBULAR_SPACE_PAGE, GlobularClusterPosition(m_record), LinkKey()));
    if (GlobularClusterHasColourPage(m_record)) {
        const ClusterColourModel m = GlobularClusterColour(m_record);
        auto page = Page(IDD_GLOBULAR_COLOR_PAGE, m.fields, {1563, 1564, 1570, 1565, 1566, 1568, 1569}, {1594, 1595, 1596, 1597});
        page->m_pictureLayout = {MagnitudeColumn(1560, m.first), OptionalColumn(1561, "Media:ObjInfo:DeepSky:AbsMagn.pic", m.second)};
        BlueLabels(*page, 1601, 1611);
        RowGrounds(*page);
        page->m_linkLayout = {{1594, LinkKey(), 3, 1, kCentred}, {1597, LinkKey(), 5, 1, kLeft}, {1688, LinkKey(), 8, 0, kLeft}};
        const bool rows = m.rows;
        page->m_paint = [rows](CDeepSkyPage& p, CDC& dc) {
            MagnitudeTicks(p, dc, 1560, true);
            MagnitudeTicks(p, dc, 1561, false);
            // Four rows here and four colours below, matched by position: a row added to one list
            // needs its partner in the other.
            const CRect first = SwatchRows(p, {{1684, 1565}, {1680, 1566}, {1682, 1568}, {1683, 1569}});
            if (rows)
                PaintSwatches(dc, first, {kPaleYellow, kPaleBlue, kWhite, kWhite});
        };
        pages.push_back(std::move(page));
    }
    if (GlobularClusterHasStructurePage(m_record)) {
        const GlobularStructureModel m = GlobularClusterStructure(m_record);
        auto page = Page(IDD_GLOBULAR_STRUCTURE_PAGE, m.fields, {1944, 1946, 1945, 1947}, {1948, 1949});
        // Loaded once when the page is made and shared with the paint closure, so repainting does
        // not read the file again.
        auto picture = std::make_shared<CachedBitmap>();
        picture->SetPath(ResolveMediaPath("Media:ObjInfo:DeepSky:GlobConc.pic"));
        picture->Load();
        const int concentration = m.concentration;
        page->m_paint = [picture, concentration](CDeepSkyPage& p, CDC& dc) {
            const CRect at = p.ControlRect(2115);
            // When the picture did not load, the control's size stands in, so that the frame, the
            // numbers and the arrow still have a scale to lie on.
            const int w = picture->IsLoaded() ? picture->GetWidth() : at.Width();
            const int h = picture->IsLoaded() ? picture->GetHeight() : at.Height();
            const CRect r(at.left, at.top, at.left + w, at.top + h);
            DrawSunkenFrame(&dc, r);
            picture->Draw(&dc, r.left, r.top, w, h, 0, 0);
            CFont* old = dc.SelectObject(p.Font(2));
            // Twelve classes lie on eleven equal steps, and only some are labelled: 1, 3, 5, 7, 9
            // and 12. For a height of 220 class 1 is written 7 above the top edge and class 12 at
            // 213; the 7 roughly centres the text on its step.
            for (int k : {0, 2, 4, 6, 8, 11}) {
                const CString label = CString(std::to_string(k + 1).c_str());
                dc.TextOut(r.right + 15, r.top + k * h / 11 - 7, label);
            }
            dc.SelectObject(old);
            const int y = ConcentrationArrowY(concentration, r.top, h);
            // A negative height means that there is no arrow to draw.
            if (y >= 0) {
                RedLine(dc, r.right + 3, r.right + 30, y);
                RedLine(dc, r.right + 6, r.right + 3, y - 3);
                CPen red(PS_SOLID, 1, RGB(255, 0, 0));
                CPen* o = dc.SelectObject(&red);
                // The arrow's head, with its tip at right + 3. LineTo leaves out its end point, so
                // the lower stroke is aimed at right + 7, y + 4 to end on right + 6, y + 3, the
                // mirror image of the upper stroke's start.
                dc.MoveTo(r.right + 6, y - 3);
                dc.LineTo(r.right + 3, y);
                dc.LineTo(r.right + 7, y + 4);
                dc.SelectObject(o);
            }
        };
        pages.push_back(std::move(page));
    }
}

// ---- galaxies
CGalaxyInfoDialog::CGalaxyInfoDialog(CWnd* parent) : CDeepSkyRecordDialog(IDD_GALAXY_INFO, parent) {}
const char* CGalaxyInfoDialog::LinkKey() const { return "GALAXY:"; }
float CGalaxyInfoDialog::Magnitude() const { return m_record.m_magnitude; }
StripFields CGalaxyInfoDialog::StripFor(const DeepSkyStripInput& in) const { return GalaxyStrip(m_record, in); }
void CGalaxyInfoDialog::MakePages(Pages& pages)
{
    pages.push_back(std::make_unique<CDeepSkyPositionPage>(IDD_GALAXY_SPACE_PAGE, GalaxyPosition(m_record), LinkKey()));
    // Without type data the galaxy has the position page alone.
    if (!GalaxyHasTypePage(m_record))
        return;
    const GalaxyTypeModel m = GalaxyType(m_record);
    auto page = Page(IDD_GALAXY_TYPE_PAGE, m.fields, {1563, 1565, 1566, 1568, 1943, 1944, 1945, 1949}, {1594, 1595, 1946, 1712, 1952, 1950});
    page->m_pictureLayout = {MagnitudeColumn(1560, m_record.m_magnitude)};
    // The two tables use neighbouring blocks of strings: 4 rows from 61536 and 5 from 61540.
    // Adding a row to the first would run into the texts of the second.
    page->m_tableLayout = {{61536, 4, m.size, 1, 2, 1953, false}, {61540, 5, m.brightness, 1, 2, 1955, true}};
    BlueLabels(*page, 1601, 1611);
    RowGrounds(*page);
    // The notes of the nuclear class are grey unless the class has a D or a '*'.
    if (m.diffuseGrey)
        page->m_colours.SetText(1949, 1950, RGB(128, 128, 128));
    if (m.seyfertGrey)
        page->m_colours.SetText(1952, RGB(128, 128, 128));
    page->m_linkLayout = {{1594, LinkKey(), 3, 1, kCentred}, {1688, LinkKey(), 5, 0, kLeft}, {2127, LinkKey(), 6, 2, kLeft},
                          {1725, LinkKey(), 8, 1, kLeft, true, 2},    {1726, LinkKey(), 9, 1, kLeft, true, 2},
                          {1728, LinkKey(), 10, 1, kLeft, true, 2}};
    // The tuning fork: the galaxy's own class highlighted.
    static const char* const kFork[] = {"GalE0", "GalE4", "GalE7", "GalS_a", "GalS_b", "GalS_c",
                                        "GalSB_a", "GalSB_b", "GalSB_c", "GalIr", "GalS0"};
    // kFork, kColumn and kRow are read with the same index k. For example k = 6 is GalSB_a, in
    // column 4 of the lower row, and the last entry, GalS0, stands in column 3, between E7 and the
    // branches.
    static const int kColumn[] = {0, 1, 2, 4, 5, 6, 4, 5, 6, 7, 3};
    static const int kRow[] = {1, 1, 1, 0, 0, 0, 2, 2, 2, 1, 1};  // 0 upper, 1 middle, 2 lower
    // Held through a shared pointer, so that copying the closure copies neither the pictures nor
    // their loading. The eleven entries are created in place and filled below.
    auto fork = std::make_shared<std::vector<CachedBitmap>>(11);
    // Only the picture whose index equals the galaxy's class takes the "_act" file; a class
    // outside 0..10 leaves the whole fork plain.
    for (int k = 0; k < 11; ++k) {
        const std::string path = std::string("Media:ObjInfo:DeepSky:") + kFork[k] + (k == m.hubbleClass ? "_act" : "") + ".pic";
        (*fork)[size_t(k)].SetPath(ResolveMediaPath(path.c_str()));
        (*fork)[size_t(k)].Load();
    }
    auto brightness = std::make_shared<CachedBitmap>();
    brightness->SetPath(ResolveMediaPath("Media:ObjInfo:DeepSky:GalBrtn.pic"));
    brightness->Load();
    const bool swatches = m.swatches;
    page->m_paint = [fork, brightness, swatches](CDeepSkyPage& p, CDC& dc) {
        MagnitudeTicks(p, dc, 1560, true);
        const CRect first = SwatchRows(p, {{1684, 1565}, {1680, 1566}, {1682, 1568}});
        if (swatches)
            PaintSwatches(dc, first, {kPaleYellow, kPaleBlue, kWhite});
        const CRect b = p.ControlRect(1954);
        if (brightness->IsLoaded()) {
            DrawSunkenFrame(&dc, CRect(b.left, b.top, b.left + brightness->GetWidth(), b.top + brightness->GetHeight()));
            brightness->Draw(&dc, b.left, b.top, brightness->GetWidth(), brightness->GetHeight(), 0, 0);
        }
        const CRect box = p.ControlRect(2145);
        // The first picture's size sets the grid: at a width of 40 the columns are 47 apart, and
        // column 4 starts 50 + 188 = 238 from the box's left edge.
        const int W = (*fork)[0].GetWidth(), H = (*fork)[0].GetHeight(), P = W + 7;
        for (int k = 0; k < 11; ++k) {
            CachedBitmap& pic = (*fork)[size_t(k)];
            const int x = box.left + 50 + kColumn[k] * P;
            // Each lower picture hangs 10 pixels below its partner in the upper row, which stands
            // three places earlier in the list: k = 6 looks at k = 3. With a partner 50 high it
            // starts 40 + 50 + 10 = 100 below the box's top.
            const int spiralH = kRow[k] == 2 ? (*fork)[size_t(k - 3)].GetHeight() : 0;
            const int y = kRow[k] == 1 ? box.top + 60 : kRow[k] == 0 ? box.top + 40 : box.top + 40 + spiralH + 10;
            pic.Draw(&dc, x, y, pic.GetWidth(), pic.GetHeight(), 0, 0);
        }
        CFont* old = dc.SelectObject(p.Font(0));
        static const char* const kCaptions[] = {"E0", "E4", "E7", "S0", "a", "b", "c"};
        for (int c = 0; c < 7; ++c) {
            // The first four captions go below the middle row. The letters a, b and c go below the
            // upper row, into the 10-pixel gap above the lower one, so that one letter serves both
            // branches.
            const int top = c < 4 ? box.top + 60 + H : box.top + 40 + H;
            CRect r(box.left + 50 + c * P, top, box.left + 50 + c * P + W, top + 10);
            dc.DrawText(kCaptions[c], -1, r, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
        }
        dc.SelectObject(old);
    };
    pages.push_back(std::move(page));
}

// ---- planetary nebulae
CPlanetaryNebulaInfoDialog::CPlanetaryNebulaInfoDialog(CWnd* parent) : CDeepSkyRecordDialog(IDD_PLANETARY_NEBULA_INFO, parent) {}
const char* CPlanetaryNebulaInfoDialog::LinkKey() const { return "PLANETARY NEBULA:"; }
float CPlanetaryNebulaInfoDialog::Magnitude() const { return m_record.m_magnitude; }
StripFields CPlanetaryNebulaInfoDialog::StripFor(const DeepSkyStripInput& in) const
{
    return PlanetaryNebulaStrip(m_record, in);
}
void CPlanetaryNebulaInfoDialog::MakePages(Pages& pages)
{
    pages.push_back(std::make_unique<CDeepSkyPositionPage>(IDD_PLANETARY_NEBULA_SPACE_PAGE, PlanetaryNebulaPosition(m_record), LinkKey()));
    if (PlanetaryHasVisibilityPage(m_record)) {
        const IlluminatingStarModel m = PlanetaryVisibility(m_record);
        auto page = Page(IDD_PLANETARY_NEBULA_VISIBILITY_PAGE, m.fields, {1563, 1564, 1570, 1565, 2077, 2078}, {1594, 1595, 1596, 1597});
        // The first column shows the nebula's magnitude and the second that of its central star;
        // StarPagePaint below is told of the second so that it gets its ticks too.
        page->m_pictureLayout = {MagnitudeColumn(1560, m_record.m_magnitude),
                                OptionalColumn(1561, "Media:ObjInfo:DeepSky:PNMagn.pic", m_record.m_centralStarMagnitude),
                                SpectralScale(1562, m.spectral, false, "Media:ObjInfo:Star:stari_03.pic")};
        BlueLabels(*page, 1601, 1639);
        RowGrounds(*page);
        page->m_linkLayout = {{1594, LinkKey(), 3, 1, kCentred}, {1597, LinkKey(), 5, 1, kLeft},
                             {2098, LinkKey(), 6, 0, kRight},   {1688, LinkKey(), 8, 0, kLeft},
                             {2076, LinkKey(), 9, 2, kCentred}, LuminosityLink(LinkKey())};
        StarPagePaint(*page, true, m.swatch);
        pages.push_back(std::move(page));
    }
    if (PlanetaryHasTypePage(m_record)) {
        const PlanetaryTypeModel m = PlanetaryType(m_record);
        auto page = Page(IDD_PLANETARY_NEBULA_TYPE_PAGE, m.fields, {2112, 1872, 1873}, {1870});
        const std::vector<int> underlined = m.underlined;
        page->m_paint = [underlined](CDeepSkyPage& p, CDC& dc) {
            static const char* const kNumbers[] = {"1", "2", "2a", "2b", "2c", "3", "3a", "3b", "4", "5", "6"};
            // Every row is drawn and measured before any line is painted, so the underlines need
            // no particular order in the list.
            CRect extents[11];
            for (int k = 0; k < 11; ++k) {
                DrawInto(dc, p, 2116 + k, kNumbers[k], p.Font(2));
                extents[k] = DrawInto(dc, p, 2127 + k, Res(IDS_PLANETARY_TYPE_FIRST + unsigned(k)), p.Font(0));
            }
            // A code is an index into kNumbers and not the number printed: code 5 underlines type
            // "3". Several rows may be underlined, and codes outside 0..10 are passed over.
            for (int code : underlined)
                if (code >= 0 && code < 11)
                    RedLine(dc, p.ControlRect(2116).left, extents[code].right, extents[code].bottom);
        };
        pages.push_back(std::move(page));
    }
}

// ---- bright nebulae
CBrightNebulaInfoDialog::CBrightNebulaInfoDialog(CWnd* parent) : CDeepSkyRecordDialog(IDD_BRIGHT_NEBULA_INFO, parent) {}
const char* CBrightNebulaInfoDialog::LinkKey() const { return "BRIGHT NEBULA:"; }
float CBrightNebulaInfoDialog::Magnitude() const { return m_record.m_magnitude; }
StripFields CBrightNebulaInfoDialog::StripFor(const DeepSkyStripInput& in) const
{
    return BrightNebulaStrip(m_record, in);
}
void CBrightNebulaInfoDialog::MakePages(Pages& pages)
{
    pages.push_back(std::make_unique<CDeepSkyPositionPage>(IDD_BRIGHT_NEBULA_SPACE_PAGE, BrightNebulaPosition(m_record), LinkKey()));
    if (BrightNebulaHasTypePage(m_record)) {
        const BrightNebulaTypeModel m = BrightNebulaType(m_record);
        auto page = Page(IDD_BRIGHT_NEBULA_TYPE_PAGE, m.fields, {1943, 1944, 1945}, {1942, 1534, 1712, 1536, 1537, 1538});
        // The six tables read one unbroken run of strings: 8 from 62486, 3 from 62494, 6 from
        // 62497, 7 from 62503, 3 from 62510 and 3 from 62513. A change to one row count shifts the
        // first string of the tables after it.
        page->m_tableLayout = {{62486, 8, m.visibility, 1, 2, 2119, false, "Media:ObjInfo:DeepSky:BrNebVis.pic"},
                              {62494, 3, m.type, 1, 2, 2120, false},
                              {62497, 6, m.brightness, 1, 2, 2121, true, "Media:ObjInfo:DeepSky:BrNebBrt.pic"},
                              {62503, 7, m.colour, 1, 2, 2122, true, "Media:ObjInfo:DeepSky:BrNebCol.pic"},
                              {62510, 3, m.shape, 1, 2, 2123, false},
                              {62513, 3, m.structure, 1, 2, 2124, false}};
        pages.push_back(std::move(page));
    }
    if (BrightNebulaHasStarPage(m_record)) {
        const IlluminatingStarModel m = IlluminatingStar(m_record);
        auto page = Page(IDD_BRIGHT_NEBULA_STAR_PAGE, m.fields, {1563, 1570, 1565, 2077, 2078}, {1595, 1597});
        page->m_pictureLayout = {MagnitudeColumn(1560, m.magnitude),
                                SpectralScale(1562, m.spectral, false, "Media:ObjInfo:Star:stari_03.pic")};
        BlueLabels(*page, 1601, 1639);
        RowGrounds(*page);
        page->m_linkLayout = {{1595, LinkKey(), 3, 1, kCentred}, {1597, LinkKey(), 5, 1, kLeft},
                             {2098, LinkKey(), 6, 0, kRight},   {1688, LinkKey(), 8, 0, kLeft},
                             {2076, LinkKey(), 9, 2, kCentred}, LuminosityLink(LinkKey())};
        // This page has no frame 1561 in its layout, so the second column's ticks are left out.
        StarPagePaint(*page, false, m.swatch);
        pages.push_back(std::move(page));
    }
}

// ---- dark nebulae
CDarkNebulaInfoDialog::CDarkNebulaInfoDialog(CWnd* parent) : CDeepSkyRecordDialog(IDD_DARK_NEBULA_INFO, parent) {}
const char* CDarkNebulaInfoDialog::LinkKey() const { return "DARK NEBULA:"; }
// The record supplies no magnitude for this type, so the strip's test in OnInitDialog always sees
// this fixed value.
float CDarkNebulaInfoDialog::Magnitude() const { return kDeepSkyNoMagnitude; }
StripFields CDarkNebulaInfoDialog::StripFor(const DeepSkyStripInput& in) const { return DarkNebulaStrip(m_record, in); }
void CDarkNebulaInfoDialog::MakePages(Pages& pages)
{
    pages.push_back(std::make_unique<CDeepSkyPositionPage>(IDD_DARK_NEBULA_SPACE_PAGE, DarkNebulaPosition(m_record), LinkKey()));
    if (!DarkNebulaHasTypePage(m_record))
        return;
    const DarkNebulaTypeModel m = DarkNebulaType(m_record);
    auto page = Page(IDD_DARK_NEBULA_TYPE_PAGE, m.fields, {1944, 1945}, {2120, 1537, 1538});
    // Two blocks of six strings, the second starting at 61522, right after the first.
    page->m_tableLayout = {{61516, 6, m.opacity, 1, 2, 2125, true, "Media:ObjInfo:DeepSky:BrNebBrt.pic"},
                          {61522, 6, m.shape, 1, 2, 2123, true}};
    pages.push_back(std::move(page));
}

// ---- radio sources
CRadioSourceInfoDialog::CRadioSourceInfoDialog(CWnd* parent) : CDeepSkyRecordDialog(IDD_RADIO_INFO, parent) {}
const char* CRadioSourceInfoDialog::LinkKey() const { return "RADIO S:"; }
float CRadioSourceInfoDialog::Magnitude() const { return m_record.m_magnitude; }
StripFields CRadioSourceInfoDialog::StripFor(const DeepSkyStripInput& in) const { return RadioSourceStrip(m_record, in); }
void CRadioSourceInfoDialog::MakePages(Pages& pages)
{
    pages.push_back(std::make_unique<CDeepSkyPositionPage>(IDD_RADIO_SPACE_PAGE, RadioSourcePosition(m_record), LinkKey()));
    // Unlike the types above, a radio source always gets its second page; nothing asks the record
    // first.
    const EmissionModel m = RadioSourceType(m_record);
    auto page = Page(IDD_RADIO_TYPE_PAGE, m.fields, {1563, 2148, 2132});
    page->m_pictureLayout = {MagnitudeColumn(1560, m.magnitude)};
    BlueLabels(*page, 1601, 1611);
    page->m_linkLayout = {{1594, LinkKey(), 3, 1, kLeft}, {2131, LinkKey(), 16, 2, kLeft}};
    // Rows 3 and 4 of the identification list are a table; the second list too.
    std::vector<int> identified, unidentified;
    // The table counts its own rows from 1, so list rows 3 and 4 become its rows 1 and 2.
    if (m.markedRow1 == 3 || m.markedRow1 == 4)
        identified.push_back(m.markedRow1 - 2);
    // Zero means that no row is marked.
    if (m.unidentifiedRow)
        unidentified.push_back(m.unidentifiedRow);
    // The first table has control number 0, so PaintTo leaves it to the paint closure below, which
    // lays it over the list.
    page->m_tableLayout = {{61569, 2, identified, 0, 2, 0, true}, {61580, 5, unidentified, 0, 2, 2150, true}};
    const int row = m.markedRow1;
    // The closure runs once the page's window exists, because the links need it as their parent.
    // The key it keeps is a pointer to a string literal, which outlives the page.
    page->m_init = [row, key = LinkKey()](CDeepSkyPage& p) {
        // The thirteen rows of the identification list: links but for rows 3 and 4.
        static const int kLines[] = {5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        const CRect list = p.ControlRect(2149);
        const int h = list.Height() / 13;
        for (int i = 1; i <= 13; ++i) {
            if (!kLines[i - 1])
                continue;
            auto link = std::make_unique<CHotLinkLabel>();
            const CRect r(list.left, list.top + (i - 1) * h, list.right, list.top + i * h);
            if (link->Create(key, kLines[i - 1], Res(IDS_RADIO_TYPE_FIRST + unsigned(i - 1)), &p, r, p.Font(0), p.Font(2), 36, 0xFFFF)) {
                // The underline marks the object's own row in the list.
                if (i == row)
                    link->SetUnderline();
                // The page keeps the link objects in m_extra; without that they would be deleted
                // at the end of the pass.
                p.m_extra.push_back(std::move(link));
            }
        }
    };
    page->m_paint = [](CDeepSkyPage& p, CDC& dc) {
        MagnitudeTicks(p, dc, 1560, true);
        const CRect list = p.ControlRect(2149);
        // The first table lies on rows 3 and 4 of the list.
        if (!p.m_tables.empty()) {
            // Only the left edge comes from the second table's place, so that the two tables line
            // up; the height comes from the list.
            const CRect second = p.ControlRect(2150);
            p.m_tables[0]->Draw(&dc, CRect(second.left, list.top + 2 * list.Height() / 13, list.right,
                                           list.top + 4 * list.Height() / 13), TRUE);
        }
    };
    pages.push_back(std::move(page));
}

// ---- QSOs and BL Lac objects
CQSOInfoDialog::CQSOInfoDialog(CWnd* parent) : CDeepSkyRecordDialog(IDD_QSO_INFO, parent) {}
const char* CQSOInfoDialog::LinkKey() const { return "QSO:"; }
float CQSOInfoDialog::Magnitude() const { return m_record.m_magnitude; }
StripFields CQSOInfoDialog::StripFor(const DeepSkyStripInput& in) const { return QSOStrip(m_record, in); }
void CQSOInfoDialog::MakePages(Pages& pages)
{
    pages.push_back(std::make_unique<CDeepSkyPositionPage>(IDD_QSO_SPACE_PAGE, QSOPosition(m_record), LinkKey()));
    // Without emission data only the position page is made.
    if (!QSOHasEmissionPage(m_record))
        return;
    const EmissionModel m = QSOEmission(m_record);
    auto page = Page(IDD_QSO_EMISSION_PAGE, m.fields, {1563, 1565, 1566, 1568, 1569, 1976, 2132}, {1594});
    page->m_pictureLayout = {MagnitudeColumn(1560, m.magnitude)};
    BlueLabels(*page, 1601, 1611);
    RowGrounds(*page);
    page->m_linkLayout = {{1594, LinkKey(), 3, 1, kCentred}, {1688, LinkKey(), 5, 0, kLeft}, {2131, LinkKey(), 6, 2, kLeft}};
    const bool bars = m.bars;
    page->m_paint = [bars](CDeepSkyPage& p, CDC& dc) {
        MagnitudeTicks(p, dc, 1560, true);
        // The rows are laid out at each paint even without swatches; the flag decides only whether
        // the colours are painted behind them.
        const CRect first = SwatchRows(p, {{1684, 1565}, {1680, 1566}, {1682, 1568}, {1683, 1569}});
        if (bars)
            PaintSwatches(dc, first, {kPaleYellow, kPaleBlue, kWhite, kWhite});
    };
    pages.push_back(std::move(page));
}

// ---- X-ray sources
CXRaySourceInfoDialog::CXRaySourceInfoDialog(CWnd* parent) : CDeepSkyRecordDialog(IDD_XRAY_INFO, parent) {}
const char* CXRaySourceInfoDialog::LinkKey() const { return "X-RAY:"; }
float CXRaySourceInfoDialog::Magnitude() const { return m_record.m_magnitude; }
StripFields CXRaySourceInfoDialog::StripFor(const DeepSkyStripInput& in) const { return XRaySourceStrip(m_record, in); }
void CXRaySourceInfoDialog::MakePages(Pages& pages)
{
    pages.push_back(std::make_unique<CDeepSkyPositionPage>(IDD_XRAY_SPACE_PAGE, XRaySourcePosition(m_record), LinkKey()));
    // Made for every X-ray source, as with the radio sources.
    const EmissionModel m = XRaySourceType(m_record);
    auto page = Page(IDD_XRAY_TYPE_PAGE, m.fields,
                     {1563, 2151, 2152, 2154, 2159, 2160, 2161, 2162, 2171, 2172, 2164, 2165, 2173, 2174, 2167, 2147, 2148},
                     {1594});
    page->m_pictureLayout = {MagnitudeColumn(1560, m.magnitude)};
    BlueLabels(*page, 1601, 1611);
    page->m_linkLayout = {{1594, LinkKey(), 3, 1, kCentred},
                         {2129, LinkKey(), 17, 0, kLeft},
                         {2170, LinkKey(), 18, 2, kLeft},
                         {2166, LinkKey(), 19, 2, kLeft}};
    // A table of a single row for list row 10, marked when that is the object's row. It too has
    // control number 0 and is drawn by the paint closure.
    page->m_tableLayout = {{61562, 1, m.markedRow1 == 10 ? std::vector<int>{1} : std::vector<int>{}, 1, 2, 0, true}};
    const int row1 = m.markedRow1, row2 = m.markedRow2;
    page->m_init = [row1, row2, key = LinkKey()](CDeepSkyPage& p) {
        // The fourteen rows of the type table: links, the word "with" on row 3, and the
        // recurrent nova's table on row 10.
        const CRect list = p.ControlRect(2149);
        const int h = list.Height() / 14;
        // Rows are counted from 1, as in the model, so a marked row of 0 matches none.
        for (int r = 1; r <= 14; ++r) {
            const CRect place(list.left, list.top + (r - 1) * h, list.right, list.top + r * h);
            if (r == 3) {
                auto with = std::make_unique<CStatic>();
                if (with->Create(Res(IDS_WITH), WS_CHILD | WS_VISIBLE, place, &p, 0xFFFF)) {
                    with->SetFont(p.Font(1), FALSE);
                    p.m_extra.push_back(std::move(with));
                }
                continue;
            }
            if (r == 10)
                continue;
            auto link = std::make_unique<CHotLinkLabel>();
            const int line = r < 3 ? r + 4 : r < 10 ? r + 3 : r + 2;
            if (link->Create(key, line, Res(IDS_XRAY_TYPE_FIRST + unsigned(r - 1)), &p, place, p.Font(1), p.Font(2), 36, 0xFFFF)) {
                // An X-ray source can be marked in two rows at once, for example on either side of
                // the "with" in row 3.
                if (r == row1 || r == row2)
                    link->SetUnderline();
                p.m_extra.push_back(std::move(link));
            }
        }
    };
    page->m_paint = [](CDeepSkyPage& p, CDC& dc) {
        MagnitudeTicks(p, dc, 1560, true);
        const CRect list = p.ControlRect(2149);
        const int h = list.Height() / 14;
        // Row 10 runs from 9 to 10 row heights below the list's top. The height must be rounded as
        // in m_init above, or the table would drift against the links around it.
        if (!p.m_tables.empty())
            p.m_tables[0]->Draw(&dc, CRect(p.ControlRect(1537).left, list.top + 9 * h, list.right, list.top + 10 * h),
                                TRUE);
    };
    pages.push_back(std::move(page));
}

// Takes the object's class from bits 16 to 23 of its id: 0x00030005 looks up 3. The caller gets an
// object made with new, whose window is not yet created here, or null for a class without a
// window.
CDeepSkyInfoDialog* NewDeepSkyInfoDialog(int32_t id, CWnd* parent)
{
    switch (DeepSkyDescClassOf((uint32_t(id) >> 16) & 0xFF)) {
    case kDdOpenCluster: return new COpenClusterInfoDialog(parent);
    case kDdGlobularCluster: return new CGlobularClusterInfoDialog(parent);
    case kDdGalaxy: return new CGalaxyInfoDialog(parent);
    case kDdPlanetary: return new CPlanetaryNebulaInfoDialog(parent);
    case kDdBrightNebula: return new CBrightNebulaInfoDialog(parent);
    case kDdDarkNebula: return new CDarkNebulaInfoDialog(parent);
    case kDdRadioSource: return new CRadioSourceInfoDialog(parent);
    case kDdQuasar: return new CQSOInfoDialog(parent);
    case kDdXRaySource: return new CXRaySourceInfoDialog(parent);
    default: return nullptr;
    }
}
