// The set-up around the build: the private list of Debian source archives the fetcher
// makes from the machine's package sources, the list of pinned sources fetched before
// the build, and the display check of `make run`.
#include "tests/support/run_command.h"
#include "tests/support/test_folder.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

// The scripts, the source list and the Makefile under test are all reached from this root, two
// folders above the test data.
const std::filesystem::path kSource = std::filesystem::path(NX_TEST_DATA) / ".." / "..";

// Replaces what the file held. The temporary stream closes at the end of the statement, so the
// text is complete before a command reads it.
void Write(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path) << text;
}

// A file that cannot be opened gives an empty string and no error, so callers must check for
// emptiness where it matters.
std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// An archive is listed when it is enabled, binary, of exactly the suite asked for, and has main
// among its components. The output is compared whole, so order, spacing and the dropping of
// repeats are checked too.
TEST(Setup, SourceArchivesListOnlyTheReleasesMainArchives)
{
    const std::string dir = MakeTestFolder("nx_setup_");
    ASSERT_FALSE(dir.empty());
    const std::filesystem::path parts = std::filesystem::path(dir) / "sources.list.d";
    std::filesystem::create_directory(parts);
    // Of these lines a, b and g survive, cut down to main. Of the options only signed-by is kept,
    // so arch=amd64 disappears from b. The others fail on suite, type, comment sign or component.
    Write(std::filesystem::path(dir) / "sources.list",
          "deb http://a.example/debian bookworm main contrib\n"
          "deb [arch=amd64 signed-by=/keys/b.gpg] http://b.example/debian bookworm non-free main\n"
          "deb [ signed-by=/keys/g.gpg ] http://g.example/debian bookworm main # spaced options\n"
          "deb http://a.example/debian bookworm-updates main\n"
          "deb-src http://c.example/debian bookworm main\n"
          "# deb http://d.example/debian bookworm main\n"
          "deb http://e.example/debian bookworm contrib\n"
          "deb http://f.example/debian trixie main\n");
    // The vendor's suite is not bookworm, and the second line repeats an archive of the main list,
    // so this file adds nothing to the output.
    Write(parts / "vendor.list", "deb https://vendor.example/apt stable main\n"
                                 "deb http://a.example/debian bookworm main\n");
    // One stanza can give several lines: the first yields h and i, both with its key path. The
    // disabled j and the security suite l are dropped. The key written out for k has no path to
    // pass on, so k is listed without signed-by.
    Write(parts / "debian.sources",
          "Types: deb deb-src\n"
          "URIs: http://h.example/debian http://i.example/debian\n"
          "Suites: bookworm bookworm-updates\n"
          "Components: main\n"
          "Signed-By: /keys/h.gpg\n"
          "\n"
          "Types: deb\n"
          "URIs: http://j.example/debian\n"
          "Suites: bookworm\n"
          "Components: main\n"
          "Enabled: no\n"
          "\n"
          "# an archive with its key written out\n"
          "Types: deb\n"
          "URIs: http://k.example/debian\n"
          "Suites: bookworm\n"
          "Components: main\n"
          "Signed-By:\n"
          " -----BEGIN PGP PUBLIC KEY BLOCK-----\n"
          " .\n"
          " -----END PGP PUBLIC KEY BLOCK-----\n"
          "\n"
          "Types: deb\n"
          "URIs: http://l.example/debian-security\n"
          "Suites: bookworm-security\n"
          "Components: main\n");
    // The line itself would qualify; only the file's extension keeps it out.
    Write(parts / "notes.txt", "deb http://m.example/debian bookworm main\n");
    const std::string out = RunCommand("sh '" + (kSource / "tools/fetch/deb_src_list.sh").string() + "' bookworm '" +
                                       dir + "/sources.list' '" + parts.string() + "'");
    EXPECT_EQ(out,
              "deb-src http://a.example/debian bookworm main\n"
              "deb-src [signed-by=/keys/b.gpg] http://b.example/debian bookworm main\n"
              "deb-src [signed-by=/keys/g.gpg] http://g.example/debian bookworm main\n"
              "deb-src [signed-by=/keys/h.gpg] http://h.example/debian bookworm main\n"
              "deb-src [signed-by=/keys/h.gpg] http://i.example/debian bookworm main\n"
              "deb-src http://k.example/debian bookworm main\n");
    // Nothing to read: nothing listed.
    EXPECT_EQ(RunCommand("sh '" + (kSource / "tools/fetch/deb_src_list.sh").string() + "' bookworm '" + dir +
                         "/none.list' '" + dir + "/none.d'"),
              "");
    // After the folder is made only non-fatal checks follow, so a failed comparison still gets
    // here and leaves no folder behind.
    std::filesystem::remove_all(dir);
}

