// Opening and reading files named by outside input: only regular files, and a pipe never
// blocks the program.
#pragma once
#include <cstddef>
#include <cstdio>
#include <istream>
#include <memory>
#include <string>

// The errno that refuses what is not a regular file (st_mode of its stat): EISDIR for a
// folder, ENXIO for a pipe, device or socket (the error the system itself gives for a pipe
// or device it cannot open). Both are told as "not a regular file" (CFileException).
int NXNotRegularFileErrno(unsigned stMode);

// Opens a file (a name of this system, O_CLOEXEC added) only when it is a regular file: a
// folder, pipe or device is closed again and refused with NXNotRegularFileErrno's errno,
// and a pipe never blocks the opening. The descriptor, or -1 with errno set.
int NXOpenRegularFile(const std::string& path, int flags, unsigned mode = 0644);
// Reads a whole regular file (opened as above) of at most limit bytes into out. opened tells
// whether it opened; false, with out empty, when it did not, is larger (errno EFBIG) or cannot
// be read whole.
bool NXReadRegularFile(const std::string& path, std::string& out, size_t limit, bool* opened = nullptr);

// A stdio stream for reading ("r" or "rb") over a file opened as NXOpenRegularFile opens it;
// null, with errno set, when the path is null or names no regular file.
std::FILE* NXOpenRegularStream(const char* path, const char* mode = "rb");
inline std::FILE* NXOpenRegularStream(const std::string& path, const char* mode = "rb")
{
    return NXOpenRegularStream(path.c_str(), mode);
}

// An input stream over a file opened as NXOpenRegularFile opens it: in its failed state
// (!in) when the path names no regular file.
class NXRegularInput : public std::istream {
public:
    explicit NXRegularInput(const std::string& path);
    explicit NXRegularInput(const char* path) : NXRegularInput(std::string(path ? path : "")) {}
    ~NXRegularInput() override;
    NXRegularInput(const NXRegularInput&) = delete;
    NXRegularInput& operator=(const NXRegularInput&) = delete;
    bool is_open() const { return m_buffer != nullptr; }

private:
    std::unique_ptr<std::streambuf> m_buffer;
};

// Causes of a CFileException beyond the class library's own (they follow its last,
// endOfFile), with the system error codes that go with them (0x20000000 marks a code of
// the program's own): a name that is no regular file, a file too large to be read or
// written, and a file on a file system mounted read-only (no code of its own: the system
// calls it "access denied").
enum NXFileCause : int { kNXFileNotRegular = 15, kNXFileTooLarge = 16, kNXFileOnReadOnlySystem = 17 };
constexpr long kNXErrorNotRegularFile = 0x20000001L;
constexpr long kNXErrorFileTooLarge = 223L;   // the system's own "file too large"
