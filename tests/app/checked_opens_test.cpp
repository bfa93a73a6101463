// Every reader and writer of the program's files, given a pipe or a folder where its file
// should be: each refuses at once, without waiting for a writer to the pipe and without
// taking anything from either.
#include "document/mediapaths.h"
#include "mediaobjects/texttable.h"
#include "events/skydiary/constellationsofmonth.h"
#include "events/skydiary/diarydetails.h"
#include "events/skydiary/diaryevents.h"
#include "events/skydiary/monthbuilder.h"
#include "filters/blockcache.h"
#include "filters/recordfiles.h"
#include "framework/byteorder.h"
#include "framework/fw.h"
#include "mediaobjects/columnreader.h"
#include "media/players/aboutdlg.h"
#include "mediaobjects/wavesound.h"
#include "model3d/riff.h"
#include "objinfo/infofiles.h"
#include "objinfo/solar/solarpages.h"
#include "platform/afx.h"
#include "platform/core_regularfile.h"
#include "platform/core_resources.h"
#include "platform/qtmovie.h"
#include "platform/winkernel.h"
#include "sky/deepsky_catalogue.h"
#include "sky/deepsky_file.h"
#include "sky/spacecraft.h"
#include "sky/stardesc.h"
#include "sky/stars.h"
#include "tests/support/hostile_entries.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <memory>

namespace {

// The program's data folders and file resolver pointed at a case's folder for the length of
// a read, and every message box answered.
class DataRootsAt {
public:
    explicit DataRootsAt(const std::string& folder)
    {
        std::memcpy(m_program, g_ProgramFolder, sizeof m_program);
        std::memcpy(m_cd, g_CDFolder, sizeof m_cd);
        m_resolver = FW_GetMediaResolver();
        SetProgramFolder(folder.c_str(), folder.size());
        SetCDFolder(folder.c_str(), folder.size());
        FW_SetMediaResolver(ResolveMediaPath);
    }
    ~DataRootsAt()
    {
        SetProgramFolder(m_program, strnlen(m_program, sizeof m_program));
        SetCDFolder(m_cd, strnlen(m_cd, sizeof m_cd));
        FW_SetMediaResolver(m_resolver);
    }

private:
    char m_program[sizeof g_ProgramFolder];
    char m_cd[sizeof g_CDFolder];
    FWMediaResolver m_resolver;
};

int AnswerBox(LPCSTR, LPCSTR, UINT) { return IDOK; }

// The first kind of deep-sky object that has a description file, and its id.
int32_t DescribedDeepSkyId(const char** file)
{
    for (int subtype = 0; subtype < 256; ++subtype)
        if (const DeepSkyDescClass c = DeepSkyDescClassOf(subtype); c != kDdNone) {
            *file = DeepSkyDescLayoutOf(c).file;
            return int32_t(subtype) << 16;
        }
    *file = "";
    return 0;
}

}  // namespace

