/*
 * Carries the asteroid filter settings between the page's controls and the display settings of a
 * document. CSmallBodyFilterPage holds what the small-body pages share: sliders, level buttons,
 * search field and the handling of the precise orbit. OnInitDialog builds the controls, and
 * OnFirstActivate loads the list and sets m_initialised; from then on commands and released
 * sliders lead to UpdateData. DoDataExchange loads from m_pDoc but saves into m_pWorkDoc, and ends
 * a save with PostChanged. List and search field follow each other, with m_ownText stopping the
 * echo.
 */
#include "filters/asteroidspage.h"
#include "platform/core_regularfile.h"
#include "document/nx3doc.h"
#include "filters/filterlists.h"
#include "filters/picturewnd.h"
#include "framework/byteorder.h"
#include "filters/rangeslider.h"
#include "panels/controls.h"
#include "ephemeris/kosmil32_integr.h"
#include "res/resids.h"
#include "sky/asteroids.h"
#include "sky/comets.h"
#include "sky/sky.h"
#include "sky/spacecraft.h"
#include "sky/usercatalog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>
#include <strings.h>
#include <vector>

namespace {

enum : int {
    kShowPlace = 1891, kLabelPlace = 1834, kCataloguePlace = 1667, kTimeStepPlace = 1835, kListPlace = 1838,
    kDiameterPlace = 1866, kLabelledPlace = 1867, kEccentricityPlace = 1869, kScalePicture = 1842,
    kFirstLevelPlace = 1893, kWithTimeStep = 2133,
};
const COLORREF kSearchBackground = PALETTERGB(200, 200, 255);

// PreciseFlag indexes this table with the value of Kind, so the entries must stay in the order of
// that enumeration; otherwise one kind would switch another's flag.
int16_t DisplaySettings::* const kPreciseFlags[3] = {
    &DisplaySettings::m_asteroidPreciseOrbit, &DisplaySettings::m_cometPreciseOrbit,
    &DisplaySettings::m_spacecraftPreciseOrbit};

// The object type of a kind's layer (3 comets, 4 asteroids, 7 spacecraft).
int32_t LayerType(CSmallBodyFilterPage::Kind kind)
{
    return kind == CSmallBodyFilterPage::Comet ? 3 : kind == CSmallBodyFilterPage::Asteroid ? 4 : 7;
}

}  // namespace

// ---- the part shared by the small-body pages ---------------------------------------------------

CSmallBodyFilterPage::CSmallBodyFilterPage(UINT templateId, CNX3Doc* doc, Kind kind)
    : CFilterPage(templateId, doc, PageIndex(kind)), m_kind(kind)
{
    // Made once and kept as a member, because WM_CTLCOLOREDIT hands out its handle at each repaint
    // and the system does not take ownership of it.
    m_searchBrush.CreateSolidBrush(kSearchBackground);
}

CSmallBodyFilterPage::~CSmallBodyFilterPage()
{
    for (CRangeSlider* slider : m_sliders)
        delete slider;
}

// Makes the slider objects without windows, so that the constructor can call it; MakeSliders gives
// them windows once the dialog exists. The page owns them and deletes them in its destructor.
void CSmallBodyFilterPage::InitSliders(const int ids[3], const int high[3])
{
    for (int i = 0; i < 3; ++i) {
        m_sliderIds[i] = ids[i];
        m_sliders[i] = new CRangeSlider;
        m_sliders[i]->SetRange(0, high[i], FALSE);
    }
}

CRangeSlider* CSmallBodyFilterPage::GetSlider(int id) const
{
    for (int i = 0; i < 3; ++i)
        if (m_sliders[i] && m_sliderIds[i] == id)
            return m_sliders[i];
    return nullptr;
}

void CSmallBodyFilterPage::MakeSliders(int rangePlace, int labelPlace, int thirdPlace)
{
    if (!m_sliders[0])
        return;
    CRect r = ChildRect(rangePlace);
    ++r.left;
    m_sliders[0]->Create(SLS_ENDMARGINS | SLS_FLIPPED, r, this, m_sliderIds[0]);
    m_sliders[0]->SetBands(0, 8, FALSE);
    r = ChildRect(labelPlace);
    ++r.left;
    // This slider has no low thumb. Its upper value is the label limit, and its low value just
    // repeats the low end of the range slider.
    m_sliders[1]->Create(SLS_ENDMARGINS | SLS_NOLOWTHUMB, r, this, m_sliderIds[1]);
    m_sliders[1]->SetBands(0, 8, FALSE);
    m_sliders[2]->Create(SLS_ENDMARGINS | SLS_TICKS, ChildRect(thirdPlace), this, m_sliderIds[2]);
    m_sliders[2]->SetBands(2, 8, FALSE);
    m_sliders[2]->SetTickSpacing(10, FALSE);
}

