/*
 * Runs the file classes, the archive, the path resolver and the Win32-style file calls against
 * real files in a temporary folder, or against a CMemFile where no disk is needed. An archive that
 * stores is closed before its data is read back, so that its buffer has reached the file. Failures
 * arrive in two ways: the classes throw a pointer to an exception, which the catching code frees
 * with Delete, while the Win32 calls return a failure value, with the reason in GetLastError where
 * a test asks for it.
 */
#include "platform/afx.h"
#include "platform/core_regularfile.h"
#include "core_testutil.h"
#include <cmath>
#include <gtest/gtest.h>

// Each row goes through both ways to open: Open, which returns false and fills the caller's
// exception object, and the throwing constructor. Both must report the same cause, so a change to
// one path that misses the other shows up here.
TEST(CoreFile, OpenFailuresThrowOrReportTheCause)
{
    NXTempDir dir;
    struct Case {
        std::string name;
        UINT flags;
        int cause;
    } cases[] = {
        {dir / "missing.dat", CFile::modeRead, CFileException::fileNotFound},
        {dir / "no/such/folder/x.dat", CFile::modeCreate | CFile::modeWrite, CFileException::fileNotFound},
        {dir.path, CFile::modeRead, kNXFileNotRegular},  // a folder
        {"", CFile::modeRead, CFileException::badPath},
    };
    for (const Case& c : cases) {
        CFileException err;
        CFile f;
        EXPECT_FALSE(f.Open(c.name.c_str(), c.flags, &err)) << c.name;
        EXPECT_EQ(err.m_cause, c.cause) << c.name;
        try {
            CFile g(c.name.c_str(), c.flags);
            ADD_FAILURE() << "no exception for " << c.name;
        } catch (CFileException* e) {
            EXPECT_EQ(e->m_cause, c.cause) << c.name;
            char msg[200];
            EXPECT_TRUE(e->GetErrorMessage(msg, sizeof msg));
            EXPECT_GT(std::strlen(msg), 0u);
            e->Delete();
        }
    }
}

TEST(CoreFile, ReadWriteSeekAndLength)
{
    NXTempDir dir;
    std::string path = dir / "data.bin";
    {
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        f.Write("0123456789", 10);
        EXPECT_EQ(f.GetPosition(), 10u);
        EXPECT_EQ(f.GetLength(), 10u);
        f.Close();
        EXPECT_FALSE(f.IsOpen());
    }
    CFile f(path.c_str(), CFile::modeReadWrite | CFile::shareDenyNone);
    char buf[16] = {};
    // Ten bytes less three from the end gives position 7, so three bytes are left for the read
    // that asks for sixteen.
    EXPECT_EQ(f.Seek(-3, CFile::end), 7);
    EXPECT_EQ(f.Read(buf, 16), 3u);  // short at the end, no exception
    EXPECT_STREQ(buf, "789");
    EXPECT_EQ(f.Read(buf, 4), 0u);
    f.SeekToBegin();
    // Overwrites in place without shortening: the file becomes AB23456789 with the position at 2,
    // which a seek of 0 from the current place reports.
    f.Write("AB", 2);
    EXPECT_EQ(f.Seek(0, CFile::current), 2);
    try {
        f.Seek(-100, CFile::current);
        ADD_FAILURE() << "negative seek accepted";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::badSeek);
        e->Delete();
    }
    // Cuts AB23456789 down to AB23, the content checked after the close.
    f.SetLength(4);
    EXPECT_EQ(f.GetLength(), 4u);
    EXPECT_EQ(f.GetFileName(), "data.bin");
    EXPECT_EQ(f.GetFileTitle(), "data");
    CFileStatus st;
    EXPECT_TRUE(f.GetStatus(st));
    EXPECT_EQ(st.m_size, 4);
    EXPECT_STREQ(st.m_szFullName, path.c_str());
    EXPECT_FALSE(CFile::GetStatus((dir / "missing").c_str(), st));
    EXPECT_TRUE(CFile::GetStatus(dir.path.c_str(), st));
    EXPECT_EQ(st.m_attribute & CFile::directory, CFile::directory);
    f.Close();
    EXPECT_EQ(dir.Read("data.bin"), "AB23");

    // modeNoTruncate keeps the contents.
    CFile g(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeRead);
    EXPECT_EQ(g.GetLength(), 4u);

    // A closed file throws instead of touching a stale descriptor.
    CFile closed;
    try {
        closed.Read(buf, 1);
        ADD_FAILURE() << "read from a closed file";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::invalidFile);
        e->Delete();
    }
}

