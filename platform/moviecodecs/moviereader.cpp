// Reading movies over FFmpeg (the movie codecs module): the bytes, held in memory, are
// demuxed once into a table of the video track's packets; a frame is shown by decoding
// from the nearest key frame before it, so going to any time and looping need no seeking.
// A sound track is decoded whole when the movie is made, into 16-bit PCM that a playing
// controller (qtmovie.cpp) hands to the wave output.
#include "platform/moviecodecs/moviecodecs.h"
#include "platform/qtmovie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/mathematics.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Limits on what a movie may hold (outside input).
constexpr size_t kMaxPackets = 1'000'000;
constexpr int64_t kMaxScale = 1'000'000;
// The sound kept of a movie: at most two channels and this many 16-bit samples (ten
// minutes of 48 kHz stereo); rates outside the range are not played.
constexpr size_t kMaxSoundSamples = size_t(48000) * 2 * 600;
constexpr int kMinSoundRate = 1000;
constexpr int kMaxSoundRate = 192000;

void QuietLibraries()
{
    static const bool once = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)once;
}

// Reads the movie from memory: the demuxer never opens files or URLs itself.
struct MemoryReader {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    size_t pos = 0;

    static int Read(void* opaque, uint8_t* buf, int size)
    {
        auto* r = static_cast<MemoryReader*>(opaque);
        if (size <= 0)
            return 0;
        const size_t left = r->size - r->pos;
        if (left == 0)
            return AVERROR_EOF;
        const size_t n = std::min(left, size_t(size));
        std::memcpy(buf, r->bytes + r->pos, n);
        r->pos += n;
        return int(n);
    }
    static int64_t Seek(void* opaque, int64_t offset, int whence)
    {
        auto* r = static_cast<MemoryReader*>(opaque);
        const int64_t size = int64_t(r->size);
        if (whence & AVSEEK_SIZE)
            return size;
        int64_t base = 0;
        switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = int64_t(r->pos); break;
        case SEEK_END: base = size; break;
        default: return AVERROR(EINVAL);
        }
        if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0 || base + offset > size)
            return AVERROR(EINVAL);
        r->pos = size_t(base + offset);
        return int64_t(r->pos);
    }
};

// An open demuxer over bytes in memory.
class Demuxer {
public:
    Demuxer(const uint8_t* bytes, size_t size)
    {
        m_reader.bytes = bytes;
        m_reader.size = size;
    }
    ~Demuxer()
    {
        avformat_close_input(&m_format);
        if (m_io) {
            av_freep(&m_io->buffer);
            avio_context_free(&m_io);
        }
    }
    Demuxer(const Demuxer&) = delete;
    Demuxer& operator=(const Demuxer&) = delete;

    // The index of the video stream, or -1 when the bytes are no usable movie.
    int Open()
    {
        QuietLibraries();
        constexpr int kBuffer = 32768;
        auto* buffer = static_cast<uint8_t*>(av_malloc(kBuffer));
        if (!buffer)
            return -1;
        m_io = avio_alloc_context(buffer, kBuffer, 0, &m_reader, &MemoryReader::Read, nullptr, &MemoryReader::Seek);
        if (!m_io) {
            av_free(buffer);
            return -1;
        }
        m_format = avformat_alloc_context();
        if (!m_format)
            return -1;
        m_format->pb = m_io;
        m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
        // AVI and QuickTime (with its MPEG-4 family) only.
        m_format->format_whitelist = av_strdup("avi,mov,mp4,m4a,3gp,3g2,mj2");
        AVDictionary* options = nullptr;
        av_dict_set(&options, "enable_drefs", "0", 0);
        const int opened = avformat_open_input(&m_format, nullptr, nullptr, &options);
        av_dict_free(&options);
        if (opened < 0)
            return -1;   // the context is freed by the failed open
        if (avformat_find_stream_info(m_format, nullptr) < 0)
            return -1;
        const int s = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        return s < 0 ? -1 : s;
    }
    AVFormatContext* Format() const { return m_format; }

private:
    MemoryReader m_reader;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_format = nullptr;
};

struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

