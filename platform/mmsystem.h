// Wave output: PCM buffers played on an output device, in the form of the multimedia
// services the program was designed against.
//
// What the media subsystem relies on, and what this keeps of it:
// - One output device (id 0) whose capabilities can be read and which is not
//   synchronous-only. It is the machine's default audio output through Qt Multimedia;
//   when the machine has none (a build server, a test run) it is a silent device that
//   keeps time with the system tick count, so that playback lasts exactly as long as the
//   sound would.
// - Open with a PCM format and no callback; prepare, write (one header at a time),
//   reset, unprepare, close; ask the position in bytes, samples or milliseconds.
// - There are no callbacks and no threads: a written header is marked done
//   (WHDR_DONE) when the device is asked about it (waveOutGetPosition, waveOutWrite,
//   waveOutReset, waveOutUnprepareHeader) and the sound has run out. Loops: a header
//   flagged WHDR_BEGINLOOP | WHDR_ENDLOOP plays dwLoops times (0xFFFFFFFF: until reset).
// Left out: several devices, volume, pitch and rate, more than one header in the queue,
// callbacks of every kind, formats other than 8, 16 and 32-bit integer PCM (refused with
// WAVERR_BADFORMAT when the device is real; the silent device plays any PCM format whose
// block alignment is whole samples).
#pragma once
#include "platform/windows.h"

typedef UINT MMRESULT;
struct NXWaveOut;
typedef NXWaveOut* HWAVEOUT;

enum : MMRESULT {
    MMSYSERR_NOERROR = 0,
    MMSYSERR_ERROR = 1,
    MMSYSERR_BADDEVICEID = 2,
    MMSYSERR_INVALHANDLE = 5,
    MMSYSERR_NODRIVER = 6,
    MMSYSERR_NOMEM = 7,
    MMSYSERR_INVALFLAG = 10,
    MMSYSERR_INVALPARAM = 11,
    WAVERR_BADFORMAT = 32,
    WAVERR_STILLPLAYING = 33,
    WAVERR_UNPREPARED = 34,
};

constexpr WORD WAVE_FORMAT_PCM = 1;
constexpr WORD WAVE_FORMAT_IMA_ADPCM = 0x11;
constexpr DWORD CALLBACK_NULL = 0;

#pragma pack(push, 2)
struct WAVEFORMAT {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
};
struct PCMWAVEFORMAT {
    WAVEFORMAT wf;
    WORD wBitsPerSample;
};
#pragma pack(pop)
static_assert(sizeof(PCMWAVEFORMAT) == 16, "the format record of a PCM wave file");

enum : DWORD {
    WHDR_DONE = 0x01,
    WHDR_PREPARED = 0x02,
    WHDR_BEGINLOOP = 0x04,
    WHDR_ENDLOOP = 0x08,
    WHDR_INQUEUE = 0x10,
};

struct WAVEHDR {
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    WAVEHDR* lpNext;
    DWORD_PTR reserved;
};

constexpr DWORD WAVECAPS_SYNC = 0x10;

struct WAVEOUTCAPS {
    WORD wMid;
    WORD wPid;
    UINT vDriverVersion;
    char szPname[32];
    DWORD dwFormats;
    WORD wChannels;
    WORD wReserved1;
    DWORD dwSupport;
};

enum : UINT { TIME_MS = 1, TIME_SAMPLES = 2, TIME_BYTES = 4 };

struct MMTIME {
    UINT wType;
    union {
        DWORD ms;
        DWORD sample;
        DWORD cb;
    } u;
};

UINT waveOutGetNumDevs();
MMRESULT waveOutGetDevCaps(UINT_PTR deviceId, WAVEOUTCAPS* caps, UINT size);
// format: a PCMWAVEFORMAT (tag 1). Only CALLBACK_NULL is accepted.
MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const PCMWAVEFORMAT* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags);
MMRESULT waveOutClose(HWAVEOUT device);   // WAVERR_STILLPLAYING while a header is queued
MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutReset(HWAVEOUT device);   // stops at once; the header is marked done
MMRESULT waveOutGetPosition(HWAVEOUT device, MMTIME* time, UINT size);

// Test and set-up hooks: force the silent device (true) or let the machine's output be
// used when there is one (false, the default); the silent device's clock (null: the
// system tick count).
void NXWaveOutUseSilentDevice(bool silent);
void NXWaveOutSetClock(DWORD (*tickCount)());
// How many devices are open now (a leak check for tests).
int NXWaveOutOpenCount();
