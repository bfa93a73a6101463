// Menus: handles with items, check marks and submenus, and popup menus over the toolkit.
// Owner-drawn items are measured and drawn by the menu's owner window, as the program's
// own drawing code does it, and shown in the toolkit's popup as pictures of that size.
#include "platform/gui_internal.h"
#include "platform/afxstr.h"
#include "platform/windows.h"
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidgetAction>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

// Keeps menus as heap-allocated lists of items whose addresses serve as HMENU handles, and shows
// them as Qt popups. A handle counts only while it is in the set of live menus, so it is looked up
// there before it is dereferenced. Changing an item first finds the menu that holds it, by
// position or by a command search through submenus. Showing a popup builds a tree of QMenu
// objects, runs it, and returns the chosen command or posts it as WM_COMMAND. While it runs, a
// shared variable names the root menu for the owner's measuring code, and close requests from the
// window system wait.
struct NXMenuHandle {
    struct Item {
        UINT flags = 0;   // MF_ state and kind bits
        UINT id = 0;
        std::string text;
        // Destroyed together with the menu that holds this item; null marks an item that is not a
        // submenu.
        HMENU sub = nullptr;
        ULONG_PTR data = 0;   // owner-drawn items: the item data
    };
    bool popup = true;
    // The index in this vector is the position that MF_BYPOSITION calls use, separators included.
    std::vector<Item> items;
};

// The tests answer popup menus through it (declared in their own header,
// tests/support/gui_testing.h).
typedef UINT (*NXPopupMenuTestHook)(HMENU hMenu, int x, int y);

namespace {

// CreateMenu and CreatePopupMenu add handles here and DestroyRecursive takes them out; membership
// is what makes a handle valid.
std::set<HMENU>& LiveMenus()
{
    static std::set<HMENU> menus;
    return menus;
}

// Compares the pointer with the set without reading through it, so a destroyed handle gives null
// instead of an access to freed memory.
NXMenuHandle* MenuOf(HMENU h)
{
    return h && LiveMenus().count(h) ? h : nullptr;
}

// When set, TrackPopupMenu takes its answer as the chosen command and shows no popup.
NXPopupMenuTestHook g_popupHook = nullptr;
// The popup being shown or drawn: the owner's measuring finds an item's menu in it.
HMENU g_activeMenu = nullptr;

// MakeItem copies only these bits, MF_POPUP and MF_SEPARATOR into an item, so call-only flags such
// as MF_BYPOSITION are never stored in it.
constexpr UINT kStateBits =
    MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBARBREAK | MF_MENUBREAK | MF_DEFAULT | MF_OWNERDRAW;

// Finds an item by position or (searching submenus too) by command.
bool FindItem(HMENU h, UINT item, UINT flags, HMENU& owner, size_t& index, int depth = 0)
{
    NXMenuHandle* m = MenuOf(h);
    // The depth limit ends the search when submenus form a loop, which the append and insert
    // checks do not exclude beyond a menu holding itself.
    if (!m || depth > 32)
        return false;
    // A position refers to this menu alone; submenus are not entered.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size())
            return false;
        owner = h;
        index = item;
        return true;
    }
    // Goes depth first in item order, so the first match wins. An item with a submenu is never
    // matched itself, only the items below it, and separators are passed over because their id
    // stays 0.
    for (size_t i = 0; i < m->items.size(); ++i) {
        const NXMenuHandle::Item& it = m->items[i];
        if (it.sub) {
            if (FindItem(it.sub, item, flags, owner, index, depth + 1))
                return true;
        } else if (!(it.flags & MF_SEPARATOR) && it.id == item) {
            owner = h;
            index = i;
            return true;
        }
    }
    return false;
}

