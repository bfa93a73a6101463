// Dialog templates: the text form compiles to the stored record, mistakes are refused with
// their line, and the reader refuses any record that does not hold together.
#include "platform/core_dlgtemplate.h"
#include "res/tool/nx_dlgtext.h"
#include <gtest/gtest.h>

namespace {
// Gives back the record, or an empty string when nxdlgtext::Compile refuses the text, so the tests
// read an empty result as a refusal. The message and line are copied out on success too, and
// either pointer may be null.
std::string Compile(const std::string& text, std::string* why = nullptr, int* line = nullptr)
{
    std::string out, w;
    int l = 0;
    bool ok = nxdlgtext::Compile(text, out, w, l);
    if (why)
        *why = w;
    if (line)
        *line = l;
    return ok ? out : std::string();
}

// One valid text that reaches the less plain rules: escaped quotes, a UTF-8 degree sign, an id of
// -1, a flag taken away with ~ and a flag given as a number. The damage test uses byte offsets
// into its record, so a longer caption or font name can shift them.
const char kGood[] =
    "# comment\n"
    "DIALOG 10 20 200 100\n"
    "STYLE WS_POPUP | WS_CAPTION | DS_MODALFRAME\n"
    "CAPTION \"Sky \\\"chart\\\" \xc2\xb0\"\n"
    "FONT 8 \"MS Sans Serif\"\n"
    "CONTROL Edit 100 5 6 80 12 \"\" WS_BORDER | WS_TABSTOP | WS_EX_CLIENTEDGE\n"
    "CONTROL Static -1 5 20 40 8 \"&Name:\" ~WS_VISIBLE | 0x100\n";
} // namespace

TEST(DialogTemplate, TextCompilesToTheRecord)
{
    const std::string rec = Compile(kGood);
    ASSERT_FALSE(rec.empty());
    NXDlgTemplate t;
    std::string err;
    ASSERT_TRUE(NXReadDlgTemplate(rec.data(), rec.size(), t, &err)) << err;
    EXPECT_EQ(t.x, 10);
    EXPECT_EQ(t.cy, 100);
    // DS_SETFONT is not named on the STYLE line; it is expected because the text has a FONT line.
    EXPECT_EQ(t.style, (DWORD)(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT));
    EXPECT_EQ(t.caption, "Sky \"chart\" \xb0");   // stored as Windows-1252
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.face, "MS Sans Serif");
    ASSERT_EQ(t.items.size(), 2u);
    EXPECT_EQ(t.items[0].cls, "Edit");
    EXPECT_EQ(t.items[0].id, 100);
    // WS_CHILD and WS_VISIBLE come without being asked for, and WS_EX_CLIENTEDGE from the same
    // flag list ends up in exStyle.
    EXPECT_EQ(t.items[0].style, (DWORD)(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP));
    EXPECT_EQ(t.items[0].exStyle, (DWORD)WS_EX_CLIENTEDGE);
    // The id is kept in 16 bits, so -1 reads back as 0xFFFF.
    EXPECT_EQ(t.items[1].id, 0xFFFF);
    // ~WS_VISIBLE takes away the default flag, which leaves WS_CHILD and the numeric 0x100.
    EXPECT_EQ(t.items[1].style, (DWORD)(WS_CHILD | 0x100));
    EXPECT_EQ(t.items[1].text, "&Name:");
    // Writing what was read gives the same bytes.
    EXPECT_EQ(NXWriteDlgTemplate(t), rec);
}

TEST(DialogTemplate, MistakesAreRefusedWithTheirLine)
{
    const struct {
        const char* text;
        int line;
        const char* why;
    } rows[] = {
        {"CAPTION \"x\"\n", 1, "the DIALOG line must come first"},
        {"DIALOG 0 0 10\n", 1, "DIALOG needs x y width height"},
        {"DIALOG 0 0 -5 10\n", 1, "'-5' is not a number from 0 to 32767"},
        {"DIALOG 0 0 10 10\nDIALOG 0 0 10 10\n", 2, "a second DIALOG line"},
        {"DIALOG 0 0 10 10\nSTYLE WS_POPUP WS_CAPTION\n", 2, "flags must be joined by '|' at 'WS_CAPTION'"},
        {"DIALOG 0 0 10 10\nSTYLE WS_POPUP |\n", 2, "flags end with '|'"},
        {"DIALOG 0 0 10 10\nSTYLE WS_SPARKLE\n", 2, "unknown flag 'WS_SPARKLE'"},
        {"DIALOG 0 0 10 10\nCAPTION \"open\n", 2, "unterminated string"},
        {"DIALOG 0 0 10 10\nCAPTION \"\\q\"\n", 2, "unknown escape \\q"},
        {"DIALOG 0 0 10 10\nCAPTION \"\xe2\x98\x85\"\n", 2, "U+2605 has no Windows-1252 form"},
        {"DIALOG 0 0 10 10\nFONT 0 \"Arial\"\n", 2, "'0' is not a number from 1 to 72"},
        {"DIALOG 0 0 10 10\nCONTROL Edit 1 0 0 5\n", 2, "CONTROL needs class id x y width height \"text\" [flags]"},
        {"DIALOG 0 0 10 10\nCONTROL Edit 70000 0 0 5 5 \"\"\n", 2, "'70000' is not a number from -1 to 65535"},
        {"DIALOG 0 0 10 10\nCONTROL Edit 1 0 0 5 5 text\n", 2, "expected a quoted text, got 'text'"},
        {"DIALOG 0 0 10 10\nBUTTON 1\n", 2, "unknown keyword 'BUTTON'"},
        {"# nothing\n", 1, "no DIALOG line"},
    };
    for (const auto& r : rows) {
        std::string why;
        int line = 0;
        EXPECT_TRUE(Compile(r.text, &why, &line).empty()) << r.text;
        EXPECT_EQ(why, r.why) << r.text;
        EXPECT_EQ(line, r.line) << r.text;
    }
}

TEST(DialogTemplate, ReaderRefusesDamagedRecords)
{
    const std::string rec = Compile(kGood);
    ASSERT_FALSE(rec.empty());
    NXDlgTemplate t;
    // Every shortened record is refused, and so is one with bytes after its end.
    for (size_t n = 0; n < rec.size(); n++)
        EXPECT_FALSE(NXReadDlgTemplate(rec.data(), n, t)) << n;
    EXPECT_FALSE(NXReadDlgTemplate((rec + "x").data(), rec.size() + 1, t));
    // The width 200 is stored as C8 00; 0x80 in its high byte makes 0x80C8, negative as a signed
    // 16-bit number. The count of 2 becomes 0xFF02, or 65282 controls, far more than the bytes
    // left can hold.
    const struct {
        size_t at;
        unsigned char value;
        const char* why;
    } rows[] = {
        {0, 'X', "not a dialog template"},
        {4, 2, "unknown dialog template version"},
        {19, 0x80, "negative dialog size"},   // high byte of the width
        {55, 0xFF, "control count larger than the template"},   // high byte of the count
    };
    for (const auto& r : rows) {
        std::string bad = rec, why;
        bad[r.at] = (char)r.value;
        EXPECT_FALSE(NXReadDlgTemplate(bad.data(), bad.size(), t, &why)) << r.at;
        EXPECT_EQ(why, r.why) << r.at;
    }
    EXPECT_FALSE(NXReadDlgTemplate(nullptr, 10, t));
}
