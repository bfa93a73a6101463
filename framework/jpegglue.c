/*
 * Decodes JPEG streams held in memory with one shared libjpeg decompressor. A stream is cut into
 * pieces that the source manager copies into a buffer as the library asks for them, and the rows
 * come out as 16-bit pixels, palette indices or plain library rows. Create must succeed before
 * probe or decode can work. Each of those arms the error manager, sets its jump point, reads the
 * header, and leaves the decompressor ready for the next stream. All state is static and unlocked,
 * so calls must not overlap.
 */
#include "framework/jpegglue.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>
#include <jerror.h>

#define NX_PIECE 4096

/* The library sees only pub, and the callbacks cast that pointer back to the whole record, so pub
   must stay the first member. */
typedef struct {
    struct jpeg_source_mgr pub;
    JOCTET* buffer;
    int startOfFile;
    const JOCTET* stream;
    unsigned long nextPiece;
    unsigned long length;
    /* Pieces of NX_PIECE bytes: a stream of 10000 bytes has 2 whole pieces and a last piece of
       1808. An exact multiple has a last piece of 0. */
    unsigned long wholePieces;
    unsigned long lastPiece;
} NxMemorySource;

/* As with the source record, pub must come first because NxErrorExit casts cinfo->err back to this
   type. */
typedef struct {
    struct jpeg_error_mgr pub;
    jmp_buf jump;
    /* Nonzero only while jump belongs to a function that is still running; jumping into one that
       has returned is undefined. */
    int armed;
} NxErrorManager;

static struct jpeg_decompress_struct* s_cinfo = NULL;
static NxErrorManager s_err;
static int s_lastError = 0;
static int s_quiet = 0;

/* The library requires that this handler never returns, so it leaves by longjmp or abort. The code
   is stored first, so it can still be queried after the jump. */
static void NxErrorExit(j_common_ptr cinfo)
{
    NxErrorManager* err = (NxErrorManager*)cinfo->err;
    s_lastError = err->pub.msg_code;
    if (!s_quiet)
        (*cinfo->err->output_message)(cinfo);
    if (err->armed)
        longjmp(err->jump, 1);
    /* No operation set a target: nothing sound is left to do. */
    abort();
}

/* Negative levels are warnings, which are counted even when quiet. Only the first one of a stream
   is printed, and trace messages above level 0 are dropped. */
static void NxEmitMessage(j_common_ptr cinfo, int level)
{
    if (level < 0)
        cinfo->err->num_warnings++;
    if (s_quiet)
        return;
    if (level < 0 && cinfo->err->num_warnings > 1)
        return;
    if (level <= 0)
        (*cinfo->err->output_message)(cinfo);
}

static void NxInitSource(j_decompress_ptr cinfo)
{
    NxMemorySource* src = (NxMemorySource*)cinfo->src;
    src->startOfFile = 1;
    src->nextPiece = 0;
}

/* Hands out the whole pieces, then the shorter last one; after that n stays 0 on every further
   call. */
