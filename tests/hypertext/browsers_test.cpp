// The hypertext windows over the books the build wrote: opening them with their
// buttons, history and page sequences, the link schemes handled before a page shows,
// the joined page of a script link, and what a link may not reach.
#include "document/mediapaths.h"
#include "media/hypertext/browsers.h"
#include "media/hypertext/joins.h"
#include "tests/support/gui_testing.h"
#include "tests/support/hypertext_join_log.h"
#include "media/hypertext/pagesequence.h"
#include "media/hypertext/reminder.h"
#include "tests/support/test_folder.h"
#include "webbrowser/wbnx.h"
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> g_boxes;
int RecordBox(const char* text)
{
    g_boxes.push_back(text ? text : "");
    return IDOK;
}
int RecordSystemBox(LPCSTR text, LPCSTR, UINT) { return RecordBox(text); }
std::vector<std::string> g_reminders;
int g_tickReminder = 0;
INT_PTR RecordReminder(CReminderDialog& d)
{
    g_reminders.push_back((LPCSTR)d.m_text);
    d.m_dontShow = g_tickReminder;
    return IDOK;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class Browsers : public ::testing::Test {
protected:
    struct {
        void (*track)(CWnd*, int, const char*, const char*, POINT);
        void (*remove)();
        void (*catalogue)(int);
    } savedJoins{};
    void SetUp() override
    {
        tmp = MakeTestFolder("nx_browsers_");
        ASSERT_FALSE(tmp.empty());
        savedTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        setenv("TMPDIR", tmp.c_str(), 1);
        UseDataFolder(std::string(NX_BUILD_DIR) + "/");
        g_boxes.clear();
        g_reminders.clear();
        g_tickReminder = 0;
        g_HypertextJoinLog.clear();
        g_HypertextJoins.messageBox = RecordBox;
        NXSetMessageBoxTestHook(RecordSystemBox);
        g_HypertextJoins.runReminder = RecordReminder;
        InstallHypertext();
        // The keyword popup and the Find catalogue are the finders' (tests/filters): here
        // recorders take their places.
        savedJoins = {g_HypertextJoins.trackLinkPopup, g_HypertextJoins.deleteLinkPopup, g_HypertextJoins.setFindCatalogue};
        g_HypertextJoins.trackLinkPopup = [](CWnd*, int filter, const char* page, const char* link, POINT) {
            g_HypertextJoinLog.push_back("TrackLinkPopup(" + std::to_string(filter) + "," + (page ? page : "") + "," +
                                         (link ? link : "") + ")");
        };
        g_HypertextJoins.deleteLinkPopup = [] { g_HypertextJoinLog.push_back("DeleteLinkPopup()"); };
        g_HypertextJoins.setFindCatalogue = [](int catalogue) {
            g_HypertextJoinLog.push_back("SetFindCatalogue(" + std::to_string(catalogue) + ")");
        };
        host = CHypertextWindows::Get();
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override
    {
        g_HypertextJoins.trackLinkPopup = savedJoins.track;
        g_HypertextJoins.deleteLinkPopup = savedJoins.remove;
        g_HypertextJoins.setFindCatalogue = savedJoins.catalogue;
        CHypertextWindows::Shutdown();
        NXPumpMessages(0);
        NXSetMessageBoxTestHook(nullptr);
        if (savedTmp.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", savedTmp.c_str(), 1);
        fs::remove_all(tmp);
    }
    static void UseDataFolder(const std::string& folder)
    {
        SetProgramFolder(folder.c_str(), folder.size());
        SetCDFolder(folder.c_str(), folder.size());
    }
    static std::string FileURL(const char* virtualPath) { return std::string("file://") + ResolveMediaPath(virtualPath); }
    static CWnd* Button(CTWWebBrowser* b, UINT id) { return b->GetWBWindow()->GetDlgItem(int(id)); }
    static bool Enabled(CTWWebBrowser* b, UINT id) { return Button(b, id) && Button(b, id)->IsWindowEnabled(); }
    static void Click(CTWWebBrowser* b, UINT id)
    {
        b->GetWBWindow()->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                                      reinterpret_cast<LPARAM>(Button(b, id)->GetSafeHwnd()));
    }
    static bool Shows(CTWWebBrowser* b, const char* text) { return b->GetPageText().find(text) != std::string::npos; }
    // Reports a link to the host as the library does before a page; the request's
    // cancel flag starts at 7 so that an untouched flag shows.
    LRESULT Report(CTWWebBrowser* b, const std::string& url, int32_t& cancel)
    {
        NavigateRequest r{};
        std::snprintf(r.url, sizeof r.url, "%s", url.c_str());
        r.cancel = 7;
        r.browser = b;
        const LRESULT result = host->SendMessage(UM_BROWSER_EVENT, BrowserEventBeforeNavigate, reinterpret_cast<LPARAM>(&r));
        cancel = r.cancel;
        return result;
    }

    std::string tmp, savedTmp;
    CHypertextWindows* host = nullptr;
};

TEST_F(Browsers, TheDictionaryOpensOnItsStartPageAndItsButtonsFollowTheReadingOrder)
{
    host->ShowDictionary(FileURL("Media:AstDict:Start.htm").c_str());
    CTWWebBrowser* b = host->GetBrowser(kBrowserDictionary);
    ASSERT_NE(b, nullptr);
    CString title;
    b->GetWBWindow()->GetWindowText(title);
    // The start page's own title is the window's: it is not said twice.
    EXPECT_STREQ(title, "Dictionary of Astronomy");
    EXPECT_TRUE(b->GetWBWindow()->IsWindowVisible());
    EXPECT_TRUE(Shows(b, "Absolute Magnitude"));
    for (auto [id, caption] : {std::pair<UINT, const char*>{ID_WB_FIND, "Find"}, {ID_WB_PREVIOUS, "<<"},
                               {ID_WB_NEXT, ">>"}, {ID_WB_CONTENT, "Content"}}) {
        ASSERT_NE(Button(b, id), nullptr) << id;
        CString text;
        Button(b, id)->GetWindowText(text);
        EXPECT_STREQ(text, caption);
    }
    // The start page is not in the reading order: both steps wait for a page that is.
    EXPECT_FALSE(Enabled(b, ID_WB_PREVIOUS));
    EXPECT_FALSE(Enabled(b, ID_WB_NEXT));

    ASSERT_TRUE(b->FollowLink("A/ABSOLUTE_MAGNITUDE.HTM"));
    EXPECT_TRUE(Shows(b, "10 parsecs"));
    b->GetWBWindow()->GetWindowText(title);
    EXPECT_STREQ(title, "Dictionary of Astronomy - Absolute Magnitude");
    EXPECT_TRUE(Enabled(b, ID_WB_PREVIOUS));
    EXPECT_TRUE(Enabled(b, ID_WB_NEXT));
    Click(b, ID_WB_NEXT);
    EXPECT_TRUE(Shows(b, "Absorption Line"));
    Click(b, ID_WB_PREVIOUS);
    Click(b, ID_WB_PREVIOUS);
    EXPECT_TRUE(Shows(b, "Aberration of Light"));
    EXPECT_FALSE(Enabled(b, ID_WB_PREVIOUS));   // the first page of the order
    EXPECT_EQ(host->GetHistory(kBrowserDictionary)->GetCurStackSize(), 5);

    // Back goes through the same report: the order follows the page shown.
    ASSERT_TRUE(b->GoBack());
    EXPECT_TRUE(Shows(b, "10 parsecs"));
    EXPECT_EQ(host->GetBrowserPageSequence(b)->GetCurrent(), 1);
    EXPECT_TRUE(Enabled(b, ID_WB_PREVIOUS));
}

TEST_F(Browsers, ASecondOpeningNavigatesTheOpenWindowAndAReopenedOneContinuesItsHistory)
{
    const std::string start = FileURL("Media:AstDict:Start.htm");
    host->ShowDictionary(start.c_str());
    CTWWebBrowser* first = host->GetBrowser(kBrowserDictionary);
    PageSequence* sequence = host->GetBrowserPageSequence(first);
    first->FollowLink("G/GALAXY.HTM");
    host->ShowDictionary(start.c_str());
    EXPECT_EQ(host->GetBrowser(kBrowserDictionary), first);
    EXPECT_EQ(host->GetBrowserPageSequence(first), sequence);   // not read again
    EXPECT_TRUE(Shows(first, "Dictionary of Astronomy"));
    CWBHistoryStack* history = host->GetHistory(kBrowserDictionary);
    EXPECT_EQ(history->GetCurStackSize(), 3);

    first->GetWBWindow()->SendMessage(WM_CLOSE);
    EXPECT_EQ(host->GetBrowser(kBrowserDictionary), nullptr);
    EXPECT_EQ(host->GetHistory(kBrowserDictionary), history);
    EXPECT_TRUE(g_reminders.empty());   // only the Internet Browser reminds

    host->ShowDictionary(FileURL("Media:AstDict:G:Galaxy.htm").c_str());
    CTWWebBrowser* second = host->GetBrowser(kBrowserDictionary);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetHistoryStack(), history);
    EXPECT_EQ(history->GetCurStackSize(), 4);
    ASSERT_TRUE(second->GoBack());
    EXPECT_TRUE(Shows(second, "Absolute Magnitude"));   // the start page the first window showed
}

TEST_F(Browsers, EveryBookOpensOnARealPage)
{
    struct Case {
        int kind;
        std::string url;
        const char* text;
    };
    const std::vector<Case> cases = {
        {kBrowserPhotoGallery, FileURL("Media:PHOTOGAL:START.htm"), "The planets"},
        {kBrowserTours, FileURL("MEDIA:GUIDED_TOURS:THE_ESSENTIALS.HTM"), "Astronomy Tours"},
        {kBrowserRecordBreakers, FileURL("MEDIA:RECORD_BREAKERS:CONTENT.HTM"), "The biggest planet"},
        {kBrowserHelpManual, FileURL("MEDIA:HELP_MANUAL:CONTENT.HTM"), "Help Manual"},
        {kBrowserHelpManual, FileURL("MEDIA:HELP_MANUAL:OTHER:Custom.htm"), "Customizing"},
        {kBrowserInternet, WebSiteURL(kNewsPath), "Nimbolux News"},
    };
    for (const Case& c : cases) {
        switch (c.kind) {
        case kBrowserPhotoGallery: host->ShowPhotoGallery(c.url.c_str()); break;
        case kBrowserTours: host->ShowToursBrowser(c.url.c_str()); break;
        case kBrowserRecordBreakers: host->ShowRecordBreakers(c.url.c_str()); break;
        case kBrowserHelpManual: host->ShowHelpManual(c.url.c_str()); break;
        default:
            host->BrowserURL() = c.url.c_str();
            host->ShowInternetBrowser();
            break;
        }
        CTWWebBrowser* b = host->GetBrowser(c.kind);
        ASSERT_NE(b, nullptr) << c.url;
        EXPECT_TRUE(Shows(b, c.text)) << c.url << ": " << b->GetPageText();
    }
    // Windows without a reading order have no step buttons; the Tours window no Find.
    EXPECT_EQ(Button(host->GetBrowser(kBrowserTours), ID_WB_NEXT), nullptr);
    EXPECT_EQ(Button(host->GetBrowser(kBrowserRecordBreakers), ID_WB_FIND), nullptr);
    EXPECT_NE(Button(host->GetBrowser(kBrowserPhotoGallery), ID_WB_FIND), nullptr);
    // Pictures of the gallery come from the data tree.
    CTWWebBrowser* gallery = host->GetBrowser(kBrowserPhotoGallery);
    gallery->FollowLink("PLANETS/SATURN.HTM");
    EXPECT_TRUE(Shows(gallery, "rings"));
    const std::vector<std::string> pictures = gallery->GetPictures();
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0], ResolveMediaPath("MEDIA:ObjInfo:Planets:Plnt_3_5.pic"));
    EXPECT_TRUE(Enabled(gallery, ID_WB_PREVIOUS));
    EXPECT_TRUE(Enabled(gallery, ID_WB_NEXT));
}