void CSmallBodyFilterPage::PlaceSliders(int rangeLow, int rangeHigh, int label, int thirdLow, int thirdHigh, BOOL redraw)
{
    // Values may be loaded before MakeSliders has made the windows. Such a call does nothing, so
    // OnInitDialog places the sliders again after making them.
    if (!m_sliders[0] || !m_sliders[0]->GetSafeHwnd())
        return;
    m_sliders[0]->SetValues(rangeLow, rangeHigh, redraw);
    m_sliders[1]->SetValues(rangeLow, label, redraw);
    m_sliders[2]->SetValues(thirdLow, thirdHigh, redraw);
}

// Without sliders the arguments keep their values, so the caller's members remain as loaded. The
// low value of the label slider is dropped because it belongs to the range slider.
void CSmallBodyFilterPage::ReadSliders(int& rangeLow, int& rangeHigh, int& label, int& thirdLow, int& thirdHigh) const
{
    if (!m_sliders[0])
        return;
    int unused = 0;
    m_sliders[0]->GetValues(rangeLow, rangeHigh);
    m_sliders[1]->GetValues(unused, label);
    m_sliders[2]->GetValues(thirdLow, thirdHigh);
}

void CSmallBodyFilterPage::LoadLevels(int mode, int16_t label, int16_t orbit, int16_t path)
{
    SetModeButtons(mode);
    const int16_t toggles[3] = {label, orbit, path};
    // The last three buttons are the toggles, whatever the number of mode buttons before them.
    // With six buttons these are 3, 4 and 5, for label, orbit and path.
    for (int i = 0; i < 3; ++i)
        if (CPictureWnd* b = GetLevelButton(m_levelCount - 3 + i))
            b->SetCheck(toggles[i] != 0);
}

void CSmallBodyFilterPage::StoreLevels(int16_t& mode, int16_t& label, int16_t& orbit, int16_t& path) const
{
    // The reverse of LoadLevels; a toggle button that does not exist is stored as 0.
    mode = int16_t(ModeFromButtons());
    int16_t* toggles[3] = {&label, &orbit, &path};
    for (int i = 0; i < 3; ++i) {
        CPictureWnd* b = GetLevelButton(m_levelCount - 3 + i);
        *toggles[i] = int16_t(b && b->GetCheck());
    }
}

bool CSmallBodyFilterPage::TypeIntoSearch(UINT ch)
{
    // isalnum is defined only for values that fit an unsigned char, so the range test must come
    // first.
    if (ch >= 256 || !std::isalnum(int(ch)))
        return false;
    SetSearchText("");
    m_search.SetFocus();
    // Posted after the field has been emptied and given the focus, so the edit inserts the
    // character itself and reports EN_CHANGE, which then moves the list. Clearing through
    // SetSearchText causes no such search.
    m_search.PostMessage(WM_CHAR, ch, 1);
    m_search.SetSel(0, 0);
    return true;
}

// Reads the file again instead of using the list's bytes, so the lookup does not depend on how the
// list has been sorted. A null or empty path or a null name gives false.
bool CSmallBodyFilterPage::FindUserRecordId(const char* path, size_t recordSize, size_t nameLength, size_t idOffset,
                                            const char* name, int32_t& id)
{
    if (!path || !*path || !name)
        return false;
    bool found = false;
    return FindUserRecord(ReadWholeFile(path, found), UserRecordLayout{recordSize, nameLength, idOffset}, name, id);
}

int16_t DisplaySettings::*CSmallBodyFilterPage::PreciseFlag(Kind kind)
{
    return kPreciseFlags[int(kind)];
}

// Called where a kind's precise orbit flag is about to change or has just been cleared. With no
// sky, or no layer of that kind, there is nothing to do.
void CSmallBodyFilterPage::ForgetLayer(Kind kind)
{
    T_Sky* sky = GetSky();
    if (!sky)
        return;
    if (kind == Asteroid && sky->GetAsteroidsLayer())
        sky->GetAsteroidsLayer()->ForgetSelection();
    else if (kind == Comet && sky->GetCometsLayer())
        sky->GetCometsLayer()->ForgetSelection();
    else if (kind == Spacecraft && sky->GetSpaceCraftLayer())
        sky->GetSpaceCraftLayer()->ForgetSelection();
}

void CSmallBodyFilterPage::SetIntegrationReady(Kind kind, bool ready)
{
    // The context is set up again for the selected body at its next position request;
    // switching the precise orbit off or handing it to another body makes sure of that.
    T_Sky* sky = GetSky();
    auto* record = sky ? static_cast<IntegrationRecord*>(sky->GetIntegrationData(LayerType(kind))) : nullptr;
    // A true ready leaves the record as it is; the restart mark is set just for switching off or
    // handing over.
    if (record && !ready)
        record->m_restart = 1;
}

