// Reads tests/data/ephemeris/events_reference.txt or another fixture of the
// same shape (written once by events_make_reference.sh or
// smallbody_make_reference.sh with the Swiss Ephemeris): one kind of row per
// leading letter.
#pragma once
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace events_ref {

inline std::vector<std::vector<double>> Rows(char kind, const char* file = "events_reference.txt")
{
    std::ifstream in(std::string(NX_TEST_DATA) + "/ephemeris/" + file);
    std::vector<std::vector<double>> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] != kind) continue;
        std::istringstream s(line.substr(1));
        std::vector<double> r;
        double x;
        while (s >> x) r.push_back(x);
        rows.push_back(r);
    }
    return rows;
}

}  // namespace events_ref
