// The Find dialog: the catalogue it opens on and keeps, searching as the user types, the
// links of a name and the command text OK hands back, the catalogue menu and field
// caption, missing files; the keyword link popup of the hypertext pages; and Information
// > Find in the running program turning the sky to an object of the built indexes.
#include "document/cmdtargets.h"
#include "document/defaultsettings.h"
#include "document/mediapaths.h"
#include "filters/finddialog.h"
#include "filters/findpopup.h"
#include "panels/controls.h"
#include "panels/virtuallist.h"
#include "tests/app/view_fixture.h"
#include "tests/filters/find_files.h"
#include "tests/support/after_init.h"
#include "tests/support/gui_testing.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace findtest;

namespace {

std::function<void(CFindDialog&)>& Script()
{
    static std::function<void(CFindDialog&)> s;
    return s;
}

// One catalogue in the writers' form: names with the objects they stand for. Every object
// gets Information, Look at, Locate on and Lock on, as the index builder files them (in
// that order, so the links must be sorted to read Look at, Lock on, Locate on,
// Information).
struct Catalogue {
    std::vector<KeywordEntry> entries;
    TopicFileWriter topics;
    void Add(const std::string& name, int type, int id, int extraTopics = 0)
    {
        const std::string ref = std::to_string(type) + " " + std::to_string(id);
        const uint32_t info = topics.AddLine("LOAD DIALOG INFO", ref);
        const uint32_t owner = topics.AddLine("SET POSITION OWNER", ref);
        topics.AddLine("SET POSITION TYPE", "2");
        topics.AddLine("SET POSITION VALUE", "0.000000 0.000000 0.000020053761");
        const uint32_t centre = topics.AddLine("SET DIRECTION CENTERON", ref);
        topics.AddLine("SET DIRECTION TYPE", "2");
        KeywordEntry e{name, {topics.AddTopic(3, info, 1), topics.AddTopic(1, centre, 1), topics.AddTopic(0, owner, 3),
                              topics.AddTopic(2, centre, 2)}};
        for (int i = 0; i < extraTopics; ++i)
            e.topics.push_back(topics.AddTopic(4, info, 1));
        entries.push_back(std::move(e));
    }
    void Write(const std::filesystem::path& folder, const std::string& stem, bool withTopics = true)
    {
        std::string why;
        const auto kwd = WriteKeywordIndex(entries, UsesNaturalOrder(stem.c_str()), &why);
        ASSERT_FALSE(kwd.empty()) << why;
        WriteBytes(folder / (stem + ".kwd"), kwd);
        if (withTopics)
            WriteBytes(folder / (stem + ".idx"), topics.Write(nullptr));
    }
};

// A data tree of a few small catalogues: "All" of five names, the BSC5 numbers (natural
// order), an empty photo gallery, the English constellation names without a topic file;
// no index of the planets.
class FindObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = MakeTestFolder("nx_find_");
        ASSERT_FALSE(root.empty());
        const auto index = std::filesystem::path(root) / "INDEX";
        std::filesystem::create_directories(index);
        Catalogue all;
        all.Add("Andromeda Galaxy", 1, 0x150000);
        all.Add("Jupiter", 6, 4, 8);   // 12 topics
        all.Add("Sirius", 2, 11);
        all.Add("Vega (Alpha Lyr)", 2, 7);
        all.Add("Zubenelgenubi", 2, 90);
        all.Write(index, "find_all");
        Catalogue bsc;
        bsc.Add("HR 1000", 2, 3);
        bsc.Add("HR 224", 2, 4);
        bsc.Add("HR 7001 (Vega)", 2, 7);
        bsc.Write(index, "find_stars_BSC5");
        Catalogue().Write(index, "find_photogalery");
        Catalogue english;
        english.Add("Lyre (Lyra)", 5, 51);
        english.Write(index, "find_constellations_english", false);

