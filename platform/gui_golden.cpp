// Golden-picture comparison for the headless tests: the reference pictures are
// small PNG files kept with the tests.
#include "platform/gui_internal.h"
#include <QImage>
#include <cstdlib>
#include <cstring>

namespace {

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

}  // namespace

BOOL NXCompareWithGolden(const std::vector<DWORD>& pixels, int width, int height, LPCSTR goldenPath,
                         int channelTolerance, double maxDifferentFraction, LPCSTR actualPath, std::string* why)
{
    auto fail = [&](const std::string& text) {
        if (why)
            *why = text;
        if (actualPath && width > 0 && height > 0 && pixels.size() == (size_t)width * (size_t)height)
            ToImage(pixels, width, height).save(QString::fromUtf8(actualPath), "PNG");
        return FALSE;
    };
    if (width <= 0 || height <= 0 || pixels.size() != (size_t)width * (size_t)height || !goldenPath)
        return fail("no picture to compare");
    const char* update = std::getenv("NX_UPDATE_GOLDEN");
    if (update && std::strcmp(update, "1") == 0) {
        if (!ToImage(pixels, width, height).save(QString::fromUtf8(goldenPath), "PNG"))
            return fail(std::string("cannot write ") + goldenPath);
        return TRUE;
    }
    QImage golden(QString::fromUtf8(goldenPath));
    if (golden.isNull())
        return fail(std::string("cannot read ") + goldenPath + " (NX_UPDATE_GOLDEN=1 writes it)");
    if (golden.width() != width || golden.height() != height)
        return fail("size " + std::to_string(width) + "x" + std::to_string(height) + " against golden " +
                    std::to_string(golden.width()) + "x" + std::to_string(golden.height()));
    golden = golden.convertToFormat(QImage::Format_RGB32);
    size_t different = 0;
    int worst = 0;
    for (int y = 0; y < height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(golden.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const DWORD p = pixels[(size_t)y * (size_t)width + (size_t)x];
            const int d = std::max({std::abs(int((p >> 16) & 0xFF) - qRed(row[x])),
                                    std::abs(int((p >> 8) & 0xFF) - qGreen(row[x])),
                                    std::abs(int(p & 0xFF) - qBlue(row[x]))});
            worst = std::max(worst, d);
            different += d > channelTolerance;
        }
    }
    const double fraction = double(different) / (double(width) * double(height));
    if (fraction > maxDifferentFraction)
        return fail(std::to_string(different) + " pixels differ (" + std::to_string(fraction * 100.0) +
                    "%, largest channel difference " + std::to_string(worst) + ")");
    return TRUE;
}
