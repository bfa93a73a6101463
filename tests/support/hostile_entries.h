// A pipe (FIFO) and a folder in place of the files a reader opens. A reader must refuse
// both at once: it may neither wait for a writer to come to the pipe nor take anything
// from either.
#pragma once
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

struct HostileEntryCase {
    const char* reader;
    std::vector<std::string> files;   // relative to the case's folder
    // Reads through the reader with the folder given (ending in '/'); true when it took
    // anything from the entries.
    std::function<bool(const std::string& folder)> read;
    // How long the read may take before it counts as waiting on the pipe: a reader that
    // waits there never comes back, so a case that starts the whole program can allow
    // for a slow machine.
    int seconds = 3;
};

// Runs each case with pipes, then with folders, in place of its files, each time in a new
// folder. A reader still in an open or a read after its case's seconds is reported as
// waiting on the pipe; the pipes are then opened and closed from here until it comes back.
inline void ExpectHostileEntriesRefused(const std::vector<HostileEntryCase>& cases)
{
    for (const HostileEntryCase& c : cases)
        for (const bool pipe : {true, false}) {
            const std::string root = MakeTestFolder("nx_hostile_");
            ASSERT_FALSE(root.empty());
            std::vector<std::string> pipes;
            for (const std::string& file : c.files) {
                const std::filesystem::path p = std::filesystem::path(root) / file;
                std::filesystem::create_directories(p.parent_path());
                if (pipe) {
                    ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0) << p;
                    pipes.push_back(p.string());
                } else {
                    std::filesystem::create_directory(p);
                }
            }
            std::atomic<bool> done{false}, waited{false};
            std::thread watchdog([&] {
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(c.seconds);
                while (!done && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                while (!done) {
                    waited = true;
                    for (const std::string& p : pipes)
                        if (const int fd = ::open(p.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC); fd >= 0)
                            ::close(fd);
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            });
            const char* kind = pipe ? "a pipe" : "a folder";
            bool took = false;
            try {
                took = c.read(root + "/");
            } catch (const std::exception& e) {
                ADD_FAILURE() << c.reader << " threw on " << kind << ": " << e.what();
            }
            done = true;
            watchdog.join();
            EXPECT_FALSE(waited) << c.reader << " waited on " << kind;
            EXPECT_FALSE(took) << c.reader << " took something from " << kind;
            std::error_code ec;
            std::filesystem::remove_all(root, ec);
        }
}
