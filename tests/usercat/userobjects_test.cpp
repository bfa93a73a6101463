// The user-objects dialog opened through Tools > Add User Object in the running program:
// the remembered page, the pages' lists and record texts, type-ahead, delete, the links
// run on the document, and new and edited records through the editor.
#include "document/frameservices.h"
#include "framework/skyutil.h"
#include "objinfo/stars/starinfo.h"
#include "sky/asteroids.h"
#include "sky/comets.h"
#include "sky/sky.h"
#include "sky/stars.h"
#include "sky/spacecraft.h"
#include "platform/doc_filedialog.h"
#include "tests/app/view_fixture.h"
#include "tests/support/after_init.h"
#include "tests/support/gui_testing.h"
#include "tests/usercat/usercat_fixture.h"
#include "usercat/recordunits.h"
#include "usercat/userobjects.h"

#include <gtest/gtest.h>
#include <functional>

using namespace usercattest;

namespace {

constexpr UINT kAddUserObject = 32913;
constexpr int kList = 1877, kSearch = 1907, kNew = 6, kEdit = 8, kDelete = 7, kLinks = 1839;

std::function<void(CUserObjectsDialog&)>& Script()
{
    static std::function<void(CUserObjectsDialog&)> s;
    return s;
}

// The editor stand-in of a test: gets the record the page hands over, answers.
std::function<int(UserCatalogKind, uint8_t*)>& Editor()
{
    static std::function<int(UserCatalogKind, uint8_t*)> e;
    return e;
}

std::string Text(CWnd& w, int id)
{
    char text[256] = {};
    w.GetDlgItemText(id, text, sizeof text);
    return text;
}

std::vector<std::string> Names(CUserCatalogPage& page)
{
    std::vector<std::string> names;
    for (int i = 0; i < page.m_objectList.GetCount(); ++i) {
        CString s;
        page.m_objectList.GetText(i, s);
        names.push_back((LPCSTR)s);
    }
    return names;
}

bool Enabled(CWnd& w, int id) { return w.GetDlgItem(id) && w.GetDlgItem(id)->IsWindowEnabled(); }

void Click(CWnd& w, int id)
{
    w.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(w.GetDlgItem(id)->GetSafeHwnd()));
}

void Select(CUserCatalogPage& page, int row)
{
    page.m_objectList.SetCurSel(row);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(kList, LBN_SELCHANGE), LPARAM(page.m_objectList.GetSafeHwnd()));
}

// A stored record: name, then the kind's fields given as (offset, double) pairs.
std::vector<uint8_t> Stored(const UserKindInfo& kind, const std::string& name, int32_t id,
                            std::initializer_list<std::pair<size_t, double>> doubles = {})
{
    std::vector<uint8_t> r = Record(kind, name, id);
    for (const auto& [at, v] : doubles)
        PutF64(r, at, v);
    return r;
}

class UserObjects : public viewtest::DataTreeFixture {
protected:
    void SetUp() override
    {
        DocumentState d;
        d.InitNewDocument();
        StartInDataTree("nx_userobjects_", d);
        userFolder = base / "Works" / "User_Catalog";
        std::filesystem::create_directories(userFolder);
        WritePrivateProfileString("Nimbolux 3", "WorkDir", (base / "Works").c_str(), "TOLVAR.INI");
        WritePrivateProfileString("Nimbolux 3", "USER", "\\User_Catalog", "TOLVAR.INI");
        NXSetMessageBoxTestHook(ScriptedBox);
        Boxes().clear();
        Answers().clear();
        SetAfterInit<CUserObjectsDialog>([](CUserObjectsDialog* d) { Script()(*d); });
        savedEditor = g_UserCatalogueServices.runUserEditor;
        g_UserCatalogueServices.runUserEditor = [](UserCatalogKind kind, const UserEditorTools&, CWnd*, uint8_t* record) {
            return Editor() ? Editor()(kind, record) : IDCANCEL;
        };
    }
    void TearDown() override
    {
        SetAfterInit<CUserObjectsDialog>(nullptr);
        Script() = nullptr;
        Editor() = nullptr;
        g_UserCatalogueServices.runUserEditor = savedEditor;
        DataTreeFixture::TearDown();
    }
    // Opens the dialog through its menu command and runs the script on the page shown
    // (page -1: the page the dialog opens on). True when the script ran.
    bool Open(int page, std::function<void(CUserObjectsDialog&, CUserCatalogPage&)> script)
    {
        bool ran = false;
        Script() = [&](CUserObjectsDialog& d) {
            if (page >= 0)
                d.m_pSheet->SetActivePage(page);
            auto* p = dynamic_cast<CUserCatalogPage*>(d.m_pSheet->GetActivePage());
            if (p && p->GetSafeHwnd()) {
                ran = true;
                script(d, *p);
            }
            if (d.GetSafeHwnd() && d.m_nModalResult == -1)
                d.EndDialog(IDCANCEL);
        };
        frame->SendMessage(WM_COMMAND, kAddUserObject, 0);
        NXPumpMessages(3);
        return ran;
    }

    std::filesystem::path userFolder;
    int (*savedEditor)(UserCatalogKind, const UserEditorTools&, CWnd*, uint8_t*) = nullptr;
};

}  // namespace

