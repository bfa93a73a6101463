// AVI files written through libavformat (the movie codecs module); compressors are
// libavcodec's encoders. vfw.cpp hands the calls on and keeps the compressor chooser.
#include "platform/moviecodecs/moviecodecs.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}


#include <cstring>
#include <string>
#include <vector>

namespace {

// Largest frame side accepted by AVIStreamSetFormat. With it the biggest image, 8192 x 8192 at 24
// bits, is 201326592 bytes, so image and row sizes still fit the int and LONG values they are cast
// to further down.
constexpr int kMaxSide = 8192;

// One compressor offered to callers. Streams and NXCompressor handles keep plain pointers to these
// entries, which works because the table is static and constant.
struct CompressorEntry {
    DWORD handler;
    AVCodecID codec;
    AVPixelFormat input;          // what the encoder takes
    int sideMultiple;             // frame sides must be multiples of this
    const char16_t* shortName;
    const char16_t* description;
};

// Microsoft Video 1 must stay first: FindCompressor returns element 0 for the alternative code.
const CompressorEntry kCompressors[] = {
    {mmioFOURCC('M', 'S', 'V', 'C'), AV_CODEC_ID_MSVIDEO1, AV_PIX_FMT_RGB555LE, 4, u"MS-CRAM", u"Microsoft Video 1"},
    {mmioFOURCC('M', 'J', 'P', 'G'), AV_CODEC_ID_MJPEG, AV_PIX_FMT_YUVJ420P, 2, u"MJPEG", u"Motion JPEG"},
    {mmioFOURCC('c', 'v', 'i', 'd'), AV_CODEC_ID_CINEPAK, AV_PIX_FMT_RGB24, 4, u"Cinepak", u"Cinepak"},
};

// Folds the letters A to Z of a four-character code to lower case, byte by byte, and leaves other
// bytes alone. 'MJPG' and 'mjpg' therefore compare equal.
DWORD LowerFourcc(DWORD code)
{
    DWORD out = 0;
    for (int i = 0; i < 4; ++i) {
        BYTE c = BYTE(code >> (8 * i));
        if (c >= 'A' && c <= 'Z')
            c = BYTE(c - 'A' + 'a');
        out |= DWORD(c) << (8 * i);
    }
    return out;
}

const CompressorEntry* FindCompressor(DWORD handler)
{
    const DWORD wanted = LowerFourcc(handler);
    // Video 1 is also known by its older code.
    if (wanted == mmioFOURCC('c', 'r', 'a', 'm'))
        return &kCompressors[0];
    // An entry counts only when the loaded libavcodec has an encoder for it, since FFmpeg can be
    // built without some of them.
    for (const CompressorEntry& c : kCompressors)
        if (LowerFourcc(c.handler) == wanted)
            return avcodec_find_encoder(c.codec) ? &c : nullptr;
    return nullptr;
}

// The pixel layout of a frame format (BITMAPINFOHEADER, BI_RGB, bottom-up or top-down).
AVPixelFormat DibPixelFormat(const BITMAPINFOHEADER& h)
{
    switch (h.biBitCount) {
    case 8: return AV_PIX_FMT_PAL8;
    case 16: return AV_PIX_FMT_RGB555LE;
    case 24: return AV_PIX_FMT_BGR24;
    // Other depths, 32 bits included, give AV_PIX_FMT_NONE, which AVIStreamSetFormat turns into
    // AVIERR_BADFORMAT.
    default: return AV_PIX_FMT_NONE;
    }
}

// Rows are padded to whole 32-bit words. For example, 3 pixels at 24 bits are 72 bits: (72 + 31) /
// 32 = 3 words, so 12 bytes.
size_t DibRowBytes(const BITMAPINFOHEADER& h) { return ((size_t(h.biWidth) * h.biBitCount + 31) / 32) * 4; }
size_t DibImageBytes(const BITMAPINFOHEADER& h)
{
    // A negative height marks a top-down image; only its magnitude counts for the size.
    return DibRowBytes(h) * size_t(h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight);
}

}  // namespace

// What a HIC points to. It borrows a kCompressors entry and owns nothing else.
struct NXCompressor {
    const CompressorEntry* entry;
};

