// Settings files are read through CArchive: damaged lengths and counts must end in an exception.
#include "platform/afx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemFile f((BYTE*)data, (UINT)size);
    CArchive ar(&f, CArchive::load);
    try {
        for (int i = 0; i < 64; i++) {
            BYTE kind;
            ar >> kind;
            switch (kind % 5) {
            case 0: { CString s; ar >> s; break; }
            case 1: { DWORD d; ar >> d; break; }
            case 2: { double x; ar >> x; break; }
            case 3: { CDWordArray a; a.Serialize(ar); break; }
            default: { CStringArray a; a.Serialize(ar); break; }
            }
        }
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}
