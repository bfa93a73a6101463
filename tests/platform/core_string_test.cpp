/*
 * Pins down the string class and the C-style string calls with fixed inputs and exact results,
 * from formatting, substrings and searching to direct buffer access and conversion between
 * Windows-1252 and UTF-8. Text is held as single bytes, so case and order are also checked on
 * bytes above 0x7F. Each test builds its own strings; only the formatting test changes process
 * state, the numeric locale, and it restores that itself.
 */
#include "platform/afx.h"
#include <clocale>
#include <gtest/gtest.h>

TEST(CoreString, FormatUsesPrintfRulesAndTheCLocale)
{
    // A process locale with a decimal comma must not leak into formatted numbers.
    const char* old = std::setlocale(LC_NUMERIC, NULL);
    // Copied because a later setlocale call may overwrite the text that the returned pointer
    // refers to.
    std::string saved = old ? old : "C";
    // If the locale isn't installed, setlocale returns NULL and changes nothing, so the checks
    // still run, only without the comma.
    bool haveComma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != NULL;
    CString s;
    s.Format("%d|%5.2f|%-4s|%03X|%c|%%", -12, 3.14159, "ab", 255, 'z');
    EXPECT_STREQ(s, "-12| 3.14|ab  |0FF|z|%");
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!haveComma)
        GTEST_LOG_(INFO) << "no de_DE locale here; checked in the C locale only";

    // Longer than any small internal buffer.
    CString big;
    big.Format("%s%s", std::string(300, 'a').c_str(), std::string(300, 'b').c_str());
    EXPECT_EQ(big.GetLength(), 600);
    EXPECT_EQ(big.Right(1), "b");
}

TEST(CoreString, SubstringsClampToTheString)
{
    CString s("Nimbolux");
    EXPECT_EQ(s.Left(3), "Nim");
    EXPECT_EQ(s.Left(99), "Nimbolux");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Right(3), "lux");
    EXPECT_EQ(s.Right(99), "Nimbolux");
    EXPECT_EQ(s.Mid(4), "olux");
    EXPECT_EQ(s.Mid(4, 2), "ol");
    EXPECT_EQ(s.Mid(20), "");
    // A negative start moves to 0 and the count stays 2, giving "Ni"; the count isn't shortened by
    // the three places before the string.
    EXPECT_EQ(s.Mid(-3, 2), "Ni");
    EXPECT_EQ(s.GetAt(100), '\0');
    size_t i = 1;
    UINT u = 2;
    EXPECT_EQ(s[i], 'i');  // unsigned indexes compile and check their range
    EXPECT_EQ(s[u], 'm');
    EXPECT_EQ(s[(size_t)100], '\0');
}

TEST(CoreString, FindReplaceTrimAndCase)
{
    CString s("  a.b.c  ");
    s.TrimLeft();
    s.TrimRight();
    EXPECT_EQ(s, "a.b.c");
    EXPECT_EQ(s.Find('.'), 1);
    // The search begins at index 2, but the result still counts from the start of the string.
    EXPECT_EQ(s.Find('.', 2), 3);
    EXPECT_EQ(s.Find('.', 50), -1);
    EXPECT_EQ(s.ReverseFind('.'), 3);
    EXPECT_EQ(s.Find("b.c"), 2);
    EXPECT_EQ(s.Find("zz"), -1);
    EXPECT_EQ(s.FindOneOf("xc"), 4);
    EXPECT_EQ(s.Replace(".", "::"), 2);
    EXPECT_EQ(s, "a::b::c");
    EXPECT_EQ(s.Replace('a', 'A'), 1);
    // An empty search text matches nothing, so the string stays as it is.
    EXPECT_EQ(s.Replace("", "x"), 0);

    CString t("xxhixx");
    t.TrimLeft('x');
    EXPECT_EQ(t, "hixx");
    t.TrimRight("x");
    EXPECT_EQ(t, "hi");

    // Windows-1252 letters change case too; the multiplication sign does not.
    CString accents("caf\xe9 \xd7 \x9a");
    accents.MakeUpper();
    EXPECT_EQ(accents, "CAF\xc9 \xd7 \x8a");
    accents.MakeLower();
    EXPECT_EQ(accents, "caf\xe9 \xd7 \x9a");
    EXPECT_EQ(CString("\xc9t\xc9").CompareNoCase("\xe9T\xe9"), 0);
    EXPECT_LT(CString("abc").Compare("abd"), 0);
    EXPECT_GT(CString("\xe9").Compare("z"), 0);  // bytes compare unsigned
}

