// The loading picture the splash window shows while the program starts
// (MEDIA:Start:Loading.pic): 301 x 301 pixels, a starry twilight sky over a dark
// horizon with the program's name. Synthesised, deterministic.
#pragma once
#include <cstdint>
#include <vector>

namespace splash {

constexpr int kSize = 301;

// RGB pixels, rows top to bottom.
std::vector<uint8_t> Render();

}  // namespace splash