void CSmallBodyFilterPage::ClearPreciseOrbit()
{
    if (!GetSafeHwnd()) {
        // Without a window there is no check box to clear, so -1 is left as a mark. The next load
        // in DoDataExchange turns it into 0 even if the document's flag is still set, and later
        // loads follow the flag again.
        m_preciseOrbit = -1;
        return;
    }
    m_preciseOrbit = 0;
    CheckDlgButton(kPreciseOrbit, BST_UNCHECKED);
    m_timeStep = 0;
    if (m_pTimeStepField) {
        m_pTimeStepField->SetCurrentItem(0);
        m_pTimeStepField->EnableWindow(FALSE);
    }
}

void CSmallBodyFilterPage::TakeOverPreciseOrbit()
{
    if (!m_pWorkDoc)
        return;
    DisplaySettings& w = m_pWorkDoc->GetDisplaySettings();
    CFiltersSheet* sheet = FilterSheet();
    // The list ends at the entry whose question is 0. If the comet flag is set and the spacecraft
    // flag is not, just the comet question is asked, and OK clears that flag in the working
    // document.
    for (const Other* o = Others(); o && o->question; ++o) {
        // A refusal unchecks the box further down, so this test ends the loop before another
        // question is asked.
        if (IsDlgButtonChecked(kPreciseOrbit) != BST_CHECKED)
            break;
        if (!(w.*PreciseFlag(o->kind)))
            continue;
        if (AfxMessageBox(o->question, MB_OKCANCEL) == IDOK) {
            w.*PreciseFlag(o->kind) = 0;
            // The other page's box must follow the cleared flag. The sheet may be absent or hold
            // no page of this class there; then just the settings and the layer are changed.
            if (auto* page = sheet ? dynamic_cast<CSmallBodyFilterPage*>(sheet->GetPage(PageIndex(o->kind))) : nullptr)
                page->ClearPreciseOrbit();
            ForgetLayer(o->kind);
            SetIntegrationReady(o->kind, false);
        } else {
            CheckDlgButton(kPreciseOrbit, BST_UNCHECKED);
        }
    }
}

void CSmallBodyFilterPage::SettlePreciseOrbit()
{
    const bool on = IsDlgButtonChecked(kPreciseOrbit) == BST_CHECKED;
    // Compares the box with the flag still in the working document. The flag itself is written
    // later by StorePreciseOrbit, so until then a difference means the user has just switched it.
    if (m_pWorkDoc && (m_pWorkDoc->GetDisplaySettings().*PreciseFlag(m_kind) != 0) != on)
        ForgetLayer(m_kind);
    if (!on) {
        m_timeStep = 0;
        if (m_pTimeStepField)
            m_pTimeStepField->SetCurrentItem(0);
    }
    SetIntegrationReady(m_kind, on);
    if (m_pTimeStepField)
        m_pTimeStepField->EnableWindow(on);
}

bool CSmallBodyFilterPage::PreciseOrbitCommand(bool allowed)
{
    // The caller says whether a body is selected. Without one the box is cleared again, and false
    // tells the caller not to save.
    if (!allowed) {
        CheckDlgButton(kPreciseOrbit, BST_UNCHECKED);
        return false;
    }
    const bool on = IsDlgButtonChecked(kPreciseOrbit) == BST_CHECKED;
    // Questions are asked just when the orbit goes from off to on. SettlePreciseOrbit has to
    // follow, because a refusal unchecks the box and it reads the box afresh.
    if (on && m_pWorkDoc && m_pWorkDoc->GetDisplaySettings().*PreciseFlag(m_kind) == 0)
        TakeOverPreciseOrbit();
    SettlePreciseOrbit();
    return true;
}

void CSmallBodyFilterPage::StorePreciseOrbit(DisplaySettings& d, int16_t& timeStep)
{
    timeStep = int16_t(m_timeStep);
    int16_t& flag = d.*PreciseFlag(m_kind);
    // The old flag must be compared before it is overwritten below, or the change would go unseen
    // and the layer would keep its selection.
    if ((flag != 0) != (m_preciseOrbit != 0))
        ForgetLayer(m_kind);
    flag = int16_t(m_preciseOrbit);
}

bool CSmallBodyFilterPage::OnSelectionCommand(int id)
{
    if (id >= int(kFirstTimeStepItem) && id < int(kFirstTimeStepItem) + 2) {
        m_timeStep = id - int(kFirstTimeStepItem);
        m_pTimeStepField->SetCurrentItem(m_timeStep);
    } else if (id >= kFirstLevel && id < kFirstLevel + m_modeButtons) {
        // The buttons run from the highest mode down: with three of them, the first gives 3 - 0 =
        // 3 and the third 3 - 2 = 1. Toggle buttons lie past this range and give false; the
        // asteroid page then saves them with its common UpdateData.
        SetModeButtons(m_modeButtons - (id - kFirstLevel));
    } else {
        return false;
    }
    return true;
}