// A photographed object's gallery page: reached from the contents page, its text names
// the object's type, distance and the photograph's credit, its picture is the one the
// build made from the photograph, and the step buttons lead through the photographs.
// The window is compared with its golden picture.
TEST_F(Browsers, AGalleryPageShowsThePhotographWithItsCreditAndStepsToTheNext)
{
    if (!fs::exists(fs::path(NX_BUILD_DIR) / "MEDIA" / "PHOTOGAL" / "PHOTOS" / "M42.HTM"))
        GTEST_SKIP() << "the gallery's photographs have not been built";
    host->ShowPhotoGallery(FileURL("Media:PHOTOGAL:START.htm").c_str());
    CTWWebBrowser* b = host->GetBrowser(kBrowserPhotoGallery);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->FollowLink("PHOTOS/M42.HTM"));
    EXPECT_TRUE(Shows(b, "Great Orion Nebula (M42)")) << b->GetPageText();
    EXPECT_TRUE(Shows(b, "Type: Bright nebula"));
    EXPECT_TRUE(Shows(b, "Distance: 1,300 light-years"));
    EXPECT_TRUE(Shows(b, "Photograph: HG731GZ (CC BY 3.0)"));
    const std::vector<std::string> pictures = b->GetPictures();
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0], ResolveMediaPath("MEDIA:PHOTOGAL:PHOTOS:M42.pic"));
    NXPumpMessages(10);
    int w = 0, h = 0;
    CWnd* page = b->GetWBWindow()->GetDlgItem(1);  // the page's view
    ASSERT_NE(page, nullptr);
    const std::vector<DWORD> shot = NXGrabWindow(page->GetSafeHwnd(), &w, &h);
    ASSERT_GT(w, 0);
    // The photograph is in colour: the nebula's red and blue, not a grey drawing.
    int coloured = 0;
    for (DWORD c : shot) {
        const int r = int(c >> 16 & 255), g = int(c >> 8 & 255), bl = int(c & 255);
        coloured += std::max({r, g, bl}) - std::min({r, g, bl}) > 30;
    }
    EXPECT_GT(coloured, 1000) << "a colour photograph";
    const std::string golden = std::string(NX_TEST_DATA) + "/../golden/gallery_m42.png";
    const std::string actual = std::string(NX_BUILD_DIR) + "/tests/gallery_m42_actual.png";
    std::string why;
    EXPECT_TRUE(NXCompareWithGolden(shot, w, h, golden.c_str(), 24, 0.002, actual.c_str(), &why)) << why;
    // The next page is the next photographed Messier object (M 43's picture has no licence
    // the package states).
    Click(b, ID_WB_NEXT);
    EXPECT_TRUE(Shows(b, "Beehive Cluster (M44)")) << b->GetPageText();
}

