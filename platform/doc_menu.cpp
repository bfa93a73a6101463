/*
 * Gives frame windows a toolkit menu bar and keyboard accelerators, both described by line-based
 * text resources. The menu handle holds the real state and the toolkit menus are copies of it:
 * when a popup opens, the update handlers write their answers into the handle and the popup is
 * filled again from it. A chosen item or a pressed key ends as a WM_COMMAND posted to the frame.
 * Two maps keyed by the frame's handle hold the bars and the key actions, and their entries go
 * when the toolkit objects are destroyed. A frame needs NXSetFrameMenu first; until then the
 * layout, redraw and update calls do nothing for it.
 */
#include "platform/doc_menu.h"
#include "platform/gui_internal.h"
#include "platform/windows.h"
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>
#include <QMenu>
#include <QMenuBar>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>

namespace {

// The bar is a child of the frame's widget and dies with it. The menu handle is only referred to:
// replacing or dropping the bar does not destroy it.
struct FrameBar {
    QMenuBar* bar = nullptr;
    HMENU menu = nullptr;
};
std::map<HWND, FrameBar> g_bars;
// Key actions of each frame, by key text.
std::map<HWND, std::map<std::string, QAction*>> g_keys;

// Carriage returns count as blanks, so resource text with CRLF line ends parses like text with
// plain newlines.
std::string Trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return {};
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// The bytes of a text resource of the given type; empty when there is none.
std::string ResourceText(UINT id, LPCSTR type)
{
    HMODULE module = AfxGetResourceHandle();
    HRSRC res = FindResource(module, MAKEINTRESOURCE(id), type);
    if (!res) {
        // The module variable must follow the search, because loading the resource and taking its
        // size below need the module in which it was found.
        module = GetModuleHandle(nullptr);
        res = FindResource(module, MAKEINTRESOURCE(id), type);
    }
    if (!res)
        return {};
    const char* data = static_cast<const char*>(LockResource(LoadResource(module, res)));
    return data ? std::string(data, SizeofResource(module, res)) : std::string();
}

// Parses "ITEM <id> <text>"; false for a malformed line.
bool ParseItem(const std::string& t, UINT& id, std::string& label, std::string& shortcut)
{
    // The caller has already matched the five characters "ITEM ". For "ITEM 120 &Open", a tab and
    // "Ctrl+O", the id becomes 120, the label "&Open" and the shortcut "Ctrl+O"; without a tab the
    // shortcut stays empty.
    const std::string rest = Trim(t.substr(5));
    char* end = nullptr;
    const unsigned long n = std::strtoul(rest.c_str(), &end, 10);
    // The id must be a number from 1 to 65535, the range of a 16-bit command id. A line without
    // digits leaves end at the start of the text and is refused too.
    if (end == rest.c_str() || n == 0 || n > 0xFFFF)
        return false;
    id = UINT(n);
    label = Trim(std::string(end));
    shortcut.clear();
    const size_t tab = label.find('\t');
    if (tab != std::string::npos) {
        shortcut = Trim(label.substr(tab + 1));
        label = Trim(label.substr(0, tab));
    }
    return true;
}

CWnd* FrameWnd(HWND frame) { return CWnd::FromHandle(frame); }

// Runs the update handlers of the items of a menu (submenus too) and writes what they
// asked for into the items.
void UpdateItems(CWnd* wnd, HMENU menu, int depth)
{
    const int count = GetMenuItemCount(menu);
    // The depth limit ends the recursion: callers start at 1, so items nested deeper than 15
    // levels keep the state they had.
    for (int i = 0; i < count && depth < 16; ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            UpdateItems(wnd, sub, depth + 1);
            continue;
        }
        const UINT id = GetMenuItemID(menu, i);
        // Separators and entries without a command have no handler to ask.
        if (id == 0 || id == UINT(-1))
            continue;
        CCmdUI ui;
        ui.m_nID = id;
        ui.m_nIndex = UINT(i);
        ui.m_pMenu = CMenu::FromHandle(menu);
        // TRUE asks for the item to be disabled when no handler exists for its command, which is
        // how an unhandled item becomes grey.
        ui.DoUpdate(wnd, TRUE);
        // An item is enabled unless its handler greys it or nobody handles it.
        const bool enabled = !ui.m_bEnableChanged || ui.m_bEnabled;
        EnableMenuItem(menu, UINT(i), MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
        // A negative check value means the handler said nothing about the mark, so the item keeps
        // the one it has.
        if (ui.m_nCheck >= 0)
            CheckMenuItem(menu, UINT(i), MF_BYPOSITION | (ui.m_nCheck ? MF_CHECKED : MF_UNCHECKED));
        if (ui.m_bTextSet) {
            // ModifyMenu replaces the item's flags along with its text. The grey and check marks
            // written just above are therefore read back and passed on; without them a new text
            // would enable and uncheck the item.
            const UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION) & (MF_GRAYED | MF_CHECKED);
            ModifyMenu(menu, UINT(i), MF_BYPOSITION | MF_STRING | state, id, ui.m_text.c_str());
        }
    }
}

