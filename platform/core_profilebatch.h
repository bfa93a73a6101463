// Settings (INI) writes gathered into one save per file.
#pragma once

// Writes made while one of these lives are held and each changed file is saved once when the
// last one ends (reads see them at once): for the many keys written together at exit.
class NXProfileBatch {
public:
    NXProfileBatch();
    ~NXProfileBatch();
    NXProfileBatch(const NXProfileBatch&) = delete;
    NXProfileBatch& operator=(const NXProfileBatch&) = delete;
};
