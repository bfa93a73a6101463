// A temporary folder for tests of the platform core, removed afterwards.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Makes a uniquely named folder under the system's temporary directory and deletes it with its
// contents on destruction; Write and Read transfer whole files unchanged, by names relative to it.
class NXTempDir {
public:
    NXTempDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "nxcoreXXXXXX").string();
        // mkdtemp fills in the six X's inside tmpl's own buffer, so the template must be writable.
        char* p = ::mkdtemp(tmpl.data());
        path = p ? p : "";
    }
    ~NXTempDir()
    {
        // Passing an error code keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    void Write(const std::string& name, const std::string& content) const
    {
        std::filesystem::create_directories(std::filesystem::path(*this / name).parent_path());
        std::ofstream(*this / name, std::ios::binary) << content;
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream f(*this / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    std::string path;
};