// Builds the item completely before the caller touches a menu, so a failure changes nothing there.
// It fails only when MF_POPUP comes with a handle that is not live.
bool MakeItem(UINT flags, UINT_PTR newItem, LPCSTR text, NXMenuHandle::Item& out)
{
    out = NXMenuHandle::Item{};
    out.flags = flags & (kStateBits | MF_POPUP | MF_SEPARATOR);
    if (flags & MF_SEPARATOR)
        return true;
    if (flags & MF_POPUP) {
        out.sub = MenuOf(reinterpret_cast<HMENU>(newItem));
        if (!out.sub)
            return false;
    } else {
        // Command ids keep their low 16 bits: 0x12345 is stored as 0x2345.
        out.id = UINT(newItem & 0xFFFF);
    }
    if (flags & MF_OWNERDRAW)
        out.data = reinterpret_cast<ULONG_PTR>(text);   // a value of the owner's, not a text
    else
        out.text = text ? text : "";
    return true;
}

void DestroyRecursive(HMENU h, int depth)
{
    NXMenuHandle* m = MenuOf(h);
    if (!m)
        return;
    // Leaves the set before its submenus are followed, so a menu reached a second time, through a
    // loop or another parent, is no longer found and is not deleted twice.
    LiveMenus().erase(h);
    if (depth < 32)
        for (NXMenuHandle::Item& it : m->items)
            if (it.sub)
                DestroyRecursive(it.sub, depth + 1);
    delete m;
}

// The item's size as its owner measures it (WM_MEASUREITEM); 0 x 0 without an owner.
SIZE MeasureOwnerItem(HMENU h, const NXMenuHandle::Item& it, HWND owner)
{
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_MENU;
    mis.itemID = it.id;
    mis.itemData = it.data;
    // An outer menu already set is kept, since the item may lie in one of its submenus and
    // NXMenuHoldingItem searches down from the root. Only without one does h become the root for
    // this message.
    const HMENU saved = g_activeMenu;
    if (!g_activeMenu)
        g_activeMenu = h;
    if (NXWin(owner))
        ::SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
    g_activeMenu = saved;
    // Clamping while still unsigned keeps a huge value from turning negative as a LONG: 0xFFFFFFFF
    // becomes 4096.
    return SIZE{LONG(std::min<UINT>(mis.itemWidth, 4096)), LONG(std::min<UINT>(mis.itemHeight, 4096))};
}