// One sample of a decoded audio frame as a value in -1..1 (0 for formats not known).
double SampleValue(const AVFrame* f, int channel, int index)
{
    const AVSampleFormat format = AVSampleFormat(f->format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const int channels = f->ch_layout.nb_channels;
    const uint8_t* plane = f->extended_data[planar ? channel : 0];
    const size_t at = planar ? size_t(index) : size_t(index) * size_t(channels) + size_t(channel);
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8: return (plane[at] - 128) / 128.0;
    case AV_SAMPLE_FMT_S16: return reinterpret_cast<const int16_t*>(plane)[at] / 32768.0;
    case AV_SAMPLE_FMT_S32: return reinterpret_cast<const int32_t*>(plane)[at] / 2147483648.0;
    case AV_SAMPLE_FMT_FLT: return reinterpret_cast<const float*>(plane)[at];
    case AV_SAMPLE_FMT_DBL: return reinterpret_cast<const double*>(plane)[at];
    default: return 0;
    }
}

int16_t ToPcm16(double v)
{
    const double scaled = std::round(v * 32768.0);
    return int16_t(std::clamp(scaled, -32768.0, 32767.0));
}

// The movie's sound track decoded into interleaved 16-bit samples of at most two
// channels, starting at the movie's time 0 (lead silence added, or samples before it
// dropped). False when there is no track that decodes: the movie then plays silently.
struct DecodedSound {
    std::vector<int16_t> samples;
    int rate = 0;
    int channels = 0;
};

bool DecodeSound(AVFormatContext* fmt, int stream, const std::vector<AVPacket*>& packets, int64_t videoStartUs,
                 DecodedSound& out)
{
    const AVCodecParameters* par = fmt->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec || packets.empty())
        return false;
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    bool ok = decoder && frame && avcodec_parameters_to_context(decoder, par) >= 0;
    if (ok) {
        decoder->thread_count = 1;
        ok = avcodec_open2(decoder, codec, nullptr) >= 0;
    }
    const AVRational tb = fmt->streams[stream]->time_base;
    int64_t dropFrames = 0;   // sample frames before the movie's start still to drop
    bool first = true;
    auto take = [&](const AVFrame* f) {
        const int rate = f->sample_rate, channels = f->ch_layout.nb_channels;
        if (rate < kMinSoundRate || rate > kMaxSoundRate || channels <= 0 || f->nb_samples <= 0)
            return;
        if (first) {
            first = false;
            out.rate = rate;
            out.channels = std::min(channels, 2);
            // Where the track starts against the movie's first frame.
            const int64_t pts = f->pts != AV_NOPTS_VALUE ? f->pts : f->best_effort_timestamp;
            if (pts != AV_NOPTS_VALUE && tb.num > 0 && tb.den > 0) {
                const int64_t startUs = av_rescale_q(pts, tb, AVRational{1, 1000000});
                const int64_t lead = av_rescale(startUs - videoStartUs, rate, 1000000);
                if (lead > 0)
                    out.samples.assign(size_t(std::min<int64_t>(lead, int64_t(kMaxSoundSamples / 2))) *
                                           size_t(out.channels), 0);
                else
                    dropFrames = -lead;
            }
        }
        if (rate != out.rate)
            return;   // a track that changes its rate is kept only at the first
        for (int i = 0; i < f->nb_samples && out.samples.size() + size_t(out.channels) <= kMaxSoundSamples; ++i) {
            if (dropFrames > 0) {
                --dropFrames;
                continue;
            }
            for (int c = 0; c < out.channels; ++c)
                out.samples.push_back(ToPcm16(SampleValue(f, std::min(c, channels - 1), i)));
        }
    };
    auto drain = [&] {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            take(frame);
            av_frame_unref(frame);
        }
    };
    // Every packet, then the end (null) so that the decoder gives what it holds; a packet
    // the decoder cannot take yet goes again once its frames are out, a broken one is left.
    for (size_t i = 0; ok && i <= packets.size(); ++i) {
        AVPacket* p = i < packets.size() ? packets[i] : nullptr;
        if (avcodec_send_packet(decoder, p) == AVERROR(EAGAIN)) {
            drain();
            avcodec_send_packet(decoder, p);
        }
        drain();
    }
    av_frame_free(&frame);
    avcodec_free_context(&decoder);
    return ok && out.channels > 0 && !out.samples.empty();
}

}  // namespace

