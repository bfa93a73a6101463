// Pages that would hold the program in the toolkit's layout: words with no place to break
// a line, and pages, lists, rows of pictures and tables larger than it lays out in good
// time. And what a page's fields put in a tool tip.
#include "platform/gui_internal.h"
#include "tests/support/test_folder.h"
#include "webbrowser/wbnx.h"
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char16_t kZeroWidthSpace = 0x200B;

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// The longest stretch of a paragraph's text between two places where the toolkit may
// break a line.
int LongestUnbroken(const QString& text)
{
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    qsizetype last = 0, longest = 0;
    for (qsizetype at = lines.toNextBoundary(); at != -1; at = lines.toNextBoundary()) {
        longest = std::max(longest, at - last);
        last = at;
    }
    return int(std::max(longest, text.size() - last));
}

int LongestUnbroken(const QTextDocument& doc)
{
    int longest = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        longest = std::max(longest, LongestUnbroken(b.text()));
    return longest;
}

// Every character of the document but the zero-width spaces, with what it belongs to: so
// that two documents compare equal when only breaks were added.
using Sign = std::tuple<char16_t, QString, QString, int, bool, QString>;
std::vector<Sign> Signature(const QTextDocument& doc)
{
    std::vector<Sign> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat c = f.charFormat();
            const QString image = c.isImageFormat() ? c.toImageFormat().name() : QString();
            for (QChar ch : f.text())
                if (ch.unicode() != kZeroWidthSpace)
                    out.emplace_back(ch.unicode(), c.anchorHref(), c.toolTip(), c.fontWeight(), c.fontItalic(), image);
        }
        out.emplace_back(u'\n', QString(), QString(), 0, false, QString());
    }
    return out;
}