// WCAG contrast ratio of two colours (1 to 21).
double Contrast(COLORREF a, COLORREF b)
{
    auto luminance = [](COLORREF c) {
        auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(GetRValue(c)) + 0.7152 * channel(GetGValue(c)) + 0.0722 * channel(GetBValue(c));
    };
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST_F(Browsers, EveryBooksLinksStandOutFromTheirPage)
{
    host->ShowPhotoGallery(FileURL("Media:PHOTOGAL:START.htm").c_str());
    CTWWebBrowser* b = host->GetBrowser(kBrowserPhotoGallery);
    ASSERT_NE(b, nullptr);
    int pages = 0, dark = 0;
    for (const char* book : {"ASTDICT", "GUIDED_TOURS", "HELP_MANUAL", "PHOTOGAL", "RECORD_BREAKERS", "WEB"}) {
        const fs::path root = fs::path(NX_BUILD_DIR) / "MEDIA" / book;
        ASSERT_TRUE(fs::is_directory(root)) << root;
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            std::string ext = e.path().extension().string();
            for (char& c : ext)
                c = char(std::tolower((unsigned char)c));
            if (!e.is_regular_file() || (ext != ".htm" && ext != ".html"))
                continue;
            ASSERT_TRUE(b->Navigate(("file://" + e.path().string()).c_str())) << e.path();
            ++pages;
            const COLORREF page = b->GetBackgroundColour();
            dark += Contrast(page, RGB(0, 0, 0)) < 2;
            for (COLORREF link : b->GetLinkColours())
                EXPECT_GE(Contrast(link, page), 4.5) << e.path() << std::hex << ": link " << link << " on " << page;
        }
    }
    EXPECT_GT(pages, 50);
    EXPECT_GT(dark, 0);  // the gallery's black pages are among them
}

