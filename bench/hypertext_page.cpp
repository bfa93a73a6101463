// Hypertext pages shown in a browser window, from reading the file to the page laid out,
// for pages built to be slow to lay out: one very long word, pages up to the largest read,
// long lists, rows of pictures, long and wide tables, tables in tables, unclosed tags
// (target: under a second each).
#include "platform/afx.h"
#include "webbrowser/wbnx.h"
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The constructor of this global runs before main, so the platform is chosen before a benchmark
// can open a window. The last argument 0 keeps a QT_QPA_PLATFORM already set by the caller.
struct Offscreen {
    Offscreen() { setenv("QT_QPA_PLATFORM", "offscreen", 0); }
} g_offscreen;

std::string Repeat(const std::string& s, size_t n)
{
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

// Just under the largest page the library reads.
constexpr size_t kNearlyLargest = size_t(kWBMaxFileBytes) - 4096;

// The pages, in a folder of the benchmark's own that goes at the end.
class Pages {
public:
    Pages()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "nx_bench_pages_XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's own writable buffer. If it
        // fails, m_folder stays empty and the destructor has nothing to remove.
        if (::mkdtemp(pattern.data()))
            m_folder = pattern + "/";
    }
    ~Pages()
    {
        // With an error code the removal reports failure without throwing; an exception leaving a
        // destructor would end the program.
        std::error_code ec;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ec);
    }
    std::string Write(const std::string& name, const std::string& body)
    {
        const std::string path = m_folder + name;
        // The stream is a temporary, closed at the end of this statement, so the page is
        // completely written before its address is returned.
        std::ofstream(path, std::ios::binary) << "<html><head><title>" << name << "</title></head><body>" << body
                                              << "</body></html>";
        return "file://" + path;
    }

private:
    std::string m_folder;
};

// Times going from a small start page to the given page. The files are written once, before the
// loop, and the return to the start page is left out of the time, so each pass measures a fresh
// arrival.
void ShowPage(benchmark::State& state, const std::string& name, const std::string& body)
{
    // Lives until the function returns, after the window is destroyed, so the files are there for
    // the whole run; the early return removes them too.
    Pages pages;
    const std::string url = pages.Write(name, body);
    const std::string start = pages.Write("start.htm", "<p>Start</p>");
    auto* browser = new CTWWebBrowser;
    if (!browser->Create(CRect(10, 40, 640, 428), nullptr, ID_BROWSER_WINDOW, "Pages", 1)) {
        state.SkipWithError("no browser window");
        delete browser;
        return;
    }
    browser->Navigate(start.c_str());   // the window is shown, as it is when a link is followed
    NXPumpMessages(0);
    for (auto _ : state) {
        browser->Navigate(url.c_str());
        // Inside the timing on purpose: work that the navigation leaves to the message queue
        // counts as part of showing the page.
        NXPumpMessages(0);
        state.PauseTiming();
        browser->Navigate(start.c_str());
        NXPumpMessages(0);
        state.ResumeTiming();
    }
    browser->Destroy();
    NXPumpMessages(0);
}