TEST_F(UserObjects, TheDialogOpensOnThePageLastLeftThroughItsButtons)
{
    int shown = -1;
    bool onlyNew = false;
    CRect sheet, window, client;
    std::string title;
    ASSERT_TRUE(Open(-1, [&](CUserObjectsDialog& d, CUserCatalogPage& p) {
                  shown = d.m_pSheet->GetActiveIndex();
                  d.m_pSheet->GetWindowRect(&sheet);
                  d.GetWindowRect(&window);
                  d.GetClientRect(&client);
                  char text[64] = {};
                  d.GetWindowText(text, sizeof text);
                  title = text;
                  onlyNew = Enabled(p, kNew) && Enabled(p, IDCANCEL) && !Enabled(p, kEdit) && !Enabled(p, kDelete) &&
                            !Enabled(p, IDOK) && !Enabled(p, kSearch) && p.m_linkList.GetCount() == 0;
                  d.m_pSheet->SetActivePage(3);
                  Click(*d.m_pSheet->GetActivePage(), IDCANCEL);
              }));
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(onlyNew);
    // The dialog is just large enough for the sheet, and centred on the screen.
    EXPECT_EQ(title, "User's object");
    EXPECT_EQ(client.Width(), sheet.Width());
    EXPECT_EQ(client.Height(), sheet.Height());
    EXPECT_EQ(window.left, (GetSystemMetrics(SM_CXSCREEN) - window.Width()) / 2);
    EXPECT_EQ(window.top, (GetSystemMetrics(SM_CYSCREEN) - window.Height()) / 2);
    EXPECT_EQ(frame->UserObjectsPage(), 3);

    // Reopened on the Stars page; leaving through the dialog's own close box keeps it.
    Open(-1, [&](CUserObjectsDialog& d, CUserCatalogPage& p) {
        shown = d.m_pSheet->GetActiveIndex();
        EXPECT_EQ(p.Kind().kind, UserCatalogKind::Star);
        d.m_pSheet->SetActivePage(1);
        d.SendMessage(WM_CLOSE);
    });
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(frame->UserObjectsPage(), 3);
}

TEST_F(UserObjects, APageListsItsFileSortedAndShowsTheSelectedRecord)
{
    const UserKindInfo& asteroids = UserKindAt(0);
    // Distances in AU; the second record's unit is millions of km.
    std::vector<uint8_t> mid = Stored(asteroids, "Mid", 2, {{48, 2.0}, {56, 0.25}, {64, 0.1}});
    PutI32(mid, 36, 1);
    std::vector<uint8_t> alpha = Stored(asteroids, "Alpha", 3, {{48, 1.25}});
    PutI32(alpha, 36, 2);   // shown in AU
    WriteBytes(userFolder / "user_Asteroids.ctl", File(2, {Stored(asteroids, "Zeta", 1, {{48, 3.5}}), mid, alpha}));
    std::vector<std::string> names, links;
    std::string distance, midDistance, midEccentricity, search;
    bool buttons = false;
    Open(0, [&](CUserObjectsDialog&, CUserCatalogPage& p) {
        names = Names(p);
        buttons = Enabled(p, kEdit) && Enabled(p, kDelete) && Enabled(p, IDOK) && Enabled(p, kSearch);
        for (int i = 0; i < p.m_linkList.GetCount(); ++i) {
            CString s;
            p.m_linkList.GetText(i, s);
            links.push_back((LPCSTR)s);
        }
        distance = Text(p, 1921);
        Select(p, 1);
        midDistance = Text(p, 1921);
        midEccentricity = Text(p, 1925);
        search = Text(p, kSearch);
    });
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Mid", "Zeta"}));
    EXPECT_TRUE(buttons);
    EXPECT_EQ(links, (std::vector<std::string>{"Look at", "Lock at", "Locate on", "Show information", "Show report",
                                               "Show ephemerides"}));
    EXPECT_EQ(distance, "1.25000 " + MenuItemText(278, 2));
    EXPECT_EQ(midDistance, "299.19574 " + MenuItemText(278, 1));
    EXPECT_EQ(midEccentricity, "0.250000");
    EXPECT_EQ(search, "Mid");

    // The spacecraft page offers three links, the stars page four.
    WriteBytes(userFolder / "user_Spacecraft.ctl", File(4, {Record(UserKindAt(2), "Probe", 5)}));
    WriteBytes(userFolder / "user_Stars.ctl", File(5, {Record(UserKindAt(3), "Vega", 1)}));
    int craftLinks = 0, starLinks = 0;
    Open(2, [&](CUserObjectsDialog&, CUserCatalogPage& p) { craftLinks = p.m_linkList.GetCount(); });
    Open(3, [&](CUserObjectsDialog&, CUserCatalogPage& p) { starLinks = p.m_linkList.GetCount(); });
    EXPECT_EQ(craftLinks, 3);
    EXPECT_EQ(starLinks, 4);
}

TEST_F(UserObjects, APageListsNamesLetterCaseAsideWithEqualNamesInFileOrder)
{
    // Windows-1252 letters: \xC9 ("E" acute) is lowered to \xE9, after every ASCII letter.
    const UserKindInfo& stars = UserKindAt(3);
    const std::vector<std::string> inFile = {"beta", "Alpha", "BETA", "\xC9mile", "alpha", "zulu", "Beta", "a", "Zulu"};
    std::vector<std::vector<uint8_t>> records;
    for (size_t i = 0; i < inFile.size(); ++i)
        records.push_back(Record(stars, inFile[i], int32_t(i + 1)));
    WriteBytes(userFolder / "user_Stars.ctl", File(5, records));
    std::vector<std::string> names;
    std::string shown;
    ASSERT_TRUE(Open(3, [&](CUserObjectsDialog&, CUserCatalogPage& p) {
        names = Names(p);
        // A name added later still goes to its place among them.
        Editor() = [](UserCatalogKind, uint8_t* record) {
            std::memset(record, 0, 16);
            std::memcpy(record, "bEta", 4);
            return IDOK;
        };
        Click(p, kNew);
        shown = Names(p).size() == names.size() + 1 ? Names(p)[size_t(p.m_objectList.GetCurSel())] : "";
        names = Names(p);
    }));
    EXPECT_EQ(names, (std::vector<std::string>{"a", "Alpha", "alpha", "beta", "BETA", "Beta", "bEta", "zulu", "Zulu",
                                               "\xC9mile"}));
    EXPECT_EQ(shown, "bEta");
}

