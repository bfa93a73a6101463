/*
 * Moves the star filter settings between the document's DisplaySettings and a dialog page of
 * sliders, check boxes, menu fields and one number field. The constructor makes the slider
 * objects, OnInitDialog gives them windows placed around two scale pictures, and DoDataExchange
 * does the transfer both ways: it loads from m_pDoc and stores to m_pWorkDoc. A command or a
 * released slider ends in UpdateData(TRUE), which stores the whole page at once and posts the
 * change. Moving a slider only updates what the page itself shows. m_initialised holds back the
 * stores that control notifications would start while the page is being built.
 */
#include "filters/starspage.h"
#include "document/nx3doc.h"
#include "mediaobjects/cachedbitmap.h"
#include "filters/rangeslider.h"
#include "panels/controls.h"
#include "res/resids.h"
#include "sky/skyframe.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

enum : int {
    kCataloguePlace = 1667, kShowPlace = 1668, kLabelPlace = 1741, kMagnitudeHeight = 1658, kLabelHeight = 1659,
    kSpectralHeight = 1653, kLuminosityPlace = 1654, kSaturationPlace = 1655, kMagnitudePicture = 1560,
    kSpectralPicture = 1561, kFirstSmallLabel = 1692, kLastSmallLabel = 1703,
};

}  // namespace

CStarsFilterPage::CStarsFilterPage(CNX3Doc* doc)
    : CFilterPage(IDD_FILTER_STARS, doc, 5), m_pSpectral(new CRangeSlider), m_pLuminosity(new CRangeSlider),
      m_pSaturation(new CRangeSlider), m_pMagnitudes(new CRangeSlider), m_pLabelled(new CRangeSlider),
      m_pMagnitudeScale(LoadPicture("Media:Dialogs:Magnf_01.PIC")), m_pSpectralScale(LoadPicture("Media:Dialogs:starf_02.PIC"))
{
    // Ranges are set without a redraw because the sliders have no windows until OnInitDialog. They
    // are in the stored codes: spectral type G2 is 10 + 10 x 4 + 2 = 52.
    m_pSpectral->SetRange(10, 80, FALSE);
    m_pLuminosity->SetRange(0, 7, FALSE);
    m_pSaturation->SetRange(0, 100, FALSE);
    // Code 250 is magnitude 250 / 10 - 2 = 23, code 0 is magnitude -2. The top code still fits the
    // unsigned byte the limits are stored in.
    m_pMagnitudes->SetRange(0, 250, FALSE);
    m_pLabelled->SetRange(0, 250, FALSE);
}

CStarsFilterPage::~CStarsFilterPage()
{
    for (CRangeSlider* s : {m_pSpectral, m_pLuminosity, m_pSaturation, m_pMagnitudes, m_pLabelled})
        delete s;
    for (CachedBitmap* b : {m_pMagnitudeScale, m_pSpectralScale}) {
        b->Unload();
        delete b;
    }
}

// Maps a control id to its slider; an id that belongs to none of the five gives null, so callers
// must check.
CRangeSlider* CStarsFilterPage::GetSlider(int id) const
{
    switch (id) {
    case kMagnitudeSlider: return m_pMagnitudes;
    case kLabelSlider: return m_pLabelled;
    case kLuminositySlider: return m_pLuminosity;
    case kSpectralSlider: return m_pSpectral;
    case kSaturationSlider: return m_pSaturation;
    default: return nullptr;
    }
}

