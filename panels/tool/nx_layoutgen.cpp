// Writes the panel layout resource (RCDATA 768) from its readable table
// (panels/layout768.txt; the format is described at the top of that file).
// usage: nx_layoutgen <table> <output.bin>
// Any mistake in the table stops the build with the line number.
#include "panels/layout_format.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace panel_layout;

namespace {

// Being noreturn, it lets the parsing functions below end in a call to it without returning a
// value.
[[noreturn]] void Fail(int line, const std::string& what)
{
    std::fprintf(stderr, "layout table line %d: %s\n", line, what.c_str());
    std::exit(1);
}

bool ParseInt(const std::string& s, int32_t& v)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    // Base 0 takes the C forms: 16, 0x10 and 020 are the same number.
    const long long n = std::strtoll(s.c_str(), &end, 0);
    // Text left over, as in 12px, is refused. A number too long for strtoll comes back as its
    // largest or smallest value, and so fails the range test too.
    if (*end || n < INT32_MIN || n > INT32_MAX)
        return false;
    v = int32_t(n);
    return true;
}

int32_t Word(const std::string& s, int line)
{
    int32_t v;
    if (!ParseInt(s, v))
        Fail(line, "not a number: " + s);
    return v;
}

int32_t ColourWord(const std::string& s, int line)
{
    // The values are the Windows indexes of these system colours. The flag added below tells an
    // index from an RGB value.
    static const std::map<std::string, int32_t> sys = {
        {"COLOR_WINDOW", 5}, {"COLOR_WINDOWTEXT", 8}, {"COLOR_BTNFACE", 15}, {"COLOR_BTNTEXT", 18}};
    if (auto it = sys.find(s); it != sys.end())
        return int32_t(kSystemColourFlag) | it->second;
    int r, g, b;
    char tail;
    // The closing bracket is read as a fourth item, so an unfinished rgb(1,2,3 is refused. Blanks
    // inside the brackets would split the colour into several words before it gets here.
    if (std::sscanf(s.c_str(), "rgb(%d,%d,%d%c", &r, &g, &b, &tail) == 4 && tail == ')' && r >= 0 && r < 256 &&
        g >= 0 && g < 256 && b >= 0 && b < 256)
        return r | g << 8 | b << 16;
    Fail(line, "not a colour: " + s);
}

int32_t StyleWord(const std::string& s, int line)
{
    std::string align = s;
    int32_t style = 0;
    // The one suffix allowed is +bold, as in right+bold; it is cut off before the alignment is
    // looked up.
    if (const auto plus = s.find('+'); plus != std::string::npos) {
        if (s.substr(plus) != "+bold")
            Fail(line, "not a label style: " + s);
        align = s.substr(0, plus);
        style = kStyleBold;
    }
    if (align == "left")
        return style | kAlignLeft;
    if (align == "right")
        return style | kAlignRight;
    if (align == "centred")
        return style | kAlignCentre;
    Fail(line, "not a label style: " + s);
}

int32_t EditFlagsWord(const std::string& s, int line)
{
    if (s == "digits")
        return kEditDigits;
    if (s == "readonly")
        return kEditReadOnly;
    if (s == "decimal")
        return kEditDecimal;
    if (s == "list")
        return kEditList;
    Fail(line, "not an edit kind: " + s);
}

// Writes the lowest byte first whatever the machine: 0x12345678 becomes 78 56 34 12. Negative
// values go out in two's complement.
void Put(std::vector<uint8_t>& out, int32_t v)
{
    const auto u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(u >> (8 * i)));
}

// Overwrites four bytes already in the buffer; it fills in lengths once they are known.
void PutAt(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = uint8_t(v >> (8 * i));
}

struct Set {
    int32_t id;
    std::vector<std::vector<int32_t>> records;  // header words and kind words
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: nx_layoutgen <table> <output.bin>\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    static const std::map<std::string, int32_t> kinds = {
        {"label", kLabel},         {"dropdown", kDropDown},   {"well", kWell},     {"edit", kEdit},
        {"strip", kStripButton},   {"choice", kChoiceButton}, {"nav", kNavView},   {"media", kMediaView},
        {"text", kTextButton},     {"scroll", kScrollBar},    {"sprite", kSprite}};

