// The splash window's loading picture: the builder's stream decodes through the
// program's own picture loader at the window's size, and comes out the same every build.
#include "framework/fw.h"
#include "framework/picture.h"
#include "tools/lib/jpegwriter.h"
#include "tools/lib/splash.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(SplashPicture, DecodesAtTheSplashSizeAndIsReproducible)
{
    std::vector<uint8_t> first, second;
    std::string why;
    ASSERT_TRUE(EncodeJpeg(splash::Render(), splash::kSize, splash::kSize, 90, first, &why)) << why;
    ASSERT_TRUE(EncodeJpeg(splash::Render(), splash::kSize, splash::kSize, 90, second, &why)) << why;
    EXPECT_EQ(first, second);

    ColorTable16 grey;
    BuildGreyRamp(&grey);
    PicImage image;
    EXPECT_EQ(LoadPicImageFromBytes(first.data(), first.size(), &image, &grey), long(splash::kSize) * splash::kSize);
    EXPECT_EQ(image.width, splash::kSize);
    EXPECT_EQ(image.height, splash::kSize);
    if (image.handle)
        FW_HandleFree(image.handle);
}

TEST(SplashPicture, RefusesPixelsThatDoNotMatchTheSize)
{
    std::vector<uint8_t> jpeg;
    std::string why;
    EXPECT_FALSE(EncodeJpeg(std::vector<uint8_t>(10), 4, 4, 90, jpeg, &why));
    EXPECT_FALSE(why.empty());
}
