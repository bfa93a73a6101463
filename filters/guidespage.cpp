#include "filters/guidespage.h"
#include "document/nx3doc.h"
#include "panels/controls.h"

#include <initializer_list>

namespace {

enum : int { kLocal = 1787, kCelestial = 1788, kGalactic = 1789, kEcliptic = 1790, kHorizon = 1792, kStylePlace = 1817 };

// The check boxes and their switches: local, celestial, ecliptic, galactic, each group's
// switch first. The horizon's word also holds its style.
using Switch = SettingSwitch;
const Switch kSwitches[30] = {
    {kLocal, &DisplaySettings::m_localGuidesOn}, {1791, &DisplaySettings::m_localZenithNadir},
    {kHorizon, &DisplaySettings::m_horizonSetting}, {1793, &DisplaySettings::m_localMeridian},
    {1794, &DisplaySettings::m_localCompass}, {1795, &DisplaySettings::m_localGrid},
    {1796, &DisplaySettings::m_localNumbering},
    {kCelestial, &DisplaySettings::m_celestialGuidesOn}, {1797, &DisplaySettings::m_celestialPoles},
    {1798, &DisplaySettings::m_celestialEquator}, {1799, &DisplaySettings::m_celestialMeridian},
    {1800, &DisplaySettings::m_celestialVernalEquinox}, {1801, &DisplaySettings::m_celestialGrid},
    {1802, &DisplaySettings::m_celestialNumbering},
    {kEcliptic, &DisplaySettings::m_eclipticGuidesOn}, {1803, &DisplaySettings::m_eclipticPoles},
    {1804, &DisplaySettings::m_eclipticEquator}, {1805, &DisplaySettings::m_eclipticMeridian},
    {1806, &DisplaySettings::m_eclipticAxes}, {1807, &DisplaySettings::m_eclipticPlane},
    {1813, &DisplaySettings::m_eclipticGrid}, {1814, &DisplaySettings::m_eclipticNumbering},
    {kGalactic, &DisplaySettings::m_galacticGuidesOn}, {1808, &DisplaySettings::m_galacticPoles},
    {1809, &DisplaySettings::m_galacticEquator}, {1810, &DisplaySettings::m_galacticMeridian},
    {1811, &DisplaySettings::m_galacticAxes}, {1812, &DisplaySettings::m_galacticPlane},
    {1815, &DisplaySettings::m_galacticGrid}, {1816, &DisplaySettings::m_galacticNumbering},
};
constexpr int kHorizonIndex = 2;

// Each group switch and the boxes it enables.
struct Group {
    int id;
    std::initializer_list<int> members;
};
const Group kGroups[4] = {
    {kLocal, {1791, 1792, 1793, 1794, 1795, 1796}},
    {kCelestial, {1797, 1798, 1799, 1800, 1801, 1802}},
    {kEcliptic, {1803, 1804, 1805, 1806, 1807, 1813, 1814}},
    {kGalactic, {1808, 1809, 1810, 1811, 1812, 1815, 1816}},
};

}  // namespace

BOOL CGuidesFilterPage::OnInitDialog()
{
    CFilterPage::OnInitDialog();
    m_pHorizonField = MakeChoiceField(kStylePlace, 248, m_pSmallFont, m_horizonStyle);
    EnableGroups();
    for (const Switch& s : kSwitches)
        if (CWnd* c = GetDlgItem(s.id))
            c->SendMessage(WM_SETFONT, WPARAM(m_pBoldFont ? m_pBoldFont->GetSafeHandle() : nullptr), FALSE);
    m_initialised = 1;
    return TRUE;
}

void CGuidesFilterPage::EnableGroups()
{
    for (const Group& g : kGroups) {
        const bool on = IsDlgButtonChecked(g.id) == BST_CHECKED;
        for (int id : g.members)
            if (CWnd* c = GetDlgItem(id))
                c->EnableWindow(on);
    }
    if (m_pHorizonField)
        m_pHorizonField->EnableWindow(IsDlgButtonChecked(kLocal) == BST_CHECKED &&
                                      IsDlgButtonChecked(kHorizon) == BST_CHECKED);
}

void CGuidesFilterPage::DoDataExchange(CDataExchange* pDX)
{
    CFilterPage::DoDataExchange(pDX);
    const bool saving = pDX->m_bSaveAndValidate;
    if (!saving && m_pDoc) {
        const DisplaySettings& d = m_pDoc->GetDisplaySettings();
        for (int i = 0; i < 30; ++i)
            m_checks[i] = d.*kSwitches[i].field ? 1 : 0;
        // The horizon: above 9 shown with style value - 10, else hidden with the value as
        // style; a style above 2 (taken unsigned) reads as 2.
        const int h = d.m_horizonSetting;
        m_checks[kHorizonIndex] = h > 9 ? 1 : 0;
        const unsigned style = unsigned(h > 9 ? h - 10 : h);
        m_horizonStyle = style > 2 ? 2 : int(style);
    }
    for (int i = 0; i < 30; ++i)
        DDX_Check(pDX, kSwitches[i].id, m_checks[i]);
    if (!saving || !m_pWorkDoc)
        return;
    DisplaySettings& d = m_pWorkDoc->GetDisplaySettings();
    for (int i = 0; i < 30; ++i)
        d.*kSwitches[i].field = int16_t(m_checks[i]);
    d.m_horizonSetting = int16_t(m_horizonStyle + (m_checks[kHorizonIndex] ? 10 : 0));
    PostChanged();
}

BOOL CGuidesFilterPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (id >= int(kFirstStyleItem) && id < int(kFirstStyleItem) + 3) {
        m_horizonStyle = id - int(kFirstStyleItem);
        if (m_pHorizonField)
            m_pHorizonField->SetCurrentItem(m_horizonStyle);
    } else if (OnOkOrCancel(id)) {
        return TRUE;
    } else if (id == kLocal || id == kCelestial || id == kEcliptic || id == kGalactic || id == kHorizon) {
        EnableGroups();
    }
    if (m_initialised)
        UpdateData(TRUE);
    return CFilterPage::OnCommand(wParam, lParam);
}
