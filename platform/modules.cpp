#include "platform/modules.h"
#include "platform/core_regularfile.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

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

}  // namespace

const void* NXLoadModule(const char* file, const char* environmentVariable, const char* entry,
                         const void* (*call)(void* entry), std::string* error)
{
    std::vector<std::string> places;
    const char* forced = std::getenv(environmentVariable);
    if (forced && *forced && *forced != '/') {
        // A relative name would load code from whatever folder the program was started in:
        // only a full path is taken, and the module is looked for as if none were named.
        std::fprintf(stderr, "nimbolux: %s=%s is ignored: it must be an absolute path\n", environmentVariable,
                     forced);
        forced = nullptr;
    }
    if (forced && *forced) {
        places.push_back(forced);
    } else if (const std::string folder = ProgramFolder(); !folder.empty()) {
        places.push_back(folder + file);
    }
    std::string reasons;
    auto note = [&reasons](const std::string& why) { reasons += (reasons.empty() ? "" : "; ") + why; };
    for (const std::string& place : places) {
        // The file is opened as every other file is (a regular file only, never waiting on a
        // pipe), and the loader is given that open file, not the name again. The loader knows
        // a module by the name it was given: the descriptor stays open as long as the module
        // stays loaded, so that no later module is given the same name.
        const int fd = NXOpenRegularFile(place, O_RDONLY);
        if (fd < 0) {
            note(place + (errno == ENOENT ? ": no such file" : ": not a regular file that can be read"));
            continue;
        }
        void* module = ::dlopen(("/proc/self/fd/" + std::to_string(fd)).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            ::close(fd);
            const char* why = ::dlerror();
            note(place + ": cannot be loaded" + (why ? std::string(" (") + why + ")" : std::string()));
            continue;
        }
        if (void* symbol = ::dlsym(module, entry))
            if (const void* result = call(symbol))
                return result;   // the module and its descriptor stay for the rest of the run
        note(place + ": not a module of this program");
        ::dlclose(module);
        ::close(fd);
    }
    if (error)
        *error = places.empty() ? std::string("the program's own folder is unknown") : reasons;
    return nullptr;
}

void NXTellModuleUnusable(const char* file, const char* what, const char* consequence, const std::string& why,
                          std::string* error)
{
    const std::string text =
        std::string(consequence) + ": " + what + " (" + file + ") could not be loaded (" + why + ")";
    std::fprintf(stderr, "nimbolux: %s\n", text.c_str());
    if (error)
        *error = text;
}
