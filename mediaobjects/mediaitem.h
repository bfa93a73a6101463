// The media objects: every picture, movie, sound and text table is a reference-counted
// object that knows its file and loads and unloads its content on request. Drawable and
// playable media add a drawing operation, a size and playback with a millisecond clock
// of their own, so that a still picture can "play" for a given time exactly like a movie.
#pragma once
#include "platform/afx.h"
#include <cstdint>

// Results of Load and Draw (0 is success); callers show their own messages.
enum MediaResult : int {
    kMediaOk = 0,
    kMediaNotSupported = 1000,
    kMediaNotLoaded = 1001,
    kMediaPictureNotOpened = 1002,
    kMediaNoPicture = 1003,
    kMediaNoBitmap = 1004,
    kMediaNoDeviceContext = 1005,
    kMediaFileNotOpened = 1006,
    kMediaFileNotRead = 1007,
    kMediaOutOfMemory = 1008,
    kMediaNoRows = 1009,
    kMediaNotWave = 1010,
    kMediaMovieNotOpened = 1011,
    kMediaNoMovie = 1012,
};

class MediaObject {
public:
    MediaObject() = default;
    MediaObject(const MediaObject&) = delete;
    MediaObject& operator=(const MediaObject&) = delete;
    virtual ~MediaObject() = default;
    virtual int Load() { return kMediaNotSupported; }
    virtual void Unload() {}

    // Paths are file names already resolved by the media path resolver, kept whatever
    // their length; none leaves the path empty.
    void SetPath(const char* path);
    const char* GetPath() const { return m_path; }
    int AddRef() { return ++m_references; }
    // Drops one reference and returns the count left; the object deletes itself at none
    // (only for objects made with new).
    int Release();

protected:
    CString m_path;
    int32_t m_references = 1;
};

class MediaItem : public MediaObject {
public:
    // Draws the w x h area of the item that starts at (srcX, srcY) at (x, y).
    virtual int Draw(CDC* dc, int x, int y, int w, int h, int srcX, int srcY) = 0;
    virtual int GetWidth() const { return 0; }
    virtual int GetHeight() const { return 0; }
    // Playback; the defaults are the item's own clock over m_length milliseconds.
    virtual BOOL Play();
    virtual void Stop();
    virtual void Seek(int ms);
    virtual int GetPosition();
    virtual int GetLength() { return m_length; }
    virtual BOOL IsPlaying();
    virtual void StepForward() {}
    virtual void StepBackward() {}
    virtual void SetLoop(BOOL loop) { m_loop = loop ? 1 : 0; }
    virtual void Attach(CWnd* /*window*/, const RECT* /*rect*/) {}
    // TRUE when the item consumed the window's message.
    virtual BOOL OnWindowMessage(CWnd* /*window*/, UINT /*message*/, WPARAM, LPARAM) { return FALSE; }

    // Gives a still item its display time; a position beyond it moves to its end.
    void SetLength(int ms);

    // Test seam of every media item's clock: the system tick count unless a test gives
    // another (null restores it).
    static DWORD (*s_pfnTickCount)();

protected:
    static DWORD Now();
    // The clock's position for a running clock, folded into the length.
    int Fold(int64_t position) const;

    int16_t m_playing = 0;
    int16_t m_loop = 0;
    int32_t m_length = 0;
    DWORD m_startTick = 0;
    int32_t m_position = 0;
};
