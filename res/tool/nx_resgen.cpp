// nx_resgen: turns the resource files under res/ into a C++ table compiled into the program,
// or into a resource bundle file that replaces them at run time.
//
//   nx_resgen [--ids <out.h>] <out.cpp> <file>...   C++ source with the table nx_res_table,
//                                                   and the header of named ids
//   nx_resgen --bundle <out.nxr> <file>...           bundle file (the format read by NXModule::LoadBundle)
//
// Each file's folder says what it is: strings/<topic>.txt holds string-table lines
// "<id><TAB><text>" or "<id><TAB><IDS_NAME><TAB><text>" (UTF-8, C escapes \n \t \r \\ \" \' \xNN;
// '#' starts a comment line);
// rcdata/<id>.<ext> is RCDATA, bitmaps/<id>.bmp a bitmap (stored without its file header),
// dialogs/<id>.txt a dialog template in its text form (see nx_dlgtext.h), compiled to the
// stored record; menus/, accelerators/, icons/ the matching types, any other folder a type of
// that name. A file name that is a number gives a numbered resource, any other a named one.
// Text resources (strings, dialog templates, menus, accelerator tables and any other .txt
// file) are UTF-8 in res/ and stored as Windows-1252; binary files are stored as they are.
// Duplicate ids, bad escapes and characters outside Windows-1252 stop the build, and so do a
// name that is not IDS_ (strings), IDD_ (dialogs) or IDR_ (menus, "NAME IDR_..." a line of the
// file) followed by upper-case letters, digits and '_', and a name given twice. The header
// defines each name as a constant of its id.

// Header only: the tool does not link the platform library.
#include "../../platform/core_cp1252.h"
#include "nx_dlgtext.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {
int g_errors = 0;

void Error(const std::string& where, const std::string& what)
{
    std::fprintf(stderr, "nx_resgen: %s: error: %s\n", where.c_str(), what.c_str());
    g_errors++;
}

bool ReadFile(const std::string& path, std::string& out)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

// UTF-8 to Windows-1252; false when the text holds something the code page cannot show.
bool ToAnsi(const std::string& s, std::string& out, std::string& why) { return NXUtf8To1252(s, out, why); }

// Resolves C escapes; \xNN gives a raw byte (no conversion).
bool Unescape(const std::string& s, std::string& out, std::string& why)
{
    // Convert the plain text first, escapes afterwards, so that \xNN stays a raw byte.
    std::string plain, result;
    auto flush = [&]() -> bool {
        std::string a;
        if (!ToAnsi(plain, a, why))
            return false;
        result += a;
        plain.clear();
        return true;
    };
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] != '\\') {
            plain += s[i];
            continue;
        }
        if (++i >= s.size()) {
            why = "backslash at the end of the line";
            return false;
        }
        char e = s[i];
        switch (e) {
        case 'n': plain += '\n'; break;
        case 't': plain += '\t'; break;
        case 'r': plain += '\r'; break;
        case '\\': plain += '\\'; break;
        case '"': plain += '"'; break;
        case '\'': plain += '\''; break;
        case 'x': {
            if (i + 2 >= s.size() + 0 || !std::isxdigit((unsigned char)s[i + 1]) || !std::isxdigit((unsigned char)s[i + 2])) {
                why = "\\x needs two hex digits";
                return false;
            }
            if (!flush())
                return false;
            int v = (int)std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16);
            if (v == 0) {
                why = "\\x00 is not allowed in a string";
                return false;
            }
            result += (char)v;
            i += 2;
            break;
        }
        default:
            why = std::string("unknown escape \\") + e;
            return false;
        }
    }
    if (!flush())
        return false;
    out = result;
    return true;
}

struct Entry {
    unsigned kind;  // 0 string, 1 resource
    std::string type, name;
    unsigned id = 0;
    std::string data;
    std::string where;
    std::string constant;  // the IDS_/IDD_ name of the id, or empty
};

