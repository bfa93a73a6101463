// The text form of dialog templates (res/dialogs/<id>.txt), turned into the stored record
// of platform/core_dlgtemplate.h. Header only: used by nx_resgen and by the tests.
//
//   # comment
//   NAME <IDD_NAME>                           optional: the constant nx_resgen gives the id
//   DIALOG <x> <y> <width> <height>          dialog units; must come first
//   STYLE <flags>                             e.g. DS_MODALFRAME | WS_POPUP | WS_CAPTION
//   CAPTION "<text>"
//   FONT <points> "<face>"
//   CONTROL <class> <id> <x> <y> <width> <height> "<text>" [<flags>]
//
// <flags> are style names or numbers joined by '|'; a name starting WS_EX_ goes to the
// extended style, and "~NAME" takes a flag away. Controls are WS_CHILD | WS_VISIBLE unless
// "~WS_VISIBLE" says otherwise. The id -1 is 65535 (a control nobody asks for). Text is
// UTF-8 with the escapes \" \\ \n \t and is stored as Windows-1252. Controls keep the
// order of the file, which is the tab order.
#pragma once
#include "platform/core_cp1252.h"
#include "platform/core_dlgtemplate.h"
#include "platform/winuser.h"
#include "platform/winctrl.h"
#include <cstdlib>
#include <map>
#include <string>

namespace nxdlgtext {

inline const std::map<std::string, DWORD>& StyleNames()
{
#define NXS(n) {#n, (DWORD)(n)}
    static const std::map<std::string, DWORD> m = {
        NXS(WS_POPUP), NXS(WS_CHILD), NXS(WS_VISIBLE), NXS(WS_DISABLED), NXS(WS_CLIPSIBLINGS),
        NXS(WS_CLIPCHILDREN), NXS(WS_CAPTION), NXS(WS_BORDER), NXS(WS_DLGFRAME), NXS(WS_VSCROLL),
        NXS(WS_HSCROLL), NXS(WS_SYSMENU), NXS(WS_THICKFRAME), NXS(WS_GROUP), NXS(WS_TABSTOP),
        NXS(WS_EX_DLGMODALFRAME), NXS(WS_EX_TOPMOST), NXS(WS_EX_TRANSPARENT), NXS(WS_EX_TOOLWINDOW),
        NXS(WS_EX_CLIENTEDGE), NXS(WS_EX_STATICEDGE),
        NXS(DS_SETFONT), NXS(DS_MODALFRAME), NXS(DS_CENTER),
        NXS(BS_PUSHBUTTON), NXS(BS_DEFPUSHBUTTON), NXS(BS_CHECKBOX), NXS(BS_AUTOCHECKBOX),
        NXS(BS_RADIOBUTTON), NXS(BS_3STATE), NXS(BS_AUTO3STATE), NXS(BS_GROUPBOX),
        NXS(BS_AUTORADIOBUTTON), NXS(BS_OWNERDRAW), NXS(BS_LEFTTEXT), NXS(BS_BITMAP),
        NXS(SS_LEFT), NXS(SS_CENTER), NXS(SS_RIGHT), NXS(SS_BLACKRECT), NXS(SS_GRAYRECT),
        NXS(SS_WHITERECT), NXS(SS_BLACKFRAME), NXS(SS_GRAYFRAME), NXS(SS_WHITEFRAME), NXS(SS_SIMPLE),
        NXS(SS_LEFTNOWORDWRAP), NXS(SS_BITMAP), NXS(SS_ETCHEDFRAME), NXS(SS_NOPREFIX), NXS(SS_NOTIFY),
        NXS(SS_SUNKEN),
        NXS(ES_LEFT), NXS(ES_CENTER), NXS(ES_RIGHT), NXS(ES_MULTILINE), NXS(ES_UPPERCASE),
        NXS(ES_LOWERCASE), NXS(ES_PASSWORD), NXS(ES_AUTOVSCROLL), NXS(ES_AUTOHSCROLL), NXS(ES_NOHIDESEL),
        NXS(ES_READONLY), NXS(ES_WANTRETURN), NXS(ES_NUMBER),
        NXS(LBS_NOTIFY), NXS(LBS_SORT), NXS(LBS_NOREDRAW), NXS(LBS_MULTIPLESEL), NXS(LBS_OWNERDRAWFIXED),
        NXS(LBS_OWNERDRAWVARIABLE), NXS(LBS_HASSTRINGS), NXS(LBS_USETABSTOPS), NXS(LBS_NOINTEGRALHEIGHT),
        NXS(LBS_WANTKEYBOARDINPUT), NXS(LBS_DISABLENOSCROLL), NXS(LBS_STANDARD),
        NXS(CBS_SIMPLE), NXS(CBS_DROPDOWN), NXS(CBS_DROPDOWNLIST), NXS(CBS_AUTOHSCROLL), NXS(CBS_SORT),
        NXS(CBS_HASSTRINGS),
        NXS(SBS_HORZ), NXS(SBS_VERT),
        NXS(TBS_AUTOTICKS), NXS(TBS_VERT), NXS(TBS_HORZ), NXS(TBS_NOTICKS),
    };
#undef NXS
    return m;
}

// Splits a line into words; a quoted string is one word (kept with its quotes).
inline bool Words(const std::string& line, std::vector<std::string>& out, std::string& why)
{
    out.clear();
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            i++;
            continue;
        }
        if (c == '"') {
            size_t j = i + 1;
            while (j < line.size() && line[j] != '"') {
                if (line[j] == '\\')
                    j++;
                j++;
            }
            if (j >= line.size()) {
                why = "unterminated string";
                return false;
            }
            out.push_back(line.substr(i, j + 1 - i));
            i = j + 1;
            continue;
        }
        if (c == '|') {
            out.push_back("|");
            i++;
            continue;
        }
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '|' && line[j] != '"' &&
               line[j] != '\r')
            j++;
        out.push_back(line.substr(i, j - i));
        i = j;
    }
    return true;
}