TEST_F(Browsers, LinkSchemesAreHandledBeforeAPageShows)
{
    host->ShowDictionary(FileURL("Media:AstDict:A:Albedo.htm").c_str());
    host->ShowHelpManual(FileURL("MEDIA:HELP_MANUAL:CONTENT.HTM").c_str());
    CTWWebBrowser* dict = host->GetBrowser(kBrowserDictionary);
    CTWWebBrowser* manual = host->GetBrowser(kBrowserHelpManual);
    const bool before[2] = {Enabled(dict, ID_WB_PREVIOUS), Enabled(dict, ID_WB_NEXT)};
    int32_t cancel = 0;

    // center: nothing at all, not even the cancel flag or the buttons.
    EXPECT_EQ(Report(dict, "CENTER:0 4", cancel), 1);
    EXPECT_EQ(cancel, 7);
    EXPECT_EQ(Enabled(dict, ID_WB_PREVIOUS), before[0]);
    EXPECT_EQ(Enabled(dict, ID_WB_NEXT), before[1]);

    // gtour, any capitals: every %20 a blank, other escapes kept.
    EXPECT_EQ(Report(dict, "GTour:%20MEDIA:Tours:Solar.gtr;%20Solar%20%20tour%41;0;1;", cancel), 1);
    EXPECT_EQ(cancel, 1);
    EXPECT_STREQ(host->LinkArgument(), " MEDIA:Tours:Solar.gtr; Solar  tour%41;0;1;");
    // A link as long as the request holds is taken whole; one that fills it, cut short
    // where its flags were, is refused: nothing of it is taken.
    for (const size_t length : {sizeof(NavigateRequest::url) - 2, sizeof(NavigateRequest::url) - 1,
                                sizeof(NavigateRequest::url) + 40}) {
        SCOPED_TRACE(length);
        const std::string head = "gtour:MEDIA:Tours:Solar.gtr;", flags = ";1;0;";
        const std::string link = head + std::string(length - head.size() - flags.size(), 'T') + flags;
        const std::string before = (LPCSTR)host->LinkArgument();
        EXPECT_EQ(Report(dict, link, cancel), 1);
        EXPECT_EQ(cancel, 1);
        if (length < sizeof(NavigateRequest::url) - 1)
            EXPECT_EQ((LPCSTR)host->LinkArgument(), link.substr(6));
        else
            EXPECT_EQ((LPCSTR)host->LinkArgument(), before) << "a cut link was taken";
    }

    // popup: the dictionary passes its filter and the page shown, the manual neither.
    g_HypertextJoinLog.clear();
    EXPECT_EQ(Report(dict, "popup:find_all:Sirius", cancel), 1);
    EXPECT_EQ(cancel, 1);
    EXPECT_EQ(Report(manual, "Popup:find_all:Vega", cancel), 1);
    const std::string dictPage = (LPCSTR)dict->GetHistoryStack()->GetHead()->GetDocumentURL();
    const std::vector<std::string> expected = {"DeleteLinkPopup()",
                                               "TrackLinkPopup(0," + dictPage + ",find_all:Sirius)",
                                               "DeleteLinkPopup()", "TrackLinkPopup(-1,,find_all:Vega)"};
    EXPECT_EQ(g_HypertextJoinLog, expected);

    // load is always cancelled: without a document nothing runs.
    EXPECT_EQ(Report(dict, "LOAD:MEDIA:Tours:Solar.nx3", cancel), 1);
    EXPECT_EQ(cancel, 1);

    // Pages pass; a content page gives the Content button its folder's list.
    EXPECT_EQ(Report(manual, "file:///Books/Record_Breakers/CONTENT.HTM#top", cancel), 1);
    EXPECT_EQ(cancel, 0);
    EXPECT_STREQ(manual->GetHomePage(), "file:///Books/Record_Breakers/ctn.htm");
    EXPECT_EQ(Report(manual, "http://example.org/content.htm", cancel), 1);
    EXPECT_EQ(cancel, 0);
    EXPECT_STREQ(manual->GetHomePage(), "http://example.org/ctn.htm");

    // A path without a colon still moves the reading order and its buttons.
    EXPECT_EQ(Report(dict, std::string(ResolveMediaPath("MEDIA:ASTDICT:Z:ZODIACAL_LIGHT.HTM")), cancel), 1);
    EXPECT_EQ(cancel, 0);
    EXPECT_FALSE(Enabled(dict, ID_WB_NEXT));
    EXPECT_TRUE(Enabled(dict, ID_WB_PREVIOUS));
}

