// Two copies of the program (each with its own settings, one user catalogue folder) that
// write the same file at once: an import waiting for the user's answer, or a write held
// between its read and its rename, loses nothing the other copy wrote. And the edges of an
// import: a file the program could no longer read, and numbers past the highest an id holds.
#include "platform/core_atomicfile.h"
#include "platform/core_folderlock.h"
#include "platform/msgbox_toall.h"
#include "tests/usercat/usercat_fixture.h"
#include "usercat/addfromfile.h"
#include "usercat/usercatfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

using namespace usercattest;

namespace {

const UserKindInfo& Stars() { return UserKindAt(3); }

// What one copy does to the user's star file.
struct Write {
    const char* what;
    std::function<void()> run;
};

// Message boxes: the first question that names `waitAt` lets the other copy write first;
// the other copy's own boxes are answered OK (and "no" to a duplicate) without taking the
// answers meant for this copy.
struct Boxes2 {
    static Boxes2*& Current()
    {
        static Boxes2* current = nullptr;
        return current;
    }
    static int Box(LPCSTR text, LPCSTR caption, UINT type)
    {
        // The other copy may run on a thread of its own.
        static std::recursive_mutex mutex;
        std::lock_guard<std::recursive_mutex> lock(mutex);
        Boxes2& b = *Current();
        const std::string t = text ? text : "";
        if (b.inOther) {
            b.otherBoxes.push_back(t);
            return IDOK;
        }
        if (b.other && !b.waitAt.empty() && t.find(b.waitAt) != std::string::npos) {
            b.inOther = true;
            b.other();
            b.inOther = false;
            b.other = nullptr;
        }
        return ScriptedBox(text, caption, type);
    }
    std::string waitAt;
    std::function<void()> other;
    bool inOther = false;
    std::vector<std::string> otherBoxes;
};

class TwoCopies : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        MakeUserFolder();
        incoming = root / "incoming";
        std::filesystem::create_directories(incoming);
        target = userFolder / "user_Stars.ctl";
        Boxes2::Current() = &boxes;
        NXSetMessageBoxTestHook(&Boxes2::Box);
    }
    void TearDown() override
    {
        NXSetReplaceTestHook(nullptr);
        NXSetFolderLockWaitTestHook(nullptr);
        Boxes2::Current() = nullptr;
        CatalogueFixture::TearDown();
    }
    std::string Source(const std::string& name, const std::vector<std::vector<uint8_t>>& records)
    {
        const auto p = incoming / name;
        WriteBytes(p, File(5, records));
        return p.string();
    }
    Write Import(const char* what, const std::vector<std::vector<uint8_t>>& records)
    {
        const std::string source = Source(std::string(what) + ".ctl", records);
        return {what, [source] { AddUserObjectsFromPath(source); }};
    }
    Write Add(const char* what, const char* name, uint8_t mark)
    {
        const std::string path = target.string();
        return {what, [=] { EXPECT_EQ(AppendUserRecord(path, Stars(), Record(Stars(), name, 0, mark).data(), nullptr), 1); }};
    }
    Write Edit(const char* what, const char* name, uint8_t mark)
    {
        const std::string path = target.string();
        return {what, [=] { EXPECT_EQ(ReplaceUserRecord(path, Stars(), Record(Stars(), name, 0, mark).data(), nullptr), 1); }};
    }
    // The file's records by name: the mark of each and how many share the name; and
    // whether every id is a different one.
    struct Held {
        std::map<std::string, std::pair<uint8_t, int>> names;
        bool idsDiffer = true;
    };
    Held Read()
    {
        Held h;
        const std::vector<uint8_t> bytes = ReadBytes(target);
        std::vector<int32_t> ids;
        for (size_t at = 4; at + Stars().recordSize <= bytes.size(); at += Stars().recordSize) {
            const uint8_t* r = bytes.data() + at;
            auto& [mark, count] = h.names[UserRecordName(r, Stars())];
            mark = r[Stars().recordSize - 1];
            ++count;
            ids.push_back(GetI32(r, Stars().idOffset));
        }
        std::sort(ids.begin(), ids.end());
        h.idsDiffer = std::adjacent_find(ids.begin(), ids.end()) == ids.end();
        return h;
    }
    void WriteAlphaBetaGamma()
    {
        WriteBytes(target, File(5, {Record(Stars(), "Alpha", 1, 1), Record(Stars(), "Beta", 2, 2),
                                    Record(Stars(), "Gamma", 3, 3)}));
    }

    std::filesystem::path incoming, target;
    Boxes2 boxes;
};

