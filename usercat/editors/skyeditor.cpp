/*
 * Builds, fills, reads and checks the fields of a star or a deep-sky object over one set of
 * working values, m_v. The position exists there twice, as radians and as the pieces the fields
 * show: SplitPosition goes from radians to pieces, ValidateFields from pieces to radians.
 * ReadFields must therefore run before ValidateFields, and ShowFields after the radians are up to
 * date. Equinox, sign, spectrum and type are not read from their fields; menu commands and field
 * messages set them in m_v directly. m_kind picks the branch wherever the two kinds differ.
 */
#include "usercat/editors/skyeditor.h"
#include "framework/constants.h"
#include "framework/fixedproj.h"
#include "panels/controls.h"
#include "panels/fieldedits.h"
#include "platform/doc_menu.h"
#include "usercat/editors/rangemessages.h"
#include "res/resids.h"

#include <cmath>

using namespace editorrules;

namespace {
// The two kinds use different dialog templates, so some placeholder numbers occur twice: 1006 is
// kMotionRaPlace for a star and kLargestPlace for a deep-sky object. Use such a name only in the
// branch of its kind. TextRuleOf picks the typing rule by the range a field id falls in, so a new
// field needs an id from the fitting range.
enum : int {
    kEquinoxPlace = 1958, kTypePlace = 1959, kTypeItem = 1965, kRaPlace = 1964, kDecPlace = 1005,
    kMagnitudePlace = 1002, kSpectrumPlace = 1003, kLuminosityPlace = 1004, kMotionRaPlace = 1006,
    kMotionDecPlace = 1007, kLargestPlace = 1006, kSmallestPlace = 1007, kDistancePlace = 1009, kUBPlace = 1010,
    kAnglePlace = 1010, kBVPlace = 1012, kVelocityPlace = 1013,
    kRaMinutes = 11030, kDecDegrees = 11031, kDecMinutes = 11032, kRaHours = 11033, kPositionAngle = 11034,
    kVelocity = 11130, kLargest = 11230, kSmallest = 11231, kRaSeconds = 11232, kDecSeconds = 11233,
    kDistance = 11234, kMagnitude = 11304, kColourUB = 11330, kColourBV = 11331, kMotionRa = 11332,
    kMotionDec = 11333, kSpectralClass = 11430, kSpectralDigit = 11431, kLuminosity = 11432, kSign = 11433,
};
// The names ending in 0 are the command ids of the first items of their menus. HandleCommand
// subtracts them to get an item's position, so the ids of a menu must be consecutive and in menu
// order: 34102 - 34100 gives spectral class 2.
enum : UINT {
    kEquinoxMenu = IDR_EQUINOX, kMagnitudeMenu = IDR_MAGNITUDE_PRESETS, kLuminosityMenu = IDR_LUMINOSITY_CLASSES, kStarDistanceMenu = IDR_STAR_DISTANCE_PRESETS,
    kSpectrumMenu = IDR_SPECTRAL_TYPES, kTypeMenu = IDR_DEEP_SKY_TYPES, kDeepSkyDistanceMenu = IDR_DEEP_SKY_DISTANCE_PRESETS,
    kEquinox0 = 33073, kMagnitude0 = 33092, kLuminosity0 = 33136, kStarDistance0 = 33144, kSpectrum0 = 34100,
    kDeepSkyDistance0 = 33280,
};
constexpr UINT kUndefinedString = IDS_UNDEFINED;


// The word is both shown and compared with the field's text, so both uses have to take it from
// this one resource.
std::string UndefinedText()
{
    CString text;
    text.LoadString(kUndefinedString);
    return std::string((LPCSTR)text);
}

// The name of a family of the type menu (menu code / 10) or of one of its items.
std::string TypeMenuText(int code, bool item)
{
    // A type code packs two menu positions: 23 is family 2, item 3. The result stays empty when
    // the menu, the family or the item is not found.
    std::string text;
    HMENU menu = NXLoadMenu(kTypeMenu);
    if (!menu)
        return text;
    if (HMENU popup = GetSubMenu(menu, 0)) {
        char buffer[100] = "";
        if (!item)
            GetMenuString(popup, UINT(code / 10), buffer, sizeof buffer, MF_BYPOSITION);
        else if (HMENU family = GetSubMenu(popup, code / 10))
            GetMenuString(family, UINT(code % 10), buffer, sizeof buffer, MF_BYPOSITION);
        text = buffer;
    }
    // Destroying the loaded menu also frees its submenus, so popup and family must not be used
    // after this.
    DestroyMenu(menu);
    return text;
}
}  // namespace

