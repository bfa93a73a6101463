// The picture of the media subsystem that reads a .pic file (a JPEG stream) once and
// draws it at its own size; as a media item it plays for the time given to SetLength.
#pragma once
#include "mediaobjects/mediaitem.h"
#include "platform/afx.h"
#include <cstdint>
#include <vector>

class CachedBitmap : public MediaItem {
public:
    // kMediaOk; kMediaPictureNotOpened when the file cannot be opened, kMediaNoPicture
    // when it holds no picture that can be decoded (the picture is then empty and
    // draws nothing). An empty path loads nothing and answers kMediaOk.
    int Load() override;
    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    bool IsLoaded() const { return !m_pixels.empty(); }
    // Draws width x height pixels from (sourceX, sourceY) of the picture at (x, y);
    // kMediaNotLoaded (and nothing drawn) without a picture.
    int Draw(CDC* pDC, int x, int y, int width, int height, int sourceX, int sourceY) override;
    // The whole picture scaled into width x height at (x, y).
    int DrawStretched(CDC* pDC, int x, int y, int width, int height);
    // Frees the pixels.
    void Unload() override;

private:
    // kMediaReadyToDraw, or what Draw answers without drawing.
    static constexpr int kMediaReadyToDraw = -1;
    int ReadyToDraw(CDC* pDC, int width, int height) const;
    // The 32-bit top-down header of the pixels.
    BITMAPINFO BitmapHeader() const;
    int m_width = 0;
    int m_height = 0;
    std::vector<uint32_t> m_pixels;  // rows top to bottom, 0x00RRGGBB
};
