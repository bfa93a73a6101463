#include "mediaobjects/cachedbitmap.h"
#include "platform/doc_print.h"
#include "document/mediapaths.h"
#include "events/skydiary/skydiary.h"
#include "events/skydiary/constellationsofmonth.h"
#include "document/nx3doc.h"
#include "framework/fixedproj.h"
#include "res/resids.h"
#include "sky/constellations.h"
#include "sky/sky.h"
#include "objinfo/framepaint.h"
#include <algorithm>
#include <cstring>

namespace {

constexpr UINT kTemplate = IDD_DIARY_EVENTS_PAGE;
constexpr int IDC_EVENTS = 1838, IDC_CONSTELLATIONS = 2187, IDC_PICTURE_PLACE = 1986, IDC_CAPTION = 1985,
              IDC_DATE_LINE = 1974, IDC_DESCRIPTION = 1983, IDC_APPLY = 3;
constexpr int kEventsPerPage = 5;

std::string TrimRight(std::string s)
{
    s.erase(s.find_last_not_of(" \t") + 1);
    return s;
}

std::string TrimLeft(const std::string& s)
{
    const size_t at = s.find_first_not_of(" \t");
    return at == std::string::npos ? std::string() : s.substr(at);
}

}  // namespace

BEGIN_MESSAGE_MAP(CSkyDiaryEventsPage, CPropertyPage)
    ON_WM_PAINT()
    ON_LBN_SELCHANGE(IDC_EVENTS, OnEventSelChange)
    ON_LBN_DBLCLK(IDC_EVENTS, OnEventDblClk)
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CSkyDiaryEventsPage::CSkyDiaryEventsPage() : CPropertyPage(kTemplate)
{
    m_pFontText = NewPointFont(80, "MS Sans Serif");
    m_pFontHeading = NewPointFont(90, "Arial bold");
    m_pFontLine = NewPointFont(80, "MS Sans Serif");
    m_pFontFixed = new CFont;
    m_pFontFixed->CreateFont(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FIXED_PITCH, nullptr);
    m_pPicture = new CachedBitmap;
    m_pPicture->SetPath("");
}

CSkyDiaryEventsPage::~CSkyDiaryEventsPage()
{
    DeleteFonts({m_pFontText, m_pFontHeading, m_pFontLine, m_pFontFixed});
    if (m_pPicture) {
        m_pPicture->Unload();
        m_pPicture->Release();
    }
}

CSkyDiaryDialog* CSkyDiaryEventsPage::Diary() const
{
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (auto* d = dynamic_cast<CSkyDiaryDialog*>(w))
            return d;
    return nullptr;
}

void CSkyDiaryEventsPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EVENTS, m_eventList);
    DDX_Control(pDX, IDC_CONSTELLATIONS, m_constellationList);
    DDX_Text(pDX, IDC_CAPTION, m_caption);
    for (int k = 0; k < 10; ++k)
        DDX_Text(pDX, IDC_DATE_LINE + k, m_texts[k]);
}

BOOL CSkyDiaryEventsPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    if (CWnd* c = GetDlgItem(IDC_CAPTION))
        c->SetFont(m_pFontHeading, FALSE);
    SetFocus();
    return FALSE;
}

