/*
 * Lets the user choose a place by typing degrees and minutes or on a globe panel, and writes it to
 * the document on OK. LocationFields keeps the place twice, in radians and as the split numbers of
 * the fields; CLocationGroup builds the fields and carries values between them and it. Moving the
 * focus or pressing Enter starts UpdateData, which reads the fields, validates them, turns them
 * into radians and shows them again. ExchangeGuard keeps these focus-driven exchanges from nesting
 * or repeating an error message. A busy flag tells the program's own filling of the fields from
 * typing.
 */
#include "filters/chooseloc.h"
#include "document/nx3doc.h"
#include "document/preferences.h"
#include "framework/constants.h"
#include "ephemeris/kosmil32.h"
#include "filters/globepicker.h"
#include "filters/rangemessages.h"
#include "panels/controls.h"
#include "res/resids.h"
#include "sky/sky.h"
#include "panels/fieldedits.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Bounds of the typed place: the antimeridian and the poles themselves are places.
constexpr double kLongitudeLimit = kPi + 1e-12;
// The margin lets exactly 90 degrees pass even when the conversion to radians rounds slightly
// upwards.
constexpr double kLatitudeLimit = kHalfPi + 1e-12;

constexpr UINT kLongitudeMenu = IDR_LONGITUDE_SIDE, kLatitudeMenu = IDR_LATITUDE_SIDE;
constexpr UINT kLonText = 19, kLatText = 20, kTitleText = 3141, kFindSitesText = 3145, kOkText = 3146,
               kCancelText = 3147;
constexpr int kTemplate = IDD_EMPTY_BOX;
constexpr int kClientWidth = 360, kClientHeight = 445;
constexpr UINT kButtonSetFocus = 6;   // a button's notification that it took the focus

CString LoadText(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

}  // namespace

// ---- The place ---------------------------------------------------------------------------

void LocationFields::SetPlace(double lon, double lat)
{
    // Longitudes from 180 degrees up become western ones: 270 degrees turns into -90. One turn at
    // most is taken off. The applied copies are set too, as Validate compares against them to
    // detect a change.
    if (lon >= kPiRounded)
        lon -= kTwoPiRounded;
    longitude = appliedLongitude = lon;
    latitude = appliedLatitude = lat;
    changed = 0;
}

// The side flags come from the sign of the radians, because a place half a degree west has 0
// degrees, which cannot carry a sign. Zero counts as east and north. The seconds are dropped, so a
// place read back from the fields has whole minutes.
void LocationFields::SplitPlace()
{
    int16_t d = 0, m = 0, s = 0;
    rad_to_degree(longitude, 0, &d, &m, &s);
    east = longitude >= 0 ? 1 : 0;
    lonDegrees = int16_t(std::abs(d));
    lonMinutes = int16_t(std::abs(m));
    rad_to_degree(latitude, 0, &d, &m, &s);
    south = latitude >= 0 ? 0 : 1;
    latDegrees = int16_t(std::abs(d));
    latMinutes = int16_t(std::abs(m));
}

// Checks longitude before latitude and stops at the first failure, giving the field to return to
// and the upper limit for the message; the radians are replaced only when everything passes. The
// minutes are checked alone, then the whole angle: 180 degrees 30 minutes has valid minutes but is
// reported on the degrees field with limit 180.
bool LocationFields::Validate(int* field, int* limit)
{
    auto fail = [&](int id, int high) {
        if (field)
            *field = id;
        if (limit)
            *limit = high;
        return false;
    };
    if (!(lonMinutes >= 0 && lonMinutes <= 59))
        return fail(kLonMinutesField, 59);
    double lon = degree_to_rad(0, lonDegrees, lonMinutes, 0, 0);
    if (!east)
        lon = -lon;
    if (!(lon >= -kLongitudeLimit && lon <= kLongitudeLimit))
        return fail(kLonDegreesField, 180);
    if (!(latMinutes >= 0 && latMinutes <= 59))
        return fail(kLatMinutesField, 59);
    double lat = degree_to_rad(0, latDegrees, latMinutes, 0, 0);
    if (south)
        lat = -lat;
    if (!(lat >= -kLatitudeLimit && lat <= kLatitudeLimit))
        return fail(kLatDegreesField, 90);
    // The flag is only raised here, not cleared, so a change found when the focus moved is still
    // pending when Enter is pressed later. Unchanged numbers convert to the same doubles, so the
    // exact comparison holds.
    if (lon != appliedLongitude || lat != appliedLatitude)
        changed = 1;
    longitude = appliedLongitude = lon;
    latitude = appliedLatitude = lat;
    return true;
}

