// Settings (INI) writes gathered into one save per file.
#pragma once
#include <string>
#include <vector>

// Writes made while one of these lives are held and each changed file is saved once when the
// last one ends (reads see them at once): for the many keys written together at exit.
class NXProfileBatch {
public:
    NXProfileBatch();
    ~NXProfileBatch();
    NXProfileBatch(const NXProfileBatch&) = delete;
    NXProfileBatch& operator=(const NXProfileBatch&) = delete;
};

// A save at the end of a batch that failed (and that the save did not say itself): the file,
// as the program reaches it, and the errno that stopped it. The writes it held are lost.
struct NXProfileUnsaved {
    std::string path;
    int error = 0;
};

// The failed saves of batches since the last call, oldest first, each file once (with its
// last reason); they are not kept after.
std::vector<NXProfileUnsaved> NXTakeUnsavedProfiles();