std::string ItemText(HMENU menu, int i)
{
    char buffer[512];
    const int n = GetMenuString(menu, UINT(i), buffer, sizeof buffer, MF_BYPOSITION);
    return std::string(buffer, size_t(n > 0 ? n : 0));
}

// Fills a toolkit menu from a menu handle; choosing an item posts its command.
void Fill(QMenu* q, HMENU menu, HWND frame, int depth)
{
    // The same menu is filled again at each opening, so the old entries must go first or they
    // would pile up.
    q->clear();
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count && depth < 16; ++i) {
        const UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
        HMENU sub = GetSubMenu(menu, i);
        // A submenu's state carries its item count in the high byte, where a count with
        // bit 3 set would read as the separator flag.
        if (!sub && (state & MF_SEPARATOR)) {
            q->addSeparator();
            continue;
        }
        const std::string text = ItemText(menu, i);
        const QString label = NXFromAnsi(text.c_str(), int(text.size()));
        const bool enabled = !(state & (MF_GRAYED | MF_DISABLED));
        if (sub) {
            QMenu* s = q->addMenu(label);
            s->setEnabled(enabled);
            Fill(s, sub, frame, depth + 1);
            continue;
        }
        QAction* a = q->addAction(label);
        a->setEnabled(enabled);
        if (state & MF_CHECKED) {
            // The toolkit ignores setChecked on an action that is not checkable, so the order
            // matters. Unchecked items stay plain, and the next refill shows a changed mark.
            a->setCheckable(true);
            a->setChecked(true);
        }
        const UINT id = GetMenuItemID(menu, i);
        // The command is posted rather than sent, so its handler runs from the message queue after
        // this signal has returned. The action captures only the frame handle and the id, not the
        // menu it was made from.
        QObject::connect(a, &QAction::triggered, [frame, id] { ::PostMessage(frame, WM_COMMAND, id, 0); });
    }
}

// Keys of the numeric keypad ("Num++") as accelerators. The toolkit matches shortcuts on
// X11 without the keypad modifier, so that a key of the keypad never meets its own
// accelerator there: these keys are matched here instead, as the key reaches the window
// with the focus. The focused window keeps a key it says it uses (it accepts the
// shortcut-override question); otherwise the key runs the accelerator of the frame whose
// window (or tool window) has the focus, and goes no further.
class KeypadAccelerators : public QObject {
public:
    // The filter is made and installed once, on the first call, and stays for the rest of the run.
    // The application object must exist by then.
    static KeypadAccelerators& Get()
    {
        static auto* filter = [] {
            auto* f = new KeypadAccelerators;
            qApp->installEventFilter(f);
            return f;
        }();
        return *filter;
    }

protected:
    // A key arrives twice: first as a shortcut-override question, then as a press. The accelerator
    // runs on the question, and m_used carries the key over so that the press that follows can be
    // swallowed.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyRelease || e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // The press of a key that ran its accelerator goes no further.
            if (m_used && k->key() == m_used && e->type() == QEvent::KeyPress) {
                m_used = 0;
                return true;
            }
            return false;
        }
        // The question sent on below passes through this same application-wide filter; m_asking
        // lets that inner pass through to the widget instead of starting over without end.
        if (e->type() != QEvent::ShortcutOverride || m_asking)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        auto* widget = qobject_cast<QWidget*>(o);
        if (!(k->modifiers() & Qt::KeypadModifier) || !widget)
            return false;
        QAction* action = Find(widget->window(), QKeySequence(k->keyCombination()));
        if (!action)
            return false;
        // The focused window's own answer first.
        m_asking = true;
        // The accepted flag is cleared first, so that what it holds after sendEvent is the
        // widget's own answer.
        e->ignore();
        QCoreApplication::sendEvent(o, e);
        m_asking = false;
        // True stops a second delivery: the widget has already seen this event, and it stays
        // accepted, so the key then reaches the widget as an ordinary press.
        if (e->isAccepted())
            return true;
        m_used = k->key();
        // Accepting makes the toolkit send the key on as a plain press instead of trying its own
        // shortcuts; the branch at the top then consumes that press.
        e->accept();
        action->trigger();
        return true;
    }

