/*
 * Wraps the framework's picture files and decoded pictures as media items. QTPicture::Load opens
 * the path through a local QTPictureFile and decodes the picture from its handle. Each class owns
 * its one handle, which Unload gives back, and both Load and the destructor go through Unload.
 */
#include "mediaobjects/qtpicture.h"
#include "framework/picturefile.h"

QTPictureFile::~QTPictureFile() { Unload(); }

int QTPictureFile::Load()
{
    Unload();
    if (m_path.IsEmpty())
        return kMediaOk;
    m_file = FW_OpenPictureFile(m_path);
    return m_file ? kMediaOk : kMediaPictureNotOpened;
}

void QTPictureFile::Unload()
{
    // Also reached with a null handle, on a first Load or a repeated Unload.
    FW_ClosePictureFile(m_file);
    m_file = nullptr;
}

int QTPictureFile::Draw(CDC* dc, int x, int y, int w, int h, int srcX, int srcY)
{
    if (!m_file)
        return kMediaNotLoaded;
    FW_DrawPictureFile(dc ? dc->GetSafeHdc() : nullptr, m_file, x, y, w, h, srcX, srcY);
    return kMediaOk;
}

int QTPictureFile::GetWidth() const { return FW_PictureFileWidth(m_file); }
int QTPictureFile::GetHeight() const { return FW_PictureFileHeight(m_file); }

QTPicture::~QTPicture() { Unload(); }

int QTPicture::Load()
{
    Unload();
    if (m_path.IsEmpty())
        return kMediaOk;
    QTPictureFile file;
    file.SetPath(m_path);
    if (const int opened = file.Load(); opened != kMediaOk)
        return opened;
    // The local file closes its handle when this function returns, so the picture must be made
    // before then.
    m_picture = FW_GetPictureFromFile(file.GetFileHandle());
    return m_picture ? kMediaOk : kMediaNoPicture;
}

void QTPicture::Unload()
{
    FW_DisposePicture(m_picture);
    m_picture = nullptr;
}

int QTPicture::Draw(CDC* dc, int x, int y, int w, int h, int srcX, int srcY)
{
    if (m_picture)
        FW_DrawPicture(dc ? dc->GetSafeHdc() : nullptr, m_picture, x, y, w, h, srcX, srcY);
    return kMediaOk;
}

int QTPicture::GetWidth() const { return FW_PictureWidth(m_picture); }
int QTPicture::GetHeight() const { return FW_PictureHeight(m_picture); }
