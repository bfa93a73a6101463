// What stands in the way of reading or saving a private-profile (settings) file, so that the
// start can say it once instead of the settings going unread or unsaved without a word.
#pragma once
#include <cstddef>
#include <string>

// Far above any settings file: a larger one is not read (its keys give their defaults) and
// never written over; a write that would take a file past it is refused.
constexpr size_t kNXProfileMaxBytes = size_t(4) << 20;

enum class NXProfileState {
    Usable,       // read and saved (or not there yet: the first save makes it)
    NotAFile,     // a folder, pipe, device or socket in its place: neither read nor saved
    Unreadable,   // it, or its folder, cannot be read: neither read nor saved
    NotText,      // UTF-16 or UTF-32 text (its byte-order mark): neither read nor written over
    TooLarge,     // larger than kNXProfileMaxBytes: neither read nor written over
    AtTheLimit,   // read, but so near the limit that the settings a run writes may not fit
};

struct NXProfileCheck {
    NXProfileState state = NXProfileState::Usable;
    std::string path;   // the file as the program reaches it
    int error = 0;      // Unreadable: the errno that refused it
};

// The state of the settings file named as the profile calls name it (a bare name lives in the
// settings folder). Never waits on a pipe: what is no regular file is not opened.
NXProfileCheck NXCheckProfileFile(const char* file);