void CSmallBodyFilterPage::MakeDrawingFields(int showPlace, int labelMenu, int labelPlace)
{
    m_pShowField = MakeChoiceField(showPlace, 251, m_pSmallFont, m_show);
    m_pLabelField = MakeChoiceField(labelPlace, labelMenu, m_pSmallFont, m_labelKind);
    m_pLabelField->EnableWindow(m_labelsOn);
    // The Show field, the Labels check and the Labels field share a row. The Labels field
    // widens to the left until its longest label stands clear of its arrow, the check
    // moving with it, as far as the Show field can give up width its own items do not need.
    CRect show, label;
    m_pShowField->GetWindowRect(&show);
    m_pLabelField->GetWindowRect(&label);
    ScreenToClient(&show);
    ScreenToClient(&label);
    // The smaller of what Labels wants and what Show can spare. If Labels needs 90 but has 70, and
    // Show has 100 but needs 88, the shift is min(20, 12) = 12. Zero or less leaves the row as the
    // template has it.
    const int shift = std::min(m_pLabelField->WidthForItems() - label.Width(),
                               show.Width() - m_pShowField->WidthForItems());
    if (shift <= 0)
        return;
    show.right -= shift;
    label.left -= shift;
    m_pShowField->MoveWindow(&show, FALSE);
    m_pLabelField->MoveWindow(&label, FALSE);
    if (CWnd* check = GetDlgItem(kLabels)) {
        CRect r = ChildRect(kLabels);
        r.OffsetRect(-shift, 0);
        check->MoveWindow(&r, FALSE);
    }
}

void CSmallBodyFilterPage::LoadDrawing(int showMode, int labels)
{
    // Values outside their ranges read as the last item.
    m_show = showMode - 1;
    if (m_show < 0 || m_show > 2)
        m_show = 2;
    // Ten is added to the label kind when labels are on, so the kind is remembered while they are
    // off: 12 reads as on with kind 2, and 2 as off with kind 2.
    m_labelsOn = labels >= 10 ? 1 : 0;
    m_labelKind = labels >= 10 ? labels - 10 : labels;
    if (m_labelKind < 0 || m_labelKind >= m_labelKinds)
        m_labelKind = m_labelKinds - 1;
}

void CSmallBodyFilterPage::StoreDrawing(int16_t& showMode, int16_t& labels) const
{
    // The reverse of LoadDrawing: item 1 with label kind 2 switched on is stored as 2 and 12. A
    // value that was out of range when loaded is thus saved as the last item.
    showMode = int16_t(m_show + 1);
    labels = int16_t(m_labelKind + (m_labelsOn ? 10 : 0));
}

bool CSmallBodyFilterPage::OnDrawingCommand(int id)
{
    if (id >= int(kFirstLabelItem) && id < int(kFirstLabelItem) + m_labelKinds) {
        m_labelKind = id - int(kFirstLabelItem);
        m_pLabelField->SetCurrentItem(m_labelKind);
    } else if (id >= int(kFirstShowItem) && id < int(kFirstShowItem) + 3) {
        m_show = id - int(kFirstShowItem);
        m_pShowField->SetCurrentItem(m_show);
    } else if (id == kLabels) {
        // Just the enabled state is changed here; m_labelsOn takes the new state of the box when
        // the page is saved.
        m_pLabelField->EnableWindow(IsDlgButtonChecked(kLabels) == BST_CHECKED);
    } else {
        return false;
    }
    return true;
}

void CSmallBodyFilterPage::MakeSixLevelButtons(const char* picture, int firstPlace)
{
    // Image, Area, Icon in the first column of the picture, Label, Orbit, Path in the second.
    static const int x[6] = {1, 1, 1, 20, 20, 20}, y[6] = {1, 19, 37, 1, 19, 37};
    MakeLevelButtons(picture, firstPlace, 6, x, y, 245);
}

void CSmallBodyFilterPage::MakeLevelButtons(const char* picture, int firstPlace, int count, const int* x, const int* y,
                                            int keyColor)
{
    // The buttons are given a pointer to this one picture, so it is a member and must live as long
    // as they draw from it.
    m_levelPicture.SetName(picture);
    m_levelPicture.Load();
    m_levelCount = count;
    for (int i = 0; i < count; ++i) {
        const CRect r = ChildRect(firstPlace + i);
        m_levels[i] = new CPictureWnd;
        m_levels[i]->CreateStyled(kFirstLevel + i, this, r.left, r.top, r.Width(), r.Height(), WS_CHILD);
        if (i >= count - 3)
            m_levels[i]->SetToggleMode(true);
        // A picture that is missing or too small for this 18 by 17 cut leaves the button without
        // an image, but the button is still shown and works.
        if (PictureCovers(m_levelPicture, x[i], y[i], 18, 17)) {
            m_levels[i]->SetPicture(&m_levelPicture, x[i], y[i], 18, 17);
            m_levels[i]->SetKeyColors(keyColor, 1, CPictureWnd::kButtonText);
        }
        // Created without WS_VISIBLE and shown last, so the button does not appear before its
        // picture and colours are set.
        m_levels[i]->ShowWindow(SW_SHOW);
    }
}