// An open output file, shared by reference count: one for whoever opened it and one for each
// stream made on it. The last release, in ReleaseFile, writes the trailer and closes it.
struct NXAviFile {
    int refs = 1;
    AVFormatContext* format = nullptr;
    AVStream* video = nullptr;       // the file's one video stream
    // Also decides whether a trailer is due at the end.
    bool headerWritten = false;
    // Once set it stays set: later frames are refused and no trailer is written.
    bool failed = false;
    bool compressedClaim = false;    // a compressed stream writes in the raw stream's place
};

// A raw or compressed stream; both kinds write to the file's single video stream. It holds a
// reference on its file, and a compressed one also on its source. The encoder, scaler, frame and
// packet are made by SetUpEncoder and stay null for a raw stream.
struct NXAviStream {
    int refs = 1;
    NXAviFile* file = nullptr;
    NXAviStream* source = nullptr;   // compressed streams: the raw stream they replace
    AVISTREAMINFO info;
    const CompressorEntry* compressor = nullptr;
    // Distance between key frames, handed to the encoder as its group size.
    int keyFrameEvery = 1;
    std::vector<uint8_t> format;     // BITMAPINFOHEADER + colour table
    // Frames accepted so far, which is also the number the next frame must carry and its
    // timestamp.
    LONG written = 0;
    AVCodecContext* encoder = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;

    // Valid only once format is filled; AVIStreamSetFormat stores nothing shorter than a
    // BITMAPINFOHEADER. An empty format is the sign that no format has been set.
    const BITMAPINFOHEADER& Header() const { return *reinterpret_cast<const BITMAPINFOHEADER*>(format.data()); }
    void Free()
    {
        // Each of these calls accepts null, so Free also cleans up after a SetUpEncoder that
        // stopped halfway. sws_freeContext gets the pointer by value, hence the reset by hand; the
        // others clear it themselves.
        sws_freeContext(scaler);
        scaler = nullptr;
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&encoder);
    }
};

