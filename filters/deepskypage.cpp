/*
 * Carries the deep sky settings between the documents, the page's values and its controls. Loading
 * reads the sheet's document, while saving writes to the working copy alone and then posts a
 * notice that makes the sheet redraw its preview. One table, kGroups, ties each group's switch to
 * its options word, classes and draw mode, and loading, storing and enabling all walk it. Menu
 * choices go into the page values first, because the save that follows takes them from there;
 * check boxes, toggle buttons and sliders are read when saving.
 */
#include "filters/deepskypage.h"
#include "document/nx3doc.h"
#include "mediaobjects/cachedbitmap.h"
#include "filters/picturewnd.h"
#include "filters/rangeslider.h"
#include "panels/controls.h"
#include "res/resids.h"

#include <algorithm>

namespace {

enum : int {
    kMagnitudeHeight = 1769, kLabelHeight = 1659, kPicture = 1746, kLabelPlace = 1741, kClusterPlace = 1718,
    kNebulaPlace = 1719, kGalaxyPlace = 1721, kFirstButtonPlace = 1002, kFirstClassLabel = 1722, kActiveText = 1720,
};

// A group: its switch, the options word it shares its bit 2 with (none for the active
// sources), its classes, and its draw-mode field (index into the page's fields).
struct Group {
    int check;
    int16_t DisplaySettings::*options;
    int firstClass, classes;
    int field;   // -1: none
    int mode;    // index into the page's modes, -1: none
};
// The class ranges 0-2, 3-6, 7-9 and 10-13 must cover the kClasses buttons without gap or overlap.
// Modes and fields run clusters, nebulae, galaxies, so the galaxies come second here but use mode
// 2 and field 3.
const Group kGroups[4] = {
    {CDeepSkyFilterPage::kClusters, &DisplaySettings::m_clusterOptions, 0, 3, 1, 0},
    {CDeepSkyFilterPage::kGalaxies, &DisplaySettings::m_galaxyOptions, 3, 4, 3, 2},
    {CDeepSkyFilterPage::kNebulae, &DisplaySettings::m_nebulaOptions, 7, 3, 2, 1},
    {CDeepSkyFilterPage::kActive, nullptr, 10, 4, -1, -1},
};

// Index of a group switch in the page's m_groups (ids 1714 .. 1717 in order).
int GroupSlot(int check) { return check - CDeepSkyFilterPage::kClusters; }

}  // namespace

CDeepSkyFilterPage::CDeepSkyFilterPage(CNX3Doc* doc)
    : CFilterPage(IDD_FILTER_DEEPSKY, doc, 6), m_pMagnitudes(new CRangeSlider), m_pLabelled(new CRangeSlider),
      m_pScale(LoadPicture("Media:Dialogs:Magnf_01.PIC"))
{
    // Both sliders work in magnitude codes: 250 stands for magnitude 23, since (23 + 2) x 10 =
    // 250.
    m_pMagnitudes->SetRange(0, 250, FALSE);
    m_pLabelled->SetRange(0, 250, FALSE);
    m_icons.SetName("Media:SkyObjct:Icons:NonStell.bmp");
}

CDeepSkyFilterPage::~CDeepSkyFilterPage()
{
    delete m_pMagnitudes;
    delete m_pLabelled;
    m_pScale->Unload();
    delete m_pScale;
}

