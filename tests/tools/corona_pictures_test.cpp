// The corona pictures as the sky reads them (through its grey table): one grey
// component, so the levels arrive as they were made, undithered; and a corona that
// thins out into exact black before the picture's edge, so that nothing of the
// picture's square shows when its levels are added to the sky as light.
#include "framework/fw.h"
#include "framework/picture.h"
#include "tools/lib/planets_sun.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

TEST(CoronaPictures, GreyAndFadingToExactBlackBeforeTheirEdges)
{
    ColorTable16 grey;
    BuildGreyRamp(&grey);
    JpegSetQuiet(true);
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("corona " + std::to_string(n));
        std::vector<uint8_t> jpeg;
        std::string why;
        ASSERT_TRUE(sunpic::Build(n, jpeg, &why)) << why;
        {
            JpegUse use;
            ASSERT_TRUE(use.ok());
            JpegProbeRecord probe{jpeg.data(), long(jpeg.size())};
            ASSERT_EQ(0, JpegProbe(&probe));
            EXPECT_EQ(1, probe.components);
        }
        PicImage image;
        const int size = sunpic::PictureSize(n);
        ASSERT_EQ(long(size) * size, LoadPicImageFromBytes(jpeg.data(), jpeg.size(), &image, &grey));
        const auto* px = static_cast<const uint8_t*>(FW_HandleLock(image.handle));
        const double c = (size - 1) / 2.0;
        // Past 0.93 of the half size, to every edge and corner: black.
        int lit = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                lit += std::hypot(x - c, y - c) > 0.93 * c && px[y * size + x] != 0;
        EXPECT_EQ(0, lit) << "texels lit near the picture's edge";
        // Along rays from twice the Sun's radius outwards the light never comes back.
        int worstRise = 0;
        for (int k = 0; k < 72; ++k) {
            const double a = k * 2 * 3.14159265358979 / 72;
            int last = 256;
            for (double r = 2.0 * sunpic::kDiscRadius; r < c; r += 1.0) {
                const int x = int(std::lround(c + r * std::cos(a))), y = int(std::lround(c - r * std::sin(a)));
                const int v = px[y * size + x];
                worstRise = std::max(worstRise, v - last);
                last = v;
            }
        }
        EXPECT_LE(worstRise, 3) << "the corona brightens outwards";
        FW_HandleUnlock(image.handle);
        FW_HandleFree(image.handle);
    }
}