void BM_LongWord(benchmark::State& state) { ShowPage(state, "word.htm", "<p>" + std::string(300000, 'w') + "</p>"); }
// The fixed count keeps the library from repeating a slow page until its timing settles.
BENCHMARK(BM_LongWord)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LongWordOfEntities(benchmark::State& state)
{
    // Six bytes of source for each character: 1.8 million bytes give a word of 300000 no-break
    // spaces, with no place to break the line.
    ShowPage(state, "nbsp.htm", "<p>" + Repeat("&nbsp;", 300000) + "</p>");
}
BENCHMARK(BM_LongWordOfEntities)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LargestPageOfWords(benchmark::State& state)
{
    // The phrase is 27 bytes long and the division rounds down, so the text never exceeds
    // kNearlyLargest; the 4096 bytes held back leave room for the head, title and closing tags.
    // Change the divisor together with the phrase.
    ShowPage(state, "words.htm", Repeat("lorem ipsum dolor sit amet ", kNearlyLargest / 27));
}
BENCHMARK(BM_LargestPageOfWords)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LargestPageOfLongLines(benchmark::State& state)
{
    ShowPage(state, "lines.htm", Repeat(std::string(1023, 'x') + "\n", kNearlyLargest / 1024));
}
BENCHMARK(BM_LargestPageOfLongLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LargestPageOfParagraphs(benchmark::State& state)
{
    ShowPage(state, "paragraphs.htm", Repeat("<p>x</p>", kNearlyLargest / 8));
}
BENCHMARK(BM_LargestPageOfParagraphs)->Unit(benchmark::kMillisecond)->Iterations(3);

// The items have no end tags, which HTML allows: the next item ends the one before.
void BM_LongList(benchmark::State& state) { ShowPage(state, "list.htm", "<ul>" + Repeat("<li>a", 50000) + "</ul>"); }
BENCHMARK(BM_LongList)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RowOfPictures(benchmark::State& state)
{
    // No none.png is written beside the page; the width and height in the tag give each picture
    // its size.
    ShowPage(state, "pictures.htm", "<p>" + Repeat("<img src=\"none.png\" width=4 height=4>", 20000) + "</p>");
}
BENCHMARK(BM_RowOfPictures)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LongTable(benchmark::State& state)
{
    ShowPage(state, "table.htm", "<table>" + Repeat("<tr><td>a</td><td>b</td></tr>", 100000) + "</table>");
}
BENCHMARK(BM_LongTable)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TablesInTables(benchmark::State& state)
{
    // None of the 60 tables is closed, so the 270000 bytes of text fall in the innermost cell.
    ShowPage(state, "tables.htm", Repeat("<table><tr><td>", 60) + Repeat("lorem ipsum dolor sit amet ", 10000));
}
BENCHMARK(BM_TablesInTables)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LargestPageInATable(benchmark::State& state)
{
    ShowPage(state, "intable.htm",
             "<table><tr><td>" + Repeat("lorem ipsum dolor sit amet ", kNearlyLargest / 27) + "</td></tr></table>");
}
BENCHMARK(BM_LargestPageInATable)->Unit(benchmark::kMillisecond)->Iterations(3);

// By HTML's nesting each span lies inside the one before it, a million levels deep in 7 million
// bytes.
void BM_UnclosedSpans(benchmark::State& state) { ShowPage(state, "spans.htm", Repeat("<span>x", 1000000)); }
BENCHMARK(BM_UnclosedSpans)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WideTable(benchmark::State& state)
{
    // Only 5300 cells are written, but the first row sets 4000 columns for 1301 rows: a full grid
    // would have over 5.2 million places.
    ShowPage(state, "wide.htm",
             "<table><tr>" + Repeat("<td>x</td>", 4000) + "</tr>" + Repeat("<tr><td>x</td></tr>", 1300) + "</table>");
}
BENCHMARK(BM_WideTable)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SpannedColumns(benchmark::State& state)
{
    // Each table has one cell claiming 100000 columns, 10 million over the page, so work done per
    // column shows up here. The file name is also used by BM_UnclosedSpans, but each ShowPage call
    // has its own folder.
    ShowPage(state, "spans.htm", Repeat("<table><tr><td colspan=100000>x</td></tr></table>", 100));
}
BENCHMARK(BM_SpannedColumns)->Unit(benchmark::kMillisecond)->Iterations(3);

// Close to every limit at once: a long text, a long list, a row of pictures, a table.
void BM_NearEveryLimit(benchmark::State& state)
{
    ShowPage(state, "everything.htm",
             "<p>" + Repeat("lorem ipsum dolor sit amet ", 400000 / 27) + "</p><ul>" + Repeat("<li>a", 1500) +
                 "</ul><p>" + Repeat("<img src=\"none.png\" width=4 height=4>", 900) + "</p><table>" +
                 Repeat("<tr>" + Repeat("<td>x</td>", 20) + "</tr>", 40) + "</table>");
}
BENCHMARK(BM_NearEveryLimit)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LongTips(benchmark::State& state)
{
    // About 5 million bytes sit in the title attributes, while the visible text is 50 single
    // letters and the spaces between them.
    ShowPage(state, "tips.htm", Repeat("<a href=\"x.htm\" title=\"" + std::string(100000, 't') + "\">x</a> ", 50));
}
BENCHMARK(BM_LongTips)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
