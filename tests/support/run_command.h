// Runs a shell command of a test (a fixed tool with paths the test made) and gives
// back what it wrote on its standard output.
#pragma once
#include <cstdio>
#include <string>

inline std::string RunCommand(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        pclose(p);
    }
    return out;
}