struct NXCodecMovie {
    // Packets in decoding order, with the presentation time of each (movie units).
    struct Packet {
        PacketPtr packet;
        int64_t time = 0;
        bool key = false;
    };
    std::vector<Packet> packets;
    // Frames in presentation order: start time (movie units) and packet index.
    struct Frame {
        int64_t time;
        size_t packet;
    };
    std::vector<Frame> frames;
    int64_t duration = 0;
    int32_t scale = 1000;
    int width = 0, height = 0;
    std::vector<int64_t> frameTimes;   // frames[i].time, for the movie's users
    // The sound track, 16-bit PCM (empty for a silent movie).
    std::vector<int16_t> sound;
    int soundRate = 0, soundChannels = 0;

    AVCodecContext* decoder = nullptr;
    AVFrame* decoded = nullptr;
    SwsContext* scaler = nullptr;
    // Decoding state: the next packet to send and the frame whose pixels are held.
    size_t nextPacket = 0;
    int64_t heldTime = -1;
    std::vector<uint32_t> pixels;   // width x height, 0x00RRGGBB
    struct AvFree {
        void operator()(uint8_t* p) const { av_free(p); }
    };
    std::unique_ptr<uint8_t, AvFree> scaled;   // what the scaler writes, rows aligned
    size_t scaledSize = 0;

    ~NXCodecMovie()
    {
        sws_freeContext(scaler);
        av_frame_free(&decoded);
        avcodec_free_context(&decoder);
    }

    size_t FrameAt(int64_t t) const
    {
        auto it = std::upper_bound(frames.begin(), frames.end(), t, [](int64_t v, const Frame& f) { return v < f.time; });
        return it == frames.begin() ? 0 : size_t(it - frames.begin()) - 1;
    }

    bool Convert(const AVFrame* f)
    {
        if (f->width <= 0 || f->height <= 0 || f->format < 0)
            return false;
        scaler = sws_getCachedContext(scaler, f->width, f->height, AVPixelFormat(f->format), width, height,
                                      AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler)
            return false;
        // The scaler's vector code writes whole blocks past a row's last pixel, and past the
        // last row: it scales into an aligned buffer with a spare row, whose rows are then
        // copied out.
        const int stride = (width * 4 + 63) & ~63;
        const size_t need = size_t(stride) * size_t(height + 1) + 64;
        if (scaledSize < need) {
            scaled.reset(static_cast<uint8_t*>(av_malloc(need)));
            scaledSize = scaled ? need : 0;
            if (!scaled)
                return false;
        }
        uint8_t* dst[4] = {scaled.get(), nullptr, nullptr, nullptr};
        const int dstStride[4] = {stride, 0, 0, 0};
        if (sws_scale(scaler, f->data, f->linesize, 0, f->height, dst, dstStride) != height)
            return false;
        pixels.resize(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y) {
            uint32_t* out = pixels.data() + size_t(y) * size_t(width);
            std::memcpy(out, scaled.get() + size_t(y) * size_t(stride), size_t(width) * 4);
            for (int x = 0; x < width; ++x)
                out[x] &= 0x00FFFFFFu;
        }
        return true;
    }

    // Decodes until the frame of presentation index i is held. False when it cannot be.
    bool Show(size_t i)
    {
        if (i >= frames.size())
            return false;
        const int64_t target = frames[i].time;
        if (heldTime == target)
            return true;
        size_t key = frames[i].packet;
        while (key > 0 && !packets[key].key)
            --key;
        if (key >= nextPacket || target < heldTime || heldTime < 0) {
            avcodec_flush_buffers(decoder);
            nextPacket = key;
        }
        return ShowFrom(target);
    }