// A memory file holds at most 2 GiB - 1 bytes: a write that would pass that is refused as
// "too large" (not "disk full", which would send the user to free disk space) and leaves
// the file as it was. The position is moved there by a seek, which allocates nothing, and
// the refused write copies nothing, so no gigabytes are needed.
TEST(CoreFile, AMemoryFilePastTwoGigabytesIsTooLarge)
{
    const char small[4] = {'a', 'b', 'c', 'd'};
    // The sums, with 0x7FFFFFFF as the highest length allowed: 0x7FFFFFEF + 17 is 0x80000000, one
    // too many, where 16 would just fit. 1 + 0xFFFFFFFF is 0 in 32 bits, so a limit check on a
    // 32-bit sum would let it through.
    const struct {
        const char* what;
        LONG at;
        UINT count;
    } cases[] = {
        {"sixteen bytes from the limit, seventeen written", 0x7FFFFFEF, 17},
        {"at the limit, one byte", 0x7FFFFFFF, 1},
        {"2 GiB from the start", 0, 0x80000000u},
        {"a count that wraps 32 bits", 1, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMemFile mem;
        mem.Write(small, 3);
        EXPECT_EQ(mem.Seek(c.at, CFile::begin), c.at);
        try {
            mem.Write(small, c.count);
            ADD_FAILURE() << "the write was taken";
        } catch (CFileException* e) {
            EXPECT_EQ(e->m_cause, kNXFileTooLarge);
            EXPECT_EQ(e->m_lOsError, kNXErrorFileTooLarge);
            char text[200] = "";
            EXPECT_TRUE(e->GetErrorMessage(text, sizeof text));
            EXPECT_STREQ(text, "an unnamed file is too large.");
            e->Delete();
        }
        // Neither a seek past the end nor the refused write may grow the file; the position stays
        // where the seek put it.
        EXPECT_EQ(mem.GetLength(), 3u);
        EXPECT_EQ(mem.GetPosition(), DWORD(c.at));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(mem.Data()), 3), "abc");
    }
}