    std::vector<std::vector<int32_t>> sizes;  // id, width, height
    std::vector<Set> sets;
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        // A # starts a comment anywhere in a line, and a line left empty by this is skipped but
        // still counted.
        if (const auto hash = text.find('#'); hash != std::string::npos)
            text.erase(hash);
        std::istringstream ss(text);
        std::vector<std::string> tok;
        for (std::string t; ss >> t;)
            tok.push_back(t);
        if (tok.empty())
            continue;
        if (tok[0] == "size") {
            if (tok.size() != 4)
                Fail(line, "a size line has a layout id, a width and a height");
            sizes.push_back({Word(tok[1], line), Word(tok[2], line), Word(tok[3], line)});
            continue;
        }
        if (tok[0] == "set") {
            if (tok.size() != 2)
                Fail(line, "a set line has the set id");
            // The control records that follow belong to this set until the next set line.
            sets.push_back({Word(tok[1], line), {}});
            continue;
        }
        if (sets.empty())
            Fail(line, "a control record before the first set");
        if (tok.size() < 7)
            Fail(line, "a record has id, kind, flags, x, y, width, height");
        const auto kind = kinds.find(tok[1]);
        if (kind == kinds.end())
            Fail(line, "unknown control kind " + tok[1]);
        const int k = kind->second;
        const size_t words = tok.size() - 7;
        // The count must match exactly, since the words are written without names and a reader can
        // tell them apart only by position.
        if (words != size_t(KindWordCount(k)))
            Fail(line, tok[1] + " takes " + std::to_string(KindWordCount(k)) + " kind words");
        // The order changes here: the table has id, kind, flags, while the resource has kind,
        // flags, id, and then the position and size.
        std::vector<int32_t> rec = {k, Word(tok[2], line), Word(tok[0], line), Word(tok[3], line),
                                    Word(tok[4], line), Word(tok[5], line), Word(tok[6], line)};
        for (size_t i = 0; i < words; ++i) {
            const std::string& w = tok[7 + i];
            // A label's first two kind words are colours and its third a style; an edit's second
            // is its kind of input. The others are plain numbers.
            if (k == kLabel && i < 2)
                rec.push_back(ColourWord(w, line));
            else if (k == kLabel && i == 2)
                rec.push_back(StyleWord(w, line));
            else if (k == kEdit && i == 1)
                rec.push_back(EditFlagsWord(w, line));
            else
                rec.push_back(Word(w, line));
        }
        sets.back().records.push_back(std::move(rec));
    }

    std::vector<uint8_t> out;
    // Panel sizes.
    size_t chunk = out.size();
    // A placeholder for the chunk's length, filled in below. The length leaves out its own four
    // bytes but counts the tag and the closing zero: one panel size gives 4 + 16 + 4 = 24.
    Put(out, 0);
    Put(out, int32_t(kTagPanelSizes));
    for (const auto& s : sizes) {
        // The entry's length in bytes, for three words of four.
        Put(out, 12);
        for (int32_t v : s)
            Put(out, v);
    }
    // A zero where the next length would stand ends the list.
    Put(out, 0);
    PutAt(out, chunk, uint32_t(out.size() - chunk - 4));
    // Control sets.
    chunk = out.size();
    Put(out, 0);
    Put(out, int32_t(kTagControlSets));
    for (const auto& set : sets) {
        // Each set is built like the chunk around it: a length filled in later, the id, the
        // records and a closing zero.
        const size_t entry = out.size();
        Put(out, 0);
        Put(out, set.id);
        for (const auto& rec : set.records) {
            // The length counts bytes, not words: a record without kind words has 7 words, so 28.
            Put(out, int32_t(4 * rec.size()));
            for (int32_t v : rec)
                Put(out, v);
        }
        Put(out, 0);
        PutAt(out, entry, uint32_t(out.size() - entry - 4));
    }
    Put(out, 0);
    PutAt(out, chunk, uint32_t(out.size() - chunk - 4));
    // A zero in place of another chunk's length ends the resource.
    Put(out, 0);

    // Opened only after the whole table has been read, so a mistake in the table leaves an
    // existing output file as it was.
    std::ofstream o(argv[2], std::ios::binary);
    o.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    // Catches a file that could not be opened as well as a failed write, because writing to an
    // unopened stream fails too.
    if (!o) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