// With three mode buttons, mode 3 checks button 0 and mode 1 checks button 2. The others are
// unchecked in the same pass, so at most one stays down, and a mode outside the range leaves none.
void CSmallBodyFilterPage::SetModeButtons(int mode)
{
    // Buttons 0 .. m_modeButtons - 1 stand for the modes from the highest down.
    for (int i = 0; i < m_modeButtons; ++i)
        if (m_levels[i])
            m_levels[i]->SetCheck(mode == m_modeButtons - i);
}

int CSmallBodyFilterPage::ModeFromButtons() const
{
    // The last mode button is not asked, since its mode is 1 and that is also the answer when no
    // button is down.
    for (int i = 0; i < m_modeButtons - 1; ++i)
        if (m_levels[i] && m_levels[i]->GetCheck())
            return m_modeButtons - i;
    return 1;
}

void CSmallBodyFilterPage::MakeSearchField(int limit)
{
    // The template's field gives its place; the page's own edit takes it over.
    const CRect r = ChildRect(kSearch);
    CWnd* placeholder = GetDlgItem(kSearch);
    // The neighbour in the window order must be fetched before the placeholder is destroyed. Tab
    // order follows window order, so the new edit is put behind that neighbour to keep its turn.
    CWnd* before = placeholder ? placeholder->GetWindow(GW_HWNDPREV) : nullptr;
    if (placeholder)
        placeholder->DestroyWindow();
    m_search.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, r, this, kSearch);
    if (before)
        m_search.SetWindowPos(before, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_search.SetLimitText(UINT(limit));
}

void CSmallBodyFilterPage::SetSearchText(const char* text)
{
    // SetWindowText sends EN_CHANGE before it returns, and OnCommand ignores it while this count
    // is above zero. Otherwise copying a clicked row's name into the field would start a search
    // that could move the selection.
    ++m_ownText;
    m_search.SetWindowText(text);
    // The whole text is left selected, so the next typed character replaces it.
    m_search.SetSel(0, -1);
    --m_ownText;
}

LRESULT CSmallBodyFilterPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CTLCOLOREDIT && HWND(lParam) == m_search.GetSafeHwnd() && m_search.GetSafeHwnd()) {
        ::SetBkColor(HDC(wParam), kSearchBackground);
        return LRESULT(m_searchBrush.GetSafeHandle());
    }
    // CPaintDC marks the area as painted even though nothing is drawn; returning without it would
    // make the system send WM_PAINT again and again.
    if (message == WM_PAINT) {
        CPaintDC dc(this);
        return 0;
    }
    // The range and label sliders share a low end, so moving either is passed to CoupleLimitSlider
    // along with which one moved. The third slider stands alone and its moves need no answer.
    if (message == UM_SLIDER_MOVED && m_sliders[0] && (int(wParam) == m_sliderIds[0] || int(wParam) == m_sliderIds[1])) {
        CoupleLimitSlider(*m_sliders[0], *m_sliders[1], int(wParam) == m_sliderIds[0], LOWORD(lParam), HIWORD(lParam));
        return 0;
    }
    if (message == UM_SLIDER_MOVED)
        return 0;
    // Settings are saved when a thumb is let go, not at each step of the drag.
    if (message == UM_SLIDER_RELEASED) {
        UpdateData(TRUE);
        return 0;
    }
    return CFilterPage::WindowProc(message, wParam, lParam);
}

// ---- the Asteroids page -----------------------------------------------------------------------

CAsteroidsFilterPage::CAsteroidsFilterPage(CNX3Doc* doc) : CSmallBodyFilterPage(IDD_FILTER_ASTEROIDS, doc, Asteroid)
{
    // The two diameter sliders have 30 steps, ten for each power of ten, and the eccentricity
    // slider has 100 steps of 0.01.
    static const int ids[3] = {kDiameterSlider, kLabelSlider, kEccentricitySlider}, high[3] = {30, 30, 100};
    InitSliders(ids, high);
}

const CSmallBodyFilterPage::Other* CAsteroidsFilterPage::Others() const
{
    // The last entry just ends the list through its question of 0; its kind is not used.
    static const Other others[] = {{Comet, 62517}, {Spacecraft, 62518}, {Asteroid, 0}};
    return others;
}

