// Settings files for the screenshot tests, written through the command language: one
// statement with its values taken as they stand, one display-settings byte changed.
#pragma once
#include "framework/displaysettings.h"
#include "tests/app/cmd_fixture.h"
#include "tests/screenshot/xvfb_session.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace nxshot {

inline void RunAbsolute(CNX3Doc& doc, const std::string& statement)
{
    SetAbsoluteMode(1);
    ExecuteString(&doc, statement.c_str());
}

// Sets one byte of the display settings through the FILTER statement, which adds.
inline void SetSettingsByte(CNX3Doc& doc, size_t offset, int value)
{
    const uint8_t* block = reinterpret_cast<const uint8_t*>(&doc.GetDisplaySettings());
    char text[64];
    std::snprintf(text, sizeof text, "FILTER\n%d %d\n;", int(offset), (value - int(block[offset])) & 0xFF);
    RunAbsolute(doc, text);
}

inline void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Starts Xvfb and the program on a settings file, its configuration and logs in `dir`;
// the display name (":n"), empty when Xvfb did not start (xvfb.log says why).
inline std::string StartProgramOnXvfb(const std::string& xvfb, const fs::path& dir, const fs::path& settings,
                                      Child& server, Child& program)
{
    const std::string number = StartServer(xvfb, server, dir / "xvfb.log");
    if (number.empty())
        return {};
    const std::string display = ":" + number;
    program.pid = Start({NX_PROGRAM, settings.string()},
                        {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "XDG_CONFIG_HOME=" + (dir / "config").string()},
                        dir.string(), (dir / "program.log").string());
    return display;
}

}  // namespace nxshot
