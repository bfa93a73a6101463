// Shared pieces of the media tests: tiny movies of solid-coloured frames written by the
// project's own movie writer, a fake clock for the media items and the movie services,
// and a parent window that records the views' notifications.
#pragma once
#include "mediaobjects/mediaitem.h"
#include "platform/afx.h"
#include "platform/qtmovie.h"
#include "tools/movies/movie_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace mediatest {

struct Rgb {
    int r, g, b;
};

// Eight frames, one colour each, shown in this order.
inline const std::vector<Rgb>& FrameColours()
{
    static const std::vector<Rgb> colours = {{220, 20, 20},  {20, 220, 20},  {20, 20, 220}, {220, 220, 20},
                                             {20, 220, 220}, {220, 20, 220}, {230, 230, 230}, {30, 30, 30}};
    return colours;
}

constexpr int kSide = 16;
constexpr int kFps = 4;   // 250 ms a frame, 2000 ms in all

// A movie of the eight colours in a file of the test's own (name per process, so that
// parallel runs do not meet); the extension chooses the container.
inline std::string MakeMovie(const std::string& ext)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("nx_media_" + std::to_string(::getpid()) + ext)).string();
    MovieWriter w;
    std::string why;
    EXPECT_TRUE(w.Open(path, kSide, kSide, kFps, &why)) << why;
    for (const Rgb& c : FrameColours()) {
        std::vector<uint8_t> rgb(size_t(kSide) * kSide * 3);
        for (size_t i = 0; i < rgb.size(); i += 3) {
            rgb[i] = uint8_t(c.r);
            rgb[i + 1] = uint8_t(c.g);
            rgb[i + 2] = uint8_t(c.b);
        }
        EXPECT_TRUE(w.Add(rgb.data(), &why)) << why;
    }
    EXPECT_TRUE(w.Close(&why)) << why;
    return path;
}

// Within a JPEG coder's error of the colour.
inline bool Near(uint32_t pixel, const Rgb& c, int tolerance = 16)
{
    const int r = int((pixel >> 16) & 0xFF), g = int((pixel >> 8) & 0xFF), b = int(pixel & 0xFF);
    return std::abs(r - c.r) <= tolerance && std::abs(g - c.g) <= tolerance && std::abs(b - c.b) <= tolerance;
}

// The index of the frame colour a pixel shows, -1 for none.
inline int ColourIndex(uint32_t pixel)
{
    for (size_t i = 0; i < FrameColours().size(); ++i)
        if (Near(pixel, FrameColours()[i]))
            return int(i);
    return -1;
}

// One clock for the media items and the movie services, moved by the test.
inline DWORD& FakeNow()
{
    static DWORD now = 100000;
    return now;
}

class FakeClock {
public:
    FakeClock()
    {
        FakeNow() = 100000;
        MediaItem::s_pfnTickCount = [] { return FakeNow(); };
        QTSetMovieClock([] { return FakeNow(); });
    }
    ~FakeClock()
    {
        MediaItem::s_pfnTickCount = nullptr;
        QTSetMovieClock(nullptr);
    }
    void Advance(DWORD ms) { FakeNow() += ms; }
};

// A parent window that records the codes of WM_NOTIFY messages with the sender's id.
class NotifyRecorder : public CWnd {
public:
    struct Note {
        UINT id, code;
    };
    std::vector<Note> notes;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        const auto* h = reinterpret_cast<const NMHDR*>(lParam);
        notes.push_back({UINT(wParam), h ? h->code : 0});
        if (result)
            *result = 0;
        return TRUE;
    }
    BOOL Make() { return CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr); }
    size_t Count(UINT code) const
    {
        size_t n = 0;
        for (const Note& note : notes)
            n += note.code == code;
        return n;
    }
};

}  // namespace mediatest