int CAsteroidsFilterPage::DiameterPosition(double km)
{
    // The scale is logarithmic and runs backwards: 1000 km is position 0, 100 km is 10 and 1 km is
    // 30. 250 km gives 30 - 23.98 + 0.5 = 6.52, cut to 6. Zero or less has no logarithm and reads
    // as 30.
    return km > 0 ? int(30 - 10 * std::log10(km) + 0.5) : 30;
}

double CAsteroidsFilterPage::PositionDiameter(int position)
{
    // Dividing by 10.0 keeps the fraction: position 6 gives 10 to the power 2.4, about 251 km, so
    // a diameter of 250 km comes back slightly changed after a save.
    return std::pow(10.0, 3 - position / 10.0);
}

BOOL CAsteroidsFilterPage::OnInitDialog()
{
    // The base call comes first because the fields made below start from members such as m_show
    // and m_catalogue, which DoDataExchange loads.
    CSmallBodyFilterPage::OnInitDialog();
    MakeDrawingFields(kShowPlace, 265, kLabelPlace);
    m_pCatalogueField = MakeChoiceField(kCataloguePlace, 253, m_pSmallFont, m_catalogue);
    m_pTimeStepField = MakeChoiceField(kTimeStepPlace, 343, m_pSmallFont, m_timeStep);

    MakeSliders(kDiameterPlace, kLabelledPlace, kEccentricityPlace);
    PlaceSliders(m_diameterLow, m_diameterHigh, m_labelPosition, m_eccentricityLow, m_eccentricityHigh, TRUE);

    MakeSixLevelButtons("Media:Filters:Aster256.bmp", kFirstLevelPlace);
    if (m_pDoc) {
        const DisplaySettings& d = m_pDoc->GetDisplaySettings();
        const int mode = d.m_selectedAsteroidMode;
        // Any stored mode other than 1 or 2 is shown as 3, so one mode button is down from the
        // start.
        LoadLevels(mode == 1 || mode == 2 ? mode : 3, d.m_selectedAsteroidLabel, d.m_selectedAsteroidOrbit,
                   d.m_selectedAsteroidPath);
    }
    m_list.Create(ChildRect(kListPlace), this, kList, HFONT(m_pBoldFont ? m_pBoldFont->GetSafeHandle() : nullptr));
    // The limit of 18 matches the longest name the built-in index can hold.
    MakeSearchField(18);
    m_search.SetPartner(&m_list);
    // Comes after the buttons, list and search field have been made, since it switches all of them
    // according to the Show Selected box.
    EnableSelection();

    const WPARAM bold = WPARAM(m_pBoldFont ? m_pBoldFont->GetSafeHandle() : nullptr);
    const WPARAM small = WPARAM(m_pSmallFont ? m_pSmallFont->GetSafeHandle() : nullptr);
    for (int id : {1001, 1833, 1002, 1003, 1865, 1705, 1868, 1648, 1851, 1706, 1707, 1708, 1709, 1710, 1711, 1654, 2133})
        if (CWnd* c = GetDlgItem(id))
            c->SendMessage(WM_SETFONT, bold, FALSE);
    for (int i = 0; i < 13; ++i)
        if (CWnd* c = GetDlgItem(kFirstGroup + i))
            c->SendMessage(WM_SETFONT, bold, FALSE);
    for (int id = 1870; id <= 1874; ++id)
        if (CWnd* c = GetDlgItem(id))
            c->SendMessage(WM_SETFONT, small, FALSE);
    return TRUE;
}

void CAsteroidsFilterPage::OnFirstActivate()
{
    LoadList();
    // Set after the list has its selection. A save before that would find no current row and, with
    // the user catalogue, overwrite the stored asteroid with -1.
    m_initialised = 1;
    if (m_list.IsWindowEnabled())
        m_list.SetFocus();
}

void CAsteroidsFilterPage::EnableSelection()
{
    // Reads the box itself, not m_showSelected, because OnCommand calls this before UpdateData has
    // brought the member up to date.
    const bool on = IsDlgButtonChecked(kShowSelected) == BST_CHECKED;
    if (m_pCatalogueField)
        m_pCatalogueField->EnableWindow(on);
    for (int i = 0; i < m_levelCount; ++i)
        m_levels[i]->EnableWindow(on);
    for (int id : {int(kPreciseOrbit), int(kSearch), 1706, 1707, 1708, 1709, 1710, 1711, int(kWithTimeStep)})
        if (CWnd* c = GetDlgItem(id))
            c->EnableWindow(on);
    if (m_list.GetSafeHwnd())
        m_list.EnableWindow(on);
    // The time step needs both boxes: it has a meaning only for a selected asteroid with a precise
    // orbit.
    if (m_pTimeStepField)
        m_pTimeStepField->EnableWindow(on && IsDlgButtonChecked(kPreciseOrbit) == BST_CHECKED);
}

