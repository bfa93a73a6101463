// Opening and reading files named by outside input: only regular files, and a pipe never
// blocks the program.
#pragma once
#include <cstddef>
#include <string>

// Opens a file (a name of this system, O_CLOEXEC added) only when it is a regular file: a
// folder, pipe or device is closed again and refused with errno EACCES, and a pipe never
// blocks the opening. The descriptor, or -1 with errno set.
int NXOpenRegularFile(const std::string& path, int flags, unsigned mode = 0644);
// Reads a whole regular file (opened as above) of at most limit bytes into out. opened tells
// whether it opened; false, with out empty, when it did not, is larger or cannot be read whole.
bool NXReadRegularFile(const std::string& path, std::string& out, size_t limit, bool* opened = nullptr);
