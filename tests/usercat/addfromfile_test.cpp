// Tools > Add Object From File: a file of another user merged into the user's own file of
// its kind; new ids, names already there skipped, damaged files refused, and what the
// user is told.
#include "platform/doc_filedialog.h"
#include "platform/msgbox_toall.h"
#include "tests/usercat/usercat_fixture.h"
#include "usercat/addfromfile.h"

#include <gtest/gtest.h>

using namespace usercattest;

namespace {

// Each test writes its source files to a folder of their own under root, apart from userFolder,
// where the merge puts its targets. A source that is itself the target would be silently ignored,
// so the two must not share a place.
class AddFromFile : public CatalogueFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the incoming folder is built under its root.
        CatalogueFixture::SetUp();
        incoming = root / "incoming";
        std::filesystem::create_directories(incoming);
    }
    std::filesystem::path Source(const char* name, const std::vector<uint8_t>& bytes)
    {
        const auto p = incoming / name;
        WriteBytes(p, bytes);
        return p;
    }
    std::filesystem::path incoming;
};

// The index of a kind is not the number in a file's header: stars are index 3 here but 5 in
// File(5, ...), and asteroids are index 0 but 2.
const UserKindInfo& Stars() { return UserKindAt(3); }

}  // namespace

TEST_F(AddFromFile, IntoAMissingFileTheRecordsAreNumberedFromOne)
{
    const UserKindInfo& asteroids = UserKindAt(0);
    // The source ids 900 to 902 must not survive the merge. The last argument of Record marks the
    // contents, so the expected file shows that each record kept its data and changed its id
    // alone.
    const auto source = Source("friend.ctl", File(2, {Record(asteroids, "Vesta", 900, 1), Record(asteroids, "Juno", 901, 2),
                                                      Record(asteroids, "Pallas", 902, 3)}));
    AddUserObjectsFromPath(source.string());
    // The folder did not exist: asked once, then the merge question, then the summary.
    ASSERT_EQ(Boxes().size(), 3u);
    // The whole text is compared, so the space behind each opening quote counts too.
    EXPECT_EQ(Boxes()[1], "Do you want to add new Asteroids?\n\nFrom: \" " + source.string() + "\"\n\nTo: \" " +
                              (userFolder / "user_Asteroids.ctl").string() + "\"");
    EXPECT_EQ(ReadBytes(userFolder / "user_Asteroids.ctl"),
              File(2, {Record(asteroids, "Vesta", 1, 1), Record(asteroids, "Juno", 2, 2), Record(asteroids, "Pallas", 3, 3)}));
    EXPECT_EQ(Boxes()[2], "File: \"" + source.string() + "\" contains 3 Asteroids\n\n3 new Asteroids have been added to\n\nFile: \"" +
                              (userFolder / "user_Asteroids.ctl").string() + "\"");
}

// No answers are queued here, and the expected results rest on what the fixture then replies: the
// merge goes ahead and a name already there is skipped.
TEST_F(AddFromFile, IdsGoOnFromTheLastRecordAndNamesAlreadyThereAreSkipped)
{
    MakeUserFolder();
    WriteBytes(userFolder / "user_Stars.ctl", File(5, {Record(Stars(), "Vega", 3), Record(Stars(), "Deneb", 7)}));
    // The target ends with id 7, so Mira gets 8. Deneb is skipped without using up a number, and
    // the two Algols get 9 and 10.
    const auto source = Source("s.ctl", File(5, {Record(Stars(), "Mira", 1), Record(Stars(), "Deneb", 2),
                                                 Record(Stars(), "Algol", 3), Record(Stars(), "Algol", 4)}));
    AddUserObjectsFromPath(source.string());
    // Two source records of one name are both added: only the file's names are checked.
    EXPECT_EQ(ReadBytes(userFolder / "user_Stars.ctl"),
              File(5, {Record(Stars(), "Vega", 3), Record(Stars(), "Deneb", 7), Record(Stars(), "Mira", 8),
                       Record(Stars(), "Algol", 9), Record(Stars(), "Algol", 10)}));
    // The merge question, one question for Deneb, and the summary.
    ASSERT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(Boxes()[1], "The  Star with name: \"Deneb\"  already exists.\n\nReplace it with the one from the file?");
    EXPECT_NE(Boxes()[2].find("contains 4 Stars\n\n3 new Stars have been added to"), std::string::npos) << Boxes()[2];

    // The same file again adds nothing and says so for every record.
    Boxes().clear();
    const auto before = ReadBytes(userFolder / "user_Stars.ctl");
    AddUserObjectsFromPath(source.string());
    EXPECT_EQ(ReadBytes(userFolder / "user_Stars.ctl"), before);
    // Now all four source records have names in the target, and both Algols ask separately: the
    // merge question, four duplicate questions and the summary make six.
    ASSERT_EQ(Boxes().size(), 6u);
    EXPECT_NE(Boxes()[5].find("No new Stars have been added to"), std::string::npos) << Boxes()[5];
}