// ---- The field group ---------------------------------------------------------------------

CLocationGroup::CLocationGroup() = default;
CLocationGroup::~CLocationGroup() = default;

// Builds the longitude row and then the latitude row as children of parent, each made of degrees,
// minutes and a side letter over a well. The edits and signs are kept in m_owned; the well is not,
// since it deletes itself.
void CLocationGroup::Create(CWnd* parent, const CRect& lonWell, const CRect& latWell, CFont* font)
{
    auto add = [&](CWnd* w) {
        m_owned.emplace_back(w);
        return w;
    };
    for (const bool lon : {true, false}) {
        const CRect r = lon ? lonWell : latWell;
        auto* well = new CBevelWell;   // goes with its window
        well->CreatePlain(0xFFFF, parent, r.left, r.top, r.Width(), r.Height());
        // A disabled well takes no mouse input or focus from the fields lying over it.
        well->EnableWindow(FALSE);
        const int top = r.top + 4, bottom = r.bottom - 2;
        auto edit = [&](CEdit* e, int id, int x0, int x1, int limit) {
            e->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, CRect(x0, top, x1, bottom), parent, UINT(id));
            e->SetLimitText(UINT(limit));
            if (font)
                e->SetFont(font, FALSE);
        };
        auto sign = [&](int id, const char* text, int x0, int x1) {
            auto* s = static_cast<CStatic*>(add(new CStatic));
            s->Create(text, WS_CHILD | WS_VISIBLE, CRect(x0, top, x1, bottom), parent, UINT(id));
            if (font)
                s->SetFont(font, FALSE);
        };
        const int L = r.left;
        // Longitude has three digits and starts at L + 5, latitude two and starts at L + 13; both
        // end at L + 28, so the degree signs and all that follows line up in the two wells.
        edit(static_cast<CEdit*>(add(new CNumberEdit(1))), lon ? kLonDegreesField : kLatDegreesField, L + (lon ? 5 : 13),
             L + 28, lon ? 3 : 2);
        sign(lon ? kLonDegreeSign : kLatDegreeSign, "\xB0", L + 28, L + 35);
        edit(static_cast<CEdit*>(add(new CNumberEdit(1))), lon ? kLonMinutesField : kLatMinutesField, L + 35, L + 50, 2);
        sign(lon ? kLonMinuteSign : kLatMinuteSign, "'", L + 50, L + 55);
        auto* side = static_cast<CToggleEdit*>(add(new CToggleEdit));
        side->SetMenuId(int(lon ? kLongitudeMenu : kLatitudeMenu));
        // The letters follow the values of the flags: W and N go with 0, E and S with 1 in east
        // and south.
        side->SetHotLetters(lon ? 'W' : 'N', lon ? 'E' : 'S');
        edit(side, lon ? kLonSideField : kLatSideField, L + 55, L + 70, 1);
    }
}

// Splits the radians afresh, so the fields show the stored place and not what was typed: 7 degrees
// 5 minutes east gives "007", "05" and side 1. Setting the texts sends EN_CHANGE, which OnTyping
// takes for typing unless the busy flag is set.
void CLocationGroup::Show(CWnd* parent, LocationFields& f)
{
    f.SplitPlace();
    char text[16];
    const struct {
        int id;
        const char* format;
        int value;
    } numbers[] = {{kLonDegreesField, "%03d", f.lonDegrees},
                   {kLonMinutesField, "%02d", f.lonMinutes},
                   {kLatDegreesField, "%02d", f.latDegrees},
                   {kLatMinutesField, "%02d", f.latMinutes}};
    for (const auto& n : numbers) {
        std::snprintf(text, sizeof text, n.format, n.value);
        parent->SetDlgItemText(n.id, text);
    }
    if (auto* side = dynamic_cast<CToggleEdit*>(parent->GetDlgItem(kLonSideField)))
        side->SetChoice(f.east);
    if (auto* side = dynamic_cast<CToggleEdit*>(parent->GetDlgItem(kLatSideField)))
        side->SetChoice(f.south);
}

