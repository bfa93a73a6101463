// The tour and macro file splitter and the caption and parameter readers over
// arbitrary bytes.
#include "app/mrecorder.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Splits the input into frames and checks each one's caption, then cuts the same text into tour
// parameters, trapping when a size rule is broken.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The length passed includes the terminating zero.
    for (std::string frame : SplitFrames(text.c_str(), text.size() + 1)) {
        const size_t before = frame.size();
        std::string caption;
        const int found = ExtractCaption(frame, caption);
        // A found caption takes at least two characters more than its own length from the frame:
        // 20 characters with a caption of 5 may leave at most 13.
        if (found == 1 && frame.size() + caption.size() + 2 > before)
            __builtin_trap();
        if (found != 1 && (frame.size() != before || !caption.empty()))
            __builtin_trap();
    }
    std::string rest = text;
    const std::string file = SplitTourParams(rest, kTourFileMax);
    const std::string title = SplitTourParams(rest, kTourTitleMax);
    const std::string audio = SplitTourParams(rest, kTourAudioMax);
    // A piece exactly at its limit passes.
    if (file.size() > kTourFileMax || title.size() > kTourTitleMax || audio.size() > kTourAudioMax)
        __builtin_trap();
    return 0;
}