TEST(CheckedOpens, EveryReaderRefusesAPipeOrAFolderAtOnce)
{
    const NXMessageBoxTestHook savedHook = NXSetMessageBoxTestHook(AnswerBox);
    const int16_t savedWaveReady = g_WaveReady;
    g_WaveReady = 1;
    const char* deepSkyFile = "";
    const int32_t deepSkyId = DescribedDeepSkyId(&deepSkyFile);
    ASSERT_NE(*deepSkyFile, 0);
    const std::vector<HostileEntryCase> cases = {
        {"the tooltip table", {"ToolTips.txt"},
         [](const std::string& f) {
             TextTable t;
             t.SetPath((f + "ToolTips.txt").c_str());
             return t.Load() == kMediaOk && t.GetRowCount() > 0;
         }},
        {"a sound", {"x.wav"},
         [](const std::string& f) {
             WaveSound s;
             s.SetPath((f + "x.wav").c_str());
             return s.Load() == kMediaOk;
         }},
        {"a movie", {"x.avi"},
         [](const std::string& f) {
             HMOVIEFILE file = nullptr;
             const bool opened = QTOpenMovieFile((f + "x.avi").c_str(), &file) == 0;
             QTCloseMovieFile(file);
             return opened || std::string(QTMovieRefusal()).empty();
         }},
        {"a 3-D model", {"x.mdl"},
         [](const std::string& f) {
             RiffFile* file = RiffOpen((f + "x.mdl").c_str());
             RiffClose(file);
             return file != nullptr;
         }},
        {"a names file of the place finder", {"CATALOGS/features/cities.nms"},
         [](const std::string& f) {
             DataRootsAt roots(f);
             FixedRecordFile names("catalogs\\features\\cities.nms");
             return names.GetCount() > 0 || names.Damaged();
         }},
        {"a positions file of the place finder", {"CATALOGS/features/cities.top"},
         [](const std::string& f) {
             DataRootsAt roots(f);
             return IndexedRecordFile("catalogs\\features\\cities.top").Opened();
         }},
        {"an information text", {"MEDIA/Info.txt"},
         [](const std::string& f) {
             DataRootsAt roots(f);
             return !ReadInfoTextFile("MEDIA:Info.txt").empty();
         }},
        {"the magnetic fields of the planets", {"CATALOGS/PL_INFO2.TXT"},
         [](const std::string& f) {
             DataRootsAt roots(f);
             PlanetInfo2Block block;
             return ReadPlanetInfo2(3, block);
         }},
        {"the About box's area map", {"About.bmp"},
         [](const std::string& f) { return AreaMap().Read((f + "About.bmp").c_str()); }},
        {"the About box's texts", {"About.txt"},
         [](const std::string& f) {
             std::string title, text;
             ReadAreaText((f + "About.txt").c_str(), 0, &title, &text);
             return !title.empty() || !text.empty();
         }},
        {"a book's page list", {"prev_next.dat"},
         [](const std::string& f) {
             return ColumnTextReader((f + "prev_next.dat").c_str(), 0, '!', '}', 256, true).IsOpen();
         }},
        {"the star descriptions", {"st_desc.bas", "st_desc.add", "st_desc.dms"},
         [](const std::string& f) {
             T_StarDescReader reader(f.c_str());
             return reader.ReadFirst() != nullptr || reader.ReadMultipleStarBlock(1) != nullptr;
         }},
        {"the spacecraft descriptions", {"CATALOGS/UO_Desc.dat", "CATALOGS/UOO_Desc.dat"},
         [](const std::string& f) {
             DataRootsAt roots(f);
             T_SpaceCraft spacecraft;
             SpacecraftDescription d;
             return spacecraft.GetDescription(0, &d) != 0;
         }},
        {"a deep-sky description", {deepSkyFile},
         [deepSkyId](const std::string& f) {
             DeepSkyCatalogue catalogue;
             catalogue.SetFolder(f);
             uint8_t record[kDeepSkyDescMaxSize];
             return catalogue.GetDescription(deepSkyId, record);
         }},
        {"the faint stars", {"ST_SPH_3.DAT", "ST_HD.SPH", "ST_HIP.SPH"},
         [](const std::string& f) {
             T_Stars stars;
             stars.SetCatalogueFolder(f);
             return stars.OpenTychoFile() + stars.OpenHdFile() + stars.OpenHipFile() > 0;
         }},
        {"the Sky Diary's close approaches", {"stars.dat"},
         [](const std::string& f) {
             SkyDiaryMonthBuilder builder;
             builder.m_starsPath = f + "stars.dat";
             builder.AddCloseApproaches();
             return !builder.m_events.empty();
         }},
        {"the Sky Diary's meteor showers", {"meteors.dat"},
         [](const std::string& f) { return !ReadMeteorShowers((f + "meteors.dat").c_str()).empty(); }},
        {"the Sky Diary's texts", {"SkyDiary.txt"},
         [](const std::string& f) { return !ReadDiaryText((f + "SkyDiary.txt").c_str(), 1).empty(); }},
        {"the Sky Diary's constellations", {"constell.dat"},
         [](const std::string& f) {
             ConstellationsOfMonthRequest q;
             q.path = f + "constell.dat";
             q.year = 2000;
             q.month = 1;
             return !FindConstellationsOfMonth(q).empty();
         }},
        {"a resource bundle", {"loc.nxr"},
         [](const std::string& f) {
             std::unique_ptr<NXModule> bundle(NXModule::LoadBundle((f + "loc.nxr").c_str()));
             return bundle != nullptr;
         }},
        {"the keyword index", {"index.kwd"},
         [](const std::string& f) {
             BlockCache cache(4);
             return cache.Open((f + "index.kwd").c_str());
         }},
        {"a whole file", {"whole.dat"},
         [](const std::string& f) {
             bool found = false;
             ReadWholeFile(f + "whole.dat", found);
             return found;
         }},
        {"a framework file", {"fw.dat"},
         [](const std::string& f) {
             const FWFile file = FW_FileOpen((f + "fw.dat").c_str(), 0);
             FW_FileClose(file);
             return file != FW_INVALID_FILE;
         }},
        {"a file made by the framework", {"made.dat"},
         [](const std::string& f) {
             const FWFile file = FW_FileCreate((f + "made.dat").c_str());
             FW_FileClose(file);
             return file != FW_INVALID_FILE;
         }},
        {"a file made the 16-bit way", {"made16.dat"},
         [](const std::string& f) {
             const HFILE file = _lcreat((f + "made16.dat").c_str(), 0);
             if (file != HFILE_ERROR)
                 _lclose(file);
             return file != HFILE_ERROR;
         }},
        {"a copy's source", {"from.dat"},
         [](const std::string& f) { return CopyFile((f + "from.dat").c_str(), (f + "to.dat").c_str(), FALSE) != FALSE; }},
        {"a copy's target", {"to.dat"},
         [](const std::string& f) {
             std::ofstream(f + "from.dat") << "bytes";
             return CopyFile((f + "from.dat").c_str(), (f + "to.dat").c_str(), FALSE) != FALSE;
         }},
    };
    // A writer that a pipe lets through must not end the test program.
    const auto savedPipe = std::signal(SIGPIPE, SIG_IGN);
    ExpectHostileEntriesRefused(cases);
    std::signal(SIGPIPE, savedPipe);
    g_WaveReady = savedWaveReady;
    NXSetMessageBoxTestHook(savedHook);
}