// A target cut inside a record: the added records follow its whole records, where a
// reader finds them.
TEST_F(AddFromFile, RecordsAreAddedBehindTheTargetsWholeRecords)
{
    MakeUserFolder();
    std::vector<uint8_t> cut = File(5, {Record(Stars(), "Vega", 3), Record(Stars(), "Deneb", 4)});
    // A star record takes 100 bytes, so taking off 30 leaves Vega whole and 70 bytes of Deneb, the
    // number the summary reports.
    cut.resize(cut.size() - 30);
    WriteBytes(userFolder / "user_Stars.ctl", cut);
    AddUserObjectsFromPath(Source("s.ctl", File(5, {Record(Stars(), "Mira", 1)})).string());
    // Mira gets 4, one after Vega's 3, because the cut Deneb no longer counts. Its 70 bytes must
    // go: a record written behind them would start off the record grid, and a reader would take it
    // apart at the wrong places.
    EXPECT_EQ(ReadBytes(userFolder / "user_Stars.ctl"), File(5, {Record(Stars(), "Vega", 3), Record(Stars(), "Mira", 4)}));
    // The summary says that the broken bytes are gone.
    ASSERT_FALSE(Boxes().empty());
    EXPECT_NE(Boxes().back().find("was incomplete (70 bytes)"), std::string::npos) << Boxes().back();
}

// Names the target holds already: one question each, until the user answers for all.
TEST_F(AddFromFile, ADuplicateIsReplacedOrSkippedAndAnAnswerForAllEndsTheQuestions)
{
    MakeUserFolder();
    const auto target = userFolder / "user_Stars.ctl";
    const std::vector<uint8_t> before =
        File(5, {Record(Stars(), "Vega", 3), Record(Stars(), "Deneb", 7), Record(Stars(), "Mira", 8)});
    // The marks 11 to 14 differ from those in the target, so a replaced record can be told from a
    // kept one. Algol is the one new name and must get id 9 whatever is answered for the others.
    const auto source = Source("s.ctl", File(5, {Record(Stars(), "Deneb", 1, 11), Record(Stars(), "Vega", 2, 12),
                                                 Record(Stars(), "Mira", 3, 13), Record(Stars(), "Algol", 4, 14)}));
    struct Case {
        const char* what;
        std::deque<int> answers;
        // Counts the duplicate questions alone. After "no to all" or "yes to all" for Vega, Mira
        // is settled without a question, which leaves two.
        size_t questions;
        std::vector<uint8_t> after;
    } cases[] = {
        {"yes, then no to all", {IDOK, IDYES, IDNOTOALL}, 2,
         File(5, {Record(Stars(), "Vega", 3), Record(Stars(), "Deneb", 7, 11), Record(Stars(), "Mira", 8),
                  Record(Stars(), "Algol", 9, 14)})},
        {"no, then yes to all", {IDOK, IDNO, IDYESTOALL}, 2,
         File(5, {Record(Stars(), "Vega", 3, 12), Record(Stars(), "Deneb", 7), Record(Stars(), "Mira", 8, 13),
                  Record(Stars(), "Algol", 9, 14)})},
        {"no to all at once", {IDOK, IDNOTOALL}, 1, File(5, {Record(Stars(), "Vega", 3), Record(Stars(), "Deneb", 7),
                                                          Record(Stars(), "Mira", 8), Record(Stars(), "Algol", 9, 14)})},
    };
    for (const Case& c : cases) {
        // The merge before has changed the target, so each case starts again from the same three
        // records.
        WriteBytes(target, before);
        Boxes().clear();
        // The first answer goes to the merge question, the others to the duplicates in source
        // order: Deneb, Vega, Mira.
        Answers() = c.answers;
        AddUserObjectsFromPath(source.string());
        EXPECT_EQ(ReadBytes(target), c.after) << c.what;
        ASSERT_EQ(Boxes().size(), c.questions + 2) << c.what;   // the merge question and the summary
        // Replaced records are not counted as new: with "yes to all" Vega and Mira are both
        // replaced, and the summary still says 1.
        EXPECT_NE(Boxes().back().find("1 new Star have been added to"), std::string::npos) << Boxes().back();
    }
}

TEST_F(AddFromFile, EveryRecordOfTheNameIsReplacedKeepingItsOwnId)
{
    // A catalogue that holds a name twice (written by another copy of the program, or by
    // hand): the file's record replaces both, each keeping its id.
    MakeUserFolder();
    const auto target = userFolder / "user_Stars.ctl";
    WriteBytes(target, File(5, {Record(Stars(), "Vega", 3, 1), Record(Stars(), "Deneb", 7, 2),
                                Record(Stars(), "Vega", 9, 3)}));
    const auto source = Source("s.ctl", File(5, {Record(Stars(), "Vega", 1, 12), Record(Stars(), "Algol", 2, 14)}));
    // IDOK accepts the merge and the single IDYES covers both Vegas in the target. They take mark
    // 12 and keep ids 3 and 9, and Algol follows with 10.
    Answers() = {IDOK, IDYES};
    AddUserObjectsFromPath(source.string());
    EXPECT_EQ(ReadBytes(target), File(5, {Record(Stars(), "Vega", 3, 12), Record(Stars(), "Deneb", 7, 2),
                                          Record(Stars(), "Vega", 9, 12), Record(Stars(), "Algol", 10, 14)}));
}