void SkyObjectValues::SplitPosition()
{
    AngleParts parts{};
    SplitAngle(ra, parts, 3);
    raHours = parts.whole;
    raMinutes = parts.minutes;
    raSeconds = parts.seconds;
    // The carries run upwards, so that one can set off the next: 23 h 59 m 60 s becomes 23 h 60 m,
    // then 24 h, then 0 h.
    if (raSeconds >= 60)
        raSeconds = 0, ++raMinutes;
    if (raMinutes >= 60)
        raMinutes = 0, ++raHours;
    if (raHours >= 24)
        raHours = 0;
    SplitAngle(dec, parts, 2);
    negative = parts.sign == '-' ? 1 : 0;
    decDegrees = parts.whole;
    decMinutes = parts.minutes;
    decSeconds = parts.seconds;
    if (decSeconds >= 60)
        decSeconds = 0, ++decMinutes;
    if (decMinutes >= 60)
        decMinutes = 0, ++decDegrees;
}

CSkyObjectEditorDialog::CSkyObjectEditorDialog(SkyObjectKind kind, UINT templateId, const UserEditorTools& tools,
                                               CWnd* parent)
    : CUserEditorDialog(templateId, tools, parent), m_kind(kind)
{
}

UINT CSkyObjectEditorDialog::DistanceMenu() const
{
    return m_kind == SkyObjectKind::Star ? kStarDistanceMenu : kDeepSkyDistanceMenu;
}

