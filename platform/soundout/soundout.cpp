// The sound output module: Qt Multimedia's audio sink behind the table of soundout.h.
#include "platform/soundout/soundout.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

// Plays PCM from a caller's QIODevice on the default audio output. Start hands out a
// heap-allocated sink that the caller passes to Played and Active and finally to Stop, which frees
// it. The program reaches these functions through the table that NXSoundOut returns.
struct NXSoundSink {
    QAudioSink sink;
    NXSoundSink(const QAudioDevice& device, const QAudioFormat& format) : sink(device, format) {}
};

namespace {

bool Present() { return !QMediaDevices::defaultAudioOutput().isNull(); }

NXSoundSink* Start(int rate, int channels, int bits, QIODevice* source)
{
    QAudioFormat f;
    f.setSampleRate(rate);
    f.setChannelCount(channels);
    f.setSampleFormat(bits == 8 ? QAudioFormat::UInt8 : bits == 16 ? QAudioFormat::Int16 : QAudioFormat::Int32);
    auto* s = new NXSoundSink(QMediaDevices::defaultAudioOutput(), f);
    s->sink.start(source);
    // A sink that cannot open its device is freed here, so the caller gets null and has nothing to
    // stop.
    if (s->sink.error() != QAudio::NoError) {
        delete s;
        return nullptr;
    }
    return s;
}

int64_t Played(NXSoundSink* s) { return s ? int64_t(s->sink.processedUSecs()) : 0; }
bool Active(NXSoundSink* s) { return s && s->sink.state() == QAudio::ActiveState; }

void Stop(NXSoundSink* s)
{
    if (!s)
        return;
    s->sink.stop();
    delete s;
}

}  // namespace

extern "C" const NXSoundOutTable* NXSoundOut()
{
    static const NXSoundOutTable table = {kNXSoundOutVersion, &Present, &Start, &Played, &Active, &Stop};
    return &table;
}