// Reads the four numbers only; the side flags are already current, since OnFieldMessage changes
// them at once.
void CLocationGroup::Read(CWnd* parent, LocationFields& f) const
{
    // Digits only: what does not fit 16 bits is out of every range.
    auto number = [&](int id) {
        const UINT v = parent->GetDlgItemInt(id, nullptr, FALSE);
        // Without the cap a large number could wrap into range when narrowed: 65546 would become
        // 10.
        return int16_t(v > 9999 ? 9999 : v);
    };
    f.lonDegrees = number(kLonDegreesField);
    f.lonMinutes = number(kLonMinutesField);
    f.latDegrees = number(kLatDegreesField);
    f.latMinutes = number(kLatMinutesField);
}

// Validates in both directions of the exchange. The failed field is noted before Fail, which
// leaves by an exception as in MFC, so ShouldExchange can recognise the focus coming back to that
// field.
void CLocationGroup::Exchange(CDataExchange* pDX, LocationFields& f, int* failedField)
{
    int field = 0, limit = 0;
    if (f.Validate(&field, &limit))
        return;
    if (failedField)
        *failedField = field;
    ShowIntRangeMessage(0, limit);
    pDX->PrepareEditCtrl(field);
    pDX->Fail();
}

void CLocationGroup::ShowKeepingHeight(CWnd* parent, LocationFields& f, int& busy)
{
    if (!parent->GetSafeHwnd())
        return;
    // The former value is put back rather than 0, so that a call made while the fields are already
    // busy does not end that state early.
    const int was = busy;
    busy = 1;   // a redisplay is no typing
    Show(parent, f);
    busy = was;
}

bool CLocationGroup::OnTyping(UINT id, UINT code, LocationFields& f, int busy)
{
    if (code != EN_CHANGE || !IsNumberField(int(id)))
        return false;
    // A typed place does not inherit the height of the one before it; OnOK may store this height.
    if (!busy)
        f.height = 0;
    return true;
}

// Gives the degree and minute signs the window colour, behind the text and around it, so that they
// blend in with the edits. 0 means the control is no sign and the caller should go on with its
// usual handling.
LRESULT CLocationGroup::SignBackground(WPARAM dc, LPARAM control, CBrush& window)
{
    if (!IsSign(::GetDlgCtrlID(HWND(control))))
        return 0;
    ::SetBkColor(HDC(dc), ::GetSysColor(COLOR_WINDOW));
    return LRESULT(window.GetSafeHandle());
}

bool CLocationGroup::OnFieldMessage(CWnd* parent, UINT message, WPARAM wParam, LocationFields& f, int busy)
{
    const int id = int(wParam);
    switch (message) {
    case UM_FIELD_UP:
    case UM_FIELD_DOWN: {
        if (id != kLonSideField && id != kLatSideField)
            return false;
        int& flag = id == kLonSideField ? f.east : f.south;
        const int value = message == UM_FIELD_DOWN ? 1 : 0;
        // Only a real change of side drops the height; choosing the side already shown keeps it.
        // The radians follow at the next Validate.
        if (flag != value && !busy)
            f.height = 0;
        flag = value;
        if (auto* side = dynamic_cast<CToggleEdit*>(parent->GetDlgItem(id)))
            side->SetChoice(value);
        return true;
    }
    case UM_FIELD_PREV:
    case UM_FIELD_NEXT: {
        const bool back = message == UM_FIELD_PREV;
        int next = 0;
        // Each row is a closed circle of three fields: next from the longitude side goes back to
        // the longitude degrees, and neither direction crosses into the other row. Other ids
        // return false and stay with the caller.
        switch (id) {
        case kLonDegreesField: next = back ? kLonSideField : kLonMinutesField; break;
        case kLonMinutesField: next = back ? kLonDegreesField : kLonSideField; break;
        case kLonSideField: next = back ? kLonMinutesField : kLonDegreesField; break;
        case kLatDegreesField: next = back ? kLatSideField : kLatMinutesField; break;
        case kLatMinutesField: next = back ? kLatDegreesField : kLatSideField; break;
        case kLatSideField: next = back ? kLatMinutesField : kLatDegreesField; break;
        default: return false;
        }
        if (CWnd* w = parent->GetDlgItem(next))
            w->SetFocus();
        return true;
    }
    default:
        return false;
    }
}

// Decides whether a focus notification should start an exchange. None starts while one is running,
// or when the control no longer has the focus. After 75 minutes has been refused, the focus
// returning to that field is let through once without a check, so the message does not repeat
// before the user can correct it; the next field entered checks again.
bool ExchangeGuard::ShouldExchange(CWnd* dialog, int id)
{
    if (m_running)
        return false;
    CWnd* control = dialog->GetDlgItem(id);
    if (!control || ::GetFocus() != control->GetSafeHwnd())
        return false;
    const int failed = m_failedField;
    m_failedField = 0;
    return id != failed;
}

