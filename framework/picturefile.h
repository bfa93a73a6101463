// Pictures (.pic files, JPEG streams) for the media items: a picture file is opened (its
// bytes held and its header read) and a picture decoded from it once. FW_DrawPicture and
// FW_DrawPictureFile (framework/fw.h) draw w x h pixels from (srcX, srcY) of a picture at
// (x, y) of a device context (an HDC), the file decoding each time; they return 1 when
// they drew, 0 otherwise (nothing to draw, no device context, no picture).
#pragma once
#include "framework/fw.h"
#include "platform/windows.h"

struct FWPictureFile;
struct FWPicture;
// Null when the file cannot be opened (not a regular file, unreadable, over 64 MB); a
// file whose header the decoder cannot read opens with the size 0.
FWPictureFile* FW_OpenPictureFile(const char* path);
void FW_ClosePictureFile(FWPictureFile* file);
// The picture's width and height; 0 for none.
int FW_PictureFileWidth(const FWPictureFile* file);
int FW_PictureFileHeight(const FWPictureFile* file);
// The decoded picture; null when it does not decode (or has the size 0).
FWPicture* FW_GetPictureFromFile(const FWPictureFile* file);
void FW_DisposePicture(FWPicture* picture);
int FW_PictureWidth(const FWPicture* picture);
int FW_PictureHeight(const FWPicture* picture);

// The header of 32-bit rows (0x00RRGGBB) of w x h pixels, top row first.
BITMAPINFO TopDownRgb32Header(int width, int height);
