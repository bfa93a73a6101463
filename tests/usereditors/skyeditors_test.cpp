// The star and deep-sky editors driven as the user drives them: the position split into
// its fields and put together again, every range refused with its message, the spectral
// and luminosity fields, the undefined distance, the deep-sky types and dimensions.
#include "tests/usereditors/editor_fixture.h"
#include "platform/gui_internal.h"

#include <QLineEdit>

#include <cmath>
#include <cstring>

using namespace editortest;

namespace {

// Each test fills a record with Star() or DeepSky() and gives it to Run with a lambda that acts on
// the open dialog. It then checks the return code, the message texts gathered in Boxes() and the
// fields of the record. Records hold angles in radians, while the dialogs show hours, degrees and
// milliarcseconds, so the helpers below convert between the two. Boxes() outlives a single dialog,
// so the table-driven loops clear it before each run.
constexpr double kPi = 3.14159265358979;
// Degrees per radian times 3600 arcseconds times 1000, about 2.06e8. A motion of 100 mas is thus
// stored as roughly 4.85e-7 radians.
constexpr double kMasPerRadian = 57.29577951308238 * 3600 * 1000;

// Twelve hours make pi radians: 5h 35m 17.3s is 5.58814 hours, or about 1.46297 radians.
double Ra(int h, int m, double s) { return (h + m / 60.0 + s / 3600) * kPi / 12; }
// Takes the parts without a sign, and a southern declination is negated outside. Dec(-5, 23, 28)
// would add the minutes and seconds towards zero and give -4.61 degrees instead of -5.39.
double Dec(int d, int m, double s) { return (d + m / 60.0 + s / 3600) * kPi / 180; }

UserStarRecord Star()
{
    // Zeroed first so that the bytes after the name's terminator are defined; the whole-record
    // memcmp calls below compare them too.
    UserStarRecord r{};
    std::strcpy(r.m_name, "Teststar");
    r.m_id = 99;
    // An index, not a year: 2 is shown as J2000.0, and the 0 of DeepSky() as 1950.0.
    r.m_equinox = 2;
    r.m_luminosityClass = 5;   // V
    r.m_spectralClass = 52;    // G2
    r.m_radialVelocity = -12;
    r.m_magnitude = 4.5;
    r.m_properMotionRa = 100 / kMasPerRadian;
    r.m_properMotionDec = -50 / kMasPerRadian;
    r.m_colourUB = 0.1;
    r.m_colourBV = 0.65;
    r.m_ra = Ra(5, 35, 17.3);
    r.m_dec = -Dec(5, 23, 28);
    r.m_distanceLy = 544;
    return r;
}

UserDeepSkyRecord DeepSky()
{
    UserDeepSkyRecord r{};
    std::strcpy(r.m_name, "Test nebula");
    r.m_id = 7;
    r.m_equinox = 0;
    r.m_subtype = 40;   // bright nebula
    r.m_positionAngle = 45;
    r.m_magnitude = 4;
    r.m_largestDimension = 85;
    r.m_smallestDimension = 60;
    r.m_distance = 0.4;
    r.m_ra = Ra(5, 35, 17.3);
    r.m_dec = -Dec(5, 23, 28);
    return r;
}

// Whether a field shows its whole text: from its start nothing is cut at the right edge,
// and from its end nothing at the left.
bool ShowsWhole(CUserEditorDialog& d, int id)
{
    CWnd* field = d.GetDlgItem(id);
    NXWindowHandle* w = field ? NXWin(field->GetSafeHwnd()) : nullptr;
    auto* edit = w ? qobject_cast<QLineEdit*>(w->widget) : nullptr;
    // A missing control, one without a widget and one that is not a line edit all count as not
    // showing the text.
    if (!edit)
        return false;
    const int length = int(edit->text().size()), y = edit->height() / 2;
    edit->setCursorPosition(0);
    // The last pixel column must map to the position after the final character, 9 for "Undefined".
    // A smaller position means that characters lie beyond the right edge.
    const bool endShows = edit->cursorPositionAt(QPoint(edit->width() - 1, y)) == length;
    edit->setCursorPosition(length);
    const bool startShows = edit->cursorPositionAt(QPoint(0, y)) == 0;
    return endShows && startShows;
}

}  // namespace

