// The Help Manual against the running program: every key it names is a key of the main
// window or of the sky view with a handler behind it, every menu path it names leads to
// an item of the main menu whose command is handled, and every mouse action it names is
// one the sky view takes.
#include "app/nx3view.h"
#include "platform/doc_menu.h"
#include "view_fixture.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = fs::path(NX_TEST_DATA) / ".." / "..";

std::string ReadText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Decode(std::string text)
{
    const std::pair<const char*, const char*> entities[] = {
        {"&gt;", ">"}, {"&lt;", "<"}, {"&middot;", "."}, {"&nbsp;", " "}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities)
        for (size_t at; (at = text.find(from)) != std::string::npos;)
            text.replace(at, std::strlen(from), to);
    return text;
}

// The texts of every element of the tag (<B>, <KBD>) in the page, decoded.
std::vector<std::string> Elements(const std::string& page, const std::string& tag)
{
    std::vector<std::string> out;
    const std::regex element("<" + tag + ">([^<]*)</" + tag + ">", std::regex::icase);
    for (std::sregex_iterator i(page.begin(), page.end(), element), end; i != end; ++i)
        out.push_back(Decode((*i)[1]));
    return out;
}

// The page's text without its tags, decoded, in lower case.
std::string PlainText(const std::string& page)
{
    std::string text = Decode(std::regex_replace(page, std::regex("<[^>]*>"), " "));
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return std::regex_replace(text, std::regex("\\s+"), " ");
}

struct Page {
    std::string name, html;
};

std::vector<Page> ManualPages()
{
    std::vector<Page> pages;
    const fs::path folder = kSource / "data" / "books" / "MEDIA" / "HELP_MANUAL";
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file() && e.path().extension() == ".HTM")
            pages.push_back({fs::relative(e.path(), folder).string(), ReadText(e.path())});
    return pages;
}