TEST_F(UserObjects, TypingInTheListSearchesByTheTypedText)
{
    const UserKindInfo& stars = UserKindAt(3);
    WriteBytes(userFolder / "user_Stars.ctl",
               File(5, {Record(stars, "Vega", 1), Record(stars, "Mira", 2), Record(stars, "Deneb", 3), Record(stars, "Mizar", 4)}));
    std::string selected, search, afterSecond;
    Open(3, [&](CUserObjectsDialog&, CUserCatalogPage& p) {
        p.m_objectList.SetFocus();
        NXTestKeyInput(p.m_objectList.GetSafeHwnd(), 'M', TRUE, "m");
        NXTestKeyInput(p.m_objectList.GetSafeHwnd(), 'M', FALSE, nullptr);
        NXPumpMessages(3);
        selected = Names(p)[size_t(p.m_objectList.GetCurSel())];
        search = Text(p, kSearch);
        // Further typing goes on in the search field.
        p.m_searchEdit.SetWindowText("miz");
        p.SendMessage(WM_COMMAND, MAKEWPARAM(kSearch, EN_CHANGE), LPARAM(p.m_searchEdit.GetSafeHwnd()));
        afterSecond = Names(p)[size_t(p.m_objectList.GetCurSel())];
        // A text no name begins with selects the name it would follow.
        p.m_searchEdit.SetWindowText("Ni");
        p.SendMessage(WM_COMMAND, MAKEWPARAM(kSearch, EN_CHANGE), LPARAM(p.m_searchEdit.GetSafeHwnd()));
        search += "|" + Names(p)[size_t(p.m_objectList.GetCurSel())];
    });
    EXPECT_EQ(selected, "Mira");
    EXPECT_EQ(search, "m|Mizar");
    EXPECT_EQ(afterSecond, "Mizar");
}

TEST_F(UserObjects, DeletingKeepsAnEntrySelectedUntilTheListIsEmpty)
{
    const UserKindInfo& stars = UserKindAt(3);
    WriteBytes(userFolder / "user_Stars.ctl", File(5, {Record(stars, "Altair", 1), Record(stars, "Vega", 2)}));
    std::string afterFirst;
    bool emptyState = false;
    Open(3, [&](CUserObjectsDialog&, CUserCatalogPage& p) {
        Select(p, 1);
        Click(p, kDelete);
        afterFirst = Names(p)[size_t(p.m_objectList.GetCurSel())];
        Answers() = {IDCANCEL};
        Click(p, kDelete);   // asked, not deleted
        Click(p, kDelete);
        emptyState = p.m_objectList.GetCount() == 0 && !Enabled(p, kEdit) && !Enabled(p, kDelete) &&
                     !Enabled(p, IDOK) && !Enabled(p, kSearch) && p.m_linkList.GetCount() == 0;
    });
    ASSERT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(Boxes()[0], "Do you want to delete the Star \"Vega\"?");
    EXPECT_EQ(afterFirst, "Altair");
    EXPECT_TRUE(emptyState);
    EXPECT_EQ(ReadBytes(userFolder / "user_Stars.ctl"), File(5, {}));
}

TEST_F(UserObjects, TheAsteroidShownAsSelectedCannotBeDeleted)
{
    const UserKindInfo& asteroids = UserKindAt(0);
    const int32_t id = HashObjectName("Ceres");
    const auto file = File(2, {Record(asteroids, "Ceres", id)});
    WriteBytes(userFolder / "user_Asteroids.ctl", file);
    doc->m_display.m_selectedAsteroid.SetInt32(int32_t(USER_OBJECT_FLAG | uint32_t(id)));
    doc->m_display.m_showSelectedAsteroid = 1;
    Open(0, [&](CUserObjectsDialog&, CUserCatalogPage& p) { Click(p, kDelete); });
    EXPECT_EQ(Boxes(), std::vector<std::string>{"You can't delete object"});
    EXPECT_EQ(ReadBytes(userFolder / "user_Asteroids.ctl"), file);
}

