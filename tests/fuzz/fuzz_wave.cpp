// Wave sounds from outside: a WAVE file loaded from its path (RIFF chunks, PCM and IMA
// ADPCM), then its length, position and a seek and playback on the silent output device.
#include "fuzz_files.h"
#include "mediaobjects/wavesound.h"
#include "platform/mmsystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        NXWaveOutUseSilentDevice(true);
        return InitWaveOutput() != FALSE;
    }();
    if (!ready)
        std::abort();
    const std::string path = nxfuzz::Folder() + "sound.wav";
    nxfuzz::WriteFile(path, data, size);
    WaveSound sound;
    sound.SetPath(path.c_str());
    if (sound.Load() != kMediaOk)
        return 0;
    const int length = sound.GetLength();
    if (length < 0 || sound.GetPosition() != 0)
        std::abort();
    sound.Seek(length / 2);
    if (sound.GetDataSize() && !sound.Play())
        std::abort();   // a loaded sound always plays on the silent device
    sound.IsPlaying();
    sound.Seek(length);
    sound.Stop();
    sound.Unload();
    if (g_CurrentWave || NXWaveOutOpenCount() != 0)
        std::abort();
    return 0;
}