// Replaces the template's placeholders by the real fields. The equinox field takes its first value
// from m_v, so the record must have been loaded before the fields are built.
void CSkyObjectEditorDialog::BuildFields()
{
    const bool star = m_kind == SkyObjectKind::Star;
    CMenuChoiceField* equinox = MakeMenuChoice(kEquinoxPlace, kEquinoxMenu, m_v.equinox, false);
    if (star && m_boldFont)
        equinox->SetFieldFont(m_boldFont);
    if (!star) {
        const CRect r = Placeholder(kTypePlace);
        auto* type = new CDropDownField;   // deletes itself with its window
        // ShowType finds this field again by its menu id, as no other handle to it is kept.
        type->SetMenuId(int(kTypeMenu));
        type->CreateStyled(usereditor::kDropDown, this, r.left, r.top, r.Width(), r.Height(), FALSE);
        if (m_sansFont)
            type->SetFieldFont(m_sansFont);
        type->ShowWindow(SW_SHOW);
    }

    // The pieces of the two rows keep their designed widths where the fields' font fits
    // them and grow where it needs more; each piece starts where the one before it ends.
    int x = 0;
    // Both helpers move the shared x, so the calls must follow the order on screen. With the hours
    // at ra.left + 5 and 23 wide, the \"h\" label starts at ra.left + 28.
    auto number = [&](int id, int mode, int limit, int designed, const char* widest, const CRect& well) {
        const int width = FitWidth(designed, widest, Piece::Edit);
        MakeNumber(id, mode, limit, x, width, well);
        x += width;
    };
    auto label = [&](int id, const char* text, const CRect& well) {
        const int width = FitWidth(10, text, Piece::Label);
        MakeLabel(id, text, x, width, well);
        x += width;
    };
    const CRect ra = MakeWell(kRaPlace, 0);
    x = ra.left + 5;
    // The limit of three characters and the leading space in the sample match the \" %02d\" with
    // which ShowFields writes the hours.
    number(kRaHours, 1, 3, 23, " 00", ra);
    label(11401, "h", ra);
    number(kRaMinutes, 1, 2, 15, "00", ra);
    label(11402, "m", ra);
    number(kRaSeconds, 3, 5, 35, "00.00", ra);
    label(11404, "s", ra);

    const CRect dec = MakeWell(kDecPlace, 0);
    x = dec.left + 5;
    // The sign is a toggle made outside the number helper, so x has to be moved past it by hand.
    const int sign = FitWidth(7, "+", Piece::Edit);
    MakeToggle(kSign, 0, '+', '-', 1, x, sign, dec);
    x += sign;
    number(kDecDegrees, 2, 2, 15, "00", dec);
    label(11405, "\xB0", dec);
    number(kDecMinutes, 1, 2, 15, "00", dec);
    label(11407, "'", dec);
    number(kDecSeconds, 3, 4, 35, "00.0", dec);
    label(11408, "\"", dec);

    MakeSingle(kMagnitudePlace, kMagnitude, 4, 5, kMagnitudeMenu);
    // The distance field shows "Undefined" when the distance is not known.
    MakeSingle(kDistancePlace, kDistance, 3, 10, DistanceMenu(), UndefinedText().c_str());
    if (star) {
        const CRect spectrum = MakeWell(kSpectrumPlace, kSpectrumMenu);
        // The letters have to keep the order of the spectrum menu, because ShowSpectrum uses the
        // class number as a position in that menu.
        MakeChoice(kSpectralClass, 0, 7, "OBAFGKM", 1, spectrum.left + 10, 12, spectrum);
        MakeChoice(kSpectralDigit, 0, 10, "0123456789", 1, spectrum.left + 24, 12, spectrum);
        const CRect luminosity = MakeWell(kLuminosityPlace, kLuminosityMenu);
        MakeChoice(kLuminosity, 0, 8, "11234567", 3, luminosity.left + 10, 30, luminosity);
        MakeSingle(kMotionRaPlace, kMotionRa, 4, 9, 0);
        MakeSingle(kMotionDecPlace, kMotionDec, 4, 9, 0);
        MakeSingle(kVelocityPlace, kVelocity, 2, 4, 0);
        MakeSingle(kUBPlace, kColourUB, 4, 5, 0);
        MakeSingle(kBVPlace, kColourBV, 4, 5, 0);
    } else {
        MakeSingle(kLargestPlace, kLargest, 3, 5, 0);
        MakeSingle(kSmallestPlace, kSmallest, 3, 5, 0);
        MakeSingle(kAnglePlace, kPositionAngle, 1, 3, 0);
    }
}

void CSkyObjectEditorDialog::ShowSpectrum()
{
    SetField(kSpectralClass, MenuItemText(kSpectrumMenu, m_v.spectralClass, 1));
    // A digit outside 0 to 9 leaves the field empty instead of showing a number with a sign or two
    // places.
    SetField(kSpectralDigit, m_v.spectralDigit >= 0 && m_v.spectralDigit <= 9 ? NXFormatString("%d", m_v.spectralDigit) : "");
    SetField(kLuminosity, MenuItemText(kLuminosityMenu, m_v.luminosity, 3));
}

void CSkyObjectEditorDialog::ShowType()
{
    // The drop-down is looked for among the child windows by its class and menu id. It shows the
    // family, and the field kTypeItem the item within it: code 12 gives family 1, item 2.
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        if (auto* field = dynamic_cast<CDropDownField*>(child); field && field->GetMenuId() == int(kTypeMenu)) {
            field->SetWindowText(TypeMenuText(m_v.typeCode, false).c_str());
            field->Invalidate(FALSE);
        }
    SetField(kTypeItem, TypeMenuText(m_v.typeCode, true));
}

void CSkyObjectEditorDialog::ShowDistance()
{
    // -1 marks an unknown distance. It is assigned as a literal, so the exact comparison holds.
    // While the field has the focus it is left empty for typing; otherwise it shows the word.
    if (m_v.distance != -1)
        SetField(kDistance, NXFormatString("%.2f", m_v.distance));
    else if (m_focusField == kDistance)
        SetField(kDistance, "");
    else
        SetField(kDistance, UndefinedText());
}

