// The shipped tooltip table (data/panels/ToolTips.txt, MEDIA/ToolTips.txt in the data
// tree): the application finds every row by halving, so the rows stand in order of control
// id and variant, each once; every row names a Help Manual page that is there, for the help
// cursor and the start screen's Ctrl+click; a tip fits its 79 characters.
#include "mediaobjects/texttable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = fs::path(NX_TEST_DATA) / ".." / "..";

std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    if (!line.empty() && line.back() == '\t')
        fields.emplace_back();
    return fields;
}

}  // namespace

TEST(ToolTipTable, EveryRowIsFoundInItsPlaceAndNamesAPageThatIsThere)
{
    std::ifstream file(kSource / "data" / "panels" / "ToolTips.txt", std::ios::binary);
    ASSERT_TRUE(file) << "no tooltip table";
    std::stringstream whole;
    whole << file.rdbuf();
    TextTable table;
    ASSERT_EQ(table.Parse(whole.str()), kMediaOk);

    std::istringstream lines(whole.str());
    std::string line;
    long lastId = -1, lastVariant = -1;
    int rows = 0;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.empty() || line[0] == '#')
            continue;
        SCOPED_TRACE("line " + std::to_string(number) + ": " + line);
        ++rows;
        const std::vector<std::string> f = Split(line);
        ASSERT_EQ(f.size(), 4u) << "a row holds id, text, variant and page";
        const long id = std::stol(f[0]), variant = std::stol(f[2]);
        EXPECT_TRUE(id > lastId || (id == lastId && variant > lastVariant)) << "out of order or twice";
        lastId = id;
        lastVariant = variant;
        EXPECT_LE(f[1].size(), 79u) << "the tip is cut";
        ASSERT_FALSE(f[3].empty()) << "no help page";
        std::string page = f[3];
        for (char& c : page)
            if (c == ':')
                c = '/';
        EXPECT_TRUE(fs::is_regular_file(kSource / "data" / "books" / "MEDIA" / "HELP_MANUAL" / page)) << "no page " << f[3];
        // The application's own lookup (halving) finds the row.
        char found[128] = "";
        table.LookupByTwoKeys(int(id), 0, int(variant), 2, found, int(sizeof found), 3);
        EXPECT_EQ(std::string(found), f[3]) << "the lookup does not find the row";
    }
    EXPECT_GT(rows, 0);
}