// ---- The dialog --------------------------------------------------------------------------


CChooseLocationDialog::CChooseLocationDialog(CWnd* parent, CNX3Doc* doc) : CPalDialog(UINT(kTemplate), parent), m_pDoc(doc)
{
    if (doc) {
        double lon = 0, lat = 0, dist = 0;
        doc->GetPositionValue(lon, lat, dist);
        m_location.SetPlace(lon, lat);
        m_location.height = dist;
    }
    // Done without a document too, so that the split numbers and side flags agree with the radians
    // before they are shown.
    m_location.SplitPlace();
    m_options[0] = g_Preferences.m_showGrid;
    m_options[1] = g_Preferences.m_showCities;
    m_options[2] = g_Preferences.m_showObservatories;
    m_window.CreateSolidBrush(::GetSysColor(COLOR_WINDOW));
}

CChooseLocationDialog::~CChooseLocationDialog()
{
    // Destroying the window here, before the panel goes, means that messages sent on the way still
    // find this class's WindowProc and a live panel.
    if (GetSafeHwnd())
        DestroyWindow();
    m_pPanel.reset();
}

BOOL CChooseLocationDialog::OnInitDialog()
{
    // The base class runs an exchange during its own initialisation, when the fields do not exist
    // yet; the flag makes DoDataExchange skip it.
    m_initialising = 1;
    CPalDialog::OnInitDialog();
    m_initialising = 0;

    // The client area 360 x 445, centred on the screen.
    CRect r(0, 0, kClientWidth, kClientHeight);
    // Adds the frame and caption to the client size. The left and top may become negative, so only
    // the width and height are used below.
    CalcWindowRect(&r);
    SetWindowPos(nullptr, (::GetSystemMetrics(SM_CXSCREEN) - r.Width()) / 2,
                 (::GetSystemMetrics(SM_CYSCREEN) - r.Height()) / 2, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowText(LoadText(kTitleText));
    m_bold.CreatePointFont(100, "Arial bold");
    m_normal.CreatePointFont(80, "MS Sans Serif");

    auto label = [&](UINT text, int x) {
        auto* s = new CStatic;
        m_owned.emplace_back(s);
        s->Create(LoadText(text), WS_CHILD | WS_VISIBLE, CRect(x, 10, x + 25, 26), this, 0xFFFF);
        s->SetFont(&m_normal, FALSE);
    };
    label(kLonText, 20);
    label(kLatText, kClientWidth / 2);
    m_group.Create(this, CRect(45, 5, 145, 28), CRect(kClientWidth / 2 + 25, 5, kClientWidth / 2 + 125, 28), &m_normal);

    // A font of the small dialog units: the boxes and the find button are bold.
    const CRect units(0, 0, 4, 8);
    CRect mapped = units;
    MapDialogRect(&mapped);
    // Four horizontal dialog units equal the average character width of the dialog's font. At 8
    // pixels the 10-point bold font is taken, at another width such as 6 the 8-point one.
    CFont* boxFont = mapped.Width() == 8 ? &m_bold : &m_normal;
    const int options[3] = {m_options[0], m_options[1], m_options[2]};
    m_pPanel = std::make_unique<CMapPanel>(this, CMapPanel::ChooseLocationGlobe, options);
    m_pPanel->Create(this, m_pDoc, CRect(20, 35, 340, 235), CRect(180, 245, 340, 405), CPoint(20, 245), kFindSitesText,
                     boxFont, &m_normal);

    auto button = [&](int id, UINT text, int x, DWORD style) {
        auto* b = new CButton;
        m_owned.emplace_back(b);
        b->Create(LoadText(text), WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, CRect(x, 415, x + 80, 440), this, UINT(id));
        b->SetFont(&m_bold, FALSE);
    };
    button(IDOK, kOkText, kClientWidth / 2 - 100, BS_DEFPUSHBUTTON);
    button(IDCANCEL, kCancelText, kClientWidth / 2 + 20, BS_PUSHBUTTON);

    m_group.Show(this, m_location);
    ShowWindow(SW_SHOW);
    UpdateWindow();
    m_pPanel->RefreshGlobe();
    m_pPanel->RefreshNavigation();
    // From here on a change in a field counts as typing and sets the height to 0, so the fields
    // have to be filled before this.
    m_busy = 0;
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->SetFocus();
    PostAfterInit();
    // FALSE keeps the focus on OK; TRUE would let the dialog manager move it to the first control.
    return FALSE;
}

void CChooseLocationDialog::ShowPickedLocation() { m_group.ShowKeepingHeight(this, m_location, m_busy); }

void CChooseLocationDialog::DoDataExchange(CDataExchange* pDX)
{
    if (m_initialising)
        return;
    // Blocks exchanges started by focus changes, such as those around the error message, for the
    // whole scope, including when Fail leaves it by an exception.
    ExchangeGuard::Running running(m_guard);
    if (pDX->m_bSaveAndValidate) {
        if (m_pPanel)
            for (int i = 0; i < 3; ++i)
                m_options[i] = m_pPanel->GetOption(i);
        m_group.Read(this, m_location);
    }
    CLocationGroup::Exchange(pDX, m_location, &m_guard.m_failedField);
    // Shows the accepted place in its full form, so a typed "7" becomes "007", without the height
    // being lost.
    ShowPickedLocation();
}

// Runs on Enter in a field. The globe moves only when the numbers are valid and differ from the
// last applied place, including differences found by earlier focus exchanges; a refused entry
// leaves the flag alone.
void CChooseLocationDialog::ApplyTypedLocation()
{
    if (!UpdateData(TRUE) || !m_location.changed)
        return;
    m_location.changed = 0;
    if (m_pPanel)
        m_pPanel->MoveGlobeToCurrent();
}

// An invalid entry keeps the dialog open. Otherwise the document gets the new longitude and
// latitude, with its own current distance unless its position type is 0; then the dialog's height
// is used, which is 0 after typing.
void CChooseLocationDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_pDoc) {
        double lon = 0, lat = 0, dist = 0;
        m_pDoc->GetPositionValue(lon, lat, dist);
        if (m_pDoc->GetPositionType() == 0)
            dist = m_location.height;
        m_pDoc->SetPositionValue(m_location.longitude, m_location.latitude, dist, 1);
    }
    EndDialog(IDOK);
    CMapPanel::ReturnToDocument(m_pDoc);
}