TEST(PageLayout, LongRunsGetPlacesToBreakAndNothingElseChanges)
{
    NXEnsureApplication();
    const std::string x20(20, 'x');
    struct Case {
        const char* what;
        std::string html;
        int longest;
        int breaks;
    };
    const Case cases[] = {
        {"short words", "<p>Short words stay as they are.</p>", 8, 0},
        {"words as long as allowed", "<p>abcdefgh ijklmnop</p>", 8, 0},
        {"a long word and a space", "<p>" + std::string(16, 'x') + " x</p>", 8, 1},
        {"a long word", "<p>" + x20 + "</p>", 8, 2},
        {"a word through inline tags", "<p>abc<b>defgh</b>ijk<i>lmnop</i>q rest</p>", 8, 2},
        {"entities are the characters they stand for", "<p>" + Repeat("&amp;", 20) + "</p>", 8, 2},
        {"a link's address and tip are not text",
         "<p><a href=\"" + std::string(40, 'h') + "\" title=\"" + std::string(40, 't') + "\">" + x20 + "</a></p>",
         8, 2},
        {"a picture's name is not text", "<p><img src=\"" + std::string(40, 'p') + ".png\">" + x20 + "</p>", 8, 2},
        {"places the toolkit breaks at already", "<p>ab-ab-ab-ab-ab-ab-ab-ab-ab/ab/ab/ab</p>", 8, 0},
        {"non-breaking spaces", "<p>" + Repeat("&nbsp;", 10) + "</p>", 4, 2},
        {"preformatted text, which is not wrapped", "<pre>" + x20 + "</pre>", 8, 0},
        {"a letter of two code units stays whole", "<p>" + Repeat("&#x1D400;", 10) + "</p>", 7, 2},
        {"accents stay on their letters", "<p>" + Repeat("e&#x301;", 10) + "</p>", 7, 2},
        {"paragraphs apart", "<p>" + std::string(8, 'a') + "</p><p>" + std::string(8, 'b') + "</p>", 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTextDocument before, after;
        before.setHtml(QString::fromLatin1(c.html.c_str()));
        after.setHtml(QString::fromLatin1(c.html.c_str()));
        EXPECT_EQ(WBBreakLongRuns(&after, c.longest), c.breaks);
        EXPECT_EQ(after.toPlainText().count(QChar(kZeroWidthSpace)), c.breaks);
        EXPECT_TRUE(Signature(before) == Signature(after)) << after.toPlainText().toStdString();
        const bool wrapped = c.html.rfind("<pre>", 0) != 0;
        // Between two places to break: the run, the break itself, and what a break waits
        // for to keep a character whole.
        if (wrapped) {
            EXPECT_LE(LongestUnbroken(after), c.longest + 2) << after.toPlainText().toStdString();
        }
        // A break never falls inside a character.
        const QString text = after.toPlainText();
        for (qsizetype i = 1; i < text.size(); ++i)
            if (text[i - 1].unicode() == kZeroWidthSpace) {
                EXPECT_FALSE(text[i].isLowSurrogate()) << i;
                EXPECT_FALSE(text[i].isMark()) << i;
            }
    }
}

TEST(PageLayout, APageIsLaidOutUpToTheFirstLimitItPasses)
{
    struct Case {
        const char* what;
        std::string html;
        size_t laidOut;   // npos: the whole page
    };
    const size_t whole = std::string::npos;
    const Case cases[] = {
        {"a page within the limits", "<html><body><p>Text <b>and</b> tags.</p></body></html>", whole},
        {"elements", Repeat("<p>x</p>", 9000), size_t(kWBMaxLaidOutElements) * 8},
        {"elements without a name", Repeat("<>x", 5000), size_t(kWBMaxLaidOutElements) * 3},
        {"closing tags, declarations and comments are no elements", Repeat("</p><!x><!-- x -->", 9000), whole},
        {"pictures", Repeat("<img src=a.png>", 1100), size_t(kWBMaxLaidOutPictures) * 15},
        {"pictures, however written", Repeat("< IMG\tsrc=a.png>", 1100), size_t(kWBMaxLaidOutPictures) * 16},
        {"list items", "<ul>" + Repeat("<li>a", 2100), 4 + size_t(kWBMaxLaidOutListItems) * 5},
        {"list items, however written", "<ol>" + Repeat("<LI\n>a", 2100), 4 + size_t(kWBMaxLaidOutListItems) * 6},
        {"links are not list items", Repeat("<link>", 2100), whole},
        {"text", "<p>" + std::string(kWBMaxLaidOutText + 10, 'x'), 3 + kWBMaxLaidOutText},
        {"the text of comments and tags is not laid out",
         "<!--" + std::string(kWBMaxLaidOutText + 10, 'x') + "--><a title=\"" + std::string(kWBMaxLaidOutText, 'x') +
             "\">x</a>",
         whole},
        {"an unclosed comment", "<!--" + std::string(kWBMaxLaidOutText + 10, 'x'), whole},
        {"text in two tables, one in the other, counts four times",
         "<table><tr><td><TABLE><tr><td>" + std::string(kWBMaxLaidOutText / 4 + 10, 'x'), 30 + kWBMaxLaidOutText / 4},
        {"text after a table counts once", "<table><tr><td>x< /table>" + std::string(kWBMaxLaidOutText - 2, 'y'),
         whole},
        // A table is laid out as rows times columns cells, each counted twice (it is in a table).
        {"cells of a wide table", "<table><tr>" + Repeat("<td>x", 100) + Repeat("<tr><td>x", 100), 511 + 9 * 9},
        {"a cell's column span", "<table><tr><td colspan=\"5000\">x</td></tr></table>", 11},
        {"column spans, however written", "<table><tr><TD COLSPAN = 600>x<tr><td>x<tr><td>x", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WBLaidOutLength(c.html), c.laidOut == whole ? c.html.size() : c.laidOut);
    }
    // Tables in tables: each one doubles what it holds, so that a page of twenty tables,
    // one in another, is cut before the twelfth.
    const size_t nested = WBLaidOutLength(Repeat("<table><tr><td>", 20) + "x");
    EXPECT_GT(nested, 8u * 15);
    EXPECT_LT(nested, 11u * 15);
}

// The limits are far above what the books have: every page the build wrote is laid out
// whole.
TEST(PageLayout, EveryBookPageIsLaidOutWhole)
{
    int pages = 0;
    for (const auto& entry : fs::recursive_directory_iterator(std::string(NX_BUILD_DIR) + "/MEDIA")) {
        std::string ext = entry.path().extension().string();
        for (char& c : ext)
            c = char(std::tolower((unsigned char)c));
        if (!entry.is_regular_file() || (ext != ".htm" && ext != ".html"))
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(WBLaidOutLength(page), page.size()) << entry.path();
        ++pages;
    }
    EXPECT_GT(pages, 100);
}

// ---- Pages in a browser window ----------------------------------------------------

std::string g_folder;
bool InFolder(const char* path) { return std::string(path).rfind(g_folder, 0) == 0; }

class PageInBrowser : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_folder = MakeTestFolder("nx_page_layout_");
        ASSERT_FALSE(g_folder.empty());
        g_folder += '/';
        savedFilter = WBGetPathFilter();
        WBSetPathFilter(InFolder);
        browser = new CTWWebBrowser;
        ASSERT_TRUE(browser->Create(CRect(10, 40, 640, 428), nullptr, ID_BROWSER_WINDOW, "Pages", 1));
    }
    void TearDown() override
    {
        if (browser)
            browser->Destroy();   // the library deletes the object
        NXPumpMessages(0);
        WBSetPathFilter(savedFilter);
        fs::remove_all(g_folder);
    }
    void Show(const std::string& name, const std::string& html)
    {
        std::ofstream(g_folder + name, std::ios::binary) << html;
        ASSERT_TRUE(browser->Navigate(("file://" + g_folder + name).c_str()));
    }
    QTextBrowser* View() const
    {
        CWnd* view = browser->GetWBWindow()->GetDlgItem(1);
        NXWindowHandle* w = view ? NXWin(view->GetSafeHwnd()) : nullptr;
        return w ? qobject_cast<QTextBrowser*>(w->widget) : nullptr;
    }
    WBPathFilter savedFilter = nullptr;
    CTWWebBrowser* browser = nullptr;
};