// The program's own two ways of reading what the checked open hands out: a stdio stream
// and an input stream, each refusing what is not a regular file and reading one that is.
TEST(CheckedOpens, StreamsOverTheCheckedOpenReadRegularFilesOnly)
{
    const std::string root = MakeTestFolder("nx_streams_");
    ASSERT_FALSE(root.empty());
    const std::string file = root + "/text.txt";
    std::ofstream(file) << "first line\nsecond\n";
    if (std::FILE* f = NXOpenRegularStream(file, "r")) {
        char line[32] = {};
        EXPECT_NE(std::fgets(line, sizeof line, f), nullptr);
        EXPECT_STREQ(line, "first line\n");
        std::fclose(f);
    } else {
        ADD_FAILURE() << "a regular file did not open";
    }
    NXRegularInput in(file);
    ASSERT_TRUE(in.is_open());
    std::string word;
    in.seekg(6);
    in >> word;
    EXPECT_EQ(word, "line");
    EXPECT_EQ(NXOpenRegularStream(file, "w"), nullptr) << "writing is not a mode these streams open";
    EXPECT_EQ(NXOpenRegularStream(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_FALSE(NXRegularInput(root)) << "a folder";
    errno = 0;
    EXPECT_EQ(NXOpenRegularStream(root), nullptr);
    EXPECT_EQ(errno, EISDIR);
    // A whole read larger than its limit is told apart from one that cannot be read.
    std::string bytes;
    bool opened = false;
    EXPECT_FALSE(NXReadRegularFile(file, bytes, 4, &opened));
    EXPECT_TRUE(opened);
    EXPECT_EQ(errno, EFBIG);
    std::filesystem::remove_all(root);
}