// Nothing is written to the document, but the return to it is the same as after OK.
void CChooseLocationDialog::OnCancel()
{
    CPalDialog::OnCancel();
    CMapPanel::ReturnToDocument(m_pDoc);
}

// Typing is handled first, then focus, then the panel's commands; what is left goes to the base
// class, which also brings OK and Cancel to their handlers.
BOOL CChooseLocationDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (CLocationGroup::OnTyping(id, code, m_location, m_busy))
        return TRUE;
    // Focus entering a field, a box, a panel button or OK (not Cancel) takes what was typed.
    const bool focus = (code == EN_SETFOCUS && CLocationGroup::IsField(int(id))) ||
                       (code == kButtonSetFocus && (id == IDOK || (id >= kShowGridBox && id <= kZoomToggle)));
    if (focus) {
        if (m_guard.ShouldExchange(this, int(id)))
            UpdateData(TRUE);
        // The notification is used up even when the guard refuses the exchange, so the panel does
        // not see it.
        return TRUE;
    }
    if (m_pPanel && m_pPanel->OnCommand(id, code))
        return TRUE;
    return CPalDialog::OnCommand(wParam, lParam);
}

LRESULT CChooseLocationDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case UM_FIELD_ENTER:
        // Enter in a field applies the place and leaves the dialog open; it does not act as OK.
        ApplyTypedLocation();
        return 0;
    case UM_FIELD_ESCAPE:
        OnCancel();
        return 0;
    case WM_CTLCOLORSTATIC:
        if (const LRESULT brush = CLocationGroup::SignBackground(wParam, lParam, m_window))
            return brush;
        break;
    case WM_PAINT: {
        // The base class paints first, as its background would otherwise cover the panel's frames.
        const LRESULT r = CPalDialog::WindowProc(message, wParam, lParam);
        if (m_pPanel)
            m_pPanel->DrawFrames(this);
        return r;
    }
    default:
        if (m_group.OnFieldMessage(this, message, wParam, m_location, m_busy))
            return 0;
        break;
    }
    return CPalDialog::WindowProc(message, wParam, lParam);
}

// Returns IDOK or IDCANCEL once the dialog has closed. Without a document no window opens and the
// result is that of a cancelled dialog.
int RunChooseLocationDialog(CWnd* parent, CNX3Doc* doc)
{
    if (!doc)
        return IDCANCEL;
    CChooseLocationDialog dialog(parent, doc);
    return int(dialog.DoModal());
}