BOOL CDeepSkyFilterPage::OnInitDialog()
{
    CFilterPage::OnInitDialog();
    const CRect picture = ChildRect(kPicture);
    const int mh = ChildRect(kMagnitudeHeight).Height(), lh = ChildRect(kLabelHeight).Height();
    // The sliders sit directly above and below the scale picture with the same left and right
    // edges, so one scale lines up with both.
    m_pMagnitudes->Create(SLS_ENDMARGINS | SLS_FLIPPED, CRect(picture.left + 5, picture.top - mh, picture.right, picture.top),
                          this, kMagnitudeSlider);
    m_pLabelled->Create(SLS_ENDMARGINS | SLS_NOLOWTHUMB,
                        CRect(picture.left + 5, picture.bottom, picture.right, picture.bottom + lh), this, kLabelSlider);
    m_pMagnitudes->SetValues(m_magnitudeLow, m_magnitudeHigh, TRUE);
    m_pLabelled->SetValues(m_magnitudeLow, m_labelMagnitude, TRUE);

    m_fields[0] = MakeChoiceField(kLabelPlace, 215, m_pSmallFont, m_labelKind);
    m_fields[0]->EnableWindow(m_labelsOn);
    m_fields[1] = MakeChoiceField(kClusterPlace, 218, m_pSmallFont, m_mode[0]);
    m_fields[2] = MakeChoiceField(kNebulaPlace, 219, m_pSmallFont, m_mode[1]);
    m_fields[3] = MakeChoiceField(kGalaxyPlace, 220, m_pSmallFont, m_mode[2]);

    m_icons.Load();
    for (int i = 0; i < kClasses; ++i) {
        const CRect r = ChildRect(kFirstButtonPlace + i);
        auto* b = new CPictureWnd;
        b->CreateStyled(kFirstClassButton + i, this, r.left, r.top, r.Width(), r.Height(), WS_CHILD | WS_VISIBLE);
        // The icons are 9 x 9 cells stacked in one column, class i starting at y = 9 * i; class 13
        // needs a height of 126. The height is taken without its sign, as a top-down bitmap has a
        // negative one. A strip too short leaves the button without a picture.
        BmpInfoHeader h{};
        if (GetBmpHeader(m_icons.GetPacked(), h) && h.width >= 9 && std::abs(h.height) >= 9 * (i + 1))
            b->SetPicture(&m_icons, 0, 9 * i, 9, 9);
        b->SetToggleMode(true);
        b->SetCheck(m_classOn[i] != 0);
        m_classButtons[i] = b;
    }
    EnableGroups();

    for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
        c->SendMessage(WM_SETFONT, WPARAM(m_pBoldFont ? m_pBoldFont->GetSafeHandle() : nullptr), FALSE);
    // After the loop, which would put the bold font back on this text.
    if (CWnd* c = GetDlgItem(kActiveText))
        c->SendMessage(WM_SETFONT, WPARAM(m_pSmallFont ? m_pSmallFont->GetSafeHandle() : nullptr), FALSE);
    // From here on commands save; earlier ones, sent while the controls are being set up, must not
    // write half-filled values to the working copy.
    m_initialised = 1;
    return TRUE;
}

void CDeepSkyFilterPage::EnableGroups()
{
    for (const Group& g : kGroups) {
        // Read from the control and not from m_groups, which still holds the old state when
        // OnCommand calls this before saving.
        const bool on = IsDlgButtonChecked(g.check) == BST_CHECKED;
        for (int i = g.firstClass; i < g.firstClass + g.classes; ++i) {
            if (m_classButtons[i])
                m_classButtons[i]->EnableWindow(on);
            if (CWnd* label = GetDlgItem(kFirstClassLabel + i))
                label->EnableWindow(on);
        }
        if (g.field >= 0 && m_fields[g.field])
            m_fields[g.field]->EnableWindow(on);
    }
}

