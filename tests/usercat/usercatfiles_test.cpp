// The user catalogue files: where they are, the kind word, appending, replacing and
// deleting records with their ids, damaged files, and the folder made on first use.
#include "framework/skyutil.h"
#include "platform/core_home.h"
#include "sky/usercatalog.h"
#include "tests/support/no_home.h"
#include "tests/usercat/usercat_fixture.h"
#include "usercat/usercatfiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

using namespace usercattest;

namespace {

class UserFiles : public CatalogueFixture {
protected:
    std::string PathOf(const UserKindInfo& kind) { return (userFolder / kind.fileName).string(); }
};

// Marks a prepared record so a test can see that (and how often) it was converted.
const PrepareUserRecord kMarkPrepared = [](uint8_t* r, int32_t) { r[20] += 1; };

}  // namespace

TEST_F(UserFiles, PathsFollowTheSettingsAndADriveLetterStandsForTheHomeFolder)
{
    const UserCatalogPaths stars = GetUserCatalogPaths(2);
    EXPECT_EQ(stars.workDir, work.string());
    EXPECT_EQ(stars.userDir, "\\User_Catalog");
    EXPECT_EQ(stars.target, (userFolder / "user_Stars.ctl").string());
    EXPECT_EQ(GetUserCatalogPaths(0).target, userFolder.string());
    EXPECT_EQ(GetUserCatalogPaths(7).target, (userFolder / "user_Spacecraft.ctl").string());
    // The sky layers find the same file.
    EXPECT_EQ(UserCatalogFilePath("user_Stars.ctl"), stars.target);

    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    EXPECT_EQ(UserCatalogLocalPath("C:\\Tolvar Works\\Nimbolux\\User_Catalog"), home + "/Tolvar Works/Nimbolux/User_Catalog");
    EXPECT_EQ(UserCatalogLocalPath("/srv/cat\\User"), "/srv/cat/User");
}

TEST_F(UserFiles, AppendingToAMissingFileWritesTheKindWordAndOneRecord)
{
    MakeUserFolder();
    const int32_t kindWords[] = {2, 3, 4, 5, 6};
    for (int page = 0; page < kUserKindCount; ++page) {
        const UserKindInfo& kind = UserKindAt(page);
        SCOPED_TRACE(kind.fileName);
        const auto working = Record(kind, "Alpha", 0, 9);
        ASSERT_EQ(AppendUserRecord(PathOf(kind), kind, working.data(), nullptr), 1);
        const int32_t id = kind.idRule == UserIdRule::NameHash ? HashObjectName("Alpha") : 1;
        EXPECT_EQ(ReadBytes(PathOf(kind)), File(kindWords[page], {Record(kind, "Alpha", id, 9)}));
    }
}

TEST_F(UserFiles, StarsAndDeepSkyObjectsNumberOnFromTheLastRecord)
{
    MakeUserFolder();
    const UserKindInfo& stars = UserKindAt(3);
    const std::string path = PathOf(stars);
    for (const char* name : {"Vega", "Deneb", "Altair"})
        ASSERT_EQ(AppendUserRecord(path, stars, Record(stars, name, 0).data(), nullptr), 1);
    EXPECT_EQ(ReadBytes(path), File(5, {Record(stars, "Vega", 1), Record(stars, "Deneb", 2), Record(stars, "Altair", 3)}));

    // Deleting the last record and appending again gives its id once more.
    ASSERT_EQ(DeleteUserRecord(path, stars, "Altair"), 1);
    ASSERT_EQ(AppendUserRecord(path, stars, Record(stars, "Mira", 0).data(), nullptr), 1);
    EXPECT_EQ(ReadBytes(path), File(5, {Record(stars, "Vega", 1), Record(stars, "Deneb", 2), Record(stars, "Mira", 3)}));
}

