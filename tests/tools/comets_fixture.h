// The main comet list's rows the comet builder's tests share: the list's header, three
// comets as the list gives them, and fillers that put a comet on a chosen element set.
#pragma once
#include <cstdio>
#include <string>

inline const char* kHeader = R"js({"signature":{"source":"test"},"fields":["full_name","epoch.mjd","q","e","i","w","om","tp","orbit_id","neo","M1","M2","diameter","extent","albedo","rot_per","per.y","moid","H","G","class"],"data":[)js";

// Rows of the main comet list as it gives them (M1 with a slope it does not give, M2).
inline const char* kHalley = R"js(["    1P/Halley", 49400, "0.585978111516909", "0.967142908462304", "162.262690579161", "111.3324851045177", "58.42008097656843", "2446467.395317050925", "JPL J863/77", "Y", "5.5", "13.6", "11.0", "14.9x8.2", "0.04", null, 75.3158906863411, ".0637815", null, null, "HTC"])js";
inline const char* kHaleBopp = R"js(["     C/1995 O1 (Hale-Bopp)", 54724, ".9174143409263262", ".9949607008417696", "89.21708989130315", "130.662020526416", "282.9487539423989", "2450538.437848275592", "JPL J971B/1", null, "4.0", null, "60", null, "0.04", null, 2456.41238143317, ".116025", null, null, "COM"])js";
inline const char* kLeonard = R"js(["     C/2021 A1 (Leonard)", 59313, ".6151654835874445", "1.000087059284011", "132.6862218395075", "225.0875073012395", "255.8832690077084", "2459582.793485470839", "JPL 14", null, "11.7", "12.6", null, null, null, null, null, ".231303", null, null, "HYP"])js";

// Filler comets so that the great comet lands on set 781: periods from 6 to 86 years.
inline std::string Fillers(int count)
{
    std::string out;
    for (int k = 0; k < count; ++k) {
        const double q = 1.0 + 0.01 * k, e = 0.5 + 0.0004 * k;
        char row[400];
        std::snprintf(row, sizeof row,
                      R"js(["     P/2000 T%d (Test)", 51544, "%.6f", "%.6f", "10", "20", "30", "2451500.5", "x", null, "12.0", null, null, null, null, null, null, null, null, null, "JFc"],)js",
                      k, q, e);
        out += row;
    }
    return out;
}
