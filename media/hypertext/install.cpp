// Connects the hypertext windows and the Home window to the rest of the program.
#include "document/cmdtargets.h"
#include "document/frameservices.h"
#include "document/framelink.h"
#include "document/mediapaths.h"
#include "media/hypertext/browsers.h"
#include "media/hypertext/homeframe.h"
#include "media/hypertext/joins.h"
#include "media/players/presentation.h"
#include "filters/finddialog.h"
#include "filters/findpopup.h"
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// The factory that was installed before this one; CreateFrameWindow passes it every name other
// than "Home".
CWnd* (*g_previousCreateFrameWindow)(const char*, FrameLink*) = nullptr;

// The keyword link popup of the finders: one at a time, made for each popup link.
std::unique_ptr<KeywordLinkPopup> g_linkPopup;

// The popup object outlives this call, because the owner later asks LinkPopupCommand for the text
// behind the chosen menu id. It stays until the next link or DeleteLinkPopup.
void TrackLinkPopup(CWnd* owner, int classFilter, const char* currentPage, const char* link, POINT point)
{
    g_linkPopup = std::make_unique<KeywordLinkPopup>(owner, classFilter, currentPage);
    std::string text = link ? link : "";  // split in place by the popup
    g_linkPopup->TrackMenu(text.data(), point);
}

// Gives an empty string both when no popup exists and when the popup has no command for the id.
std::string LinkPopupCommand(UINT id)
{
    const char* command = g_linkPopup ? g_linkPopup->GetCommand(int(id)) : nullptr;
    return command ? command : "";
}

void DeleteLinkPopup() { g_linkPopup.reset(); }

void StartScreen(CWnd* parent) { RunStartScreen(parent); }

// Compared by name, as the resolver of virtual paths does: ".." and "." taken out.
std::string Canonical(const std::string& path) { return std::filesystem::path(path).lexically_normal().string(); }

// Expects a path already made canonical. The slash added to the root makes the prefix end at a
// folder name: "/cd" becomes "/cd/", which accepts "/cd/a.htm" but not "/cdrom/a.htm".
bool Under(const std::string& path, const char* folder)
{
    if (!folder || !folder[0])
        return false;
    std::string root = Canonical(folder);
    // back() needs a non-empty string, and an empty root turned into "/" would match every
    // absolute path.
    if (root.empty())
        return false;
    if (root.back() != '/')
        root += '/';
    return path.compare(0, root.size(), root) == 0;
}

// Pages and pictures come from the data folders, or are the joined page.
bool DataPathAllowed(const char* file)
{
    // Dots are resolved before the prefix test, so "/cd/../x/a.htm" is judged as "/x/a.htm". A
    // null file becomes an empty path, which is refused.
    const std::string path = Canonical(file ? file : "");
    if (Under(path, g_ProgramFolder) || Under(path, g_CDFolder))
        return true;
    CHypertextWindows* host = CHypertextWindows::Current();
    // Only this exact file is let in, not its neighbours in the same folder.
    return host && !host->JoinedPagePath().empty() && path == Canonical(host->JoinedPagePath());
}

std::string FileURL(const char* virtualPath) { return std::string("file://") + ResolveMediaPath(virtualPath); }

// 0 News, 1 Astronomy Tours, 2 Dictionary, 3 Photo Gallery, 4 Record Breakers, 5 Help
// Manual, 6 the frame's browser URL; url replaces the window's start page.
void ShowBrowser(int which, const char* url)
{
    CHypertextWindows* host = CHypertextWindows::Get();
    if (!host)
        return;
    // A null or empty url selects the window's own start page.
    const bool given = url && *url;
    switch (which) {
    // Ignores url. The address is stored first, then the main window is asked to browse; with no
    // main window the browser is opened directly.
    case 0:
        host->BrowserURL() = WebSiteURL(kNewsPath).c_str();
        if (CWnd* frame = AfxGetMainWnd())
            frame->PostMessage(WM_COMMAND, ID_BROWSE_URL);
        else
            host->ShowInternetBrowser();
        break;
    // The temporary string from FileURL lives until the end of the whole statement, so its c_str()
    // stays valid during the call.
    case 1: host->ShowToursBrowser(given ? url : FileURL("MEDIA:GUIDED_TOURS:THE_ESSENTIALS.HTM").c_str()); break;
    case 2: host->ShowDictionary(given ? url : FileURL("Media:AstDict:Start.htm").c_str()); break;
    case 3: host->ShowPhotoGallery(given ? url : FileURL("Media:PHOTOGAL:START.htm").c_str()); break;
    case 4: host->ShowRecordBreakers(given ? url : FileURL("MEDIA:RECORD_BREAKERS:CONTENT.HTM").c_str()); break;
    case 5: host->ShowHelpManual(given ? url : FileURL("MEDIA:HELP_MANUAL:CONTENT.HTM").c_str()); break;
    // Without a url the address already in BrowserURL() is shown.
    case 6:
        if (given)
            host->BrowserURL() = url;
        host->ShowInternetBrowser();
        break;
    default: break;
    }
}

void ShowDictionaryFile(const char* file)
{
    if (CHypertextWindows* host = CHypertextWindows::Get())
        host->ShowDictionary(file);
}

void ShowPhotoGalleryFile(const char* file)
{
    if (CHypertextWindows* host = CHypertextWindows::Get())
        host->ShowPhotoGallery(file);
}

// The name is compared exactly, including case. Other names, and a null one, go to the earlier
// factory, or give null if there was none.
CWnd* CreateFrameWindow(const char* name, FrameLink* frame)
{
    if (name && std::strcmp(name, "Home") == 0)
        return CreateHomeWindow(frame);
    return g_previousCreateFrameWindow ? g_previousCreateFrameWindow(name, frame) : nullptr;
}

void ShowBrowserWindows(int show)
{
    if (CHypertextWindows* host = CHypertextWindows::Current())
        host->ShowAll(show);
}

}  // namespace

// Can be called again: the plain assignments simply repeat, and the chained factory is guarded.
// The message box and reminder joins keep their defaults.
void InstallHypertext()
{
    WBSetPathFilter(DataPathAllowed);
    g_FrameServices.showBrowser = ShowBrowser;
    g_FrameServices.showBrowserWindows = ShowBrowserWindows;
    g_CommandServices.showDictionary = ShowDictionaryFile;
    g_CommandServices.showPhotoGallery = ShowPhotoGalleryFile;
    g_HypertextJoins.trackLinkPopup = TrackLinkPopup;
    g_HypertextJoins.linkPopupCommand = LinkPopupCommand;
    g_HypertextJoins.deleteLinkPopup = DeleteLinkPopup;
    g_HypertextJoins.setFindCatalogue = CFindDialog::SetFindCatalogue;
    g_HypertextJoins.runStartScreen = StartScreen;
    // On a second call the current factory is already CreateFrameWindow; saving it as the previous
    // one would make it call itself without end for any name but "Home".
    if (g_FrameServices.createFrameWindow != CreateFrameWindow) {
        g_previousCreateFrameWindow = g_FrameServices.createFrameWindow;
        g_FrameServices.createFrameWindow = CreateFrameWindow;
    }
}