TEST(CoreString, BufferAccessAndOperators)
{
    CString s("abc");
    char* p = s.GetBuffer(20);
    EXPECT_STREQ(p, "abc");
    std::strcpy(p, "longer text");
    // Without a length, ReleaseBuffer measures up to the closing zero, so the text written into
    // the buffer must have one.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 11);
    EXPECT_EQ(s, "longer text");
    p = s.GetBuffer(0);
    p[3] = '\0';
    s.ReleaseBuffer();
    EXPECT_EQ(s, "lon");
    s.GetBuffer(5);
    // A given length is used as it stands: "lon" is cut to its first two characters.
    s.ReleaseBuffer(2);
    EXPECT_EQ(s, "lo");

    CString a("x");
    a += "y";
    a += 'z';
    a += CString("!");
    EXPECT_EQ(a, "xyz!");
    EXPECT_EQ("<" + a + ">", "<xyz!>");
    EXPECT_EQ('[' + a + ']', "[xyz!]");
    EXPECT_TRUE(CString("a") < CString("b"));
    EXPECT_TRUE("a" != CString("b"));
    a = (LPCTSTR)a + 1;  // assigning text from inside the string itself
    EXPECT_EQ(a, "yz!");
    EXPECT_STREQ((LPCTSTR)CString(), "");
    EXPECT_EQ(CString('-', 3), "---");
    EXPECT_EQ(CString("abcdef", 3), "abc");
}

TEST(CoreString, Windows1252ConvertsBothWays)
{
    EXPECT_EQ(NXAnsiToUtf8("\xb0 \x80 A"), "\xc2\xb0 \xe2\x82\xac A");
    EXPECT_EQ(NXUtf8ToAnsi("\xc2\xb0 \xe2\x82\xac A"), "\xb0 \x80 A");
    // The three bytes are one character, so they give one question mark and not three.
    EXPECT_EQ(NXUtf8ToAnsi("\xe4\xb8\xad"), "?");     // no code-page form
    EXPECT_EQ(NXUtf8ToAnsi("\xc3"), "?");             // cut sequence
}

TEST(CoreString, KernelStringCalls)
{
    char buf[8];
    // The size counts the closing zero, so 8 bytes take seven letters.
    lstrcpyn(buf, "abcdefghij", sizeof buf);
    EXPECT_STREQ(buf, "abcdefg");
    EXPECT_EQ(lstrcmpi("HELLO", "hello"), 0);
    char w[32];
    EXPECT_EQ(wsprintf(w, "%d-%s", 42, "x"), 4);
    EXPECT_STREQ(w, "42-x");
    char up[] = "program folder/\xe9";
    CharUpperBuff(up, (DWORD)std::strlen(up));
    EXPECT_STREQ(up, "PROGRAM FOLDER/\xc9");
    // 10 * 120 / 72 is 16.67, rounded to the nearest whole number, 17, and likewise to -17 below
    // zero. A divisor of zero gives -1 instead of a crash.
    EXPECT_EQ(MulDiv(10, 120, 72), 17);
    EXPECT_EQ(MulDiv(-10, 120, 72), -17);
    EXPECT_EQ(MulDiv(1, 2, 0), -1);
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath("C:\\NX\\CATALOGS\\stars.dat", drive, dir, fname, ext);
    EXPECT_STREQ(drive, "C:");
    // The folder keeps the separators at both ends and the extension keeps its dot, so joining the
    // four parts gives the path again.
    EXPECT_STREQ(dir, "\\NX\\CATALOGS\\");
    EXPECT_STREQ(fname, "stars");
    EXPECT_STREQ(ext, ".dat");
    char num[40];
    EXPECT_STREQ(_itoa(-255, num, 10), "-255");
    EXPECT_STREQ(_itoa(255, num, 16), "ff");
}
