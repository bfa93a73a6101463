// Spoken text for the data build: the speech synthesiser (espeak-ng, one of the build's
// packages) run on a text, its wave file read back as 16-bit samples.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Speaks the text into a wave file (16-bit mono PCM) with the synthesiser, run directly
// (no shell); the target is replaced only when the synthesiser succeeded. False with a
// message on stderr otherwise.
bool SpeakToWaveFile(const std::string& synthesiser, const std::string& text, const std::filesystem::path& target);

// The same, read back: the samples and their rate.
bool SpeakToSamples(const std::string& synthesiser, const std::string& text, const std::filesystem::path& scratch,
                    std::vector<int16_t>& samples, int& rate);

// The samples of a 16-bit mono PCM wave file as the synthesiser writes it (every chunk
// size checked against the file).
bool ReadMonoPcm16(const std::vector<uint8_t>& file, std::vector<int16_t>& samples, int& rate);
