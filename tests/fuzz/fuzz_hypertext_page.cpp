// A hypertext book's page from outside, with a gallery script list and a second page it
// may join: the page is shown in a browser window of the program's (read, cut to what is
// laid out, its long runs broken, its tips made plain, laid out with its pictures), then
// its links are followed through the program's link schemes, each followed by Back.
// Input: three files (see SplitFiles) for MEDIA/PAGES/PAGE.HTM, MEDIA/PAGES/LIST.TXT and
// MEDIA/PAGES/P2.HTM.
#include "document/mediapaths.h"
#include "fuzz_files.h"
#include "media/hypertext/browsers.h"
#include "media/hypertext/joins.h"
#include "platform/afx.h"
#include "webbrowser/wbnx.h"

#include <QCoreApplication>
#include <QEvent>

#include <sys/stat.h>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int Quiet(LPCSTR, LPCSTR, UINT) { return IDOK; }
int QuietText(const char*) { return IDOK; }
INT_PTR QuietReminder(CReminderDialog&) { return IDOK; }

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

constexpr size_t kMostLinks = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        NXSetMessageBoxTestHook(Quiet);
        const std::string& root = nxfuzz::Folder();
        // The joined pages go to a runtime folder of the fuzzer's own.
        const std::string run = root + "run";
        Check(::mkdir(run.c_str(), 0700) == 0);
        setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        SetProgramFolder(root.c_str(), root.size());
        SetCDFolder(root.c_str(), root.size());
        std::error_code ec;
        std::filesystem::create_directories(root + "MEDIA/PAGES", ec);
        InstallHypertext();   // the data folders' path filter
        // What would wait for the user answers at once.
        g_HypertextJoins.messageBox = QuietText;
        g_HypertextJoins.runReminder = QuietReminder;
        g_HypertextJoins.trackLinkPopup = [](CWnd*, int, const char*, const char*, POINT) {};
        g_HypertextJoins.deleteLinkPopup = [] {};
        g_HypertextJoins.setFindCatalogue = [](int) {};
        g_HypertextJoins.runStartScreen = [](CWnd*) {};
        return true;
    }();
    (void)ready;
    const std::string& root = nxfuzz::Folder();
    const auto files = nxfuzz::SplitFiles(data, size, 3);
    nxfuzz::WriteFile(root + "MEDIA/PAGES/PAGE.HTM", files[0]);
    nxfuzz::WriteFile(root + "MEDIA/PAGES/LIST.TXT", files[1]);
    nxfuzz::WriteFile(root + "MEDIA/PAGES/P2.HTM", files[2]);

    // What the library cuts and breaks of the page's own text.
    const std::string page(files[0].begin(), files[0].end());
    Check(WBLaidOutLength(page) <= page.size());
    WBPageNesting(page);

    CHypertextWindows* host = CHypertextWindows::Get();
    Check(host != nullptr);
    host->ShowToursBrowser(("file://" + root + "MEDIA/PAGES/PAGE.HTM").c_str());
    CTWWebBrowser* browser = host->GetBrowser(kBrowserTours);
    Check(browser != nullptr);
    browser->GetPageText();
    browser->GetPictures();
    browser->GetLinkColours();
    browser->GetBackgroundColour();
    std::vector<std::string> links = browser->GetLinks();
    if (links.size() > kMostLinks)
        links.resize(kMostLinks);
    for (const std::string& link : links) {
        if (browser->FollowLink(link.c_str()))
            browser->GoBack();
        // A script link's page shows in the Photo Gallery when its message comes.
        NXPumpMessages(0);
    }
    // The documents of the pages shown before go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