// Every pinned source a builder's script fetches is fetched before the build, and the
// list names nothing that no script reads.
TEST(Setup, SourcesFetchedBeforeTheBuildAreThoseTheBuildersRead)
{
    std::set<std::string> listed;
    std::istringstream list(Read(kSource / "tools/fetch/sources.txt"));
    for (std::string line; std::getline(list, line);)
        if (!line.empty() && line[0] != '#')
            listed.insert(line);
    // A missing or unreadable list also ends up empty here, since Read reports no error.
    ASSERT_FALSE(listed.empty());
    // Group 1 runs from the kind to the last argument: $fetch deb foo 1.2) gives "deb foo 1.2". It
    // must equal a line of the list character for character, single spaces included. The re
    // delimiter is needed because the pattern itself contains a bracket followed by a quote, which
    // would end a plain raw string.
    const std::regex call(R"re((?:fetch_sources\.sh"?|\$fetch"?) ((?:deb|npm|src) [^ )"]+ [^ )"]+(?: [^ )"]+ [0-9a-f]{64})?))re");
    std::set<std::string> used;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSource / "tools")) {
        // The fetcher is not a builder, so nothing in its own text counts as a use.
        if (entry.path().extension() != ".sh" || entry.path().filename() == "fetch_sources.sh")
            continue;
        // The match iterators point into this string, so it must outlive the inner loop.
        const std::string text = Read(entry.path());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
            used.insert((*it)[1]);
            EXPECT_TRUE(listed.count((*it)[1])) << entry.path() << " fetches " << (*it)[1]
                                                << ", which tools/fetch/sources.txt does not list";
        }
    }
    for (const std::string& l : listed)
        EXPECT_TRUE(used.count(l)) << "no builder reads " << l;
}

TEST(Setup, RunWithoutADisplaySaysSo)
{
    struct Case {
        // One assignment as env takes it, put into the command unquoted, so it must not contain
        // spaces.
        const char* environment;
        bool starts;
    };
    const Case cases[] = {
        {"", false},
        {"DISPLAY=:64", true},
        {"WAYLAND_DISPLAY=wayland-0", true},
        {"QT_QPA_PLATFORM=offscreen", true},
    };
    for (const Case& c : cases) {
        // The variables are cleared first because the test's own run may have them set. An
        // inherited MAKELEVEL would also make messages start with "make[1]:", which the filter at
        // the end would miss. The braces keep the echo next to make, so $? is make's status and
        // not grep's.
        const std::string out = RunCommand(
            "cd '" + kSource.string() +
            "' && { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u MAKEFLAGS -u MAKELEVEL " + c.environment +
            " make -s --no-print-directory check-display 2>&1; echo \"status $?\"; }" +
            // make's own warnings when the clock stands before the files' times (a run under
            // a clock set back) are not the target's.
            " | grep -v -e \"^make: Warning: File '.*' has modification time .* in the future$\" -e \"^make: warning:  Clock skew detected\\.\"");
        if (c.starts) {
            // The whole output is compared, so a check that passes must also print nothing.
            EXPECT_EQ(out, "status 0\n") << c.environment;
        } else {
            EXPECT_NE(out.find("make run: no display found"), std::string::npos) << out;
            EXPECT_EQ(out.find("Reinstalling"), std::string::npos) << out;
            // GNU make exits with 2 when a target's recipe fails, whatever status the recipe
            // itself gave.
            EXPECT_NE(out.find("status 2"), std::string::npos) << out;
        }
    }
}

}  // namespace
