#include "platform/doc_menu.h"
#include "platform/gui_internal.h"
#include "platform/windows.h"
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {
std::map<HWND, QMenuBar*> g_bars;

std::string Trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return {};
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}
}  // namespace

std::vector<NXMenuPopup> NXParseMenuText(const std::string& text)
{
    std::vector<NXMenuPopup> popups;
    std::istringstream in(text);
    std::string line;
    bool open = false;
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        if (t.empty() || t[0] == '#')
            continue;
        if (t.rfind("POPUP ", 0) == 0) {
            popups.push_back(NXMenuPopup{Trim(t.substr(6)), {}});
            open = true;
        } else if (t == "END") {
            open = false;
        } else if (open && t == "SEPARATOR") {
            popups.back().items.push_back(NXMenuItem{});
        } else if (open && t.rfind("ITEM ", 0) == 0) {
            const std::string rest = Trim(t.substr(5));
            char* end = nullptr;
            const unsigned long id = std::strtoul(rest.c_str(), &end, 10);
            if (end == rest.c_str() || id == 0 || id > 0xFFFF)
                continue;
            std::string label = Trim(std::string(end));
            std::string shortcut;
            const size_t tab = label.find('\t');
            if (tab != std::string::npos) {
                shortcut = Trim(label.substr(tab + 1));
                label = Trim(label.substr(0, tab));
            }
            popups.back().items.push_back(NXMenuItem{UINT(id), label, shortcut});
        }
    }
    return popups;
}

int NXAttachMenuBar(HWND frame, UINT menuId)
{
    NXWindowHandle* w = NXWin(frame);
    if (!w || !w->widget)
        return 0;
    HMODULE module = AfxGetResourceHandle();
    HRSRC res = FindResource(module, MAKEINTRESOURCE(menuId), RT_MENU);
    if (!res) {
        module = GetModuleHandle(nullptr);
        res = FindResource(module, MAKEINTRESOURCE(menuId), RT_MENU);
    }
    if (!res)
        return 0;
    const char* data = static_cast<const char*>(LockResource(LoadResource(module, res)));
    const std::vector<NXMenuPopup> popups = NXParseMenuText(std::string(data, SizeofResource(module, res)));
    auto* bar = new QMenuBar(w->widget);
    for (const NXMenuPopup& p : popups) {
        QMenu* menu = bar->addMenu(QString::fromLatin1(p.text.c_str()));
        for (const NXMenuItem& item : p.items) {
            if (item.id == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* a = menu->addAction(QString::fromLatin1(item.text.c_str()));
            if (!item.shortcut.empty())
                a->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut.c_str())));
            const UINT id = item.id;
            QObject::connect(a, &QAction::triggered, [frame, id] { ::PostMessage(frame, WM_COMMAND, id, 0); });
        }
    }
    bar->show();
    g_bars[frame] = bar;
    QObject::connect(bar, &QObject::destroyed, [frame] { g_bars.erase(frame); });
    return NXLayoutMenuBar(frame, w->widget->width());
}

int NXLayoutMenuBar(HWND frame, int width)
{
    auto it = g_bars.find(frame);
    if (it == g_bars.end())
        return 0;
    const int h = it->second->sizeHint().height();
    it->second->setGeometry(0, 0, width, h);
    it->second->raise();
    return h;
}
