// The two steps by which a cached picture reads its file: a picture file held open
// (QTPictureFile) and the picture decoded from it (QTPicture). Both draw w x h pixels
// from (srcX, srcY) of the picture at (x, y) and play for the time given to SetLength.
#pragma once
#include "mediaobjects/mediaitem.h"

struct FWPictureFile;
struct FWPicture;

class QTPictureFile : public MediaItem {
public:
    ~QTPictureFile() override;
    // kMediaOk (an empty path loads nothing), or kMediaPictureNotOpened.
    int Load() override;
    void Unload() override;
    // kMediaNotLoaded when no file is open, else kMediaOk (drawn or not).
    int Draw(CDC* dc, int x, int y, int w, int h, int srcX, int srcY) override;
    int GetWidth() const override;
    int GetHeight() const override;
    FWPictureFile* GetFileHandle() const { return m_file; }

private:
    FWPictureFile* m_file = nullptr;
};

class QTPicture : public MediaItem {
public:
    ~QTPicture() override;
    // kMediaOk (an empty path loads nothing), kMediaPictureNotOpened when the file cannot
    // be opened, kMediaNoPicture when it does not decode. The file is open only meanwhile.
    int Load() override;
    void Unload() override;
    // kMediaOk in every case; draws when a picture is held.
    int Draw(CDC* dc, int x, int y, int w, int h, int srcX, int srcY) override;
    int GetWidth() const override;
    int GetHeight() const override;

private:
    FWPicture* m_picture = nullptr;
};