namespace {

// Called at the first frame and not at opening, because the header needs the codec parameters that
// AVIStreamSetFormat fills in. A failure is remembered and not tried again.
bool WriteHeaderOnce(NXAviFile* f)
{
    if (f->headerWritten)
        return true;
    if (f->failed || avformat_write_header(f->format, nullptr) < 0) {
        f->failed = true;
        return false;
    }
    f->headerWritten = true;
    return true;
}

// Sends one packet to the muxer. Its timestamps arrive as frame numbers, in units of dwScale /
// dwRate seconds, and the duration of 1 is one frame.
bool WritePacket(NXAviStream* s, AVPacket* packet)
{
    NXAviFile* f = s->file;
    packet->stream_index = f->video->index;
    packet->duration = 1;
    // The muxer may change the stream's time base when it writes the header.
    av_packet_rescale_ts(packet, AVRational{int(s->info.dwScale), int(s->info.dwRate)}, f->video->time_base);
    // The muxer takes over the packet's data and leaves the packet blank, so Drain can reuse the
    // same one and the raw path still frees its own.
    if (av_interleaved_write_frame(f->format, packet) < 0) {
        f->failed = true;
        return false;
    }
    return true;
}

// Moves every packet the encoder has ready into the file. EAGAIN (it wants another frame) and EOF
// (it is flushed) are both the normal end.
bool Drain(NXAviStream* s)
{
    for (;;) {
        const int r = avcodec_receive_packet(s->encoder, s->packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0 || !WritePacket(s, s->packet))
            return false;
    }
}

// The colour table of an 8-bit frame as libav's palette (0xAARRGGBB words).
void FillPalette(const NXAviStream* s, uint32_t palette[256])
{
    std::memset(palette, 0, 256 * sizeof(uint32_t));
    const BITMAPINFOHEADER& h = s->Header();
    // A biClrUsed of 0 means the full 256 colours. The loop also stops at the end of the stored
    // format, and entries not reached stay 0.
    const size_t colours = h.biClrUsed ? std::min<size_t>(h.biClrUsed, 256) : 256;
    const auto* table = reinterpret_cast<const RGBQUAD*>(s->format.data() + h.biSize);
    for (size_t i = 0; i < colours && h.biSize + (i + 1) * sizeof(RGBQUAD) <= s->format.size(); ++i)
        palette[i] = 0xFF000000u | (uint32_t(table[i].rgbRed) << 16) | (uint32_t(table[i].rgbGreen) << 8) |
                     table[i].rgbBlue;
}

// Makes the encoder, its input frame and the scaler for the stored format. On an error it leaves
// what it has made so far; AVIStreamSetFormat then calls Free.
HRESULT SetUpEncoder(NXAviStream* s)
{
    const BITMAPINFOHEADER& h = s->Header();
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // Sides are refused rather than padded or cropped: 322 x 240 fails for Video 1, as 322 % 4 is
    // 2.
    if (h.biWidth % s->compressor->sideMultiple || height % s->compressor->sideMultiple)
        return AVIERR_BADFORMAT;
    const AVCodec* codec = avcodec_find_encoder(s->compressor->codec);
    if (!codec)
        return AVIERR_NOCOMPRESSOR;
    s->encoder = avcodec_alloc_context3(codec);
    s->frame = av_frame_alloc();
    s->packet = av_packet_alloc();
    if (!s->encoder || !s->frame || !s->packet)
        return AVIERR_MEMORY;
    AVCodecContext* e = s->encoder;
    e->width = h.biWidth;
    e->height = height;
    e->pix_fmt = s->compressor->input;
    const AVStream* video = s->file->video;
    e->time_base = video->time_base;
    // The inverse of the time base: scale 1 and rate 15 give a time base of 1/15 and a frame rate
    // of 15/1.
    e->framerate = AVRational{video->time_base.den, video->time_base.num};
    e->gop_size = s->keyFrameEvery;
    e->thread_count = 1;
    e->flags |= AV_CODEC_FLAG_BITEXACT;
    if (s->compressor->codec == AV_CODEC_ID_MJPEG) {
        const DWORD q = s->info.dwQuality;
        // Maps quality 0..10000 to a quantiser scale where lower is better: 10000 gives 2, 7500
        // gives 2 + 2500 * 29 / 10000 = 9, and 0 gives 31. The default (-1) or a value out of
        // range gives 3.
        const int scale = q == DWORD(-1) || q > 10000 ? 3 : 2 + int((10000 - q) * 29 / 10000);
        e->flags |= AV_CODEC_FLAG_QSCALE;
        e->global_quality = FF_QP2LAMBDA * scale;
    }
    if (avcodec_open2(e, codec, nullptr) < 0)
        return AVIERR_COMPRESSOR;
    // Must follow avcodec_open2, which may add codec data that the file header needs.
    if (avcodec_parameters_from_context(s->file->video->codecpar, e) < 0)
        return AVIERR_MEMORY;
    s->frame->format = e->pix_fmt;
    s->frame->width = e->width;
    s->frame->height = e->height;
    // The buffer is sized from the format, width and height set just above.
    if (av_frame_get_buffer(s->frame, 0) < 0)
        return AVIERR_MEMORY;
    // Source and target have the same size, so this only converts the pixel format and point
    // sampling is enough.
    s->scaler = sws_getContext(e->width, e->height, DibPixelFormat(h), e->width, e->height, e->pix_fmt, SWS_POINT,
                               nullptr, nullptr, nullptr);
    return s->scaler ? AVIERR_OK : AVIERR_BADFORMAT;
}

void DescribeRawStream(NXAviStream* s)
{
    const BITMAPINFOHEADER& h = s->Header();
    AVCodecParameters* p = s->file->video->codecpar;
    p->codec_type = AVMEDIA_TYPE_VIDEO;
    p->codec_id = AV_CODEC_ID_RAWVIDEO;
    // A tag of 0 leaves the choice to the muxer.
    p->codec_tag = 0;
    p->width = h.biWidth;
    p->height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    p->format = DibPixelFormat(h);
    p->bits_per_coded_sample = h.biBitCount;
}

}  // namespace