// A name of an id: the prefix, then upper-case letters, digits and '_'.
bool CheckName(const std::string& where, const std::string& name, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    bool ok = name.size() > n && name.compare(0, n, prefix) == 0;
    for (size_t i = n; ok && i < name.size(); i++)
        ok = (name[i] >= 'A' && name[i] <= 'Z') || (name[i] >= '0' && name[i] <= '9') || name[i] == '_';
    if (!ok)
        Error(where, "name '" + name + "' is not " + prefix + " followed by A-Z, 0-9 and _");
    return ok;
}

std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 32);
    return s;
}

bool IsNumber(const std::string& s)
{
    if (s.empty() || s.size() > 5)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return std::stoul(s) <= 0xFFFF;
}

std::string TypeOfFolder(const std::string& folder)
{
    static const std::map<std::string, std::string> known = {
        {"rcdata", "#10"}, {"bitmaps", "#2"}, {"dialogs", "#5"}, {"menus", "#4"},
        {"accelerators", "#9"}, {"icons", "#3"}, {"cursors", "#1"},
    };
    auto it = known.find(folder);
    return it != known.end() ? it->second : Upper(folder);
}

void ParseStrings(const std::string& path, std::vector<Entry>& out)
{
    std::string text;
    if (!ReadFile(path, text)) {
        Error(path, "cannot read");
        return;
    }
    size_t pos = 0;
    int lineNo = 0;
    while (pos < text.size()) {
        size_t e = text.find('\n', pos);
        if (e == std::string::npos)
            e = text.size();
        std::string line = text.substr(pos, e - pos);
        pos = e + 1;
        lineNo++;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string where = path + ":" + std::to_string(lineNo);
        if (line.empty() || line[0] == '#')
            continue;
        size_t tab = line.find('\t');
        std::string idText = tab == std::string::npos ? line : line.substr(0, tab);
        if (tab == std::string::npos) {
            Error(where, "expected <id><TAB><text>");
            continue;
        }
        if (!IsNumber(idText)) {
            Error(where, "string id '" + idText + "' is not a number from 0 to 65535");
            continue;
        }
        Entry en;
        en.kind = 0;
        en.id = (unsigned)std::stoul(idText);
        en.where = where;
        size_t textStart = tab + 1;
        const size_t nameTab = line.find('\t', textStart);
        if (nameTab != std::string::npos) {
            en.constant = line.substr(textStart, nameTab - textStart);
            if (!CheckName(where, en.constant, "IDS_"))
                continue;
            textStart = nameTab + 1;
        }
        std::string why;
        if (!Unescape(line.substr(textStart), en.data, why)) {
            Error(where, why);
            continue;
        }
        out.push_back(en);
    }
}

bool TakeMenuName(const std::string& path, const std::string& stem, Entry& en);

void ParseResource(const std::string& path, const std::string& folder, std::vector<Entry>& out)
{
    Entry en;
    en.kind = 1;
    en.where = path;
    en.type = TypeOfFolder(folder);
    std::string file = path.substr(path.rfind('/') + 1);
    std::string stem = file.substr(0, file.find('.'));
    if (stem.empty()) {
        Error(path, "no resource name");
        return;
    }
    en.name = IsNumber(stem) ? "#" + std::to_string(std::stoul(stem)) : Upper(stem);
    if (!ReadFile(path, en.data)) {
        Error(path, "cannot read");
        return;
    }
    if (folder == "bitmaps") {
        if (en.data.size() < 14 + 12 || en.data[0] != 'B' || en.data[1] != 'M') {
            Error(path, "not a BMP file");
            return;
        }
        en.data = en.data.substr(14);
    }
    if (folder == "dialogs" && file.size() > 4 && file.compare(file.size() - 4, 4, ".txt") == 0) {
        std::string compiled, why;
        int line = 0;
        if (!nxdlgtext::Compile(en.data, compiled, why, line, &en.constant)) {
            Error(path + ":" + std::to_string(line), why);
            return;
        }
        if (!en.constant.empty()) {
            if (!IsNumber(stem)) {
                Error(path, "a named dialog needs a number as its file name");
                return;
            }
            if (!CheckName(path, en.constant, "IDD_"))
                return;
            en.id = (unsigned)std::stoul(stem);
        }
        en.data = compiled;
    }
    if (folder == "menus" && !TakeMenuName(path, stem, en))
        return;
    // Every other text resource is stored in the program's character set, as strings and
    // dialog templates are: menus and accelerator tables, and any .txt file of another
    // kind (an RCDATA table of texts). Other files are stored byte for byte.
    const bool isText = folder == "menus" || folder == "accelerators" ||
                        (folder != "dialogs" && file.size() > 4 && file.compare(file.size() - 4, 4, ".txt") == 0);
    if (isText) {
        std::string ansi, why;
        if (!ToAnsi(en.data, ansi, why)) {
            Error(path, why);
            return;
        }
        en.data = ansi;
    }
    out.push_back(en);
}