        std::memcpy(savedFolder, g_ProgramFolder, sizeof savedFolder);
        savedFolder[sizeof savedFolder - 1] = 0;
        std::memcpy(savedCD, g_CDFolder, sizeof savedCD);
        savedCD[sizeof savedCD - 1] = 0;
        const std::string folder = root + "/";
        SetProgramFolder(folder.c_str(), folder.size());
        SetCDFolder(folder.c_str(), folder.size());
        SetAfterInit<CFindDialog>([](CFindDialog* d) { Script()(*d); });
        g_FindCatalogue = g_FindEntry = g_FindLink = 0;
        Boxes().clear();
        NXSetMessageBoxTestHook([](LPCSTR text, LPCSTR, UINT) {
            Boxes().push_back(text ? text : "");
            return IDOK;
        });
    }
    static std::vector<std::string>& Boxes()
    {
        static std::vector<std::string> boxes;
        return boxes;
    }
    void TearDown() override
    {
        SetAfterInit<CFindDialog>(nullptr);
        Script() = nullptr;
        NXSetPopupMenuTestHook(nullptr);
        NXSetMessageBoxTestHook(nullptr);
        SetProgramFolder(savedFolder, std::strlen(savedFolder));
        SetCDFolder(savedCD, std::strlen(savedCD));
        std::filesystem::remove_all(root);
    }
    // Opens the dialog, runs the script inside it; the result and the command text.
    int Run(std::function<void(CFindDialog&)> script, std::string* command = nullptr)
    {
        Script() = std::move(script);
        CFindDialog d(nullptr);
        const int result = int(d.DoModal());
        if (command)
            *command = d.GetCommand();
        return result;
    }
    static std::string Shown(CFindDialog& d, int id)
    {
        char text[256] = "";
        d.GetDlgItemText(id, text, sizeof text);
        return text;
    }
    static void Type(CFindDialog& d, const char* text)
    {
        d.GetDlgItem(1001)->SetWindowText(text);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(1001, EN_CHANGE), 0);
    }
    static std::vector<std::string> Links(CFindDialog& d)
    {
        auto* links = static_cast<CListBox*>(d.GetDlgItem(1839));
        std::vector<std::string> out;
        for (int i = 0; i < links->GetCount(); ++i) {
            CString t;
            links->GetText(i, t);
            out.push_back((LPCSTR)t);
        }
        return out;
    }
    static void Click(CFindDialog& d, int id) { d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    static bool OkEnabled(CFindDialog& d) { return d.GetDlgItem(IDOK)->IsWindowEnabled(); }

    std::string root;
    char savedFolder[512] = {}, savedCD[512] = {};
};

}  // namespace

TEST_F(FindObjects, TypingFindsTheNameAndOkHandsBackTheLinksStatements)
{
    std::string command;
    EXPECT_EQ(Run([](CFindDialog& d) {
        EXPECT_EQ(d.GetIndex().GetCount(), 5);
        EXPECT_EQ(Shown(d, 1001), "Andromeda Galaxy");   // row 0, its links listed
        EXPECT_EQ(Shown(d, 1881), "Show All by Proper names");
        EXPECT_EQ(Links(d).size(), 4u);
        EXPECT_TRUE(OkEnabled(d));
        const struct {
            const char* typed;
            int row;
        } typing[] = {{"s", 2}, {"v", 3}, {"\"VE", 3}, {"jupiter", 1}, {"zz", 4}, {"", 0}, {"~", 4}};
        for (const auto& t : typing) {
            Type(d, t.typed);
            EXPECT_EQ(d.GetResultList()->GetCurSel(), t.row) << t.typed;
            EXPECT_TRUE(Links(d).empty()) << "typing clears the links";
            EXPECT_FALSE(OkEnabled(d));
            EXPECT_EQ(d.GetDefID() & 0xFFFF, 3u) << "List Links is the default";
        }
        Type(d, "veg");
        Click(d, 3);   // List Links: sorted by class, the keyword cut before its '('
        EXPECT_EQ(Links(d), (std::vector<std::string>{"Look at Vega ", "Lock on Vega ", "Locate on Vega ",
                                                      "Information on Vega "}));
        EXPECT_TRUE(OkEnabled(d));
        EXPECT_EQ(d.GetDefID() & 0xFFFF, unsigned(IDOK));
        static_cast<CListBox*>(d.GetDlgItem(1839))->SetCurSel(1);
        Click(d, IDOK);
    }, &command), IDOK);
    EXPECT_EQ(command, "SET DIRECTION CENTERON 2 7;\nSET DIRECTION TYPE 2;");
    EXPECT_EQ(g_FindEntry, 3);
    EXPECT_EQ(g_FindLink, 1);

    // The next opening shows that row and link again; a double click on a link confirms it.
    EXPECT_EQ(Run([](CFindDialog& d) {
        EXPECT_EQ(d.GetResultList()->GetCurSel(), 3);
        EXPECT_EQ(static_cast<CListBox*>(d.GetDlgItem(1839))->GetCurSel(), 1);
        static_cast<CListBox*>(d.GetDlgItem(1839))->SetCurSel(2);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(1839, LBN_DBLCLK), 0);
    }, &command), IDOK);
    EXPECT_EQ(command, "SET POSITION OWNER 2 7;\nSET POSITION TYPE 2;\nSET POSITION VALUE 0.000000 0.000000 0.000020053761;");

    // A name with twelve topics lists nine; nothing selected gives an empty command.
    EXPECT_EQ(Run([](CFindDialog& d) {
        Type(d, "jup");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(1877, CVirtualList::DoubleClicked), 0);
        EXPECT_EQ(Links(d).size(), 9u);
        EXPECT_EQ(Links(d)[0], "Look at Jupiter");
        static_cast<CListBox*>(d.GetDlgItem(1839))->SetCurSel(-1);
        Click(d, IDOK);
    }, &command), IDOK);
    EXPECT_EQ(command, "");
    EXPECT_EQ(g_FindLink, 0);
    // Cancel hands back nothing.
    EXPECT_EQ(Run([](CFindDialog& d) { Click(d, IDCANCEL); }, &command), IDCANCEL);
    EXPECT_EQ(command, "");
}