// The writing services, under the names of vfw.h; NXAviCodecs puts them in the table.
namespace avi {

// The log level is global to the FFmpeg libraries and shared with the movie reader, which sets it
// to quiet at its first opening; the later call wins.
void AVIFileInit() { av_log_set_level(AV_LOG_ERROR); }

HRESULT AVIFileOpen(PAVIFILE* file, LPCSTR path, UINT mode)
{
    if (!file)
        return AVIERR_BADPARAM;
    *file = nullptr;
    // Only creating a file for writing is offered, so both mode flags are required.
    if (!path || !*path || !(mode & OF_WRITE) || !(mode & OF_CREATE))
        return AVIERR_BADPARAM;
    auto* f = new NXAviFile;
    const AVOutputFormat* avi = av_guess_format("avi", nullptr, nullptr);
    if (!avi || avformat_alloc_output_context2(&f->format, avi, nullptr, path) < 0 || !f->format) {
        delete f;
        return AVIERR_MEMORY;
    }
    // Keeps varying data such as library versions out of the file, so the same frames give the
    // same bytes.
    f->format->flags |= AVFMT_FLAG_BITEXACT;
    if (avio_open(&f->format->pb, path, AVIO_FLAG_WRITE) < 0) {
        avformat_free_context(f->format);
        delete f;
        return AVIERR_FILEOPEN;
    }
    *file = f;
    return AVIERR_OK;
}

HRESULT AVIFileCreateStream(PAVIFILE file, PAVISTREAM* stream, AVISTREAMINFO* info)
{
    if (!stream)
        return AVIERR_BADPARAM;
    *stream = nullptr;
    // file->video is never cleared, so a file gets one video stream in its whole life, even after
    // that stream is released.
    if (!file || !info || info->fccType != streamtypeVIDEO || !info->dwRate || !info->dwScale || file->video)
        return AVIERR_BADPARAM;
    file->video = avformat_new_stream(file->format, nullptr);
    if (!file->video)
        return AVIERR_MEMORY;
    // Seconds per frame as scale over rate: 100 / 1500 is 1/15 of a second.
    file->video->time_base = AVRational{int(info->dwScale), int(info->dwRate)};
    auto* s = new NXAviStream;
    s->file = file;
    s->info = *info;
    // Lets the caller release the file before the stream.
    ++file->refs;
    *stream = s;
    return AVIERR_OK;
}

HRESULT AVIMakeCompressedStream(PAVISTREAM* compressed, PAVISTREAM source, AVICOMPRESSOPTIONS* options)
{
    if (!compressed)
        return AVIERR_BADPARAM;
    *compressed = nullptr;
    // The source must be a raw stream with no format yet, and only one compressed stream at a time
    // may stand in for it.
    if (!source || source->source || !options || source->file->compressedClaim || !source->format.empty())
        return AVIERR_BADPARAM;
    const CompressorEntry* entry = FindCompressor(options->fccHandler);
    if (!entry)
        return AVIERR_NOCOMPRESSOR;
    auto* s = new NXAviStream;
    s->file = source->file;
    s->source = source;
    s->info = source->info;
    s->info.fccHandler = entry->handler;
    s->info.dwQuality = options->dwQuality;
    s->compressor = entry;
    // Without the flag, or with an interval of 0, the interval is 1. The cap of 9999 keeps the
    // value well inside an int.
    s->keyFrameEvery = (options->dwFlags & AVICOMPRESSF_KEYFRAMES) && options->dwKeyFrameEvery
                           ? int(std::min<DWORD>(options->dwKeyFrameEvery, 9999))
                           : 1;
    ++source->refs;
    ++source->file->refs;
    source->file->compressedClaim = true;
    *compressed = s;
    return AVIERR_OK;
}

// Sets the frame format, once per stream and before any frame. For a compressed stream this also
// opens the encoder.
HRESULT AVIStreamSetFormat(PAVISTREAM stream, LONG position, LPVOID format, LONG size)
{
    if (!stream || !format || position != 0 || size < LONG(sizeof(BITMAPINFOHEADER)) || !stream->format.empty())
        return AVIERR_BADPARAM;
    // A raw stream a compressed one stands in for takes no frames of its own.
    if (!stream->source && stream->file->compressedClaim)
        return AVIERR_BADPARAM;
    // Copied out because the caller's pointer need not be aligned for the structure.
    BITMAPINFOHEADER h;
    std::memcpy(&h, format, sizeof h);
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // Keeping biSize within size means the colour table's offset, which FillPalette relies on,
    // lies inside the stored copy.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > DWORD(size) || h.biCompression != BI_RGB ||
        h.biWidth <= 0 || h.biWidth > kMaxSide || height == 0 || height > kMaxSide ||
        DibPixelFormat(h) == AV_PIX_FMT_NONE)
        return AVIERR_BADFORMAT;
    // An 8-bit format must bring its whole colour table: with a 40-byte header and biClrUsed 0
    // that is 40 + 256 * 4 = 1064 bytes, with 16 colours 104.
    if (h.biBitCount == 8 && (size_t(size) < h.biSize + (h.biClrUsed ? std::min<DWORD>(h.biClrUsed, 256) : 256) * 4))
        return AVIERR_BADFORMAT;
    // Stored before the encoder is set up, since SetUpEncoder reads it through Header().
    stream->format.assign(static_cast<const uint8_t*>(format), static_cast<const uint8_t*>(format) + size);
    if (stream->compressor) {
        const HRESULT r = SetUpEncoder(stream);
        if (r != AVIERR_OK) {
            // Puts the stream back to having no format, so the caller may try another one.
            stream->Free();
            stream->format.clear();
        }
        return r;
    }
    DescribeRawStream(stream);
    return AVIERR_OK;
}

