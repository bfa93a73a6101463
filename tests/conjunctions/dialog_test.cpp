// The Conjunctions dialog in the running program: opened from Events > Conjunctions,
// driven by its messages; the search, stop, the list, apply and cancel, reopening, the
// fields, and the printed list.
#include "document/command.h"
#include "document/framelink.h"
#include "events/conjunctions/conjdialog.h"
#include "events/conjunctions/listcolumns.h"
#include "panels/fieldedits.h"
#include "platform/doc_print.h"
#include "tests/support/after_init.h"
#include "tests/support/run_command.h"
#include "tests/app/view_fixture.h"
#include "tests/conjunctions/list_columns.h"
#include "tests/support/this_year.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::function<void(CConjunctionsDialog&)>& Script()
{
    static std::function<void(CConjunctionsDialog&)> s;
    return s;
}

std::vector<std::string>& Boxes()
{
    static std::vector<std::string> b;
    return b;
}

int RecordBox(LPCSTR text, LPCSTR, UINT)
{
    Boxes().push_back(text ? text : "");
    return IDOK;
}

std::string Text(CWnd& d, int id)
{
    char text[128] = "";
    d.GetDlgItemText(id, text, sizeof text);
    return text;
}

bool Enabled(CWnd& d, int id)
{
    CWnd* w = d.GetDlgItem(id);
    return w && w->IsWindowEnabled();
}

void Click(CWnd& d, int id) { d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

void Tick(CWnd& d, int body, bool on)
{
    d.CheckDlgButton(CConjunctionsDialog::kBodyBoxes[body], on ? BST_CHECKED : BST_UNCHECKED);
    Click(d, CConjunctionsDialog::kBodyBoxes[body]);
}

// Typing into a field: its text, its change notification, then leaving it.
void Type(CWnd& d, int id, const char* text, bool leave = true)
{
    d.SetDlgItemText(id, text);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), 0);
    if (leave)
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), 0);
}

std::string Line(CWnd& d, int n)
{
    auto* list = static_cast<CListBox*>(d.GetDlgItem(CConjunctionsDialog::kList));
    CString s;
    if (!list || n >= list->GetCount())
        return "";
    list->GetText(n, s);
    return static_cast<const char*>(s);
}

int Lines(CWnd& d)
{
    auto* list = static_cast<CListBox*>(d.GetDlgItem(CConjunctionsDialog::kList));
    return list ? list->GetCount() : -1;
}

std::string g_pdf;
int AnswerPrintDialog(CPrintDialog* dialog)
{
    dialog->NXSetOutputFile(g_pdf.c_str());
    dialog->NXSetResolution(72);
    return IDOK;
}

// The list's first line in black: its date starts near the date header's text (a J
// reaches a little to the left, the list's margin moves it right), its separation as far
// from the "Separation" header's, to within a blank.
void ExpectTheFirstLineUnderTheHeaders(CConjunctionsDialog& d)
{
    CWnd* date = d.GetDlgItem(1021);
    CWnd* separation = resultlist::HeaderRightOf(&d, date);
    ASSERT_TRUE(separation);
    char title[32] = "";
    separation->GetWindowText(title, sizeof title);
    EXPECT_STREQ(title, "Separation");
    const listcolumns::Columns c = listcolumns::Measure(d, d.GetDlgItem(CConjunctionsDialog::kList), date, separation);
    listcolumns::ExpectUnderTheHeaders(c, "separation");
}