TEST_F(FindObjects, CataloguesAreChosenFromTheMenuAndKeptAcrossOpenings)
{
    // The catalogue field's menu: the current catalogue checked; the choice reopens the list.
    static UINT checked;
    NXSetPopupMenuTestHook([](HMENU menu, int, int) -> UINT {
        checked = GetMenuState(menu, 33026, MF_BYCOMMAND) & MF_CHECKED;
        return 33221;   // Stars, BSC5 catalog
    });
    g_FindEntry = 2;
    EXPECT_EQ(Run([](CFindDialog& d) {
        EXPECT_EQ(d.GetResultList()->GetCurSel(), 2);
        d.SendMessage(UM_POPUP_MENU, 258, MAKELPARAM(300, 40));
        NXPumpMessages(5);   // the chosen command is posted
        EXPECT_TRUE(checked);
        EXPECT_EQ(g_FindCatalogue, 51);
        EXPECT_EQ(d.GetResultList()->GetCurSel(), 0);
        EXPECT_EQ(Shown(d, 1001), "HR 224") << "natural order: 224 before 1000";
        EXPECT_EQ(Shown(d, 1881), "Show Stars by BSC5 catalog");
        char caption[64] = "";
        d.GetCatalogueField()->GetWindowText(caption, sizeof caption);
        EXPECT_STREQ(caption, "Stars");
        Type(d, "hr 500");
        EXPECT_EQ(d.GetResultList()->GetCurSel(), 1);
        Click(d, IDCANCEL);
    }), IDCANCEL);
    EXPECT_EQ(g_FindCatalogue, 51);

    // A browser asks for the photo gallery: row 0 of an empty catalogue, "Show Photo Gallery".
    g_FindEntry = 2;
    CFindDialog::SetFindCatalogue(9);
    EXPECT_EQ(g_FindEntry, 0);
    EXPECT_EQ(Run([](CFindDialog& d) {
        EXPECT_EQ(d.GetResultList()->GetCount(), 0);
        EXPECT_EQ(Shown(d, 1881), "Show Photo Gallery");
        Type(d, "m");
        Click(d, IDOK);
    }), IDOK);
    g_FindEntry = 1;
    CFindDialog::SetFindCatalogue(9);   // the same catalogue: the row stays
    EXPECT_EQ(g_FindEntry, 1);

    // A catalogue without its topic file lists names without links; OK gives no text.
    CFindDialog::SetFindCatalogue(71);
    std::string command = "?";
    EXPECT_EQ(Run([](CFindDialog& d) {
        EXPECT_EQ(Shown(d, 1001), "Lyre (Lyra)");
        EXPECT_EQ(Shown(d, 1881), "Show Constellations by English");
        EXPECT_TRUE(Links(d).empty());
        // A catalogue without an index leaves the list empty.
        d.SendMessage(WM_COMMAND, 33027, 0);   // Planets
        EXPECT_EQ(d.GetResultList()->GetCount(), 0);
        EXPECT_EQ(Shown(d, 1881), "Show Planets by Proper names");
        Click(d, IDOK);
    }, &command), IDOK);
    EXPECT_EQ(command, "");

    // Opening on a catalogue whose index is missing ends the dialog at once.
    bool ran = false;
    EXPECT_EQ(Run([&](CFindDialog&) { ran = true; }), 0);
    EXPECT_FALSE(ran);
}