HRESULT AVIStreamWrite(PAVISTREAM stream, LONG start, LONG samples, LPVOID buffer, LONG bufferSize,
                       LONG* samplesWritten, LONG* bytesWritten)
{
    if (samplesWritten)
        *samplesWritten = 0;
    if (bytesWritten)
        *bytesWritten = 0;
    // One frame a call, in order and without gaps: start must be 0, then 1, and so on.
    if (!stream || stream->format.empty() || !buffer || samples != 1 || start != stream->written)
        return AVIERR_BADPARAM;
    const BITMAPINFOHEADER& h = stream->Header();
    const size_t imageBytes = DibImageBytes(h);
    if (bufferSize < 0 || size_t(bufferSize) < imageBytes)
        return AVIERR_BADPARAM;
    NXAviFile* f = stream->file;
    if (f->failed || !WriteHeaderOnce(f))
        return AVIERR_FILEWRITE;
    const auto* bits = static_cast<const uint8_t*>(buffer);
    if (!stream->compressor) {
        AVPacket* packet = av_packet_alloc();
        if (!packet || av_new_packet(packet, int(imageBytes)) < 0) {
            av_packet_free(&packet);
            return AVIERR_MEMORY;
        }
        // The muxer describes uncompressed frames as top-down: bottom-up rows are turned over.
        const size_t rowBytes = DibRowBytes(h);
        const size_t rows = imageBytes / (rowBytes ? rowBytes : 1);
        // With three bottom-up rows, output rows 0, 1, 2 come from input rows 2, 1, 0. Padding is
        // copied along with each row.
        for (size_t y = 0; y < rows; ++y)
            std::memcpy(packet->data + y * rowBytes, bits + (h.biHeight > 0 ? rows - 1 - y : y) * rowBytes, rowBytes);
        packet->flags |= AV_PKT_FLAG_KEY;
        packet->pts = packet->dts = stream->written;
        // The palette goes with the first frame only, as the stream's format cannot change after
        // that.
        if (h.biBitCount == 8 && stream->written == 0) {
            uint32_t palette[256];
            FillPalette(stream, palette);
            if (uint8_t* side = av_packet_new_side_data(packet, AV_PKT_DATA_PALETTE, sizeof palette))
                std::memcpy(side, palette, sizeof palette);
        }
        const bool ok = WritePacket(stream, packet);
        av_packet_free(&packet);
        if (!ok)
            return AVIERR_FILEWRITE;
    } else {
        // Bottom-up rows are read from the last row with a negative stride.
        const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        const int rowBytes = int(DibRowBytes(h));
        // For 4 bottom-up rows of 8 bytes, reading starts at byte 24 and steps by -8.
        const uint8_t* planes[4] = {h.biHeight > 0 ? bits + size_t(height - 1) * rowBytes : bits, nullptr, nullptr,
                                    nullptr};
        int strides[4] = {h.biHeight > 0 ? -rowBytes : rowBytes, 0, 0, 0};
        uint32_t palette[256];
        if (h.biBitCount == 8) {
            FillPalette(stream, palette);
            // For PAL8 the scaler expects the palette as the second plane.
            planes[1] = reinterpret_cast<const uint8_t*>(palette);
            strides[1] = 4;
        }
        // The encoder may still hold a reference to the previous frame's buffer; this gives the
        // frame a new one in that case, so the old pixels are not overwritten.
        if (av_frame_make_writable(stream->frame) < 0)
            return AVIERR_MEMORY;
        sws_scale(stream->scaler, planes, strides, 0, height, stream->frame->data, stream->frame->linesize);
        stream->frame->pts = stream->written;
        if (avcodec_send_frame(stream->encoder, stream->frame) < 0 || !Drain(stream))
            return AVIERR_COMPRESSOR;
    }
    // Reached only on success, so a refused frame does not use up its number.
    ++stream->written;
    if (samplesWritten)
        *samplesWritten = 1;
    // This is the size of the uncompressed image, for compressed streams too.
    if (bytesWritten)
        *bytesWritten = LONG(imageBytes);
    return AVIERR_OK;
}

