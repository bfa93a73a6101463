// The range sliders of the Filters box's pages under the window manager, read back from the
// screen as each page first shows: every slider paints its own picture on the button face
// with its thumbs filled grey (0x808080), also the ones a page lays out again after making
// them.
#include "wm_session.h"

#include <map>

using namespace nxwm;

namespace {

// Pixels of a colour in a rectangle of the picture grown by `margin` each way.
int CountAround(const Picture& p, const Rect& r, int margin, uint32_t colour)
{
    int n = 0;
    for (int y = std::max(0, r.y - margin); y < std::min(p.height, r.Bottom() + margin); ++y)
        for (int x = std::max(0, r.x - margin); x < std::min(p.width, r.Right() + margin); ++x)
            n += p.pixels[size_t(y) * p.width + x] == colour;
    return n;
}

// The thumbs of sliders on a picture: 4-connected patches of exactly the thumbs' grey
// shaped as a slider's triangle (its base twice its height, about half its bounds filled),
// drawn round with one outline colour (a grey letter has none) on the button face; each
// with its bounds.
std::vector<Rect> Thumbs(const Picture& p, uint32_t face)
{
    constexpr uint32_t kGrey = 0x808080;
    std::vector<Rect> thumbs;
    std::vector<char> seen(p.pixels.size(), 0);
    for (int y0 = 0; y0 < p.height; ++y0)
        for (int x0 = 0; x0 < p.width; ++x0) {
            const size_t i0 = size_t(y0) * p.width + x0;
            if (seen[i0] || p.pixels[i0] != kGrey)
                continue;
            std::vector<std::pair<int, int>> todo{{x0, y0}};
            std::map<uint32_t, int> around;   // the colours next to the patch
            seen[i0] = 1;
            int left = x0, right = x0, top = y0, bottom = y0;
            size_t area = 0;
            while (!todo.empty()) {
                const auto [x, y] = todo.back();
                todo.pop_back();
                ++area;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
                const std::pair<int, int> next[] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
                for (const auto& [nx, ny] : next) {
                    if (nx < 0 || ny < 0 || nx >= p.width || ny >= p.height)
                        continue;
                    const size_t n = size_t(ny) * p.width + nx;
                    if (p.pixels[n] != kGrey)
                        ++around[p.pixels[n]];
                    else if (!seen[n]) {
                        seen[n] = 1;
                        todo.emplace_back(nx, ny);
                    }
                }
            }
            const int w = right - left + 1, h = bottom - top + 1, shorter = std::min(w, h), longer = std::max(w, h);
            const double fill = double(area) / (double(w) * h);
            int edge = 0, outline = 0;
            uint32_t outlineColour = face;
            for (const auto& [colour, n] : around) {
                edge += n;
                if (n > outline)
                    outline = n, outlineColour = colour;
            }
            if (shorter >= 3 && std::abs(longer - 2 * shorter) <= 3 && fill > 0.35 && fill < 0.65 &&
                outlineColour != face && outline * 4 >= edge * 3 && CountAround(p, {left, top, w, h}, 2, face) > 0)
                thumbs.push_back({left, top, w, h});
        }
    return thumbs;
}

}  // namespace

TEST(WindowManager, FilterPageSlidersDrawTheirFaceAndGreyThumbsAsTheyFirstShow)
{
    Session s("nx-wm-filtersliders-");
    ASSERT_EQ(s.Start(), "");
    s.Key("ctrl+d");
    ASSERT_TRUE(s.WaitForWindow("Filters")) << s.Log();
    s.Settle();
    NX_TAKE_WINDOW(box, s.Find("Filters"));
    const uint32_t face = 0xC0C0C0;   // the button face of the program's colours
    // The pages by their tabs in the box's left column (client coordinates of the box), and
    // the thumbs of their sliders: one on each vertical magnification slider; on Asteroids
    // two, one and two; on Stars two (magnitudes), one (labelled), two (luminosity), two
    // (spectral classes), one (saturation). The box's own limiting-magnitude slider under
    // the page adds its one thumb.
    const struct {
        const char* page;
        int tabY;
        size_t thumbs;
    } pages[] = {
        {"Sun & Planets", 17, 1 + 1},
        {"Moons", 38, 1 + 1},
        {"Asteroids", 58, 5 + 1},
        {"Stars", 138, 8 + 1},
    };
    for (const auto& page : pages) {
        s.Click(box.client.x + 80, box.client.y + page.tabY);
        s.Settle();
        const Picture shown = s.CaptureSteady(box.client);
        const std::vector<Rect> thumbs = Thumbs(shown, face);
        EXPECT_EQ(thumbs.size(), page.thumbs) << page.page << ": slider thumbs drawn grey on the button face";
        s.Keep(shown, std::string("filter-sliders-") + page.page);
    }
}