class ConjunctionsDialogTest : public viewtest::DataTreeFixture {
protected:
    void SetUp() override
    {
        DocumentState d;
        d.InitNewDocument();
        StartInDataTree("nx_conj_", d);
        NXSetMessageBoxTestHook(RecordBox);
        Boxes().clear();
        SetAfterInit<CConjunctionsDialog>([](CConjunctionsDialog* dlg) { Script()(*dlg); });
        g_ConjunctionSettings = ConjunctionSettings{};
        g_ConjunctionResults.clear();
        // 1 June 2001, 0h, centred on Mars.
        ExecuteString(doc, "SET DIRECTION CENTERON 6 3;");
        doc->SetTimeValue(2452061, 0.5, 1);
        doc->Refresh(nullptr, 0, nullptr);
    }
    void TearDown() override
    {
        SetAfterInit<CConjunctionsDialog>(nullptr);
        Script() = nullptr;
        DataTreeFixture::TearDown();
    }
    // Events > Conjunctions with the script run inside the dialog; the dialog's answer.
    void Open(std::function<void(CConjunctionsDialog&)> script)
    {
        bool ran = false;
        Script() = [&](CConjunctionsDialog& d) {
            ran = true;
            script(d);
        };
        frame->SendMessage(WM_COMMAND, ID_EVENTS_CONJUNCTIONS, 0);
        EXPECT_TRUE(ran) << "the dialog did not open";
    }
    double DocTime() const { return double(doc->m_jd) + doc->m_dayFraction; }
    void Center(int32_t& type, int32_t& index) const { doc->GetCenterOn(type, index, 0); }
};

}  // namespace

TEST_F(ConjunctionsDialogTest, SearchListsTheGreatConjunctionAndApplyMovesTheSkyUntilCancel)
{
    const double before = DocTime();
    int32_t type0 = 0, index0 = 0;
    Center(type0, index0);
    Open([&](CConjunctionsDialog& d) {
        // The observer stands on the Earth: its box is cleared and cannot be ticked.
        EXPECT_FALSE(Enabled(d, CConjunctionsDialog::kBodyBoxes[2]));
        EXPECT_FALSE(Enabled(d, CConjunctionsDialog::kSearch));
        // The span opens on this year and the three after it.
        EXPECT_EQ(Text(d, CConjunctionsDialog::kStartYear), std::to_string(ThisYear()));
        EXPECT_EQ(Text(d, CConjunctionsDialog::kEndYear), std::to_string(ThisYear() + 3));
        EXPECT_EQ(Text(d, CConjunctionsDialog::kSeparation), " 2.00");
        EXPECT_EQ(Text(d, CConjunctionsDialog::kStartEra), "AD");
        Tick(d, 4, true);
        EXPECT_FALSE(Enabled(d, CConjunctionsDialog::kSearch));
        Tick(d, 5, true);
        EXPECT_TRUE(Enabled(d, CConjunctionsDialog::kSearch));
        Type(d, CConjunctionsDialog::kStartYear, "2019");
        Type(d, CConjunctionsDialog::kEndYear, "2021");
        d.SendMessage(WM_COMMAND, 33067, 0);   // 2.00 degrees
        // Esc in a field and Cancel reach the dialog while the search runs: both wait.
        d.PostMessage(UM_FIELD_ESCAPE, CConjunctionsDialog::kStartYear, 0);
        d.PostMessage(WM_COMMAND, IDCANCEL, 0);
        Click(d, CConjunctionsDialog::kSearch);
        EXPECT_TRUE(d.m_bInModal);
        EXPECT_FALSE(d.IsRunning());
        EXPECT_EQ(Text(d, CConjunctionsDialog::kSearch), "Search");
        ASSERT_EQ(Lines(d), 1);
        EXPECT_EQ(Line(d, 0).substr(0, 22), " Dec  21,  2020AD   18");
        EXPECT_EQ(Line(d, 0).substr(Line(d, 0).size() - 6), " 0.102");
        EXPECT_EQ(Text(d, 1054), "1");
        EXPECT_EQ(Text(d, 1051), "100");
        for (int id : {int(IDOK), int(CConjunctionsDialog::kApply), 2172, int(IDCANCEL)})
            EXPECT_TRUE(Enabled(d, id)) << id;

        // Apply: the document's time (ephemeris time) is the conjunction's, the view on Jupiter.
        Click(d, CConjunctionsDialog::kApply);
        const ConjunctionResult& r = g_ConjunctionResults.at(0);
        EXPECT_NEAR(DocTime(), r.m_day + r.m_fraction + ET_UT(r.m_day, r.m_fraction) / 86400.0, 1e-9);
        int32_t type = 0, index = 0;
        Center(type, index);
        EXPECT_EQ(type, 6);
        EXPECT_EQ(index, 4);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CConjunctionsDialog::kList, LBN_DBLCLK), 0);
        Click(d, IDCANCEL);
    });
    // Cancel after Apply: the time and the centre-on object of the opening are back.
    EXPECT_NEAR(DocTime(), before, 1e-9);
    int32_t type = 0, index = 0;
    Center(type, index);
    EXPECT_EQ(type, type0);
    EXPECT_EQ(index, index0);

    // Reopened: the last settings, results and line; OK keeps the sky at the conjunction.
    Open([&](CConjunctionsDialog& d) {
        EXPECT_EQ(d.IsDlgButtonChecked(CConjunctionsDialog::kBodyBoxes[4]), BST_CHECKED);
        EXPECT_EQ(d.IsDlgButtonChecked(CConjunctionsDialog::kBodyBoxes[5]), BST_CHECKED);
        EXPECT_EQ(Text(d, CConjunctionsDialog::kStartYear), "2019");
        EXPECT_EQ(Text(d, CConjunctionsDialog::kEndYear), "2021");
        ASSERT_EQ(Lines(d), 1);
        EXPECT_EQ(static_cast<CListBox*>(d.GetDlgItem(CConjunctionsDialog::kList))->GetCurSel(), 0);
        EXPECT_TRUE(Enabled(d, IDOK));
        Click(d, IDOK);
    });
    EXPECT_NEAR(DocTime(), 2459205.26, 0.02);
}

