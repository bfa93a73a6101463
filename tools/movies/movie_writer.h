// Writes small movies from frames of 8-bit RGB pixels: Motion JPEG (every frame a key
// frame, 4:4:4), in a QuickTime (.mov) or AVI (.avi) file chosen by the file's
// extension, with a sound track of 16-bit PCM when one is given. Both are read back by
// the program's movie services.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A sound track: interleaved 16-bit samples, starting with the first frame.
struct MovieSound {
    int rate = 22050;
    int channels = 1;
    std::vector<int16_t> samples;
};

class MovieWriter {
public:
    MovieWriter();
    ~MovieWriter();
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    // width and height even, fps 1..120; the sound (rate 1000..192000, one or two
    // channels) is copied and written at Close.
    bool Open(const std::string& path, int width, int height, int fps, std::string* why,
              const MovieSound* sound = nullptr);
    // width x height x 3 bytes, rows top to bottom.
    bool Add(const uint8_t* rgb, std::string* why);
    bool Close(std::string* why);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Reads a binary PPM (P6, maxval 255). False with a reason otherwise.
bool ReadPpm(const std::string& path, std::vector<uint8_t>& rgb, int& width, int& height, std::string* why);
// Writes one.
bool WritePpm(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height);

// Encodes frame_0000.ppm, frame_0001.ppm ... of a folder (all of one size) into a movie.
bool EncodeFrameFolder(const std::string& folder, const std::string& movie, int fps, std::string* why);
