#include "tools/movies/movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

bool Fail(const char* text, std::string* why)
{
    if (why)
        *why = text;
    return false;
}

}  // namespace

struct MovieWriter::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    AVStream* soundStream = nullptr;
    MovieSound sound;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int width = 0, height = 0;
    int64_t next = 0;
    bool headerWritten = false;

    ~State()
    {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&encoder);
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    bool Drain(bool flush, std::string* why)
    {
        if (flush && avcodec_send_frame(encoder, nullptr) < 0)
            return Fail("the encoder cannot be flushed", why);
        for (;;) {
            const int r = avcodec_receive_packet(encoder, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return Fail("the encoder failed", why);
            // Every frame lasts one frame interval (a QuickTime file would otherwise
            // give its last frame no time, and its edit list would leave it out).
            packet->duration = 1;
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0)
                return Fail("a frame cannot be written", why);
        }
    }

    // The sound track in packets of a tenth of a second (PCM needs no encoder).
    bool WriteSound(std::string* why)
    {
        if (!soundStream)
            return true;
        const size_t channels = size_t(sound.channels), total = sound.samples.size() / channels;
        const size_t step = size_t(std::max(1, sound.rate / 10));
        for (size_t at = 0; at < total; at += step) {
            const size_t n = std::min(step, total - at);
            if (av_new_packet(packet, int(n * channels * 2)) < 0)
                return Fail("out of memory", why);
            std::memcpy(packet->data, sound.samples.data() + at * channels, n * channels * 2);
            packet->pts = packet->dts = int64_t(at);
            packet->duration = int64_t(n);
            packet->flags |= AV_PKT_FLAG_KEY;
            av_packet_rescale_ts(packet, AVRational{1, sound.rate}, soundStream->time_base);
            packet->stream_index = soundStream->index;
            if (av_interleaved_write_frame(format, packet) < 0)
                return Fail("the sound cannot be written", why);
        }
        return true;
    }
};

MovieWriter::MovieWriter() = default;
MovieWriter::~MovieWriter() = default;

