// Loads the movie codecs module (moviecodecs/) on the first use of a movie.
#include "platform/moviecodecs/moviecodecs.h"
#include "platform/modules.h"

#include <string>

namespace {
std::string g_error;
}  // namespace

const NXMovieCodecTable* NXLoadMovieCodecs()
{
    static const NXMovieCodecTable* table = NXLoadModuleTable<NXMovieCodecTable>(
        "nx_moviecodecs.so", "NX_MOVIE_CODECS", "NXMovieCodecs", kNXMovieCodecsVersion,
        "the movie codecs", "movies cannot be read or written", &g_error);
    return table;
}

const char* NXMovieCodecsError() { return g_error.c_str(); }
