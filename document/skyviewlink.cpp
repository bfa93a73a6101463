// The view's services as the program connects them by default: its popup menus, the
// clipboard, the keyboard and the clock; and the movie compressor options.
#include "document/skyviewlink.h"
#include <string>
#include <vector>

namespace {

// Builds items[i..] of one depth into the menu; an item followed by deeper ones opens
// them as its submenu, an item without id and text is a line.
size_t FillMenu(HMENU menu, const std::vector<ViewMenuItem>& items, size_t i, int depth)
{
    while (i < items.size() && items[i].depth >= depth) {
        const ViewMenuItem& item = items[i];
        if (item.depth > depth) {  // deeper items without a parent are left out
            ++i;
            continue;
        }
        std::string text = item.text;
        if (item.id >= ID_PICKED_OBJECT_FIRST && item.id < ID_PICKED_OBJECT_FIRST + kMaxPickMenuItems)
            for (size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 2))
                text.insert(at, 1, '&');  // object names show their ampersands
        const UINT state = item.enabled ? MF_ENABLED : MF_GRAYED;
        if (i + 1 < items.size() && items[i + 1].depth > depth) {
            HMENU sub = CreatePopupMenu();
            i = FillMenu(sub, items, i + 1, depth + 1);
            AppendMenu(menu, MF_POPUP | state, UINT_PTR(sub), text.c_str());
            continue;
        }
        if (item.id == 0 && text.empty())
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenu(menu, MF_STRING | state, item.id, text.c_str());
        ++i;
    }
    return i;
}

UINT TrackMenu(const std::vector<ViewMenuItem>& items, CPoint screenPoint, CWnd* owner)
{
    if (items.empty())
        return 0;
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return 0;
    FillMenu(menu, items, 0, 0);
    // The owner puts in the check marks, as for its own menu when it opens.
    if (owner && owner->GetSafeHwnd())
        ::SendMessage(owner->GetSafeHwnd(), WM_INITMENU, WPARAM(menu), 0);
    const UINT chosen = UINT(TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON | TPM_RETURNCMD, screenPoint.x,
                                            screenPoint.y, 0, owner ? owner->GetSafeHwnd() : nullptr, nullptr));
    DestroyMenu(menu);
    return chosen;
}

BOOL PutOnClipboard(HBITMAP bitmap)
{
    CWnd* owner = AfxGetMainWnd();
    if (!OpenClipboard(owner ? owner->GetSafeHwnd() : nullptr)) {
        if (bitmap)
            DeleteObject(bitmap);
        return FALSE;
    }
    EmptyClipboard();
    const BOOL done = SetClipboardData(CF_BITMAP, bitmap) != nullptr;  // takes the bitmap
    CloseClipboard();
    return done;
}

BOOL AltKeyDown()
{
    return (GetKeyState(VK_MENU) & 0x8000) != 0;
}

// Seconds of the current UTC day.
int32_t UtcSecondsOfDay()
{
    SYSTEMTIME t;
    GetSystemTime(&t);
    return t.wHour * 3600 + t.wMinute * 60 + t.wSecond;
}

}  // namespace

ViewServices g_ViewServices = {
    .newMovieRecorder = nullptr,
    .registerCaptureGripClass = nullptr,
    .trackViewMenu = TrackMenu,
    .putClipboardBitmap = PutOnClipboard,
    .altDown = AltKeyDown,
    .clockSeconds = UtcSecondsOfDay,
};

AVICOMPRESSOPTIONS g_AviCompressOptions = {};