class SkyEditors : public EditorTest {};

TEST_F(SkyEditors, TheStarIsShownAndOkWritesItBackInItsUnits)
{
    UserStarRecord r = Star();
    const UserStarRecord before = r;
    EXPECT_EQ(Run<CUserStarDialog>(r, [](CUserEditorDialog& d) {
        // The texts are compared with their padding: the right ascension hour has a leading space,
        // the luminosity class is filled to three characters, and the velocity -12 keeps three
        // digits after its sign.
        const struct {
            int id;
            const char* shown;
        } fields[] = {{1008, "Teststar"}, {11033, " 05"},    {11030, "35"},    {11232, "17.30"},  {11433, "-"},
                      {11031, "05"},      {11032, "23"},     {11233, "28.0"},  {11304, "4.50"},   {11430, "G"},
                      {11431, "2"},       {11432, "V  "},    {11332, "100.00"}, {11333, "-50.00"}, {11234, "544.00"},
                      {11130, "-012"},    {11330, "0.10"},   {11331, "0.65"}};
        for (const auto& f : fields)
            EXPECT_EQ(Shown(d, f.id), f.shown) << f.id;
        EXPECT_EQ(DropText(d, 271), "J2000.0");
        Ok(d);
    }), IDOK);
    EXPECT_TRUE(Boxes().empty());
    // 1e-9 radians is about 0.0002 arcseconds, far below one step of the seconds field (0.01s is
    // 7.3e-7 radians), so a last digit that is off by one fails.
    EXPECT_NEAR(+r.m_ra, before.m_ra, 1e-9);
    EXPECT_NEAR(+r.m_dec, before.m_dec, 1e-9);
    EXPECT_NEAR(r.m_properMotionRa * kMasPerRadian, 100, 1e-9);
    EXPECT_NEAR(r.m_properMotionDec * kMasPerRadian, -50, 1e-9);
    UserStarRecord expected = before;
    // Position and proper motion pass through text and conversion, so they are checked only to a
    // tolerance. Copying them into the expected record lets memcmp demand that everything else, id
    // and name tail included, is unchanged to the byte.
    expected.m_ra = r.m_ra, expected.m_dec = r.m_dec;
    expected.m_properMotionRa = r.m_properMotionRa, expected.m_properMotionDec = r.m_properMotionDec;
    EXPECT_EQ(std::memcmp(&r, &expected, sizeof r), 0);

    // The spectrum by its menu and its digit field, the luminosity by a typed class number,
    // the sign by its key, a long name cut to 15; Cancel writes nothing.
    EXPECT_EQ(Run<CUserStarDialog>(r, [](CUserEditorDialog& d) {
        Command(d, 34106);   // M
        EXPECT_EQ(Shown(d, 11430), "M");
        d.SendMessage(UM_FIELD_CHOICE, 11431, 7);
        d.GetDlgItem(11432)->SendMessage(WM_KEYDOWN, '2', 0);
        NXPumpMessages(10);
        EXPECT_EQ(Shown(d, 11432), "ll ");
        d.SendMessage(UM_FIELD_UP, 11433, 0);
        EXPECT_EQ(Shown(d, 11433), "+");
        Type(d, 1008, "Twenty characters ab");
        Ok(d);
    }), IDOK);
    // The letter gives the tens and the digit the units: M with 7 is 77, as G2 is 52. The unary
    // plus makes a temporary, so EXPECT_EQ does not bind a reference to the record's member.
    EXPECT_EQ(+r.m_spectralClass, 77);
    EXPECT_EQ(+r.m_luminosityClass, 2);
    EXPECT_NEAR(+r.m_dec, Dec(5, 23, 28), 1e-9);
    EXPECT_STREQ(r.m_name, "Twenty characte");
    const UserStarRecord kept = r;
    Run<CUserStarDialog>(r, [](CUserEditorDialog& d) {
        Command(d, 34100);
        Type(d, 11304, "1");
        Cancel(d);
    });
    EXPECT_EQ(std::memcmp(&r, &kept, sizeof r), 0);
}

