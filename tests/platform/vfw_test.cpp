// AVI files written frame by frame, read back through the movie services.
#include "platform/qtmovie.h"
#include "platform/vfw.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

// The process id keeps test programs that run at the same time off each other's files. Within one
// process the same name gives the same path again.
std::string TempMovie(const char* name)
{
    return std::string(::testing::TempDir()) + "vfw_" + std::to_string(getpid()) + "_" + name;
}

// Header and pixel rows are kept apart because the stream calls take them apart: the header goes
// to AVIStreamSetFormat, the bits to AVIStreamWrite. There is no colour table, so only 16 and 24
// bits fit here.
struct Dib {
    BITMAPINFOHEADER header{};
    std::vector<uint8_t> bits;
};

// A bottom-up frame whose upper half is `top` and lower half `bottom` (0xRRGGBB).
Dib MakeFrame(int width, int height, int bitCount, uint32_t top, uint32_t bottom)
{
    Dib d;
    d.header.biSize = sizeof(BITMAPINFOHEADER);
    d.header.biWidth = width;
    d.header.biHeight = height;
    d.header.biPlanes = 1;
    d.header.biBitCount = WORD(bitCount);
    d.header.biCompression = BI_RGB;
    // DIB rows are padded to a multiple of 4 bytes. A width of 3 at 24 bits is 72 bits, (72 + 31)
    // / 32 = 3 words, so 12 bytes for 9 bytes of pixels.
    const size_t row = ((size_t(width) * bitCount + 31) / 32) * 4;
    d.header.biSizeImage = DWORD(row * height);
    d.bits.assign(row * height, 0);
    for (int y = 0; y < height; ++y) {
        // Row 0 of a bottom-up DIB is the picture's bottom row.
        const uint32_t c = y < height / 2 ? bottom : top;
        const int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
        uint8_t* p = d.bits.data() + row * y;
        for (int x = 0; x < width; ++x) {
            if (bitCount == 24) {
                p[3 * x] = uint8_t(b);
                p[3 * x + 1] = uint8_t(g);
                p[3 * x + 2] = uint8_t(r);
            } else {
                // Five bits a channel with red highest, stored low byte first. 0xF80000 has r =
                // 248, so 248 >> 3 = 31 and v = 0x7C00, written as 00 7C.
                const uint16_t v = uint16_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
                p[2 * x] = uint8_t(v);
                p[2 * x + 1] = uint8_t(v >> 8);
            }
        }
    }
    return d;
}

// Compares channel by channel, so a difference in one cannot be hidden by a carry into the next.
// Bits 24 to 31 are ignored, whatever the decoder leaves there.
bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > tolerance)
            return false;
    return true;
}

// Writes the frames through a compressor (handler 0: uncompressed), 10 frames a second.
HRESULT WriteMovie(const std::string& path, DWORD handler, const std::vector<Dib>& frames)
{
    PAVIFILE file = nullptr;
    // Nothing has been created when the open fails, so this return has nothing to release. Later
    // failures are kept in r and fall through to the releases at the end.
    HRESULT r = AVIFileOpen(&file, path.c_str(), OF_WRITE | OF_CREATE, nullptr);
    if (r != AVIERR_OK)
        return r;
    AVISTREAMINFO info;
    info.fccType = streamtypeVIDEO;
    info.dwScale = 1;
    info.dwRate = 10;
    PAVISTREAM raw = nullptr, compressed = nullptr;
    r = AVIFileCreateStream(file, &raw, &info);
    if (r == AVIERR_OK && handler) {
        AVICOMPRESSOPTIONS options{};
        options.fccHandler = handler;
        // Every frame is a key frame, so each one can be decoded without those before it.
        options.dwKeyFrameEvery = 1;
        options.dwQuality = DWORD(-1);
        options.dwFlags = AVICOMPRESSF_KEYFRAMES | AVICOMPRESSF_VALID;
        r = AVIMakeCompressedStream(&compressed, raw, &options, nullptr);
    }
    // With a compressor, the format and frames must go to the compressed stream: the raw one
    // refuses a format once it has been wrapped. The format is set once, from the first frame, so
    // the list must not be empty and its frames must share one size and depth.
    PAVISTREAM target = compressed ? compressed : raw;
    if (r == AVIERR_OK)
        r = AVIStreamSetFormat(target, 0, (LPVOID)&frames[0].header, sizeof(BITMAPINFOHEADER));
    for (size_t i = 0; r == AVIERR_OK && i < frames.size(); ++i)
        r = AVIStreamWrite(target, LONG(i), 1, (LPVOID)frames[i].bits.data(), LONG(frames[i].bits.size()),
                           AVIIF_KEYFRAME, nullptr, nullptr);
    // Released from the outermost stream down to the file, after a failure too. For handler 0 the
    // compressed stream is still null here.
    AVIStreamRelease(compressed);
    AVIStreamRelease(raw);
    AVIFileRelease(file);
    return r;
}