TEST_F(UserFiles, ReplacingKeepsTheIdAndConvertsEachReplacedRecordOnce)
{
    MakeUserFolder();
    const UserKindInfo& stars = UserKindAt(3);
    const UserKindInfo& asteroids = UserKindAt(0);
    // Two stars of one name (a file written elsewhere), one other.
    WriteBytes(PathOf(stars), File(5, {Record(stars, "Vega", 4), Record(stars, "Rigel", 5), Record(stars, "Vega", 6)}));
    ASSERT_EQ(ReplaceUserRecord(PathOf(stars), stars, Record(stars, "Vega", 0, 7).data(), kMarkPrepared), 1);
    auto vega4 = Record(stars, "Vega", 4, 7), vega6 = Record(stars, "Vega", 6, 7);
    vega4[20] = vega6[20] = 1;   // prepared once each, from the working record
    EXPECT_EQ(ReadBytes(PathOf(stars)), File(5, {vega4, Record(stars, "Rigel", 5), vega6}));

    // An asteroid keeps the id of its name, whatever id the file held.
    WriteBytes(PathOf(asteroids), File(2, {Record(asteroids, "Ceres", 77)}));
    ASSERT_EQ(ReplaceUserRecord(PathOf(asteroids), asteroids, Record(asteroids, "Ceres", 0, 3).data(), nullptr), 1);
    EXPECT_EQ(ReadBytes(PathOf(asteroids)), File(2, {Record(asteroids, "Ceres", HashObjectName("Ceres"), 3)}));
}

TEST_F(UserFiles, NamesCompareExactlyAndDeleteRemovesEveryRecordOfTheName)
{
    MakeUserFolder();
    const UserKindInfo& asteroids = UserKindAt(0);
    const std::string path = PathOf(asteroids);
    WriteBytes(path, File(2, {Record(asteroids, "Eros", 1, 1), Record(asteroids, "EROS", 2, 2),
                              Record(asteroids, "Eros", 3, 3)}));
    EXPECT_EQ(ReadUserRecordNames(path, asteroids), (std::vector<std::string>{"Eros", "EROS", "Eros"}));
    uint8_t found[kMaxUserRecordSize] = {};
    std::memcpy(found, "EROS", 5);
    ASSERT_TRUE(FindUserRecord(path, asteroids, "EROS", found));
    EXPECT_EQ(GetI32(found, 16), 2);
    EXPECT_FALSE(FindUserRecord(path, asteroids, "eros", found));
    EXPECT_EQ(GetI32(found, 16), 2);   // left as it was

    ASSERT_EQ(DeleteUserRecord(path, asteroids, "Eros"), 1);
    EXPECT_EQ(ReadBytes(path), File(2, {Record(asteroids, "EROS", 2, 2)}));
}

// Files of 0 to 4 bytes hold no record; an append puts the kind word at 0 and the record
// right behind it. An incomplete last record is no record and is dropped by the next write.
TEST_F(UserFiles, ShortFilesAndIncompleteRecords)
{
    MakeUserFolder();
    const UserKindInfo& comets = UserKindAt(1);
    const std::string path = PathOf(comets);
    const int32_t id = HashObjectName("Halley");
    for (const std::vector<uint8_t>& start : {std::vector<uint8_t>{}, std::vector<uint8_t>{9, 9},
                                              std::vector<uint8_t>{7, 0, 0, 0}}) {
        SCOPED_TRACE(start.size());
        WriteBytes(path, start);
        EXPECT_TRUE(ReadUserRecordNames(path, comets).empty());
        ASSERT_EQ(AppendUserRecord(path, comets, Record(comets, "Halley", 0).data(), nullptr), 1);
        EXPECT_EQ(ReadBytes(path), File(3, {Record(comets, "Halley", id)}));
    }

    // A file cut inside its second record: the reader sees one record, an append writes
    // behind the whole ones (never behind the broken bytes), replace and delete drop them.
    std::vector<uint8_t> cut = File(3, {Record(comets, "Encke", 5), Record(comets, "Biela", 6)});
    cut.resize(cut.size() - 10);
    WriteBytes(path, cut);
    EXPECT_EQ(ReadUserRecordNames(path, comets), std::vector<std::string>{"Encke"});
    ASSERT_EQ(AppendUserRecord(path, comets, Record(comets, "Halley", 0).data(), nullptr), 1);
    EXPECT_EQ(ReadBytes(path), File(3, {Record(comets, "Encke", 5), Record(comets, "Halley", id)}));
    WriteBytes(path, cut);
    ASSERT_EQ(DeleteUserRecord(path, comets, "Nobody"), 1);
    EXPECT_EQ(ReadBytes(path), File(3, {Record(comets, "Encke", 5)}));
    // Each time the user is told that the broken bytes are gone.
    ASSERT_EQ(Boxes().size(), 2u);
    for (const std::string& box : Boxes())
        EXPECT_EQ(box, DroppedTailText(path, comets.recordSize - 10));
}

