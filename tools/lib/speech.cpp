#include "tools/lib/speech.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

bool SpeakToWaveFile(const std::string& synthesiser, const std::string& text, const fs::path& target)
{
    const std::string temporary = target.string() + ".part";
    // English at 150 words a minute; "--" ends the options, whatever the text begins with.
    std::vector<std::string> args = {synthesiser, "-v", "en", "-s", "150", "-w", temporary, "--", text};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    std::error_code ec;
    if (posix_spawnp(&pid, synthesiser.c_str(), nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        !fs::is_regular_file(temporary, ec)) {
        std::fprintf(stderr, "%s: the speech synthesiser %s failed (the build needs the espeak-ng package)\n",
                     target.c_str(), synthesiser.c_str());
        fs::remove(temporary, ec);
        return false;
    }
    fs::rename(temporary, target, ec);
    if (ec)
        std::fprintf(stderr, "%s: %s\n", target.c_str(), ec.message().c_str());
    return !ec;
}

bool ReadMonoPcm16(const std::vector<uint8_t>& file, std::vector<int16_t>& samples, int& rate)
{
    samples.clear();
    rate = 0;
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        return false;
    bool format = false;
    for (size_t at = 12; at + 8 <= file.size();) {
        const uint32_t size = U32(file.data() + at + 4);
        const uint8_t* body = file.data() + at + 8;
        if (size > file.size() - at - 8)
            return false;
        if (std::memcmp(file.data() + at, "fmt ", 4) == 0) {
            if (size < 16 || U16(body) != 1 || U16(body + 2) != 1 || U16(body + 14) != 16)
                return false;
            rate = int(U32(body + 4));
            format = true;
        } else if (std::memcmp(file.data() + at, "data", 4) == 0) {
            if (!format)
                return false;
            samples.resize(size / 2);
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = int16_t(U16(body + 2 * i));
            return rate > 0;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

bool SpeakToSamples(const std::string& synthesiser, const std::string& text, const fs::path& scratch,
                    std::vector<int16_t>& samples, int& rate)
{
    if (!SpeakToWaveFile(synthesiser, text, scratch))
        return false;
    std::ifstream in(scratch, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::error_code ec;
    fs::remove(scratch, ec);
    if (!ReadMonoPcm16(bytes, samples, rate)) {
        std::fprintf(stderr, "%s: the speech synthesiser wrote no 16-bit mono wave file\n", scratch.c_str());
        return false;
    }
    return true;
}
