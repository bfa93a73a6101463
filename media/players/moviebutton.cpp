/*
 * Reloads a button's pictures from named bitmaps, dropping the old set before the new one is read.
 */
#include "media/players/moviebutton.h"
#include "document/sysbitmap.h"

BOOL CMovieButton::LoadButtonBitmaps(const char* up, const char* down, const char* focus, const char* disabled)
{
    // Buttons are loaded repeatedly, for another face or new system colours, so the bitmap objects
    // must be emptied before they are filled again.
    m_bitmap.DeleteObject();
    m_bitmapSel.DeleteObject();
    m_bitmapFocus.DeleteObject();
    m_bitmapDisabled.DeleteObject();
    if (!up || !LoadBitmapWithSysColors(&m_bitmap, up))
        return FALSE;
    if (down && !LoadBitmapWithSysColors(&m_bitmapSel, down))
        return FALSE;
    if (focus && !LoadBitmapWithSysColors(&m_bitmapFocus, focus))
        return FALSE;
    if (disabled && !LoadBitmapWithSysColors(&m_bitmapDisabled, disabled))
        return FALSE;
    return TRUE;
}
