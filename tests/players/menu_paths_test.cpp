// The menu paths and keys that the program's own texts name (the start screen's and the
// About dialog's slides, the lectures, the tours' captions, the hypertext books, the tool
// tips, README.md and docs/) are those of the main menu (res/menus/128.txt) and of its keys
// (res/accelerators/128.txt), so that a user who follows them finds the command.
//
// What counts as a menu path in a text:
//   - a menu title of the bar followed by items, joined by " > ", " / " or " › "
//     ("Information > Find", "File / Open Movie / Tour"), or by ", " when a capital
//     follows ("Display, Filter box"); an item is matched by its label without its access
//     mark and dots, whole words, any case;
//   - "the X menu" or "the X submenu": X is the label of a menu of the bar or of a submenu;
//     "Y on the X menu" also names the item Y of X;
//   - a key right after a path, "(Ctrl+F)" or ", Ctrl+F", is that item's key;
//   - every other key with Ctrl, Alt or Shift, function key or Num key is one of the keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = fs::path(NX_TEST_DATA) / ".." / "..";

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return "";
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

struct MenuItem {
    std::string label;          // as the user reads it: no access mark, dots or shortcut
    int id = 0;                 // the command; 0 for a submenu
    std::vector<MenuItem> items;
    bool popup = false;
};

std::string Label(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size() && text[i] != '\t'; ++i) {
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&')
            out += text[++i];
        else if (text[i] != '&')
            out += text[i];
    }
    while (!out.empty() && (out.back() == '.' || out.back() == ' '))
        out.pop_back();
    return out;
}

// The menu resource in its text form: POPUP <text> ... END, ITEM <id> <text>, SEPARATOR.
MenuItem ParseMenu(const std::string& text)
{
    MenuItem bar;
    bar.popup = true;
    std::vector<MenuItem*> open{&bar};
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string t = Trim(line);
        if (t.rfind("POPUP ", 0) == 0) {
            MenuItem popup;
            popup.popup = true;
            popup.label = Label(Trim(t.substr(6)));
            open.back()->items.push_back(popup);
            open.push_back(&open.back()->items.back());
        } else if (t == "END" && open.size() > 1) {
            open.pop_back();
        } else if (t.rfind("ITEM ", 0) == 0) {
            MenuItem item;
            std::istringstream words(t.substr(5));
            words >> item.id;
            std::string rest;
            std::getline(words, rest);
            item.label = Label(rest.substr(rest.find_first_not_of(' ')));
            open.back()->items.push_back(item);
        }
    }
    return bar;
}

// Keys of the accelerator table: <command id> <key> a line.
std::multimap<int, std::string> ParseKeys(const std::string& text)
{
    std::multimap<int, std::string> keys;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        int id = 0;
        std::string key;
        if (line.empty() || line[0] == '#' || !(words >> id >> key))
            continue;
        keys.emplace(id, key);
    }
    return keys;
}

const MenuItem* FindTitle(const MenuItem& menu, const std::string& lowerLabel)
{
    for (const MenuItem& item : menu.items) {
        if (item.popup && Lower(item.label) == lowerLabel)
            return &item;
        if (item.popup)
            if (const MenuItem* inner = FindTitle(item, lowerLabel))
                return inner;
    }
    return nullptr;
}

// The key words the texts use: "Ctrl+F", "Ctrl+Alt+Shift+R", "F4", "Num++".
const std::regex kKey(R"(\b(?:(?:Ctrl|Alt|Shift)\+)+(?:Space|Backspace|Home|Esc|Left|Right|Up|Down|F[0-9]{1,2}|[A-Z0-9])(?![A-Za-z0-9])|\bF[0-9]{1,2}\b|\bNum\+[+-])");

class MenuTexts {
public:
    MenuTexts(const std::string& menu, const std::string& keys) : m_bar(ParseMenu(menu)), m_keys(ParseKeys(keys))
    {
        for (const auto& [id, key] : m_keys)
            m_allKeys.insert(key);
    }

    // What in the text does not lead to a command; counts the paths and keys it checked.
    std::vector<std::string> Check(const std::string& text)
    {
        std::vector<std::string> problems;
        CheckPaths(text, problems);
        CheckMenuNames(text, problems);
        for (std::sregex_iterator k(text.begin(), text.end(), kKey), end; k != end; ++k) {
            ++m_checked;
            if (!m_allKeys.count(k->str()))
                problems.push_back("no such key: " + k->str());
        }
        return problems;
    }

    int Checked() const { return m_checked; }
    const MenuItem& Bar() const { return m_bar; }

private:
    static size_t Separator(const std::string& text, size_t at, bool comma)
    {
        for (const char* sep : {" > ", " / ", " \xE2\x80\xBA ", " \x9B "})
            if (text.compare(at, std::strlen(sep), sep) == 0)
                return std::strlen(sep);
        if (comma && text.compare(at, 2, ", ") == 0 && at + 2 < text.size() &&
            std::isupper(static_cast<unsigned char>(text[at + 2])))
            return 2;
        return 0;
    }