TEST_F(Browsers, FindPreselectsTheBooksCatalogue)
{
    host->ShowDictionary(FileURL("Media:AstDict:Start.htm").c_str());
    host->ShowPhotoGallery(FileURL("Media:PHOTOGAL:START.htm").c_str());
    g_HypertextJoinLog.clear();
    Click(host->GetBrowser(kBrowserDictionary), ID_WB_FIND);
    Click(host->GetBrowser(kBrowserPhotoGallery), ID_WB_FIND);
    const std::vector<std::string> expected = {"SetFindCatalogue(8)", "SetFindCatalogue(9)"};
    EXPECT_EQ(g_HypertextJoinLog, expected);
}

TEST_F(Browsers, ClosingTheInternetBrowserRemindsUntilTheBoxIsTicked)
{
    host->BrowserURL() = WebSiteURL(kNewsPath).c_str();
    host->ShowInternetBrowser();
    host->GetBrowser(kBrowserInternet)->GetWBWindow()->SendMessage(WM_CLOSE);
    ASSERT_EQ(g_reminders.size(), 1u);
    EXPECT_EQ(g_reminders[0], "Don't forget to disconnect from the Internet.");
    g_tickReminder = 1;
    host->ShowInternetBrowser();
    host->GetBrowser(kBrowserInternet)->GetWBWindow()->SendMessage(WM_CLOSE);
    EXPECT_EQ(g_reminders.size(), 2u);
    host->ShowInternetBrowser();
    host->GetBrowser(kBrowserInternet)->GetWBWindow()->SendMessage(WM_CLOSE);
    EXPECT_EQ(g_reminders.size(), 2u);   // ticked: not again while the program runs
}

TEST_F(Browsers, LinksShowNothingOutsideTheDataFoldersAndNothingFromTheNetwork)
{
    host->ShowRecordBreakers(FileURL("MEDIA:RECORD_BREAKERS:CONTENT.HTM").c_str());
    CTWWebBrowser* b = host->GetBrowser(kBrowserRecordBreakers);
    // A link's case need not match the file's.
    b->FollowLink("nearest_star.htm");
    EXPECT_TRUE(Shows(b, "Proxima Centauri"));
    const std::string outside = tmp + "/secret.htm";
    std::ofstream(outside) << "<HTML><BODY>secret words</BODY></HTML>";
    for (const std::string& link : {std::string("file://") + outside, std::string("../../../../../../") + outside,
                                    outside}) {
        b->FollowLink(link.c_str());
        EXPECT_FALSE(Shows(b, "secret words")) << link;
        EXPECT_TRUE(Shows(b, "Page not found")) << link;
    }
    // Nor pictures from outside them.
    const std::string picture = ResolveMediaPath("MEDIA:Home:News.pic");
    fs::copy_file(picture, tmp + "/outside.pic");
    std::ofstream(fs::path(ResolveMediaPath("MEDIA:RECORD_BREAKERS:")) / "pictest.htm")
        << "<html><body>pictures <img src=\"../Home/News.pic\"><img src=\"" << tmp << "/outside.pic\">"
        << "<img src=\"file://" << tmp << "/outside.pic\"></body></html>";
    host->ShowRecordBreakers(FileURL("MEDIA:RECORD_BREAKERS:CONTENT.HTM").c_str());
    b->FollowLink("pictest.htm");
    fs::remove(fs::path(ResolveMediaPath("MEDIA:RECORD_BREAKERS:")) / "pictest.htm");
    EXPECT_TRUE(Shows(b, "pictures"));
    EXPECT_EQ(b->GetPictures(), std::vector<std::string>{picture});
    b->FollowLink("http://example.org/news.htm");
    EXPECT_TRUE(Shows(b, "does not open pages on the Internet"));
}

TEST_F(Browsers, APageOpensNoFileOutsideTheDataFoldersWhateverItNames)
{
    // Every open of a file in the watched folder shows as an event: the toolkit must not
    // fall back to reading what the browser refused. (The system's files take the same
    // path; other programs open them too, so they are named but not watched.)
    const std::string outside = tmp + "/outside";
    fs::create_directories(outside);
    fs::copy_file(ResolveMediaPath("MEDIA:Home:News.pic"), outside + "/picture.pic");
    std::ofstream(outside + "/style.css") << "body { color: red }";
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, outside.c_str(), IN_OPEN), 0);
    const std::string up = "../../../../../../../../../../..";
    const fs::path page = fs::path(ResolveMediaPath("MEDIA:RECORD_BREAKERS:")) / "outsidetest.htm";
    std::ofstream(page) << "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"" << outside
                        << "/style.css\"></head><body>still here"
                        << "<img src=\"file:///etc/passwd\"><img src=\"" << up << "/etc/passwd\">"
                        << "<img src=\"file:///dev/zero\"><img src=\"/dev/zero\">"
                        << "<img src=\"" << outside << "/picture.pic\"><img src=\"file://" << outside
                        << "/picture.pic\"><img src=\"" << up << outside << "/picture.pic\"></body></html>";
    host->ShowRecordBreakers(FileURL("MEDIA:RECORD_BREAKERS:CONTENT.HTM").c_str());
    CTWWebBrowser* b = host->GetBrowser(kBrowserRecordBreakers);
    b->FollowLink("outsidetest.htm");
    fs::remove(page);
    NXPumpMessages(0);
    EXPECT_TRUE(Shows(b, "still here"));
    EXPECT_TRUE(b->GetPictures().empty());
    alignas(inotify_event) char events[4096];
    const ssize_t got = read(watch, events, sizeof events);
    close(watch);
    EXPECT_LE(got, 0) << "a file outside the data folders was opened";
}