void CDeepSkyFilterPage::DoDataExchange(CDataExchange* pDX)
{
    CFilterPage::DoDataExchange(pDX);
    const bool saving = pDX->m_bSaveAndValidate;
    if (!saving && m_pDoc) {
        const DisplaySettings& d = m_pDoc->GetDisplaySettings();
        m_magnitudeLow = d.m_deepSkyMagnitudeRange[0];
        m_magnitudeHigh = d.m_deepSkyMagnitudeRange[1];
        m_labelMagnitude = d.m_deepSkyLabelLimit;
        m_undefined = d.m_deepSkyUndefinedMagnitude ? 1 : 0;
        for (const Group& g : kGroups) {
            if (!g.options) {
                m_groups[GroupSlot(g.check)] = d.m_activeSourcesOn ? 1 : 0;
                continue;
            }
            const int word = d.*g.options;
            // The low two bits are the draw mode, with 3 taken as 0, and bit 2 is the switch: 6
            // gives mode 2 and on, 2 gives mode 2 and off.
            m_mode[g.mode] = (word & 3) == 3 ? 0 : word & 3;
            m_groups[GroupSlot(g.check)] = (word >> 2) & 1;
        }
        const int labels = d.m_deepSkyLabels;
        // 10 is added while labels are on, so the kind survives switching them off: 12 is kind 2
        // shown, 2 is kind 2 hidden.
        m_labelsOn = labels >= 10 ? 1 : 0;
        m_labelKind = std::clamp(labels >= 10 ? labels - 10 : labels, 0, 3);
        for (int i = 0; i < kClasses; ++i)
            m_classOn[i] = d.m_deepSkyClassOn[i] ? 1 : 0;
    }
    DDX_Check(pDX, kUndefined, m_undefined);
    DDX_Check(pDX, kLabelsCheck, m_labelsOn);
    for (const Group& g : kGroups)
        DDX_Check(pDX, g.check, m_groups[GroupSlot(g.check)]);
    if (!saving) {
        // A load can come before OnInitDialog has created the sliders; they then take these values
        // there.
        if (m_pMagnitudes->GetSafeHwnd()) {
            m_pMagnitudes->SetValues(m_magnitudeLow, m_magnitudeHigh, FALSE);
            m_pLabelled->SetValues(m_magnitudeLow, m_labelMagnitude, FALSE);
        }
        return;
    }
    if (!m_pWorkDoc)
        return;
    // The low thumb of the label slider is not a setting of its own; the range's low end comes
    // from the magnitude slider.
    int unused = 0;
    m_pMagnitudes->GetValues(m_magnitudeLow, m_magnitudeHigh);
    m_pLabelled->GetValues(unused, m_labelMagnitude);
    DisplaySettings& d = m_pWorkDoc->GetDisplaySettings();
    for (int i = 0; i < kClasses; ++i)
        if (m_classButtons[i])
            d.m_deepSkyClassOn[i] = m_classButtons[i]->GetCheck() ? 1 : 0;
    d.m_deepSkyMagnitudeRange[0] = uint8_t(m_magnitudeLow);
    d.m_deepSkyMagnitudeRange[1] = uint8_t(m_magnitudeHigh);
    d.m_deepSkyLabelLimit = uint8_t(m_labelMagnitude);
    d.m_deepSkyUndefinedMagnitude = uint8_t(m_undefined);
    for (const Group& g : kGroups) {
        const int on = m_groups[GroupSlot(g.check)];
        if (g.options)
            d.*g.options = int16_t(m_mode[g.mode] + (on ? 4 : 0));
        else
            d.m_activeSourcesOn = int16_t(on);
    }
    d.m_deepSkyLabels = int16_t(m_labelKind + (m_labelsOn ? 10 : 0));
    PostChanged();
}

BOOL CDeepSkyFilterPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    // The menus' commands: the field's item and the page value.
    struct Menu {
        UINT first;
        int count, field;
        int* value;
    };
    const Menu menus[4] = {{kFirstLabelItem, 4, 0, &m_labelKind}, {kFirstClusterItem, 3, 1, &m_mode[0]},
                           {kFirstNebulaItem, 3, 2, &m_mode[1]}, {kFirstGalaxyItem, 3, 3, &m_mode[2]}};
    for (const Menu& m : menus) {
        // The choice is stored without returning, so that the save further down picks it up.
        if (id >= int(m.first) && id < int(m.first) + m.count) {
            *m.value = id - int(m.first);
            if (m_fields[m.field])
                m_fields[m.field]->SetCurrentItem(*m.value);
        }
    }
    if (OnOkOrCancel(id))
        return TRUE;
    if (id == kLabelsCheck && m_fields[0])
        m_fields[0]->EnableWindow(IsDlgButtonChecked(kLabelsCheck) == BST_CHECKED);
    if (id >= kClusters && id <= kGalaxies)
        EnableGroups();
    if (m_initialised)
        UpdateData(TRUE);
    return CFilterPage::OnCommand(wParam, lParam);
}

LRESULT CDeepSkyFilterPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case UM_SLIDER_MOVED:
        // Moving a thumb only keeps the two sliders in step; the settings are saved and the
        // preview redrawn when it is released.
        if (int(wParam) == kMagnitudeSlider || int(wParam) == kLabelSlider)
            CoupleLimitSlider(*m_pMagnitudes, *m_pLabelled, int(wParam) == kMagnitudeSlider, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case UM_SLIDER_RELEASED: UpdateData(TRUE); return 0;
    case WM_PAINT: {
        CPaintDC dc(this);
        const CRect r = ChildRect(kPicture);
        if (m_pScale->IsLoaded())
            m_pScale->Draw(&dc, r.left, r.top, m_pScale->GetWidth(), m_pScale->GetHeight(), 0, 0);
        return 0;
    }
    default: break;
    }
    return CFilterPage::WindowProc(message, wParam, lParam);
}
