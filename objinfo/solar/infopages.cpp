#include "objinfo/solar/infopages.h"
#include "document/nx3doc.h"
#include "framework/fw.h"
#include "objinfo/framepaint.h"
#include "objinfo/objectinfo.h"
#include "objinfo/solar/solarpages.h"
#include "panels/controls.h"
#include "sky/planets.h"
#include "sky/sky.h"

namespace {
void SetFontDeep(CWnd* parent, CFont* font)
{
    for (CWnd* child = parent->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        child->SetFont(font, FALSE);
        SetFontDeep(child, font);
    }
}
}  // namespace

const PlanetInfoRecord* InfoRecord(int body)
{
    CNX3Doc* doc = CObjectInfoDialog::ActiveDoc();
    T_Planets* planets = doc && doc->m_pSky ? doc->m_pSky->GetPlanetsLayer() : nullptr;
    return planets ? planets->Info(body) : nullptr;
}

BEGIN_MESSAGE_MAP(CInfoPage, CColouredStaticsPage)
END_MESSAGE_MAP()

CInfoPage::CInfoPage(UINT templateId) : CColouredStaticsPage(templateId) {}

CInfoPage::~CInfoPage() = default;

CObjectInfoDialog* CInfoPage::Dialog() const
{
    CWnd* sheet = GetParent();
    if (CObjectInfoDialog* d = sheet ? dynamic_cast<CObjectInfoDialog*>(sheet->GetParent()) : nullptr)
        return d;
    // Before the page has a window: the sheet object knows its parent.
    return m_pSheet ? dynamic_cast<CObjectInfoDialog*>(m_pSheet->m_pParentWnd) : nullptr;
}

BOOL CInfoPage::OnInitDialog()
{
    CColouredStaticsPage::OnInitDialog();
    if (CObjectInfoDialog* d = Dialog())
        for (int k = 0; k < 4; ++k)
            m_pageFonts[k] = d->m_fonts[k];
    if (m_pageFonts[0])
        SetFontDeep(this, m_pageFonts[0]);
    return TRUE;
}

void CInfoPage::ApplyFields(const StripFields& fields)
{
    for (const StripField& f : fields) {
        // A label replaced by a hot link stays hidden: the link shows or hides instead.
        bool linked = false;
        for (const PageLink& l : m_links)
            if (l.labelId == f.id && l.link->GetSafeHwnd()) {
                l.link->ShowWindow(f.shown ? SW_SHOW : SW_HIDE);
                linked = true;
            }
        CWnd* c = GetDlgItem(f.id);
        if (!c || linked)
            continue;
        if (!f.text.empty())
            c->SetWindowText(f.text.c_str());
        c->ShowWindow(f.shown ? SW_SHOW : SW_HIDE);
    }
}

void CInfoPage::SetFonts(int font, std::initializer_list<int> ids)
{
    if (font < 0 || font > 3 || !m_pageFonts[font])
        return;
    for (int id : ids)
        if (CWnd* c = GetDlgItem(id))
            c->SetFont(m_pageFonts[font], FALSE);
}