TEST_F(FindObjects, AMissingOrDamagedIndexIsSaidOnceAndFindEndsWithoutIt)
{
    const auto index = std::filesystem::path(root) / "INDEX";
    WriteBytes(index / "find_all.kwd", std::vector<uint8_t>(4096, 0x5A));
    bool ran = false;
    EXPECT_EQ(Run([&](CFindDialog&) { ran = true; }), 0);
    EXPECT_FALSE(ran);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "'" + (index / "find_all.kwd").string() + "'\nFile damaged: it is no keyword index");
    EXPECT_EQ(Run([&](CFindDialog&) { ran = true; }), 0);
    EXPECT_EQ(Boxes().size(), 1u) << "said once";
    // A data folder without the index: that file is said to be missing.
    const std::string other = root + "/other/";
    std::filesystem::create_directories(other + "INDEX");
    SetProgramFolder(other.c_str(), other.size());
    SetCDFolder(other.c_str(), other.size());
    EXPECT_EQ(Run([&](CFindDialog&) { ran = true; }), 0);
    EXPECT_FALSE(ran);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1], "'" + other + "INDEX/find_all.kwd'\nCan't open file");
}

TEST_F(FindObjects, ALetterTypedInTheListRestartsTheSearch)
{
    EXPECT_EQ(Run([](CFindDialog& d) {
        d.GetResultList()->SetFocus();
        d.GetResultList()->SendMessage(WM_CHAR, 'z', 1);
        NXPumpMessages(10);
        EXPECT_EQ(Shown(d, 1001), "z");
        EXPECT_EQ(d.GetResultList()->GetCurSel(), 4);
        Click(d, IDCANCEL);
    }), IDCANCEL);
}

// The search field stands out in pale blue; the lists beside it keep their white.
TEST_F(FindObjects, TheSearchFieldIsDrawnOnPaleBlue)
{
    EXPECT_EQ(Run([](CFindDialog& d) {
        Type(d, "");   // no selected text over the background
        NXPumpMessages(10);
        auto share = [](CWnd* w, DWORD colour) {
            int width = 0, height = 0;
            const std::vector<DWORD> px = NXGrabWindow(w->GetSafeHwnd(), &width, &height);
            if (px.empty())
                return 0.0;
            return double(std::count(px.begin(), px.end(), colour)) / double(px.size());
        };
        const DWORD paleBlue = 0xC8C8FF;
        EXPECT_GT(share(d.GetDlgItem(1001), paleBlue), 0.5);
        EXPECT_EQ(share(d.GetDlgItem(1839), paleBlue), 0.0);
        EXPECT_EQ(share(d.GetResultList(), paleBlue), 0.0);
        Click(d, IDCANCEL);
    }), IDCANCEL);
}

