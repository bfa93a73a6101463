/*
 * Plays one movie through the platform's movie services. Load opens the file and makes the movie,
 * but the controller is made by the first Attach that has both a movie and a window. Playing,
 * seeking, stepping and the position and length all go through that controller; without it they do
 * nothing or give FALSE or 0. Unload frees both, and Load starts with it, so an item can be loaded
 * again.
 */
#include "mediaobjects/movieitem.h"
#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Whether the system takes a file name of this length: the whole name, and each folder
// or file name in it, within the system's limits.
bool NameFitsTheSystem(const char* path)
{
    // The terminating null counts towards PATH_MAX, so a name of exactly PATH_MAX characters is
    // already refused.
    if (std::strlen(path) >= PATH_MAX)
        return false;
    size_t part = 0;
    for (const char* p = path; *p; ++p) {
        // Either slash starts the count again: "ab/cde" reaches 3, not 6.
        part = *p == '/' || *p == '\\' ? 0 : part + 1;
        if (part > NAME_MAX)
            return false;
    }
    return true;
}

}  // namespace

QTMovie::~QTMovie() { Unload(); }

int QTMovie::Load()
{
    Unload();
    // Cleared before the empty-path return, so no reason from an earlier file outlives this call.
    m_refusal.clear();
    if (!*GetPath())
        return kMediaOk;
    if (!NameFitsTheSystem(GetPath())) {
        m_refusal = "The file's name is too long for this system: it may have at most " + std::to_string(PATH_MAX - 1) +
                    " characters, and each folder or file name in it at most " + std::to_string(NAME_MAX) + ".";
        return kMediaMovieNotOpened;
    }
    HMOVIEFILE file = nullptr;
    if (QTOpenMovieFile(GetPath(), &file) != 0) {
        m_refusal = QTMovieRefusal();
        return kMediaMovieNotOpened;
    }
    const int made = QTNewMovieFromFile(&m_movie, file);
    // Closed whether or not a movie was made, so the returns below have no file to close.
    QTCloseMovieFile(file);
    if (made != 0) {
        m_refusal = QTMovieRefusal();
        m_movie = nullptr;
        return kMediaNoMovie;
    }
    RECT box{};
    QTGetMovieBox(m_movie, &box);
    m_width = box.right - box.left;
    m_height = box.bottom - box.top;
    return kMediaOk;
}

void QTMovie::Unload()
{
    // The controller works on the movie, so it goes first. Both pointers end null, which makes a
    // second Unload do nothing.
    if (m_controller) {
        QTDisposeMovieController(m_controller);
        m_controller = nullptr;
    }
    if (m_movie) {
        QTDisposeMovie(m_movie);
        m_movie = nullptr;
    }
}

BOOL QTMovie::Play()
{
    if (!m_controller)
        return FALSE;
    // A movie of length 0 also counts as being at its end, since its position 0 is not below 0.
    if (GetPosition() >= GetLength()) {
        if (!m_loop)
            return TRUE;   // at its end: the caller seeks to 0 to replay it
        Seek(0);
    }
    QTMCPlay(m_controller, QTGetMoviePreferredRate(m_movie));
    return TRUE;
}

void QTMovie::Stop()
{
    if (m_controller)
        QTMCPlay(m_controller, 0);
}

void QTMovie::Seek(int ms)
{
    if (!m_controller)
        return;
    // Held within the movie before the conversion: 9000 in a movie of 5000 ms goes to 5000.
    ms = std::clamp(ms, 0, GetLength());
    QTTimeRecord t;
    t.value = MsToMovieTime(ms);
    t.scale = QTGetMovieTimeScale(m_movie);
    QTMCGoToTime(m_controller, &t);
}

int QTMovie::GetPosition() { return m_controller ? MovieTimeToMs(QTMCGetCurrentTime(m_controller)) : 0; }

int QTMovie::GetLength() { return m_controller ? MovieTimeToMs(QTGetMovieDuration(m_movie)) : 0; }

BOOL QTMovie::IsPlaying() { return m_controller && QTMCGetPlayRate(m_controller) != 0; }

void QTMovie::StepForward()
{
    if (m_controller)
        QTMCStep(m_controller, 1);
}

void QTMovie::StepBackward()
{
    if (m_controller)
        QTMCStep(m_controller, -1);
}

void QTMovie::SetLoop(BOOL loop)
{
    m_loop = loop ? 1 : 0;
    if (m_controller)
        QTMCSetLooping(m_controller, m_loop);
}

void QTMovie::Attach(CWnd* window, const RECT* rect)
{
    m_window = window;
    m_rect = rect ? *rect : RECT{};
    if (!m_movie || !m_window)
        return;
    // A later Attach keeps the controller and only gives it the new rectangle.
    if (m_controller)
        QTMCSetControllerBoundsRect(m_controller, &m_rect);
    else
        CreateController();
}

BOOL QTMovie::CreateController()
{
    // The controller takes 16-bit coordinates and a left edge on a multiple of 4 (the
    // width stays the same).
    RECT r{int16_t(m_rect.left), int16_t(m_rect.top), int16_t(m_rect.right), int16_t(m_rect.bottom)};
    // The remainder of a negative left edge is negative, so 4 is added and the remainder taken
    // again. Left 10 gives shift 2 and moves to 8; left -3 gives shift 1 and moves to -4.
    const int shift = ((r.left % 4) + 4) % 4;
    r.left -= shift;
    r.right -= shift;
    m_controller = QTNewMovieController(m_movie, &r, m_window ? m_window->GetSafeHwnd() : nullptr);
    // SetLoop may have been called before there was a controller, so the kept flag is handed over
    // here.
    if (m_controller)
        QTMCSetLooping(m_controller, m_loop);
    return m_controller != nullptr;
}

int32_t QTMovie::MsToMovieTime(int ms) const
{
    if (!m_movie)
        return 0;
    // A scale of 1000 units a second makes the value milliseconds; in a movie of scale 600, 2500
    // ms becomes 1500.
    QTTimeRecord t;
    t.value = ms;
    t.scale = 1000;
    QTConvertTime(&t, QTGetMovieTimeScale(m_movie));
    return int32_t(t.value);
}

int QTMovie::MovieTimeToMs(int32_t value) const
{
    if (!m_movie)
        return 0;
    QTTimeRecord t;
    t.value = value;
    t.scale = QTGetMovieTimeScale(m_movie);
    QTConvertTime(&t, 1000);
    return int(t.value);
}

BOOL QTMovie::OnWindowMessage(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_controller || !window)
        return FALSE;
    return QTMCIsPlayerEvent(m_controller, window->GetSafeHwnd(), message, wParam, lParam);
}