TEST(VideoFile, FramesWrittenThroughEachCompressorReadBackInOrderAndUpright)
{
    struct Case {
        DWORD handler;
        int bitCount;
        // Largest difference allowed per channel: none for plain 24-bit, 8 for what 16-bit pixels
        // lose, more for the lossier codecs.
        int tolerance;
    } cases[] = {
        {0, 24, 0},
        {0, 16, 8},
        {mmioFOURCC('M', 'S', 'V', 'C'), 16, 8},
        {mmioFOURCC('m', 's', 'v', 'c'), 24, 8},
        {mmioFOURCC('M', 'J', 'P', 'G'), 16, 24},
        {mmioFOURCC('c', 'v', 'i', 'd'), 24, 40},
    };
    // Pairs of top and bottom colour. Each half differs from the other half and from the same half
    // of the other frames, so a flipped picture or a swapped frame shows. The channels are 0 or
    // 0xF8, whose low three bits are clear, so packing to five bits drops nothing.
    const uint32_t colours[3][2] = {{0xF80000, 0x0000F8}, {0x00F800, 0xF8F8F8}, {0x000000, 0xF8F800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "handler " << std::hex << c.handler << " bits " << std::dec << c.bitCount);
        std::vector<Dib> frames;
        for (const auto& pair : colours)
            frames.push_back(MakeFrame(64, 48, c.bitCount, pair[0], pair[1]));
        const std::string path = TempMovie("frames.avi");
        ASSERT_EQ(WriteMovie(path, c.handler, frames), AVIERR_OK);
        HMOVIEFILE file = nullptr;
        HMOVIE movie = nullptr;
        ASSERT_EQ(QTOpenMovieFile(path.c_str(), &file), 0);
        ASSERT_EQ(QTNewMovieFromFile(&movie, file), 0);
        // Closed before any frame is decoded: the movie has to work without the file handle.
        QTCloseMovieFile(file);
        RECT box;
        QTGetMovieBox(movie, &box);
        EXPECT_EQ(box.right - box.left, 64);
        EXPECT_EQ(box.bottom - box.top, 48);
        EXPECT_EQ(QTGetMovieFrameCount(movie), 3);
        const int32_t scale = QTGetMovieTimeScale(movie);
        std::vector<uint32_t> pixels(64 * 48);
        for (int k = 0; k < 3; ++k) {
            // Asks for the middle of frame k, so that rounding cannot land on a neighbour. With a
            // scale of 600, frame 1 runs from 60 to 120 and the time asked for is 60 + 30 = 90.
            ASSERT_EQ(QTDecodeMovieFrame(movie, scale * k / 10 + scale / 20, pixels.data(), pixels.size()), 0);
            // Decoded rows run from the top down, unlike the DIB's. Rows 8 and 40 lie 16 rows
            // either side of the colour change at row 24, clear of blocks that straddle it.
            EXPECT_TRUE(Near(pixels[8 * 64 + 32], colours[k][0], c.tolerance)) << "frame " << k << " top "
                                                                                << std::hex << pixels[8 * 64 + 32];
            EXPECT_TRUE(Near(pixels[40 * 64 + 32], colours[k][1], c.tolerance)) << "frame " << k << " bottom "
                                                                                 << std::hex << pixels[40 * 64 + 32];
        }
        QTDisposeMovie(movie);
        std::remove(path.c_str());
    }
}

