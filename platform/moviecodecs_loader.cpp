// Loads the movie codecs module (moviecodecs/) on the first use of a movie.
#include "platform/moviecodecs/moviecodecs.h"
#include "platform/modules.h"

#include <cstdio>
#include <string>

#ifndef NX_MOVIE_CODECS_BUILT
#define NX_MOVIE_CODECS_BUILT ""
#endif

namespace {

constexpr const char* kModuleName = "nx_moviecodecs.so";

std::string g_error;

const NXMovieCodecTable* Load()
{
    std::string why;
    auto* table = NXLoadModuleTable<NXMovieCodecTable>(kModuleName, "NX_MOVIE_CODECS", NX_MOVIE_CODECS_BUILT,
                                                       "NXMovieCodecs", &why);
    if (table && table->version == kNXMovieCodecsVersion)
        return table;   // the module stays loaded for the rest of the run
    if (table)
        why = "the module is of another version";
    g_error = "movies cannot be read or written: the movie codecs (" + std::string(kModuleName) +
              ") could not be loaded (" + why + ")";
    std::fprintf(stderr, "nimbolux: %s\n", g_error.c_str());
    return nullptr;
}

}  // namespace

const NXMovieCodecTable* NXLoadMovieCodecs()
{
    static const NXMovieCodecTable* table = Load();
    return table;
}

const char* NXMovieCodecsError() { return g_error.c_str(); }
