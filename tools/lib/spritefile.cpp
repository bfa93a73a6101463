// Run-length coding of sprite frames.
#include "tools/lib/spritefile.h"
#include "framework/sprite.h"
#include <cstdio>

namespace {
void PutBE32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
// Overwrites four bytes that are already in out, for offsets and lengths that are known only once
// later data has been appended.
void SetBE32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = uint8_t(v >> 24);
    out[at + 1] = uint8_t(v >> 16);
    out[at + 2] = uint8_t(v >> 8);
    out[at + 3] = uint8_t(v);
}
// Keeps the low 16 bits, so a negative box edge is stored in two's complement: -8 becomes FF F8,
// which DecodeSpriteFrame turns back into -8 through int16_t.
void PutBE16(std::vector<uint8_t>& out, int v)
{
    out.push_back(uint8_t(uint16_t(v) >> 8));
    out.push_back(uint8_t(v));
}
uint32_t ReadBE32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
}  // namespace

// Builds a 9-byte header, an 8-byte table entry per frame and then the run lists, and has
// ValidateSpriteFile check the result before returning it. The error string is written only on
// failure.
std::vector<uint8_t> EncodeSpriteFile(const SpriteBox& box, const std::vector<SpriteImage>& frames,
                                      std::string* error)
{
    const int w = box.Width(), h = box.Height();
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return std::vector<uint8_t>();
    };
    // The header holds the frame count in a single byte.
    if (frames.size() > 255)
        return fail("more than 255 frames");
    if (!frames.empty() && (w <= 0 || h <= 0 || w > 32767 || h > 32767))
        return fail("empty frame box");
    for (const SpriteImage& f : frames)
        if (f.size() != size_t(w) * size_t(h))
            return fail("frame image does not match the box");

    std::vector<uint8_t> out;
    out.push_back(uint8_t(frames.size()));
    PutBE16(out, box.top);
    PutBE16(out, box.left);
    PutBE16(out, box.bottom);
    PutBE16(out, box.right);
    const size_t table = out.size();
    // Reserved as zeros; the loop below fills the first four bytes of each entry with the frame's
    // offset. With two frames the table covers bytes 9 to 24, so the 25 bytes are padded to 28
    // before the first run list.
    out.resize(out.size() + 8 * frames.size(), 0);
    // Run lists start on a multiple of 4 bytes of the file.
    while (out.size() % 4)
        out.push_back(0);
    for (size_t f = 0; f < frames.size(); ++f) {
        SetBE32(out, table + 8 * f, uint32_t(out.size()));
        const SpriteImage& img = frames[f];
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = img.data() + size_t(y) * size_t(w);
            // The row word is patched after its runs are written, since it carries their length. A
            // row 0 0 5 6 7 0 0 0 gives a skip of 2, then a literal of 3 with one pad byte: 12
            // bytes after the word.
            const size_t rowWord = out.size();
            PutBE32(out, uint32_t(SpriteOpRow) << 24);
            int x = 0;
            // Trailing transparent pixels of a row need no run.
            int last = w;
            while (last > 0 && row[last - 1] == 0)
                --last;
            while (x < last) {
                int start = x;
                if (row[x] == 0) {
                    while (x < last && row[x] == 0)
                        ++x;
                    PutBE32(out, (uint32_t(SpriteOpSkip) << 24) | uint32_t(x - start));
                } else {
                    while (x < last && row[x] != 0)
                        ++x;
                    PutBE32(out, (uint32_t(SpriteOpLiteral) << 24) | uint32_t(x - start));
                    out.insert(out.end(), row + start, row + x);
                    // Data padded so the next word starts 4-byte steps after this one.
                    for (int pad = (4 - (x - start) % 4) % 4; pad > 0; --pad)
                        out.push_back(0);
                }
            }
            // The length leaves out the row word itself. A fully transparent row has length 0 but
            // keeps its word, because the decoder counts rows by these words.
            SetBE32(out, rowWord, (uint32_t(SpriteOpRow) << 24) | uint32_t(out.size() - rowWord - 4));
        }
        PutBE32(out, uint32_t(SpriteOpEnd) << 24);
    }
    std::string why;
    if (!ValidateSpriteFile(out.data(), out.size(), &why))
        return fail("encoder produced a file the reader refuses: " + why);
    return out;
}

// Relies on a validated file and on a frame index below the count in byte 0: offsets and run
// lengths are used as read.
SpriteImage DecodeSpriteFrame(const std::vector<uint8_t>& file, int frame)
{
    const int top = int16_t((file[1] << 8) | file[2]), left = int16_t((file[3] << 8) | file[4]);
    const int bottom = int16_t((file[5] << 8) | file[6]), right = int16_t((file[7] << 8) | file[8]);
    const int w = right - left, h = bottom - top;
    SpriteImage img(size_t(w) * size_t(h), 0);
    size_t pos = ReadBE32(file.data() + kSpriteHeaderBytes + kSpriteFrameEntryBytes * size_t(frame));
    // Starts one above the image, as the first row word moves it to row 0.
    int y = -1, x = 0;
    for (;;) {
        uint32_t word = ReadBE32(file.data() + pos);
        uint32_t op = word >> 24, n = word & 0xFFFFFF;
        pos += 4;
        if (op == SpriteOpEnd)
            break;
        if (op == SpriteOpRow) {
            ++y;
            x = 0;
        } else if (op == SpriteOpSkip) {
            x += int(n);
        } else if (op == SpriteOpLiteral) {
            for (uint32_t i = 0; i < n; ++i)
                img[size_t(y) * size_t(w) + size_t(x) + i] = file[pos + i];
            x += int(n);
            // Steps over the padding too: 5 literal pixels occupy 8 bytes.
            pos += (n + 3) & ~3u;
        }
    }
    return img;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing comes first in the expression so that it happens even after a short write. Its
    // result counts because buffered bytes may fail to be written only at that point.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}