TEST_F(ConjunctionsDialogTest, EnterOrTheStopButtonEndsARunningSearchAfterItsStep)
{
    for (const bool byEnter : {true, false}) {
        g_ConjunctionResults.clear();
        Open([&](CConjunctionsDialog& d) {
            Tick(d, 4, true);
            Tick(d, 9, true);   // the Moon: small steps, no prediction
            Type(d, CConjunctionsDialog::kStartYear, "1000");
            Type(d, CConjunctionsDialog::kEndYear, "3000");
            if (byEnter)
                d.PostMessage(WM_KEYDOWN, VK_RETURN, 0);
            else   // the Search button, which reads Stop while the search runs
                d.PostMessage(WM_COMMAND, MAKEWPARAM(CConjunctionsDialog::kSearch, BN_CLICKED), 0);
            Click(d, CConjunctionsDialog::kSearch);
            EXPECT_FALSE(d.IsRunning());
            EXPECT_EQ(Text(d, CConjunctionsDialog::kSearch), "Search");
            EXPECT_LT(d.Progress(), 2);
            EXPECT_TRUE(Enabled(d, IDCANCEL));
            Click(d, IDCANCEL);
        });
    }
}

TEST_F(ConjunctionsDialogTest, FieldsKeepWhatBelongsAndCorrectTheirRanges)
{
    Open([&](CConjunctionsDialog& d) {
        struct Case {
            int id;
            const char* typed;
            const char* shown;
        };
        const Case cases[] = {
            {CConjunctionsDialog::kStartYear, "19x8", "0198"},
            {CConjunctionsDialog::kStartYear, "0", "0001"},
            {CConjunctionsDialog::kSeparation, "1.2.3", " 1.23"},
            {CConjunctionsDialog::kSeparation, "25", "10.00"},
            {CConjunctionsDialog::kSeparation, "0", " 0.01"},
        };
        for (const Case& c : cases) {
            Type(d, c.id, c.typed);
            EXPECT_EQ(Text(d, c.id), c.shown) << c.typed;
        }
        // Filtering alone, before the field is left.
        Type(d, CConjunctionsDialog::kSeparation, "1.2.3", false);
        EXPECT_EQ(Text(d, CConjunctionsDialog::kSeparation), "1.23");

        // Eras from the field keys and the menus; a start after the end is refused.
        d.SendMessage(UM_FIELD_DOWN, CConjunctionsDialog::kStartEra, 0);
        EXPECT_EQ(Text(d, CConjunctionsDialog::kStartEra), "BC");
        d.SendMessage(WM_COMMAND, 33058, 0);
        EXPECT_EQ(Text(d, CConjunctionsDialog::kEndEra), "BC");
        Type(d, CConjunctionsDialog::kStartYear, "10");
        Type(d, CConjunctionsDialog::kEndYear, "20");
        Tick(d, 4, true);
        Tick(d, 5, true);
        Click(d, CConjunctionsDialog::kSearch);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0], "Your \"date from\" is later than your \"date to\".");
        EXPECT_EQ(Lines(d), 0);
        d.SendMessage(WM_COMMAND, 33068, 0);
        EXPECT_EQ(Text(d, CConjunctionsDialog::kSeparation), "5.00");
        EXPECT_EQ(g_ConjunctionSettings.m_separation, 5.0f);
        // Esc in a field closes the dialog as Cancel.
        d.SendMessage(UM_FIELD_ESCAPE, CConjunctionsDialog::kStartYear, 0);
    });
    EXPECT_EQ(g_ConjunctionSettings.m_startEra, 1);
    EXPECT_EQ(g_ConjunctionSettings.m_endYear, 20);
}