// A menu's "NAME IDR_..." line names its id; the line is left out of the stored menu.
bool TakeMenuName(const std::string& path, const std::string& stem, Entry& en)
{
    std::string kept;
    size_t pos = 0;
    int lineNo = 0;
    while (pos < en.data.size()) {
        size_t e = en.data.find('\n', pos);
        e = e == std::string::npos ? en.data.size() : e + 1;
        const std::string line = en.data.substr(pos, e - pos);
        pos = e;
        lineNo++;
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line.compare(first, 5, "NAME ") != 0) {
            kept += line;
            continue;
        }
        const std::string where = path + ":" + std::to_string(lineNo);
        std::string name = line.substr(first + 5);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == ' ' || name.back() == '\t'))
            name.pop_back();
        name.erase(0, name.find_first_not_of(" \t"));
        if (!en.constant.empty()) {
            Error(where, "a second NAME");
            return false;
        }
        if (!IsNumber(stem)) {
            Error(where, "a named menu needs a number as its file name");
            return false;
        }
        if (!CheckName(where, name, "IDR_"))
            return false;
        en.constant = name;
        en.id = (unsigned)std::stoul(stem);
    }
    en.data = kept;
    return true;
}

// Leaves an unchanged file alone, so that what includes it is not rebuilt.
bool WriteIfChanged(const std::string& path, const std::string& text)
{
    std::string old;
    if (ReadFile(path, old) && old == text)
        return true;
    std::ofstream f(path, std::ios::binary);
    f << text;
    if (!f) {
        std::fprintf(stderr, "nx_resgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

void EmitBytes(std::string& o, const std::string& d)
{
    o += '"';
    int col = 0;
    for (unsigned char c : d) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\%03o", c);
        o += buf;
        if (++col == 40) {
            o += "\"\n    \"";
            col = 0;
        }
    }
    o += '"';
}

void Put32(std::string& o, unsigned v)
{
    for (int i = 0; i < 4; i++)
        o += (char)(v >> (8 * i));
}
void Put16(std::string& o, unsigned v)
{
    o += (char)v;
    o += (char)(v >> 8);
}
} // namespace

int main(int argc, char** argv)
{
    bool bundle = argc > 1 && std::strcmp(argv[1], "--bundle") == 0;
    const bool ids = !bundle && argc > 2 && std::strcmp(argv[1], "--ids") == 0;
    int first = bundle ? 3 : ids ? 4 : 2;
    if (argc < first) {
        std::fprintf(stderr, "usage: nx_resgen [--bundle | --ids <header>] <output> <resource file>...\n");
        return 2;
    }
    std::string outPath = argv[first - 1];
    std::vector<Entry> entries;
    for (int i = first; i < argc; i++) {
        std::string p = argv[i];
        size_t slash = p.rfind('/');
        if (slash == std::string::npos || slash == 0) {
            Error(p, "resource files must sit in a folder naming their kind");
            continue;
        }
        size_t prev = p.rfind('/', slash - 1);
        std::string folder = p.substr(prev == std::string::npos ? 0 : prev + 1, slash - (prev == std::string::npos ? 0 : prev + 1));
        if (folder == "strings")
            ParseStrings(p, entries);
        else
            ParseResource(p, folder, entries);
    }
    // Ids and their names must be unique.
    std::map<unsigned, std::string> strings;
    std::map<std::pair<std::string, std::string>, std::string> res;
    std::map<std::string, std::string> names;
    for (const Entry& e : entries) {
        if (!e.constant.empty()) {
            auto [it, fresh] = names.emplace(e.constant, e.where);
            if (!fresh)
                Error(e.where, "name " + e.constant + " already given at " + it->second);
        }
        if (e.kind == 0) {
            auto [it, fresh] = strings.emplace(e.id, e.where);
            if (!fresh)
                Error(e.where, "string id " + std::to_string(e.id) + " already defined at " + it->second);
        } else {
            auto [it, fresh] = res.emplace(std::make_pair(e.type, e.name), e.where);
            if (!fresh)
                Error(e.where, "resource " + e.type + "/" + e.name + " already defined by " + it->second);
        }
    }
    if (g_errors)
        return 1;

    std::string o;
    if (bundle) {
        o = "NXRESBN1";
        Put32(o, (unsigned)entries.size());
        for (const Entry& e : entries) {
            o += (char)e.kind;
            if (e.kind == 0) {
                Put32(o, e.id);
                Put32(o, (unsigned)e.data.size());
            } else {
                Put16(o, (unsigned)e.type.size());
                o += e.type;
                Put16(o, (unsigned)e.name.size());
                o += e.name;
                Put32(o, (unsigned)e.data.size());
            }
            o += e.data;
        }
    } else {
        o = "// Generated by nx_resgen from the files under res/. Do not edit.\n"
            "#include \"platform/core_restable.h\"\n\n";
        for (size_t i = 0; i < entries.size(); i++) {
            o += "static const char d" + std::to_string(i) + "[] =\n    ";
            EmitBytes(o, entries[i].data);
            o += ";\n";
        }
        o += "\nconst NXResTableEntry nx_res_table[] = {\n";
        for (size_t i = 0; i < entries.size(); i++) {
            const Entry& e = entries[i];
            if (e.kind == 0)
                o += "    {0, nullptr, nullptr, " + std::to_string(e.id) + "u, ";
            else
                o += "    {1, \"" + e.type + "\", \"" + e.name + "\", 0u, ";
            o += "(const unsigned char*)d" + std::to_string(i) + ", " + std::to_string(e.data.size()) + "u},\n";
        }
        if (entries.empty())
            o += "    {2, nullptr, nullptr, 0u, nullptr, 0u},\n";
        o += "};\nconst unsigned nx_res_table_count = " + std::to_string(entries.size()) + "u;\n";
    }
    if (ids) {
        std::string h = "// Generated by nx_resgen from the names in res/strings, res/dialogs and res/menus. Do not edit.\n"
                        "#pragma once\n";
        std::string file;
        for (const Entry& e : entries) {
            if (e.constant.empty())
                continue;
            // Strings are grouped by their file, dialog templates and menus by their folder.
            std::string from = e.where.substr(0, e.where.find(':'));
            if (e.kind != 0)
                from = from.substr(0, from.rfind('/'));
            if (from != file) {
                file = from;
                const size_t r = file.rfind("/res/");
                h += "\n// " + (r == std::string::npos ? file : file.substr(r + 1)) + "\n";
            }
            h += "constexpr unsigned " + e.constant + " = " + std::to_string(e.id) + ";\n";
        }
        if (!WriteIfChanged(argv[2], h))
            return 1;
    }
    return WriteIfChanged(outPath, o) ? 0 : 1;
}
