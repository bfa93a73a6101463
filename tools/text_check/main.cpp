// nx_check_texts <resource bundle> <data tree>: the build's check of every text the program
// shows (tools/lib/text_check.h): the resources of res/ as the bundle of the same files
// holds them, and from the data tree the tooltip table (MEDIA/ToolTips.txt), the names of
// the Find dialog's keyword indexes (INDEX/*.kwd) and of the comet and asteroid name
// indexes (INDEX/FCOMNAM.IDX, INDEX/fastrds.idx), the text tables under CATALOGS and MEDIA
// (.txt, .ctl), and the pages of the books (every .htm under MEDIA). Prints each fault with its place and ends with status 1 when there is one,
// so that the build stops.
#include "filters/kwindex.h"
#include "tools/lib/text_check.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool ReadText(const fs::path& path, std::string& out)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return false;
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The files under a folder whose extension is ext (compared without case), sorted.
std::vector<fs::path> FilesOf(const fs::path& folder, const std::string& ext, bool recursive)
{
    std::vector<fs::path> out;
    std::error_code ec;
    auto take = [&](const fs::directory_entry& e) {
        if (e.is_regular_file(ec) && Lower(e.path().extension().string()) == ext)
            out.push_back(e.path());
    };
    if (recursive) {
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            take(*it);
    } else {
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            take(*it);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: nx_check_texts <resource bundle> <data tree>\n");
        return 2;
    }
    const fs::path tree = argv[2];
    std::vector<ShownText> texts;
    int problems = 0;
    auto problem = [&](const std::string& what) {
        std::fprintf(stderr, "nx_check_texts: %s\n", what.c_str());
        ++problems;
    };

    std::string why;
    if (!BundleTexts(argv[1], texts, &why))
        problem(why);
    for (ShownText& t : texts)
        t.where = "res/ " + t.where;

    // The tooltip table: one text a line, '#' starting a comment line.
    const fs::path tips = tree / "MEDIA" / "ToolTips.txt";
    std::string table;
    if (!ReadText(tips, table)) {
        problem(tips.string() + ": cannot be read");
    } else {
        size_t pos = 0;
        for (int line = 1; pos < table.size(); ++line) {
            size_t end = table.find('\n', pos);
            if (end == std::string::npos)
                end = table.size();
            if (table[pos] != '#')
                texts.push_back({tips.string() + ":" + std::to_string(line), table.substr(pos, end - pos)});
            pos = end + 1;
        }
    }

    // The keyword indexes' names.
    const std::vector<fs::path> indexes = FilesOf(tree / "INDEX", ".kwd", false);
    if (indexes.empty())
        problem((tree / "INDEX").string() + ": no keyword index");
    for (const fs::path& path : indexes) {
        KeywordIndex index;
        if (!index.Open(path.c_str(), UsesNaturalOrder(path.stem().c_str()))) {
            problem(path.string() + ": does not open");
            continue;
        }
        const int32_t count = index.GetCount();
        for (int32_t i = 0; i < count; ++i) {
            char name[kKeywordNameMax + 2] = {};
            index.GetText(name, int32_t(sizeof name), i);
            texts.push_back({path.string() + " name " + std::to_string(i), name});
        }
    }

    // The name indexes of the comets (INDEX/FCOMNAM.IDX, 52-byte records, the name in the
    // first 48) and of the named asteroids (INDEX/fastrds.idx, 20-byte records, the name in
    // the last 18).
    const struct {
        const char* file;
        size_t record, offset, length;
    } nameIndexes[] = {{"FCOMNAM.IDX", 52, 0, 48}, {"fastrds.idx", 20, 2, 18}};
    for (const auto& n : nameIndexes) {
        const fs::path path = tree / "INDEX" / n.file;
        std::string bytes;
        if (!ReadText(path, bytes) || bytes.size() % n.record) {
            problem(path.string() + ": cannot be read, or not whole records of " + std::to_string(n.record) + " bytes");
            continue;
        }
        for (size_t r = 0; r < bytes.size() / n.record; ++r) {
            const std::string field = bytes.substr(r * n.record + n.offset, n.length);
            texts.push_back({path.string() + " record " + std::to_string(r), field.substr(0, field.find('\0'))});
        }
    }

    // The text tables of the catalogues and the media (landmark names, the diary's texts,
    // the players' scripts ...).
    for (const char* folder : {"CATALOGS", "MEDIA"})
        for (const char* ext : {".txt", ".ctl"})
            for (const fs::path& path : FilesOf(tree / folder, ext, true)) {
                std::string table;
                if (!ReadText(path, table))
                    problem(path.string() + ": cannot be read");
                else if (path.filename() != "ToolTips.txt")
                    texts.push_back({path.string(), std::move(table)});
            }
    // The books' pages.
    const std::vector<fs::path> pages = FilesOf(tree / "MEDIA", ".htm", true);
    if (pages.empty())
        problem((tree / "MEDIA").string() + ": no book page");
    for (const fs::path& path : pages) {
        std::string page;
        if (!ReadText(path, page))
            problem(path.string() + ": cannot be read");
        else
            texts.push_back({path.string(), std::move(page)});
    }

    for (const ShownText& t : texts)
        for (const TextFault& f : FindTextFaults(t.text))
            problem(t.where + " at byte " + std::to_string(f.offset) + ": " + f.what + ": \"" + f.excerpt + "\"");
    if (problems) {
        std::fprintf(stderr, "nx_check_texts: %d fault(s) in the texts the program shows\n", problems);
        return 1;
    }
    std::printf("nx_check_texts: %zu texts checked (%zu keyword indexes, %zu pages), no fault\n", texts.size(),
                indexes.size(), pages.size());
    return 0;
}
