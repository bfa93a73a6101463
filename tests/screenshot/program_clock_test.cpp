// Every program the X-server tiers start shows the sky of one night, whatever the hour,
// the date or the clock the tests themselves run under: a case that looks for stars on a
// dark sky must find the same sky at noon, at dawn and in June.
#include "tests/screenshot/xvfb_session.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace nxshot;

namespace {

// Sets an environment variable for the life of the guard, then puts back what was there.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* was = std::getenv(name))
            m_was = was;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        if (m_was)
            ::setenv(m_name, m_was->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_was;
};

// The seconds since 1970 that `date` prints when started as the tiers start the program
// (with a configuration folder of its own), or -1.
long SecondsSeenByAProgram(const fs::path& dir)
{
    Child date;
    date.pid = Start({FindOnPath("date"), "-u", "+%s"}, {"XDG_CONFIG_HOME=" + (dir / "config").string()}, dir.string(),
                     (dir / "date.txt").string());
    if (date.pid <= 0 || !date.WaitFor(std::chrono::milliseconds(60000)))
        return -1;
    const std::string text = ReadText(dir / "date.txt");
    return text.empty() ? -1 : std::atol(text.c_str());
}

}  // namespace

TEST(ProgramClock, AProgramTheTestsStartRunsOnTheTestNightUnderAnyClockOfTheRun)
{
    ASSERT_FALSE(ClockLibrary().empty()) << "libfaketime is not installed (make test installs it)";
    ScratchDir dir("nx_program_clock");
    // The clock of the run itself: the machine's, or a whole run under faketime at noon, at
    // London's dawn and on a June night (its library and clock in the environment the
    // program would inherit).
    struct Run {
        const char* name;
        const char* faketime;
    } runs[] = {{"the machine's clock", nullptr},
                {"a run at noon", "@2026-12-18 12:00:00"},
                {"a run at dawn", "@2026-12-18 07:45:00"},
                {"a run in June", "@2026-06-21 22:30:00"}};
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        std::optional<ScopedVariable> preload, faketime;
        if (run.faketime) {
            preload.emplace("LD_PRELOAD", ClockLibrary());
            faketime.emplace("FAKETIME", run.faketime);
        }
        const long seen = SecondsSeenByAProgram(dir.path);
        ASSERT_GE(seen, 0) << ReadText(dir.path / "date.txt");
        // The night's clock goes on at the real pace from the program's start: a start on a
        // loaded machine may take a while to read it.
        EXPECT_GE(seen, kTestNight);
        EXPECT_LT(seen, kTestNight + 120);
    }
}
