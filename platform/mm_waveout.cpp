// Wave output over Qt Multimedia (the sound output module, loaded the first time an
// audio output is looked for), or over a silent clock when there is no audio output.
#include "platform/mmsystem.h"
#include "platform/modules.h"
#include "platform/soundout/soundout.h"
#include "platform/winkernel.h"

#include <QCoreApplication>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

bool g_forceSilent = false;
DWORD (*g_clock)() = nullptr;
int g_openCount = 0;

// Progress() treats the result as milliseconds, so a replacement clock has to count in them too.
DWORD Now() { return g_clock ? g_clock() : ::GetTickCount(); }

// Stands both for an endless pass count and for an endless byte total, so an ordinary total must
// stay below it.
constexpr DWORD kForever = 0xFFFFFFFFu;

std::string g_soundOutError;

bool UseRealOutput()
{
    // Checked on every call, ahead of the static, so the answer from before the application object
    // exists is not the one that gets kept.
    if (g_forceSilent || !QCoreApplication::instance())
        return false;
    static const bool present = [] {
        const NXSoundOutTable* out = NXLoadSoundOut();
        return out && out->present();
    }();
    return present;
}

// Serves the header's bytes to the sink, going round while loops remain.
class HeaderReader : public QIODevice {
public:
    // Keeps the pointer without copying, so the header's buffer must stay valid until Finish()
    // drops the reader.
    HeaderReader(const char* data, qint64 size, DWORD loops) : m_data(data), m_size(size), m_loops(loops) {}
    bool isSequential() const override { return true; }
    // Counts the rest of the current pass; with loops left, more can follow than this reports.
    qint64 bytesAvailable() const override { return Exhausted() ? 0 : m_size - m_at + QIODevice::bytesAvailable(); }
    // The size test comes first because an empty buffer with endless loops would keep readData()
    // going round without copying a byte.
    bool Exhausted() const { return m_size == 0 || (m_loops != kForever && m_pass >= m_loops); }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        qint64 done = 0;
        // With 100 bytes, 2 loops and max 150, this copies 100, wraps to the start, copies 50 and
        // returns 150; the next read gets the last 50, and the one after that 0.
        while (done < max && !Exhausted()) {
            const qint64 n = std::min(max - done, m_size - m_at);
            std::memcpy(out + done, m_data + m_at, size_t(n));
            done += n;
            m_at += n;
            if (m_at == m_size) {
                m_at = 0;
                ++m_pass;
            }
        }
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const char* m_data;
    qint64 m_size;
    qint64 m_at = 0;
    DWORD m_loops;
    DWORD m_pass = 0;
};

}  // namespace

struct NXWaveOut {
    PCMWAVEFORMAT format{};
    DWORD bytesPerSecond = 0;
    WAVEHDR* header = nullptr;   // the queued header, until it is done
    DWORD startTick = 0;         // silent device: when the header was written
    DWORD total = 0;             // bytes the header plays in all (kForever: until reset)
    DWORD played = 0;            // bytes played before the current header
    NXSoundSink* sink = nullptr;   // the sound output's, while the header plays there
    std::unique_ptr<HeaderReader> reader;

    // The body runs before the members are destroyed, so the sink stops while the reader it pulls
    // from still exists.
    ~NXWaveOut() { StopSink(); }
    void StopSink()
    {
        if (sink)
            NXLoadSoundOut()->stop(sink);
        sink = nullptr;
    }

    // Bytes of the current header played so far.
    uint64_t Progress() const
    {
        if (!header)
            return 0;
        // The sink reports microseconds: 500000 at 176400 bytes per second gives 88200 bytes.
        if (sink)
            return uint64_t(NXLoadSoundOut()->played(sink)) * bytesPerSecond / 1000000;
        // The subtraction is cut to 32 bits so that it stays right when the tick count wraps past
        // zero. The result keeps growing after the sound's end, so callers cap it at total.
        return uint64_t(DWORD(Now() - startTick)) * bytesPerSecond / 1000;
    }