// A path that leaves the data folders, plainly or in escapes ("%2e%2e/"), is refused by its
// name before anything outside is looked up: no folder out there is listed to match the
// name's case.
TEST_F(Browsers, APathLeavingTheDataFoldersIsRefusedBeforeItIsLookedUp)
{
    const std::string outside = tmp + "/Outside";
    fs::create_directories(outside);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, outside.c_str(), IN_OPEN), 0);
    std::string escapedUp;
    for (int i = 0; i < 12; ++i)
        escapedUp += "%2e%2e/";
    const fs::path page = fs::path(ResolveMediaPath("MEDIA:RECORD_BREAKERS:")) / "escapetest.htm";
    std::ofstream(page) << "<html><body>still here<img src=\"" << escapedUp << outside.substr(1)
                        << "/NoSuchPicture.pic\"></body></html>";
    host->ShowRecordBreakers(FileURL("MEDIA:RECORD_BREAKERS:CONTENT.HTM").c_str());
    CTWWebBrowser* b = host->GetBrowser(kBrowserRecordBreakers);
    b->FollowLink("escapetest.htm");
    fs::remove(page);
    EXPECT_TRUE(Shows(b, "still here"));
    for (const std::string& link : {escapedUp + outside.substr(1) + "/NoSuchPage.htm",
                                    std::string("file://") + outside + "/NoSuchPage.htm"}) {
        b->FollowLink(link.c_str());
        EXPECT_TRUE(Shows(b, "Page not found")) << link;
    }
    NXPumpMessages(0);
    alignas(inotify_event) char events[4096];
    const ssize_t got = read(watch, events, sizeof events);
    close(watch);
    EXPECT_LE(got, 0) << "a folder outside the data folders was looked in";
}

// A page larger than a page can be is said to be too large, not missing.
TEST_F(Browsers, APageTooLargeToShowIsSaidToBeSo)
{
    const fs::path page = fs::path(ResolveMediaPath("MEDIA:RECORD_BREAKERS:")) / "largetest.htm";
    {
        std::ofstream out(page, std::ios::binary);
        out << "<html><body>";
        const std::string line(1023, 'x');
        for (long i = 0; i <= kWBMaxFileBytes / 1024; ++i)
            out << line << "\n";
        out << "</body></html>";
    }
    host->ShowRecordBreakers(FileURL("MEDIA:RECORD_BREAKERS:CONTENT.HTM").c_str());
    CTWWebBrowser* b = host->GetBrowser(kBrowserRecordBreakers);
    b->FollowLink("largetest.htm");
    fs::remove(page);
    EXPECT_TRUE(Shows(b, "Page too large"));
    EXPECT_TRUE(Shows(b, "larger than 8 MB"));
    EXPECT_FALSE(Shows(b, "Page not found"));
}

TEST_F(Browsers, APageNestedTooDeeplyIsRefusedAndTheWindowGoesOn)
{
    EXPECT_EQ(WBPageNesting("<TABLE><tr><td><Table></table></TABLE><ul><li><ol><li>x</ol></ul>"), 2);
    EXPECT_EQ(WBPageNesting("<div><div><div>unclosed"), 3);
    EXPECT_EQ(WBPageNesting("a < b, <tablet> and </div> alone"), 0);
    const fs::path page = fs::path(ResolveMediaPath("MEDIA:RECORD_BREAKERS:")) / "deeptest.htm";
    std::string html = "<html><body>";
    for (int i = 0; i < 20000; ++i)
        html += "<table><tr><td>";
    std::ofstream(page) << html << "deep</body></html>";
    host->ShowRecordBreakers(FileURL("MEDIA:RECORD_BREAKERS:CONTENT.HTM").c_str());
    CTWWebBrowser* b = host->GetBrowser(kBrowserRecordBreakers);
    b->FollowLink("deeptest.htm");
    fs::remove(page);
    EXPECT_TRUE(Shows(b, "nested too deeply")) << b->GetPageText().substr(0, 200);
    host->ShowRecordBreakers(FileURL("MEDIA:RECORD_BREAKERS:CONTENT.HTM").c_str());
    b->FollowLink("nearest_star.htm");
    EXPECT_TRUE(Shows(b, "Proxima Centauri"));
}

// ---- The joined page of a script link --------------------------------------------