static boolean NxFillBuffer(j_decompress_ptr cinfo)
{
    NxMemorySource* src = (NxMemorySource*)cinfo->src;
    unsigned long n = 0;
    if (src->nextPiece < src->wholePieces)
        n = NX_PIECE;
    else if (src->nextPiece == src->wholePieces)
        n = src->lastPiece;
    if (n > 0) {
        memcpy(src->buffer, src->stream + src->nextPiece * NX_PIECE, n);
        src->nextPiece++;
    } else {
        /* startOfFile is still set only if no piece was ever delivered, so an empty stream is a
           fatal error. A stream that merely ends early gets a warning and a made-up end marker,
           which lets the library finish with the data it has. */
        if (src->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = (JOCTET)0xFF;
        src->buffer[1] = (JOCTET)JPEG_EOI;
        n = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = n;
    src->startOfFile = 0;
    return TRUE;
}

static void NxSkipInput(j_decompress_ptr cinfo, long count)
{
    NxMemorySource* src = (NxMemorySource*)cinfo->src;
    if (count <= 0)
        return;
    /* With 1000 bytes buffered, a skip of 5000 uses those up, loads a piece of 4096 and moves 4000
       into it. Past the end each refill supplies 2 bytes, so the loop still ends. */
    while (count > (long)src->pub.bytes_in_buffer) {
        count -= (long)src->pub.bytes_in_buffer;
        NxFillBuffer(cinfo);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= (size_t)count;
}

static void NxTermSource(j_decompress_ptr cinfo) { (void)cinfo; }

static void NxMemorySourceInstall(j_decompress_ptr cinfo)
{
    NxMemorySource* src;
    /* The record and its buffer come from the permanent pool: they survive the abort after each
       stream and are freed with the decompressor. */
    if (cinfo->src == NULL) {
        cinfo->src = (struct jpeg_source_mgr*)(*cinfo->mem->alloc_small)((j_common_ptr)cinfo, JPOOL_PERMANENT,
                                                                        sizeof(NxMemorySource));
        src = (NxMemorySource*)cinfo->src;
        src->buffer = (JOCTET*)(*cinfo->mem->alloc_small)((j_common_ptr)cinfo, JPOOL_PERMANENT, NX_PIECE);
    }
    src = (NxMemorySource*)cinfo->src;
    src->pub.init_source = NxInitSource;
    src->pub.fill_input_buffer = NxFillBuffer;
    src->pub.skip_input_data = NxSkipInput;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = NxTermSource;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = NULL;
    src->stream = NULL;
    src->length = src->wholePieces = src->lastPiece = src->nextPiece = 0;
}

static void NxSetSource(const unsigned char* data, unsigned long length)
{
    NxMemorySource* src = (NxMemorySource*)s_cinfo->src;
    src->stream = data;
    /* Null data counts as length 0, so it ends in the empty-input error instead of a copy from
       null. */
    src->length = data ? length : 0;
    src->wholePieces = src->length / NX_PIECE;
    src->lastPiece = src->length % NX_PIECE;
    src->nextPiece = 0;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = NULL;
}

int nxjpeg_exists(void) { return s_cinfo != NULL; }

void nxjpeg_quiet(int quiet) { s_quiet = quiet; }

int nxjpeg_last_error(void) { return s_lastError; }

long nxjpeg_last_warnings(void) { return s_cinfo ? s_cinfo->err->num_warnings : 0; }

int nxjpeg_create(void)
{
    /* The pointer is assigned before setjmp and needed after a jump; volatile guarantees that it
       can be read there. */
    struct jpeg_decompress_struct* volatile cinfo;
    if (s_cinfo)
        return 0;
    cinfo = (struct jpeg_decompress_struct*)calloc(1, sizeof(struct jpeg_decompress_struct));
    if (!cinfo)
        return 1;
    /* The error manager must be in place before jpeg_CreateDecompress, which already reports
       failures through it. */
    cinfo->err = jpeg_std_error(&s_err.pub);
    s_err.pub.error_exit = NxErrorExit;
    s_err.pub.emit_message = NxEmitMessage;
    s_err.pub.addon_message_table = NULL;
    s_err.pub.first_addon_message = 1000;
    s_err.pub.last_addon_message = 1043;
    s_err.armed = 1;
    if (setjmp(s_err.jump)) {
        s_err.armed = 0;
        jpeg_destroy_decompress((struct jpeg_decompress_struct*)cinfo);
        free((void*)cinfo);
        return 1;
    }
    jpeg_CreateDecompress((struct jpeg_decompress_struct*)cinfo, JPEG_LIB_VERSION,
                          sizeof(struct jpeg_decompress_struct));
    NxMemorySourceInstall((struct jpeg_decompress_struct*)cinfo);
    s_err.armed = 0;
    /* Published only after every step that can fail, so a non-null s_cinfo is always fully set up. */
    s_cinfo = (struct jpeg_decompress_struct*)cinfo;
    return 0;
}

void nxjpeg_destroy(void)
{
    if (!s_cinfo)
        return;
    jpeg_destroy_decompress(s_cinfo);
    free(s_cinfo);
    s_cinfo = NULL;
}

/* Clears the error state of the last stream and routes library errors back to the
   caller's setjmp; the caller sets the jump point itself, right after. */
static void NxArmForStream(void)
{
    s_lastError = 0;
    s_cinfo->err->num_warnings = 0;
    s_err.armed = 1;
}

/* Starts the stream on data and reads its header; a library error jumps back to the
   caller's setjmp. */
static void NxReadHeader(const unsigned char* data, unsigned long length)
{
    NxSetSource(data, length);
    jpeg_read_header(s_cinfo, TRUE);
}

/* After a library error: back to the start state for the next stream; returns the
   failure code. */
static int NxAbandonStream(void)
{
    s_err.armed = 0;
    /* Aborting frees the image pool, and with it row buffers and palettes, but keeps the
       decompressor and its source. */
    jpeg_abort_decompress(s_cinfo);
    return 1;
}

int nxjpeg_probe(const unsigned char* data, unsigned long length, int* width, int* height, int* components)
{
    if (!s_cinfo)
        return 1;
    NxArmForStream();
    if (setjmp(s_err.jump))
        return NxAbandonStream();
    NxReadHeader(data, length);
    /* Works out the output size from the header alone; no pixels are decoded. The results are
       stored after this, so a failed probe leaves the caller's variables untouched. */
    jpeg_calc_output_dimensions(s_cinfo);
    if (width)
        *width = (int)s_cinfo->output_width;
    if (height)
        *height = (int)s_cinfo->output_height;
    if (components)
        *components = s_cinfo->output_components;
    jpeg_abort_decompress(s_cinfo); /* back to the start state for the next stream */
    s_err.armed = 0;
    return 0;
}

/* Thresholds by column x (first index) and row y. */
static const unsigned char kDither[4][4] = {{0, 4, 1, 5}, {6, 2, 7, 3}, {1, 5, 0, 4}, {7, 3, 6, 2}};

/* Rounds to a multiple of 8, going up when the three lost bits exceed the threshold. For c = 77
   the lost bits are 5: threshold 4 gives 80, threshold 5 gives 72. 0xF8 is never raised, as 256
   would overflow the field. */
static int Round5(int c, int t)
{
    int v = c & 0xF8;
    if (t < (c & 7) && v != 0xF8)
        v += 8;
    return v;
}

static int Round6(int c, int t)
{
    int v = c & 0xFC;
    /* Only two bits are lost here, so they are doubled to fit the same thresholds: c = 78 becomes
       80 below threshold 4, else 76. */
    if (t < 2 * (c & 3) && v != 0xFC)
        v += 4;
    return v;
}

unsigned short nxjpeg_pack16(int r, int g, int b, int mode, int dither, int x, int y)
{
    if (dither) {
        const int t = kDither[x & 3][y & 3];
        r = Round5(r, t);
        b = Round5(b, t);
        g = mode == 1 ? Round6(g, t) : Round5(g, t);
    }
    /* Red 255, green 128, blue 0 give 0xFC00 here and 0x7E00 in the 5-5-5 form below. */
    if (mode == 1)
        return (unsigned short)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    return (unsigned short)(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

int nxjpeg_decode(const unsigned char* data, unsigned long length, void* output, long pitch, long maxRows,
                  const unsigned char* colormap, int mode, int flags)
{
    JSAMPARRAY row;
    int grey;
    long y;
    if (!s_cinfo || !output || pitch <= 0)
        return 1;
    NxArmForStream();
    /* The error path reads no local variables, so none of them needs to be volatile, unlike in
       nxjpeg_create. */
    if (setjmp(s_err.jump))
        return NxAbandonStream();
    NxReadHeader(data, length);
    grey = s_cinfo->out_color_space == JCS_GRAYSCALE;
    /* Grey streams skip quantisation even when a palette is given; their levels are copied out as
       indices. */
    if (colormap && !grey) {
        /* Quantise to the given palette: its three rows live in the image pool. */
        JSAMPARRAY map = (*s_cinfo->mem->alloc_sarray)((j_common_ptr)s_cinfo, JPOOL_IMAGE, 256, 3);
        int i;
        for (i = 0; i < 256; ++i) {
            map[0][i] = colormap[i];
            map[1][i] = colormap[256 + i];
            map[2][i] = colormap[512 + i];
        }
        /* The library maps to a supplied palette only when the output has three colour components,
           hence RGB. A non-null colormap set before the start makes it use these entries instead
           of choosing its own. */
        s_cinfo->out_color_space = JCS_RGB;
        s_cinfo->quantize_colors = TRUE;
        s_cinfo->two_pass_quantize = TRUE;
        s_cinfo->dither_mode = JDITHER_FS;
        s_cinfo->desired_number_of_colors = 256;
        s_cinfo->actual_number_of_colors = 256;
        s_cinfo->colormap = map;
    } else if (!colormap && !grey && (mode == 0 || mode == 1)) {
        s_cinfo->out_color_space = JCS_RGB;
    }
    /* Flags of 5, for example, select the fast integer transform here and ordered dither in the
       row loop. */
    switch ((flags >> 2) & 3) {
    case 0: s_cinfo->dct_method = JDCT_ISLOW; break;
    case 1: s_cinfo->dct_method = JDCT_IFAST; break;
    default: s_cinfo->dct_method = JDCT_DEFAULT; break;
    }
    if (!colormap && (mode == 0 || mode == 1))
        s_cinfo->dither_mode = JDITHER_NONE;
    /* Must follow the settings above, because output_components depends on them: 1 when
       quantising, 3 for RGB. The row buffer is sized from it. */
    jpeg_calc_output_dimensions(s_cinfo);
    row = (*s_cinfo->mem->alloc_sarray)((j_common_ptr)s_cinfo, JPOOL_IMAGE,
                                        s_cinfo->output_width * (JDIMENSION)s_cinfo->output_components, 1);
    jpeg_start_decompress(s_cinfo);
    for (y = 0; s_cinfo->output_scanline < s_cinfo->output_height; ++y) {
        const long width = (long)s_cinfo->output_width < pitch ? (long)s_cinfo->output_width : pitch;
        const int nc = s_cinfo->output_components;
        long x;
        jpeg_read_scanlines(s_cinfo, row, 1);
        /* Surplus rows are still read, since jpeg_finish_decompress raises an error if scanlines
           are left over. */
        if (y >= maxRows)
            continue;
        if (colormap || (mode != 0 && mode != 1)) {
            /* Palette indices (or grey levels taken as indices), or the library's rows. */
            unsigned char* out = (unsigned char*)output + (size_t)y * (size_t)pitch * (size_t)nc;
            memcpy(out, row[0], (size_t)width * (size_t)nc);
        } else {
            unsigned short* out = (unsigned short*)output + (size_t)y * (size_t)pitch;
            const int dither = (flags & 3) == 1;
            for (x = 0; x < width; ++x) {
                const JSAMPLE* p = row[0] + x * nc;
                /* A grey row has one component, which is repeated for red, green and blue. */
                const int r = p[0], g = nc >= 3 ? p[1] : p[0], b = nc >= 3 ? p[2] : p[0];
                out[x] = nxjpeg_pack16(r, g, b, mode, dither, (int)x, (int)y);
            }
        }
    }
    jpeg_finish_decompress(s_cinfo);
    s_err.armed = 0;
    return 0;
}
