/*
 * Decodes JPEG streams through one shared, use-counted decompressor into one-byte pixels held by a
 * picture handle. Loading from a file reads the remaining bytes into memory and passes them to the
 * byte loader, which takes a use, probes the header, checks the size, sizes the handle and decodes
 * into it. Probing and decoding fail unless a use is held.
 */
#include "framework/picture.h"

#include "framework/jpegglue.h"

#include <cstring>
#include <vector>

namespace {
int s_useCount = 0;
}

void BuildGreyRamp(ColorTable16* table)
{
    if (!table)
        return;
    // Multiplying by 257 repeats the byte in both halves: 255 gives 65535, and the low byte taken
    // for decoding is still i.
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            table->entry[i][c] = uint16_t(i * 257);
}

int JpegAcquire()
{
    if (s_useCount > 0) {
        ++s_useCount;
        return 0;
    }
    if (nxjpeg_create() != 0)
        return 1;
    // The count is set after creation succeeds, so a failed first use leaves nothing to release.
    s_useCount = 1;
    return 0;
}

void JpegRelease()
{
    if (s_useCount <= 0)
        return;
    if (--s_useCount == 0)
        nxjpeg_destroy();
}

int JpegUseCount() { return s_useCount; }

int JpegProbe(JpegProbeRecord* probe)
{
    if (!probe || s_useCount <= 0 || probe->length < 0)
        return 1;
    int w = -1, h = -1, c = -1;
    if (nxjpeg_probe(probe->stream, (unsigned long)probe->length, &w, &h, &c) != 0)
        return 1;
    probe->width = w;
    probe->height = h;
    probe->components = c;
    return 0;
}

int JpegDecode(const uint8_t* stream, long length, void* output, long pitch, const ColorTable16* palette, int mode,
               int flags, long outputRows)
{
    if (s_useCount <= 0 || length < 0 || !output || pitch <= 0 || outputRows < 0)
        return 1;
    // The map is planar, 256 bytes for each component in turn: entry 5 of component 2 lies at 517.
    unsigned char map[3 * 256];
    if (palette)
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c)
                map[c * 256 + i] = uint8_t(palette->entry[i][c] & 0xFF);
    return nxjpeg_decode(stream, (unsigned long)length, output, pitch, outputRows, palette ? map : nullptr, mode,
                         flags);
}

int JpegLastError() { return nxjpeg_last_error(); }
long JpegLastWarnings() { return nxjpeg_last_warnings(); }
void JpegSetQuiet(bool quiet) { nxjpeg_quiet(quiet ? 1 : 0); }

long LoadPicImageFromBytes(const uint8_t* data, size_t length, PicImage* image, const ColorTable16* palette)
{
    if (!image || !data || length > size_t(0x7FFFFFFF))
        return 0;
    JpegUse use;
    if (!use.ok())
        return 0;
    JpegProbeRecord probe{data, long(length)};
    if (JpegProbe(&probe) != 0)
        return 0;
    if (probe.width <= 0 || probe.height <= 0 || probe.width > 32767 || probe.height > 32767)
        return 0;
    // With both sides at most 32767 the product is at most 1073676289, which fits a 32-bit long.
    const long pixels = long(probe.width) * long(probe.height);
    if (pixels > kMaxPicPixels)
        return 0;
    // The indices are one byte a pixel; a stream that decodes to more components
    // (no palette given) cannot go into a picture.
    if (!palette && probe.components != 1)
        return 0;
    FWHandle h = image->handle ? FW_HandleResize(image->handle, size_t(pixels)) : FW_HandleAlloc(size_t(pixels));
    if (!h) {
        if (image->handle)
            FW_HandleFree(image->handle);
        image->handle = nullptr;
        image->width = image->height = 0;
        return 0;
    }
    image->handle = h;
    void* pixelsOut = FW_HandleLock(h);
    if (!pixelsOut) {
        image->width = image->height = 0;
        return 0;
    }
    // Without a palette, mode 2 gives the library's rows, one byte a pixel because only
    // single-component streams get here. Flags 4 sets bits 2-3 to 1, the fast inverse DCT.
    const int r = JpegDecode(data, long(length), pixelsOut, probe.width, palette, palette ? 0 : 2, 4, probe.height);
    FW_HandleUnlock(h);
    if (r != 0) {
        // Zero sizes mark the picture as empty while its handle stays for a later load to resize.
        image->width = image->height = 0;
        return 0;
    }
    image->width = int16_t(probe.width);
    image->height = int16_t(probe.height);
    return pixels;
}

long LoadPicImage(FWFile file, PicImage* image, const ColorTable16* palette)
{
    if (file == FW_INVALID_FILE || !image)
        return 0;
    const long size = FW_FileSize(file);
    const long here = FW_FileTell(file);
    if (size <= 0 || here < 0 || here > size)
        return 0;
    // Reading starts at the current position: a 1000-byte file at position 200 gives 800 bytes.
    const long count = size - here;
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size_t(count));
    } catch (...) {
        return 0;
    }
    if (FW_FileRead(file, count, bytes.data()) != count)
        return 0;
    return LoadPicImageFromBytes(bytes.data(), bytes.size(), image, palette);
}
