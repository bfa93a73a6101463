// Both keys of Edit > Copy Sky Window, Ctrl+C and Ctrl+Insert, put the sky window's picture
// on the clipboard pixel for pixel.
#include "app/mainfrm.h"
#include "app/nx3view.h"
#include "document/nx3doc.h"
#include "document/skyviewlink.h"
#include "tests/support/gui_testing.h"
#include "view_fixture.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The program's own clipboard function, taken before any test replaces it.
const auto kRealPutClipboard = g_ViewServices.putClipboardBitmap;

// Starts the program with its real clipboard function in place, since other tests may have put a
// replacement into the global service table. The previous entry is kept and put back at the end.
class CopyKeys : public viewtest::ViewFixture {
protected:
    void SetUp() override
    {
        DocumentState d;
        d.InitNewDocument();
        MakeFolders("nx_copykeys_", d);
        // Answers any message box with OK at once, so that none can wait for a user and hang the
        // test.
        NXSetMessageBoxTestHook([](LPCSTR, LPCSTR, UINT) { return IDOK; });
        savedClipboard = g_ViewServices.putClipboardBitmap;
        g_ViewServices.putClipboardBitmap = kRealPutClipboard;
        ASSERT_TRUE(app.InitInstance());
        FindWindows();
        frame->ShowWindow(SW_SHOW);
        frame->SetActiveWindow();
        NXPumpMessages(10);
    }
    void TearDown() override
    {
        // The program is closed while the real function and its folders are still there; both are
        // taken away only afterwards.
        CloseProgram();
        g_ViewServices.putClipboardBitmap = savedClipboard;
        RemoveFolders();
    }
    decltype(g_ViewServices.putClipboardBitmap) savedClipboard = nullptr;
};

}  // namespace

TEST_F(CopyKeys, CtrlCAndCtrlInsertCopyTheSkyWindowPixelForPixel)
{
    const int w = 40, h = 30;
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(w, h));
    for (const char* key : {"Ctrl+C", "Ctrl+Insert"}) {
        SCOPED_TRACE(key);
        // A picture of the sky window's own: each pixel another colour.
        HDC sky = view->GetSkyDC();
        ASSERT_NE(sky, nullptr);
        // The factors keep each channel within 255 (39 x 6 = 234, 29 x 8 = 232). The extra 40 in
        // blue makes the second key's picture differ from the first, so an old copy cannot pass.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                SetPixel(sky, x, y, RGB(x * 6, y * 8, (x + y) * 3 + (key[5] == 'C' ? 0 : 40)));
        std::vector<uint32_t> shown;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The colours are read back because the surface may not keep them exactly as set;
                // the copy has to match what is shown.
                const COLORREF c = GetPixel(sky, x, y);
                shown.push_back(uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c));
            }
        view->ReleaseSkyDC(sky);
        // Emptied so that a bitmap found later can only come from the key, and closed again
        // because the program must be able to open it.
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        CloseClipboard();

        ASSERT_TRUE(NXTestPressKey(view->GetSkyWnd()->GetSafeHwnd(), key));
        NXPumpMessages(20);
        ASSERT_TRUE(IsClipboardFormatAvailable(CF_BITMAP)) << "nothing was copied";
        ASSERT_TRUE(OpenClipboard(nullptr));
        // The clipboard owns this handle: it must not be deleted, and its pixels have to be read
        // before `EmptyClipboard` below.
        HBITMAP picture = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
        ASSERT_NE(picture, nullptr);
        BITMAP bm;
        ASSERT_NE(GetObject(picture, sizeof bm, &bm), 0);
        ASSERT_EQ(bm.bmWidth, w);
        ASSERT_EQ(bm.bmHeight, h);
        ASSERT_NE(bm.bmBits, nullptr);
        ASSERT_EQ(bm.bmBitsPixel, 32);
        size_t differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t v;
                // Rows are `bmWidthBytes` apart.
                std::memcpy(&v, static_cast<const uint8_t*>(bm.bmBits) + size_t(bm.bmWidthBytes) * size_t(y) + 4 * size_t(x), 4);
                differing += (v & 0xFFFFFF) != shown[size_t(y) * w + size_t(x)];
            }
        EXPECT_EQ(differing, 0u);
        EmptyClipboard();
        CloseClipboard();
    }
}