// The colour the dialog answers for the search field gives the text cells the field's pale
// blue as well as the brush (an edit fills the cells behind its characters with the
// device context's background colour, the rest with the brush), and leaves other edits
// to the defaults; with a name typed the field shows no white behind its letters.
TEST_F(FindObjects, TheSearchFieldsTextIsOnPaleBlueToo)
{
    EXPECT_EQ(Run([](CFindDialog& d) {
        const COLORREF paleBlue = RGB(200, 200, 255);
        auto answer = [&](HWND edit, COLORREF& back) {
            HDC dc = ::CreateCompatibleDC(nullptr);
            ::SetBkColor(dc, RGB(255, 255, 255));
            const LRESULT brush = d.SendMessage(WM_CTLCOLOREDIT, WPARAM(dc), LPARAM(edit));
            back = ::GetBkColor(dc) & 0xFFFFFF;
            ::DeleteDC(dc);
            return brush;
        };
        COLORREF back = 0;
        const LRESULT brush = answer(d.GetDlgItem(1001)->GetSafeHwnd(), back);
        ASSERT_NE(brush, 0);
        LOGBRUSH lb{};
        ASSERT_NE(::GetObject(HGDIOBJ(brush), sizeof lb, &lb), 0);
        EXPECT_EQ(lb.lbColor & 0xFFFFFF, paleBlue);
        EXPECT_EQ(back, paleBlue);
        // Another window's colours are not the search field's.
        CEdit other;
        ASSERT_TRUE(other.Create(WS_CHILD | ES_AUTOHSCROLL, CRect(0, 0, 50, 20), &d, 4321));
        COLORREF otherBack = 0;
        answer(other.GetSafeHwnd(), otherBack);
        EXPECT_NE(otherBack, paleBlue);
        other.DestroyWindow();

        // On the screen: a typed name, the caret at its end (nothing selected).
        Type(d, "Sirius");
        auto* field = static_cast<CEdit*>(d.GetDlgItem(1001));
        field->SetSel(6, 6);
        NXPumpMessages(10);
        int width = 0, height = 0;
        const std::vector<DWORD> px = NXGrabWindow(field->GetSafeHwnd(), &width, &height);
        ASSERT_FALSE(px.empty());
        const long blue = std::count(px.begin(), px.end(), DWORD(0xC8C8FF));
        EXPECT_EQ(std::count(px.begin(), px.end(), DWORD(0xFFFFFF)), 0);
        EXPECT_GT(blue, long(px.size() / 2));
        EXPECT_GT(long(px.size()) - blue, 20) << "no letters drawn";
        Click(d, IDCANCEL);
    }), IDCANCEL);
}

TEST_F(FindObjects, AKeywordLinkOffersTheTopicsOfItsEntry)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "page", WS_POPUP, CRect(10, 10, 200, 200), nullptr, 0));
    static std::vector<std::string> shown;
    static POINT at;
    NXSetPopupMenuTestHook([](HMENU menu, int x, int y) -> UINT {
        shown.clear();
        char text[128];
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            GetMenuString(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
            shown.push_back(text);
        }
        at = {x, y};
        return 0;
    });
    KeywordLinkPopup popup(&owner, -1, "");
    char link[] = "find_all:Sirius";
    EXPECT_EQ(popup.TrackMenu(link, POINT{5, 6}), 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"Look at Sirius", "Lock on Sirius", "Locate on Sirius",
                                               "Information on Sirius"}));
    POINT screen{5, 6};
    ClientToScreen(owner.GetSafeHwnd(), &screen);
    EXPECT_EQ(at.x, screen.x);
    EXPECT_EQ(at.y, screen.y);
    EXPECT_STREQ(popup.GetCommand(KeywordLinkPopup::kFirstId + 1),
                 "SET DIRECTION CENTERON 2 11;\nSET DIRECTION TYPE 2;");
    EXPECT_EQ(popup.GetCommand(KeywordLinkPopup::kFirstId + 4), nullptr);
    EXPECT_EQ(popup.GetCommand(0), nullptr);
    // A keyword not in the index shows the entry that sorts after it.
    char missing[] = "find_all:T";
    EXPECT_EQ(popup.TrackMenu(missing, POINT{0, 0}), 1);
    EXPECT_EQ(shown[0], "Look at T");
    EXPECT_STREQ(popup.GetCommand(KeywordLinkPopup::kFirstId), "SET DIRECTION CENTERON 2 7;");
    // Malformed links and missing files show nothing.
    for (const char* bad : {"find_all", "find_all:", ":Vega", "find_planets:Mars", "find_constellations_english:Lyre",
                            "../find_all:Vega"}) {
        std::string l = bad;
        shown = {"?"};
        EXPECT_EQ(popup.TrackMenu(l.data(), POINT{0, 0}), 0) << bad;
        EXPECT_EQ(shown, std::vector<std::string>{"?"}) << bad;
    }
    owner.DestroyWindow();
}