// Copy A imports Alpha, NewA1 and NewA2 and waits at "Alpha already exists"; meanwhile
// copy B imports, adds or edits. A's answer then writes the file as B left it, merged.
TEST_F(TwoCopies, AnImportWaitingForAnAnswerKeepsWhatTheOtherCopyWroteMeanwhile)
{
    const auto r = [](const char* name, int32_t id, uint8_t mark) { return Record(Stars(), name, id, mark); };
    struct Case {
        Write other;
        std::deque<int> answers;   // A's: the merge question, then the duplicates
        std::vector<std::vector<uint8_t>> after;
        size_t questions;          // A's boxes before its summary
    } cases[] = {
        {Import("B imports two stars", {r("NewB1", 1, 21), r("NewB2", 2, 22)}), {IDOK, IDNO},
         {r("Alpha", 1, 1), r("Beta", 2, 2), r("Gamma", 3, 3), r("NewB1", 4, 21), r("NewB2", 5, 22), r("NewA1", 6, 11),
          r("NewA2", 7, 12)},
         2},
        {Import("B imports two stars, A replaces Alpha", {r("NewB1", 1, 21), r("NewB2", 2, 22)}), {IDOK, IDYES},
         {r("Alpha", 1, 10), r("Beta", 2, 2), r("Gamma", 3, 3), r("NewB1", 4, 21), r("NewB2", 5, 22), r("NewA1", 6, 11),
          r("NewA2", 7, 12)},
         2},
        {Add("B adds a star on its page", "NewB1", 21), {IDOK, IDNO},
         {r("Alpha", 1, 1), r("Beta", 2, 2), r("Gamma", 3, 3), r("NewB1", 4, 21), r("NewA1", 5, 11), r("NewA2", 6, 12)}, 2},
        {Edit("B edits Beta on its page", "Beta", 27), {IDOK, IDNO},
         {r("Alpha", 1, 1), r("Beta", 2, 27), r("Gamma", 3, 3), r("NewA1", 4, 11), r("NewA2", 5, 12)}, 2},
        // B brought in a name A adds: A asks about it too before it writes.
        {Add("B adds one of A's names", "NewA1", 21), {IDOK, IDNO, IDYES},
         {r("Alpha", 1, 1), r("Beta", 2, 2), r("Gamma", 3, 3), r("NewA1", 4, 11), r("NewA2", 5, 12)}, 3},
    };
    const std::string source = Source("a.ctl", {r("Alpha", 1, 10), r("NewA1", 2, 11), r("NewA2", 3, 12)});
    for (Case& c : cases) {
        SCOPED_TRACE(c.other.what);
        WriteAlphaBetaGamma();
        Boxes().clear();
        Answers() = c.answers;
        boxes.waitAt = "\"Alpha\"  already exists";
        boxes.other = c.other.run;
        AddUserObjectsFromPath(source);
        EXPECT_EQ(boxes.other, nullptr) << "A never asked about Alpha";
        EXPECT_EQ(ReadBytes(target), File(5, c.after));
        ASSERT_EQ(Boxes().size(), c.questions + 1);
        if (c.questions == 3) {
            EXPECT_NE(Boxes()[2].find("\"NewA1\"  already exists"), std::string::npos) << Boxes()[2];
        }
    }
}

// Copy A's write is held between its read and its rename (an import of many records takes
// seconds there) while copy B writes on another thread: B waits for A, then writes the
// file as A left it. Every pair of the import, the page's add and the page's edit.
TEST_F(TwoCopies, AWriteHeldBetweenItsReadAndItsRenameLosesNothingOfTheOtherCopys)
{
    const auto r = [](const char* name, uint8_t mark) { return Record(Stars(), name, 0, mark); };
    const Write writesOfA[] = {Import("A imports", {r("NewA1", 11), r("NewA2", 12)}), Add("A adds", "NewA1", 11),
                               Edit("A edits Beta", "Beta", 12)};
    const Write writesOfB[] = {Import("B imports", {r("NewB1", 21), r("NewB2", 22)}), Add("B adds", "NewB1", 21),
                               Edit("B edits Gamma", "Gamma", 22)};

    // The hand-over: A's write, at its rename, starts B and goes on once B has written or
    // waits for A.
    static std::mutex mutex;
    static std::condition_variable changed;
    static bool bStarted, bDone, bWaits, aHeld;
    static std::function<void()> runB;
    static std::thread b;
    static std::thread::id aThread;
    NXSetFolderLockWaitTestHook([](const std::string&) {
        std::lock_guard<std::mutex> lock(mutex);
        bWaits = true;
        changed.notify_all();
    });
    NXSetReplaceTestHook([](const std::string&) {
        if (std::this_thread::get_id() != aThread || bStarted)
            return;
        bStarted = true;
        b = std::thread([] {
            runB();
            std::lock_guard<std::mutex> lock(mutex);
            bDone = true;
            changed.notify_all();
        });
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [] { return bDone || bWaits; });
        aHeld = true;
    });
    aThread = std::this_thread::get_id();
    for (const Write& a : writesOfA)
        for (const Write& other : writesOfB) {
            SCOPED_TRACE(std::string(a.what) + ", " + other.what);
            WriteAlphaBetaGamma();
            bStarted = bDone = bWaits = aHeld = false;
            runB = other.run;
            a.run();
            ASSERT_TRUE(aHeld) << "A's write was never held";
            b.join();
            const Held held = Read();
            std::map<std::string, uint8_t> expected = {{"Alpha", 1}, {"Beta", 2}, {"Gamma", 3}};
            for (const Write* w : {&a, &other}) {
                const bool isA = w == &a;
                const std::string what = w->what;
                if (what.find("imports") != std::string::npos) {
                    expected[isA ? "NewA1" : "NewB1"] = isA ? 11 : 21;
                    expected[isA ? "NewA2" : "NewB2"] = isA ? 12 : 22;
                } else if (what.find("adds") != std::string::npos) {
                    expected[isA ? "NewA1" : "NewB1"] = isA ? 11 : 21;
                } else {
                    expected[isA ? "Beta" : "Gamma"] = isA ? 12 : 22;
                }
            }
            std::map<std::string, uint8_t> got;
            for (const auto& [name, markAndCount] : held.names) {
                got[name] = markAndCount.first;
                EXPECT_EQ(markAndCount.second, 1) << name;
            }
            EXPECT_EQ(got, expected);
            EXPECT_TRUE(held.idsDiffer);
        }
}