    bool ShowFrom(int64_t target)
    {
        // Each round takes a frame or gives a packet: twice the packets and the drain bound it.
        for (size_t guard = 0; guard <= 2 * packets.size() + 8; ++guard) {
            int r = avcodec_receive_frame(decoder, decoded);
            if (r == 0) {
                const int64_t t = decoded->pts != AV_NOPTS_VALUE ? decoded->pts : decoded->best_effort_timestamp;
                const bool hit = t == target;
                const bool ok = hit && Convert(decoded);
                av_frame_unref(decoded);
                if (hit) {
                    heldTime = ok ? target : -1;
                    return ok;
                }
                continue;
            }
            if (r != AVERROR(EAGAIN))
                break;   // drained or failed
            if (nextPacket < packets.size()) {
                const int s = avcodec_send_packet(decoder, packets[nextPacket].packet.get());
                if (s != AVERROR(EAGAIN))
                    ++nextPacket;   // taken, or broken: go on with the next
            } else {
                avcodec_send_packet(decoder, nullptr);   // drain what the decoder holds
                nextPacket = packets.size() + 1;
            }
        }
        heldTime = -1;
        nextPacket = packets.size() + 1;   // forces a flush before the next attempt
        return false;
    }
};

namespace {

int Probe(const uint8_t* bytes, size_t size)
{
    if (!bytes || size == 0)
        return 1;
    Demuxer probe(bytes, size);
    return probe.Open() < 0 ? 1 : 0;
}

int Make(std::unique_ptr<NXCodecMovie>& movie, const uint8_t* bytes, size_t size)
{
    Demuxer demuxer(bytes, size);
    const int s = demuxer.Open();
    if (s < 0)
        return 1;
    AVFormatContext* fmt = demuxer.Format();
    const AVStream* stream = fmt->streams[s];
    const AVCodecParameters* par = stream->codecpar;
    if (par->width <= 0 || par->height <= 0 || par->width > kQTMaxMovieSide || par->height > kQTMaxMovieSide)
        return 1;
    const AVRational tb = stream->time_base;
    if (tb.num <= 0 || tb.den <= 0)
        return 1;
    movie->width = par->width;
    movie->height = par->height;
    // The movie's units: the track's own when they are fine whole fractions of a second,
    // else 600 a second (a frame rate of 4, 12, 24, 25 or 30 a second falls on them).
    movie->scale = tb.num == 1 && tb.den >= 600 && tb.den <= kMaxScale ? tb.den : 600;
    const AVRational movieTb{1, movie->scale};

    // The video packets with their presentation times (track units).
    struct Raw {
        PacketPtr packet;
        int64_t pts, dur;
        bool key;
    };
    std::vector<Raw> raw;
    // The sound track's packets, decoded once the pictures are known.
    const int soundStream = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, s, nullptr, 0);
    std::vector<PacketPtr> soundPackets;
    PacketPtr pkt(av_packet_alloc());
    if (!pkt)
        return 1;
    int64_t next = 0;
    while (av_read_frame(fmt, pkt.get()) >= 0) {
        if (soundStream >= 0 && pkt->stream_index == soundStream && pkt->size > 0 &&
            soundPackets.size() < kMaxPackets) {
            if (AVPacket* copy = av_packet_clone(pkt.get()))
                soundPackets.emplace_back(copy);
        }
        if (pkt->stream_index == s && pkt->size > 0) {
            if (raw.size() >= kMaxPackets)
                return 1;
            int64_t pts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts != AV_NOPTS_VALUE ? pkt->dts : next;
            const int64_t dur = pkt->duration > 0 ? pkt->duration : 0;
            if (pts < -(INT64_C(1) << 52) || pts > (INT64_C(1) << 52))
                return 1;
            next = pts + std::max<int64_t>(dur, 1);
            PacketPtr copy(av_packet_clone(pkt.get()));
            if (!copy)
                return 1;
            raw.push_back({std::move(copy), pts, dur, (pkt->flags & AV_PKT_FLAG_KEY) != 0});
        }
        av_packet_unref(pkt.get());
    }
    if (raw.empty())
        return 1;
    raw.front().key = true;   // decoding always starts somewhere

