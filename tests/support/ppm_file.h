// Pictures the tests read back from files: binary PPMs, and the first page of a PDF
// rendered into one by pdftoppm.
#pragma once
#include "tests/support/run_command.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ppmfile {

// A binary PPM (P6, 8 bits a channel) of at most maxSide pixels on a side: its size and
// its bytes, three a pixel; false when it is not one.
inline bool ReadRgb(const std::filesystem::path& path, int maxSide, int& w, int& h, std::vector<unsigned char>& rgb)
{
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    if (!(f >> magic >> w >> h >> maxval) || magic != "P6" || maxval != 255 || w <= 0 || h <= 0 || w > maxSide ||
        h > maxSide)
        return false;
    f.get();
    rgb.assign(size_t(w) * h * 3, 0);
    return bool(f.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size())));
}

// The same as 0x00RRGGBB pixels.
inline bool ReadPixels(const std::filesystem::path& path, int maxSide, std::vector<uint32_t>& pixels, int& w, int& h)
{
    std::vector<unsigned char> raw;
    if (!ReadRgb(path, maxSide, w, h, raw))
        return false;
    pixels.resize(size_t(w) * h);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(raw[3 * i]) << 16 | uint32_t(raw[3 * i + 1]) << 8 | raw[3 * i + 2];
    return true;
}

// Renders the first page of a PDF at dpi with pdftoppm into prefix-1.ppm (an older one
// removed first) and gives that file's path. options: more of pdftoppm's, each with a
// space before it, such as a crop (" -x 10 -y 20 -W 300 -H 40").
inline std::filesystem::path RenderFirstPage(const std::filesystem::path& pdf, const std::filesystem::path& prefix,
                                             int dpi, const std::string& options = std::string())
{
    const std::filesystem::path ppm = prefix.string() + "-1.ppm";
    std::filesystem::remove(ppm);
    RunCommand("pdftoppm -r " + std::to_string(dpi) + options + " -f 1 -l 1 '" + pdf.string() + "' '" +
               prefix.string() + "' 2>&1");
    return ppm;
}

}  // namespace ppmfile