BOOL CStarsFilterPage::OnInitDialog()
{
    CFilterPage::OnInitDialog();
    // The dialog template holds placeholder controls that only lend their position or height. The
    // sliders take their left and right edges from the pictures, so that their thumbs run along
    // the printed scales.
    const CRect magnitudes = ChildRect(kMagnitudePicture), spectral = ChildRect(kSpectralPicture);
    // Magnitudes above their scale picture, the labelled limit below it.
    const int mh = ChildRect(kMagnitudeHeight).Height(), lh = ChildRect(kLabelHeight).Height();
    m_pMagnitudes->Create(SLS_ENDMARGINS | SLS_FLIPPED,
                          CRect(magnitudes.left + 5, magnitudes.top - mh, magnitudes.right, magnitudes.top), this,
                          kMagnitudeSlider);
    // This slider has no low thumb: only its upper value can be dragged, and its low end is set to
    // the bright limit of the shown range.
    m_pLabelled->Create(SLS_ENDMARGINS | SLS_NOLOWTHUMB,
                        CRect(magnitudes.left + 5, magnitudes.bottom, magnitudes.right, magnitudes.bottom + lh), this,
                        kLabelSlider);
    const CRect lum = ChildRect(kLuminosityPlace);
    m_pLuminosity->Create(SLS_ENDMARGINS | SLS_TICKS, CRect(spectral.left, lum.top, spectral.right, lum.bottom), this,
                          kLuminositySlider);
    m_pLuminosity->SetTickSpacing(1, FALSE);
    m_pLuminosity->SetBands(3, (lum.Height() - 3) / 2, FALSE);
    const int sh = ChildRect(kSpectralHeight).Height();
    m_pSpectral->Create(SLS_ENDMARGINS, CRect(spectral.left, spectral.bottom, spectral.right, spectral.bottom + sh), this,
                        kSpectralSlider);
    m_pSaturation->Create(SLS_ENDMARGINS | SLS_NOLOWTHUMB | SLS_TICKS | SLS_THINTRACK, ChildRect(kSaturationPlace), this,
                          kSaturationSlider);
    m_pSaturation->SetTickSpacing(50, FALSE);
    m_pSaturation->SetBands(4, 1, FALSE);
    m_pMagnitudes->SetValues(m_magnitudeLow, m_magnitudeHigh, TRUE);
    m_pLabelled->SetValues(m_magnitudeLow, m_labelMagnitude, TRUE);
    m_pLuminosity->SetValues(m_luminosityLow, m_luminosityHigh, TRUE);
    m_pSpectral->SetValues(m_spectralLow, m_spectralHigh, TRUE);
    m_pSaturation->SetValues(0, m_saturation, TRUE);

    m_pCatalogueField = MakeChoiceField(kCataloguePlace, 208, m_pBoldFont, m_catalogue);
    m_pShowField = MakeChoiceField(kShowPlace, 209, m_pSmallFont, m_show);
    m_pLabelField = MakeChoiceField(kLabelPlace, 210, m_pSmallFont, m_labelKind);
    // The kind can only be chosen while labels are on, but it is kept while they are off.
    m_pLabelField->EnableWindow(m_labelsOn);

    // Every direct child gets the bold font first, then the small labels are overridden, so the
    // two loops must stay in this order.
    for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
        c->SendMessage(WM_SETFONT, WPARAM(m_pBoldFont ? m_pBoldFont->GetSafeHandle() : nullptr), FALSE);
    for (int id = kFirstSmallLabel; id <= kLastSmallLabel; ++id)
        if (CWnd* c = GetDlgItem(id))
            c->SendMessage(WM_SETFONT, WPARAM(m_pSmallFont ? m_pSmallFont->GetSafeHandle() : nullptr), FALSE);
    // Three characters are enough for the largest value, 100.
    if (auto* field = static_cast<CEdit*>(GetDlgItem(kSaturationField)))
        field->SetLimitText(3);
    // Set last, so that a notification arriving during the set-up above does not make OnCommand
    // store values from controls that are not ready.
    m_initialised = 1;
    return TRUE;
}