void CSkyObjectEditorDialog::ShowFields()
{
    // Raised before the fields are written and lowered at the end. It is a counter, so refreshes
    // can nest, but a return between the two lines would leave it raised.
    ++m_updating;
    // The pieces are worked out anew from ra and dec, so pieces that were read but not yet turned
    // into radians by ValidateFields are overwritten here.
    m_v.SplitPosition();
    ShowMenuChoice(kEquinoxPlace, m_v.equinox);
    SetField(kRaHours, NXFormatString(" %02d", m_v.raHours));
    SetField(kRaMinutes, NXFormatString("%02d", m_v.raMinutes));
    SetField(kRaSeconds, NXFormatString("%.2f", m_v.raSeconds));
    SetField(kSign, m_v.negative ? "-" : "+");
    SetField(kDecDegrees, NXFormatString("%02d", std::abs(int(m_v.decDegrees))));
    SetField(kDecMinutes, NXFormatString("%02d", std::abs(int(m_v.decMinutes))));
    SetField(kDecSeconds, NXFormatString("%.1f", m_v.decSeconds));
    SetField(kMagnitude, NXFormatString("%.2f", m_v.magnitude));
    if (m_kind == SkyObjectKind::Star) {
        ShowSpectrum();
        SetField(kMotionRa, NXFormatString("%.2f", m_v.properMotionRa));
        SetField(kMotionDec, NXFormatString("%.2f", m_v.properMotionDec));
        // The width of 4 makes room for the minus: -25 shows as -025, 25 as 025. Zero also falls
        // under the first format and shows as 0000.
        SetField(kVelocity, NXFormatString(m_v.radialVelocity < 1 ? "%04d" : "%03d", m_v.radialVelocity));
        SetField(kColourUB, NXFormatString("%.2f", m_v.colourUB));
        SetField(kColourBV, NXFormatString("%.2f", m_v.colourBV));
    } else {
        ShowType();
        // The format changes once ValidateFields has run to its end: a size of 7 shows first as \"
        // 7.0\" and later as \"7.00\", a position angle of 7 first as \" 7\" and later as \"007\".
        SetField(kLargest, NXFormatString(m_checkedOnce ? "%.2f" : "%4.1f", m_v.largest));
        SetField(kSmallest, NXFormatString(m_checkedOnce ? "%.2f" : "%4.1f", m_v.smallest));
        SetField(kPositionAngle, NXFormatString(m_checkedOnce ? "%03d" : "%2d", m_v.positionAngle));
    }
    ShowDistance();
    --m_updating;
}

// Numbers go into m_v unchecked, and ra and dec still hold the former position afterwards;
// ValidateFields has to follow before either is relied on.
void CSkyObjectEditorDialog::ReadFields(CDataExchange* pDX)
{
    ReadNumber(pDX, kRaHours, m_v.raHours);
    ReadNumber(pDX, kRaMinutes, m_v.raMinutes);
    ReadNumber(pDX, kRaSeconds, m_v.raSeconds);
    ReadNumber(pDX, kDecDegrees, m_v.decDegrees);
    ReadNumber(pDX, kDecMinutes, m_v.decMinutes);
    ReadNumber(pDX, kDecSeconds, m_v.decSeconds);
    ReadNumber(pDX, kMagnitude, m_v.magnitude);
    if (m_kind == SkyObjectKind::Star) {
        ReadNumber(pDX, kMotionRa, m_v.properMotionRa);
        ReadNumber(pDX, kMotionDec, m_v.properMotionDec);
        ReadNumber(pDX, kVelocity, m_v.radialVelocity);
        ReadNumber(pDX, kColourUB, m_v.colourUB);
        ReadNumber(pDX, kColourBV, m_v.colourBV);
    } else {
        ReadNumber(pDX, kLargest, m_v.largest);
        ReadNumber(pDX, kSmallest, m_v.smallest);
        ReadNumber(pDX, kPositionAngle, m_v.positionAngle);
    }
    // The distance may say that it is undefined; it is read when it is checked.
    m_distanceText = FieldText(kDistance);
}

