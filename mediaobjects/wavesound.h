// Wave sounds: a RIFF WAVE file read whole into memory at load time (IMA ADPCM decoded
// there into 8-bit PCM), played as one PCM buffer on the one wave output device. One
// sound plays at a time in the whole program; the end of a sound is learnt only by
// polling IsPlaying (media views poll every 100 ms).
#pragma once
#include "mediaobjects/mediaitem.h"
#include "platform/mmsystem.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class WaveSound;

// The chosen output device, whether one has been chosen, and the sound on it.
extern UINT g_WaveDeviceId;
extern int16_t g_WaveReady;
extern WaveSound* g_CurrentWave;

// Chooses the first output device whose capabilities can be read and which is not
// synchronous-only; FALSE (and nothing changed) when there is none.
BOOL InitWaveOutput();
void TermWaveOutput();

// The largest wave file read (bytes); a longer file is not a usable sound.
constexpr size_t kMaxWaveFileBytes = size_t(64) << 20;

class WaveSound : public MediaItem {
public:
    WaveSound() = default;
    ~WaveSound() override;

    // 0 (also with no content: empty path, no device, no data chunk), kMediaFileNotOpened
    // or kMediaNotWave.
    int Load() override;
    void Unload() override;
    int Draw(CDC*, int, int, int, int, int, int) override { return kMediaNotSupported; }
    BOOL Play() override;
    void Stop() override;
    void Seek(int ms) override;
    int GetPosition() override;
    int GetLength() override;
    BOOL IsPlaying() override;

    // The same from bytes in memory (the file's content).
    int LoadBytes(const uint8_t* bytes, size_t size);

    const PCMWAVEFORMAT& GetFormat() const { return m_format; }
    const uint8_t* GetSamples() const { return m_samples.empty() ? nullptr : m_samples.data(); }
    uint32_t GetDataSize() const { return m_dataSize; }
    uint32_t GetBytePosition() const { return m_bytePos; }

private:
    uint32_t CurrentBytePosition();
    void FreeDevice();

    PCMWAVEFORMAT m_format{};
    std::vector<uint8_t> m_samples;   // m_dataSize bytes, rounded up to 4
    uint32_t m_dataSize = 0;
    uint32_t m_bytePos = 0;
    WAVEHDR* m_header = nullptr;
    HWAVEOUT m_device = nullptr;
};