namespace {

// Drops one reference; the last one finishes and closes the file. written tells whether
// everything written reached the file.
ULONG ReleaseFile(PAVIFILE file, bool& written)
{
    written = true;
    if (!file)
        return 0;
    if (--file->refs > 0)
        return ULONG(file->refs);
    // A file that never got a frame has no header, so it gets no trailer either.
    if (file->headerWritten && !file->failed && av_write_trailer(file->format) < 0)
        file->failed = true;
    // Closing flushes what is still buffered, so a write error may first show here.
    if (avio_closep(&file->format->pb) < 0)
        file->failed = true;
    written = !file->failed;
    avformat_free_context(file->format);
    delete file;
    return 0;
}

}  // namespace

ULONG AVIFileRelease(PAVIFILE file)
{
    bool written;
    return ReleaseFile(file, written);
}

// Like AVIFileRelease, but reports the outcome. That is known only when this call drops the last
// reference, so streams must be released first; otherwise the answer is AVIERR_OK.
HRESULT NXAviFileClose(PAVIFILE file)
{
    bool written;
    ReleaseFile(file, written);
    return written ? AVIERR_OK : AVIERR_FILEWRITE;
}

ULONG AVIStreamRelease(PAVISTREAM stream)
{
    if (!stream)
        return 0;
    if (--stream->refs > 0)
        return ULONG(stream->refs);
    // A null frame makes the encoder give up the packets it still holds. This must come before
    // Free and while the file is still open.
    if (stream->encoder && stream->written > 0 && !stream->file->failed &&
        avcodec_send_frame(stream->encoder, nullptr) >= 0)
        Drain(stream);
    stream->Free();
    // Gives up the claim and the reference taken in AVIMakeCompressedStream. The call goes one
    // level deep at most, since a source never has a source.
    if (stream->source) {
        stream->file->compressedClaim = false;
        avi::AVIStreamRelease(stream->source);
    }
    // Comes last because the steps above still use the file.
    avi::AVIFileRelease(stream->file);
    delete stream;
    return 0;
}

HIC ICOpen(DWORD type, DWORD handler)
{
    // The type is compared without regard to letter case, as handlers are.
    if (LowerFourcc(type) != ICTYPE_VIDEO)
        return nullptr;
    const CompressorEntry* entry = FindCompressor(handler);
    return entry ? new NXCompressor{entry} : nullptr;
}

// Returns the number of bytes filled in, or 0 when an argument is missing or the record is too
// small.
LRESULT ICGetInfo(HIC compressor, ICINFO* info, DWORD size)
{
    if (!compressor || !info || size < sizeof(ICINFO))
        return 0;
    std::memset(info, 0, sizeof *info);
    info->dwSize = sizeof *info;
    info->fccType = ICTYPE_VIDEO;
    info->fccHandler = compressor->entry->handler;
    info->dwVersionICM = 0x0104;
    std::u16string name = compressor->entry->shortName, description = compressor->entry->description;
    // At most 15 and 127 characters are copied, so the zeros from the memset end both strings.
    std::memcpy(info->szName, name.c_str(), (std::min<size_t>(name.size(), 15)) * sizeof(WCHAR));
    std::memcpy(info->szDescription, description.c_str(), (std::min<size_t>(description.size(), 127)) * sizeof(WCHAR));
    return sizeof *info;
}

LRESULT ICClose(HIC compressor)
{
    delete compressor;
    return 0;
}

}  // namespace avi

// Fills the writing half of the table; NXMovieCodecs calls it once, while building its static
// table.
void NXAviCodecs(NXMovieCodecTable& t)
{
    t.aviFileInit = &avi::AVIFileInit;
    t.aviFileOpen = &avi::AVIFileOpen;
    t.aviFileCreateStream = &avi::AVIFileCreateStream;
    t.aviFileRelease = &avi::AVIFileRelease;
    t.aviFileClose = &avi::NXAviFileClose;
    t.aviMakeCompressedStream = &avi::AVIMakeCompressedStream;
    t.aviStreamSetFormat = &avi::AVIStreamSetFormat;
    t.aviStreamWrite = &avi::AVIStreamWrite;
    t.aviStreamRelease = &avi::AVIStreamRelease;
    t.icOpen = &avi::ICOpen;
    t.icGetInfo = &avi::ICGetInfo;
    t.icClose = &avi::ICClose;
}