// Loads when m_bSaveAndValidate is false, stores when it is true. The catalogue, show and label
// kind choices are not read from their fields when storing: OnCommand has already put them in the
// members.
void CStarsFilterPage::DoDataExchange(CDataExchange* pDX)
{
    CFilterPage::DoDataExchange(pDX);
    const bool saving = pDX->m_bSaveAndValidate;
    if (!saving && m_pDoc) {
        const DisplaySettings& d = m_pDoc->GetDisplaySettings();
        m_saturation = d.m_starSaturation;
        m_magnitudeLow = d.m_starBrightLimit;
        m_magnitudeHigh = d.m_starFaintLimit;
        m_labelMagnitude = d.m_starLabelLimit;
        m_luminosityLow = d.m_starLuminosityRange[0];
        m_luminosityHigh = d.m_starLuminosityRange[1];
        m_spectralLow = d.m_starSpectralRange[0];
        m_spectralHigh = d.m_starSpectralRange[1];
        // Bit 0 admits stars without a luminosity class, bit 1 those without a spectral type; 3
        // admits both.
        m_luminosityUndefined = d.m_starUndefinedFlags & 1;
        m_spectralUndefined = (d.m_starUndefinedFlags >> 1) & 1;
        // The menu has six catalogues, 0 to 5, so a larger stored number is taken as the last one.
        m_catalogue = std::min<int>(d.m_starCatalogue, 5);
        const int16_t drawMode = d.m_starDrawMode;   // odd offset: by value
        // Mode 1 is the first menu choice and any other mode the second; storing writes 1 or 3.
        m_show = drawMode == 1 ? 0 : 1;
        // One number holds both the switch and the kind: 13 is labels on with kind 3, while 3 is
        // labels off with kind 3 remembered. Kinds beyond 6 are cut to 6.
        const int labels = d.m_starLabels;
        m_labelsOn = labels >= 10 ? 1 : 0;
        m_labelKind = std::clamp(labels >= 10 ? labels - 10 : labels, 0, 6);
        char text[16];
        std::snprintf(text, sizeof text, "%d", m_saturation);
        SetDlgItemText(kSaturationField, text);
    }
    DDX_Check(pDX, kLabelsCheck, m_labelsOn);
    DDX_Check(pDX, kLuminosityUndefined, m_luminosityUndefined);
    DDX_Check(pDX, kSpectralUndefined, m_spectralUndefined);
    if (!saving) {
        // A load can come before the sliders have windows; OnInitDialog then sets them from the
        // same members.
        if (m_pMagnitudes->GetSafeHwnd()) {
            m_pMagnitudes->SetValues(m_magnitudeLow, m_magnitudeHigh, FALSE);
            m_pLabelled->SetValues(m_magnitudeLow, m_labelMagnitude, FALSE);
            m_pLuminosity->SetValues(m_luminosityLow, m_luminosityHigh, FALSE);
            m_pSpectral->SetValues(m_spectralLow, m_spectralHigh, FALSE);
            m_pSaturation->SetValues(0, m_saturation, FALSE);
        }
        return;
    }
    if (!m_pWorkDoc)
        return;
    char text[16] = {};
    // Saturation comes from the text field, not from its slider. WindowProc copies the slider's
    // value into the field during a drag, so both agree by the time of the store.
    GetDlgItemText(kSaturationField, text, 11);
    m_saturation = std::atoi(text);
    int unused = 0;
    m_pMagnitudes->GetValues(m_magnitudeLow, m_magnitudeHigh);
    // The low end only mirrors the bright limit, which was read from the magnitude slider above,
    // so it is dropped.
    m_pLabelled->GetValues(unused, m_labelMagnitude);
    m_pLuminosity->GetValues(m_luminosityLow, m_luminosityHigh);
    m_pSpectral->GetValues(m_spectralLow, m_spectralHigh);
    DisplaySettings& d = m_pWorkDoc->GetDisplaySettings();
    d.m_starSaturation = int8_t(m_saturation);
    d.m_starBrightLimit = uint8_t(m_magnitudeLow);
    d.m_starFaintLimit = uint8_t(m_magnitudeHigh);
    d.m_starLabelLimit = uint8_t(m_labelMagnitude);
    d.m_starLuminosityRange[0] = int8_t(m_luminosityLow);
    d.m_starLuminosityRange[1] = int8_t(m_luminosityHigh);
    d.m_starSpectralRange[0] = int8_t(m_spectralLow);
    d.m_starSpectralRange[1] = int8_t(m_spectralHigh);
    d.m_starUndefinedFlags = uint8_t((m_luminosityUndefined ? 1 : 0) | (m_spectralUndefined ? 2 : 0));
    d.m_starCatalogue = uint8_t(m_catalogue);
    d.m_starDrawMode = int16_t(m_show == 0 ? 1 : 3);
    d.m_starLabels = int8_t(m_labelKind + (m_labelsOn ? 10 : 0));
    PostChanged();
    g_ColourRampsDirty = 1;
}

// Clamps the typed number, moves the slider to it and stores the page. A clamped value must be
// written back to the field before UpdateData, which reads the field again: 250 becomes "100" and
// is stored as 100.
void CStarsFilterPage::CommitSaturation()
{
    char text[16] = {};
    GetDlgItemText(kSaturationField, text, 11);
    int v = std::atoi(text);
    if (v < 0) {
        v = 0;
        SetDlgItemText(kSaturationField, "0");
    } else if (v > 100) {
        v = 100;
        SetDlgItemText(kSaturationField, "100");
    }
    m_pSaturation->SetValues(0, v, TRUE);
    UpdateData(TRUE);
}