CRect CSkyDiaryEventsPage::PictureRect()
{
    CRect r(0, 0, 0, 0);
    if (CWnd* place = GetDlgItem(IDC_PICTURE_PLACE)) {
        place->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    r.right = r.left + m_pPicture->GetWidth();
    r.bottom = r.top + m_pPicture->GetHeight();
    return r;
}

void CSkyDiaryEventsPage::DrawPicture(CDC* dc)
{
    const CRect r = PictureRect();
    m_pPicture->Draw(dc, r.left, r.top, r.Width(), r.Height(), 0, 0);
    if (r.Width() > 0 && r.Height() > 0) {
        DrawDiaryMoon(dc, r.left + kDiaryMoonX, r.top + kDiaryMoonY, kDiaryMoonRadius, m_moon);
        DrawDiaryPlanet(dc, r.left + kDiaryPlanetX, r.top + kDiaryPlanetY, kDiaryPlanetRadius, m_planet);
    }
    DrawSunkenFrame(dc, r);
}

void CSkyDiaryEventsPage::ShowPicture(const char* name, BOOL printing)
{
    m_pPicture->Unload();
    const std::string path = std::string("Media:SkyDiary:") + name;
    m_pPicture->SetPath(ResolveMediaPath(path.c_str()));
    m_pPicture->Load();
    if (printing || !GetSafeHwnd())
        return;
    if (CDC* dc = GetDC()) {
        DrawPicture(dc);
        ReleaseDC(dc);
    }
}

void CSkyDiaryEventsPage::OnPaint()
{
    CPaintDC dc(this);
    if (m_pPicture->GetWidth() && m_pPicture->GetHeight())
        DrawPicture(&dc);
}

void CSkyDiaryEventsPage::ShowEventDetails(BOOL printing)
{
    m_caption.Empty();
    for (CString& t : m_texts)
        t.Empty();
    m_moon = DiaryMoonPhase{};
    m_planet = -1;
    CSkyDiaryDialog* diary = Diary();
    CSkyDiaryDialog::UseHomeZoneAwayFromEarth();

    // The record of the line: the last one with the same text.
    CString line;
    if (m_selected >= 0 && m_selected < m_eventList.GetCount())
        m_eventList.GetText(m_selected, line);
    int found = -1;
    for (int i = 0; i < int(m_events.size()); ++i)
        if (m_events[size_t(i)].m_text == LPCSTR(line))
            found = i;
    if (found < 0)
        return;
    m_selected = found;
    const SkyDiaryEvent& e = m_events[size_t(found)];

    DiaryEventDetails details;
    ComposeEventDetails(e, diary ? diary->DetailContext() : DiaryDetailContext{}, details);
    m_utcOffset = details.utcOffset;
    m_target = details.target;
    m_moon = details.moon;
    m_planet = details.planet;
    m_caption = details.caption.c_str();
    for (int k = 0; k < 10; ++k)
        m_texts[k] = details.texts[k].c_str();

    const bool constellations = e.m_kind == kConstellationsOfMonth;
    if (constellations && !m_constellationsDone && m_constellationList.GetSafeHwnd())
        m_constellationList.ResetContent();
    if (!printing) {
        for (int id = IDC_DATE_LINE; id <= IDC_DATE_LINE + 8; ++id)
            if (CWnd* c = GetDlgItem(id))
                c->ShowWindow(constellations ? SW_HIDE : SW_SHOW);
        if (m_constellationList.GetSafeHwnd())
            m_constellationList.ShowWindow(constellations ? SW_SHOW : SW_HIDE);
    }
    ShowPicture(details.picture.c_str(), printing);
    if (details.block > 0)
        m_texts[9] += ReadDiaryText(ResolveMediaPath("CATALOGS:SkyDiary.txt"), details.block).c_str();
    if (constellations) {
        if (!m_constellationsDone)
            FillConstellationsOfMonth(e, printing);
        m_constellationsDone = 1;
    }
}

void CSkyDiaryEventsPage::FillConstellationsOfMonth(const SkyDiaryEvent& e, BOOL printing)
{
    if (!printing)
        UpdateData(FALSE);
    CSkyDiaryDialog* diary = Diary();
    ConstellationsOfMonthRequest q;
    q.path = ResolveMediaPath("CATALOGS:constellations.ctl");
    const CalendarParts month = CalendarOf(e.m_jd, e.m_dayFraction + ET_UT(e.m_jd, e.m_dayFraction) / 86400.0);
    q.year = month.year;
    q.month = month.month;
    if (diary)
        q.place = diary->DetailContext();
    q.utcOffset = m_utcOffset;
    q.boundary = [](int k, std::string& name, std::vector<std::pair<double, double>>& vertices) {
        T_Sky* sky = GetSky();
        T_Constellations* layer = sky ? sky->GetConstellationsLayer() : nullptr;
        if (!layer || !layer->m_catalogue.HasBoundaries())
            return false;
        const ConstellationIndexEntry entry = layer->m_catalogue.boundaryIndex.entry[k];
        const std::vector<BoundaryRecord>& records = layer->m_catalogue.boundaries;
        if (entry.count < 0 || size_t(entry.first) + size_t(entry.count) > records.size())
            return false;
        for (int j = 0; j < entry.count; ++j) {
            double ra = 0, dec = 0;
            AnglesFromFixedVector(records[size_t(entry.first) + size_t(j)].dir, ra, dec);
            vertices.emplace_back(ra, dec);
        }
        name = DiaryConstellationName(k);
        return true;
    };
    if (!printing && diary)
        q.progress = [diary](const char* format, int percent) {
            CString text;
            text.Format(format, percent);
            diary->SetDlgItemText(1984, text);
            if (diary->m_progress.GetSafeHwnd())
                diary->m_progress.SetPos(percent);
        };
    q.onName = [this, printing](const std::string& name) {
        if (!m_constellationList.GetSafeHwnd())
            return;
        m_constellationList.AddString(name.c_str());
        if (!printing)
            m_constellationList.UpdateWindow();
    };
    FindConstellationsOfMonth(q);
}

void CSkyDiaryEventsPage::OnEventSelChange()
{
    m_selected = m_eventList.GetCurSel();
    if (m_selected < 0)
        return;
    CString line;
    m_eventList.GetText(m_selected, line);
    int kind = 0;
    for (const SkyDiaryEvent& e : m_events)
        if (e.m_text == LPCSTR(line))
            kind = e.m_kind;
    if (CWnd* c = GetDlgItem(IDC_DESCRIPTION))
        c->SetFont(m_pFontText, FALSE);
    CSkyDiaryDialog* diary = Diary();
    CWnd* apply = diary ? diary->GetDlgItem(IDC_APPLY) : nullptr;
    if (kind == kConstellationsOfMonth) {
        for (int id = IDC_DATE_LINE; id <= IDC_DATE_LINE + 8; ++id)
            if (CWnd* c = GetDlgItem(id))
                c->SetFont(m_pFontFixed, FALSE);
        if (apply)
            apply->EnableWindow(FALSE);
    } else {
        if (CWnd* c = GetDlgItem(IDC_DATE_LINE))
            c->SetFont(m_pFontHeading, FALSE);
        for (int id = IDC_DATE_LINE + 1; id <= IDC_DATE_LINE + 8; ++id)
            if (CWnd* c = GetDlgItem(id))
                c->SetFont(m_pFontLine, FALSE);
        if (apply)
            apply->EnableWindow(TRUE);
    }
    ShowEventDetails(FALSE);
    UpdateData(FALSE);
}

void CSkyDiaryEventsPage::OnEventDblClk()
{
    CSkyDiaryDialog* diary = Diary();
    if (!diary)
        return;
    CWnd* apply = diary->GetDlgItem(IDC_APPLY);
    if (apply && apply->IsWindowEnabled())
        diary->PostMessage(WM_COMMAND, IDC_APPLY, 0);
}

void CSkyDiaryEventsPage::OnShowWindow(BOOL show, UINT status)
{
    CPropertyPage::OnShowWindow(show, status);
    if (!show || m_events.empty())
        return;
    CSkyDiaryDialog* diary = Diary();
    CWnd* apply = diary ? diary->GetDlgItem(IDC_APPLY) : nullptr;
    const bool constellations = m_selected >= 0 && m_selected < int(m_events.size()) &&
                                m_events[size_t(m_selected)].m_kind == kConstellationsOfMonth;
    if (apply)
        apply->EnableWindow(!constellations);
}

void CSkyDiaryEventsPage::PrintEvents(CDC* dc, CPrintInfo* info, int* body)
{
    const int W = body[0];
    const int pictureWidth = m_pPicture->GetWidth();
    const double s = pictureWidth > 0 ? double(W) / (3.0 * pictureWidth) : 0.0;
    CRect client;
    GetClientRect(&client);
    const double f = client.Width() > 0 ? double(W) / client.Width() : 1.0;

    CFont text, heading, fixed;
    text.CreatePointFont(int(80 * f), "MS Sans Serif");
    heading.CreatePointFont(int(90 * f), "Arial bold");
    fixed.CreateFont(int(-11 * f), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FIXED_PITCH, nullptr);
    CFont* old = dc->SelectObject(&text);
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    const int h = tm.tmHeight;

    if (info && info->m_nCurPage == 1)
        m_printPosition = 0;
    const int count = m_eventList.GetCount();
    const int n = std::max(0, std::min(kEventsPerPage, count - m_printPosition));
    for (int i = 0; i < n; ++i) {
        const int top = 12 * h * i;
        m_selected = m_printPosition + i;
        ShowEventDetails(TRUE);
        const bool constellations = m_selected >= 0 && m_selected < int(m_events.size()) &&
                                    m_events[size_t(m_selected)].m_kind == kConstellationsOfMonth;
        if (s > 0) {
            m_pPicture->DrawStretched(dc, W / 2, top + 2 * h, int(m_pPicture->GetWidth() * s),
                                      int(m_pPicture->GetHeight() * s));
            DrawDiaryMoon(dc, W / 2 + kDiaryMoonX * s, top + 2 * h + kDiaryMoonY * s, kDiaryMoonRadius * s, m_moon);
            DrawDiaryPlanet(dc, W / 2 + kDiaryPlanetX * s, top + 2 * h + kDiaryPlanetY * s, kDiaryPlanetRadius * s,
                            m_planet);
        }
        dc->SelectObject(&heading);
        if (!constellations) {
            const std::string title =
                TrimRight(std::string(LPCSTR(m_caption))) + " " + TrimLeft(std::string(LPCSTR(m_texts[0])));
            dc->TextOut(0, top, title.c_str(), int(title.size()));
            dc->SelectObject(&text);
            for (int k = 1; k <= 8; ++k)
                dc->TextOut(0, top + (k + 1) * h, m_texts[k], m_texts[k].GetLength());
        } else {
            dc->TextOut(0, top, m_caption, m_caption.GetLength());
            dc->SelectObject(&text);
            const int entries = m_constellationList.GetSafeHwnd() ? m_constellationList.GetCount() : 0;
            for (int j = 0; j < entries; ++j) {
                CString name;
                m_constellationList.GetText(j, name);
                const int x = (j % 3) * W / 6;
                dc->TextOut(x, top + (j / 3 + 2) * h, name, name.GetLength());
            }
        }
    }
    m_printPosition += n;
    dc->SelectObject(old);
    text.DeleteObject();
    heading.DeleteObject();
    fixed.DeleteObject();
    OnEventSelChange();
}
