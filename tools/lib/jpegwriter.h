// JPEG streams for the pictures the data build synthesises (.pic files are bare
// JPEG streams).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Encodes RGB pixels (rows top to bottom, 3 bytes a pixel) as a baseline JFIF
// stream. Deterministic: the same pixels give the same bytes.
bool EncodeJpeg(const std::vector<uint8_t>& rgb, int width, int height, int quality,
                std::vector<uint8_t>& jpeg, std::string* why);
// The same for grey pixels (one byte a pixel): a one-component stream.
bool EncodeGreyJpeg(const std::vector<uint8_t>& grey, int width, int height, int quality,
                    std::vector<uint8_t>& jpeg, std::string* why);