// An import or an added record that would take the file past what the program reads is
// refused before anything is written, and the user is told why.
TEST_F(TwoCopies, AWriteThatWouldPassTheLargestFileTheProgramReadsIsRefused)
{
    // The largest whole file of stars the program reads (records of no name: zeros).
    const size_t records = (kMaxUserCatalogBytes - 4) / Stars().recordSize;
    {
        WriteBytes(target, File(5, {}));
        std::filesystem::resize_file(target, 4 + records * Stars().recordSize);
    }
    const auto before = std::filesystem::file_size(target);
    const auto mtime = std::filesystem::last_write_time(target);
    const std::string source = Source("nova.ctl", {Record(Stars(), "Nova", 1, 5)});
    for (const bool import : {true, false}) {
        SCOPED_TRACE(import ? "an import" : "the page's add");
        Boxes().clear();
        if (import)
            AddUserObjectsFromPath(source);
        else
            EXPECT_EQ(AppendUserRecord(target.string(), Stars(), Record(Stars(), "Nova", 0, 5).data(), nullptr), 0);
        EXPECT_EQ(std::filesystem::file_size(target), before);
        EXPECT_EQ(std::filesystem::last_write_time(target), mtime);
        ASSERT_FALSE(Boxes().empty());
        EXPECT_NE(Boxes().back().find("has been left as it was: with this change it would hold " +
                                      std::to_string(before + Stars().recordSize) + " bytes, more than the 67108864"),
                  std::string::npos)
            << Boxes().back();
    }
}

// Numbers past 2147483647: an import or an added record that would need one is refused with
// a message, and the file is left as it was; up to the highest number they are given.
TEST_F(TwoCopies, NoRecordIsNumberedPastTheHighestId)
{
    const auto r = [](const char* name, int32_t id, uint8_t mark = 0) { return Record(Stars(), name, id, mark); };
    struct Case {
        const char* what;
        int32_t lastId;
        int count;           // records imported (0: one added on the page)
        bool added;
    } cases[] = {
        {"an import after the highest id", INT32_MAX, 1, false},
        {"an import of two with room for one", INT32_MAX - 1, 2, false},
        {"an import of one with room for one", INT32_MAX - 1, 1, true},
        {"the page's add after the highest id", INT32_MAX, 0, false},
        {"the page's add with room for one", INT32_MAX - 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> before = File(5, {r("Alpha", 1), r("Beta", c.lastId)});
        WriteBytes(target, before);
        Boxes().clear();
        if (c.count) {
            std::vector<std::vector<uint8_t>> records;
            for (int i = 0; i < c.count; ++i)
                records.push_back(r(i ? "Nova2" : "Nova1", 1, 7));
            AddUserObjectsFromPath(Source("novae.ctl", records));
        } else {
            EXPECT_EQ(AppendUserRecord(target.string(), Stars(), r("Nova1", 0, 7).data(), nullptr), c.added ? 1 : 0);
        }
        if (c.added) {
            EXPECT_EQ(ReadBytes(target), File(5, {r("Alpha", 1), r("Beta", c.lastId), r("Nova1", INT32_MAX, 7)}));
            continue;
        }
        EXPECT_EQ(ReadBytes(target), before);
        ASSERT_FALSE(Boxes().empty());
        const std::string records = c.count == 2 ? "2 new records" : "a new record";
        EXPECT_EQ(Boxes().back(), "No Stars have been added to \"" + target.string() + "\": its last record has the number " +
                                      std::to_string(c.lastId) + ", and " + records +
                                      " would be numbered past 2147483647, the highest number a record can have. The "
                                      "file has been left as it was.");
    }
}

}  // namespace
