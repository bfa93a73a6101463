// Shared pieces of the players' tests: one application object, a data folder of the
// test's own that media paths resolve into, recorded message boxes, a fake clock for the
// media items, the movie services and the wave output, and small pictures, sounds and
// movies written into the data folder.
#pragma once
#include "document/mediapaths.h"
#include "media/players/presentation.h"
#include "mediaobjects/mediaitem.h"
#include "platform/afx.h"
#include "platform/mmsystem.h"
#include "platform/qtmovie.h"
#include "tools/lib/jpegwriter.h"
#include "tools/movies/movie_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace playertest {

inline CWinApp& App()
{
    static CWinApp* app = new CWinApp("players test");
    return *app;
}

inline std::vector<std::string>& Boxes()
{
    static std::vector<std::string> boxes;
    return boxes;
}

inline int RecordBox(LPCSTR text, LPCSTR, UINT)
{
    Boxes().push_back(text ? text : "");
    return IDOK;
}

inline DWORD& Now()
{
    static DWORD now = 100000;
    return now;
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A test with its own data folder (the resolver's first base), recorded boxes and the
// fake clock everywhere.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        m_root = std::filesystem::temp_directory_path() /
                 ("nx_players_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_root / "MEDIA");
        // A settings folder of the test's own: tests running side by side share no TOLVAR.INI.
        const char* config = std::getenv("XDG_CONFIG_HOME");
        m_savedConfig = config ? config : "";
        std::filesystem::create_directories(m_root / "config");
        setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        std::snprintf(m_savedRoot, sizeof m_savedRoot, "%s", g_ProgramFolder);
        std::snprintf(g_ProgramFolder, sizeof g_ProgramFolder, "%s/", m_root.c_str());
        m_oldBox = NXSetMessageBoxTestHook(RecordBox);
        Boxes().clear();
        Now() = 100000;
        MediaItem::s_pfnTickCount = [] { return Now(); };
        QTSetMovieClock([] { return Now(); });
        NXWaveOutUseSilentDevice(true);
        NXWaveOutSetClock([] { return Now(); });
    }
    void TearDown() override
    {
        MediaItem::s_pfnTickCount = nullptr;
        QTSetMovieClock(nullptr);
        NXWaveOutSetClock(nullptr);
        NXSetMessageBoxTestHook(m_oldBox);
        std::snprintf(g_ProgramFolder, sizeof g_ProgramFolder, "%s", m_savedRoot);
        setenv("XDG_CONFIG_HOME", m_savedConfig.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    void Advance(DWORD ms) { Now() += ms; }
    std::filesystem::path File(const std::string& relative) const { return m_root / relative; }
    void WriteText(const std::string& relative, const std::string& text)
    {
        std::filesystem::create_directories(File(relative).parent_path());
        std::ofstream(File(relative), std::ios::binary) << text;
    }
    // A w x h picture of one colour (a .pic JPEG stream).
    void WritePicture(const std::string& relative, int w, int h, uint8_t r, uint8_t g, uint8_t b)
    {
        std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
        for (size_t i = 0; i < rgb.size(); i += 3) {
            rgb[i] = r;
            rgb[i + 1] = g;
            rgb[i + 2] = b;
        }
        std::vector<uint8_t> jpeg;
        std::string why;
        ASSERT_TRUE(EncodeJpeg(rgb, w, h, 90, jpeg, &why)) << why;
        WriteBytes(File(relative), jpeg);
    }
    // ms of silence, 8-bit mono at 8000 Hz.
    void WriteSound(const std::string& relative, int ms)
    {
        const uint32_t n = uint32_t(ms) * 8;
        std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                  1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0, 'd', 'a', 't', 'a'};
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(n >> (8 * i)));
        b.insert(b.end(), n, 0x80);
        const uint32_t riff = uint32_t(b.size() - 8);
        for (int i = 0; i < 4; ++i)
            b[4 + size_t(i)] = uint8_t(riff >> (8 * i));
        WriteBytes(File(relative), b);
    }
    // A movie of `frames` frames of w x h at 4 frames a second (250 ms each), with the
    // sound track when one is given.
    void WriteMovie(const std::string& relative, int w, int h, int frames, const MovieSound* sound = nullptr)
    {
        std::filesystem::create_directories(File(relative).parent_path());
        MovieWriter writer;
        std::string why;
        ASSERT_TRUE(writer.Open(File(relative).string(), w, h, 4, &why, sound)) << why;
        std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
        for (int f = 0; f < frames; ++f) {
            std::fill(rgb.begin(), rgb.end(), uint8_t(f * 30));
            ASSERT_TRUE(writer.Add(rgb.data(), &why)) << why;
        }
        ASSERT_TRUE(writer.Close(&why)) << why;
    }
    bool HasBox(const std::string& text) const
    {
        for (const std::string& b : Boxes())
            if (b == text)
                return true;
        return false;
    }

    std::filesystem::path m_root;
    char m_savedRoot[512] = "";
    std::string m_savedConfig;
    NXMessageBoxTestHook m_oldBox = nullptr;
};

// A show that records how it closes instead of ending.
template <class Base>
class Recorded : public Base {
public:
    explicit Recorded(const char* script) : Base(IDD_PRESENTATION, nullptr, script) {}
    int closed = 0;   // the result, 0 while open
    using Base::OnCancel;
    using Base::OnOK;

protected:
    void Close(int result) override { closed = result; }
};

// A test that opens shows: each one still there is destroyed, and every one deleted, when
// the test ends.
class ShowsTest : public PlayerTest {
protected:
    void TearDown() override
    {
        for (CPresentationDialog* show : m_shows) {
            if (::IsWindow(show->m_hWnd))
                show->DestroyWindow();
            delete show;
        }
        m_shows.clear();
        PlayerTest::TearDown();
    }

    std::vector<CPresentationDialog*> m_shows;
};

}  // namespace playertest
