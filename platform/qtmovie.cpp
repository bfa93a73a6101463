// Movie services: files are read whole into memory; the movie codecs module
// (moviecodecs/moviereader.cpp), loaded on the first movie, demuxes and decodes them.
// A movie here holds what the controller needs: its frames' times, its sound track
// (decoded whole, 16-bit PCM, that a playing controller hands to the wave output from
// the time it plays at) and the pixels of the frame shown last.
#include "platform/qtmovie.h"
#include "platform/core_regularfile.h"
#include "platform/mmsystem.h"
#include "platform/moviecodecs/moviecodecs.h"
#include "platform/winuser.h"
#include "platform/wingdi.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <memory>
#include <span>
#include <vector>

namespace {

// The controller's own repaint timer on the window (other timers are the window's).
constexpr UINT kControllerTimer = 0x4D43;
// Floor for the repaint period. A movie with 5 ms frames is still repainted every 10 ms, and
// frames are skipped rather than slowed, since painting picks the frame by time.
constexpr UINT kMinFrameIntervalMs = 10;

DWORD (*g_tickCount)() = nullptr;
DWORD Now() { return g_tickCount ? g_tickCount() : ::GetTickCount(); }

// value * to / from, rounded to the nearest (halves away from zero); the extremes of the
// range pass as they are, a result out of range gives INT64_MIN.
int64_t Rescale(int64_t value, int64_t from, int64_t to)
{
    if (value == INT64_MIN || value == INT64_MAX)
        return value;
    // A zero or negative source scale would divide by zero or flip the sign, so it gives the
    // out-of-range value instead.
    if (from <= 0 || to < 0)
        return INT64_MIN;
    // The product of two 64-bit values always fits in 128 bits, so only the final quotient needs a
    // range check.
    const __int128 product = __int128(value) * to;
    const __int128 half = from / 2;
    // Integer division truncates, so a negative product is negated first to round like a positive
    // one: 3 from scale 2 to 1 gives (3 + 1) / 2 = 2, and -3 gives -2.
    const __int128 q = product >= 0 ? (product + half) / from : -((-product + half) / from);
    if (q > INT64_MAX || q < INT64_MIN)
        return INT64_MIN;
    return int64_t(q);
}

}  // namespace

struct NXMovieFile {
    std::vector<uint8_t> bytes;
};

// Owns the codecs' movie and closes it on destruction. The sound and pixels point into that
// memory, so they end with it. Copying is barred because two copies would close the same codec
// movie twice.
struct NXMovie {
    const NXMovieCodecTable* codecs = nullptr;
    NXCodecMovie* codec = nullptr;
    // Frames in presentation order: the start time of each (movie units).
    std::vector<int64_t> frames;
    int64_t duration = 0;
    int32_t scale = 1000;
    int width = 0, height = 0;
    // The sound track, 16-bit PCM (empty for a silent movie), held by the codecs' movie.
    std::span<const int16_t> sound;
    PCMWAVEFORMAT soundFormat{};
    // The frame shown last: its pixels (width x height, 0x00RRGGBB, held by the codecs'
    // movie), null until one is decoded.
    const uint32_t* pixels = nullptr;

    NXMovie() = default;
    NXMovie(const NXMovie&) = delete;
    NXMovie& operator=(const NXMovie&) = delete;
    ~NXMovie()
    {
        if (codec)
            codecs->close(codec);
    }

    // Finds the last frame starting at or before t. With starts 0, 100, 200, t = 150 finds 200 as
    // the first later start and steps back to index 1. Times before the first start give 0, times
    // past the last give the last frame.
    size_t FrameAt(int64_t t) const
    {
        auto it = std::upper_bound(frames.begin(), frames.end(), t);
        return it == frames.begin() ? 0 : size_t(it - frames.begin()) - 1;
    }
    bool Show(size_t i)
    {
        pixels = codecs->show(codec, i);
        return pixels != nullptr;
    }
};