class ScriptPage : public Browsers {
protected:
    void SetUp() override
    {
        Browsers::SetUp();
        data = tmp + "/prog/";
        UseDataFolder(data);
        savedRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
        fs::create_directories(tmp + "/run");
        fs::permissions(tmp + "/run", fs::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", (tmp + "/run").c_str(), 1);
    }
    void TearDown() override
    {
        if (savedRuntime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
        Browsers::TearDown();
    }
    void WriteData(const std::string& name, const std::string& text)
    {
        const fs::path p = fs::path(data) / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    std::string data, savedRuntime;
};

TEST_F(ScriptPage, JoinsTheFirstPageAndTheTablesOfTheOthersUnderOneHead)
{
    WriteData("MEDIA/GAL/P1.HTM", "<html><head><title>one</title></HEAD>\n<body><p>first</p></Body>\n</html>\n");
    WriteData("MEDIA/GAL/P2.HTM", "<html><body><p>no table here</p></body></html>\n");
    WriteData("MEDIA/GAL/P3.HTM", "<html><body><p>skip</p><table><tr><td>third</td></tr></table></BODY>END3\n");
    WriteData("MEDIA/GAL/P4.HTM", "<html><body><p>no table either</p></BODY>\nEND4\n");
    WriteData("MEDIA/GAL/LIST.TXT", "MEDIA\\GAL\\\nP1.HTM\nP2.HTM\nP3.HTM\nP4.HTM\n");
    // A name another user could have taken first is not used: the page gets a name of its
    // own in the user's private runtime folder, readable by the user alone.
    fs::create_directories(tmp + "/tmp.htm");
    host->BuildScriptPage("MEDIA\\GAL\\LIST.TXT");
    const std::string joined = host->JoinedPagePath();
    EXPECT_EQ(fs::path(joined).parent_path(), fs::path(tmp + "/run/nimbolux")) << joined;
    EXPECT_EQ(fs::status(joined).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_STREQ(host->BrowserURL(), joined.c_str());
    EXPECT_TRUE(g_boxes.empty());
    const std::string expected = "<HTML>\n<HEAD>\n<TITLE>VAVU_RIRIDIR</TITLE>\n<BASE HREF=\"file:" + data +
                                 "MEDIA/GAL/\">\n</HEAD>\n<body><p>first</p><table><tr><td>third</td></tr></table>"
                                 "</BODY>\nEND4\n";
    EXPECT_EQ(ReadAll(joined), expected);
    // A new join replaces the page; the last one goes with the windows.
    host->BuildScriptPage("MEDIA\\GAL\\LIST.TXT");
    EXPECT_FALSE(fs::exists(joined));
    const std::string second = host->JoinedPagePath();
    EXPECT_NE(second, joined);
    EXPECT_EQ(ReadAll(second), expected);
    CHypertextWindows::Shutdown();
    NXPumpMessages(0);
    EXPECT_FALSE(fs::exists(second));
}

TEST_F(ScriptPage, AMissingPageEndsTheJoinAndAMissingListWritesNothing)
{
    WriteData("MEDIA/GAL/P1.HTM", "<html><head></head><body>first</body>TAIL1</html>");
    WriteData("MEDIA/GAL/LIST.TXT", "MEDIA\\GAL\\\nP1.HTM\nGONE.HTM\nP1.HTM\n");
    host->BuildScriptPage("MEDIA:GAL:LIST.TXT");
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Can't open file");
    const std::string joined = host->JoinedPagePath();
    const std::string text = ReadAll(joined);
    EXPECT_EQ(text.rfind("<HTML>\n<HEAD>\n", 0), 0u) << text;
    const std::string tail = "</head><body>first</body>TAIL1</html>";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;

    fs::remove(joined);
    host->BrowserURL() = "previous";
    host->BuildScriptPage("MEDIA:GAL:NOLIST.TXT");
    EXPECT_FALSE(fs::exists(joined));
    EXPECT_STREQ(host->BrowserURL(), "previous");
    // A list that climbs out of the data folders is not read.
    WriteData("LIST.TXT", "MEDIA\\GAL\\\nP1.HTM\n");
    host->BuildScriptPage("MEDIA:..:..:prog:LIST.TXT");
    EXPECT_FALSE(fs::exists(joined));
}

TEST_F(ScriptPage, AScriptLinkShowsTheJoinedPageInThePhotoGallery)
{
    WriteData("MEDIA/GAL/P1.HTM", "<html><head></head><body><a href=\"P2.HTM\">next</a> first</body></html>");
    WriteData("MEDIA/GAL/P2.HTM", "<html><body><table><tr><td>second</td></tr></table></body></html>");
    WriteData("MEDIA/GAL/LIST.TXT", "MEDIA\\GAL\\\nP1.HTM\nP2.HTM\n");
    WriteData("MEDIA/PHOTOGAL/START.htm", "<html><body><a href=\"script:MEDIA\\GAL\\LIST.TXT\">all</a></body></html>");
    host->ShowPhotoGallery((data + "MEDIA/PHOTOGAL/START.htm").c_str());
    CTWWebBrowser* gallery = host->GetBrowser(kBrowserPhotoGallery);
    EXPECT_FALSE(gallery->FollowLink("script:MEDIA\\GAL\\LIST.TXT"));   // cancelled: the page stays
    EXPECT_TRUE(Shows(gallery, "all"));
    NXPumpMessages(20);
    EXPECT_TRUE(Shows(gallery, "first"));
    EXPECT_TRUE(Shows(gallery, "second"));
    // Links of the joined page are taken from the pages' folder.
    gallery->FollowLink("P2.HTM");
    EXPECT_TRUE(Shows(gallery, "second"));
    EXPECT_FALSE(Shows(gallery, "first"));
    // The joined page is the only file outside the data folders that opens: a page beside
    // it stays closed.
    const std::string outside = (fs::path(host->JoinedPagePath()).parent_path() / "secret.htm").string();
    std::ofstream(outside) << "<HTML><BODY>secret words</BODY></HTML>";
    for (const std::string& link : {"file://" + outside, outside}) {
        gallery->FollowLink(link.c_str());
        EXPECT_FALSE(Shows(gallery, "secret words")) << link;
    }
    fs::remove(outside);
}

}  // namespace

// Every link and picture of every book page the build wrote leads somewhere: a page
// link shows a page of the data tree, a scheme link names a file the program has (a
// tour, a settings file, a gallery script whose pages are all there, a Find index), and
// every picture loads.
TEST_F(Browsers, EveryLinkOfEveryBookLeadsToAPageOrAFile)
{
    host->ShowDictionary(FileURL("Media:AstDict:Start.htm").c_str());
    CTWWebBrowser* b = host->GetBrowser(kBrowserDictionary);
    ASSERT_NE(b, nullptr);
    auto lower = [](std::string s) {
        for (char& c : s)
            c = char(std::tolower((unsigned char)c));
        return s;
    };
    auto isFile = [](const std::string& path) { return !path.empty() && fs::is_regular_file(path); };
    auto media = [&](const std::string& virtualPath) {
        return IsContainedVirtualPath(virtualPath.c_str()) && isFile(ResolveMediaPath(virtualPath.c_str()));
    };
    const std::regex picture("<IMG\\b[^>]*\\bSRC\\s*=\\s*\"([^\"]+)\"", std::regex::icase);
    int pages = 0, links = 0;
    std::set<std::string> followed;
    for (const char* book :
         {"ASTDICT", "GUIDED_TOURS", "GTOURS", "HELP_MANUAL", "PHOTOGAL", "RECORD_BREAKERS", "WEB"}) {
        const fs::path root = fs::path(NX_BUILD_DIR) / "MEDIA" / book;
        ASSERT_TRUE(fs::is_directory(root)) << root;
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            const std::string ext = lower(e.path().extension().string());
            if (!e.is_regular_file() || (ext != ".htm" && ext != ".html"))
                continue;
            const std::string page = e.path().string();
            ASSERT_TRUE(b->Navigate(("file://" + page).c_str())) << page;
            ++pages;
            const std::string html = ReadAll(page);
            std::set<std::string> sources;
            for (std::sregex_iterator m(html.begin(), html.end(), picture), end; m != end; ++m)
                sources.insert((*m)[1]);
            const std::vector<std::string> shown = b->GetPictures();
            EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), sources.size())
                << page << ": a picture does not load";
            for (const std::string& link : b->GetLinks()) {
                ++links;
                if (link[0] == '#')
                    continue;
                const size_t colon = link.find(':');
                const std::string scheme = colon != std::string::npos && colon >= 2 ? lower(link.substr(0, colon)) : "";
                const std::string argument = ReplaceAll(link.substr(colon + 1), "%20", " ");
                if (scheme == "gtour") {
                    EXPECT_TRUE(media(argument.substr(0, argument.find(';')))) << page << ": " << link;
                } else if (scheme == "load") {
                    EXPECT_TRUE(media(argument)) << page << ": " << link;
                } else if (scheme == "script") {
                    g_boxes.clear();
                    int32_t cancel = 0;
                    Report(b, link, cancel);
                    EXPECT_TRUE(media(argument)) << page << ": " << link;
                    EXPECT_TRUE(g_boxes.empty()) << page << ": " << link << " names a page that is not there";
                } else if (scheme == "popup") {
                    const std::string index = argument.substr(0, argument.find(':'));
                    EXPECT_TRUE(isFile(std::string(NX_BUILD_DIR) + "/INDEX/" + index + ".kwd")) << page << ": " << link;
                } else if (scheme == "http" || scheme == "https" || scheme == "center") {
                    // The Internet browser's addresses, and the sky's centring: nothing to find here.
                } else if (scheme.empty() || scheme == "file") {
                    // Followed as a click follows it, from the page that holds it; each target once.
                    const std::string key = e.path().parent_path().string() + "|" + link;
                    if (!followed.insert(key).second)
                        continue;
                    ASSERT_TRUE(b->FollowLink(link.c_str()));
                    EXPECT_TRUE(isFile(WBFileOfURL(b->GetCurrentURL()))) << page << ": " << link << " leads nowhere";
                    ASSERT_TRUE(b->Navigate(("file://" + page).c_str()));
                } else {
                    ADD_FAILURE() << page << ": " << link << " has a scheme no window handles";
                }
            }
        }
    }
    EXPECT_GT(pages, 400);
    EXPECT_GT(links, 2000);
}