void CAsteroidsFilterPage::LoadList()
{
    if (!m_list.GetSafeHwnd() || !m_pDoc)
        return;
    HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    const SelectionRef selected = m_pDoc->GetDisplaySettings().m_selectedAsteroid;
    if (m_catalogue == 0) {
        m_list.Load(0);
        // The built-in rows are searched one by one for the stored catalogue index. If none has
        // it, the list stays without a selection, as Load left it.
        for (int i = 0; i < m_list.GetCount(); ++i)
            if (m_list.CatalogueIndex(i) == selected.m_index) {
                m_list.SetCurSel(i);
                break;
            }
    } else {
        m_list.Load(1);
        // Ids in the user file carry no flag, while the stored selection does, so the flag is
        // taken off before comparing. DoDataExchange puts it back when saving.
        const int32_t wanted = int32_t(uint32_t(selected.AsInt32()) & ~USER_OBJECT_FLAG);
        CString name;
        const uint8_t* items = m_list.GetItemBuffer();
        for (int i = 0; items && i < m_list.GetCount(); ++i) {
            const uint8_t* rec = items + CAsteroidListWnd::kUserHeader + CAsteroidListWnd::kUserRecord * size_t(i);
            int32_t id;
            // Copied byte by byte because a record in the raw block need not be aligned for an
            // int32_t. The id follows the 16-byte name.
            std::memcpy(&id, rec + 16, 4);
            if (id == wanted) {
                m_list.GetItemText(i, name);
                break;
            }
        }
        // The name was taken before this, since sorting changes the row numbers. SelectPrefix then
        // finds it again and relies on the sorted order.
        m_list.SortUserRecords();
        if (!name.IsEmpty())
            m_list.SelectPrefix(name);
    }
    ::SetCursor(old);
}

void CAsteroidsFilterPage::DoDataExchange(CDataExchange* pDX)
{
    CSmallBodyFilterPage::DoDataExchange(pDX);
    const bool saving = pDX->m_bSaveAndValidate;
    if (!saving && m_pDoc) {
        const DisplaySettings& d = m_pDoc->GetDisplaySettings();
        for (int i = 0; i < 13; ++i)
            m_groups[i] = d.m_asteroidGroups[i] ? 1 : 0;
        // The ends cross over because the scale runs backwards: a range of 10 to 100 km gives low
        // position 10 from the 100 and high position 20 from the 10. Saving crosses them back.
        m_diameterLow = DiameterPosition(d.m_asteroidDiameterRange[1]);
        m_diameterHigh = DiameterPosition(d.m_asteroidDiameterRange[0]);
        m_labelPosition = DiameterPosition(d.m_asteroidLabelDiameter);
        // Half is added because the conversion to int cuts off: a stored 0.29 may come out as
        // 28.99 and would otherwise become 28.
        m_eccentricityLow = int(100 * d.m_asteroidEccentricityRange[0] + 0.5);
        m_eccentricityHigh = int(100 * d.m_asteroidEccentricityRange[1] + 0.5);
        LoadDrawing(d.m_asteroidDisplayMode, d.m_asteroidLabels);
        m_showSelected = d.m_showSelectedAsteroid ? 1 : 0;
        // A value of -1 comes from ClearPreciseOrbit on a page without a window and counts as off
        // for this one load, whatever the document says.
        m_preciseOrbit = m_preciseOrbit == -1 ? 0 : (d.m_asteroidPreciseOrbit ? 1 : 0);
        m_timeStep = d.m_asteroidIntegratorStep ? 1 : 0;
        m_catalogue = d.m_selectedAsteroid.m_kind != 0 ? 1 : 0;
    }
    for (int i = 0; i < 13; ++i)
        DDX_Check(pDX, kFirstGroup + i, m_groups[i]);
    DDX_Check(pDX, kLabels, m_labelsOn);
    DDX_Check(pDX, kShowSelected, m_showSelected);
    DDX_Check(pDX, kPreciseOrbit, m_preciseOrbit);
    // A load ends here. Everything after it belongs to a save, for which DDX_Check has already
    // read the boxes into the members.
    if (!saving) {
        PlaceSliders(m_diameterLow, m_diameterHigh, m_labelPosition, m_eccentricityLow, m_eccentricityHigh, FALSE);
        return;
    }
    if (!m_pWorkDoc)
        return;
    ReadSliders(m_diameterLow, m_diameterHigh, m_labelPosition, m_eccentricityLow, m_eccentricityHigh);
    DisplaySettings& d = m_pWorkDoc->GetDisplaySettings();
    StoreLevels(d.m_selectedAsteroidMode, d.m_selectedAsteroidLabel, d.m_selectedAsteroidOrbit,
                d.m_selectedAsteroidPath);
    const int row = m_list.GetCurSel();
    if (m_catalogue == 0) {
        // With no current row the stored index is left alone.
        if (row >= 0)
            d.m_selectedAsteroid.m_index = int16_t(m_list.CatalogueIndex(row));
    } else {
        CString name;
        if (row >= 0)
            m_list.GetItemText(row, name);
        int32_t id = 0;
        // The id is looked up by name and stored with the flag that marks a user object. If a row
        // is selected but its name is not found, the old value stays as long as NXRegularInput
        // accepts the file; with no row or no such file it becomes -1.
        if (row >= 0 && FindUserRecordId(CAsteroidListWnd::UserFilePath(), CAsteroidListWnd::kUserRecord, 16, 16, name, id))
            d.m_selectedAsteroid.SetInt32(int32_t(uint32_t(id) | USER_OBJECT_FLAG));
        else if (row < 0 || !NXRegularInput(std::string(CAsteroidListWnd::UserFilePath())))
            d.m_selectedAsteroid.SetInt32(-1);   // no match keeps the value
    }
    for (int i = 0; i < 13; ++i)
        d.m_asteroidGroups[i] = int16_t(m_groups[i]);
    d.m_asteroidDiameterRange[1] = float(PositionDiameter(m_diameterLow));
    d.m_asteroidDiameterRange[0] = float(PositionDiameter(m_diameterHigh));
    d.m_asteroidLabelDiameter = float(PositionDiameter(m_labelPosition));
    d.m_asteroidEccentricityRange[0] = float(m_eccentricityLow / 100.0);
    d.m_asteroidEccentricityRange[1] = float(m_eccentricityHigh / 100.0);
    StoreDrawing(d.m_asteroidDisplayMode, d.m_asteroidLabels);
    d.m_showSelectedAsteroid = int16_t(m_showSelected);
    // Comes after DDX_Check has filled m_preciseOrbit, and it still needs the old flag in the
    // settings to notice a change.
    StorePreciseOrbit(d, d.m_asteroidIntegratorStep);
    if (m_catalogue == 0)
        d.m_selectedAsteroid.m_kind = 0;
    // Sent last, when all the settings of the page have been written to the working document.
    PostChanged();
}