TEST_F(ConjunctionsDialogTest, TheListPrintsSixtyLinesAColumnAndTwoColumnsAPage)
{
    // 150 results: 120 on the first page, 30 on the second.
    for (int i = 0; i < 150; ++i)
        g_ConjunctionResults.push_back({2451545 + 30 * i, 0.25, 0.5 + i * 0.01});
    const fs::path dir = fs::path(NX_BUILD_DIR) / "tests" / "conjunctions";
    fs::create_directories(dir);
    g_pdf = (dir / "list.pdf").string();
    fs::remove(g_pdf);
    NXPrintDialogHook old = NXSetPrintDialogHook(AnswerPrintDialog);
    int pages = 0;
    Open([&](CConjunctionsDialog& d) {
        EXPECT_EQ(Lines(d), 150);
        // The line's text; blanks measured in the list's font set the separation under its
        // header.
        EXPECT_EQ(CConjunctionsDialog::FormatLine(g_ConjunctionResults[0]), " Jan  01,  2000AD   18:00   0.500");
        const std::string line = Line(d, 0);
        EXPECT_EQ(line.substr(0, 25), " Jan  01,  2000AD   18:00");
        EXPECT_EQ(line.substr(std::min(line.size(), line.find_first_not_of(' ', 25))), "0.500");
        EXPECT_TRUE(Enabled(d, 2172));
        int body[2] = {3980, 5007};
        pages = d.GetPageCount(body);
        Click(d, 2172);
        Click(d, IDCANCEL);
    });
    NXSetPrintDialogHook(old);
    EXPECT_EQ(pages, 2);
    std::ifstream f(g_pdf, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    int n = 0;
    for (size_t at = 0; (at = data.find("/Type /Page", at)) != std::string::npos; at += 11)
        n += data.compare(at, 12, "/Type /Pages") != 0;
    EXPECT_EQ(n, 2);
    if (RunCommand("command -v pdftoppm").empty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is missing: where the text lands is not checked";
    // Page 1 has text in both columns down to its foot; page 2 only at the top left.
    auto dark = [&](int page, double x0, double y0, double x1, double y1) {
        const std::string prefix = (dir / "list").string();
        RunCommand("pdftoppm -r 40 -gray -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + g_pdf +
                   "' '" + prefix + "' 2>&1");
        std::ifstream img(prefix + "-" + std::to_string(page) + ".pgm", std::ios::binary);
        std::string magic;
        int w = 0, h = 0, maxval = 0;
        if (!(img >> magic >> w >> h >> maxval) || magic != "P5" || w <= 0 || h <= 0 || w > 4000 || h > 4000)
            return -1;
        img.get();
        std::vector<unsigned char> px(size_t(w) * h);
        img.read(reinterpret_cast<char*>(px.data()), std::streamsize(px.size()));
        int count = 0;
        for (int y = int(y0 * h); y < int(y1 * h); ++y)
            for (int x = int(x0 * w); x < int(x1 * w); ++x) count += px[size_t(y) * w + x] < 128;
        return count;
    };
    // The body fills the lower part of the page below the header.
    EXPECT_GT(dark(1, 0.05, 0.85, 0.45, 0.95), 0);
    EXPECT_GT(dark(1, 0.55, 0.85, 0.95, 0.95), 0);
    EXPECT_GT(dark(2, 0.05, 0.15, 0.45, 0.35), 0);
    EXPECT_EQ(dark(2, 0.55, 0.15, 0.95, 0.95), 0);
    EXPECT_EQ(dark(2, 0.05, 0.6, 0.45, 0.95), 0);
}

TEST_F(ConjunctionsDialogTest, TheDateAndTheSeparationStartUnderTheirHeaders)
{
    // Months and years of several widths, separations of one and two digits.
    const ConjunctionResult cases[] = {
        {2459205, 0.26, 0.102},    // Dec 21, 2020
        {2451545, 0.25, 9.876},    // Jan 1, 2000
        {1538432, 0.75, 10.0},     // May, 500 BC
    };
    for (const ConjunctionResult& r : cases) {
        SCOPED_TRACE(CConjunctionsDialog::FormatLine(r));
        g_ConjunctionResults.assign(1, r);
        Open([&](CConjunctionsDialog& d) {
            ExpectTheFirstLineUnderTheHeaders(d);
            Click(d, IDCANCEL);
        });
    }
}

// The lines the search adds as it finds them are written under the headers too.
TEST_F(ConjunctionsDialogTest, LinesAddedByTheSearchStartUnderTheirHeaders)
{
    Open([&](CConjunctionsDialog& d) {
        Tick(d, 4, true);
        Tick(d, 5, true);
        Type(d, CConjunctionsDialog::kStartYear, "2019");
        Type(d, CConjunctionsDialog::kEndYear, "2021");
        Click(d, CConjunctionsDialog::kSearch);
        EXPECT_EQ(Lines(d), 1);
        // The search selects its first line, drawn in white on the highlight: measured
        // unselected, in black.
        static_cast<CListBox*>(d.GetDlgItem(CConjunctionsDialog::kList))->SetCurSel(-1);
        ExpectTheFirstLineUnderTheHeaders(d);
        Click(d, IDCANCEL);
    });
}

TEST_F(ConjunctionsDialogTest, TheSearchSeesTheSkyFromTheDocumentsPlaceOnTheEarth)
{
    // The observer handed to the library is the document's own place on the turning
    // Earth: the same offset from the Earth's centre at the document's time and, half a
    // sidereal day later, turned half way round the axis.
    ConjunctionSearchCopy copy;
    int own = -1;
    CConjunctionsDialog::DeriveObserver(*doc, copy, &own);
    EXPECT_EQ(own, 2);
    EXPECT_EQ(copy.m_ownerCode, 0);
    EXPECT_EQ(copy.m_ownerNumber, 3);
    ASSERT_EQ(copy.m_observerInBodyFrame, 1);
    double toEcliptic[9], expected[3];
    EquatorToEcliptical(84381.406 / 3600.0 * 3.14159265358979323846 / 180.0, toEcliptic);
    mprod(toEcliptic, doc->m_relativeState, expected, 3, 3, 1);
    EXPECT_NEAR(vmod(expected, 3), 6371.0 / 1.495978707e8, 2e-7);   // on the surface
    // The library's offset: the observer less the Earth's centre.
    auto offset = [&](double jd, double out[3]) {
        const int16_t none[11] = {};
        const double zero[3] = {0, 0, 0};
        ConjunctionObserver centre, place;
        ConjunctionCoords c[11];
        ASSERT_EQ(GetConjunctionPlanetCoords(3, 0, 0, none, zero, jd, &centre, c), 1);
        ASSERT_EQ(GetConjunctionPlanetCoords(3, 0, 1, none, copy.m_observerVector, jd, &place, c), 1);
        for (int i = 0; i < 3; ++i) out[i] = place.position[i] - centre.position[i];
    };
    double now[3], later[3];
    offset(DocTime(), now);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(now[i], expected[i], 1e-9) << i;   // 150 m
    offset(DocTime() + 0.4986, later);
    // The equator's plane in ecliptic coordinates: the component along the pole is kept,
    // the rest points the other way.
    double pole[3];
    const double z[3] = {0, 0, 1};
    mprod(toEcliptic, z, pole, 3, 3, 1);
    const double alongNow = svprod(now, pole, 3), alongLater = svprod(later, pole, 3);
    EXPECT_NEAR(alongLater, alongNow, 1e-8);
    double a[3], b[3];
    for (int i = 0; i < 3; ++i) {
        a[i] = now[i] - alongNow * pole[i];
        b[i] = later[i] - alongLater * pole[i];
    }
    EXPECT_LT(svprod(a, b, 3), -0.99 * vmod(a, 3) * vmod(b, 3));
}
