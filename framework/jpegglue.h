/* The one JPEG decompressor of the program, kept behind a small C interface so that
   the library's error jumps never cross C++ frames. Every call that can fail sets up
   its own jump target and returns 1 after an error (the decompressor is then reset
   and stays usable); 0 on success. The use count lives with the callers. */
#ifndef NX_FRAMEWORK_JPEGGLUE_H
#define NX_FRAMEWORK_JPEGGLUE_H
#ifdef __cplusplus
extern "C" {
#endif

/* Creates the decompressor when there is none; 0 ok, 1 failure. */
int nxjpeg_create(void);
/* Destroys it (nothing when there is none). */
void nxjpeg_destroy(void);
int nxjpeg_exists(void);
/* Header probe: output width, height and components. */
int nxjpeg_probe(const unsigned char* data, unsigned long length, int* width, int* height, int* components);
/* Decodes the stream. colormap: null, or 3 x 256 bytes (red row, green row, blue row)
   for palette indices. mode 0: 5-5-5, 1: 5-6-5, other: the library's rows (3 bytes a
   pixel, 1 for grey). flags bits 0-1: 1 ordered dither (16-bit modes); bits 2-3: 0
   accurate, 1 fast integer, 2-3 default inverse DCT. pitch in pixels. The output must
   hold maxRows rows of pitch pixels; rows beyond it are read and dropped. */
int nxjpeg_decode(const unsigned char* data, unsigned long length, void* output, long pitch, long maxRows,
                  const unsigned char* colormap, int mode, int flags);
/* Codes of the last fatal error and the number of warnings of the last call. */
int nxjpeg_last_error(void);
long nxjpeg_last_warnings(void);
/* 1 to keep the library's messages off the standard error (tests, fuzzing). */
void nxjpeg_quiet(int quiet);
/* One 16-bit pixel from 8-bit components: mode 0 5-5-5, 1 5-6-5; dither with the
   threshold of column x and row y. */
unsigned short nxjpeg_pack16(int r, int g, int b, int mode, int dither, int x, int y);

#ifdef __cplusplus
}
#endif
#endif