CRect CInfoPage::ControlRect(int id) const
{
    CRect r(0, 0, 0, 0);
    if (CWnd* c = GetDlgItem(id)) {
        c->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

CMenuChoiceField* CInfoPage::MakeChoiceField(int menuId, int placeId, int current)
{
    const CRect r = ControlRect(placeId);
    auto* field = new CMenuChoiceField;
    field->SetMenuId(menuId);
    if (!field->CreateStyled(10000, this, r.left, r.top, r.Width(), r.Height(), TRUE)) {
        delete field;
        return nullptr;
    }
    field->SetFieldFont(m_pageFonts[0]);
    field->SetCurrentItem(current);
    field->ShowWindow(SW_SHOW);
    return field;
}

void CInfoPage::AddLink(int labelId, const char* key, int index, int font, UINT format, CFont* ownFont,
                        const char* caption)
{
    auto link = std::make_unique<CHotLinkLabel>();
    CFont* f = ownFont ? ownFont : m_pageFonts[font < 0 || font > 3 ? 0 : font];
    if (CreateHotLinkOver(*link, this, labelId, key, index, f, format, nullptr, caption))
        m_links.push_back({labelId, std::move(link)});
    else if (CWnd* label = GetDlgItem(labelId))
        label->ShowWindow(SW_SHOW);
}

CachedBitmap* CInfoPage::LoadPicture(const char* virtualPath)
{
    auto* picture = new CachedBitmap;
    picture->SetPath(FW_ResolveMediaPath(virtualPath));
    picture->Load();
    return picture;
}

void CInfoPage::DrawPictureBeside(CDC* dc, CachedBitmap* picture, int placeId, CRect* rect)
{
    const CRect A = ControlRect(placeId);
    CRect S(0, 0, 0, 0);
    if (CWnd* sheet = GetParent()) {
        sheet->GetWindowRect(&S);
        ScreenToClient(&S);
    }
    const int w = picture ? picture->GetWidth() : 0, h = picture ? picture->GetHeight() : 0;
    const int left = A.right + (S.right - A.right - w) / 2, top = (S.bottom - h) / 2;
    if (picture)
        picture->Draw(dc, left, top, w, h, 0, 0);
    const CRect r(left, top, left + w, top + h);
    DrawSunkenFrame(dc, r);
    if (rect)
        *rect = r;
}

// ------------------------------------------------------------ MOTION pages --

BEGIN_MESSAGE_MAP(COrbitMotionPage, CInfoPage)
    ON_WM_PAINT()
    ON_BN_CLICKED(IDC_MOTION_GRID, OnShowGrid)
    ON_BN_CLICKED(IDC_MOTION_LABELS, OnShowLabels)
    ON_COMMAND_RANGE(33171, 33173, OnRangeChoice)
END_MESSAGE_MAP()

COrbitMotionPage::COrbitMotionPage(UINT templateId, CPlanetOrbitWnd* orbit, int rangeItem)
    : CInfoPage(templateId), m_pOrbitWnd(orbit), m_rangeItem(rangeItem)
{
}

COrbitMotionPage::~COrbitMotionPage() { delete m_pOrbitWnd; }

BOOL COrbitMotionPage::OnInitDialog()
{
    CInfoPage::OnInitDialog();
    if (m_pOrbitWnd)
        CreateOverControl(m_pOrbitWnd, this, IDC_MOTION_FRAME);
    m_rangeItem = FirstRangeItem();
    if (m_pOrbitWnd && m_pOrbitWnd->GetSafeHwnd())
        m_pOrbitWnd->SetRange(RangeOfItem(m_rangeItem), TRUE);
    m_pRangeField = MakeChoiceField(299, IDC_MOTION_RANGE_PLACE, m_rangeItem);
    AddLinks();
    SetFonts(2, {IDC_MOTION_GRID, IDC_MOTION_LABELS, IDC_MOTION_RANGE_LABEL, 1987, 1988, 1991, 1992, 1994, 1995, 1996,
                 1997, 1998, 1999, 2000, 2001, 2002, 2003, 2005, 2006});
    SetFonts(1, {IDC_MOTION_HEADING});
    SetFonts(3, {1989, 1990});
    CheckDlgButton(IDC_MOTION_GRID, 1);
    CheckDlgButton(IDC_MOTION_LABELS, 1);
    UpdateOrbitFields();
    return TRUE;
}

void COrbitMotionPage::Refresh()
{
    UpdateOrbitFields();
    if (m_pOrbitWnd && m_pOrbitWnd->GetSafeHwnd())
        m_pOrbitWnd->UpdatePositions();
}

void COrbitMotionPage::OnPaint()
{
    CPaintDC dc(this);
    DrawSunkenFrame(&dc, ControlRect(IDC_MOTION_FRAME));
}

void COrbitMotionPage::OnShowGrid()
{
    if (m_pOrbitWnd)
        m_pOrbitWnd->SetShowGrid(IsDlgButtonChecked(IDC_MOTION_GRID) ? TRUE : FALSE, TRUE);
}

void COrbitMotionPage::OnShowLabels()
{
    if (m_pOrbitWnd)
        m_pOrbitWnd->SetShowLabels(IsDlgButtonChecked(IDC_MOTION_LABELS) ? TRUE : FALSE, TRUE);
}

void COrbitMotionPage::OnRangeChoice(UINT id)
{
    m_rangeItem = int(id) - 33171;
    if (m_pRangeField)
        m_pRangeField->SetCurrentItem(m_rangeItem);
    if (m_pOrbitWnd)
        m_pOrbitWnd->SetRange(RangeOfItem(m_rangeItem), TRUE);
}
