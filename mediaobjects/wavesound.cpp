/*
 * Turns WAVE data into PCM in memory and plays it, one sound at a time, on the device
 * InitWaveOutput chose. Load reads the file and LoadBytes walks its chunks, copying PCM or
 * decoding IMA ADPCM to 8 bits; with no device ready both succeed and keep nothing. Play stops the
 * current sound, opens the device and puts itself in g_CurrentWave. A sound holds an open device
 * and a header just while that pointer names it, and Stop saves the byte position from which the
 * next Play goes on.
 */
#include "mediaobjects/wavesound.h"
#include "platform/core_regularfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

UINT g_WaveDeviceId = 0;
int16_t g_WaveReady = 0;
// The sound that holds the device, null when none does. One that has played out stays here until
// IsPlaying, Stop or another sound's Play frees the device.
WaveSound* g_CurrentWave = nullptr;

BOOL InitWaveOutput()
{
    const UINT count = waveOutGetNumDevs();
    for (UINT id = 0; id < count; ++id) {
        WAVEOUTCAPS caps{};
        // A synchronous driver would block the caller while a buffer plays, so such devices are
        // passed over and the first other one is taken.
        if (waveOutGetDevCaps(id, &caps, sizeof caps) != MMSYSERR_NOERROR || (caps.dwSupport & WAVECAPS_SYNC))
            continue;
        g_WaveDeviceId = id;
        g_WaveReady = 1;
        return TRUE;
    }
    return FALSE;
}

void TermWaveOutput() {}

namespace {

// Built byte by byte, low byte first, so p needs no alignment: 0x44 0xAC gives 44100.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

const int kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
const int kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// 8-bit WAVE samples are unsigned with silence at 128, so the sign bit is flipped and the high
// byte kept: 0 gives 128, -32768 gives 0, 32767 gives 255.
uint8_t To8Bit(int sample) { return uint8_t((uint16_t(int16_t(sample)) ^ 0x8000u) >> 8); }

// One channel's decoder state.
struct ImaChannel {
    int sample = 0;
    int index = 0;
    int Next(int nibble)
    {
        const int step = kStepTable[index];
        // The low three bits add fractions of the step and bit 3 is the sign. At index 8 the step
        // is 16, and nibble 5 adds 2 + 4 + 16 = 22; the index then moves to 12.
        int diff = step >> 3;
        if (nibble & 1)
            diff += step >> 2;
        if (nibble & 2)
            diff += step >> 1;
        if (nibble & 4)
            diff += step;
        sample += (nibble & 8) ? -diff : diff;
        sample = std::clamp(sample, -32768, 32767);
        // The index must stay within 0..88, the bounds of kStepTable, because the next call reads
        // the table with it unchecked.
        index = std::clamp(index + kIndexTable[nibble & 15], 0, 88);
        return sample;
    }
};

// Decodes the first `samples` samples of each channel of one block (a short block reads
// as zeros past its end) into 8-bit PCM, channels interleaved.
void DecodeImaBlock(const uint8_t* block, size_t size, int channels, uint32_t samples, uint8_t* out)
{
    auto byteAt = [&](size_t i) -> uint8_t { return i < size ? block[i] : 0; };
    std::vector<ImaChannel> state;
    state.resize(size_t(channels));
    for (int c = 0; c < channels; ++c) {
        // Each channel has a 4-byte header: its first sample in 16 bits, then its step index, held
        // to the table's last entry. That sample is output as it is, so decoding goes on from
        // sample 1.
        const size_t h = size_t(c) * 4;
        state[size_t(c)].sample = int16_t(uint16_t(byteAt(h) | byteAt(h + 1) << 8));
        state[size_t(c)].index = std::min<int>(byteAt(h + 2), 88);
        if (samples)
            out[c] = To8Bit(state[size_t(c)].sample);
    }
    // Then 32-bit words of 8 samples each, the channels taking turns word by word.
    const size_t data = size_t(channels) * 4;
    for (uint32_t s = 1; s < samples; s += 8) {
        const size_t group = (s - 1) / 8;
        for (int c = 0; c < channels; ++c) {
            // In stereo, samples 9 to 16 of channel 1 are in group 1, so their word starts at 8 +
            // (1 * 2 + 1) * 4 = 20.
            const size_t word = data + (group * size_t(channels) + size_t(c)) * 4;
            for (uint32_t k = 0; k < 8 && s + k < samples; ++k) {
                const uint8_t b = byteAt(word + k / 2);
                // The low nibble comes first: byte 0x51 gives 1, then 5.
                const int nibble = (k & 1) ? b >> 4 : b & 15;
                out[size_t(s + k) * size_t(channels) + size_t(c)] = To8Bit(state[size_t(c)].Next(nibble));
            }
        }
    }
}

}  // namespace

