// Loads the movie codecs module (moviecodecs/) on the first use of a movie.
#include "platform/moviecodecs/moviecodecs.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#ifndef NX_MOVIE_CODECS_BUILT
#define NX_MOVIE_CODECS_BUILT ""
#endif

namespace {

constexpr const char* kModuleName = "nx_moviecodecs.so";

std::string g_error;

// The folder of the running program, with its closing slash ("" when unknown).
std::string ProgramFolder()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    const std::string exe(path, size_t(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

const NXMovieCodecTable* Load()
{
    std::vector<std::string> places;
    if (const char* forced = std::getenv("NX_MOVIE_CODECS"); forced && *forced) {
        places.push_back(forced);
    } else {
        if (const std::string folder = ProgramFolder(); !folder.empty())
            places.push_back(folder + kModuleName);
        if (*NX_MOVIE_CODECS_BUILT)
            places.push_back(NX_MOVIE_CODECS_BUILT);
    }
    std::string reasons;
    for (const std::string& place : places) {
        if (::access(place.c_str(), F_OK) != 0) {
            reasons += (reasons.empty() ? "" : "; ") + place + ": no such file";
            continue;
        }
        void* module = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* why = ::dlerror();
            reasons += (reasons.empty() ? "" : "; ") + std::string(why ? why : place.c_str());
            continue;
        }
        auto entry = reinterpret_cast<NXMovieCodecsEntry>(::dlsym(module, "NXMovieCodecs"));
        const NXMovieCodecTable* table = entry ? entry() : nullptr;
        if (table && table->version == kNXMovieCodecsVersion)
            return table;   // the module stays loaded for the rest of the run
        reasons += (reasons.empty() ? "" : "; ") + place + ": not a movie codecs module of this version";
        ::dlclose(module);
    }
    g_error = "movies cannot be read or written: the movie codecs (" + std::string(kModuleName) +
              ") could not be loaded (" + (reasons.empty() ? std::string("not found") : reasons) + ")";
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
