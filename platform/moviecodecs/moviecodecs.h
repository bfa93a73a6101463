// The movie codecs: reading movies and writing AVI files over FFmpeg. They live in a
// module of their own (nx_moviecodecs.so), loaded on the first use of a movie, so that
// the program starts without loading FFmpeg and its many libraries. The module offers
// one C entry point, NXMovieCodecs(), that hands out a table of its functions; the
// movie services (qtmovie.cpp, vfw.cpp) call through it.
#pragma once
#include "platform/vfw.h"
#include <cstddef>
#include <cstdint>

struct NXCodecMovie;

// What a movie holds, as the codecs made it (pointers owned by the movie).
struct NXCodecMovieInfo {
    int width = 0, height = 0;
    int32_t scale = 0;                   // movie units a second
    int64_t duration = 0;                // movie units
    const int64_t* frameTimes = nullptr; // start of each frame in presentation order
    size_t frameCount = 0;
    const int16_t* sound = nullptr;      // interleaved 16-bit samples, null when silent
    size_t soundCount = 0;
    int soundRate = 0, soundChannels = 0;
};

// Raised whenever the table changes shape; a module of another version is refused.
constexpr int kNXMovieCodecsVersion = 1;

struct NXMovieCodecTable {
    int version;
    // Reading: 0 = the bytes are a movie the codecs read.
    int (*probe)(const uint8_t* bytes, size_t size);
    // A movie decoded from the bytes (its first frame decoded), or null.
    NXCodecMovie* (*open)(const uint8_t* bytes, size_t size);
    void (*describe)(const NXCodecMovie* movie, NXCodecMovieInfo* info);
    // The pixels of the frame (width x height, 0x00RRGGBB, rows top to bottom), valid
    // until the next call for the movie; null when the frame does not decode.
    const uint32_t* (*show)(NXCodecMovie* movie, size_t frame);
    void (*close)(NXCodecMovie* movie);
    // Writing: the AVI file and compressor services of vfw.h (the chooser stays outside).
    void (*aviFileInit)();
    HRESULT (*aviFileOpen)(PAVIFILE* file, LPCSTR path, UINT mode);
    HRESULT (*aviFileCreateStream)(PAVIFILE file, PAVISTREAM* stream, AVISTREAMINFO* info);
    ULONG (*aviFileRelease)(PAVIFILE file);
    HRESULT (*aviFileClose)(PAVIFILE file);
    HRESULT (*aviMakeCompressedStream)(PAVISTREAM* compressed, PAVISTREAM source, AVICOMPRESSOPTIONS* options);
    HRESULT (*aviStreamSetFormat)(PAVISTREAM stream, LONG position, LPVOID format, LONG size);
    HRESULT (*aviStreamWrite)(PAVISTREAM stream, LONG start, LONG samples, LPVOID buffer, LONG bufferSize,
                              LONG* samplesWritten, LONG* bytesWritten);
    ULONG (*aviStreamRelease)(PAVISTREAM stream);
    HIC (*icOpen)(DWORD type, DWORD handler);
    LRESULT (*icGetInfo)(HIC compressor, ICINFO* info, DWORD size);
    LRESULT (*icClose)(HIC compressor);
};

extern "C" {
typedef const NXMovieCodecTable* (*NXMovieCodecsEntry)();
// The module's one exported function.
__attribute__((visibility("default"))) const NXMovieCodecTable* NXMovieCodecs();
}

// The program's side (platform/moviecodecs_loader.cpp): loads the module on the first
// call and gives its table, or null when it cannot be loaded; the reason is then told
// once on the error output and kept in NXMovieCodecsError().
const NXMovieCodecTable* NXLoadMovieCodecs();
const char* NXMovieCodecsError();
// Where the module is looked for: the file named by NX_MOVIE_CODECS when the user set it,
// else nx_moviecodecs.so beside the running program, and nowhere else.