private:
    // The accelerator for the key in `window`'s frame: the window's own, or for a tool
    // window (a panel column, the Home window), its owner's.
    static QAction* Find(QWidget* window, const QKeySequence& key)
    {
        // The climb goes from a tool window to the window of its parent and stops after the first
        // window that is not a tool window, so a dialog does not reach its owner's keys.
        for (QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
            for (auto& [frame, keys] : g_keys) {
                NXWindowHandle* f = NXWin(frame);
                if (!f || f->widget != w)
                    continue;
                for (auto& [text, action] : keys)
                    if (action->shortcut() == key)
                        return action->isEnabled() ? action : nullptr;
            }
            if (w->windowType() != Qt::Tool)
                break;
        }
        return nullptr;
    }
    bool m_asking = false;
    // The key whose press is still to be swallowed; 0 when there is none.
    int m_used = 0;
};

// Each position of the handle gets a toolkit menu, even one without a submenu, so that positions
// in the bar and in the handle stay equal. The handler below relies on this when it uses i for
// both.
void BuildBar(HWND frame, FrameBar& fb)
{
    fb.bar->clear();
    const int count = GetMenuItemCount(fb.menu);
    for (int i = 0; i < count; ++i) {
        HMENU sub = GetSubMenu(fb.menu, i);
        const std::string text = ItemText(fb.menu, i);
        QMenu* q = fb.bar->addMenu(NXFromAnsi(text.c_str(), int(text.size())));
        if (!sub)
            continue;
        Fill(q, sub, frame, 1);
        QObject::connect(q, &QMenu::aboutToShow, [frame, i, q] {
            auto it = g_bars.find(frame);
            if (it == g_bars.end())
                return;
            // The update comes before the refill, because Fill only copies the state that the
            // handlers have left in the handle.
            NXUpdateFrameMenu(frame, i);
            if (HMENU s = GetSubMenu(it->second.menu, i))
                Fill(q, s, frame, 1);
        });
    }
}

}  // namespace

// Lists the top-level popups with their direct items only. With item 1, a nested popup holding
// item 2, then item 3, the depth runs 1, 2, 1 and the result holds items 1 and 3. A stray END is
// ignored, and a popup without its END is still listed.
std::vector<NXMenuPopup> NXParseMenuText(const std::string& text)
{
    std::vector<NXMenuPopup> popups;
    std::istringstream in(text);
    std::string line;
    int depth = 0;
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        if (t.empty() || t[0] == '#')
            continue;
        if (t.rfind("POPUP ", 0) == 0) {
            if (depth++ == 0)
                popups.push_back(NXMenuPopup{Trim(t.substr(6)), {}});
        } else if (t == "END") {
            if (depth > 0)
                --depth;
        } else if (depth == 1 && t == "SEPARATOR") {
            popups.back().items.push_back(NXMenuItem{});
        } else if (depth == 1 && t.rfind("ITEM ", 0) == 0) {
            NXMenuItem item;
            if (ParseItem(t, item.id, item.text, item.shortcut))
                popups.back().items.push_back(item);
        }
    }
    return popups;
}