TEST(CoreArchive, RoundTripOfEveryValueType)
{
    NXTempDir dir;
    std::string path = dir / "values.nx3";
    // With the empty string and Orion these give lengths 0, 5, 300 and 70000, so the length prefix
    // is tried below 255, past one byte and past 16 bits.
    CString longText(std::string(300, 'x'));
    CString hugeText(std::string(70000, 'y'));
    {
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        // The casts choose the operator and so the number of bytes written; -70000 does not fit 16
        // bits and would come back changed if int were stored as a short.
        ar << (BYTE)0xAB << (WORD)0x1234 << (DWORD)0xCAFEBABE << (LONG)-5 << (int)-70000 << (short)-2;
        ar << 1.5 << 2.25f << CString("") << CString("Orion") << longText << hugeText;
        ar.Write("RAW", 3);
        // Pushes the archive's buffer out to the file. The archive is declared after the file, so
        // it is also destroyed first, while the file it points to still exists.
        ar.Close();
    }
    std::string raw = dir.Read("values.nx3");
    // Little-endian, and the short-string length prefix.
    ASSERT_GE(raw.size(), 7u);
    // The BYTE takes offset 0, the WORD 0x1234 offsets 1 and 2 as 34 12, and the DWORD 0xCAFEBABE
    // starts at 3 with its lowest byte, BE.
    EXPECT_EQ((BYTE)raw[0], 0xAB);
    EXPECT_EQ((BYTE)raw[1], 0x34);
    EXPECT_EQ((BYTE)raw[2], 0x12);
    EXPECT_EQ((BYTE)raw[3], 0xBE);

    CFile f(path.c_str(), CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    BYTE b;
    WORD w;
    DWORD dw;
    LONG l;
    int i;
    short s;
    double d;
    float fl;
    CString e, o, lt, ht;
    ar >> b >> w >> dw >> l >> i >> s >> d >> fl >> e >> o >> lt >> ht;
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(dw, 0xCAFEBABEu);
    EXPECT_EQ(l, -5);
    EXPECT_EQ(i, -70000);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(fl, 2.25f);
    EXPECT_EQ(e, "");
    EXPECT_EQ(o, "Orion");
    EXPECT_EQ(lt, longText);
    EXPECT_EQ(ht, hugeText);
    char tail[4] = {};
    EXPECT_EQ(ar.Read(tail, 4), 3u);  // Read returns what there is
    EXPECT_STREQ(tail, "RAW");
}

TEST(CoreArchive, ShortReadsThrowEndOfFile)
{
    NXTempDir dir;
    // A string whose length claims far more than the file holds must not allocate it all.
    dir.Write("short.bin", std::string("\x01\x02\x03", 3));
    // FF and then FF FF each pass on to a wider length, and FF FF FF 7F is 0x7FFFFFFF, about 2
    // GiB, with only abc behind it. The literal is split because a, b and c are hex digits and
    // would be taken into the escape before them.
    dir.Write("badstring.bin", std::string("\xff\xff\xff\xff\xff\xff\x7f" "abc", 10));
    struct Case {
        const char* file;
        int what;  // 0 DWORD, 1 CString
    } cases[] = {{"short.bin", 0}, {"badstring.bin", 1}};
    for (const Case& c : cases) {
        CFile f((dir / c.file).c_str(), CFile::modeRead);
        CArchive ar(&f, CArchive::load);
        try {
            if (c.what == 0) {
                DWORD dw;
                ar >> dw;
            } else {
                CString s;
                ar >> s;
            }
            ADD_FAILURE() << "no exception for " << c.file;
        } catch (CArchiveException* e) {
            EXPECT_EQ(e->m_cause, CArchiveException::endOfFile) << c.file;
            e->Delete();
        }
    }
}

TEST(CoreArchive, CollectionsSerialise)
{
    CMemFile mem;
    {
        CArchive ar(&mem, CArchive::store);
        CDWordArray a;
        a.Add(1);
        a.Add(0xFFFFFFFF);
        a.Serialize(ar);
        CStringArray s;
        s.Add("alpha");
        s.Add("beta");
        s.Serialize(ar);
        // Without the close the elements could still sit in the archive's buffer when the memory
        // file is read.
        ar.Close();
    }
    mem.SeekToBegin();
    CArchive ar(&mem, CArchive::load);
    CDWordArray a;
    a.Serialize(ar);
    CStringArray s;
    s.Serialize(ar);
    ASSERT_EQ(a.GetSize(), 2);
    EXPECT_EQ(a[1], 0xFFFFFFFFu);
    ASSERT_EQ(s.GetSize(), 2);
    EXPECT_EQ(s[1], "beta");

    // A count larger than the data left throws instead of growing without end.
    CMemFile bad;
    // The count reads as 0xFFFE, 65534 elements or 262136 bytes of DWORDs, and not one of them
    // follows.
    bad.Write("\xfe\xff", 2);
    bad.SeekToBegin();
    CArchive br(&bad, CArchive::load);
    CDWordArray big;
    try {
        big.Serialize(br);
        ADD_FAILURE() << "no exception";
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
        e->Delete();
    }
}

TEST(CoreArchive, ClosingALoadingArchiveGivesBackUnreadBytes)
{
    NXTempDir dir;
    dir.Write("two.bin", "ABCDEFGH");
    CFile f((dir / "two.bin").c_str(), CFile::modeRead);
    {
        CArchive ar(&f, CArchive::load);
        BYTE b;
        // The archive may fetch all eight bytes into its buffer to serve this one. Close then has
        // to move the file back to just after what was taken, position 1, so that other code can
        // go on reading from there.
        ar >> b;
        ar.Close();
    }
    EXPECT_EQ(f.GetPosition(), 1u);
}

TEST(CorePaths, BackslashesAndCaseInsensitiveComponents)
{
    NXTempDir dir;
    dir.Write("Media/Panels/Observ0.pic", "p");
    std::string base = dir.path;
    struct Case {
        std::string in, out;
    } cases[] = {
        {base + "\\MEDIA\\PANELS\\OBSERV0.PIC", base + "/Media/Panels/Observ0.pic"},
        {base + "/media/panels/observ0.pic", base + "/Media/Panels/Observ0.pic"},
        {base + "/Media/Panels/Observ0.pic", base + "/Media/Panels/Observ0.pic"},
        // Missing components stay as spelled (files about to be created).
        {base + "\\MEDIA\\new\\File.TXT", base + "/Media/new/File.TXT"},
        {base + "\\MEDIA\\", base + "/Media/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NXResolvePath(c.in.c_str()), c.out) << c.in;

    // The whole folder upper-cased, as the program does with its own folder.
    CString upper(base.c_str());
    // Upper-casing touches the temporary folder's own path too, so the folders above Media have to
    // be matched without regard to case as well.
    upper.MakeUpper();
    upper += "\\MEDIA\\PANELS\\OBSERV0.PIC";
    EXPECT_EQ(NXResolvePath(upper), base + "/Media/Panels/Observ0.pic");
    HFILE h = _lopen(upper, OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    char c = 0;
    EXPECT_EQ(_lread(h, &c, 1), 1u);
    EXPECT_EQ(c, 'p');
    EXPECT_EQ(_llseek(h, 0, 2), 1);
    EXPECT_EQ(_lclose(h), 0);

    // The media resolver probes with OpenFile(OF_EXIST).
    OFSTRUCT of;
    EXPECT_NE(OpenFile(upper, &of, OF_EXIST), HFILE_ERROR);
    EXPECT_STREQ(of.szPathName, (base + "/Media/Panels/Observ0.pic").c_str());
    EXPECT_EQ(OpenFile((base + "\\MEDIA\\NONE.PIC").c_str(), &of, OF_EXIST), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, ERROR_FILE_NOT_FOUND);

    // A file renamed after it was found is found again under its new name.
    std::filesystem::rename(dir / "Media/Panels/Observ0.pic", dir / "Media/Panels/OBSERV0.pic");
    // The same spelling was resolved above to Observ0.pic, so an answer remembered from then would
    // name a file that is gone.
    EXPECT_EQ(NXResolvePath(upper), base + "/Media/Panels/OBSERV0.pic");
}

TEST(CoreKernelFiles, Win32FileCalls)
{
    NXTempDir dir;
    std::string path = dir / "K.DAT";
    HANDLE h = CreateFile(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, "hello", 5, &n, NULL));
    EXPECT_EQ(n, 5u);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(h));  // already closed

    EXPECT_EQ(CreateFile((dir / "none").c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    // CREATE_NEW refuses a file that exists, where CREATE_ALWAYS above would have emptied it. The
    // error code is read right after the call, before another call can replace it.
    EXPECT_EQ(CreateFile(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW, 0, NULL), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);

    h = CreateFile((dir / "k.dat").c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(h, NULL), 5u);
    // Starting at 1 of hello leaves four bytes, ello, although eight are asked for.
    EXPECT_EQ(SetFilePointer(h, 1, NULL, FILE_BEGIN), 1u);
    char buf[8] = {};
    EXPECT_TRUE(ReadFile(h, buf, 8, &n, NULL));
    EXPECT_EQ(n, 4u);
    EXPECT_STREQ(buf, "ello");
    EXPECT_TRUE(ReadFile(h, buf, 8, &n, NULL));  // at the end: success, nothing read
    EXPECT_EQ(n, 0u);
    CloseHandle(h);

    EXPECT_EQ(GetFileAttributes(dir.path.c_str()) & FILE_ATTRIBUTE_DIRECTORY, (DWORD)FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributes(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(GetFileAttributes((dir / "none").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(CreateDirectory((dir / "Sub").c_str(), NULL));
    EXPECT_FALSE(CreateDirectory((dir / "SUB").c_str(), NULL));  // exists, found without regard to case
    WIN32_FIND_DATA fd;
    // The pattern mixes a backslash with lower-case dat and still finds K.DAT, reported in its
    // stored spelling. It is the only match, so FindNextFile returns false.
    HANDLE f = FindFirstFile((dir.path + "\\*.dat").c_str(), &fd);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(fd.cFileName, "K.DAT");
    EXPECT_EQ(fd.nFileSizeLow, 5u);
    EXPECT_FALSE(FindNextFile(f, &fd));
    EXPECT_TRUE(FindClose(f));
    EXPECT_TRUE(DeleteFile((dir / "k.dat").c_str()));
    EXPECT_FALSE(DeleteFile(path.c_str()));

    char tmp[MAX_PATH];
    DWORD len = GetTempPath(sizeof tmp, tmp);
    ASSERT_GT(len, 0u);
    EXPECT_EQ(tmp[len - 1], '/');
    char small[2];
    // On success the result leaves out the terminating zero; when the buffer is too small it is
    // the size needed with it, hence len + 1.
    EXPECT_EQ(GetTempPath(sizeof small, small), len + 1);  // size needed
    char cwd[MAX_PATH];
    EXPECT_GT(GetCurrentDirectory(sizeof cwd, cwd), 0u);
    ULARGE_INTEGER avail, total, freeAll;
    EXPECT_TRUE(GetDiskFreeSpaceEx(dir.path.c_str(), &avail, &total, &freeAll));
    EXPECT_GT(total.QuadPart, 0u);
    EXPECT_LE(avail.QuadPart, total.QuadPart);
}

TEST(CoreFile, TextLinesAndFileCopies)
{
    NXTempDir dir;
    // Covers both line endings, an empty line and a last line without an ending; the last must
    // still be returned, and the empty one must not end the loop.
    dir.Write("tour.txt", "first\r\nsecond\n\nlast");
    CStdioFile f((dir / "TOUR.TXT").c_str(), CFile::modeRead | CFile::typeText);
    CString line;
    std::vector<std::string> lines;
    while (f.ReadString(line))
        lines.push_back(line.Str());
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "", "last"}));
    f.SeekToBegin();
    char buf[4];
    EXPECT_STREQ(f.ReadString(buf, sizeof buf), "fir");  // cut to the buffer
    f.Close();

    EXPECT_TRUE(CopyFile((dir / "tour.txt").c_str(), (dir / "copy.txt").c_str(), TRUE));
    EXPECT_FALSE(CopyFile((dir / "tour.txt").c_str(), (dir / "copy.txt").c_str(), TRUE));  // exists
    EXPECT_TRUE(CopyFile((dir / "tour.txt").c_str(), (dir / "copy.txt").c_str(), FALSE));
    EXPECT_EQ(dir.Read("copy.txt"), dir.Read("tour.txt"));
    EXPECT_FALSE(MoveFile((dir / "copy.txt").c_str(), (dir / "tour.txt").c_str()));  // target exists
    // The refused move must have left copy.txt in place, or this one would have nothing to move.
    EXPECT_TRUE(MoveFile((dir / "copy.txt").c_str(), (dir / "moved.txt").c_str()));
    EXPECT_EQ(GetFileAttributes((dir / "copy.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    try {
        CFile::Remove((dir / "copy.txt").c_str());
        ADD_FAILURE() << "removed a missing file";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        e->Delete();
    }
    char tmp[MAX_PATH];
    // A unique number of 0 asks the call to pick one itself and create the file, which keeps the
    // name taken.
    UINT u = GetTempFileName(dir.path.c_str(), "NXT", 0, tmp);
    EXPECT_NE(u, 0u);
    EXPECT_NE(GetFileAttributes(tmp), INVALID_FILE_ATTRIBUTES);  // created, empty
}
