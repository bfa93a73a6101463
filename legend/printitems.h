// Printed page items: small rectangles on a page that know their place in the
// portrait and the landscape layout, draw an optional frame and caption band, and
// then their content. Text boxes, the ramped panel and the picture with the
// program's name block are here; the legend's scales, symbol lists and chart frame
// are in legenditems.h. Coordinates are the page's logical units.
#pragma once
#include "framework/dibfile.h"
#include "platform/wintypes.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDC;
class CFont;

// The six numbers every item is made with.
struct PrintItemDescriptor {
    int id = 0;
    int captionHeight = 0;  // 0: no caption band
    int frameInset = 0;     // frame width and inset of band and content; 0: no frame, bold caption
    int textHeight = 0;     // character height of the item's fonts
    COLORREF colour = 0;    // frame, caption band and caption background
    int formatFlags = 0;    // extra DrawText flags for the caption (1 = centred)
};

class PrintItem {
public:
    PrintItem(const PrintItemDescriptor& d, std::string caption);
    virtual ~PrintItem() = default;
    PrintItem(const PrintItem&) = delete;
    PrintItem& operator=(const PrintItem&) = delete;

    virtual PrintItem* SetOrientation(int orientation);
    virtual void SetRect(int x, int y, int width, int height);
    virtual int DrawCaption(CDC* dc, double scale);
    // The frame and the caption band; 1 when drawn.
    virtual int Draw(CDC* dc, double scale);
    // The rectangle inside the frame, below the caption band.
    virtual void GetContentRect(RECT* out) const;

    int Id() const { return m_d.id; }
    const RECT& Rect() const { return m_rect; }
    int Orientation() const { return m_orientation; }
    const std::string& Caption() const { return m_caption; }

protected:
    // The caption band's rectangle.
    RECT CaptionBand() const;
    // The caption text over the band, white, narrowed by a third of the band's height.
    void DrawCaptionText(CDC* dc, const RECT& band) const;

    PrintItemDescriptor m_d;
    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    RECT m_rect{0, 0, 0, 0};
    std::string m_caption;
    int m_orientation = -1;
};

// An item whose caption band ends in a grey ramp, with a red strip under it.
class PrintPanel : public PrintItem {
public:
    using PrintItem::PrintItem;
    // The lists stay the caller's and must outlive the item.
    void SetRamps(const COLORREF* grey, int greyCount, const COLORREF* red, int redCount);
    int DrawCaption(CDC* dc, double scale) override;

    // The program's two ramps: 16 greys dark to light, 5 reds.
    static const COLORREF kGreyRamp[16];
    static const COLORREF kRedRamp[5];

protected:
    const COLORREF* m_grey = nullptr;
    const COLORREF* m_red = nullptr;
    int m_greyCount = 0, m_redCount = 0;
};

// Caption, then lines of text (broken at "\n" only, tabs expanded).
class PrintTextBox : public PrintPanel {
public:
    PrintTextBox(const PrintItemDescriptor& d, std::string caption, std::string text, int formatFlags);
    int Draw(CDC* dc, double scale) override;
    void SetText(std::string text) { m_text = std::move(text); }
    const std::string& Text() const { return m_text; }

protected:
    // The content rectangle less a thirtieth on each side, each from the rectangle
    // as already reduced.
    RECT TextRect() const;

    std::string m_text;
    int m_textFlags = 0;
};

// Caption, a bold title line, then the text.
class PrintTitledTextBox : public PrintTextBox {
public:
    PrintTitledTextBox(const PrintItemDescriptor& d, std::string caption, std::string title, std::string text,
                       int formatFlags);
    int Draw(CDC* dc, double scale) override;
    void SetTitle(std::string title) { m_title = std::move(title); }
    const std::string& Title() const { return m_title; }

private:
    std::string m_title;
};

// A picture (a .bmp file read whole) stretched into the content, with the program's
// name block written over it.
class PrintBitmapItem : public PrintItem {
public:
    PrintBitmapItem(const PrintItemDescriptor& d, const char* path);
    ~PrintBitmapItem() override;
    PrintBitmapItem(const PrintBitmapItem&) = delete;
    PrintBitmapItem& operator=(const PrintBitmapItem&) = delete;
    int Draw(CDC* dc, double scale) override;
    bool HasPicture() const { return m_picture.GetPacked() != nullptr; }
    // The palette of the picture's colour table, the picture is painted through it; null
    // for a picture without one.
    HPALETTE GetPalette() const { return m_palette; }

private:
    DibFile m_picture;
    HPALETTE m_palette = nullptr;
    int m_pictureWidth = 0, m_pictureHeight = 0;
};

using PrintItemArray = std::vector<std::unique_ptr<PrintItem>>;

// A rectangle filled in one colour, its outline (a pen of the style, width 1) in the
// same colour; the DC's pen and brush are put back.
void DrawFilledRect(CDC* dc, int style, COLORREF colour, int l, int t, int r, int b);
// Selects an Arial of the character height and weight into the DC, with black,
// transparent text of the alignment. The font must outlive its selection.
void SelectArialText(CDC* dc, CFont& font, int height, int weight, UINT align);

// r split into n segments of (width / n) rounded, the last taking the remainder,
// each filled in its colour.
void DrawColourSegments(CDC* dc, const RECT* r, const COLORREF* colours, int n);
// The packed DIB of a .bmp file (header, colour table, rows), read by the program's one
// bitmap reader; empty when the file is not a usable picture.
std::vector<uint8_t> ReadDibFile(const char* path);