inline bool Text(const std::string& word, std::string& out, std::string& why)
{
    if (word.size() < 2 || word.front() != '"' || word.back() != '"') {
        why = "expected a quoted text, got '" + word + "'";
        return false;
    }
    std::string plain;
    for (size_t i = 1; i + 1 < word.size(); i++) {
        char c = word[i];
        if (c != '\\') {
            plain += c;
            continue;
        }
        char e = word[++i];
        switch (e) {
        case '"': plain += '"'; break;
        case '\\': plain += '\\'; break;
        case 'n': plain += '\n'; break;
        case 't': plain += '\t'; break;
        default: why = std::string("unknown escape \\") + e; return false;
        }
    }
    return NXUtf8To1252(plain, out, why);
}

inline bool Number(const std::string& w, long lo, long hi, long& v, std::string& why)
{
    char* end = nullptr;
    v = std::strtol(w.c_str(), &end, 0);
    if (w.empty() || *end || v < lo || v > hi) {
        why = "'" + w + "' is not a number from " + std::to_string(lo) + " to " + std::to_string(hi);
        return false;
    }
    return true;
}

// Reads "<flags>" from words[from..]: adds to style / exStyle, "~" names are taken away.
inline bool Flags(const std::vector<std::string>& words, size_t from, DWORD& style, DWORD& exStyle, std::string& why)
{
    bool expectName = true;
    for (size_t i = from; i < words.size(); i++) {
        const std::string& w = words[i];
        if (w == "|") {
            if (expectName) {
                why = "'|' without a flag before it";
                return false;
            }
            expectName = true;
            continue;
        }
        if (!expectName) {
            why = "flags must be joined by '|' at '" + w + "'";
            return false;
        }
        expectName = false;
        bool remove = w[0] == '~';
        std::string name = remove ? w.substr(1) : w;
        DWORD v;
        bool ex = name.rfind("WS_EX_", 0) == 0;
        if (!name.empty() && name[0] >= '0' && name[0] <= '9') {
            char* end = nullptr;
            unsigned long n = std::strtoul(name.c_str(), &end, 0);
            if (*end || n > 0xFFFFFFFFul) {
                why = "bad number '" + name + "'";
                return false;
            }
            v = (DWORD)n;
        } else {
            auto it = StyleNames().find(name);
            if (it == StyleNames().end()) {
                why = "unknown flag '" + name + "'";
                return false;
            }
            v = it->second;
        }
        DWORD& target = ex ? exStyle : style;
        if (remove)
            target &= ~v;
        else
            target |= v;
    }
    if (expectName && words.size() > from) {
        why = "flags end with '|'";
        return false;
    }
    return true;
}

