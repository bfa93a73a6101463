// Video file services: AVI movie files written frame by frame, and the video
// compressors that shrink the frames on the way.
//
// What the movie recorder relies on, and what this keeps of it:
// - A file opened for writing (OF_WRITE | OF_CREATE) holds one video stream. Its frames
//   are device-independent bitmaps (bottom-up rows, BI_RGB, 8, 16 (5-5-5) or 24 bits)
//   of the format given to the stream; every frame is a key frame.
// - A compressed stream made from the raw one with a compressor's four-character code
//   encodes each frame written to it; a raw stream written directly stores the frames
//   uncompressed. The file is complete when it is released: its index and header are
//   written then.
// - Compressors: "MSVC" (Video 1, 16 bits; the default), "MJPG" (Motion JPEG), "cvid"
//   (Cinepak). A code of another compressor cannot be opened (ICOpen gives null), as
//   with a compressor the machine lacks; "DIB " stands for full, uncompressed frames
//   and opens nothing either.
// - The compressor chooser (ICCompressorChoose, AVISaveOptions) is a small dialog of its
//   own; tests answer it through a hook.
// Left out: sound streams, reading AVI files (the movie services read them), data rates,
// interleaving and the compressors' own configuration dialogs.
#pragma once
#include "platform/windows.h"
#include <cstdint>

#ifndef mmioFOURCC
#define mmioFOURCC(a, b, c, d) \
    ((DWORD)(BYTE)(a) | ((DWORD)(BYTE)(b) << 8) | ((DWORD)(BYTE)(c) << 16) | ((DWORD)(BYTE)(d) << 24))
#endif
#define streamtypeVIDEO mmioFOURCC('v', 'i', 'd', 's')
#define ICTYPE_VIDEO mmioFOURCC('v', 'i', 'd', 'c')

typedef int32_t HRESULT;
#define AVIERR_OK 0
#define AVIERR_BADPARAM ((HRESULT)0x80044065)
#define AVIERR_FILEOPEN ((HRESULT)0x80044074)
#define AVIERR_FILEWRITE ((HRESULT)0x80044073)
#define AVIERR_NOCOMPRESSOR ((HRESULT)0x80044071)
#define AVIERR_COMPRESSOR ((HRESULT)0x8004406E)
#define AVIERR_MEMORY ((HRESULT)0x80044067)
#define AVIERR_BADFORMAT ((HRESULT)0x80044066)

#define AVIIF_KEYFRAME 0x00000010
#define AVICOMPRESSF_INTERLEAVE 0x00000001
#define AVICOMPRESSF_DATARATE 0x00000002
#define AVICOMPRESSF_KEYFRAMES 0x00000004
#define AVICOMPRESSF_VALID 0x00000008

#define ICMODE_COMPRESS 1
#define ICMODE_QUERY 4
#define ICMF_CHOOSE_KEYFRAME 0x0001
#define ICMF_COMPVARS_VALID 0x00000001

struct NXAviFile;
struct NXAviStream;
struct NXCompressor;
typedef NXAviFile* PAVIFILE;
typedef NXAviStream* PAVISTREAM;
typedef NXCompressor* HIC;

struct AVISTREAMINFO {
    DWORD fccType = 0;
    DWORD fccHandler = 0;
    DWORD dwFlags = 0;
    DWORD dwCaps = 0;
    WORD wPriority = 0;
    WORD wLanguage = 0;
    DWORD dwScale = 0;
    DWORD dwRate = 0;           // frames per second = dwRate / dwScale
    DWORD dwStart = 0;
    DWORD dwLength = 0;
    DWORD dwInitialFrames = 0;
    DWORD dwSuggestedBufferSize = 0;
    DWORD dwQuality = 0;
    DWORD dwSampleSize = 0;
    RECT rcFrame = {0, 0, 0, 0};
    DWORD dwEditCount = 0;
    DWORD dwFormatChangeCount = 0;
    char szName[64] = {};
};

