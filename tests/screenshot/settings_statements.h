// Settings files for the screenshot tests, written through the command language: one
// statement with its values taken as they stand, one display-settings byte changed.
#pragma once
#include "framework/displaysettings.h"
#include "tests/app/cmd_fixture.h"

#include <cstdint>
#include <cstdio>
#include <string>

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

}  // namespace nxshot