TEST_F(SkyEditors, EveryStarRangeIsRefusedWithItsMessageAndTheFocusOnTheField)
{
    // The bounds themselves are accepted: 59.99 seconds, -10000 and both 500s pass. The
    // declination limit applies to the whole angle, so 90 00 00.0 passes, while a further 0.1
    // second is refused with the focus on the degrees.
    const struct {
        std::vector<std::pair<int, const char*>> typed;
        const char* message;   // nullptr: accepted
        int focus;
    } cases[] = {
        {{{11033, "24"}}, "Enter a value from 0 to 23", 11033},
        {{{11030, "60"}}, "Enter a value from 0 to 59", 11030},
        {{{11232, "60"}}, "Enter a value from 0.000000 to 59.990000", 11232},
        {{{11232, "59.99"}}, nullptr, 0},
        {{{11032, "60"}}, "Enter a value from 0 to 59", 11032},
        {{{11233, "60.0"}}, "Enter a value from 0.000000 to 59.990000", 11233},
        {{{11031, "90"}, {11032, "00"}, {11233, "0.0"}}, nullptr, 0},
        {{{11031, "90"}, {11032, "00"}, {11233, "0.1"}}, "Enter a value from -90 to 90", 11031},
        {{{11304, "20.1"}}, "Enter a value from -2.000000 to 20.000000", 11304},
        {{{11332, "10001"}}, "Enter a value from -10000.000000 to 10000.000000", 11332},
        {{{11333, "-10000"}}, nullptr, 0},
        {{{11130, "500"}}, nullptr, 0},
        {{{11130, "-500"}}, nullptr, 0},
        {{{11130, "501"}}, "Enter a value from -500 to 500", 11130},
        {{{11330, "5.1"}}, "Enter a value from -5.000000 to 5.000000", 11330},
        {{{11331, "-5.01"}}, "Enter a value from -5.000000 to 5.000000", 11331},
        {{{11234, "0.001"}}, "Enter a value from 0.010000 to 1000.000000", 11234},
        {{{11234, ""}}, nullptr, 0},
    };
    for (const auto& c : cases) {
        UserStarRecord r = Star();
        Boxes().clear();
        int focus = 0;
        Run<CUserStarDialog>(r, [&](CUserEditorDialog& d) {
            for (const auto& [id, text] : c.typed)
                Type(d, id, text);
            Enter(d, c.typed.front().first);
            // Read before Cancel, while the dialog is still open.
            focus = Focus();
            Cancel(d);
        });
        // Labelled by the last pair typed, since the two declination rows at 90 degrees differ
        // only there.
        const std::string what = std::to_string(c.typed.back().first) + " " + c.typed.back().second;
        if (c.message) {
            // Comparing the whole list also fails when the same message appears twice.
            EXPECT_EQ(Boxes(), std::vector<std::string>{c.message}) << what;
            EXPECT_EQ(focus, c.focus) << what;
        } else {
            EXPECT_TRUE(Boxes().empty()) << what;
        }
    }
}

TEST_F(SkyEditors, AnUndefinedDistanceShowsAsSuchUntilTheFieldIsEntered)
{
    UserStarRecord r = Star();
    EXPECT_EQ(Run<CUserStarDialog>(r, [](CUserEditorDialog& d) {
        Command(d, 33144);   // "Undefined"
        EXPECT_EQ(Shown(d, 11234), "Undefined");
        EXPECT_TRUE(ShowsWhole(d, 11234)) << "the word is cut in its field";
        // Entering the field clears the word so that a number can be typed; leaving it empty
        // brings the word back.
        d.GetDlgItem(11234)->SetFocus();
        EXPECT_EQ(Shown(d, 11234), "");
        d.GetDlgItem(11304)->SetFocus();
        EXPECT_EQ(Shown(d, 11234), "Undefined");
        Ok(d);
    }), IDOK);
    EXPECT_TRUE(Boxes().empty());
    // Undefined is stored as -1, outside the accepted range of 0.01 to 1000. The next run opens
    // this record to check that -1 is read back as the word.
    EXPECT_EQ(+r.m_distanceLy, -1);
    EXPECT_EQ(Run<CUserStarDialog>(r, [](CUserEditorDialog& d) {
        EXPECT_EQ(Shown(d, 11234), "Undefined");
        Command(d, 33146);   // 100
        EXPECT_EQ(Shown(d, 11234), "100.00");
        Ok(d);
    }), IDOK);
    EXPECT_EQ(+r.m_distanceLy, 100);
}

