// The QuickTime movie item: plays a movie file through the platform's movie services.
// It does not draw itself: attached to a window it makes a movie controller there,
// which from then on paints the movie and takes the window's messages. Positions and
// lengths are milliseconds, converted to and from the movie's own time scale.
#pragma once
#include "mediaobjects/mediaitem.h"
#include "platform/qtmovie.h"
#include <string>

class QTMovie : public MediaItem {
public:
    QTMovie() = default;
    // Unlike the holders' own Unload, the destructor also frees the movie and its
    // controller, so an item released by its last view leaves nothing behind.
    ~QTMovie() override;

    // kMediaOk, kMediaMovieNotOpened or kMediaNoMovie. Makes no controller: a loaded
    // movie has length 0 and cannot play until it is attached to a window.
    int Load() override;
    // Why the last Load refused the file, for the user (empty after a Load that worked).
    const std::string& Refusal() const { return m_refusal; }
    void Unload() override;
    int Draw(CDC*, int, int, int, int, int, int) override { return kMediaNotSupported; }
    BOOL Play() override;
    void Stop() override;
    void Seek(int ms) override;
    int GetPosition() override;
    int GetLength() override;
    BOOL IsPlaying() override;
    void StepForward() override;
    void StepBackward() override;
    void SetLoop(BOOL loop) override;
    void Attach(CWnd* window, const RECT* rect) override;
    BOOL OnWindowMessage(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam) override;

    BOOL CreateController();
    int32_t MsToMovieTime(int ms) const;
    int MovieTimeToMs(int32_t t) const;
    HMOVIE GetMovie() const { return m_movie; }
    HMOVIECONTROLLER GetController() const { return m_controller; }

    // The natural size from the movie box (0 before Load); GetWidth and GetHeight keep
    // their defaults.
    int32_t m_width = 0;
    int32_t m_height = 0;
    RECT m_rect{};
    CWnd* m_window = nullptr;

private:
    HMOVIE m_movie = nullptr;
    HMOVIECONTROLLER m_controller = nullptr;
    std::string m_refusal;
};
