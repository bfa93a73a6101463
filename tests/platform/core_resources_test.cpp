/*
 * Checks how strings and typed resources are looked up through a module handle: in the program's
 * own module, in a module filled by hand, and in one saved as a bundle and loaded again. Data is
 * reached by FindResource, then LoadResource, then LockResource, with SizeofResource for its
 * length; strings come through LoadString or a CString. The current resource handle is shared
 * state, which one test changes and puts back.
 */
#include "platform/afx.h"
#include "platform/core_resources.h"
#include "core_testutil.h"
#include <gtest/gtest.h>

TEST(CoreResources, ProgramModuleServesTheCompiledInStrings)
{
    char buf[64];
    EXPECT_EQ(LoadString(NULL, 61696, buf, sizeof buf), (int)std::strlen("Nimbolux platform resources"));
    EXPECT_STREQ(buf, "Nimbolux platform resources");
    // A buffer of 9 holds 8 characters and the closing zero, and the result counts only the
    // characters.
    EXPECT_EQ(LoadString(NXProgramModule(), 61696, buf, 9), 8);  // cut to the buffer
    EXPECT_STREQ(buf, "Nimbolux");
    // An unknown id gives 0 and also empties the buffer, which still held "Nimbolux".
    EXPECT_EQ(LoadString(NULL, 65535, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    CString s;
    EXPECT_TRUE(s.LoadString(61696));
    EXPECT_EQ(s, "Nimbolux platform resources");
    // MAKEINTRESOURCE packs the id into a pointer, which the constructor must take as an id and
    // never read as text.
    EXPECT_EQ(CString(MAKEINTRESOURCE(61696)), "Nimbolux platform resources");

    char path[MAX_PATH];
    DWORD n = GetModuleFileName(NULL, path, sizeof path);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(path[0], '/');
    EXPECT_EQ(GetFileAttributes(path) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    char tiny[4];
    EXPECT_EQ(GetModuleFileName(NULL, tiny, sizeof tiny), 3u);
}

TEST(CoreResources, TestModuleFindsTypedResourcesAndReplacesStrings)
{
    NXModule mod;
    mod.AddString(100, "Hello %s");
    mod.AddResource(RT_RCDATA, MAKEINTRESOURCE(7), "\x01\x02\x03", 3);
    mod.AddResource(RT_BITMAP, "Logo", "BMPDATA", 7);
    HINSTANCE h = &mod;

    HRSRC r = FindResource(h, MAKEINTRESOURCE(7), RT_RCDATA);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(SizeofResource(h, r), 3u);
    const BYTE* p = (const BYTE*)LockResource(LoadResource(h, r));
    EXPECT_EQ(p[2], 3);
    EXPECT_EQ(FindResource(h, MAKEINTRESOURCE(7), RT_BITMAP), nullptr);   // other type
    EXPECT_EQ(FindResource(h, MAKEINTRESOURCE(8), RT_RCDATA), nullptr);   // other id
    r = FindResource(h, "LOGO", RT_BITMAP);                               // names ignore case
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(SizeofResource(h, r), 7u);

    // A localised module replaces the strings for CString::LoadString and Format(id).
    HINSTANCE old = AfxGetResourceHandle();
    // From here on a CString loads from mod, which dies with this test, so the old handle has to
    // be restored before the end.
    AfxSetResourceHandle(h);
    CString s;
    // The unsigned 100u selects the overload that takes the id of a format string and not the
    // format itself.
    s.Format(100u, "world");
    EXPECT_EQ(s, "Hello world");
    EXPECT_FALSE(s.LoadString(61696));  // the bundle has no such string
    AfxSetResourceHandle(old);
    EXPECT_EQ(AfxGetResourceHandle(), NXProgramModule());
}

TEST(CoreResources, BundlesRoundTripAndBadOnesAreRefused)
{
    NXTempDir dir;
    NXModule mod;
    mod.AddString(3278, "Fehler beim Pfad");
    mod.AddResource(RT_DIALOG, MAKEINTRESOURCE(200), "dialog text", 11);
    std::string file = dir / "loc.nxr";
    ASSERT_TRUE(mod.SaveBundle(file.c_str()));

    std::string err;
    std::unique_ptr<NXModule> back(NXModule::LoadBundle(file.c_str(), &err));
    ASSERT_NE(back, nullptr) << err;
    char buf[64];
    EXPECT_GT(LoadString(back.get(), 3278, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "Fehler beim Pfad");
    HRSRC r = FindResource(back.get(), MAKEINTRESOURCE(200), RT_DIALOG);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::string((const char*)LockResource(LoadResource(back.get(), r)), SizeofResource(back.get(), r)),
              "dialog text");

    // LoadLibrary("loc.dll") finds "loc.nxr" in the folder it names.
    HINSTANCE lib = LoadLibrary((dir.path + "\\LOC.DLL").c_str());
    ASSERT_NE(lib, nullptr);
    EXPECT_TRUE(FreeLibrary(lib));
    EXPECT_EQ(LoadLibrary((dir.path + "/none.dll").c_str()), nullptr);

    // Every cut of a good bundle, and damaged counts and lengths, are refused.
    std::string good = dir.Read("loc.nxr");
    for (size_t cut = 0; cut < good.size(); cut++) {
        // The unique_ptr frees a module that was wrongly accepted, so a failing cut doesn't leak.
        std::unique_ptr<NXModule> m(NXModule::ParseBundle((const BYTE*)good.data(), cut));
        EXPECT_EQ(m, nullptr) << "accepted a bundle cut at " << cut;
    }
    std::string badCount = good;
    // With these two bytes set the count is far beyond what the bundle can hold. The size stays
    // correct, so the count itself must be checked against the data.
    badCount[8] = '\xff';
    badCount[11] = '\x7f';
    EXPECT_EQ(std::unique_ptr<NXModule>(NXModule::ParseBundle((const BYTE*)badCount.data(), badCount.size())), nullptr);
    std::string badKind = good;
    badKind[12] = 9;
    EXPECT_EQ(std::unique_ptr<NXModule>(NXModule::ParseBundle((const BYTE*)badKind.data(), badKind.size())), nullptr);
}