WaveSound::~WaveSound() { Unload(); }

int WaveSound::Load()
{
    Unload();
    if (m_path.IsEmpty() || !g_WaveReady)
        return kMediaOk;
    std::FILE* f = NXOpenRegularStream(m_path, "rb");
    if (!f)
        return kMediaFileNotOpened;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    bool tooLong = false;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        // Tested before the chunk is added, so the vector never holds more than kMaxWaveFileBytes.
        if (bytes.size() + n > kMaxWaveFileBytes) {
            tooLong = true;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    std::fclose(f);
    if (tooLong)
        return kMediaNotWave;
    return LoadBytes(bytes.data(), bytes.size());
}

int WaveSound::LoadBytes(const uint8_t* bytes, size_t size)
{
    Unload();
    if (!g_WaveReady)
        return kMediaOk;
    m_bytePos = 0;
    // The size test comes first: an empty file may arrive with a null pointer.
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return kMediaNotWave;
    // The RIFF chunk's end as it says; the bytes are checked against the file at each read.
    const uint64_t riffEnd = 8 + uint64_t(U32(bytes + 4));
    uint8_t format[20] = {};   // the fields used of the format chunk, zero-filled
    size_t formatLength = 0;
    bool haveFormat = false;
    bool haveFact = false;
    uint32_t factCount = 0;
    uint64_t at = 12;
    while (at + 8 <= riffEnd) {
        if (at + 8 > size)
            return kMediaNotWave;   // the chunk header itself is cut off
        const uint8_t* id = bytes + at;
        const uint32_t chunkSize = U32(bytes + at + 4);
        // Offsets are 64-bit, so a chunk size near 4 GB cannot wrap round and pass the test
        // against riffEnd.
        const uint64_t body = at + 8;
        if (body + chunkSize > riffEnd)
            return kMediaNotWave;
        // The bytes of the chunk that are really there, which can be fewer than it claims when the
        // file is cut.
        const size_t available = body < size ? size_t(std::min<uint64_t>(size - body, chunkSize)) : 0;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (haveFormat)
                return kMediaNotWave;
            // Just the low 16 bits of the size count as the format's length, so 65552 is taken as
            // 16. The step to the next chunk still uses the full size.
            const size_t want = chunkSize % 65536;
            if (available < want)
                return kMediaNotWave;
            std::memcpy(format, bytes + body, std::min(want, sizeof format));
            formatLength = want;
            haveFormat = true;
        } else if (std::memcmp(id, "fact", 4) == 0) {
            // The first fact chunk counts; later ones are skipped.
            if (!haveFact) {
                if (available < 4 || chunkSize < 4)
                    return kMediaNotWave;
                factCount = U32(bytes + body);
                haveFact = true;
            }
        } else if (std::memcmp(id, "data", 4) == 0) {
            // The format must come before the data. The first data chunk ends the walk, since each
            // path from here returns.
            if (!haveFormat || chunkSize == 0)
                return kMediaNotWave;
            const uint16_t tag = U16(format);
            const uint16_t channels = U16(format + 2);
            const uint32_t rate = U32(format + 4);
            const uint16_t align = U16(format + 12);
            const uint16_t bits = U16(format + 14);
            if (formatLength < 16 || !channels || !rate || !align || !bits)
                return kMediaNotWave;
            const uint8_t* data = bytes + body;
            if (tag == WAVE_FORMAT_PCM) {
                // Whole bytes a sample, a block of one sample of each channel: what the
                // output can play.
                if (bits % 8 != 0 || uint32_t(align) != uint32_t(channels) * (bits / 8u))
                    return kMediaNotWave;
                // A partial last frame is dropped: 1003 bytes at align 4 give 250 frames. The fact
                // count can shorten the sound but not lengthen it.
                uint64_t frames = chunkSize / align;
                if (haveFact && factCount < frames)
                    frames = factCount;
                const uint64_t count = frames * align;
                // Only the frames counted need to be present, so a file cut after them still
                // loads.
                if (available < count || count == 0)
                    return kMediaNotWave;
                // The buffer is padded with zeros to a multiple of 4, while m_dataSize keeps the
                // true count: 1002 bytes take 1004.
                m_samples.assign(size_t((count + 3) & ~uint64_t(3)), 0);
                std::memcpy(m_samples.data(), data, size_t(count));
                m_dataSize = uint32_t(count);
                m_format.wf = {WAVE_FORMAT_PCM, channels, rate, U32(format + 8), align};
                m_format.wBitsPerSample = bits;
                return kMediaOk;
            }
            if (tag != WAVE_FORMAT_IMA_ADPCM || bits != 4 || formatLength < 20)
                return kMediaNotWave;
            // For one channel with align 256 and 505 samples a block, the 504 after the header's
            // sample need 63 words, or 252 bytes: just what the 4-byte header leaves.
            const uint32_t perBlock = U16(format + 18);
            const uint32_t header = 4u * channels;
            // A block must hold its headers and the samples it claims (8 a 32-bit word
            // per channel); anything else would decode bytes of the next block.
            if (!perBlock || align < header || (perBlock - 1 + 7) / 8 * 4 * uint64_t(channels) > align - header)
                return kMediaNotWave;
            if (available < chunkSize)
                return kMediaNotWave;
            const uint64_t blocks = chunkSize / align, rest = chunkSize % align;
            // Each byte after the headers holds two samples. A last block of 20 bytes in mono
            // gives 1 + 16 * 2 = 33.
            uint64_t count = blocks * perBlock;
            // A cut last block gives the samples its bytes hold, never more than a block's.
            if (rest >= header)
                count += std::min<uint64_t>(perBlock, 1 + (rest - header) * 2 / channels);
            if (haveFact && factCount < count)
                count = factCount;
            const uint64_t outBytes = count * channels;
            // Keeps the byte count within the 32-bit m_dataSize, with room for the rounding up to
            // 4.
            if (outBytes > 0xFFFFFFF0u)
                return kMediaNotWave;
            m_samples.assign(size_t((outBytes + 3) & ~uint64_t(3)), 0);
            uint8_t* out = m_samples.data();
            // Input moves on by whole blocks and output by the samples decoded. The loop ends
            // because perBlock was checked not to be 0, so n is at least 1.
            for (uint64_t done = 0, start = 0; done < count; start += align) {
                const uint32_t n = uint32_t(std::min<uint64_t>(perBlock, count - done));
                DecodeImaBlock(data + start, size_t(std::min<uint64_t>(align, chunkSize - start)), channels, n,
                               out + done * channels);
                done += n;
            }
            m_dataSize = uint32_t(outBytes);
            m_format.wf = {WAVE_FORMAT_PCM, channels, rate, uint32_t(channels) * rate, channels};
            m_format.wBitsPerSample = 8;
            return kMediaOk;
        }
        // Chunks start at even offsets, so one of 5 bytes is followed by a pad byte.
        at = body + chunkSize + (chunkSize & 1);
    }
    return kMediaOk;   // no data chunk: no content
}