// A menu item's text as the manual writes it: no access-key marks, no shortcut, no dots.
std::string ItemText(HMENU menu, int position)
{
    char buffer[128] = {0};
    GetMenuString(menu, UINT(position), buffer, sizeof buffer, MF_BYPOSITION);
    std::string text = buffer;
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    if (const size_t tab = text.find('\t'); tab != std::string::npos)
        text.erase(tab);
    while (!text.empty() && (text.back() == '.' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::vector<std::string> SplitPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(path);
    while (std::getline(in, part, '>')) {
        part.erase(0, part.find_first_not_of(' '));
        part.erase(part.find_last_not_of(' ') + 1);
        parts.push_back(part);
    }
    return parts;
}

bool HandlesMessage(const CCmdTarget* target, UINT message)
{
    for (const AFX_MSGMAP* map = target->GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e)
            if (e->nMessage == message)
                return true;
    return false;
}

class HelpManual : public viewtest::ViewFixture {
protected:
    void SetUp() override
    {
        DocumentState d;
        d.InitNewDocument();
        MakeFolders("nx_helpmanual_", d);
        NXSetMessageBoxTestHook(viewtest::RecordBox);
        ASSERT_TRUE(app.InitInstance());
        FindWindows();
        for (const auto& [id, key] : NXParseAcceleratorText(ReadText(kSource / "res" / "accelerators" / "128.txt")))
            m_keys[key] = id;
        pages = ManualPages();
        ASSERT_GE(pages.size(), 8u);
    }
    void TearDown() override
    {
        CloseProgram();
        RemoveFolders();
    }
    bool Handled(UINT id)
    {
        AFX_CMDHANDLERINFO info{nullptr};
        return frame->OnCmdMsg(id, CN_COMMAND, nullptr, &info) != FALSE;
    }
    // The command of a menu path ("Control > Choose To Control > Direction"): its id,
    // kSubmenu for a path to a submenu, or 0 when the path names no item of the main menu.
    static constexpr UINT kSubmenu = UINT(-1);
    UINT MenuCommand(const std::vector<std::string>& path)
    {
        HMENU menu = NXGetFrameMenu(frame->m_hWnd);
        for (size_t level = 0; menu && level < path.size(); ++level) {
            int found = -1;
            for (int i = 0; i < GetMenuItemCount(menu) && found < 0; ++i)
                if (ItemText(menu, i) == path[level])
                    found = i;
            if (found < 0)
                return 0;
            if (level + 1 == path.size())
                return GetSubMenu(menu, found) ? kSubmenu : GetMenuItemID(menu, found);
            menu = GetSubMenu(menu, found);
        }
        return 0;
    }
    // True when the sky view has a handler for the key (a letter of its own, or an
    // accelerator of the main window whose command is handled).
    bool KeyHandled(const std::string& key)
    {
        if (key.size() == 1 && std::isupper(static_cast<unsigned char>(key[0]))) {
            // A letter the view takes itself: pressing it must change something it shows.
            const DisplaySettings before = doc->GetDisplaySettings();
            view->SendMessage(WM_KEYDOWN, WPARAM(key[0]), 0);
            const bool changed = std::memcmp(&before, &doc->GetDisplaySettings(), sizeof before) != 0;
            view->SendMessage(WM_KEYDOWN, WPARAM(key[0]), 0);  // and back
            return changed;
        }
        const auto it = m_keys.find(key);
        return it != m_keys.end() && Handled(it->second);
    }

    std::vector<Page> pages;
    std::map<std::string, UINT> m_keys;
};

}  // namespace

TEST_F(HelpManual, EveryKeyAndMenuPathItNamesHasItsHandler)
{
    int keys = 0, paths = 0;
    for (const Page& page : pages) {
        for (const std::string& key : Elements(page.html, "KBD")) {
            ++keys;
            EXPECT_TRUE(KeyHandled(key)) << page.name << " names the key " << key;
        }
        // Keys written without their mark are checked as well.
        const std::regex loose("\\b((?:Ctrl|Alt|Shift)\\+[A-Za-z0-9+-]+|F[0-9]{1,2})\\b");
        const std::string text = Decode(std::regex_replace(page.html, std::regex("<[^>]*>"), " "));
        for (std::sregex_iterator i(text.begin(), text.end(), loose), end; i != end; ++i)
            EXPECT_TRUE(KeyHandled((*i)[1])) << page.name << " names the key " << (*i)[1];
        for (const std::string& bold : Elements(page.html, "B")) {
            if (bold.find('>') == std::string::npos)
                continue;
            ++paths;
            const UINT id = MenuCommand(SplitPath(bold));
            EXPECT_NE(id, 0u) << page.name << " names the menu path " << bold;
            if (id && id != kSubmenu) {
                EXPECT_TRUE(Handled(id)) << page.name << ": " << bold << " has no handler";
            }
        }
        if (PlainText(page.html).find("arrow keys") != std::string::npos) {
            for (const char* arrow : {"Left", "Right", "Up", "Down"}) {
                EXPECT_TRUE(KeyHandled(arrow)) << page.name << " names the arrow keys";
            }
        }
    }
    EXPECT_GT(keys, 10);
    EXPECT_GT(paths, 10);
}

TEST_F(HelpManual, EveryMouseActionItNamesIsOneTheSkyViewTakes)
{
    CWnd* sky = view->GetSkyWnd();
    ASSERT_NE(sky, nullptr);
    const auto altDown = g_ViewServices.altDown;
    auto modeOf = [&](UINT flags, bool alt) {
        g_ViewServices.altDown = alt ? +[]() -> BOOL { return TRUE; } : +[]() -> BOOL { return FALSE; };
        RubberBand b;
        const int mode = b.ReadModifiers(flags) ? b.GetMode() : int(RubberBand::None);
        g_ViewServices.altDown = altDown;
        return mode;
    };
    // The actions a page may name, most specific first, and whether the view takes each.
    struct Action {
        const char* pattern;
        bool taken;
    };
    const Action actions[] = {
        {"double[- ]click", HandlesMessage(sky, WM_LBUTTONDBLCLK)},
        {"right[- ]click", HandlesMessage(sky, WM_RBUTTONDOWN)},
        {"shift[- ]drag", modeOf(MK_LBUTTON | MK_SHIFT, false) == RubberBand::ZoomIn},
        {"alt[- ]drag", modeOf(MK_LBUTTON, true) == RubberBand::ZoomOut},
        {"ctrl[- ]drag", modeOf(MK_LBUTTON | MK_CONTROL, false) == RubberBand::Measure},
        // A drag without a key turns nothing.
        {"drag", modeOf(MK_LBUTTON, false) != RubberBand::None},
        {"wheel", HandlesMessage(sky, WM_MOUSEWHEEL)},
        {"click", HandlesMessage(sky, WM_LBUTTONDOWN) && HandlesMessage(view, UM_POPUP_MENU)},
    };
    std::set<std::string> named;
    for (const Page& page : pages) {
        std::string text = PlainText(page.html);
        for (const Action& a : actions) {
            const std::regex r(std::string("\\b") + a.pattern + "(s|es|ed|ing)?\\b");
            if (std::regex_search(text, r)) {
                named.insert(a.pattern);
                EXPECT_TRUE(a.taken) << page.name << " names \"" << a.pattern << "\", which the sky view does not take";
            }
            // The more specific action is read once: "shift drag" is not a plain drag too.
            text = std::regex_replace(text, r, " ");
        }
    }
    // The sky view page names each of its actions.
    for (const char* wanted : {"double[- ]click", "shift[- ]drag", "alt[- ]drag", "ctrl[- ]drag", "click"})
        EXPECT_TRUE(named.count(wanted)) << "no page names " << wanted;
}
