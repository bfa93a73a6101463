// The panels' object and site menu file (MEDIA:panels:Pop_menu.dat) from outside.
#include "panels/objectmenus.h"
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::vector<uint8_t> bytes(data, data + size);
    ObjectMenus menus;
    menus.Initialize();
    menus.LoadObjectMenus(bytes.data(), bytes.size());
    for (int kind = 8; kind <= 12; ++kind)
        if (menus.GetObjectIds(kind).size() < 20)
            std::abort();
    return 0;
}