void CSkyObjectEditorDialog::ValidateFields(CDataExchange* pDX)
{
    const bool star = m_kind == SkyObjectKind::Star;
    CheckInt(pDX, m_v.raHours, 0, 23, kRaHours);
    CheckInt(pDX, m_v.raMinutes, 0, 59, kRaMinutes);
    // The test is written as a negated range so that a NaN fails too. 60 itself is refused, and
    // the message names 59.99, the largest value two decimals can show.
    if (!(m_v.raSeconds >= 0 && m_v.raSeconds < 60)) {
        ShowRealRangeMessage(0, 59.99);
        FailAt(pDX, kRaSeconds);
    }
    // Twelve hours are pi radians: 6 h 30 m is 6.5 * pi / 12, about 1.7017. The 60.0 matters,
    // since dividing the integer minutes by 60 would drop them.
    m_v.ra = (m_v.raHours + m_v.raMinutes / 60.0 + m_v.raSeconds / 3600) * kPiRounded / 12;
    CheckInt(pDX, m_v.decMinutes, 0, 59, kDecMinutes);
    if (!(m_v.decSeconds >= 0 && m_v.decSeconds < 60)) {
        ShowRealRangeMessage(0, 59.99);
        FailAt(pDX, kDecSeconds);
    }
    // The sign is applied after the pieces are added up, so the minutes and seconds count away
    // from zero: minus, 0 degrees and 30 minutes give -0.5 degrees.
    m_v.dec = (m_v.decDegrees + m_v.decMinutes / 60.0 + m_v.decSeconds / 3600) * kPiRounded / 180;
    if (m_v.negative)
        m_v.dec = -m_v.dec;
    // The degrees have no check of their own; the whole angle is tested, so that 90 degrees pass
    // no further minutes: 90 degrees 1 minute is refused.
    if (!(std::fabs(m_v.dec) <= kHalfPiRounded)) {
        ShowIntRangeMessage(-90, 90);
        FailAt(pDX, kDecDegrees);
    }
    CheckReal(pDX, m_v.magnitude, -2, 20, kMagnitude);
    if (star) {
        CheckReal(pDX, m_v.properMotionRa, -10000, 10000, kMotionRa);
        CheckReal(pDX, m_v.properMotionDec, -10000, 10000, kMotionDec);
        CheckInt(pDX, m_v.radialVelocity, -500, 500, kVelocity);
        CheckReal(pDX, m_v.colourUB, -5, 5, kColourUB);
        CheckReal(pDX, m_v.colourBV, -5, 5, kColourBV);
    } else {
        CheckReal(pDX, m_v.largest, 0, 600, kLargest);
        CheckReal(pDX, m_v.smallest, 0, 600, kSmallest);
        // A smaller dimension above the larger one is cut without a message: 5 and 8 become 5 and
        // 5.
        if (m_v.smallest > m_v.largest)
            m_v.smallest = m_v.largest;
        CheckInt(pDX, m_v.positionAngle, 0, 360, kPositionAngle);
    }
    // The word or an empty field means unknown and becomes -1, so the word does not reach the
    // numeric reading below. A typed 0 is refused by the lower limit of 0.01; clearing the field
    // is the way to say unknown.
    if (m_distanceText.empty() || m_distanceText == UndefinedText()) {
        m_v.distance = -1;
    } else {
        DDX_Text(pDX, kDistance, m_v.distance);
        CheckReal(pDX, m_v.distance, 0.01, star ? 1000 : 100, kDistance);
    }
    m_checkedOnce = true;
}