BOOL CStarsFilterPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    // Menu items have consecutive ids, so the offset from the first is the choice: 33942 is label
    // item 33942 - 33940 = 2. The three menu branches and the label check fall through to the
    // store at the end.
    if (id >= int(kFirstCatalogueItem) && id < int(kFirstCatalogueItem) + 6) {
        m_catalogue = id - int(kFirstCatalogueItem);
        m_pCatalogueField->SetCurrentItem(m_catalogue);
    } else if (id >= int(kFirstLabelItem) && id < int(kFirstLabelItem) + 7) {
        m_labelKind = id - int(kFirstLabelItem);
        m_pLabelField->SetCurrentItem(m_labelKind);
    } else if (id >= int(kFirstShowItem) && id < int(kFirstShowItem) + 2) {
        m_show = id - int(kFirstShowItem);
        m_pShowField->SetCurrentItem(m_show);
    } else if (id == IDOK) {
        // Enter applies the page without closing it. With the focus in the saturation field the
        // number must go through the clamp first; elsewhere a plain store is enough.
        CWnd* focus = CWnd::GetFocus();
        if (focus && focus->GetParent() == this && focus->GetDlgCtrlID() == kSaturationField)
            CommitSaturation();
        else if (m_initialised)
            UpdateData(TRUE);
        return TRUE;
    } else if (id == IDCANCEL) {
        PostCancelToSheet();
        return TRUE;
    } else if (id == kSaturationField) {
        // Typing does not store; leaving the field does.
        if (code == EN_KILLFOCUS && m_initialised)
            CommitSaturation();
        // Returning here skips the store below, which would otherwise run for each of 1, 10 and
        // 100 while "100" is typed.
        return CFilterPage::OnCommand(wParam, lParam);
    } else if (id == kLabelsCheck) {
        // The button is asked directly because m_labelsOn is not refreshed until the UpdateData
        // below.
        if (m_pLabelField)
            m_pLabelField->EnableWindow(IsDlgButtonChecked(kLabelsCheck) == BST_CHECKED);
    }
    if (m_initialised)
        UpdateData(TRUE);
    return CFilterPage::OnCommand(wParam, lParam);
}

LRESULT CStarsFilterPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case UM_SLIDER_MOVED: {
        // The slider's id comes in wParam and its two values packed in lParam, low value in the
        // low word.
        const int low = LOWORD(lParam), high = HIWORD(lParam);
        if (int(wParam) == kMagnitudeSlider || int(wParam) == kLabelSlider) {
            // The two magnitude sliders share a bright limit, so a move of either is handled with
            // both, along with which one moved.
            CoupleLimitSlider(*m_pMagnitudes, *m_pLabelled, int(wParam) == kMagnitudeSlider, low, high);
        } else if (int(wParam) == kSaturationSlider) {
            char text[16];
            std::snprintf(text, sizeof text, "%d", high);
            SetDlgItemText(kSaturationField, text);
        }
        return 0;
    }
    // Storing waits for the release, so a drag posts one change rather than one for each step.
    case UM_SLIDER_RELEASED: UpdateData(TRUE); return 0;
    case WM_PAINT: {
        // The paint DC is made even if neither picture loaded: it validates the window, and
        // without that Windows would keep sending WM_PAINT.
        CPaintDC dc(this);
        const CRect m = ChildRect(kMagnitudePicture), s = ChildRect(kSpectralPicture);
        if (m_pMagnitudeScale->IsLoaded())
            m_pMagnitudeScale->Draw(&dc, m.left, m.top, m_pMagnitudeScale->GetWidth(), m_pMagnitudeScale->GetHeight(), 0, 0);
        if (m_pSpectralScale->IsLoaded())
            m_pSpectralScale->Draw(&dc, s.left, s.top, m_pSpectralScale->GetWidth(), m_pSpectralScale->GetHeight(), 0, 0);
        return 0;
    }
    default: break;
    }
    return CFilterPage::WindowProc(message, wParam, lParam);
}