    // The item of `menu` whose label the text spells at `at` (the longest), or none.
    static const MenuItem* Match(const MenuItem& menu, const std::string& lowerText, size_t at)
    {
        const MenuItem* best = nullptr;
        for (const MenuItem& item : menu.items) {
            const std::string l = Lower(item.label);
            if (l.empty() || lowerText.compare(at, l.size(), l) != 0)
                continue;
            const size_t end = at + l.size();
            if (end < lowerText.size() && std::isalnum(static_cast<unsigned char>(lowerText[end])))
                continue;
            if (!best || l.size() > best->label.size())
                best = &item;
        }
        return best;
    }

    void CheckPaths(const std::string& text, std::vector<std::string>& problems)
    {
        const std::string lower = Lower(text);
        // The titles where they stand; one inside a path already read is an item's word
        // ("Control > Choose To Control > Direction").
        std::vector<std::pair<size_t, const MenuItem*>> titles;
        for (const MenuItem& title : m_bar.items)
            for (size_t at = text.find(title.label); at != std::string::npos; at = text.find(title.label, at + 1))
                titles.emplace_back(at, &title);
        std::sort(titles.begin(), titles.end());
        size_t read = 0;
        for (const auto& [at, titleItem] : titles) {
            const MenuItem& title = *titleItem;
            if (at < read || (at > 0 && std::isalnum(static_cast<unsigned char>(text[at - 1]))))
                continue;
            size_t pos = at + title.label.size();
            size_t sep = Separator(text, pos, true);
            if (sep == 0)
                continue;
            // ", " after a title joins a path only when no other title follows
            // ("File, Edit and Display").
            if (text.compare(pos, 2, ", ") == 0 && Match(m_bar, lower, pos + 2))
                continue;
            ++m_checked;
            const MenuItem* menu = &title;
            const MenuItem* item = nullptr;
            std::string path = title.label;
            while (sep) {
                item = Match(*menu, lower, pos + sep);
                if (!item) {
                    problems.push_back("no such menu item: " + path + " > " +
                                       text.substr(pos + sep, text.find_first_of("\r\n", pos + sep) - pos - sep).substr(0, 40));
                    break;
                }
                pos += sep + item->label.size();
                path += " > " + item->label;
                if (!item->popup)
                    break;
                menu = item;
                sep = Separator(text, pos, true);
            }
            read = pos;
            if (!item || item->popup)
                continue;
            // The key named with it: "(Ctrl+F)" or ", Ctrl+F".
            std::smatch key;
            const std::string after = text.substr(pos, 40);
            if (std::regex_search(after, key, kKey) &&
                (after.compare(0, 2, " (") == 0 || after.compare(0, 2, ", ") == 0) &&
                size_t(key.position(0)) == 2) {
                bool found = false;
                for (auto [k, e] = m_keys.equal_range(item->id); k != e; ++k)
                    found = found || k->second == key.str();
                if (!found)
                    problems.push_back(path + " has no key " + key.str());
            }
        }
    }

    void CheckMenuNames(const std::string& text, std::vector<std::string>& problems)
    {
        static const std::regex kNamed(R"((?:\b((?:[A-Z][A-Za-z']*\s)+)on\s+)?\bthe\s+((?:[A-Z][A-Za-z']*\s+)+)(?:sub)?menu\b)");
        for (std::sregex_iterator m(text.begin(), text.end(), kNamed), end; m != end; ++m) {
            ++m_checked;
            const std::string name = Trim((*m)[2].str());
            const MenuItem* menu = FindTitle(m_bar, Lower(name));
            if (!menu) {
                problems.push_back("no such menu: the " + name + " menu");
                continue;
            }
            const std::string item = Trim((*m)[1].str());
            if (!item.empty() && !Match(*menu, Lower(item), 0))
                problems.push_back("no such menu item: " + item + " on the " + name + " menu");
        }
    }

    MenuItem m_bar;
    std::multimap<int, std::string> m_keys;
    std::set<std::string> m_allKeys;
    int m_checked = 0;
};

MenuTexts LoadMenus()
{
    return MenuTexts(ReadAll(kSource / "res" / "menus" / "128.txt"), ReadAll(kSource / "res" / "accelerators" / "128.txt"));
}

