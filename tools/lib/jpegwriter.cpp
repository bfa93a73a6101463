/*
 * Compresses raw pixel rows into a JPEG stream in memory with libjpeg. The two public functions
 * differ only in the number of components they pass to one shared encoder, which checks the size,
 * sets up the compressor, feeds it row by row and copies the result out.
 */
#include "tools/lib/jpegwriter.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace {

// Returns false with a reason in why, which must not be null. Those are the failures checked here;
// an error inside libjpeg goes to its standard handler, which prints a message and exits the
// process.
bool Encode(const std::vector<uint8_t>& rgb, int width, int height, int components, int quality,
            std::vector<uint8_t>& jpeg, std::string* why)
{
    if (width <= 0 || height <= 0 || rgb.size() != size_t(width) * size_t(height) * size_t(components)) {
        *why = "picture size does not match its pixels";
        return false;
    }
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // Starting from null and 0 makes libjpeg allocate the buffer itself; it then belongs to this
    // function, and destroying the compressor does not free it.
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&cinfo, &buffer, &length);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; quality and the DCT choice
    // follow because this call would overwrite them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.write_JFIF_header = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[size_t(cinfo.next_scanline) * size_t(width) * size_t(components)]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Flushes the last data and sets buffer and length to their final values, so the copy must
    // come after it.
    jpeg_finish_compress(&cinfo);
    jpeg.assign(buffer, buffer + length);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) {
        *why = "encoder gave no JPEG stream";
        return false;
    }
    return true;
}

}  // namespace

bool EncodeJpeg(const std::vector<uint8_t>& rgb, int width, int height, int quality,
                std::vector<uint8_t>& jpeg, std::string* why)
{
    return Encode(rgb, width, height, 3, quality, jpeg, why);
}

bool EncodeGreyJpeg(const std::vector<uint8_t>& grey, int width, int height, int quality,
                    std::vector<uint8_t>& jpeg, std::string* why)
{
    return Encode(grey, width, height, 1, quality, jpeg, why);
}