    // Presentation order; equal times keep the first packet.
    std::vector<size_t> order(raw.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return raw[a].pts < raw[b].pts; });
    const int64_t first = raw[order.front()].pts;
    const int64_t lastPts = raw[order.back()].pts;
    int64_t lastDur = raw[order.back()].dur;
    if (lastDur <= 0)
        lastDur = order.size() > 1 ? std::max<int64_t>(1, (lastPts - first) / int64_t(order.size() - 1)) : 1;
    const int64_t durationTb = lastPts - first + lastDur;
    movie->duration = av_rescale_q(durationTb, tb, movieTb);
    if (movie->duration <= 0 || movie->duration > INT32_MAX)
        return 1;
    for (size_t i : order) {
        const int64_t t = av_rescale_q(raw[i].pts - first, tb, movieTb);
        if (!movie->frames.empty() && movie->frames.back().time == t)
            continue;
        movie->frames.push_back({t, i});
    }
    movie->packets.reserve(raw.size());
    for (Raw& r : raw) {
        const int64_t t = av_rescale_q(r.pts - first, tb, movieTb);
        // The decoder hands each frame back with the time of its packet.
        r.packet->pts = t;
        r.packet->dts = AV_NOPTS_VALUE;
        movie->packets.push_back({std::move(r.packet), t, r.key});
    }

    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec)
        return 1;
    movie->decoder = avcodec_alloc_context3(codec);
    movie->decoded = av_frame_alloc();
    if (!movie->decoder || !movie->decoded || avcodec_parameters_to_context(movie->decoder, par) < 0)
        return 1;
    movie->decoder->thread_count = 1;
    movie->decoder->pkt_timebase = movieTb;
    if (avcodec_open2(movie->decoder, codec, nullptr) < 0)
        return 1;
    // A movie whose first frame does not decode is refused.
    if (!movie->Show(0))
        return 1;
    if (soundStream >= 0) {
        std::vector<AVPacket*> packets;
        for (const PacketPtr& p : soundPackets)
            packets.push_back(p.get());
        DecodedSound sound;
        const int64_t videoStartUs = av_rescale_q(first, tb, AVRational{1, 1000000});
        if (DecodeSound(fmt, soundStream, packets, videoStartUs, sound)) {
            movie->sound = std::move(sound.samples);
            movie->soundRate = sound.rate;
            movie->soundChannels = sound.channels;
        }
    }
    movie->frameTimes.reserve(movie->frames.size());
    for (const NXCodecMovie::Frame& f : movie->frames)
        movie->frameTimes.push_back(f.time);
    return 0;
}

NXCodecMovie* Open(const uint8_t* bytes, size_t size)
{
    if (!bytes || size == 0)
        return nullptr;
    auto movie = std::make_unique<NXCodecMovie>();
    return Make(movie, bytes, size) == 0 ? movie.release() : nullptr;
}

void Describe(const NXCodecMovie* movie, NXCodecMovieInfo* info)
{
    if (!movie || !info)
        return;
    info->width = movie->width;
    info->height = movie->height;
    info->scale = movie->scale;
    info->duration = movie->duration;
    info->frameTimes = movie->frameTimes.data();
    info->frameCount = movie->frameTimes.size();
    info->sound = movie->sound.empty() ? nullptr : movie->sound.data();
    info->soundCount = movie->sound.size();
    info->soundRate = movie->soundRate;
    info->soundChannels = movie->soundChannels;
}

const uint32_t* ShowFrame(NXCodecMovie* movie, size_t frame)
{
    if (!movie || !movie->Show(frame) || movie->pixels.empty())
        return nullptr;
    return movie->pixels.data();
}

void Close(NXCodecMovie* movie) { delete movie; }

}  // namespace

// The writing half (aviwriter.cpp).
void NXAviCodecs(NXMovieCodecTable& table);

extern "C" const NXMovieCodecTable* NXMovieCodecs()
{
    static const NXMovieCodecTable table = [] {
        NXMovieCodecTable t{};
        t.version = kNXMovieCodecsVersion;
        t.probe = &Probe;
        t.open = &Open;
        t.describe = &Describe;
        t.show = &ShowFrame;
        t.close = &Close;
        NXAviCodecs(t);
        return t;
    }();
    return &table;
}