// OK runs the selected link on the document: the object becomes the selected one and the
// statements move the observer or the view.
TEST_F(UserObjects, LinksRunStatementsWithTheObjectsReference)
{
    const UserKindInfo& asteroids = UserKindAt(0);
    const int32_t id = HashObjectName("Ceres");
    WriteBytes(userFolder / "user_Asteroids.ctl",
               File(2, {Stored(asteroids, "Ceres", id, {{48, 2.77}, {56, 0.08}, {104, 3.3}, {120, 0.12}})}));
    const int32_t ref = int32_t(USER_OBJECT_FLAG | uint32_t(id));
    ASSERT_TRUE(Open(0, [&](CUserObjectsDialog&, CUserCatalogPage& p) {
        p.m_linkList.SetCurSel(2);   // Locate on
        Click(p, IDOK);
    }));
    EXPECT_EQ(doc->m_display.m_selectedAsteroid.AsInt32(), ref);
    EXPECT_EQ(doc->m_display.m_showSelectedAsteroid, 1);
    EXPECT_EQ(doc->m_display.m_asteroidsOn, 1);
    EXPECT_EQ(doc->m_positionOwner[0], 4);
    EXPECT_EQ(doc->m_positionOwner[1], ref);
    EXPECT_EQ(doc->m_positionType, 2);
    // 3000 km in AU, as the statement prints it (twelve decimals).
    EXPECT_NEAR(doc->m_positionValue[2], 3000 / 149597870.66, 1e-12);
    EXPECT_EQ(frame->UserObjectsPage(), 0);

    // A deep-sky object's reference carries its subtype; Look at centres the view on it.
    const UserKindInfo& deep = UserKindAt(4);
    std::vector<uint8_t> nebula = Record(deep, "My nebula", 6);
    PutI32(nebula, 44, 40);
    PutI32(nebula, 40, 2);
    PutF64(nebula, 84, 1.2);
    PutF64(nebula, 92, 0.4);
    WriteBytes(userFolder / "user_DeepSky.ctl", File(6, {nebula}));
    Open(4, [&](CUserObjectsDialog&, CUserCatalogPage& p) {
        p.SendMessage(WM_COMMAND, MAKEWPARAM(kLinks, LBN_DBLCLK), LPARAM(p.m_linkList.GetSafeHwnd()));
    });
    EXPECT_EQ(doc->m_centerOn[0], 1);
    EXPECT_EQ(doc->m_centerOn[1], int32_t(0x80000000u + 40 * 65536 + 6));
    EXPECT_EQ(doc->m_display.m_deepSkyOn, 1);
    EXPECT_EQ(frame->UserObjectsPage(), 4);

    // Enter in the dialog is the page's OK: Look at on the asteroid.
    doc->m_centerOn[0] = 6;
    Open(0, [&](CUserObjectsDialog& d, CUserCatalogPage&) {
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(doc->m_centerOn[0], 4);
    EXPECT_EQ(doc->m_centerOn[1], ref);
}

// Show ephemerides opens the table named after the object, a user comet's or asteroid's
// as a catalogue one's.
TEST_F(UserObjects, ShowEphemeridesNamesTheObjectOfTheTable)
{
    struct Opened {
        int32_t type, id;
        std::string name;
        bool operator==(const Opened&) const = default;
    };
    static std::vector<Opened> opened;
    opened.clear();
    auto* const saved = g_FrameServices.runEphemerides;
    g_FrameServices.runEphemerides = [](CWnd*, int32_t type, int32_t id, const char* name, int) {
        opened.push_back({type, id, name ? name : ""});
    };
    const int32_t swift = HashObjectName("Swift"), ceres = HashObjectName("Ceres");
    WriteBytes(userFolder / "user_Comets.ctl", File(3, {Stored(UserKindAt(1), "Swift", swift, {{56, 1.5}})}));
    WriteBytes(userFolder / "user_Asteroids.ctl",
               File(2, {Stored(UserKindAt(0), "Ceres", ceres, {{48, 2.77}, {56, 0.08}, {104, 3.3}, {120, 0.12}})}));
    for (int page : {1, 0})
        Open(page, [&](CUserObjectsDialog&, CUserCatalogPage& p) {
            p.m_linkList.SetCurSel(5);   // Show ephemerides
            Click(p, IDOK);
        });
    NXPumpMessages(5);
    // Catalogue bodies opened the same way, by their statement.
    for (const char* statement : {"LOAD DIALOG EPHEMER 3 0;", "LOAD DIALOG EPHEMER 4 0;"}) {
        ExecuteString(doc, statement);
        NXPumpMessages(5);
    }
    g_FrameServices.runEphemerides = saved;
    CometDescription comet{};
    AsteroidDescription asteroid{};
    ASSERT_TRUE(GetSky()->GetCometsLayer()->GetDescription(0, &comet));
    ASSERT_TRUE(GetSky()->GetAsteroidsLayer()->GetDescription(0, &asteroid));
    ASSERT_NE(comet.name[0] ? comet.name[0] : comet.designation[0], 0);
    ASSERT_NE(asteroid.name[0], 0);
    const std::vector<Opened> expected = {
        {3, int32_t(USER_OBJECT_FLAG | uint32_t(swift)), "Swift"},
        {4, int32_t(USER_OBJECT_FLAG | uint32_t(ceres)), "Ceres"},
        {3, 0, comet.name[0] ? comet.name : comet.designation},
        {4, 0, asteroid.name},
    };
    ASSERT_EQ(opened.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(opened[i] == expected[i]) << i << ": " << opened[i].type << " " << opened[i].id << " \""
                                              << opened[i].name << "\"";
}

// New and Edit go through the kind's editor; the page converts the record to the file's
// units, keeps the list in step, and asks before it replaces a record of the same name.
TEST_F(UserObjects, NewAndEditedRecordsThroughTheEditor)
{
    std::vector<std::string> editorSaw;
    int turn = 0;
    Editor() = [&](UserCatalogKind kind, uint8_t* r) {
        EXPECT_EQ(kind, UserCatalogKind::Comet);
        editorSaw.push_back(UserRecordName(r, UserKindAt(1)) + "/" + std::to_string(GetF64(r, 56)));
        ++turn;
        if (turn == 1 || turn == 2) {   // New: "Swift", 1.5 AU; then the same name again
            std::memset(r, 0, 16);
            std::memcpy(r, "Swift", 5);
            PutF64(r, 56, turn == 1 ? 1.5 : 2.5);
            return IDOK;
        }
        if (turn == 3) {   // the replace question was cancelled: the values just entered come back
            PutF64(r, 56, 3.5);
            return IDOK;
        }
        return IDCANCEL;
    };
    std::vector<std::string> names;
    std::string shown;
    bool linksFilled = false;
    Answers() = {IDCANCEL, IDOK};   // the replace question: first cancelled, then accepted
    Open(1, [&](CUserObjectsDialog&, CUserCatalogPage& p) {
        Click(p, kNew);
        linksFilled = p.m_linkList.GetCount() == 6 && Enabled(p, kEdit);
        Click(p, kNew);
        names = Names(p);
        shown = Text(p, 1921);
    });
    EXPECT_TRUE(linksFilled);
    EXPECT_EQ(names, std::vector<std::string>{"Swift"});
    ASSERT_EQ(editorSaw.size(), 3u);
    EXPECT_EQ(editorSaw[0], "/0.600000");      // the defaults of a new comet
    EXPECT_EQ(editorSaw[2], "Swift/2.500000"); // back in the editor after Cancel
    EXPECT_EQ(shown, "3.50000 " + MenuItemText(278, 2));
    const UserKindInfo& comets = UserKindAt(1);
    auto bytes = ReadBytes(userFolder / "user_Comets.ctl");
    ASSERT_EQ(bytes.size(), 4u + comets.recordSize);
    EXPECT_EQ(GetI32(bytes.data(), 0), 3);
    EXPECT_EQ(GetI32(bytes.data() + 4, 16), HashObjectName("Swift"));
    EXPECT_EQ(GetF64(bytes.data() + 4, 56), 3.5);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0], "The  Comet with name: \"Swift\"  already exists.\n\nDo you want to replace it?");

    // Edit under a new name keeps the old record and adds a copy.
    turn = 0;
    Editor() = [&](UserCatalogKind, uint8_t* r) {
        if (++turn > 1)
            return IDCANCEL;
        std::memcpy(r, "Tempel", 7);
        return IDOK;
    };
    Open(1, [&](CUserObjectsDialog&, CUserCatalogPage& p) {
        Click(p, kEdit);
        names = Names(p);
        shown = Names(p)[size_t(p.m_objectList.GetCurSel())];
    });
    EXPECT_EQ(names, (std::vector<std::string>{"Swift", "Tempel"}));
    EXPECT_EQ(shown, "Tempel");
    EXPECT_EQ(ReadUserRecordNames((userFolder / "user_Comets.ctl").string(), comets),
              (std::vector<std::string>{"Swift", "Tempel"}));
}

// Tools > Add Object From File in the running program: the chosen file is merged.
TEST_F(UserObjects, TheMenuCommandMergesTheChosenFile)
{
    const UserKindInfo& stars = UserKindAt(3);
    static std::string chosen;
    chosen = (base / "friend.ctl").string();
    WriteBytes(chosen, File(5, {Record(stars, "Mira", 40), Record(stars, "Algol", 41)}));
    WriteBytes(userFolder / "user_Stars.ctl", File(5, {Record(stars, "Vega", 2)}));
    const NXFileDialogHook old = NXSetFileDialogHook([](CFileDialog* d) {
        d->m_strPath = chosen.c_str();
        return IDOK;
    });
    frame->SendMessage(WM_COMMAND, 33170, 0);
    NXSetFileDialogHook(old);
    EXPECT_EQ(ReadBytes(userFolder / "user_Stars.ctl"),
              File(5, {Record(stars, "Vega", 2), Record(stars, "Mira", 3), Record(stars, "Algol", 4)}));
    ASSERT_EQ(Boxes().size(), 2u);   // the question and the summary
}

// A star written into the file behind the stars layer is not in the sky until the stars load
// again: each link says so and does nothing else, the dialog staying for another choice. The view neither turns nor
// locks on a star of nothing, and no window or report opens for one. Once the stars have
// loaded it, each link works; stars not read at all yet (shown off since the start) are read
// as the file is at the link.
TEST_F(UserObjects, TheLinksOfAStarTheLayerHasNotReadWaitForTheStarsToLoadIt)
{
    const UserKindInfo& stars = UserKindAt(3);
    static std::string chosen;
    // Adds one star through Tools > Add Object From File.
    auto addFromFile = [&](const std::vector<uint8_t>& record) {
        chosen = (base / "friend.ctl").string();
        WriteBytes(chosen, File(5, {record}));
        const NXFileDialogHook old = NXSetFileDialogHook([](CFileDialog* d) {
            d->m_strPath = chosen.c_str();
            return IDOK;
        });
        frame->SendMessage(WM_COMMAND, 33170, 0);
        NXSetFileDialogHook(old);
    };
    // The reports the links run, by the name of their object.
    static std::vector<std::string> reports;
    reports.clear();
    const auto savedReport = g_FrameServices.runVisibilityReport;
    g_FrameServices.runVisibilityReport = [](FrameLink*, const ReportObjectRecord& r) { reports.push_back(r.m_name); };
    // Follows a link of the star's page on the star in that row (the names sorted): 0 Look at,
    // 1 Lock on, 2 Show information, 3 Show report. True when the dialog stayed open.
    auto follow = [&](int row, int link) {
        Boxes().clear();
        reports.clear();
        bool stayed = false;
        Open(3, [&](CUserObjectsDialog& d, CUserCatalogPage& p) {
            Select(p, row);
            p.m_linkList.SetCurSel(link);
            Click(p, IDOK);
            stayed = d.GetSafeHwnd() && d.m_nModalResult == -1;
        });
        NXPumpMessages(5);
        return stayed;
    };
    auto window = [&] { return dynamic_cast<CStarInfoDialog*>(frame->ObjectInfoDialog()); };
    // The stars are numbered from one as they come in.
    const int32_t mira = int32_t(USER_OBJECT_FLAG | 1u), algol = int32_t(USER_OBJECT_FLAG | 2u);

    // The stars are off since the start: the layer has read nothing, and reads Mira at the link.
    // Mira: magnitude 3.04 at RA 0.6 rad, Dec -0.05 rad.
    addFromFile(Stored(stars, "Mira", 40, {{36, 3.04}, {76, 0.6}, {84, -0.05}}));
    ASSERT_EQ(ReadUserRecordNames((userFolder / "user_Stars.ctl").string(), stars), std::vector<std::string>{"Mira"});
    EXPECT_FALSE(follow(0, 0));
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(doc->m_centerOn[0], OBJ_STAR);
    EXPECT_EQ(doc->m_centerOn[1], mira);
    EXPECT_NEAR(doc->m_directionLon, 0.6, 0.02);
    EXPECT_NEAR(doc->m_directionLat, -0.05, 0.02);

    // Algol comes into the file behind the layer after the stars were loaded (Mira's link
    // showed them), written there by another copy of the program: the sky does not hold it
    // yet, and no link runs.
    ASSERT_TRUE(GetSky()->GetStarsLayer()->LoadCatalogue());
    {
        std::vector<uint8_t> bytes = ReadBytes(userFolder / "user_Stars.ctl");
        const std::vector<uint8_t> algolRecord = Stored(stars, "Algol", 2, {{36, 2.1}, {76, 0.82}, {84, 0.71}});
        bytes.insert(bytes.end(), algolRecord.begin(), algolRecord.end());
        WriteBytes(userFolder / "user_Stars.ctl", bytes);
    }
    ASSERT_EQ(ReadUserRecordNames((userFolder / "user_Stars.ctl").string(), stars),
              (std::vector<std::string>{"Mira", "Algol"}));
    const char* const names[] = {"Look at", "Lock on", "Show information", "Show report"};
    for (int link = 0; link < 4; ++link) {
        SCOPED_TRACE(names[link]);
        doc->SetCenterOn(OBJ_BODY, 9);
        doc->SetDirectionType(DirectionType::RelativeToFrame);
        const double lon = doc->m_directionLon, lat = doc->m_directionLat;
        EXPECT_TRUE(follow(0, link)) << "the dialog closed";
        EXPECT_EQ(doc->m_centerOn[0], OBJ_BODY) << "the view let go of the Moon";
        EXPECT_EQ(doc->m_centerOn[1], 9);
        EXPECT_EQ(doc->GetDirectionType(), DirectionType::RelativeToFrame) << "the view is locked on nothing";
        EXPECT_EQ(doc->m_directionLon, lon);
        EXPECT_EQ(doc->m_directionLat, lat);
        EXPECT_EQ(window(), nullptr) << "a window opened for a star the sky does not hold";
        EXPECT_TRUE(reports.empty()) << "a report ran for a star the sky does not hold: \"" << (reports.empty() ? "" : reports[0]) << "\"";
        const std::string box = Boxes().empty() ? "" : Boxes()[0];
        EXPECT_EQ(Boxes().size(), 1u);
        EXPECT_NE(box.find("\"Algol\" was added after the stars were loaded"), std::string::npos) << box;
    }

    GetSky()->GetStarsLayer()->LoadUserStars();
    EXPECT_FALSE(follow(0, 0));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(doc->m_centerOn[0], OBJ_STAR);
    EXPECT_EQ(doc->m_centerOn[1], algol);
    EXPECT_NEAR(doc->m_directionLon, 0.82, 0.02);
    EXPECT_NEAR(doc->m_directionLat, 0.71, 0.02);
    doc->SetCenterOn(OBJ_BODY, 9);
    EXPECT_FALSE(follow(0, 1));
    EXPECT_EQ(doc->m_centerOn[0], OBJ_STAR);
    EXPECT_EQ(doc->m_centerOn[1], algol);
    EXPECT_EQ(doc->GetDirectionType(), DirectionType::Locked);
    follow(0, 2);
    CStarInfoDialog* shown = window();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(shown->m_hasRecord);
    EXPECT_EQ(shown->m_info.magnitude, 210);
    EXPECT_DOUBLE_EQ(shown->m_info.ra, 0.82);
    follow(0, 3);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(reports, std::vector<std::string>{"Algol"});
    g_FrameServices.runVisibilityReport = savedReport;
}

namespace {

// A record of the page's kind as another user's program stores it: a new record's
// values, the name, and a place or orbit of its own (variant 0 or 1), in the file's units
// with the id the pages give (the name's hash, or `sequence`).
std::vector<uint8_t> ElsewhereRecord(int page, const std::string& name, int variant, int32_t sequence)
{
    const UserKindInfo& kind = UserKindAt(page);
    std::vector<uint8_t> r(kMaxUserRecordSize);
    FillNewUserRecord(kind.kind, r.data());
    std::memcpy(r.data(), name.data(), std::min(name.size(), kind.nameSize - 1));
    switch (kind.kind) {
    case UserCatalogKind::Asteroid: PutF64(r.data(), 48, variant ? 2.5 : 1.0); break;
    case UserCatalogKind::Comet: PutF64(r.data(), 56, variant ? 1.2 : 0.6); break;
    case UserCatalogKind::Spacecraft:
        PutF64(r.data(), 142, 2415020.5);   // valid from 1900 to 2100
        PutF64(r.data(), 150, 2488069.5);
        PutF64(r.data(), 158, variant ? 3000.0 : 1000.0);
        break;
    default: break;
    }
    const bool hashed = kind.idRule == UserIdRule::NameHash;
    RecordToStoredUnits(kind.kind, r.data(), hashed ? HashObjectName(name.c_str()) : 0);
    if (!hashed)
        SetUserRecordId(r.data(), kind, sequence);
    const double ra = variant ? 0.82 : 2.4, dec = variant ? 0.71 : -0.3;
    if (kind.kind == UserCatalogKind::Star) {
        PutF64(r.data(), 36, 3.0);
        PutF64(r.data(), 76, ra);
        PutF64(r.data(), 84, dec);
    } else if (kind.kind == UserCatalogKind::DeepSky) {
        PutF64(r.data(), 84, ra);
        PutF64(r.data(), 92, dec);
    }
    r.resize(kind.recordSize);
    return r;
}

// What a link of a user object's page did: where the view turned, the window opened and
// the report run, and the boxes shown.
struct LinkAnswer {
    int32_t centreType = -1, centre = 0, directionType = -1;
    double lon = 0, lat = 0;
    std::string object, ra, dec;   // the information window's texts
    std::vector<std::string> reports;
    double reportRa = 0, reportDec = 0;
    std::vector<std::string> boxes;
};

std::vector<ReportObjectRecord>& ReportsRun()
{
    static std::vector<ReportObjectRecord> reports;
    return reports;
}

class UserObjectLinks : public UserObjects {
protected:
    void SetUp() override
    {
        UserObjects::SetUp();
        // A frame has drawn the spacecraft layer: it then holds the settings it places a
        // craft with (before the first such frame it can place none, a matter of the layer).
        doc->m_display.m_spacecraftOn = 1;
        FillScreenAndSetTime(2460000.5);
        NXPumpMessages(10);
        savedReport = g_FrameServices.runVisibilityReport;
        g_FrameServices.runVisibilityReport = [](FrameLink*, const ReportObjectRecord& r) { ReportsRun().push_back(r); };
        // The layers that keep the user's stars and deep-sky objects in memory have read them.
        GetSky()->GetStarsLayer()->LoadCatalogue();
        GetSky()->GetNonStellarsLayer()->LoadCatalogue();
    }
    void TearDown() override
    {
        g_FrameServices.runVisibilityReport = savedReport;
        UserObjects::TearDown();
    }
    // Tools > Add Object From File with a file holding these records of the page's kind.
    void AddFromFile(int page, const std::vector<std::vector<uint8_t>>& records)
    {
        static std::string chosen;
        chosen = (base / "friend.ctl").string();
        WriteBytes(chosen, File(int32_t(UserKindAt(page).kind), records));
        const NXFileDialogHook old = NXSetFileDialogHook([](CFileDialog* d) {
            d->m_strPath = chosen.c_str();
            return IDOK;
        });
        frame->SendMessage(WM_COMMAND, 33170, 0);
        NXSetFileDialogHook(old);
    }
    // Follows the link of that text on the object in that row of the page, from a view
    // turned to the Moon.
    LinkAnswer Follow(int page, int row, const std::string& link)
    {
        LinkAnswer a;
        Boxes().clear();
        ReportsRun().clear();
        doc->SetCenterOn(OBJ_BODY, 9);
        doc->SetDirectionType(DirectionType::RelativeToFrame);
        Open(page, [&](CUserObjectsDialog&, CUserCatalogPage& p) {
            Select(p, row);
            for (int i = 0; i < p.m_linkList.GetCount(); ++i) {
                CString text;
                p.m_linkList.GetText(i, text);
                if (link == (LPCSTR)text)
                    p.m_linkList.SetCurSel(i);
            }
            Click(p, IDOK);
        });
        NXPumpMessages(5);
        a.centreType = doc->m_centerOn[0];
        a.centre = doc->m_centerOn[1];
        a.directionType = doc->GetDirectionType();
        a.lon = doc->m_directionLon;
        a.lat = doc->m_directionLat;
        if (CObjectInfoDialog* w = frame->ObjectInfoDialog()) {
            a.object = Text(*w, 1527);
            a.ra = Text(*w, 1019);
            a.dec = Text(*w, 1020);
            w->DestroyWindow();
            NXPumpMessages(3);
        }
        for (const ReportObjectRecord& r : ReportsRun()) {
            a.reports.push_back(r.m_name);
            a.reportRa = r.m_rightAscension;
            a.reportDec = r.m_declination;
        }
        a.boxes = Boxes();
        return a;
    }
    // Every link of the page on the object in row `row` answers as on its twin in row
    // `twinRow` (the same place or orbit under another name): the view turns or locks on
    // the object itself, and its window and report show its own name and place.
    void ExpectTheLinksAnswerAsOnTheTwin(int page, int row, int twinRow, const std::string& name)
    {
        const UserKindInfo& kind = UserKindAt(page);
        uint8_t record[kMaxUserRecordSize] = {};
        ASSERT_TRUE(FindUserRecord((userFolder / kind.fileName).string(), kind, name, record));
        const int32_t reference = UserObjectReference(kind.kind, record);
        std::vector<std::string> links = {"Look at", "Lock at"};
        if (kind.kind != UserCatalogKind::Spacecraft)
            links.insert(links.end(), {"Show information", "Show report"});
        for (const std::string& link : links) {
            SCOPED_TRACE(link);
            // The object first: a layer's answer kept from before must not stand in for it.
            const LinkAnswer own = Follow(page, row, link), twin = Follow(page, twinRow, link);
            EXPECT_TRUE(own.boxes.empty()) << own.boxes[0];
            if (link == "Look at" || link == "Lock at") {
                ASSERT_EQ(twin.centreType, kind.objectType) << "the view let go of the twin";
                EXPECT_EQ(own.centreType, kind.objectType) << "the view let go of the object";
                EXPECT_EQ(own.centre, reference);
                EXPECT_NEAR(own.lon, twin.lon, 1e-4);
                EXPECT_NEAR(own.lat, twin.lat, 1e-4);
                EXPECT_EQ(own.directionType, link == "Lock at" ? DirectionType::Locked : DirectionType::RelativeToFrame);
            } else if (link == "Show information") {
                EXPECT_NE(own.object.find(":" + name), std::string::npos) << own.object;
                EXPECT_EQ(own.ra, twin.ra);
                EXPECT_EQ(own.dec, twin.dec);
            } else {
                EXPECT_EQ(own.reports, std::vector<std::string>{name});
                EXPECT_NEAR(own.reportRa, twin.reportRa, 1e-9);
                EXPECT_NEAR(own.reportDec, twin.reportDec, 1e-9);
            }
        }
    }
    // What the next start does: the layers read the files afresh.
    void LayersReadTheFilesAgain()
    {
        T_Sky* sky = GetSky();
        sky->GetStarsLayer()->LoadUserStars();
        sky->GetNonStellarsLayer()->LoadUserDeepSky();
        sky->GetSpaceCraftLayer()->CloseUserFile();
        sky->GetSpaceCraftLayer()->ForgetSelection();
        sky->GetAsteroidsLayer()->ForgetSelection();
        sky->GetCometsLayer()->ForgetSelection();
    }

    void (*savedReport)(FrameLink*, const ReportObjectRecord&) = nullptr;
};

}  // namespace

// Tools > Add Object From File with one object of each kind: every link of its page
// answers with the object's own record at once, as it does once the layers read the files
// again, and as on a twin of the same values that the page itself stored. The layers come
// to the import fresh, or holding what they read of the file before it (the spacecraft
// layer keeps the file open).
TEST_F(UserObjectLinks, AnObjectOfEveryKindAddedFromAFileAnswersEachLinkWithItsOwnRecord)
{
    const char* const kinds[] = {"asteroid", "comet", "spacecraft", "star", "deep sky"};
    for (int round = 0; round < 2 * kUserKindCount; ++round) {
        const bool layersHoldTheFile = round >= kUserKindCount;
        const int page = round % kUserKindCount;
        SCOPED_TRACE(std::string(kinds[page]) + (layersHoldTheFile ? ", the layer holding the file" : ""));
        const UserKindInfo& kind = UserKindAt(page);
        WriteBytes(userFolder / kind.fileName, File(int32_t(kind.kind), {ElsewhereRecord(page, "Twin", 1, 1)}));
        LayersReadTheFilesAgain();
        if (layersHoldTheFile) {
            // The twin looked at: its layer reads (and holds) the file as it is before the import.
            ASSERT_EQ(Follow(page, 0, "Look at").centreType, kind.objectType);
        }
        AddFromFile(page, {ElsewhereRecord(page, "Probe", 1, 7)});
        const std::vector<uint8_t> file = ReadBytes(userFolder / kind.fileName);
        ASSERT_EQ(file.size(), 4 + 2 * kind.recordSize);
        const uint8_t* probe = file.data() + 4 + kind.recordSize;
        if (layersHoldTheFile && kind.kind == UserCatalogKind::Spacecraft) {
            // Asked of the sky before the page opens again (the page lets go of the file
            // itself): the layer reads the new craft from the file as the import left it.
            SpacecraftDescription d{};
            EXPECT_EQ(GetSky()->GetSpaceCraftLayer()->GetDescription(UserObjectReference(kind.kind, probe), &d), 1);
            EXPECT_STREQ(d.name, "Probe");
        }
        if (kind.kind == UserCatalogKind::Spacecraft) {
            // The id of a spacecraft is its name's, in both places, as the page gives it.
            EXPECT_EQ(GetI32(probe, 100), HashObjectName("Probe"));
            EXPECT_EQ(GetI32(probe, 230), HashObjectName("Probe"));
        } else {
            EXPECT_EQ(GetI32(probe, kind.idOffset), GetI32(file.data() + 4, kind.idOffset) + 1);
        }
        {
            SCOPED_TRACE("at once");
            ExpectTheLinksAnswerAsOnTheTwin(page, 0, 1, "Probe");
        }
        LayersReadTheFilesAgain();
        {
            SCOPED_TRACE("the files read again");
            ExpectTheLinksAnswerAsOnTheTwin(page, 0, 1, "Probe");
        }
    }
}

// A file's object that replaces one of the same name: the windows, reports and the view
// take the new record at once, as the page shows it, never the one it replaced.
TEST_F(UserObjectLinks, AnObjectReplacedFromAFileAnswersEachLinkWithTheNewRecord)
{
    const char* const kinds[] = {"asteroid", "comet", "spacecraft", "star", "deep sky"};
    for (int page = 0; page < kUserKindCount; ++page) {
        SCOPED_TRACE(kinds[page]);
        const UserKindInfo& kind = UserKindAt(page);
        // Probe at its old place, and a twin at the new one.
        WriteBytes(userFolder / kind.fileName, File(int32_t(kind.kind), {ElsewhereRecord(page, "Probe", 0, 1),
                                                                          ElsewhereRecord(page, "Twin", 1, 2)}));
        LayersReadTheFilesAgain();
        // The old Probe has been looked at, locked on and shown.
        for (const char* link : {"Look at", "Lock at", "Show information", "Show report"})
            Follow(page, 0, link);
        Answers() = {IDOK, IDYES};   // the merge question, then: replace it
        AddFromFile(page, {ElsewhereRecord(page, "Probe", 1, 9)});
        ASSERT_EQ(Boxes().size(), 3u);
        const char* const singular[] = {"Asteroid", "Comet", "Spacecraft", "Star", "Deep sky object"};
        EXPECT_NE(Boxes()[2].find(std::string("1 ") + singular[page] + " replaced."), std::string::npos) << Boxes()[2];
        ExpectTheLinksAnswerAsOnTheTwin(page, 0, 1, "Probe");
    }
}

// A deep-sky object written into the file behind the layer (by another copy of the program)
// is not in the sky until the layer reads the file again: its links say so, as a star's
// do, and show no object of nothing; once read, they show its own record.
TEST_F(UserObjectLinks, TheLinksOfADeepSkyObjectTheLayerHasNotReadSaySo)
{
    const UserKindInfo& deep = UserKindAt(4);
    WriteBytes(userFolder / deep.fileName,
               File(6, {ElsewhereRecord(4, "Twin", 1, 1), ElsewhereRecord(4, "Probe", 1, 2)}));
    for (const char* link : {"Look at", "Lock at", "Show information", "Show report"}) {
        SCOPED_TRACE(link);
        const LinkAnswer a = Follow(4, 0, link);
        EXPECT_EQ(a.centreType, OBJ_BODY) << "the view let go of the Moon";
        EXPECT_EQ(a.directionType, DirectionType::RelativeToFrame) << "the view is locked on nothing";
        EXPECT_EQ(a.object, "") << "a window opened for an object the sky does not hold";
        EXPECT_TRUE(a.reports.empty()) << "a report ran for an object the sky does not hold";
        ASSERT_EQ(a.boxes.size(), 1u);
        EXPECT_NE(a.boxes[0].find("The deep sky object \"Probe\" was added after the deep sky objects were loaded"),
                  std::string::npos)
            << a.boxes[0];
    }
    GetSky()->GetNonStellarsLayer()->LoadUserDeepSky();
    ExpectTheLinksAnswerAsOnTheTwin(4, 0, 1, "Probe");
}

// A spacecraft that an earlier import numbered (its id field 1, its copy still the name's
// hash) is kept by users in their files: the links still find it by its id field.
TEST_F(UserObjectLinks, ASpacecraftNumberedByAnEarlierImportIsStillFoundByItsId)
{
    std::vector<uint8_t> numbered = ElsewhereRecord(2, "Probe", 1, 0);
    PutI32(numbered, 100, 1);
    WriteBytes(userFolder / "user_Spacecraft.ctl", File(4, {numbered, ElsewhereRecord(2, "Twin", 1, 0)}));
    LayersReadTheFilesAgain();
    ExpectTheLinksAnswerAsOnTheTwin(2, 0, 1, "Probe");
    EXPECT_EQ(Follow(2, 0, "Look at").centre, int32_t(USER_OBJECT_FLAG | 1u));
}
