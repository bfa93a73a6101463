// Where the program's modules are loaded from: beside the running program, or the file the
// user names in the variable, and never from anywhere else (not the folder the program was
// built in); a pipe or a folder named there is refused at once.
#include "platform/modules.h"
#include "platform/moviecodecs/moviecodecs.h"
#include "platform/soundout/soundout.h"
#include "tests/support/hostile_entries.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const void* CallEntry(void* symbol) { return reinterpret_cast<const NXMovieCodecTable* (*)()>(symbol)(); }
const void* CallSoundEntry(void* symbol) { return reinterpret_cast<const NXSoundOutTable* (*)()>(symbol)(); }

// The variable set (or unset, for null) for the length of a load, then as it was.
class Variable {
public:
    Variable(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old, m_had = true;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~Variable()
    {
        if (m_had)
            ::setenv(m_name, m_old.c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

const void* LoadCodecs(std::string* why)
{
    return NXLoadModule("nx_moviecodecs.so", "NX_MOVIE_CODECS", "NXMovieCodecs", CallEntry, why);
}

std::string OwnFolder()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string exe(path, size_t(n > 0 ? n : 0));
    return exe.substr(0, exe.rfind('/') + 1);
}

}  // namespace

TEST(ModulePlaces, AModuleIsLoadedOnlyWhereTheUserSaysOrBesideTheProgram)
{
    // The test programs do not live beside the modules: the variable points them at the
    // build's own (tests/support/private_folders.cpp).
    ASSERT_NE(std::getenv("NX_MOVIE_CODECS"), nullptr);
    {
        std::string why;
        EXPECT_NE(LoadCodecs(&why), nullptr) << why;
    }
    {
        // Without the variable, only the program's own folder is looked in: the module the
        // build left elsewhere is not taken.
        Variable unset("NX_MOVIE_CODECS", nullptr);
        std::string why;
        EXPECT_EQ(LoadCodecs(&why), nullptr);
        EXPECT_EQ(why, OwnFolder() + "nx_moviecodecs.so: no such file");
    }
    {
        Variable missing("NX_MOVIE_CODECS", "/nonexistent/nx_moviecodecs.so");
        std::string why;
        EXPECT_EQ(LoadCodecs(&why), nullptr);
        EXPECT_EQ(why, "/nonexistent/nx_moviecodecs.so: no such file");
    }
    // A pipe or a folder named by the variable is refused, without waiting on the pipe.
    ExpectHostileEntriesRefused({{"the movie codecs named by the variable", {"nx_moviecodecs.so"},
                                  [](const std::string& folder) {
                                      const std::string named = folder + "nx_moviecodecs.so";
                                      Variable set("NX_MOVIE_CODECS", named.c_str());
                                      std::string why;
                                      const void* table = LoadCodecs(&why);
                                      EXPECT_EQ(why, named + ": not a regular file that can be read");
                                      return table != nullptr;
                                  }}});
}

// Two modules loaded one after the other are each their own, whatever the order.
TEST(ModulePlaces, EachModuleLoadedGivesItsOwnEntry)
{
    for (int round = 0; round < 2; ++round) {
        std::string why;
        const void* sound = NXLoadModule("nx_soundout.so", "NX_SOUND_OUT", "NXSoundOut", CallSoundEntry, &why);
        ASSERT_NE(sound, nullptr) << why;
        EXPECT_EQ(static_cast<const NXSoundOutTable*>(sound)->version, kNXSoundOutVersion);
        const void* codecs = LoadCodecs(&why);
        ASSERT_NE(codecs, nullptr) << why;
        EXPECT_EQ(static_cast<const NXMovieCodecTable*>(codecs)->version, kNXMovieCodecsVersion);
    }
}
