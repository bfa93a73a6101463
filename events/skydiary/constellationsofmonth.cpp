/*
 * Reads candidate numbers from a file and keeps the constellations whose sampled boundary points
 * pass PointUpAtNight on two dates of the month. For each candidate the boundary callback supplies
 * the name and vertices, visibility computes the night for a vertex, and the first failure ends
 * that candidate. The names are returned together and also passed to onName as they are found.
 */
#include "events/skydiary/constellationsofmonth.h"
#include "framework/constellationtable.h"
#include "platform/core_regularfile.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>

bool PointUpAtNight(const VisibilityResult& r, double utcOffset)
{
    if (!(r.transitAltitude > 0) || r.objectStatus == -1)
        return false;
    if (r.objectStatus == 1)
        return true;
    // Only the day fraction is returned, so the comparisons below are between times of day and
    // ignore the day number.
    auto local = [utcOffset](K32Time t) {
        t.fraction += utcOffset;
        adjust_JD(&t.day, &t.fraction);
        return t.fraction;
    };
    return local(r.rise) < local(r.morningLimit) || local(r.set) > local(r.eveningLimit) || r.darknessStatus == -1;
}

std::vector<std::string> FindConstellationsOfMonth(const ConstellationsOfMonthRequest& q)
{
    std::vector<std::string> names;
    FILE* f = NXOpenRegularStream(q.path.c_str(), "rb");
    if (!f)
        return names;
    std::fseek(f, 0, SEEK_END);
    // A failed ftell gives -1, and -1 / 3 is 0, so no field is read then.
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    // One field per constellation at most: a longer file is damaged, and each field may
    // cost many slow visibility results.
    const int count = int(std::clamp(size / 3, 0L, long(kConstellationTotal)));
    CalendarParts dates[2];
    for (int i = 0; i < 2; ++i) {
        int32_t day;
        double fraction;
        dj(&day, &fraction, q.year, q.month, int16_t(i == 0 ? 5 : 25), 0, 0, 0.0);
        dates[i] = CalendarOf(day, fraction);
    }
    for (int i = 0; i < count; ++i) {
        // The fourth byte stays zero and ends the text for atoi.
        char field[4] = {};
        if (std::fread(field, 1, 3, f) != 3)
            break;
        const int k = std::atoi(field);
        std::string name;
        std::vector<std::pair<double, double>> vertices;
        if (k >= 0 && k <= 87 && q.boundary && q.boundary(k, name, vertices)) {
            const int n = int(vertices.size());
            int tested = 0, passed = 0;
            // Every second vertex is enough for the test and halves the slow visibility calls, of
            // which a vertex needs up to two.
            for (int j = 0; j < n; j += 2) {
                // The share of the vertices done refines the share of the fields: with 4 fields,
                // field 1 at vertex 4 of 8 shows (1 + 0.5) * 100 / 4 = 37.
                if (q.progress)
                    q.progress("%d %%", int((i + double(j) / n) * 100.0 / count));
                ++tested;
                const auto [ra, dec] = vertices[size_t(j)];
                bool up = true;
                for (const CalendarParts& date : dates) {
                    VisibilityRequest r = MakeVisibilityRequest(1, int16_t(k + 1), date, q.place.longitude,
                                                                q.place.latitude, ra, dec);
                    VisibilityResult result{};
                    visibility(r, 0, &result);
                    if (!PointUpAtNight(result, q.utcOffset)) {
                        up = false;
                        break;
                    }
                }
                if (!up)
                    break;
                ++passed;
            }
            // A failed point leaves passed one short of tested. With 5 vertices the points 0, 2
            // and 4 are tested, and (5 + 1) / 2 = 3 must pass.
            if (passed == tested && passed == (n + 1) / 2) {
                names.push_back(name);
                if (q.onName)
                    q.onName(name);
            }
        }
        if (q.progress)
            q.progress("%-3d %%", (i + 1) * 100 / count);
    }
    std::fclose(f);
    return names;
}
