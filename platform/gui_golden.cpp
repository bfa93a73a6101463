// Golden-picture comparison for the headless tests: the reference pictures are
// small PNG files kept with the tests.
//
// Sky pictures are mostly background (a black or blue sky) with a few hundred lit
// pixels, so a fraction of the whole picture would let a blank frame pass. The
// differences are therefore counted against the golden's lit pixels (those that differ
// from its most common colour), and a golden with almost nothing lit is refused, both
// when it is compared and when it would be written.
#include "platform/gui_internal.h"
#include "platform/core_atomicfile.h"
#include "platform/core_regularfile.h"
#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace {

// A golden must light at least this fraction of its pixels (a sparse star field
// lights some 0.2%, an empty sky none).
constexpr double kMinLitFraction = 0.001;

QImage ToImage(const std::vector<DWORD>& pixels, int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = 0xFF000000u | (pixels[(size_t)y * (size_t)width + (size_t)x] & 0xFFFFFFu);
    }
    return img;
}

int ChannelDifference(DWORD a, DWORD b)
{
    return std::max({std::abs(int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF)),
                     std::abs(int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF)), std::abs(int(a & 0xFF) - int(b & 0xFF))});
}

// The number of pixels that differ from the picture's most common colour by more
// than `tolerance` in a channel.
size_t LitPixels(const std::vector<DWORD>& pixels, int tolerance, DWORD* background)
{
    std::unordered_map<DWORD, size_t> counts;
    DWORD common = 0;
    size_t best = 0;
    for (DWORD p : pixels) {
        const size_t n = ++counts[p & 0xFFFFFFu];
        if (n > best) {
            best = n;
            common = p & 0xFFFFFFu;
        }
    }
    size_t lit = 0;
    for (DWORD p : pixels)
        lit += ChannelDifference(p, common) > tolerance;
    if (background)
        *background = common;
    return lit;
}

// Writes the picture as a PNG file (replacing the file whole); false when it cannot.
bool SavePng(const QImage& image, const char* path)
{
    QByteArray png;
    QBuffer buffer(&png);
    return buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG") &&
           NXReplaceFile(path, png.constData(), size_t(png.size())) == 0;
}

}  // namespace

// For the tests (declared in their own header, tests/support/gui_testing.h).
BOOL NXCompareWithGolden(const std::vector<DWORD>& pixels, int width, int height, LPCSTR goldenPath,
                         int channelTolerance, double maxDifferentFraction, LPCSTR actualPath, std::string* why)
{
    auto fail = [&](const std::string& text) {
        if (why)
            *why = text;
        if (actualPath && width > 0 && height > 0 && pixels.size() == (size_t)width * (size_t)height)
            SavePng(ToImage(pixels, width, height), actualPath);
        return FALSE;
    };
    if (width <= 0 || height <= 0 || pixels.size() != (size_t)width * (size_t)height || !goldenPath)
        return fail("no picture to compare");
    const size_t minLit = std::max<size_t>(1, size_t(std::ceil(kMinLitFraction * double(pixels.size()))));
    auto tooUniform = [&](size_t lit, const char* which) {
        return std::string(which) + " is nearly uniform: " + std::to_string(lit) + " of " +
               std::to_string(pixels.size()) + " pixels differ from its background (at least " +
               std::to_string(minLit) + " needed)";
    };
    const char* update = std::getenv("NX_UPDATE_GOLDEN");
    if (update && std::strcmp(update, "1") == 0) {
        const size_t lit = LitPixels(pixels, channelTolerance, nullptr);
        if (lit < minLit)
            return fail(tooUniform(lit, "the picture to record"));
        if (!SavePng(ToImage(pixels, width, height), goldenPath))
            return fail(std::string("cannot write ") + goldenPath);
        return TRUE;
    }
    std::string png;
    QImage image;
    if (!NXReadRegularFile(goldenPath, png, size_t(64) << 20) ||
        !image.loadFromData(reinterpret_cast<const uchar*>(png.data()), qsizetype(png.size()), "PNG"))
        return fail(std::string("cannot read ") + goldenPath + " (NX_UPDATE_GOLDEN=1 writes it)");
    if (image.width() != width || image.height() != height)
        return fail("size " + std::to_string(width) + "x" + std::to_string(height) + " against golden " +
                    std::to_string(image.width()) + "x" + std::to_string(image.height()));
    image = image.convertToFormat(QImage::Format_RGB32);
    std::vector<DWORD> golden(pixels.size());
    for (int y = 0; y < height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            golden[(size_t)y * (size_t)width + (size_t)x] = row[x] & 0xFFFFFFu;
    }
    const size_t lit = LitPixels(golden, channelTolerance, nullptr);
    if (lit < minLit)
        return fail(tooUniform(lit, goldenPath));
    size_t different = 0;
    int worst = 0;
    for (size_t i = 0; i < golden.size(); ++i) {
        const int d = ChannelDifference(pixels[i], golden[i]);
        worst = std::max(worst, d);
        different += d > channelTolerance;
    }
    const double fraction = double(different) / double(lit);
    if (fraction > maxDifferentFraction)
        return fail(std::to_string(different) + " pixels differ (" + std::to_string(fraction * 100.0) + "% of the " +
                    std::to_string(lit) + " lit pixels of the golden, largest channel difference " +
                    std::to_string(worst) + ")");
    return TRUE;
}