TEST_F(AddFromFile, AHeaderOnlyFileAddsNothingAndADamagedOneIsRefused)
{
    MakeUserFolder();
    AddUserObjectsFromPath(Source("empty.ctl", File(6, {})).string());
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_NE(Boxes()[1].find("does not contain any Deep sky object\n\nNo new Deep sky objects have been added to"),
              std::string::npos)
        << Boxes()[1];
    // A merge without records still leaves a valid target that holds just the header.
    EXPECT_EQ(ReadBytes(userFolder / "user_DeepSky.ctl"), File(6, {}));

    struct Bad {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> cut = File(5, {Record(Stars(), "Vega", 1)});
    // One missing byte is enough to refuse a source, whereas a target cut inside a record is
    // repaired and used.
    cut.pop_back();
    const Bad bad[] = {{"short.ctl", {5, 0}}, {"kind.ctl", File(9, {})}, {"kind1.ctl", File(1, {})}, {"cut.ctl", cut}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        Boxes().clear();
        const auto source = Source(b.name, b.bytes);
        AddUserObjectsFromPath(source.string());
        // The refusal is the sole box, so the source is checked before the merge question is
        // asked.
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0], "File: \"" + source.string() + "\" has the incorrect format ! ");
    }
    // The cut file has the stars' kind, so this also shows that its refusal came before a target
    // was created.
    EXPECT_FALSE(std::filesystem::exists(userFolder / "user_Stars.ctl"));
}

TEST_F(AddFromFile, NothingIsWrittenWhenTheUserSaysNoOrTheFileIsTheTarget)
{
    MakeUserFolder();
    const auto source = Source("s.ctl", File(5, {Record(Stars(), "Mira", 1)}));
    // Cancels the merge question. No summary follows, and no target file is left behind.
    Answers() = {IDCANCEL};
    AddUserObjectsFromPath(source.string());
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(userFolder / "user_Stars.ctl"));

    // The user's own file chosen as the source: silently nothing.
    Boxes().clear();
    WriteBytes(userFolder / "user_Stars.ctl", File(5, {Record(Stars(), "Vega", 1)}));
    AddUserObjectsFromPath((userFolder / "user_Stars.ctl").string());
    // The same file spelled with a "." in its path: comparing the two paths as plain text would
    // miss it, and Vega would then be met as a duplicate of itself.
    AddUserObjectsFromPath((userFolder / "." / "user_Stars.ctl").string());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(ReadBytes(userFolder / "user_Stars.ctl"), File(5, {Record(Stars(), "Vega", 1)}));
}

// The menu command: the file dialog offers the folder of the file added last time.
TEST_F(AddFromFile, TheFileDialogOpensWhereTheLastFileCameFrom)
{
    MakeUserFolder();
    // Static because the hook below captures nothing and could not reach ordinary locals. They
    // outlive the test, hence the clearing.
    static std::vector<std::string> offered, titles;
    static std::string answer;
    offered.clear();
    titles.clear();
    answer = Source("s.ctl", File(5, {Record(Stars(), "Mira", 1)})).string();
    // Stands in for the dialog: it notes the folder and title it was given, fills in the chosen
    // path and returns as if the user had pressed OK.
    const NXFileDialogHook old = NXSetFileDialogHook([](CFileDialog* d) {
        offered.push_back((LPCSTR)d->m_strInitialDir);
        titles.push_back(d->m_ofn.lpstrTitle ? d->m_ofn.lpstrTitle : "");
        d->m_strPath = answer.c_str();
        return IDOK;
    });
    AddUserObjectsFromFile();
    // The second call shows which folder the first one stored. It picks the same file, so Mira is
    // then a duplicate and the target keeps one record.
    AddUserObjectsFromFile();
    // Put back before the assertions, since a failing ASSERT leaves the test at once and the hook
    // would stay set for later tests.
    NXSetFileDialogHook(old);
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(titles[0], "Add Objects From File To USER_CATALOG");
    // Joining with "" adds a closing separator, which normalising keeps, so the offered folder has
    // to end with one as well.
    EXPECT_EQ(std::filesystem::path(offered[1]).lexically_normal(), (incoming / "").lexically_normal());
    EXPECT_EQ(Setting("UP_DATE_USER_DATA").empty(), false);
    EXPECT_EQ(ReadBytes(userFolder / "user_Stars.ctl"), File(5, {Record(Stars(), "Mira", 1)}));
}