TEST_F(SkyEditors, TheDeepSkyObjectKeepsItsTypeDimensionsAndBounds)
{
    UserDeepSkyRecord r = DeepSky();
    r.m_subtype = 1;   // no type of the menu: an open cluster
    EXPECT_EQ(Run<CUserDeepSkyDialog>(r, [](CUserEditorDialog& d) {
        EXPECT_EQ(DropText(d, 291), "Star cluster");
        EXPECT_EQ(Shown(d, 1965), "Open");
        EXPECT_EQ(DropText(d, 271), "1950.0");
        EXPECT_EQ(Shown(d, 11230), "85.00");   // after the check that ran as it opened
        EXPECT_EQ(Shown(d, 11034), "045");
        EXPECT_EQ(Shown(d, 11234), "0.40");
        Type(d, 11230, "10.0");
        Type(d, 11231, "12.0");
        Type(d, 1008, "A deep-sky object with a forty-char name");
        Ok(d);
    }), IDOK);
    EXPECT_TRUE(Boxes().empty());
    // Subtype 1 is shown as Open and comes back as 0, so OK does not preserve a subtype that the
    // menu lacks.
    EXPECT_EQ(+r.m_subtype, 0);
    EXPECT_EQ(+r.m_largestDimension, 10);
    // The smallest dimension was typed as 12 but may not exceed the largest, so it is lowered to
    // 10 without a message.
    EXPECT_EQ(+r.m_smallestDimension, 10);
    // Cut to 35 characters, where the star's name keeps 15.
    EXPECT_STREQ(r.m_name, "A deep-sky object with a forty-char");
    EXPECT_NEAR(+r.m_dec, -Dec(5, 23, 28), 1e-9);

    EXPECT_EQ(Run<CUserDeepSkyDialog>(r, [](CUserEditorDialog& d) {
        Command(d, 33158);   // Quasar
        EXPECT_EQ(DropText(d, 291), "Active source");
        EXPECT_EQ(Shown(d, 1965), "Quasar");
        d.SendMessage(UM_POPUP_MENU, 291, MAKELPARAM(100, 100));
        EXPECT_EQ(PopupItems(), (std::vector<std::string>{"Star cluster", "Galaxy", "Nebula", "Active source"}));
        Command(d, 33280);   // "Undefined"
        Type(d, 11034, "360");
        Ok(d);
    }), IDOK);
    EXPECT_EQ(+r.m_subtype, 70);
    EXPECT_EQ(+r.m_distance, -1);
    // A full turn is stored as 360, not wrapped to 0.
    EXPECT_EQ(+r.m_positionAngle, 360);

    // The distance limit is 100 here against 1000 for a star, so 150 is refused only in this
    // dialog.
    const struct {
        int field;
        const char* typed;
        const char* message;
    } refused[] = {
        {11034, "361", "Enter a value from 0 to 360"},
        {11234, "150", "Enter a value from 0.010000 to 100.000000"},
        {11230, "600.5", "Enter a value from 0.000000 to 600.000000"},
        {11231, "601", "Enter a value from 0.000000 to 600.000000"},
        {11304, "-2.5", "Enter a value from -2.000000 to 20.000000"},
        {11033, "24", "Enter a value from 0 to 23"},
    };
    for (const auto& c : refused) {
        UserDeepSkyRecord kept = DeepSky();
        Boxes().clear();
        int focus = 0;
        Run<CUserDeepSkyDialog>(kept, [&](CUserEditorDialog& d) {
            Type(d, c.field, c.typed);
            Ok(d);
            // The refused OK leaves the dialog open with the focus on the offending field; Cancel
            // then closes it.
            focus = Focus();
            Cancel(d);
        });
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.message}) << c.field;
        EXPECT_EQ(focus, c.field) << c.field;
    }
}
