// A folder of a test's own under the temporary folder: made with mkdtemp, so that no
// other test, run or user on the machine shares it. Whoever makes it removes it.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

// The new folder's path (without a trailing '/'), or an empty string when none could be
// made.
inline std::string MakeTestFolder(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}
