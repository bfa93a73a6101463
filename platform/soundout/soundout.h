// Sound output over Qt Multimedia, in a module of its own (nx_soundout.so) that the wave
// output (mm_waveout.cpp) loads the first time it looks for an audio output, so that Qt
// Multimedia and the sound server's libraries are not loaded when the program starts.
// The module offers one C entry point, NXSoundOut(), that hands out a table of functions.
#pragma once
#include <cstdint>

class QIODevice;
struct NXSoundSink;

// Raised whenever the table changes shape; a module of another version is refused.
constexpr int kNXSoundOutVersion = 1;

struct NXSoundOutTable {
    int version;
    // Whether the machine has an audio output.
    bool (*present)();
    // Starts playing what the source gives (PCM of 8, 16 or 32 bits a sample) on the
    // default output; null when it cannot play.
    NXSoundSink* (*start)(int rate, int channels, int bits, QIODevice* source);
    // Microseconds of sound played so far, and whether the sink is still playing.
    int64_t (*played)(NXSoundSink* sink);
    bool (*active)(NXSoundSink* sink);
    // Stops and frees the sink.
    void (*stop)(NXSoundSink* sink);
};

extern "C" {
__attribute__((visibility("default"))) const NXSoundOutTable* NXSoundOut();
}

// The program's side (mm_waveout.cpp): the table, or null when the module cannot be
// loaded (the reason is then told once on the error output and kept in NXSoundOutError()).
const NXSoundOutTable* NXLoadSoundOut();
const char* NXSoundOutError();