TEST(VideoFile, RefusesWhatItCannotWrite)
{
    const std::string path = TempMovie("bad.avi");
    PAVIFILE file = nullptr;
    EXPECT_EQ(AVIFileOpen(&file, "/nonexistent-folder/x.avi", OF_WRITE | OF_CREATE, nullptr), AVIERR_FILEOPEN);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(AVIFileOpen(&file, path.c_str(), 0, nullptr), AVIERR_BADPARAM);  // reading is not offered
    ASSERT_EQ(AVIFileOpen(&file, path.c_str(), OF_WRITE | OF_CREATE, nullptr), AVIERR_OK);
    AVISTREAMINFO info;
    info.fccType = streamtypeVIDEO;
    info.dwScale = 1;
    PAVISTREAM raw = nullptr, compressed = nullptr;
    EXPECT_EQ(AVIFileCreateStream(file, &raw, &info), AVIERR_BADPARAM);  // no rate
    // Only the rate is added, which shows that its absence was the reason for the refusal.
    info.dwRate = 10;
    ASSERT_EQ(AVIFileCreateStream(file, &raw, &info), AVIERR_OK);
    AVICOMPRESSOPTIONS options{};
    options.fccHandler = mmioFOURCC('X', 'Y', 'Z', 'W');
    EXPECT_EQ(AVIMakeCompressedStream(&compressed, raw, &options, nullptr), AVIERR_NOCOMPRESSOR);
    options.fccHandler = mmioFOURCC('M', 'S', 'V', 'C');
    ASSERT_EQ(AVIMakeCompressedStream(&compressed, raw, &options, nullptr), AVIERR_OK);
    // 62 is 15 blocks and 2 pixels over, while the depth and height are acceptable.
    Dib odd = MakeFrame(62, 48, 16, 0, 0);  // Video 1 codes 4 x 4 blocks
    EXPECT_EQ(AVIStreamSetFormat(compressed, 0, &odd.header, sizeof odd.header), AVIERR_BADFORMAT);
    Dib frame = MakeFrame(64, 48, 16, 0xFF0000, 0);
    EXPECT_EQ(AVIStreamSetFormat(raw, 0, &frame.header, sizeof frame.header), AVIERR_BADPARAM);  // replaced
    // Each bad header starts as a copy of the good one, so just one field is wrong at a time.
    BITMAPINFOHEADER bad = frame.header;
    bad.biBitCount = 32;
    EXPECT_EQ(AVIStreamSetFormat(compressed, 0, &bad, sizeof bad), AVIERR_BADFORMAT);
    bad = frame.header;
    bad.biWidth = 100000;
    EXPECT_EQ(AVIStreamSetFormat(compressed, 0, &bad, sizeof bad), AVIERR_BADFORMAT);
    // The refused formats above must not have left one set.
    EXPECT_EQ(AVIStreamWrite(compressed, 0, 1, frame.bits.data(), LONG(frame.bits.size()), 0, nullptr, nullptr),
              AVIERR_BADPARAM);  // no format yet
    ASSERT_EQ(AVIStreamSetFormat(compressed, 0, &frame.header, sizeof frame.header), AVIERR_OK);
    // The frame is 128 * 48 = 6144 bytes and one less is offered.
    EXPECT_EQ(AVIStreamWrite(compressed, 0, 1, frame.bits.data(), LONG(frame.bits.size()) - 1, 0, nullptr, nullptr),
              AVIERR_BADPARAM);  // short buffer
    // Frame 0 is still the next one due, as the refused writes did not count.
    EXPECT_EQ(AVIStreamWrite(compressed, 1, 1, frame.bits.data(), LONG(frame.bits.size()), 0, nullptr, nullptr),
              AVIERR_BADPARAM);  // a gap
    LONG written = 0;
    EXPECT_EQ(AVIStreamWrite(compressed, 0, 1, frame.bits.data(), LONG(frame.bits.size()), 0, &written, nullptr),
              AVIERR_OK);
    EXPECT_EQ(written, 1);
    AVIStreamRelease(compressed);
    AVIStreamRelease(raw);
    AVIFileRelease(file);
    std::remove(path.c_str());
}