// The position is not stored continuously: it is the time at startTick plus the elapsed ticks
// scaled by the rate. The movie is borrowed and must outlive the controller, because even stopping
// the sound releases a buffer inside the movie.
struct NXMovieController {
    HMOVIE movie = nullptr;
    HWND window = nullptr;
    RECT rect{};
    int32_t rate = 0;
    int64_t time = 0;       // movie units at startTick
    DWORD startTick = 0;
    bool loop = false;
    bool timer = false;
    // SIZE_MAX matches no frame index, so the first timer tick asks for a repaint if nothing has
    // been painted yet.
    size_t shownFrame = SIZE_MAX;
    HWAVEOUT wave = nullptr;   // open while the sound track plays
    // The wave device refers to this header while it plays, so it lives in the controller and not
    // on the stack of StartSound.
    WAVEHDR header{};

    // The sound track from movie time t, when the movie plays forward at its own rate.
    void StartSound(int64_t t)
    {
        StopSound();
        const PCMWAVEFORMAT& f = movie->soundFormat;
        if (rate != kQTFixedOne || movie->sound.empty() || f.wf.nBlockAlign == 0)
            return;
        const size_t frames = movie->sound.size() / f.wf.nChannels;
        // Converts movie units to sample frames: t = 1500 at scale 1000 with 22050 Hz sound starts
        // at sample frame 33075.
        const int64_t at = Rescale(t, movie->scale, f.wf.nSamplesPerSec);
        const size_t from = size_t(std::clamp<int64_t>(at, 0, int64_t(frames)));
        if (from >= frames)
            return;
        // Failing to open the device is not an error for the caller; the pictures play on without
        // sound.
        if (waveOutOpen(&wave, 0, &f, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
            wave = nullptr;
            return;
        }
        header = WAVEHDR{};
        // The offset counts 16-bit samples, hence the channel factor, while the buffer length
        // below is in bytes.
        header.lpData = reinterpret_cast<LPSTR>(const_cast<int16_t*>(movie->sound.data() + from * f.wf.nChannels));
        header.dwBufferLength = DWORD((frames - from) * f.wf.nBlockAlign);
        if (waveOutPrepareHeader(wave, &header, sizeof header) != MMSYSERR_NOERROR ||
            waveOutWrite(wave, &header, sizeof header) != MMSYSERR_NOERROR)
            StopSound();
    }
    void StopSound()
    {
        if (!wave)
            return;
        // The reset makes the device give the buffer back. Unpreparing a header that is still
        // queued fails, so this order must stay.
        waveOutReset(wave);
        waveOutUnprepareHeader(wave, &header, sizeof header);
        waveOutClose(wave);
        wave = nullptr;
    }

    // Returns the position now. Within the movie it changes nothing, so rounding does not build up
    // from call to call; at either end it wraps or stops playback, and callers rely on that side
    // effect.
    int64_t Update()
    {
        if (rate == 0)
            return time;
        const DWORD now = Now();
        // Unsigned 32-bit subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        const int64_t elapsedMs = int64_t(DWORD(now - startTick));
        // At normal speed kQTFixedOne cancels out: 500 ms at scale 600 is 300 units. The rate is
        // widened before it is negated so that the lowest 32-bit value does not overflow.
        const int64_t step =
            Rescale(elapsedMs, int64_t(1000) * kQTFixedOne, (rate < 0 ? -int64_t(rate) : int64_t(rate)) * movie->scale);
        int64_t t = time + (rate < 0 ? -step : step);
        const int64_t d = movie->duration;
        if (t >= d || t < 0) {
            if (loop && d > 0) {
                // The remainder keeps the sign of t, so backward play needs the correction: with d
                // = 1000, 2300 becomes 300, and -250 becomes 750.
                t %= d;
                if (t < 0)
                    t += d;
                time = t;
                startTick = now;
                StartSound(t);   // the sound goes round with the pictures
            } else {
                t = t < 0 ? 0 : d;
                rate = 0;
                StopTimer();
                StopSound();
                time = t;
                startTick = now;
            }
        }
        return t;
    }
    void StartTimer()
    {
        if (!window || !::IsWindow(window))
            return;
        // Used when there is a single frame and so no interval to derive.
        int64_t ms = 100;
        // The average frame length in milliseconds: 10000 units at scale 1000 over 250 frames give
        // 40 ms. The play rate does not enter, so faster play skips frames.
        if (movie->frames.size() > 1)
            ms = Rescale(movie->duration, int64_t(movie->scale) * int64_t(movie->frames.size()), 1000);
        ms = std::clamp<int64_t>(ms, kMinFrameIntervalMs, 1000);
        // Setting a timer with the same id on the same window replaces the old one, so repeated
        // calls do not pile up timers.
        timer = ::SetTimer(window, kControllerTimer, UINT(ms), nullptr) != 0;
    }
    void StopTimer()
    {
        if (timer && window && ::IsWindow(window))
            ::KillTimer(window, kControllerTimer);
        timer = false;
    }
    void Invalidate()
    {
        if (window && ::IsWindow(window))
            ::InvalidateRect(window, &rect, FALSE);
    }
    void Paint(HDC dc)
    {
        const size_t f = movie->FrameAt(Update());
        if (!movie->Show(f))
            return;
        // Recorded only after a successful decode, so a frame that failed is asked for again on
        // later timer ticks.
        shownFrame = f;
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
        bmi.bmiHeader.biWidth = movie->width;
        bmi.bmiHeader.biHeight = -movie->height;   // top-down
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        ::StretchDIBits(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0, 0, movie->width,
                        movie->height, movie->pixels, &bmi, DIB_RGB_COLORS, SRCCOPY);
    }
};

// ---- Files --------------------------------------------------------------------------------

namespace {

// Kept per thread, so a refusal on one thread does not overwrite another's. The pointer handed out
// by QTMovieRefusal is good only until the next open or refusal on that thread.
thread_local std::string t_refusal;

int Refuse(std::string why)
{
    t_refusal = std::move(why);
    return 1;
}

// Turns the loader's message into a sentence with a capital and a full stop. The cast to unsigned
// char keeps toupper defined for bytes above 127.
int RefuseWithoutCodecs()
{
    std::string why = NXMovieCodecsError();
    if (!why.empty())
        why[0] = char(std::toupper((unsigned char)why[0]));
    return Refuse(why.empty() ? "The movie codecs cannot be used." : why + ".");
}

}  // namespace

const char* QTMovieRefusal() { return t_refusal.c_str(); }

int QTOpenMovieBytes(const void* bytes, size_t size, HMOVIEFILE* file)
{
    t_refusal.clear();
    if (!file)
        return 1;
    *file = nullptr;
    if (!bytes || size == 0)
        return Refuse("The file is empty.");
    if (size > kQTMaxMovieFileBytes)
        return Refuse("The file is larger than " + std::to_string(kQTMaxMovieFileBytes >> 20) + " MB.");
    auto f = std::make_unique<NXMovieFile>();
    // The file object keeps its own copy, so the caller may free its buffer as soon as this
    // returns.
    f->bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    const NXMovieCodecTable* codecs = NXLoadMovieCodecs();
    if (!codecs)
        return RefuseWithoutCodecs();
    if (codecs->probe(f->bytes.data(), f->bytes.size()) != 0)
        return Refuse("The file is not a movie of a kind the program reads, or it is damaged or cut short.");
    *file = f.release();
    return 0;
}

int QTOpenMovieFile(const char* path, HMOVIEFILE* file)
{
    t_refusal.clear();
    if (!file)
        return 1;
    *file = nullptr;
    if (!path || !*path)
        return Refuse("No file is named.");
    std::string bytes;
    bool opened = false;
    // The size limit goes to the reader as well. The opened flag separates a file that could not
    // be opened from one that failed while being read, and errno then picks the message.
    if (!NXReadRegularFile(path, bytes, kQTMaxMovieFileBytes, &opened)) {
        if (!opened)
            return Refuse(errno == ENOENT ? "The file does not exist."
                                          : "The file cannot be read: it is not a regular file, or access is denied.");
        if (errno == EFBIG)
            return Refuse("The file is larger than " + std::to_string(kQTMaxMovieFileBytes >> 20) + " MB.");
        return Refuse("The file cannot be read whole.");
    }
    return QTOpenMovieBytes(bytes.data(), bytes.size(), file);
}

void QTCloseMovieFile(HMOVIEFILE file) { delete file; }

// ---- Movies -------------------------------------------------------------------------------

int QTNewMovieFromFile(HMOVIE* out, HMOVIEFILE file)
{
    if (!out)
        return 1;
    *out = nullptr;
    if (!file)
        return 1;
    t_refusal.clear();
    const NXMovieCodecTable* codecs = NXLoadMovieCodecs();
    if (!codecs)
        return RefuseWithoutCodecs();
    NXCodecMovie* made = codecs->open(file->bytes.data(), file->bytes.size());
    if (!made)
        return Refuse("The movie's pictures cannot be decoded: their compression is unknown, or the file is damaged "
                      "or cut short.");
    auto movie = std::make_unique<NXMovie>();
    movie->codecs = codecs;
    // From here the NXMovie destructor closes the codec movie, including on the refusal below.
    movie->codec = made;
    NXCodecMovieInfo info;
    codecs->describe(made, &info);
    movie->width = info.width;
    movie->height = info.height;
    movie->scale = info.scale;
    movie->duration = info.duration;
    movie->frames.assign(info.frameTimes, info.frameTimes + info.frameCount);
    if (info.sound && info.soundCount > 0 && info.soundChannels > 0) {
        movie->sound = {info.sound, info.soundCount};
        // Bytes per sample frame: stereo gives 4, so 44100 Hz makes 176400 bytes per second.
        const WORD align = WORD(info.soundChannels * 2);
        movie->soundFormat = {
            {WAVE_FORMAT_PCM, WORD(info.soundChannels), DWORD(info.soundRate), DWORD(info.soundRate) * align, align}, 16};
    }
    // Decoding the first frame now refuses an undecodable movie at opening. It also guarantees at
    // least one frame, which QTMCStep needs for its clamp to n - 1.
    if (movie->frames.empty() || !movie->Show(0))
        return Refuse("The movie's first picture cannot be shown.");
    *out = movie.release();
    return 0;
}

void QTDisposeMovie(HMOVIE movie) { delete movie; }

void QTGetMovieBox(HMOVIE movie, RECT* box)
{
    if (!box)
        return;
    *box = RECT{0, 0, movie ? movie->width : 0, movie ? movie->height : 0};
}

int32_t QTGetMovieDuration(HMOVIE movie) { return movie ? int32_t(movie->duration) : 0; }
int32_t QTGetMovieTimeScale(HMOVIE movie) { return movie ? movie->scale : 0; }
int32_t QTGetMoviePreferredRate(HMOVIE movie) { return movie ? kQTFixedOne : 0; }
int32_t QTGetMovieFrameCount(HMOVIE movie) { return movie ? int32_t(movie->frames.size()) : 0; }

// The samples stay owned by the movie and are valid until it is disposed. The count covers all
// channels: one second of 44100 Hz stereo is 88200.
int QTGetMovieSound(HMOVIE movie, PCMWAVEFORMAT* format, const int16_t** samples, size_t* count)
{
    if (!movie || movie->sound.empty())
        return 1;
    if (format)
        *format = movie->soundFormat;
    if (samples)
        *samples = movie->sound.data();
    if (count)
        *count = movie->sound.size();
    return 0;
}

void QTConvertTime(QTTimeRecord* time, int32_t newScale)
{
    if (!time || newScale <= 0 || time->scale <= 0)
        return;
    time->value = Rescale(time->value, time->scale, newScale);
    time->scale = newScale;
}

int QTDecodeMovieFrame(HMOVIE movie, int32_t time, uint32_t* pixels, size_t pixelCount)
{
    // The buffer size is given in pixels, not bytes.
    if (!movie || !pixels || pixelCount < size_t(movie->width) * size_t(movie->height))
        return 1;
    const int64_t t = std::clamp<int64_t>(time, 0, movie->duration);
    // This replaces the movie's current pixels, which does not disturb a controller on the same
    // movie, since painting decodes its own frame again.
    if (!movie->Show(movie->FrameAt(t)))
        return 1;
    std::memcpy(pixels, movie->pixels, size_t(movie->width) * size_t(movie->height) * sizeof(uint32_t));
    return 0;
}

// ---- Controllers --------------------------------------------------------------------------

HMOVIECONTROLLER QTNewMovieController(HMOVIE movie, const RECT* rect, HWND window)
{
    if (!movie || !window)
        return nullptr;
    auto* c = new NXMovieController;
    c->movie = movie;
    c->window = window;
    c->rect = rect ? *rect : RECT{0, 0, movie->width, movie->height};
    c->startTick = Now();
    c->Invalidate();
    return c;
}

void QTDisposeMovieController(HMOVIECONTROLLER c)
{
    if (!c)
        return;
    c->StopTimer();
    c->StopSound();
    delete c;
}

void QTMCPlay(HMOVIECONTROLLER c, int32_t rate)
{
    if (!c)
        return;
    // Settles the position under the old rate first. Otherwise, after 2 seconds at normal speed, a
    // change to double speed would count those seconds twice over.
    c->time = c->Update();
    c->startTick = Now();
    c->rate = rate;
    if (rate != 0)
        c->StartTimer();
    else
        c->StopTimer();
    c->StartSound(c->time);   // stops the sound unless the movie plays at its own rate
}

void QTMCGoToTime(HMOVIECONTROLLER c, const QTTimeRecord* time)
{
    if (!c || !time)
        return;
    QTTimeRecord t = *time;
    QTConvertTime(&t, c->movie->scale);
    // Called for its side effect: if playback has already run past the end, this stops it before
    // the new time is set, so the seek does not revive it.
    c->Update();
    c->time = std::clamp<int64_t>(t.value, 0, c->movie->duration);
    c->startTick = Now();
    if (c->wave)
        c->StartSound(c->time);   // a playing sound goes on from the new time
    c->Invalidate();
}

void QTMCStep(HMOVIECONTROLLER c, int frames)
{
    if (!c)
        return;
    QTMCPlay(c, 0);
    const int64_t n = int64_t(c->movie->frames.size());
    // Steps past either end stop at the first or last frame: from frame 3, -5 gives 0. Stepping by
    // 0 goes back to the start of the current frame.
    const int64_t i = std::clamp<int64_t>(int64_t(c->movie->FrameAt(c->time)) + frames, 0, n - 1);
    c->time = c->movie->frames[size_t(i)];
    c->Invalidate();
}

void QTMCSetLooping(HMOVIECONTROLLER c, BOOL loop)
{
    if (c)
        c->loop = loop != FALSE;
}

int32_t QTMCGetPlayRate(HMOVIECONTROLLER c)
{
    if (!c)
        return 0;
    // Playback stops only when the position is brought up to date, so a finished movie would
    // otherwise still report its old rate.
    c->Update();
    return c->rate;
}

int32_t QTMCGetCurrentTime(HMOVIECONTROLLER c) { return c ? int32_t(c->Update()) : 0; }

HWAVEOUT QTMCGetSoundDevice(HMOVIECONTROLLER c) { return c ? c->wave : nullptr; }

void QTMCSetControllerBoundsRect(HMOVIECONTROLLER c, const RECT* rect)
{
    if (!c || !rect)
        return;
    // Both the old and the new area are repainted; the first call must come before the rectangle
    // changes.
    c->Invalidate();
    c->rect = *rect;
    c->Invalidate();
}

BOOL QTMCIsPlayerEvent(HMOVIECONTROLLER c, HWND window, UINT message, WPARAM wParam, LPARAM)
{
    if (!c || window != c->window)
        return FALSE;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The Begin/End pair also validates the window's update region; without it the system
        // would keep sending WM_PAINT.
        HDC dc = ::BeginPaint(window, &ps);
        if (dc)
            c->Paint(dc);
        ::EndPaint(window, &ps);
        return TRUE;
    }
    // Claims the erase as done, so the background is not drawn between frames and the picture does
    // not flicker.
    case WM_ERASEBKGND:
        return TRUE;
    case WM_TIMER:
        if (wParam != kControllerTimer)
            return FALSE;
        // The tick also drives looping and stopping at the end through Update, and repaints only
        // when the frame has changed.
        if (c->movie->FrameAt(c->Update()) != c->shownFrame)
            c->Invalidate();
        return TRUE;
    default:
        return FALSE;
    }
}

// Null brings back the system tick count. A switch during play would subtract a startTick of one
// clock from the time of the other, so set it before playback starts.
void QTSetMovieClock(DWORD (*tickCount)()) { g_tickCount = tickCount; }