bool MovieWriter::Open(const std::string& path, int width, int height, int fps, std::string* why,
                       const MovieSound* sound)
{
    av_log_set_level(AV_LOG_ERROR);
    m_state = std::make_unique<State>();
    State& s = *m_state;
    if (width <= 0 || height <= 0 || width % 2 || height % 2 || width > 4096 || height > 4096 || fps < 1 || fps > 120)
        return Fail("frame size or rate out of range", why);
    if (avformat_alloc_output_context2(&s.format, nullptr, nullptr, path.c_str()) < 0 || !s.format)
        return Fail("no container for this file name (.mov or .avi)", why);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec)
        return Fail("no Motion JPEG encoder", why);
    s.stream = avformat_new_stream(s.format, nullptr);
    s.encoder = avcodec_alloc_context3(codec);
    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (!s.stream || !s.encoder || !s.frame || !s.packet)
        return Fail("out of memory", why);
    s.width = width;
    s.height = height;
    s.encoder->width = width;
    s.encoder->height = height;
    s.encoder->pix_fmt = AV_PIX_FMT_YUVJ444P;
    s.encoder->time_base = AVRational{1, fps};
    s.encoder->framerate = AVRational{fps, 1};
    s.encoder->flags |= AV_CODEC_FLAG_QSCALE;
    s.encoder->global_quality = FF_QP2LAMBDA * 2;
    s.encoder->thread_count = 1;
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER)
        s.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(s.encoder, codec, nullptr) < 0)
        return Fail("the encoder cannot be opened", why);
    if (avcodec_parameters_from_context(s.stream->codecpar, s.encoder) < 0)
        return Fail("the stream cannot be described", why);
    s.stream->time_base = s.encoder->time_base;
    if (sound) {
        if (sound->rate < 1000 || sound->rate > 192000 || sound->channels < 1 || sound->channels > 2)
            return Fail("sound rate or channels out of range", why);
        s.sound = *sound;
        s.soundStream = avformat_new_stream(s.format, nullptr);
        if (!s.soundStream)
            return Fail("out of memory", why);
        AVCodecParameters* a = s.soundStream->codecpar;
        a->codec_type = AVMEDIA_TYPE_AUDIO;
        a->codec_id = AV_CODEC_ID_PCM_S16LE;
        a->sample_rate = sound->rate;
        av_channel_layout_default(&a->ch_layout, sound->channels);
        a->bits_per_coded_sample = 16;
        a->block_align = 2 * sound->channels;
        a->bit_rate = int64_t(sound->rate) * 16 * sound->channels;
        s.soundStream->time_base = AVRational{1, sound->rate};
    }
    // Reproducible files: no encoder name or creation time.
    s.format->flags |= AVFMT_FLAG_BITEXACT;
    s.encoder->flags |= AV_CODEC_FLAG_BITEXACT;
    if (avio_open(&s.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return Fail("the file cannot be created", why);
    if (avformat_write_header(s.format, nullptr) < 0)
        return Fail("the header cannot be written", why);
    s.headerWritten = true;
    s.frame->format = s.encoder->pix_fmt;
    s.frame->width = width;
    s.frame->height = height;
    if (av_frame_get_buffer(s.frame, 0) < 0)
        return Fail("out of memory", why);
    s.scaler = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, s.encoder->pix_fmt,
                              SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    if (!s.scaler)
        return Fail("no colour converter", why);
    return true;
}

bool MovieWriter::Add(const uint8_t* rgb, std::string* why)
{
    if (!m_state || !m_state->headerWritten || !rgb)
        return Fail("the movie is not open", why);
    State& s = *m_state;
    if (av_frame_make_writable(s.frame) < 0)
        return Fail("out of memory", why);
    const uint8_t* src[1] = {rgb};
    const int stride[1] = {s.width * 3};
    sws_scale(s.scaler, src, stride, 0, s.height, s.frame->data, s.frame->linesize);
    s.frame->pts = s.next++;
    s.frame->quality = s.encoder->global_quality;
    if (avcodec_send_frame(s.encoder, s.frame) < 0)
        return Fail("the encoder refused a frame", why);
    return s.Drain(false, why);
}

bool MovieWriter::Close(std::string* why)
{
    if (!m_state || !m_state->headerWritten)
        return Fail("the movie is not open", why);
    State& s = *m_state;
    const bool ok = s.Drain(true, why) && s.WriteSound(why) && av_write_trailer(s.format) == 0;
    m_state.reset();
    return ok || Fail("the movie cannot be finished", why);
}

bool ReadPpm(const std::string& path, std::vector<uint8_t>& rgb, int& width, int& height, std::string* why)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    if (!(in >> magic >> width >> height >> maxval) || magic != "P6" || maxval != 255 || width <= 0 ||
        height <= 0 || width > 4096 || height > 4096)
        return Fail("not an 8-bit binary PPM", why);
    in.get();   // the one white-space character before the pixels
    rgb.resize(size_t(width) * size_t(height) * 3);
    if (!in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size())))
        return Fail("the PPM is short", why);
    return true;
}

bool WritePpm(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "P6\n" << width << ' ' << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
    return bool(out);
}

bool EncodeFrameFolder(const std::string& folder, const std::string& movie, int fps, std::string* why)
{
    MovieWriter writer;
    int w0 = 0, h0 = 0;
    for (int i = 0;; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%04d.ppm", i);
        const std::filesystem::path p = std::filesystem::path(folder) / name;
        if (!std::filesystem::exists(p)) {
            if (i == 0)
                return Fail("no frame_0000.ppm", why);
            break;
        }
        std::vector<uint8_t> rgb;
        int w = 0, h = 0;
        if (!ReadPpm(p.string(), rgb, w, h, why))
            return false;
        if (i == 0) {
            if (!writer.Open(movie, w, h, fps, why))
                return false;
            w0 = w;
            h0 = h;
        } else if (w != w0 || h != h0) {
            return Fail("frames differ in size", why);
        }
        if (!writer.Add(rgb.data(), why))
            return false;
    }
    return writer.Close(why);
}