// A page's text as the reader sees it: no tags, the entities the pages use decoded.
std::string PageText(const std::string& html)
{
    static const std::regex kBlock(R"(<(?:/?(?:P|BR|LI|UL|OL|TR|TD|TH|H[1-6]|TITLE|DIV)\b)[^>]*>)", std::regex::icase);
    static const std::regex kTag(R"(<[^>]*>)");
    std::string text = std::regex_replace(std::regex_replace(html, kBlock, "\n"), kTag, "");
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&gt;", ">"}, {"&lt;", "<"}, {"&quot;", "\""}, {"&nbsp;", " "}, {"&middot;", "\xB7"}, {"&#8250;", "\xE2\x80\xBA"},
        {"&rsaquo;", "\xE2\x80\xBA"}, {"&amp;", "&"}};
    for (const auto& [from, to] : kEntities)
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + std::strlen(to)))
            text.replace(at, std::strlen(from), to);
    return text;
}

// A source table's text: its rows without the comment lines, fields and slide lines apart.
std::string TableText(const std::string& table)
{
    std::istringstream in(table);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::replace(line.begin(), line.end(), '\t', '\n');
        std::replace(line.begin(), line.end(), '|', ' ');
        out += line + "\n";
    }
    return out;
}

// Every shipped text and the text a reader sees in it.
std::vector<std::pair<fs::path, std::string>> ShippedTexts()
{
    std::vector<std::pair<fs::path, std::string>> texts;
    const fs::path data = kSource / "data";
    for (const fs::path& table : {data / "players" / "about.tsv", data / "players" / "lectures.tsv",
                                  data / "players" / "start.tsv", data / "panels" / "ToolTips.txt"})
        texts.emplace_back(table, TableText(ReadAll(table)));
    for (const auto& e : fs::directory_iterator(data / "tours"))
        if (e.path().extension() == ".gtr")
            texts.emplace_back(e.path(), ReadAll(e.path()));
    for (const auto& e : fs::recursive_directory_iterator(data / "books" / "MEDIA")) {
        const std::string ext = Lower(e.path().extension().string());
        if (ext == ".htm" || ext == ".html")
            texts.emplace_back(e.path(), PageText(ReadAll(e.path())));
        else if (ext == ".gtr")
            texts.emplace_back(e.path(), ReadAll(e.path()));
    }
    texts.emplace_back(kSource / "README.md", ReadAll(kSource / "README.md"));
    for (const auto& e : fs::directory_iterator(kSource / "docs"))
        if (e.path().extension() == ".md")
            texts.emplace_back(e.path(), ReadAll(e.path()));
    return texts;
}

}  // namespace

// The checker itself, on sentences of the kinds the texts use: the right ones pass, and
// each kind of mistake is caught.
TEST(MenuPaths, TheCheckerFindsEachKindOfWrongPath)
{
    MenuTexts menus = LoadMenus();
    ASSERT_FALSE(menus.Bar().items.empty()) << "res/menus/128.txt not read";
    struct Case {
        const char* text;
        bool right;
    };
    const Case cases[] = {
        {"Information > Find (Ctrl+F) looks objects up.", true},
        {"<B>Control &gt; Choose To Control &gt; Direction</B> (<KBD>F7</KBD>)", true},
        {"File / Open Movie / Tour opens them", true},
        {"Display, Filter box chooses which of them the sky shows.", true},
        {"Open a lecture from Information > Astronomy Lectures.", true},
        {"Short talks in the Astronomy Lectures submenu of the Information menu.", true},
        {"(Information > Find, Ctrl+F)", true},
        {"the Display menu switches whole kinds on and off; Ctrl+Alt+Shift+R records.", true},
        {"Find a planet with Find on the Edit menu.", false},
        {"Open a lecture from the Lectures menu.", false},
        {"Edit > Find looks objects up.", false},
        {"Control > Choose To Control > Speed", false},
        {"Control > Choose Location (F5) picks a place.", false},
        {"Information > Find, Ctrl+G", false},
        {"Press Ctrl+Q to leave.", false},
        {"Tools, Movie Player records the sky.", false},
    };
    for (const Case& c : cases) {
        const std::string text = c.text[0] == '<' ? PageText(c.text) : c.text;
        const std::vector<std::string> problems = menus.Check(text);
        EXPECT_EQ(problems.empty(), c.right) << c.text << (problems.empty() ? "" : ": " + problems.front());
    }
}

TEST(MenuPaths, EveryShippedTextNamesRealMenusAndKeys)
{
    MenuTexts menus = LoadMenus();
    ASSERT_FALSE(menus.Bar().items.empty()) << "res/menus/128.txt not read";
    std::string wrong;
    size_t files = 0;
    for (const auto& [path, text] : ShippedTexts()) {
        ++files;
        for (const std::string& problem : menus.Check(text))
            wrong += fs::relative(path, kSource).string() + ": " + problem + "\n";
    }
    EXPECT_TRUE(wrong.empty()) << wrong;
    // The texts were read and hold paths: the start screen, the help pages, README.
    EXPECT_GT(files, 30u);
    EXPECT_GT(menus.Checked(), 40);
}
