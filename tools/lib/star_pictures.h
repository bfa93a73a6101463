// The scale pictures of the star window's COLOR & LUMINOSITY page, drawn here so that
// their scales match the mark rules of the page: the two magnitude scales (62 x 210,
// magnitude 0 at y 104, 3.58 pixels a magnitude, brighter upward) and the HR diagram
// (181 x 209: spectral class O0 at x 0 and 181/70 pixels a subclass; absolute
// magnitude -8 at y 0 and 209/24 pixels a magnitude).
#pragma once
#include <cstdint>
#include <vector>

namespace starpictures {

constexpr int kScaleWidth = 62, kScaleHeight = 210;
constexpr int kHRWidth = 181, kHRHeight = 209;

// RGB pixels, rows top to bottom. absolute: the absolute-magnitude scale's tint.
std::vector<uint8_t> MagnitudeScale(bool absolute);
std::vector<uint8_t> HRDiagram();

}  // namespace starpictures
