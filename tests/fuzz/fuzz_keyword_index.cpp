// The keyword index and topic file readers over arbitrary bytes: the input is read once as
// a keyword index (every row's name and topics, searches for each name and for keys around
// them) and once as a topic file (every topic and command line it claims).
#include "filters/kwindex.h"
#include "filters/topicfile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

const std::string& InputPath()
{
    static const std::string path = "/tmp/nx_fuzz_kwindex_" + std::to_string(getpid());
    return path;
}

bool WriteInput(const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(InputPath().c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    std::fclose(f);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteInput(data, size))
        return 0;
    for (bool natural : {false, true}) {
        KeywordIndex index;
        if (!index.Open(InputPath().c_str(), natural))
            break;
        const int32_t count = std::min<int32_t>(index.GetCount(), 300);
        for (int32_t row = -1; row <= count; ++row) {
            char name[300];
            uint32_t ids[10];
            if (index.GetText(name, sizeof name, row) > 0) {
                index.FindPrefix(name);
                name[0] ^= 1;
                index.FindPrefix(name);
            }
            index.GetText(nullptr, 0, row);
            index.GetItemData(ids, 10, row);
            index.GetItemData(nullptr, 0, row);
        }
        index.FindPrefix("");
        index.FindPrefix("\xFF\xFF");
    }
    TopicList topics;
    if (topics.Open(InputPath().c_str())) {
        const uint32_t t = std::min<uint32_t>(topics.GetTopicCount(), 300);
        const uint32_t l = std::min<uint32_t>(topics.GetLineCount(), 300);
        char text[1100];
        uint32_t ids[10];
        for (uint32_t n = 0; n <= t + 1; ++n) {
            int lines = 0, first = 0, c = 0;
            if (topics.GetTopic(n, text, sizeof text, &lines, &first, &c))
                topics.CommandText(uint32_t(first), uint32_t(lines), 1024);
            ids[n % 10] = n;
        }
        topics.SetTopics(ids, 10);
        for (int i = 0; i < 10; ++i)
            topics.GetSortedTopic(i, text, sizeof text, nullptr, nullptr);
        for (uint32_t n = 0; n <= l + 1; ++n)
            topics.GetLine(n, text, sizeof text);
        topics.GetLine(0xFFFFFFFFu, text, 4);
    }
    return 0;
}