TEST(VideoFile, CompressorsOpenByCodeAndDescribeThemselves)
{
    // Uncompressed DIB has no compressor to open, and the next line shows that a known code under
    // another type is not enough.
    EXPECT_EQ(ICOpen(mmioFOURCC('V', 'I', 'D', 'C'), mmioFOURCC('D', 'I', 'B', ' '), ICMODE_QUERY), nullptr);
    EXPECT_EQ(ICOpen(mmioFOURCC('a', 'u', 'd', 'c'), mmioFOURCC('M', 'S', 'V', 'C'), ICMODE_QUERY), nullptr);
    // This code is a second name for the same compressor, which reports itself under its main code
    // below.
    HIC video1 = ICOpen(mmioFOURCC('V', 'I', 'D', 'C'), mmioFOURCC('c', 'r', 'a', 'm'), ICMODE_QUERY);
    ASSERT_NE(video1, nullptr);
    ICINFO info;
    ASSERT_EQ(ICGetInfo(video1, &info, sizeof info), LRESULT(sizeof info));
    EXPECT_EQ(info.fccHandler, DWORD(mmioFOURCC('M', 'S', 'V', 'C')));
    EXPECT_EQ(std::u16string(info.szDescription), u"Microsoft Video 1");
    ICClose(video1);

    // The chooser's answer goes into the compressor state and the save options.
    NXSetCompressorChooserHook([](NXCompressorChoice* c) {
        // The hook answers in place of a dialog, so no user is needed.
        c->handler = mmioFOURCC('M', 'J', 'P', 'G');
        c->keyFrameEvery = 5;
        return IDOK;
    });
    COMPVARS state{};
    state.cbSize = sizeof state;
    ASSERT_TRUE(ICCompressorChoose(nullptr, ICMF_CHOOSE_KEYFRAME, nullptr, nullptr, &state, nullptr));
    EXPECT_EQ(state.fccHandler, DWORD(mmioFOURCC('M', 'J', 'P', 'G')));
    EXPECT_EQ(state.lKey, 5);
    // Choosing also opens the compressor. The state holds it until ICCompressorFree, which clears
    // the handle.
    EXPECT_NE(state.hic, nullptr);
    ICCompressorFree(&state);
    EXPECT_EQ(state.hic, nullptr);
    AVICOMPRESSOPTIONS options{};
    AVICOMPRESSOPTIONS* list[1] = {&options};
    EXPECT_EQ(AVISaveOptions(nullptr, ICMF_CHOOSE_KEYFRAME, 1, nullptr, list), IDOK);
    EXPECT_EQ(options.fccHandler, DWORD(mmioFOURCC('M', 'J', 'P', 'G')));
    EXPECT_EQ(options.dwKeyFrameEvery, 5u);
    EXPECT_TRUE(options.dwFlags & AVICOMPRESSF_VALID);
    NXSetCompressorChooserHook([](NXCompressorChoice*) { return IDCANCEL; });
    EXPECT_FALSE(ICCompressorChoose(nullptr, 0, nullptr, nullptr, &state, nullptr));
    EXPECT_EQ(AVISaveOptions(nullptr, 0, 1, nullptr, list), IDCANCEL);
    // The hook outlives the test unless it is cleared.
    NXSetCompressorChooserHook(nullptr);
}

}  // namespace