// One word of 300,000 letters held the program for most of a minute: the page now shows
// with places to break its lines, and the word is all there.
TEST_F(PageInBrowser, AVeryLongWordIsLaidOutWithPlacesToBreak)
{
    const std::string word(300000, 'w');
    Show("word.htm", "<html><head><title>One word</title></head><body><p>Before " + word + " after</p></body></html>");
    ASSERT_NE(View(), nullptr);
    EXPECT_LE(LongestUnbroken(*View()->document()), kWBMaxUnbrokenRun + 1);
    EXPECT_NE(browser->GetPageText().find("Before " + word + " after"), std::string::npos);
    EXPECT_GT(View()->document()->size().height(), 100.0);   // laid out, many lines high
    CString title;
    browser->GetWBWindow()->GetWindowText(title);
    EXPECT_STREQ(title, "Pages - One word");
}

// A list of 5,000 items is cut where the limit is, and says so.
TEST_F(PageInBrowser, AListTooLongToLayOutIsCutAndSaysSo)
{
    std::string html = "<html><body><ul>";
    for (int i = 0; i < 5000; ++i)
        html += "<li>item " + std::to_string(i);
    Show("list.htm", html + "</ul><p>The end.</p></body></html>");
    ASSERT_NE(View(), nullptr);
    const std::string text = browser->GetPageText();
    EXPECT_NE(text.find("item " + std::to_string(kWBMaxLaidOutListItems - 1)), std::string::npos);
    EXPECT_EQ(text.find("item " + std::to_string(kWBMaxLaidOutListItems)), std::string::npos);
    EXPECT_EQ(text.find("The end."), std::string::npos);
    EXPECT_NE(text.find("The rest of this page is not shown"), std::string::npos) << text.substr(text.size() > 200 ? text.size() - 200 : 0);
    EXPECT_LE(View()->document()->blockCount(), kWBMaxLaidOutListItems + 4);
}

// What a label shows of a tip: the tool tip takes a text that looks like markup as markup.
QString TipAsShown(const QString& tip)
{
    QTextDocument shown;
    if (Qt::mightBeRichText(tip))
        shown.setHtml(tip);
    else
        shown.setPlainText(tip);
    return shown.toPlainText();
}

// A link's or picture's TITLE becomes its tool tip: markup in it is shown as typed (so
// that a picture it names is never read), and a very long one is cut.
TEST_F(PageInBrowser, TipsFromThePageShowTheirTextAsTyped)
{
    const std::string longTitle(100000, 't');
    Show("tips.htm", "<html><body><p><a href=\"a.htm\" title=\"&lt;img src=&quot;/pic.png&quot;&gt; &amp; more\">"
                     "link</a> <img src=\"none.png\" title=\"&lt;b&gt;bold&lt;/b&gt;\"> <a href=\"b.htm\" title=\"" +
                         longTitle + "\">long</a></p></body></html>");
    ASSERT_NE(View(), nullptr);
    std::vector<QString> tips;
    for (QTextBlock b = View()->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (!it.fragment().charFormat().toolTip().isEmpty())
                tips.push_back(it.fragment().charFormat().toolTip());
    ASSERT_EQ(tips.size(), 3u);
    EXPECT_EQ(TipAsShown(tips[0]).toStdString(), "<img src=\"/pic.png\"> & more");
    EXPECT_EQ(TipAsShown(tips[1]).toStdString(), "<b>bold</b>");
    const QString shownLong = TipAsShown(tips[2]);
    EXPECT_TRUE(shownLong.startsWith(QString(200, 't')));
    EXPECT_LE(shownLong.size(), 1100);
}

}  // namespace