struct AVICOMPRESSOPTIONS {
    DWORD fccType;
    DWORD fccHandler;
    DWORD dwKeyFrameEvery;
    DWORD dwQuality;            // 0..10000, or (DWORD)-1 for the compressor's default
    DWORD dwBytesPerSecond;
    DWORD dwFlags;
    LPVOID lpFormat;
    DWORD cbFormat;
    LPVOID lpParms;
    DWORD cbParms;
    DWORD dwInterleaveEvery;
};

struct ICINFO {
    DWORD dwSize;
    DWORD fccType;
    DWORD fccHandler;
    DWORD dwFlags;
    DWORD dwVersion;
    DWORD dwVersionICM;
    WCHAR szName[16];           // short name
    WCHAR szDescription[128];   // long name
    WCHAR szDriver[128];
};

struct COMPVARS {
    LONG cbSize;
    DWORD dwFlags;
    HIC hic;
    DWORD fccType;
    DWORD fccHandler;
    LPBITMAPINFO lpbiIn;
    LPBITMAPINFO lpbiOut;
    LPVOID lpBitsOut;
    LPVOID lpBitsPrev;
    LONG lFrame;
    LONG lKey;                  // key frame every lKey frames
    LONG lDataRate;             // kilobytes per second
    LONG lQ;                    // quality
    LONG lKeyCount;
    LPVOID lpState;
    LONG cbState;
};

// Version of the services: 0x010A0000 (1.10).
DWORD VideoForWindowsVersion();
void AVIFileInit();
void AVIFileExit();

// Files and streams. Reference counted: a release drops one reference; the file is
// finished and closed when its last reference goes (its streams hold one each).
HRESULT AVIFileOpen(PAVIFILE* file, LPCSTR path, UINT mode, LPVOID handler);
HRESULT AVIFileCreateStream(PAVIFILE file, PAVISTREAM* stream, AVISTREAMINFO* info);
ULONG AVIFileRelease(PAVIFILE file);
// Drops the caller's reference like AVIFileRelease and tells whether the movie was written
// whole: AVIERR_FILEWRITE when a frame, the file's end (its index) or the closing failed
// or the file was left with frames unwritten, else AVIERR_OK (also while other references
// remain; the file is closed by the last of them).
HRESULT NXAviFileClose(PAVIFILE file);
// A stream that compresses what is written to it into the raw stream's place in the file.
HRESULT AVIMakeCompressedStream(PAVISTREAM* compressed, PAVISTREAM source, AVICOMPRESSOPTIONS* options,
                                LPVOID handler);
// The format of the frames written (a BITMAPINFOHEADER and its colour table); set
// once, before the first frame.
HRESULT AVIStreamSetFormat(PAVISTREAM stream, LONG position, LPVOID format, LONG size);
// Writes frames at the stream's end (position must be the count written so far).
HRESULT AVIStreamWrite(PAVISTREAM stream, LONG start, LONG samples, LPVOID buffer, LONG bufferSize,
                       DWORD flags, LONG* samplesWritten, LONG* bytesWritten);
ULONG AVIStreamRelease(PAVISTREAM stream);

// The compressor chooser for one or more streams: fills each options record. IDOK/IDCANCEL.
INT_PTR AVISaveOptions(HWND parent, UINT flags, int streams, PAVISTREAM* stream, AVICOMPRESSOPTIONS** options);
HRESULT AVISaveOptionsFree(int streams, AVICOMPRESSOPTIONS** options);

// Compressors.
HIC ICOpen(DWORD type, DWORD handler, UINT mode);
LRESULT ICGetInfo(HIC compressor, ICINFO* info, DWORD size);
LRESULT ICClose(HIC compressor);
BOOL ICCompressorChoose(HWND parent, UINT flags, LPVOID input, LPVOID data, COMPVARS* state, LPCSTR title);
void ICCompressorFree(COMPVARS* state);

// Tests and tools: the chooser's answer. The hook gets the four-character code, key
// frame interval and quality offered first, may change them and returns IDOK or IDCANCEL.
struct NXCompressorChoice {
    DWORD handler;              // 0 or mmioFOURCC('D','I','B',' '): full frames
    LONG keyFrameEvery;
    LONG quality;
};
typedef int (*NXCompressorChooserHook)(NXCompressorChoice* choice);
NXCompressorChooserHook NXSetCompressorChooserHook(NXCompressorChooserHook hook);