BOOL CAsteroidsFilterPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id >= int(kFirstCatalogueItem) && id < int(kFirstCatalogueItem) + 2) {
        m_catalogue = id - int(kFirstCatalogueItem);
        m_pCatalogueField->SetCurrentItem(m_catalogue);
        LoadList();
        // For the built-in catalogue this replaces the row LoadList may have chosen from the
        // document, so a switch starts at the row that "aa" leads to.
        if (m_catalogue == 0)
            m_list.SelectPrefix("aa");
        // Posted so that it runs as a command of its own: it unchecks the precise orbit if the new
        // list has no current row, and otherwise settles it and saves the page.
        PostMessage(WM_COMMAND, kPreciseOrbit, 0);
        return TRUE;
    }
    // The empty branch is deliberate in effect: a handled field or button goes on to the common
    // UpdateData at the end, while the branches that return skip it.
    if (OnDrawingCommand(id) || OnSelectionCommand(id)) {
    } else if (OnOkOrCancel(id)) {
        return TRUE;
    } else if (id == kSearch) {
        // Text set by the page itself is passed over. A typed change moves the list's row but
        // saves nothing at once; the next save reads the row.
        if (code == EN_CHANGE && !m_ownText) {
            CString text;
            m_search.GetWindowText(text);
            m_list.SelectPrefix(text);
        }
        return CSmallBodyFilterPage::OnCommand(wParam, lParam);
    } else if (id == kList) {
        // Selection changes and double clicks are treated alike, since the code is not looked at.
        // With no current row the search text is left as it is.
        const int row = m_list.GetCurSel();
        if (row >= 0) {
            CString text;
            m_list.GetItemText(row, text);
            SetSearchText(text);
        }
        return TRUE;
    } else if (id == kNone || id == kAll) {
        for (int i = 0; i < 13; ++i)
            CheckDlgButton(kFirstGroup + i, id == kAll ? BST_CHECKED : BST_UNCHECKED);
    } else if (id == kShowSelected) {
        EnableSelection();
    } else if (id == kPreciseOrbit) {
        // The command comes first in the condition, so box and time step are settled even before
        // the page is initialised; just the save waits for that.
        if (PreciseOrbitCommand(m_list.GetCurSel() >= 0) && m_initialised)
            UpdateData(TRUE);
        return TRUE;
    }
    if (m_initialised)
        UpdateData(TRUE);
    return CSmallBodyFilterPage::OnCommand(wParam, lParam);
}

LRESULT CAsteroidsFilterPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_VKEYTOITEM:
        // The list posts each typed character here, so typing over the list starts a new search in
        // the field. Characters other than letters and digits are dropped.
        TypeIntoSearch(LOWORD(wParam));
        return -1;
    default: break;
    }
    return CSmallBodyFilterPage::WindowProc(message, wParam, lParam);
}
