/*
 * Reads the nomenclature list line by line into entries and recognises names that end in a
 * separate capital letter. Each line is read in two parts around the quoted name, since a name may
 * hold spaces: body and id before it, type and three numbers after it. QuotedName links the two by
 * moving the position past the name's closing parenthesis.
 */
#include "tools/lib/nomenclature.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace {

// The first quoted string of _("Name","context"), with \" and \\ unescaped; false when
// the field has no closed quote.
bool QuotedName(const std::string& line, size_t& pos, std::string& out)
{
    const size_t open = line.find("_(\"", pos);
    if (open == std::string::npos)
        return false;
    out.clear();
    for (size_t i = open + 3; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\' && i + 1 < line.size()) {
            out += line[++i];
            continue;
        }
        if (c == '"') {
            // Skip the rest of the call, up to its closing parenthesis.
            const size_t close = line.find(')', i);
            if (close == std::string::npos)
                return false;
            // pos moves only on success, and is at most the line's length, so the caller's substr
            // cannot throw.
            pos = close + 1;
            return true;
        }
        out += c;
    }
    return false;
}

bool Number(std::istringstream& in, double& v)
{
    std::string t;
    if (!(in >> t))
        return false;
    char* end = nullptr;
    v = std::strtod(t.c_str(), &end);
    // The whole token must be a number: "12.5x" is refused.
    return end && *end == 0 && !t.empty();
}

}  // namespace

std::vector<NomenclatureEntry> ParseNomenclature(const std::string& text, int* skipped)
{
    std::vector<NomenclatureEntry> out;
    std::istringstream lines(text);
    std::string line;
    int bad = 0;
    while (std::getline(lines, line)) {
        // Without this, an empty line with a CR LF ending would count as a bad one.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        NomenclatureEntry e;
        std::istringstream head(line);
        std::string id;
        size_t pos = 0;
        if (!(head >> e.body >> id) || !QuotedName(line, pos, e.name) || e.name.empty()) {
            ++bad;
            continue;
        }
        e.id = std::strtol(id.c_str(), nullptr, 10);
        std::istringstream rest(line.substr(pos));
        // The ranges are tested as negated "inside" conditions so that a NaN, which strtod
        // accepts, fails them too.
        if (!(rest >> e.type) || !Number(rest, e.latitude) || !Number(rest, e.longitude) || !Number(rest, e.sizeKm) ||
            !(e.latitude >= -90 && e.latitude <= 90) || !(e.longitude >= -360 && e.longitude <= 360)) {
            ++bad;
            continue;
        }
        out.push_back(std::move(e));
    }
    if (skipped)
        *skipped = bad;
    return out;
}

bool LetteredSatelliteCrater(const NomenclatureEntry& e)
{
    const std::string& n = e.name;
    // "Aristarchus A" passes: a space stands second to last and a capital last. The cast matters
    // because isupper is undefined for negative char values, as UTF-8 bytes can be.
    return n.size() >= 3 && n[n.size() - 2] == ' ' && std::isupper(static_cast<unsigned char>(n.back()));
}
