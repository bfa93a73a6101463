// The owner-drawn buttons of the movie players and the movie recorder: four pictures
// (up, down, focused, disabled) loaded by name with the system's colours put in.
#pragma once
#include "platform/afx.h"

class CMovieButton : public CBitmapButton {
public:
    // Loads the four named bitmaps with the system's colours; FALSE when the first name
    // is null or a load fails (the rest are then not loaded).
    BOOL LoadButtonBitmaps(const char* up, const char* down, const char* focus, const char* disabled);
};
