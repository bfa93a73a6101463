// The page lists of the hypertext books (prev_next.dat) from outside: read as each of
// the four kinds of sequence, every name taken over as the shown page, and the order
// walked both ways. The paths made must stay inside the data folder.
#include "document/mediapaths.h"
#include "fuzz_files.h"
#include "media/hypertext/pagesequence.h"
#include "platform/afx.h"
#include <cstring>
#include <memory>
#include <string>

namespace {
int Quiet(LPCSTR, LPCSTR, UINT) { return IDOK; }

void Walk(PageSequence& seq, const std::string& root)
{
    char path[255];
    for (int i = 0; i < seq.GetCount() && i < 64; ++i) {
        const std::string shown = root + "MEDIA/" + seq.GetName(i) + ".HTM#a";
        seq.SetCurrentFromPath(shown.c_str());
        seq.SetCurrentFromPath(seq.GetName(i).c_str());
    }
    for (int steps = 0; steps < 70 && seq.HasNext(); ++steps) {
        seq.GoNext(path, sizeof path);
        if (path[0] && std::strncmp(path, root.c_str(), root.size()) != 0)
            std::abort();
    }
    for (int steps = 0; steps < 70 && seq.HasPrevious(); ++steps)
        seq.GoPrevious(path, sizeof path);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        NXSetMessageBoxTestHook(Quiet);
        const std::string& root = nxfuzz::Folder();
        SetProgramFolder(root.c_str(), root.size());
        SetCDFolder(root.c_str(), root.size());
        return true;
    }();
    (void)ready;
    const std::string list = nxfuzz::Folder() + "prev_next.dat";
    nxfuzz::WriteFile(list, data, size);
    PageSequence plain(list.c_str());
    Walk(plain, nxfuzz::Folder());
    FlatPageSequence flat(list.c_str());
    Walk(flat, nxfuzz::Folder());
    SubDirPageSequence sub(list.c_str());
    Walk(sub, nxfuzz::Folder());
    ManualPageSequence manual(list.c_str());
    Walk(manual, nxfuzz::Folder());
    return 0;
}