void WaveSound::Unload()
{
    // Must come before the samples are freed, as the device plays straight from that buffer. Stop
    // also writes m_bytePos, so the reset to 0 has to follow it.
    Stop();
    m_samples.clear();
    m_samples.shrink_to_fit();
    m_dataSize = 0;
    m_bytePos = 0;
}

BOOL WaveSound::Play()
{
    if (!m_dataSize)
        return FALSE;
    if (g_CurrentWave == this)
        return TRUE;
    if (g_CurrentWave)
        g_CurrentWave->Stop();
    if (waveOutOpen(&m_device, g_WaveDeviceId, &m_format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        m_device = nullptr;
        return FALSE;
    }
    m_header = new WAVEHDR{};
    // The header points into m_samples, so that buffer must not change or move while the sound is
    // current.
    m_header->lpData = reinterpret_cast<LPSTR>(m_samples.data() + m_bytePos);
    m_header->dwBufferLength = m_dataSize - m_bytePos;
    m_header->dwLoops = 0xFFFFFFFFu;
    // A loop repeats this one buffer, so it is asked for only when the buffer is the whole sound.
    // From a saved position the remainder plays once.
    m_header->dwFlags = m_loop && m_bytePos == 0 ? WHDR_BEGINLOOP | WHDR_ENDLOOP : 0;
    if (waveOutPrepareHeader(m_device, m_header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR ||
        waveOutWrite(m_device, m_header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
        // Undoes each step taken so far; g_CurrentWave is not set yet and stays null.
        waveOutUnprepareHeader(m_device, m_header, sizeof(WAVEHDR));
        delete m_header;
        m_header = nullptr;
        waveOutClose(m_device);
        m_device = nullptr;
        return FALSE;
    }
    g_CurrentWave = this;
    return TRUE;
}

void WaveSound::FreeDevice()
{
    // The device must have finished with the buffer by now: callers come here after WHDR_DONE or a
    // reset. The header is unprepared while it and the device still exist.
    waveOutUnprepareHeader(m_device, m_header, sizeof(WAVEHDR));
    delete m_header;
    m_header = nullptr;
    waveOutClose(m_device);
    m_device = nullptr;
    g_CurrentWave = nullptr;
}

BOOL WaveSound::IsPlaying()
{
    if (g_CurrentWave != this)
        return FALSE;
    MMTIME t{};
    t.wType = TIME_BYTES;
    waveOutGetPosition(m_device, &t, sizeof t);   // the device looks at the header
    if (!(m_header->dwFlags & WHDR_DONE))
        return TRUE;
    // m_bytePos is left alone, so a sound that has run out starts next time from where this
    // playing began.
    FreeDevice();
    return FALSE;
}

void WaveSound::Stop()
{
    if (g_CurrentWave != this)
        return;
    // Read before the reset, which sets the device's position back to 0, and while this sound is
    // still current.
    m_bytePos = CurrentBytePosition();
    waveOutReset(m_device);
    // The device marks the header done at the reset; there is nothing to wait for.
    FreeDevice();
}

uint32_t WaveSound::CurrentBytePosition()
{
    if (!m_dataSize)
        return 0;
    // The device counts from where this playing began, so its count is added to the starting
    // offset.
    uint64_t pos = m_bytePos;
    if (g_CurrentWave == this) {
        MMTIME t{};
        t.wType = TIME_BYTES;
        waveOutGetPosition(m_device, &t, sizeof t);
        const uint64_t bits = m_format.wBitsPerSample, channels = m_format.wf.nChannels;
        // A driver may answer in another unit than the one asked for; wType says which.
        if (t.wType == TIME_BYTES)
            pos += t.u.cb;
        else if (t.wType == TIME_SAMPLES)
            pos += uint64_t(t.u.sample) * bits * channels / 8;
        else if (t.wType == TIME_MS)
            pos += uint64_t(t.u.ms) * (m_format.wf.nSamplesPerSec / 1000) * bits * channels / 8;
    }
    // A looping sound runs past its size: 2300 in a sound of 1000 bytes is 300. A sound played
    // exactly to its end gives 0.
    return uint32_t(pos % m_dataSize);
}

int WaveSound::GetPosition()
{
    if (!m_dataSize)
        return 0;
    // Bytes become frames, then milliseconds: 88200 bytes of 16-bit stereo at 44100 Hz are 22050
    // frames, or 500 ms.
    return int(uint64_t(CurrentBytePosition()) * 8 / m_format.wBitsPerSample / m_format.wf.nChannels * 1000 /
               m_format.wf.nSamplesPerSec);
}

int WaveSound::GetLength()
{
    if (!m_dataSize)
        return 0;
    return int(uint64_t(m_dataSize) * 8 / m_format.wBitsPerSample / m_format.wf.nChannels * 1000 /
               m_format.wf.nSamplesPerSec);
}

void WaveSound::Seek(int ms)
{
    const bool playing = g_CurrentWave == this;
    // Stops first because Stop overwrites m_bytePos, and because a new position takes effect only
    // through a new buffer in Play.
    if (playing)
        Stop();
    // The time is cut to whole frames before it becomes bytes, so playing never starts inside a
    // frame: 10 ms at 22050 Hz is 220 frames, or 880 bytes in 16-bit stereo.
    const uint64_t bytes = uint64_t(uint32_t(ms)) * m_format.wf.nSamplesPerSec / 1000 * m_format.wBitsPerSample *
                           m_format.wf.nChannels / 8;
    m_bytePos = uint32_t(std::min<uint64_t>(bytes, m_dataSize));
    if (playing)
        Play();
}
