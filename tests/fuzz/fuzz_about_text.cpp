// The About box's area texts (MEDIA:About:About.txt) from outside: the title and text of
// every area read as the tips read them, then a tip made, measured and drawn for some of
// them over a window of the About box's size.
#include "document/mediapaths.h"
#include "fuzz_files.h"
#include "media/players/aboutdlg.h"
#include "platform/afx.h"

#include <QCoreApplication>
#include <QEvent>

#include <cstdlib>
#include <string>

namespace {

int Quiet(LPCSTR, LPCSTR, UINT) { return IDOK; }

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

CWnd* Parent()
{
    static CWnd* parent = [] {
        auto* w = new CWnd;
        Check(w->CreateEx(0, AfxRegisterWndClass(0), "About", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr));
        return w;
    }();
    return parent;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        NXSetMessageBoxTestHook(Quiet);
        const std::string& root = nxfuzz::Folder();
        SetProgramFolder(root.c_str(), root.size());
        SetCDFolder(root.c_str(), root.size());
        std::error_code ec;
        std::filesystem::create_directories(root + "MEDIA/About", ec);
        return true;
    }();
    (void)ready;
    const std::string path = ResolveMediaPath("Media:About:About.txt");
    nxfuzz::WriteFile(path, data, size);

    std::string title, text;
    for (int area = -1; area <= 41; ++area) {
        ReadAreaText(path.c_str(), area, &title, &text);
        // A line of the file, never more.
        Check(title.size() <= size && text.size() <= size);
        Check(title.find('\n') == std::string::npos && text.find('\n') == std::string::npos);
    }
    for (int area : {0, 1, 10, 40}) {
        auto* tip = new CAboutTipWnd(area, nullptr);
        if (!tip->Create(600, 460, Parent())) {
            delete tip;
            continue;
        }
        tip->UpdateWindow();
        tip->DestroyWindow();   // the tip deletes itself
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
