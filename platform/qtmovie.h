// Movie services: opening AVI and QuickTime movie files, their natural size, duration
// and time scale, and a movie controller that plays a movie in a window.
//
// What the media subsystem relies on, and what this keeps of it:
// - Open a movie file (0 = opened), make a movie from it (0 = made; the file may be
//   closed at once and the movie stays usable), close the file. A file that cannot be
//   read, is not an AVI or QuickTime movie, has no video track or whose first frame does
//   not decode gives non-zero, never a crash.
// - Movie box (natural size, top-left at 0, 0), duration and current time in the movie's
//   own units, the time scale (units per second), the preferred rate (16.16 fixed, 1.0),
//   and time records converted between scales.
// - The controller draws the movie into its rectangle of the window (scaled to it) when
//   offered WM_PAINT, plays at a rate, goes to a time, steps frames and loops. There are
//   no threads: the clock is the system tick count, read when the controller is asked
//   for its time or rate and when it is offered a WM_TIMER; while playing it runs a
//   timer of its own on the window to repaint at the frame interval (its messages are
//   consumed; all other timers are left to the window).
// - A movie's sound track (the best one, at most two channels kept) is decoded whole into
//   16-bit PCM when the movie is made; a controller playing forward at rate 1.0 plays it
//   on the wave output (the machine's audio output, or the silent clock device) from the
//   time it plays at, and stops it when it stops, goes elsewhere, steps or is disposed of.
//   A track that does not decode leaves the movie silent.
// Left out: sound at other rates and backwards, edit lists, the controller's visible
// bar and its mouse handling (movies are shown without a bar), palettes.
#pragma once
#include "platform/mmsystem.h"
#include "platform/windows.h"
#include <cstddef>
#include <cstdint>

struct NXMovieFile;
struct NXMovie;
struct NXMovieController;
typedef NXMovieFile* HMOVIEFILE;
typedef NXMovie* HMOVIE;
typedef NXMovieController* HMOVIECONTROLLER;

// A time: value in units of scale per second (base unused, 0).
struct QTTimeRecord {
    int64_t value = 0;
    int32_t scale = 1000;
    int32_t base = 0;
};

constexpr int32_t kQTFixedOne = 0x10000;   // rate 1.0 in 16.16 fixed point

// The largest movie file read (bytes) and the largest frame (pixels a side).
constexpr size_t kQTMaxMovieFileBytes = size_t(256) << 20;
constexpr int kQTMaxMovieSide = 4096;

// Files. 0 = opened; the file is read whole into memory. Only a regular file is read: a
// folder, pipe or device is refused at once.
int QTOpenMovieFile(const char* path, HMOVIEFILE* file);
// The same from bytes in memory (copied).
int QTOpenMovieBytes(const void* bytes, size_t size, HMOVIEFILE* file);
void QTCloseMovieFile(HMOVIEFILE file);

// Movies. 0 = made; *movie is null otherwise.
int QTNewMovieFromFile(HMOVIE* movie, HMOVIEFILE file);
void QTDisposeMovie(HMOVIE movie);
void QTGetMovieBox(HMOVIE movie, RECT* box);
int32_t QTGetMovieDuration(HMOVIE movie);
int32_t QTGetMovieTimeScale(HMOVIE movie);
int32_t QTGetMoviePreferredRate(HMOVIE movie);
int32_t QTGetMovieFrameCount(HMOVIE movie);
// The decoded sound track: its format (16-bit PCM), the interleaved samples (owned by the
// movie) and their count. 0 = the movie has sound.
int QTGetMovieSound(HMOVIE movie, PCMWAVEFORMAT* format, const int16_t** samples, size_t* count);
// Why the last refused QTOpenMovieFile, QTOpenMovieBytes or QTNewMovieFromFile of this
// thread was refused, as a sentence for the user (empty after one that succeeded).
const char* QTMovieRefusal();
// Rewrites the record's value in the new scale (rounded to nearest); a scale that is
// not positive leaves the record as it is.
void QTConvertTime(QTTimeRecord* time, int32_t newScale);
// Decodes the frame shown at the time (movie units, clamped to the movie) into
// width x height pixels 0x00RRGGBB, rows top to bottom. 0 = decoded.
int QTDecodeMovieFrame(HMOVIE movie, int32_t time, uint32_t* pixels, size_t pixelCount);

// Controllers. Null when the movie or the window is missing.
HMOVIECONTROLLER QTNewMovieController(HMOVIE movie, const RECT* rect, HWND window);
void QTDisposeMovieController(HMOVIECONTROLLER controller);
// Plays at the rate (16.16 fixed; 0 stops, negative plays backwards).
void QTMCPlay(HMOVIECONTROLLER controller, int32_t rate);
void QTMCGoToTime(HMOVIECONTROLLER controller, const QTTimeRecord* time);
// Stops and moves by whole frames (clamped to the first and last frame).
void QTMCStep(HMOVIECONTROLLER controller, int frames);
void QTMCSetLooping(HMOVIECONTROLLER controller, BOOL loop);
// The rate now (0 once a movie that does not loop has reached its end).
int32_t QTMCGetPlayRate(HMOVIECONTROLLER controller);
int32_t QTMCGetCurrentTime(HMOVIECONTROLLER controller);
// The wave output the controller's sound plays on, null while no sound plays.
HWAVEOUT QTMCGetSoundDevice(HMOVIECONTROLLER controller);
// Fits the movie to a new rectangle of the window.
void QTMCSetControllerBoundsRect(HMOVIECONTROLLER controller, const RECT* rect);
// Offers a window message; TRUE when the controller consumed it.
BOOL QTMCIsPlayerEvent(HMOVIECONTROLLER controller, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The controllers' clock (the system tick count unless a test gives another); null
// restores it.
void QTSetMovieClock(DWORD (*tickCount)());
