#include "mediaobjects/mediaitem.h"

DWORD (*MediaItem::s_pfnTickCount)() = nullptr;

void MediaObject::SetPath(const char* path)
{
    // Any length is kept: a file deep in the user's folders is opened like any other, and
    // the loaders say why when the system refuses the name.
    m_path = path ? path : "";
}

int MediaObject::Release()
{
    const int left = --m_references;
    if (left <= 0)
        delete this;
    return left;
}

DWORD MediaItem::Now() { return s_pfnTickCount ? s_pfnTickCount() : ::GetTickCount(); }

int MediaItem::Fold(int64_t p) const
{
    if (p <= m_length)
        return int(p);
    if (m_loop)
        return m_length > 0 ? int(p % m_length) : 0;
    return m_length;
}

BOOL MediaItem::Play()
{
    if (!m_playing) {
        m_startTick = Now();
        m_playing = 1;
    }
    return TRUE;
}

void MediaItem::Stop()
{
    if (!m_playing)
        return;
    m_playing = 0;
    m_position = Fold(int64_t(m_position) + int64_t(DWORD(Now() - m_startTick)));
}

void MediaItem::Seek(int ms)
{
    m_position = Fold(ms);
    m_startTick = Now();
}

int MediaItem::GetPosition()
{
    if (!m_playing)
        return m_position;
    return Fold(int64_t(DWORD(Now() - m_startTick)) + m_position);
}

BOOL MediaItem::IsPlaying()
{
    if (!m_playing)
        return FALSE;
    if (m_loop)
        return TRUE;
    if (int64_t(DWORD(Now() - m_startTick)) + m_position <= m_length)
        return TRUE;
    m_playing = 0;   // the position stays where the clock was last started
    return FALSE;
}

void MediaItem::SetLength(int ms)
{
    m_length = ms;
    if (m_position > m_length)
        m_position = m_length;
}