// Builds a real menu with nested popups; the caller owns the result. A popup joins its parent, or
// the bar, only at its END line, so it takes its place after the items already read there.
HMENU NXMenuFromText(const std::string& text)
{
    HMENU bar = CreateMenu();
    std::vector<HMENU> open;   // the popups being filled, innermost last
    std::vector<std::string> titles;
    std::istringstream in(text);
    std::string line;
    int popups = 0;
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        if (t.empty() || t[0] == '#')
            continue;
        if (t.rfind("POPUP ", 0) == 0) {
            if (open.size() >= 8)
                continue;
            open.push_back(CreatePopupMenu());
            titles.push_back(Trim(t.substr(6)));
        } else if (t == "END") {
            if (open.empty())
                continue;
            HMENU m = open.back();
            const std::string title = titles.back();
            open.pop_back();
            titles.pop_back();
            AppendMenu(open.empty() ? bar : open.back(), MF_POPUP | MF_STRING, UINT_PTR(m), title.c_str());
            if (open.empty())
                ++popups;
        } else if (!open.empty() && t == "SEPARATOR") {
            AppendMenu(open.back(), MF_SEPARATOR, 0, nullptr);
        } else if (!open.empty() && t.rfind("ITEM ", 0) == 0) {
            UINT id;
            std::string label, shortcut;
            if (!ParseItem(t, id, label, shortcut))
                continue;
            // The tab puts the shortcut in its own column as display text. It binds no key; the
            // keys come from the accelerator table.
            if (!shortcut.empty())
                label += "\t" + shortcut;
            AppendMenu(open.back(), MF_STRING, id, label.c_str());
        }
    }
    // Popups still open at the end of the text belong to no parent yet, so destroying the bar
    // would not reach them.
    for (HMENU m : open)
        DestroyMenu(m);
    // Only closed top-level popups count; text without one gives no menu at all.
    if (!popups) {
        DestroyMenu(bar);
        return nullptr;
    }
    return bar;
}

HMENU NXLoadMenu(UINT menuId)
{
    const std::string text = ResourceText(menuId, RT_MENU);
    return text.empty() ? nullptr : NXMenuFromText(text);
}

// Replaces the frame's bar and returns the height of the new one. A null menu just removes the old
// bar and gives 0.
int NXSetFrameMenu(HWND frame, HMENU menu)
{
    NXWindowHandle* w = NXWin(frame);
    auto it = g_bars.find(frame);
    if (it != g_bars.end()) {
        QMenuBar* old = it->second.bar;
        g_bars.erase(it);
        old->hide();
        // Deletion waits for the event loop, since this call may come from a handler that the old
        // bar's own menu started.
        old->deleteLater();
    }
    if (!w || !w->widget || !menu)
        return 0;
    FrameBar& fb = g_bars[frame];
    fb.menu = menu;
    fb.bar = new QMenuBar(w->widget);
    // The old bar is destroyed after its successor is registered under the same frame. Comparing
    // the bar pointer keeps that late signal from erasing the new entry.
    QObject::connect(fb.bar, &QObject::destroyed, [frame, bar = fb.bar] {
        auto i = g_bars.find(frame);
        if (i != g_bars.end() && i->second.bar == bar)
            g_bars.erase(i);
    });
    BuildBar(frame, fb);
    fb.bar->show();
    return NXLayoutMenuBar(frame, w->widget->width());
}

HMENU NXGetFrameMenu(HWND frame)
{
    auto it = g_bars.find(frame);
    return it == g_bars.end() ? nullptr : it->second.menu;
}

// Needed after popups are added, removed or renamed at the top level: the bar holds copies of
// their titles, and opening a popup refreshes only its contents.
void NXDrawMenuBar(HWND frame)
{
    auto it = g_bars.find(frame);
    if (it != g_bars.end())
        BuildBar(frame, it->second);
}

// A negative position updates all the popups, otherwise only the one at that position. The frame
// gets WM_INITMENU first, so it can change the menu before the items are walked.
void NXUpdateFrameMenu(HWND frame, int position)
{
    HMENU menu = NXGetFrameMenu(frame);
    CWnd* wnd = FrameWnd(frame);
    if (!menu || !wnd)
        return;
    ::SendMessage(frame, WM_INITMENU, WPARAM(menu), 0);
    // The message may have replaced the menu.
    menu = NXGetFrameMenu(frame);
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
        if (position < 0 || i == position)
            if (HMENU sub = GetSubMenu(menu, i))
                UpdateItems(wnd, sub, 1);
}

