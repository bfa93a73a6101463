// The movie services over arbitrary bytes: a file that opens and makes a movie reports a
// sane size, duration and frame count, and decoding its frames either works or says so.
#include "platform/moviecodecs/moviecodecs.h"
#include "platform/qtmovie.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// The codecs module is loaded before the first input, so that its code is watched for
// coverage from the start: the build's own (the fuzzers do not lie beside it), unless
// NX_MOVIE_CODECS names another.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
#ifdef NX_BUILT_MOVIE_CODECS
    ::setenv("NX_MOVIE_CODECS", NX_BUILT_MOVIE_CODECS, 0);
#endif
    if (!NXLoadMovieCodecs())
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HMOVIEFILE file = nullptr;
    if (QTOpenMovieBytes(data, size, &file) != 0)
        return 0;
    HMOVIE movie = nullptr;
    const int made = QTNewMovieFromFile(&movie, file);
    QTCloseMovieFile(file);
    if (made != 0) {
        if (movie)
            __builtin_trap();
        return 0;
    }
    RECT box{};
    QTGetMovieBox(movie, &box);
    const int32_t duration = QTGetMovieDuration(movie), frames = QTGetMovieFrameCount(movie);
    if (box.right <= 0 || box.bottom <= 0 || box.right > kQTMaxMovieSide || box.bottom > kQTMaxMovieSide ||
        duration <= 0 || frames <= 0 || QTGetMovieTimeScale(movie) <= 0)
        __builtin_trap();
    std::vector<uint32_t> pixels(size_t(box.right) * size_t(box.bottom));
    // A few times across the movie, forwards, then back to the start.
    for (int i = 0; i <= 8; ++i)
        QTDecodeMovieFrame(movie, int32_t(int64_t(duration) * i / 8), pixels.data(), pixels.size());
    QTDecodeMovieFrame(movie, 0, pixels.data(), pixels.size());
    if (QTDecodeMovieFrame(movie, 0, pixels.data(), pixels.size() - 1) == 0)   // too small a buffer
        __builtin_trap();
    QTDisposeMovie(movie);
    return 0;
}
