// Writing sprite files: frames given as intensity images are run-length coded
// into the file format the sky's sprite sets read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One frame of a set: width x height intensities, rows top to bottom;
// 0 is transparent.
using SpriteImage = std::vector<uint8_t>;

struct SpriteBox {
    int top = 0, left = 0, bottom = 0, right = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// Encodes a set; every image must hold box width x height bytes and there may be
// at most 255 frames. Returns an empty vector and the reason on a bad input.
std::vector<uint8_t> EncodeSpriteFile(const SpriteBox& box, const std::vector<SpriteImage>& frames,
                                      std::string* error = nullptr);

// Decodes one frame of a file that ValidateSpriteFile accepts into an image.
SpriteImage DecodeSpriteFrame(const std::vector<uint8_t>& file, int frame);

// Writes bytes to a file; false on failure.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