    // Marks the header done once its sound has run out.
    void Update()
    {
        // Runs from the waveOut calls below, not from a timer, so the end of a header is noticed
        // at the next such call.
        if (!header || (header->dwFlags & WHDR_DONE))
            return;
        // An exhausted reader means only that the bytes were handed over; the sink must also have
        // gone inactive before the sound has ended.
        bool over;
        if (sink)
            over = reader->Exhausted() && !NXLoadSoundOut()->active(sink);
        else
            over = total != kForever && Progress() >= total;
        if (over)
            Finish();
    }

    void Finish()
    {
        if (!header)
            return;
        // Has to be read before StopSink() and before the header is cleared, since Progress()
        // depends on both.
        const uint64_t p = Progress();
        // A late call may see 1200 bytes of progress on a 1000 byte header; only 1000 are added.
        // An endless header has no cap.
        played += DWORD(total == kForever ? p : std::min<uint64_t>(p, total));
        // The sink goes before the reader, because it reads from it.
        StopSink();
        reader.reset();
        header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        header = nullptr;
    }
};

UINT waveOutGetNumDevs() { return 1; }

MMRESULT waveOutGetDevCaps(UINT_PTR deviceId, WAVEOUTCAPS* caps, UINT size)
{
    if (deviceId != 0)
        return MMSYSERR_BADDEVICEID;
    if (!caps || size < sizeof(WAVEOUTCAPS))
        return MMSYSERR_INVALPARAM;
    std::memset(caps, 0, sizeof *caps);
    // Copying one byte less than the field holds leaves the zero from memset as the terminator.
    std::strncpy(caps->szPname, UseRealOutput() ? "Audio output" : "Silent output", sizeof caps->szPname - 1);
    caps->wChannels = 2;
    caps->dwFormats = 0xFFF;
    caps->dwSupport = 0;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const PCMWAVEFORMAT* format, DWORD_PTR, DWORD_PTR,
                     DWORD flags)
{
    if (!device)
        return MMSYSERR_INVALPARAM;
    *device = nullptr;
    // The handle is already null here, so each failure from this point on leaves the caller with a
    // null one.
    if (deviceId != 0)
        return MMSYSERR_BADDEVICEID;
    if (flags != CALLBACK_NULL)
        return MMSYSERR_INVALFLAG;
    if (!format)
        return MMSYSERR_INVALPARAM;
    const WAVEFORMAT& wf = format->wf;
    const int bits = format->wBitsPerSample;
    // The block size must match the format, for example 2 channels of 16 bits give 4. This also
    // keeps it from being zero, which waveOutGetPosition relies on when dividing.
    if (wf.wFormatTag != WAVE_FORMAT_PCM || wf.nChannels == 0 || wf.nSamplesPerSec == 0 || bits == 0 ||
        bits % 8 != 0 || wf.nBlockAlign != wf.nChannels * bits / 8)
        return WAVERR_BADFORMAT;
    // The silent device merely counts bytes, so it also takes other whole-byte widths such as 24
    // bits.
    if (UseRealOutput() && bits != 8 && bits != 16 && bits != 32)
        return WAVERR_BADFORMAT;
    auto* d = new NXWaveOut;
    d->format = *format;
    d->bytesPerSecond = wf.nSamplesPerSec * wf.nBlockAlign;
    *device = d;
    ++g_openCount;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT device)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    // Lets a header whose time has run out be finished first, so that it does not hold up the
    // close.
    device->Update();
    if (device->header)
        return WAVERR_STILLPLAYING;
    delete device;
    --g_openCount;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR) || (!header->lpData && header->dwBufferLength))
        return MMSYSERR_INVALPARAM;
    header->dwFlags |= WHDR_PREPARED;
    header->dwFlags &= ~WHDR_DONE;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR))
        return MMSYSERR_INVALPARAM;
    device->Update();
    if (header == device->header)
        return WAVERR_STILLPLAYING;
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR))
        return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & WHDR_PREPARED))
        return WAVERR_UNPREPARED;
    device->Update();
    if (device->header)
        return WAVERR_STILLPLAYING;   // one header at a time
    // One header has to carry both flags to loop; with just one of them it plays once. A loop
    // count of 0 also means once.
    const bool loops = (header->dwFlags & (WHDR_BEGINLOOP | WHDR_ENDLOOP)) == (WHDR_BEGINLOOP | WHDR_ENDLOOP);
    const DWORD passes = loops ? (header->dwLoops ? header->dwLoops : 1) : 1;
    // Multiplied in 64 bits: 1000000 bytes times 5000 passes exceeds a DWORD, so the total becomes
    // kForever and the header plays until reset.
    const uint64_t total = uint64_t(header->dwBufferLength) * passes;
    device->total = passes == kForever || total >= kForever ? kForever : DWORD(total);
    // Overrides an endless loop count, so that the Update() at the end marks an empty header done
    // at once.
    if (header->dwBufferLength == 0)
        device->total = 0;
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    device->header = header;
    device->startTick = Now();
    if (UseRealOutput() && header->dwBufferLength) {
        const WAVEFORMAT& wf = device->format.wf;
        device->reader = std::make_unique<HeaderReader>(header->lpData, qint64(header->dwBufferLength),
                                                        device->total == kForever ? kForever : passes);
        device->reader->open(QIODevice::ReadOnly);
        device->sink = NXLoadSoundOut()->start(int(wf.nSamplesPerSec), wf.nChannels, device->format.wBitsPerSample,
                                               device->reader.get());
        // Undoes the queueing; the header stays prepared and the device is free for another write.
        if (!device->sink) {
            device->reader.reset();
            device->header = nullptr;
            header->dwFlags &= ~WHDR_INQUEUE;
            return MMSYSERR_ERROR;
        }
    }
    device->Update();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT device)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    // Finish() adds the header's progress to played, so the zeroing has to come after it.
    device->Finish();
    device->played = 0;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetPosition(HWAVEOUT device, MMTIME* time, UINT size)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    if (!time || size < sizeof(MMTIME))
        return MMSYSERR_INVALPARAM;
    device->Update();
    uint64_t bytes = device->played;
    if (device->header)
        bytes += device->total == kForever ? device->Progress() : std::min<uint64_t>(device->Progress(), device->total);
    const DWORD align = device->format.wf.nBlockAlign;
    // Rounds down to a whole block: with 4 byte blocks, 1003 bytes become 1000, or 250 samples.
    bytes -= bytes % align;
    switch (time->wType) {
    case TIME_SAMPLES: time->u.sample = DWORD(bytes / align); break;
    case TIME_MS: time->u.ms = DWORD(bytes * 1000 / device->bytesPerSecond); break;
    // Other time formats are answered in bytes, and wType is changed to tell the caller so.
    default:
        time->wType = TIME_BYTES;
        time->u.cb = DWORD(bytes);
        break;
    }
    return MMSYSERR_NOERROR;
}

const NXSoundOutTable* NXLoadSoundOut()
{
    // The load is tried once and its result kept, a failure included.
    static const NXSoundOutTable* table = NXLoadModuleTable<NXSoundOutTable>(
        "nx_soundout.so", "NX_SOUND_OUT", "NXSoundOut", kNXSoundOutVersion, "the sound output",
        "sounds play silently", &g_soundOutError);
    return table;
}

// Does not start the load itself, so the text is empty until something else has.
const char* NXSoundOutError() { return g_soundOutError.c_str(); }

void NXWaveOutUseSilentDevice(bool silent) { g_forceSilent = silent; }
// Null brings back the system tick count. Change it while no header is queued, since startTick was
// taken from the clock then in use.
void NXWaveOutSetClock(DWORD (*tickCount)()) { g_clock = tickCount; }
int NXWaveOutOpenCount() { return g_openCount; }