TEST_F(FindObjects, ADictionaryPageDoesNotOfferItself)
{
    // Two dictionary topics and one to look at: the one that opens the page shown is left out.
    TopicFileWriter w;
    const uint32_t a = w.AddLine("LOAD DIALOG DICTIONARY", "Vega.htm");
    const uint32_t b = w.AddLine("LOAD DIALOG DICTIONARY", "Lyra.htm");
    const uint32_t c = w.AddLine("SET DIRECTION CENTERON", "2 7");
    std::vector<KeywordEntry> entries = {{"Vega", {w.AddTopic(6, a, 1), w.AddTopic(6, b, 1), w.AddTopic(1, c, 1)}}};
    const auto index = std::filesystem::path(root) / "INDEX";
    WriteBytes(index / "find_dictionary.kwd", WriteKeywordIndex(entries, false, nullptr));
    WriteBytes(index / "find_dictionary.idx", w.Write(nullptr));
    static int items;
    NXSetPopupMenuTestHook([](HMENU menu, int, int) -> UINT {
        items = GetMenuItemCount(menu);
        return 0;
    });
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "page", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    KeywordLinkPopup inDictionary(&owner, 0, "  file:///data/MEDIA/AstDict/V/vega.htm ");
    char link[] = "find_dictionary:Vega";
    ASSERT_EQ(inDictionary.TrackMenu(link, POINT{0, 0}), 1);
    EXPECT_EQ(items, 2);
    std::vector<std::string> texts;
    for (const auto& [id, text] : inDictionary.GetMenuTexts())
        texts.push_back(text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Look at Vega", "Dictionary entry Vega"}));
    EXPECT_STREQ(inDictionary.GetCommand(int(inDictionary.GetMenuTexts().rbegin()->first)),
                 "LOAD DIALOG DICTIONARY Lyra.htm;");
    KeywordLinkPopup elsewhere(&owner, -1, "file:///data/MEDIA/AstDict/V/vega.htm");
    char link2[] = "find_dictionary:Vega";
    ASSERT_EQ(elsewhere.TrackMenu(link2, POINT{0, 0}), 1);
    EXPECT_EQ(items, 3);
    owner.DestroyWindow();
}

namespace {
class FindInProgram : public viewtest::DataTreeFixture {
protected:
    // Information > Find: types the text, expects the row it selects, lists that row's links,
    // expects the title of link `link` and confirms it (after `also`, when given, has looked
    // at the dialog).
    void FindAndConfirm(const char* typed, const char* row, int link, const char* title,
                        const std::function<void(CFindDialog&)>& also = nullptr)
    {
        bool ran = false;
        SetAfterInit<CFindDialog>([](CFindDialog* dlg) { Script()(*dlg); });
        Script() = [&](CFindDialog& dlg) {
            ran = true;
            if (also)
                also(dlg);
            dlg.GetDlgItem(1001)->SetWindowText(typed);
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1001, EN_CHANGE), 0);
            char name[64] = "";
            dlg.GetResultList()->GetText(dlg.GetResultList()->GetCurSel(), name);
            EXPECT_STREQ(name, row);
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(3, BN_CLICKED), 0);
            auto* links = static_cast<CListBox*>(dlg.GetDlgItem(1839));
            CString text;
            links->GetText(link, text);
            EXPECT_STREQ((LPCSTR)text, title);
            links->SetCurSel(link);
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        };
        frame->SendMessage(WM_COMMAND, 32914, 0);   // Information > Find
        ASSERT_TRUE(ran);
    }
    void TearDown() override
    {
        SetAfterInit<CFindDialog>(nullptr);
        Script() = nullptr;
        DataTreeFixture::TearDown();
    }
};
}  // namespace