TEST_F(UserFiles, AFileThatCannotBeWrittenIsReportedAndLeftAsItWas)
{
    MakeUserFolder();
    const UserKindInfo& stars = UserKindAt(3);
    // A folder where the file should be: neither read nor replaced.
    std::filesystem::create_directory(PathOf(stars));
    EXPECT_EQ(AppendUserRecord(PathOf(stars), stars, Record(stars, "Vega", 0).data(), nullptr), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("user_Stars.ctl"), std::string::npos) << Boxes()[0];
    EXPECT_TRUE(std::filesystem::is_directory(PathOf(stars)));

    // Replacing in a missing file writes nothing and says so.
    Boxes().clear();
    const UserKindInfo& deep = UserKindAt(4);
    EXPECT_EQ(ReplaceUserRecord(PathOf(deep), deep, Record(deep, "M 31", 0).data(), nullptr), 0);
    EXPECT_EQ(DeleteUserRecord(PathOf(deep), deep, "M 31"), 0);
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(PathOf(deep)));
}

TEST_F(UserFiles, TheFolderIsMadeOnFirstUseAfterAsking)
{
    const UserCatalogPaths paths = GetUserCatalogPaths(2);
    // Cancel: nothing is made.
    Answers() = {IDCANCEL};
    EXPECT_FALSE(EnsureUserCatalogFolder(paths));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("The  Working directory \"" + work.string() + "\"  does not exist."), std::string::npos)
        << Boxes()[0];
    EXPECT_FALSE(std::filesystem::exists(work));

    // OK: the work folder and the user folder are made, written back to the settings,
    // and the user folder is the current directory afterwards.
    Boxes().clear();
    WritePrivateProfileString("Nimbolux 3", "USER", nullptr, "TOLVAR.INI");   // the default "\User_Catalog"
    EXPECT_TRUE(EnsureUserCatalogFolder(GetUserCatalogPaths(2)));
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(userFolder));
    EXPECT_EQ(std::filesystem::current_path(), userFolder);
    EXPECT_EQ(Setting("WorkDir"), work.string());
    EXPECT_EQ(Setting("USER"), "\\User_Catalog");

    // A work folder whose parent is missing too cannot be made.
    Boxes().clear();
    WritePrivateProfileString("Nimbolux 3", "WorkDir", (root / "a" / "b" / "c").c_str(), "TOLVAR.INI");
    EXPECT_FALSE(EnsureUserCatalogFolder(GetUserCatalogPaths(2)));
    ASSERT_EQ(Boxes().size(), 2u);   // the question, then "Can not create folder"
    EXPECT_EQ(Boxes()[1], "Can not create folder \"" + (root / "a" / "b" / "c").string() + "\".");
}

// A user with no home (HOME unset, no entry in the password database) has the catalogue in
// the folder the run keeps for itself: the first object that goes there is preceded by one
// box that says it lasts for this run only; a work folder of the user's own says nothing.
TEST_F(UserFiles, AUserWithNoHomeIsToldOnceThatTheCatalogueLastsForThisRunOnly)
{
    const UserWithNoHome noHome({"HOME", "XDG_DATA_HOME"});
    const std::string run = NXRunFolder();
    ASSERT_FALSE(run.empty());

    // The work folder the settings name is the user's: kept, and nothing said.
    MakeUserFolder();
    EXPECT_TRUE(EnsureUserCatalogFolder(GetUserCatalogPaths(2)));
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];

    // Without one, the default folder is the run's; the objects still go there.
    WritePrivateProfileString("Nimbolux 3", "WorkDir", nullptr, "TOLVAR.INI");
    const std::string inRun = UserFolderPath(GetUserCatalogPaths(0));
    ASSERT_EQ(inRun.rfind(run + "/", 0), 0u) << inRun;
    for (int32_t objectType : {2, 1, 7, 0})
        EXPECT_TRUE(EnsureUserCatalogFolder(GetUserCatalogPaths(objectType))) << objectType;
    EXPECT_EQ(std::filesystem::current_path(), inRun);
    const UserKindInfo& stars = UserKindAt(3);
    EXPECT_EQ(AppendUserRecord(GetUserCatalogPaths(2).target, stars, Record(stars, "Nova", 0).data(), nullptr), 1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("\"" + inRun + "\" for this run only"), std::string::npos) << Boxes()[0];
    EXPECT_NE(Boxes()[0].find("removed when the program ends"), std::string::npos) << Boxes()[0];
}

