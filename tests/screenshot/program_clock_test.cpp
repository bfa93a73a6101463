// Every program the X-server tiers start shows the sky of one night, whatever the hour,
// the date or the clock the tests themselves run under: a case that looks for stars on a
// dark sky must find the same sky at noon, at dawn and in June. Its clock runs from there.
#include "tests/screenshot/xvfb_session.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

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

// The clock's readings (seconds and nanoseconds since 1970) that one `date` makes, twice in a
// row, when started as the tiers start the program (with a configuration folder of its own);
// empty when it does not run.
std::vector<std::pair<long, long>> ReadingsOfAProgram(const fs::path& dir)
{
    { std::ofstream(dir / "now.txt") << "now\nnow\n"; }
    Child date;
    date.pid = Start({FindOnPath("date"), "-u", "-f", (dir / "now.txt").string(), "+%s %N"},
                     {"XDG_CONFIG_HOME=" + (dir / "config").string()}, dir.string(), (dir / "date.txt").string());
    if (date.pid <= 0 || !date.WaitFor(std::chrono::milliseconds(60000)))
        return {};
    std::vector<std::pair<long, long>> readings;
    std::istringstream text(ReadText(dir / "date.txt"));
    for (long seconds, nanoseconds; text >> seconds >> nanoseconds;)
        readings.emplace_back(seconds, nanoseconds);
    return readings;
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
        const auto readings = ReadingsOfAProgram(dir.path);
        ASSERT_EQ(readings.size(), 2u) << ReadText(dir.path / "date.txt");
        // The night's clock goes on at the real pace from the program's start: a start on a
        // loaded machine may take a while to read it.
        for (const auto& [seconds, nanoseconds] : readings) {
            EXPECT_GE(seconds, kTestNight);
            EXPECT_LT(seconds, kTestNight + 120);
        }
        // It runs: a clock that stood still at the night's first moment would give the
        // program one moment for all its readings (its timers' dates, its animations).
        EXPECT_LT(readings[0], readings[1]);
    }
}