// Serves a menu that need not be attached to a frame, with the handlers of the given target; no
// WM_INITMENU is sent.
void NXUpdateMenuItems(CWnd* target, HMENU menu)
{
    if (target && menu)
        UpdateItems(target, menu, 1);
}

// Asks the update handlers afresh, without a menu, by the same rule as UpdateItems, so the answer
// does not depend on when a popup was last opened.
BOOL NXIsCommandEnabled(HWND frame, UINT id)
{
    CWnd* wnd = FrameWnd(frame);
    if (!wnd)
        return FALSE;
    CCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(wnd, TRUE);
    return !ui.m_bEnableChanged || ui.m_bEnabled;
}

// Places the bar across the top and raises it above its sibling widgets. The height returned is
// the space it covers; 0 means the frame has no bar.
int NXLayoutMenuBar(HWND frame, int width)
{
    auto it = g_bars.find(frame);
    if (it == g_bars.end())
        return 0;
    const int h = it->second.bar->sizeHint().height();
    it->second.bar->setGeometry(0, 0, width, h);
    it->second.bar->raise();
    return h;
}

// Each line is an id and a key text: "120 Ctrl+O" gives 120 with "Ctrl+O". Lines with a bad id or
// no key are skipped; whether the toolkit understands the key is checked when it is attached.
std::vector<std::pair<UINT, std::string>> NXParseAcceleratorText(const std::string& text)
{
    std::vector<std::pair<UINT, std::string>> keys;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        if (t.empty() || t[0] == '#')
            continue;
        char* end = nullptr;
        const unsigned long id = std::strtoul(t.c_str(), &end, 10);
        const std::string key = Trim(std::string(end));
        if (end == t.c_str() || id == 0 || id > 0xFFFF || key.empty())
            continue;
        keys.emplace_back(UINT(id), key);
    }
    return keys;
}

int NXAttachAccelerators(HWND frame, UINT tableId)
{
    NXWindowHandle* w = NXWin(frame);
    if (!w || !w->widget)
        return 0;
    auto& keys = g_keys[frame];
    // A second call replaces the table; deleting an action also takes it off the widget, so old
    // keys stop working.
    for (auto& [text, action] : keys)
        delete action;
    keys.clear();
    int count = 0;
    for (const auto& [id, key] : NXParseAcceleratorText(ResourceText(tableId, RT_ACCELERATOR))) {
        const QKeySequence sequence(QString::fromLatin1(key.c_str()));
        // When a key text is listed twice, the first line wins.
        if (sequence.isEmpty() || keys.count(key))
            continue;
        auto* a = new QAction(w->widget);
        a->setShortcut(sequence);
        a->setShortcutContext(Qt::WindowShortcut);
        const UINT command = id;
        QObject::connect(a, &QAction::triggered, [frame, command] {
            // The check is made when the key is pressed, because the action itself is never greyed
            // along with the menu item.
            if (NXIsCommandEnabled(frame, command))
                ::PostMessage(frame, WM_COMMAND, command, 0);
        });
        w->widget->addAction(a);
        keys[key] = a;
        ++count;
        if (sequence[0].keyboardModifiers() & Qt::KeypadModifier)
            KeypadAccelerators::Get();
    }
    // The actions are children of the widget and are deleted with it; this drops the pointers that
    // would otherwise remain in the map.
    QObject::connect(w->widget, &QObject::destroyed, [frame] { g_keys.erase(frame); });
    return count;
}

// The key must be spelled exactly as in the table, as "Ctrl+O" and not "ctrl+o". TRUE means that
// the key exists; a disabled command still gives TRUE although nothing is posted.
BOOL NXPressAccelerator(HWND frame, const char* key)
{
    auto it = g_keys.find(frame);
    if (it == g_keys.end() || !key)
        return FALSE;
    auto k = it->second.find(key);
    if (k == it->second.end())
        return FALSE;
    k->second->trigger();
    return TRUE;
}
