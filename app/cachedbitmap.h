// Pictures of the media subsystem: a reference-counted media object and the picture
// that reads a .pic file (a JPEG stream) once and draws it at its own size.
#pragma once
#include "platform/afx.h"
#include <cstdint>
#include <vector>

// Results of the media objects.
enum MediaResult : int {
    kMediaOk = 0,
    kMediaNotLoaded = 1001,
    kMediaNoPicture = 1003,
    kMediaNoBitmap = 1004,
    kMediaNoDeviceContext = 1005,
};

class MediaObject {
public:
    virtual ~MediaObject() = default;
    // A path of 256 characters or more leaves the path empty.
    void SetPath(const char* path);
    const char* GetPath() const { return m_path; }
    void AddRef() { ++m_references; }
    // Drops one reference; the object deletes itself at none (only for objects made
    // with new).
    void Release();

protected:
    CString m_path;
    int m_references = 1;
};

class CachedBitmap : public MediaObject {
public:
    // kMediaOk, or kMediaNoPicture when the file cannot be read or decoded (the
    // picture is then empty and draws nothing).
    int Load();
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    bool IsLoaded() const { return !m_pixels.empty(); }
    // Draws width x height pixels from (sourceX, sourceY) of the picture at (x, y);
    // kMediaNotLoaded (and nothing drawn) without a picture.
    int Draw(CDC* pDC, int x, int y, int width, int height, int sourceX, int sourceY);
    // Frees the pixels.
    void Unload();

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint32_t> m_pixels;  // rows top to bottom, 0x00RRGGBB
};