// Compiles the text; on failure gives the line number and the reason. The word of a NAME
// line goes to *name (when asked for); it is not part of the record.
inline bool Compile(const std::string& text, std::string& out, std::string& why, int& lineNo,
                    std::string* name = nullptr)
{
    NXDlgTemplate t;
    bool haveDialog = false;
    if (name)
        name->clear();
    size_t pos = 0;
    lineNo = 0;
    std::vector<std::string> w;
    while (pos < text.size()) {
        size_t e = text.find('\n', pos);
        if (e == std::string::npos)
            e = text.size();
        std::string line = text.substr(pos, e - pos);
        pos = e + 1;
        lineNo++;
        if (!Words(line, w, why))
            return false;
        if (w.empty() || w[0][0] == '#')
            continue;
        const std::string& key = w[0];
        long v[6];
        if (key == "NAME") {
            if (w.size() != 2) {
                why = "NAME needs one name";
                return false;
            }
            if (name) {
                if (!name->empty()) {
                    why = "a second NAME line";
                    return false;
                }
                *name = w[1];
            }
            continue;
        }
        if (key == "DIALOG") {
            if (haveDialog) {
                why = "a second DIALOG line";
                return false;
            }
            if (w.size() != 5) {
                why = "DIALOG needs x y width height";
                return false;
            }
            for (int i = 0; i < 4; i++)
                if (!Number(w[1 + i], i < 2 ? -32768 : 0, 32767, v[i], why))
                    return false;
            t.x = (short)v[0], t.y = (short)v[1], t.cx = (short)v[2], t.cy = (short)v[3];
            haveDialog = true;
            continue;
        }
        if (!haveDialog) {
            why = "the DIALOG line must come first";
            return false;
        }
        if (key == "STYLE") {
            t.style = 0;
            if (!Flags(w, 1, t.style, t.exStyle, why))
                return false;
        } else if (key == "CAPTION") {
            if (w.size() != 2 || !Text(w[1], t.caption, why)) {
                if (why.empty())
                    why = "CAPTION needs one quoted text";
                return false;
            }
        } else if (key == "FONT") {
            if (w.size() != 3 || !Number(w[1], 1, 72, v[0], why) || !Text(w[2], t.face, why)) {
                if (why.empty())
                    why = "FONT needs a point size and a quoted face";
                return false;
            }
            t.pointSize = (WORD)v[0];
            t.style |= DS_SETFONT;
        } else if (key == "CONTROL") {
            if (w.size() < 8) {
                why = "CONTROL needs class id x y width height \"text\" [flags]";
                return false;
            }
            NXDlgItem c;
            c.cls = w[1];
            if (!Number(w[2], -1, 65535, v[0], why))
                return false;
            c.id = (WORD)(v[0] < 0 ? 0xFFFF : v[0]);
            for (int i = 0; i < 4; i++)
                if (!Number(w[3 + i], i < 2 ? -32768 : 0, 32767, v[1 + i], why))
                    return false;
            c.x = (short)v[1], c.y = (short)v[2], c.cx = (short)v[3], c.cy = (short)v[4];
            if (!Text(w[7], c.text, why))
                return false;
            c.style = WS_CHILD | WS_VISIBLE;
            if (!Flags(w, 8, c.style, c.exStyle, why))
                return false;
            if (t.items.size() >= 0xFFFF) {
                why = "too many controls";
                return false;
            }
            t.items.push_back(c);
        } else {
            why = "unknown keyword '" + key + "'";
            return false;
        }
    }
    if (!haveDialog) {
        why = "no DIALOG line";
        return false;
    }
    out = NXWriteDlgTemplate(t);
    return true;
}

} // namespace nxdlgtext