// Returns false for a command that is not one of this dialog's, and for one that belongs to the
// other kind of object.
bool CSkyObjectEditorDialog::HandleCommand(UINT id)
{
    auto in = [id](UINT first, UINT count) { return id >= first && id < first + count; };
    const bool star = m_kind == SkyObjectKind::Star;
    const UINT distance0 = star ? kStarDistance0 : kDeepSkyDistance0;
    if (in(kEquinox0, 3)) {
        m_v.equinox = int(id - kEquinox0);   // the position is not converted
        ShowMenuChoice(kEquinoxPlace, m_v.equinox);
    } else if (in(kMagnitude0, 4)) {
        // The preset's text goes into the field alone; m_v.magnitude follows at the next
        // ReadFields, whereas the spectrum, luminosity and type branches change m_v at once.
        SetField(kMagnitude, MenuItemText(kMagnitudeMenu, int(id - kMagnitude0), 9));
    } else if (in(distance0, 4)) {
        SetField(kDistance, MenuItemText(DistanceMenu(), int(id - distance0), 12));
        CheckFields();
    } else if (star && in(kSpectrum0, 7)) {
        m_v.spectralClass = int(id - kSpectrum0);
        ShowSpectrum();
    } else if (star && in(kLuminosity0, 8)) {
        m_v.luminosity = int(id - kLuminosity0);
        ShowSpectrum();
    } else if (!star && DeepSkyMenuCodeOfCommand(id) >= 0) {
        m_v.typeCode = DeepSkyMenuCodeOfCommand(id);
        ShowType();
    } else {
        return false;
    }
    return true;
}

bool CSkyObjectEditorDialog::HandleFieldMessage(UINT message, int id, LPARAM lParam)
{
    // Up sets plus and down sets minus instead of flipping the sign, so a repeated key changes
    // nothing. This stands before the test for stars because both kinds have a declination.
    if ((message == UM_FIELD_UP || message == UM_FIELD_DOWN) && id == kSign) {
        m_v.negative = message == UM_FIELD_DOWN ? 1 : 0;
        SetField(kSign, m_v.negative ? "-" : "+");
        return true;
    }
    if (message != UM_FIELD_CHOICE || m_kind != SkyObjectKind::Star)
        return false;
    switch (id) {
    case kSpectralClass: m_v.spectralClass = int(lParam); break;
    case kSpectralDigit: m_v.spectralDigit = int(lParam); break;
    case kLuminosity: m_v.luminosity = int(lParam); break;
    default: return false;
    }
    // Reached when one of the three cases has changed m_v; the default case returns before it.
    ShowSpectrum();
    return true;
}

bool CSkyObjectEditorDialog::TextRuleOf(int id, TextRule& rule) const
{
    // The bounds depend on the kind: 11332 is a signed number for a star and has no rule for a
    // deep-sky object. The magnitude, 11304, is signed because it may go down to -2.
    const bool star = m_kind == SkyObjectKind::Star;
    if (id >= 11100 && id <= 11130)
        rule = TextRule::Integer;
    else if (id >= (star ? 11230 : 11200) && id <= 11234)
        rule = TextRule::UnsignedReal;
    else if (id >= 11300 && id <= (star ? 11333 : 11331))
        rule = TextRule::SignedReal;
    else
        return false;
    return true;
}

void CSkyObjectEditorDialog::TrackFieldMenu(UINT menuId, LPARAM point)
{
    // The type menu has two levels, and its mark belongs on an item inside a family, so it is
    // handled here; other menus go to the base class.
    if (menuId != kTypeMenu || m_kind != SkyObjectKind::DeepSky) {
        CUserEditorDialog::TrackFieldMenu(menuId, point);
        return;
    }
    HMENU menu = NXLoadMenu(menuId);
    if (!menu)
        return;
    if (HMENU popup = GetSubMenu(menu, 0)) {
        // The menu is loaded afresh each time, so no earlier mark needs clearing. Code 23 marks
        // item 3 of family 2.
        if (HMENU family = GetSubMenu(popup, m_v.typeCode / 10))
            CheckMenuItem(family, UINT(m_v.typeCode % 10), MF_BYPOSITION | MF_CHECKED);
        // The point packs two 16-bit screen coordinates; the casts to short keep negative ones,
        // which occur on a monitor left of or above the main one.
        TrackPopupMenu(popup, TPM_RIGHTALIGN, short(LOWORD(point)), short(HIWORD(point)), 0, m_hWnd, nullptr);
    }
    DestroyMenu(menu);
}

void CSkyObjectEditorDialog::OnFieldFocus(int id)
{
    // The word is cleared on entry so that a number can be typed at once; m_v.distance stays as it
    // is, and ShowDistance can put the word back later.
    if (id == kDistance && FieldText(kDistance) == UndefinedText())
        SetField(kDistance, "");
}