TEST_F(UserFiles, WithoutAWorkFolderSettingTheUsersDataFolderIsMadeWithoutAQuestion)
{
    const std::string savedData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("HOME", (root / "home").c_str(), 1);
    WritePrivateProfileString("Nimbolux 3", "WorkDir", nullptr, "TOLVAR.INI");
    const std::filesystem::path own = root / "data" / "nimbolux" / "User_Catalog";
    EXPECT_EQ(GetUserCatalogPaths(2).target, (own / "user_Stars.ctl").string());
    EXPECT_EQ(UserCatalogFilePath("user_Stars.ctl"), (own / "user_Stars.ctl").string());
    EXPECT_TRUE(EnsureUserCatalogFolder(GetUserCatalogPaths(2)));
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_TRUE(std::filesystem::is_directory(own));
    EXPECT_EQ(std::filesystem::current_path(), own);
    EXPECT_EQ(Setting("WorkDir"), "");   // the default follows XDG_DATA_HOME

    // Without XDG_DATA_HOME: ~/.local/share/nimbolux.
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(GetUserCatalogPaths(0).target, (root / "home" / ".local" / "share" / "nimbolux" / "User_Catalog").string());

    // A drive-letter work folder of an older settings file keeps working under the home
    // folder; the question names the real folder.
    WritePrivateProfileString("Nimbolux 3", "WorkDir", "C:\\Tolvar Works\\Nimbolux", "TOLVAR.INI");
    const std::filesystem::path works = root / "home" / "Tolvar Works" / "Nimbolux";
    EXPECT_EQ(GetUserCatalogPaths(2).target, (works / "User_Catalog" / "user_Stars.ctl").string());
    std::filesystem::create_directories(root / "home");
    Answers() = {IDOK};
    EXPECT_TRUE(EnsureUserCatalogFolder(GetUserCatalogPaths(2)));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("\"" + works.string() + "\""), std::string::npos) << Boxes()[0];
    EXPECT_TRUE(std::filesystem::is_directory(works / "User_Catalog"));
    EXPECT_EQ(Setting("WorkDir"), "C:\\Tolvar Works\\Nimbolux");

    if (savedData.empty())
        unsetenv("XDG_DATA_HOME");
    else
        setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(UserFiles, ACatalogueThatIsNoRegularFileOrTooLargeIsReportedSo)
{
    MakeUserFolder();
    const UserKindInfo& stars = UserKindAt(3);
    const std::string path = PathOf(stars);
    const struct {
        const char* what;
        std::function<void()> make;
        const char* said;
    } kCases[] = {
        {"a folder", [&] { std::filesystem::create_directory(path); }, "is not a regular file."},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "is not a regular file."},
        {"a file over the size limit",
         [&] {
             WriteBytes(path, File(5, {Record(stars, "Vega", 1)}));
             std::filesystem::resize_file(path, kMaxUserCatalogBytes + 1);   // sparse
         },
         "is too large."},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        c.make();
        Boxes().clear();
        EXPECT_TRUE(ReadUserRecordNames(path, stars).empty());
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_NE(Boxes()[0].find(path), std::string::npos) << Boxes()[0];
        EXPECT_NE(Boxes()[0].find(c.said), std::string::npos) << Boxes()[0];
    }
    std::filesystem::remove_all(path);
}
