// The dictionary link index Catalogs:OIRefDic.txt from outside: split into lines and
// looked up as the blue labels do, with every key in use and a range of link numbers.
// A link that is followed must name only letters, digits and '_'.
#include "objinfo/infofiles.h"
#include "objinfo/refdic.h"
#include <cctype>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> lines = SplitInfoTextLines(std::string(reinterpret_cast<const char*>(data), size));
    for (const char* key : {"STARS:", "SUN:", "PLANETS:", "MOONS:", "ASTEROIDS:", "COMETS:", "", "X"})
        for (int index : {-1, 0, 1, 2, 5, 17, 1000}) {
            const RefDicLink link = LookupRefDic(lines, key, index);
            if (link.kind == RefDicLink::None)
                continue;
            if (link.entry.empty() || link.entry.size() > kRefDicEntryChars)
                std::abort();
            for (unsigned char c : link.entry)
                if (!std::isalnum(c) && c != '_')
                    std::abort();
            if (DictionaryArticlePath(link.entry).find("..") != std::string::npos)
                std::abort();
        }
    return 0;
}
