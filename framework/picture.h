// Pictures: JPEG streams decoded from memory by the program's one shared decompressor
// into palette indices or 16-bit pixels, and the .pic picture files (bare JPEG
// streams) of the sky layers.
#pragma once
#include "framework/fw.h"
#include <cstddef>
#include <cstdint>

// 256 colours of three 16-bit components; the decoder uses each component's low byte.
struct ColorTable16 {
    uint16_t entry[256][3];
};
// Entry i is grey with all three components i x 257.
void BuildGreyRamp(ColorTable16* table);

// A decoded picture: width x height palette indices, rows top to bottom. The caller
// owns the handle and frees it with FW_HandleFree.
struct PicImage {
    FWHandle handle = nullptr;
    int16_t width = 0;
    int16_t height = 0;
};

struct JpegProbeRecord {
    const uint8_t* stream;
    long length;
    int32_t width = -1, height = -1, components = -1;
};

// One use of the shared decompressor; the first use creates it. 0 ok, 1 failure.
int JpegAcquire();
// Drops one use; the last destroys the decompressor; nothing when none is held.
void JpegRelease();
// Current number of uses (diagnostics and tests).
int JpegUseCount();

// Holds one use for its lifetime; only the holder gives it back.
class JpegUse {
public:
    JpegUse() : m_ok(JpegAcquire() == 0) {}
    ~JpegUse()
    {
        if (m_ok)
            JpegRelease();
    }
    JpegUse(const JpegUse&) = delete;
    JpegUse& operator=(const JpegUse&) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok;
};

// Each needs a use held. 0 on success, 1 after a decoding error; an error leaves the
// decompressor reset and the caller's use in place.
int JpegProbe(JpegProbeRecord* probe);
// mode 0: 5-5-5, 1: 5-6-5, other: the library's rows; with a palette the output is one
// index a pixel. flags bits 0-1: 1 ordered dither (16-bit modes); bits 2-3: 0 accurate,
// 1 fast, 2-3 default inverse DCT. The output holds rows of pitch pixels; outputRows
// bounds the rows written (the default: the stream's own height, as probed).
int JpegDecode(const uint8_t* stream, long length, void* output, long pitch, const ColorTable16* palette, int mode,
               int flags, long outputRows = 0x7FFFFFFF);
// The fatal error code and the warnings of the last probe or decode.
int JpegLastError();
long JpegLastWarnings();
// Keeps the library's messages off the standard error.
void JpegSetQuiet(bool quiet);

// The largest picture LoadPicImage accepts (pixels).
constexpr long kMaxPicPixels = 32L * 1024 * 1024;

// Reads an open .pic file from its current position and decodes it into the image
// with the palette (grey streams give their grey levels as indices). The pixel count
// of the decoded image; 0 when the file cannot be read or decoded (a stream that fails
// after its header keeps the image's block, with width and height 0).
long LoadPicImage(FWFile file, PicImage* image, const ColorTable16* palette);
// The same from bytes in memory.
long LoadPicImageFromBytes(const uint8_t* data, size_t length, PicImage* image, const ColorTable16* palette);