TEST_F(FindInProgram, InformationFindTurnsTheSkyToTheChosenObject)
{
    if (!std::filesystem::exists(std::filesystem::path(NX_BUILD_DIR) / "INDEX" / "find_all.kwd"))
        GTEST_SKIP() << "the data tree is not built";
    DocumentState d;
    d.InitNewDocument();
    StartInDataTree("nx_find_program_", d);
    g_FindCatalogue = g_FindEntry = g_FindLink = 0;
    FindAndConfirm("jupiter", "Jupiter", 1, "Lock on Jupiter", [](CFindDialog& dlg) {
        EXPECT_EQ(dlg.GetToolTip().GetToolCount(), 5) << "a tip for each field, from the program's table";
    });
    int32_t type = 0, index = 0;
    doc->GetCenterOn(type, index, 0);
    EXPECT_EQ(type, OBJ_BODY);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(doc->GetDirectionType(), DirectionType::Locked);

    // The next opening is on Jupiter's links again; Locate on puts the observer beside it.
    bool ran = false;
    Script() = [&](CFindDialog& dlg) {
        ran = true;
        auto* links = static_cast<CListBox*>(dlg.GetDlgItem(1839));
        EXPECT_EQ(links->GetCurSel(), 1);
        links->SetCurSel(2);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    frame->SendMessage(WM_COMMAND, 32914, 0);
    ASSERT_TRUE(ran);
    doc->GetPositionOwner(type, index);
    EXPECT_EQ(type, OBJ_BODY);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(doc->GetPositionType(), PositionType::TrackBody);
    double lon = 1, lat = 1, distance = 0;
    doc->GetPositionValue(lon, lat, distance);
    EXPECT_NEAR(distance * 149597870.7, 4 * 71492, 1000) << "four radii of Jupiter, in km";
}

// A periodic comet's designation with its name, typed into the catalogue of all objects,
// finds the comet there under its name, and its Look at turns the view to it.
TEST_F(FindInProgram, APeriodicCometsDesignationFindsTheComet)
{
    if (!std::filesystem::exists(std::filesystem::path(NX_BUILD_DIR) / "INDEX" / "find_all.kwd"))
        GTEST_SKIP() << "the data tree is not built";
    DocumentState d;
    d.InitNewDocument();
    StartInDataTree("nx_find_comet_", d);
    g_FindCatalogue = g_FindEntry = g_FindLink = 0;
    FindAndConfirm("2P/Encke", "Encke (2P)", 0, "Look at Encke ");
    int32_t type = 0, index = 0;
    doc->GetCenterOn(type, index, 0);
    EXPECT_EQ(type, OBJ_COMET);
}

// With the default settings, "M42" typed into Find and its Look at turn the view to the
// Great Orion Nebula, and the nebula is drawn in the middle of the sky (compared with the
// same view without the deep sky).
TEST_F(FindInProgram, LookAtM42ShowsTheNebulaWithTheDefaultSettings)
{
    const std::filesystem::path build(NX_BUILD_DIR);
    if (!std::filesystem::exists(build / "INDEX" / "find_all.kwd") ||
        !std::filesystem::exists(build / "MEDIA" / "SKYOBJCT" / "IMAGES" / "NONSTELL" / "NGC1976.pic"))
        GTEST_SKIP() << "the data tree is not built";
    DocumentState d;
    const std::vector<uint8_t> defaults = BuiltInDefaultSettings();
    ASSERT_TRUE(d.LoadSettingsBytes(defaults.data(), defaults.size(), "Default.NX3").Ok());
    StartInDataTree("nx_find_m42_", d);
    // Local midnight at the home place early in January 2025, when the nebula stands on
    // the meridian (sidereal time 5.6 h) in a dark sky.
    double lon = 0, lat = 0, distance = 0;
    doc->GetPositionValue(lon, lat, distance);
    const double d0 = 2460676.5 - 2451545.0;
    const double gmst = 18.697374558 + 24.06570982441908 * d0, lst = gmst + lon * 12.0 / M_PI;
    const double days = std::fmod(std::fmod(5.6 - lst, 24.0) + 24.0, 24.0) / 24.06570982441908;
    FillScreenAndSetTime(2460676.5 + days);
    g_FindCatalogue = g_FindEntry = g_FindLink = 0;
    FindAndConfirm("M42", "M 42 (Great Orion Nebula)", 0, "Look at M 42 ");
    int32_t type = 0, index = 0;
    doc->GetCenterOn(type, index, 0);
    EXPECT_EQ(type, OBJ_DEEPSKY);
    doc->Refresh(nullptr, 0, nullptr);
    NXPumpMessages(10);
    int w = 0, h = 0;
    const std::vector<DWORD> with = NXGrabWindow(view->GetSkyWnd()->m_hWnd, &w, &h);
    DisplaySettings off = doc->GetDisplaySettings();
    off.m_deepSkyOn = 0;
    ExecuteString(doc, viewtest::FilterStatement(doc->GetDisplaySettings(), off).c_str());
    doc->Refresh(nullptr, 0, nullptr);
    NXPumpMessages(10);
    const std::vector<DWORD> without = NXGrabWindow(view->GetSkyWnd()->m_hWnd, &w, &h);
    ASSERT_EQ(with.size(), without.size());
    ASSERT_GT(w, 40);
    ASSERT_GT(h, 40);
    // The nebula's picture: pixels within 12 of the middle that the deep sky lit.
    int lit = 0;
    for (int y = h / 2 - 12; y <= h / 2 + 12; ++y)
        for (int x = w / 2 - 12; x <= w / 2 + 12; ++x) {
            const DWORD a = with[size_t(y) * w + x], b = without[size_t(y) * w + x];
            auto level = [](DWORD c) { return int(c & 0xFF) + int((c >> 8) & 0xFF) + int((c >> 16) & 0xFF); };
            lit += level(a) > level(b) + 30;
        }
    EXPECT_GE(lit, 20) << "the nebula is not drawn in the middle of the view";
}

namespace {
std::string g_shownPage;
}  // namespace

// The Dictionary of Astronomy's catalogue lists the dictionary's terms; the link of a term
// opens the dictionary window on its page.
TEST_F(FindInProgram, ADictionaryTermOpensItsPage)
{
    if (!std::filesystem::exists(std::filesystem::path(NX_BUILD_DIR) / "INDEX" / "find_dictionary.kwd"))
        GTEST_SKIP() << "the data tree is not built";
    DocumentState d;
    d.InitNewDocument();
    StartInDataTree("nx_find_dictionary_", d);
    g_FindCatalogue = g_FindEntry = g_FindLink = 0;
    CFindDialog::SetFindCatalogue(8);
    const auto saved = g_CommandServices.showDictionary;
    g_CommandServices.showDictionary = [](const char* file) { g_shownPage = file; };
    g_shownPage.clear();
    int terms = 0;
    const std::filesystem::path dictionary = std::filesystem::path(NX_BUILD_DIR) / "MEDIA" / "ASTDICT";
    for (const auto& e : std::filesystem::recursive_directory_iterator(dictionary))
        terms += e.is_regular_file() && e.path().extension() == ".HTM" && e.path().filename() != "START.HTM";
    ASSERT_GE(terms, 400);
    bool ran = false;
    SetAfterInit<CFindDialog>([](CFindDialog* dlg) { Script()(*dlg); });
    Script() = [&](CFindDialog& dlg) {
        ran = true;
        // Every term of the dictionary, each once.
        EXPECT_EQ(dlg.GetResultList()->GetCount(), terms);
        dlg.GetDlgItem(1001)->SetWindowText("neut");
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1001, EN_CHANGE), 0);
        char name[64] = "";
        dlg.GetResultList()->GetText(dlg.GetResultList()->GetCurSel(), name);
        EXPECT_STREQ(name, "Neutron Star");
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(3, BN_CLICKED), 0);
        auto* links = static_cast<CListBox*>(dlg.GetDlgItem(1839));
        ASSERT_EQ(links->GetCount(), 1);
        CString title;
        links->GetText(0, title);
        EXPECT_STREQ((LPCSTR)title, "Dictionary entry Neutron Star");
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    frame->SendMessage(WM_COMMAND, 32914, 0);   // Information > Find
    g_CommandServices.showDictionary = saved;
    ASSERT_TRUE(ran);
    const std::string tail = "/ASTDICT/N/NEUTRON_STAR.HTM";
    ASSERT_GE(g_shownPage.size(), tail.size()) << g_shownPage;
    EXPECT_EQ(g_shownPage.substr(g_shownPage.size() - tail.size()), tail);
    EXPECT_TRUE(std::filesystem::is_regular_file(g_shownPage));
}