// Draws an owner-drawn item of the given size into a new bitmap (WM_DRAWITEM to the owner).
HBITMAP DrawOwnerItem(HMENU h, const NXMenuHandle::Item& it, HWND owner, SIZE size, UINT state)
{
    // Also the way out for an item that no owner measured, as its size is 0 x 0.
    if (size.cx <= 0 || size.cy <= 0)
        return nullptr;
    QImage image(int(size.cx), int(size.cy), QImage::Format_RGB32);
    image.fill(Qt::white);
    // From here the bitmap is this function's to delete on failure; on success it passes to the
    // caller, who must call DeleteObject.
    HBITMAP bitmap = NXImageToBitmap(image);
    HDC dc = CreateCompatibleDC(nullptr);
    if (!bitmap || !dc) {
        if (bitmap)
            DeleteObject(bitmap);
        if (dc)
            DeleteDC(dc);
        return nullptr;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, size.cx, size.cy};
    HBRUSH menuBrush = CreateSolidBrush(GetSysColor(COLOR_MENU));
    // The menu colour goes down first, so an owner that draws only part of the item, or nothing,
    // leaves a plain background.
    FillRect(dc, &all, menuBrush);
    DeleteObject(menuBrush);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_MENU;
    dis.itemID = it.id;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = state;
    // For ODT_MENU items this field carries the menu handle, not a window.
    dis.hwndItem = reinterpret_cast<HWND>(h);
    dis.hDC = dc;
    dis.rcItem = all;
    dis.itemData = it.data;
    if (NXWin(owner))
        ::SendMessage(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    // The bitmap has to be out of the device context before the context is deleted and the bitmap
    // is used elsewhere.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

// The toolkit's stand for an owner-drawn item: a picture of the measured size, drawn by the
// owner each time it is painted, selected while the pointer is over it; a click chooses it.
class OwnerDrawnItem : public QWidget {
public:
    // The widget keeps the menu handle and an index, not a pointer to the item, and looks the item
    // up anew at each event. The chosen pointer must outlive the widget; it refers to a local of
    // TrackPopupMenu.
    OwnerDrawnItem(HMENU menu, size_t index, HWND owner, SIZE size, UINT* chosen)
        : m_menu(menu), m_index(index), m_owner(owner), m_size(size), m_chosen(chosen)
    {
        setFixedSize(int(size.cx), int(size.cy));
        // Mouse moves arrive without a pressed button.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        NXMenuHandle* m = MenuOf(m_menu);
        // The owner may have destroyed or shortened the menu since the popup was built.
        if (!m || m_index >= m->items.size())
            return;
        const NXMenuHandle::Item& it = m->items[m_index];
        const bool enabled = !(it.flags & (MF_GRAYED | MF_DISABLED));
        UINT state = (it.flags & MF_GRAYED ? ODS_GRAYED : 0) | (it.flags & MF_DISABLED ? ODS_DISABLED : 0) |
                     (it.flags & MF_CHECKED ? ODS_CHECKED : 0);
        // Disabled items never show as selected, even under the pointer.
        if (enabled && underMouse())
            state |= ODS_SELECTED;
        HBITMAP bitmap = DrawOwnerItem(m_menu, it, m_owner, m_size, state);
        if (!bitmap)
            return;
        QPainter p(this);
        p.drawImage(0, 0, NXBitmapToImage(bitmap));
        DeleteObject(bitmap);
    }
    // Entering and leaving only ask for a repaint; paintEvent works out the selected state from
    // underMouse.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        NXMenuHandle* m = MenuOf(m_menu);
        // A release outside the widget chooses nothing, so a press can be abandoned by dragging
        // away.
        if (e->button() != Qt::LeftButton || !m || m_index >= m->items.size() || !rect().contains(e->pos()))
            return;
        const NXMenuHandle::Item& it = m->items[m_index];
        if (it.flags & (MF_GRAYED | MF_DISABLED))
            return;
        *m_chosen = it.id;
        // The whole chain of popups closes, as after a chosen text item.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

private:
    HMENU m_menu;
    size_t m_index;
    HWND m_owner;
    SIZE m_size;
    UINT* m_chosen;
};

// Copies the menu into q when the popup opens, submenus included, so later changes to texts or
// flags do not reach the items already built. The command goes out through chosen, which stays
// untouched if nothing is picked.
void FillQMenu(QMenu* q, HMENU h, UINT* chosen, int depth, HWND owner)
{
    NXMenuHandle* m = MenuOf(h);
    if (!m || depth > 32)
        return;
    for (const NXMenuHandle::Item& it : m->items) {
        if (it.flags & MF_SEPARATOR) {
            q->addSeparator();
            continue;
        }
        const QString label = NXFromAnsi(it.text.c_str(), int(it.text.size()));
        const bool enabled = !(it.flags & (MF_GRAYED | MF_DISABLED));
        // Tested before MF_OWNERDRAW, so an owner-drawn item with a submenu becomes an ordinary
        // QMenu entry, with an empty label because its text was taken as item data.
        if (it.sub) {
            QMenu* sub = q->addMenu(label);
            sub->setEnabled(enabled);
            FillQMenu(sub, it.sub, chosen, depth + 1, owner);
            continue;
        }
        if (it.flags & MF_OWNERDRAW) {
            const SIZE size = MeasureOwnerItem(h, it, owner);
            auto* action = new QWidgetAction(q);
            action->setDefaultWidget(
                new OwnerDrawnItem(h, size_t(&it - m->items.data()), owner, size, chosen));
            action->setEnabled(enabled);
            // No triggered handler is connected for these; the widget writes the id itself on a
            // click.
            q->addAction(action);
            continue;
        }
        QAction* a = q->addAction(label);
        a->setEnabled(enabled);
        if (it.flags & MF_CHECKED) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        // Captured by value, so the handler does not depend on the item still being there when it
        // runs.
        const UINT id = it.id;
        QObject::connect(a, &QAction::triggered, [chosen, id] { *chosen = id; });
    }
}

}  // namespace

HMENU CreateMenu()
{
    auto* m = new NXMenuHandle;
    m->popup = false;
    LiveMenus().insert(m);
    return m;
}

HMENU CreatePopupMenu()
{
    auto* m = new NXMenuHandle;
    LiveMenus().insert(m);
    return m;
}

// Destroys submenus as well; a handle that is not live, such as one destroyed before, gives FALSE.
BOOL DestroyMenu(HMENU hMenu)
{
    if (!MenuOf(hMenu))
        return FALSE;
    DestroyRecursive(hMenu, 0);
    return TRUE;
}

BOOL IsMenu(HMENU hMenu)
{
    return MenuOf(hMenu) != nullptr;
}

BOOL AppendMenu(HMENU hMenu, UINT flags, UINT_PTR newItem, LPCSTR text)
{
    NXMenuHandle* m = MenuOf(hMenu);
    NXMenuHandle::Item item;
    // A menu may not become its own submenu. The caller's handle to a submenu stays usable, but
    // the new parent now destroys it.
    if (!m || !MakeItem(flags, newItem, text, item) || item.sub == hMenu)
        return FALSE;
    m->items.push_back(std::move(item));
    return TRUE;
}

BOOL InsertMenu(HMENU hMenu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text)
{
    NXMenuHandle* m = MenuOf(hMenu);
    NXMenuHandle::Item item;
    if (!m || !MakeItem(flags, newItem, text, item) || item.sub == hMenu)
        return FALSE;
    HMENU owner = hMenu;
    // With MF_BYPOSITION in a menu of 3 items, position 7 skips the search and inserts at index 3,
    // the end.
    size_t index = m->items.size();   // a position past the end appends
    if (!(flags & MF_BYPOSITION) || position < m->items.size())
        if (!FindItem(hMenu, position, flags, owner, index))
            return FALSE;
    // A search by command may end in a submenu, so the new item goes in front of the one found, in
    // the menu that holds it.
    NXMenuHandle* target = MenuOf(owner);
    target->items.insert(target->items.begin() + ptrdiff_t(index), std::move(item));
    return TRUE;
}

// Replaces the whole item, so a check mark or grayed state is lost unless flags repeats it.
BOOL ModifyMenu(HMENU hMenu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text)
{
    HMENU owner;
    size_t index;
    NXMenuHandle::Item item;
    if (!FindItem(hMenu, position, flags, owner, index) || !MakeItem(flags, newItem, text, item) ||
        item.sub == owner)
        return FALSE;
    NXMenuHandle::Item& old = MenuOf(owner)->items[index];
    // The old submenu has no parent after this, so it is destroyed, unless the new item carries
    // the same one on.
    if (old.sub && old.sub != item.sub)
        DestroyMenu(old.sub);
    old = std::move(item);
    return TRUE;
}

// Shared by DeleteMenu and RemoveMenu, which differ only in the fate of a submenu: after a removal
// it stays live and is the caller's to destroy or attach again.
static BOOL TakeOut(HMENU hMenu, UINT position, UINT flags, bool destroy)
{
    HMENU owner;
    size_t index;
    if (!FindItem(hMenu, position, flags, owner, index))
        return FALSE;
    NXMenuHandle* m = MenuOf(owner);
    // Read before the erase, which ends the item.
    const HMENU sub = m->items[index].sub;
    m->items.erase(m->items.begin() + ptrdiff_t(index));
    if (destroy && sub)
        DestroyMenu(sub);
    return TRUE;
}

BOOL DeleteMenu(HMENU hMenu, UINT position, UINT flags)
{
    return TakeOut(hMenu, position, flags, true);
}

BOOL RemoveMenu(HMENU hMenu, UINT position, UINT flags)
{
    return TakeOut(hMenu, position, flags, false);
}

// The check argument serves twice: its MF_BYPOSITION bit steers the search and its MF_CHECKED bit
// is the new state. Returns the previous MF_CHECKED bit, or -1 if there is no such item.
DWORD CheckMenuItem(HMENU hMenu, UINT item, UINT check)
{
    HMENU owner;
    size_t index;
    if (!FindItem(hMenu, item, check, owner, index))
        return DWORD(-1);
    UINT& f = MenuOf(owner)->items[index].flags;
    const DWORD old = f & MF_CHECKED;
    f = (f & ~UINT(MF_CHECKED)) | (check & MF_CHECKED);
    return old;
}

BOOL EnableMenuItem(HMENU hMenu, UINT item, UINT enable)
{
    HMENU owner;
    size_t index;
    if (!FindItem(hMenu, item, enable, owner, index))
        return -1;
    UINT& f = MenuOf(owner)->items[index].flags;
    const BOOL old = BOOL(f & (MF_GRAYED | MF_DISABLED));
    // Both bits are cleared first, so passing neither enables the item, and the two cannot pile up
    // from earlier calls.
    f = (f & ~UINT(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return old;
}

UINT GetMenuState(HMENU hMenu, UINT item, UINT flags)
{
    HMENU owner;
    size_t index;
    if (!FindItem(hMenu, item, flags, owner, index))
        return UINT(-1);
    const NXMenuHandle::Item& it = MenuOf(owner)->items[index];
    if (it.sub) {
        const int n = GetMenuItemCount(it.sub);
        // A submenu packs its item count into the second byte: 5 items give 0x0500, combined with
        // the low flag byte and MF_POPUP.
        return (UINT(n & 0xFF) << 8) | (it.flags & 0xFF) | MF_POPUP;
    }
    return it.flags;
}

int GetMenuItemCount(HMENU hMenu)
{
    NXMenuHandle* m = MenuOf(hMenu);
    return m ? int(m->items.size()) : -1;
}

// Returns -1 for a submenu or a position out of range, and 0 for a separator, whose id is never
// set.
UINT GetMenuItemID(HMENU hMenu, int position)
{
    NXMenuHandle* m = MenuOf(hMenu);
    if (!m || position < 0 || size_t(position) >= m->items.size() || m->items[size_t(position)].sub)
        return UINT(-1);
    return m->items[size_t(position)].id;
}

int GetMenuString(HMENU hMenu, UINT item, LPSTR buffer, int maxCount, UINT flags)
{
    HMENU owner;
    size_t index;
    if (!FindItem(hMenu, item, flags, owner, index))
        return 0;
    const std::string& text = MenuOf(owner)->items[index].text;
    // Without a buffer the full length is returned, which CMenu::GetMenuString uses to size its
    // own.
    if (!buffer || maxCount <= 0)
        return int(text.size());
    // One byte is kept for the terminator: "Open" with maxCount 3 is stored as "Op" and gives 2.
    const size_t n = std::min(text.size(), size_t(maxCount - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return int(n);
}

HMENU GetSubMenu(HMENU hMenu, int position)
{
    NXMenuHandle* m = MenuOf(hMenu);
    if (!m || position < 0 || size_t(position) >= m->items.size())
        return nullptr;
    return m->items[size_t(position)].sub;
}

// Lets the owner find which menu holds a command while it measures or draws. With no active menu
// the search fails at once and the result is null.
HMENU NXMenuHoldingItem(UINT id)
{
    HMENU owner = nullptr;
    size_t index = 0;
    return FindItem(g_activeMenu, id, MF_BYCOMMAND, owner, index) ? owner : nullptr;
}

HBITMAP NXDrawMenuItem(HMENU hMenu, UINT position, HWND owner, UINT state)
{
    NXMenuHandle* m = MenuOf(hMenu);
    if (!m || position >= m->items.size() || !(m->items[position].flags & MF_OWNERDRAW))
        return nullptr;
    const HMENU saved = g_activeMenu;
    // Replaces an outer menu too, unlike the measuring step, so the lookup covers just this menu
    // and its submenus.
    g_activeMenu = hMenu;
    // A copy, because the owner's handlers run during both messages and a change to the menu could
    // move or free the original.
    const NXMenuHandle::Item item = m->items[position];
    HBITMAP bitmap = DrawOwnerItem(hMenu, item, owner, MeasureOwnerItem(hMenu, item, owner), state);
    g_activeMenu = saved;
    return bitmap;
}

namespace {

// While a popup menu runs, the window system's requests to close a window (its close
// button, a desktop's logout, a script) wait: the code that opened the menu goes on with
// its windows after the menu returns, so none of them may go meanwhile. The menus close at
// once, and each request is made again once the outermost menu has returned.
class CloseHold {
public:
    CloseHold()
    {
        // Nested menus share one filter: only the outermost installs it and only its end removes
        // it.
        if (s_depth++ == 0)
            qApp->installEventFilter(filter());
    }
    ~CloseHold()
    {
        if (--s_depth > 0)
            return;
        qApp->removeEventFilter(filter());
        std::vector<QPointer<QWidget>> held;
        // The shared list is emptied before anything is posted, so the next menu starts with none
        // held.
        held.swap(s_held);
        for (const QPointer<QWidget>& w : held)
            if (w)
                QCoreApplication::postEvent(w, new QCloseEvent);
    }
    CloseHold(const CloseHold&) = delete;
    CloseHold& operator=(const CloseHold&) = delete;

private:
    class Filter : public QObject {
    protected:
        bool eventFilter(QObject* o, QEvent* e) override
        {
            // Only requests from the window system are held. Closes made by the program pass,
            // among them the popup closes below and the events posted again by the destructor.
            if (e->type() != QEvent::Close || !e->spontaneous() || !o->isWidgetType())
                return false;
            auto* w = static_cast<QWidget*>(o);
            if (!w->isWindow() || w->windowType() == Qt::Popup)
                return false;
            // Several requests for one window are made again as one.
            if (std::find(s_held.begin(), s_held.end(), w) == s_held.end())
                s_held.emplace_back(w);
            e->ignore();
            while (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            return true;
        }
    };
    static QObject* filter()
    {
        static Filter* f = new Filter;
        return f;
    }
    static inline int s_depth = 0;
    static inline std::vector<QPointer<QWidget>> s_held;
};

}  // namespace

// Returns the previous hook so that the caller can put it back.
NXPopupMenuTestHook NXSetPopupMenuTestHook(NXPopupMenuTestHook hook)
{
    const NXPopupMenuTestHook old = g_popupHook;
    g_popupHook = hook;
    return old;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    if (!MenuOf(hMenu))
        return FALSE;
    UINT chosen = 0;
    // Restored at the end, so a menu opened from within another leaves the outer one active again.
    const HMENU saved = g_activeMenu;
    g_activeMenu = hMenu;
    if (g_popupHook) {
        chosen = g_popupHook(hMenu, x, y);
    } else {
        NXEnsureApplication();
        QWidget* parent = nullptr;
        if (NXWindowHandle* w = NXWin(owner))
            parent = w->widget;
        // On the heap and watched: a parent that goes while the menu runs takes the menu
        // with it, and the run then ends with nothing chosen.
        QPointer<QMenu> menu = new QMenu(parent);
        FillQMenu(menu, hMenu, &chosen, 0, owner);
        QPoint at(x, y);
        // The layout needs the filled menu, so the size is asked for only now. With x 500 and
        // width 120, right alignment starts at 380 and centring at 440.
        const QSize size = menu->sizeHint();
        if (flags & TPM_RIGHTALIGN)
            at.rx() -= size.width();
        else if (flags & TPM_CENTERALIGN)
            at.rx() -= size.width() / 2;
        if (flags & TPM_BOTTOMALIGN)
            at.ry() -= size.height();
        else if (flags & TPM_VCENTERALIGN)
            at.ry() -= size.height() / 2;
        {
            // The inner block ends the hold as soon as exec returns; the held closes are posted
            // and wait for a later turn of the event loop.
            CloseHold hold;
            menu->exec(at);
        }
        // Does nothing if the parent already took the menu along, as the QPointer is then null.
        delete menu.data();
    }
    g_activeMenu = saved;
    // A window that went while its menu ran is not told about the menu any more.
    if (owner && !NXWin(owner))
        chosen = 0;
    if (flags & TPM_RETURNCMD)
        return BOOL(chosen);
    if (!chosen)
        return FALSE;
    // Posted, not sent, so the command runs after this call has returned to its caller.
    if (owner)
        ::PostMessage(owner, WM_COMMAND, chosen, 0);
    return TRUE;
}

// ---- CMenu ------------------------------------------------------------------------

namespace {
// Library-owned wrappers never destroy the menu they stand for.
struct DetachFirst {
    // Detaching first leaves the destructor no handle, so deleting a wrapper does not destroy the
    // menu.
    void operator()(CMenu* m) const
    {
        m->Detach();
        delete m;
    }
};
using TempMenu = std::unique_ptr<CMenu, DetachFirst>;

std::map<HMENU, TempMenu>& TempMenus()
{
    static std::map<HMENU, TempMenu> menus;
    return menus;
}
}  // namespace

static std::map<HMENU, CMenu*>& PermanentMenus()
{
    static std::map<HMENU, CMenu*> menus;
    return menus;
}

CMenu::~CMenu()
{
    // Detach runs first and drops the permanent map's entry before the handle dies.
    if (m_hMenu)
        ::DestroyMenu(Detach());
}

CMenu* CMenu::FromHandle(HMENU hMenu)
{
    if (!hMenu)
        return nullptr;
    auto& temps = TempMenus();
    // Wrappers of menus that went away are dropped as new ones are asked for.
    for (auto it = temps.begin(); it != temps.end();)
        it = IsMenu(it->first) ? std::next(it) : (it->second->m_hMenu = nullptr, temps.erase(it));
    // Repeated calls for a live menu return the same wrapper.
    TempMenu& slot = temps[hMenu];
    if (!slot) {
        slot.reset(new CMenu);
        slot->m_hMenu = hMenu;
    }
    return slot.get();
}

CMenu* CMenu::FromHandlePermanent(HMENU hMenu)
{
    const auto it = PermanentMenus().find(hMenu);
    // The map may still list a menu destroyed through its plain handle, so the entry counts only
    // if the menu is live and the wrapper still holds it.
    return it != PermanentMenus().end() && IsMenu(hMenu) && it->second->m_hMenu == hMenu ? it->second : nullptr;
}

BOOL CMenu::Attach(HMENU hMenu)
{
    // Refuses a second handle, as the first would be lost without being destroyed.
    if (m_hMenu || !IsMenu(hMenu))
        return FALSE;
    m_hMenu = hMenu;
    PermanentMenus()[hMenu] = this;
    return TRUE;
}

HMENU CMenu::Detach()
{
    const HMENU h = m_hMenu;
    m_hMenu = nullptr;
    const auto it = PermanentMenus().find(h);
    // Another wrapper may have attached the same handle later and replaced the entry; that one is
    // left alone.
    if (it != PermanentMenus().end() && it->second == this)
        PermanentMenus().erase(it);
    return h;
}

BOOL CMenu::CreateMenu()
{
    return Attach(::CreateMenu());
}

BOOL CMenu::CreatePopupMenu()
{
    return Attach(::CreatePopupMenu());
}

BOOL CMenu::DestroyMenu()
{
    return m_hMenu ? ::DestroyMenu(Detach()) : FALSE;
}

CMenu* CMenu::GetSubMenu(int nPos) const
{
    return FromHandle(::GetSubMenu(m_hMenu, nPos));
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    const int n = ::GetMenuString(m_hMenu, nIDItem, nullptr, 0, nFlags);
    // An item that is not found gives length 0, so the buffer is a single terminator and rString
    // becomes empty.
    std::vector<char> buffer(size_t(n) + 1, '\0');
    const int got = ::GetMenuString(m_hMenu, nIDItem, buffer.data(), n + 1, nFlags);
    rString = buffer.data();
    return got;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect)
{
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->GetSafeHwnd() : nullptr, lpRect);
}
