// Fonts and text output: LOGFONT to toolkit fonts (Liberation families, no
// anti-aliasing), metrics, TextOut/ExtTextOut/DrawText and text extents.
#include "platform/gui_internal.h"

#include <QFontMetrics>
#include <QHash>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {
// Windows-1252 code points 0x80..0x9F.
const char16_t kCp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                  0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// The Symbol face's letters are Greek ones.
char16_t symbolChar(unsigned char c)
{
    static const char16_t upper[26] = {0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399,
                                       0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1,
                                       0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396};
    static const char16_t lower[26] = {0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9,
                                       0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1,
                                       0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6};
    if (c >= 'A' && c <= 'Z')
        return upper[c - 'A'];
    if (c >= 'a' && c <= 'z')
        return lower[c - 'a'];
    switch (c) {
    case 0xB0: return 0x00B0;   // degree
    case 0xA2: return 0x2032;   // prime
    case 0xB2: return 0x2033;   // double prime
    case 0xB1: return 0x00B1;
    case 0xB4: return 0x00D7;
    case 0xB8: return 0x00F7;
    case 0xA5: return 0x221E;
    default: return c < 0x80 ? (char16_t)c : (c >= 0xA0 ? (char16_t)c : kCp1252High[c - 0x80]);
    }
}

std::string lowerName(const char* s)
{
    std::string r = s ? s : "";
    for (char& c : r)
        c = (char)std::tolower((unsigned char)c);
    return r;
}

// "MS Sans Serif", the screen face the dialogs and tool strips were laid out for, is drawn
// in DejaVu Sans, hinted for the screen like it: at the dialogs' 11-pixel size the
// outline face's digits run into one another ("00000" reads as a chain), DejaVu's stand
// apart. Its letters are wider: it is drawn a tenth smaller, which gives the lines the
// widths they had. The face never comes smaller than its 8-point size (an 11-pixel
// character, a 13-pixel cell): asked for less, it gives that size, as the face does on
// the screen. Only the screen's sizes are held up: a mapping mode's (previews, pages) are
// drawn as asked.
constexpr int kScreenSansSmallestEm = 11;
constexpr int kScreenSansSmallestCell = 13;
constexpr double kScreenSansScale = 10.0 / 11.0;

bool isScreenSans(const LOGFONT& lf)
{
    const std::string f = lowerName(lf.lfFaceName);
    return f == "ms sans serif" || f == "helv";
}

QString familyFor(const LOGFONT& lf, bool& symbol)
{
    std::string f = lowerName(lf.lfFaceName);
    symbol = f == "symbol" || lf.lfCharSet == SYMBOL_CHARSET;
    if (f == "times new roman" || f == "times" || f == "ms serif" || f == "roman" || f == "liberation serif")
        return "Liberation Serif";
    if (f == "courier new" || f == "courier" || f == "fixedsys" || f == "terminal" || f == "lucida console" ||
        f == "liberation mono")
        return "Liberation Mono";
    if (f.empty()) {
        int family = lf.lfPitchAndFamily & 0xF0;
        if (family == FF_ROMAN)
            return "Liberation Serif";
        if (family == FF_MODERN || (lf.lfPitchAndFamily & 3) == FIXED_PITCH)
            return "Liberation Mono";
    }
    if (isScreenSans(lf))
        return "DejaVu Sans";
    // Arial, System, Small Fonts, Symbol and anything unknown.
    return "Liberation Sans";
}

void metricsOf(NXFontHandle* f, int px)
{
    QFontMetrics fm(f->font);
    f->ascent = fm.ascent();
    f->descent = fm.descent();
    f->internalLeading = std::max(0, f->ascent + f->descent - px);
    f->externalLeading = std::max(0, fm.leading());
    f->aveWidth = std::max(1, fm.averageCharWidth());
    f->maxWidth = std::max(f->aveWidth, fm.maxWidth());
}

NXFontHandle* fontOf(NXDCHandle* d)
{
    return NXDeviceFont(d);
}

// Device pixels along x / y back to logical units.
int toLogicalX(NXDCHandle* d, int n)
{
    return NXLengthToLogicalX(d->st, n);
}

int toLogicalY(NXDCHandle* d, int n)
{
    return NXLengthToLogicalY(d->st, n);
}

struct TextBox {
    int width = 0;
};

// The coverage of one line of text in a box of `size` whose left edge lies `slack` pixels
// before the line's start and whose top is the cell's, kept as its runs of covered pixels for
// the lines met lately (up to about 16 MB of them, then forgotten all at once): enough for the
// names of every comet and asteroid of a sky turning under the view.
struct TextMask {
    QSize size;
    std::vector<NXMaskRun> runs;
};

const TextMask& textMask(NXFontHandle* f, const QString& s, const QSize& size, int slack)
{
    static QHash<QString, TextMask> masks;
    static qint64 bytes = 0;
    const QString key = f->key + QChar(0) + s;
    const auto it = masks.constFind(key);
    if (it != masks.constEnd() && it->size == size)
        return *it;
    if (bytes > (qint64(16) << 20)) {
        masks.clear();
        bytes = 0;
    }
    const int ascent = f->ascent;
    TextMask m;
    m.size = size;
    m.runs = NXMaskRuns(NXCoverageMask(size, [&](QPainter& p) {
        p.setFont(f->font);
        p.setPen(Qt::white);
        p.drawText(QPointF(slack, ascent), s);
    }));
    m.runs.shrink_to_fit();
    bytes += qint64(m.runs.size() * sizeof(NXMaskRun)) + qint64(key.size()) * 2 + 64;
    return *masks.insert(key, std::move(m));
}

// Draws one line with its cell's top-left or reference point at device (x, y) as given by align.
void drawLine(NXDCHandle* d, int x, int y, UINT align, const QString& s, const INT* dx, bool opaque,
              int* advance)
{
    NXFontHandle* f = fontOf(d);
    int width = 0;
    if (dx) {
        for (int i = 0; i < s.size(); ++i)
            width += dx[i];
    } else {
        width = NXTextAdvance(f, s);
    }
    if (advance)
        *advance = width;
    int esc = f->lf.lfEscapement % 3600;
    double angle = esc / 10.0;
    // Offsets from the reference point along the text direction.
    int ox = 0;
    if ((align & TA_CENTER) == TA_CENTER)
        ox = -width / 2;
    else if (align & TA_RIGHT)
        ox = -width;
    int oy;   // baseline below the reference point
    if ((align & TA_BASELINE) == TA_BASELINE)
        oy = 0;
    else if (align & TA_BOTTOM)
        oy = -f->descent;
    else
        oy = f->ascent;
    if (esc == 0) {
        int left = x + ox, base = y + oy;
        QRect cell(left, base - f->ascent, std::max(0, width), f->ascent + f->descent);
        if (opaque && width > 0)
            NXFillDeviceRect(d, cell, d->st.bkColour, R2_COPYPEN);
        if (s.isEmpty())
            return;
        int slack = f->ascent / 3 + 2;
        QRect box = cell.adjusted(-slack, 0, slack, 0);
        if (!dx && !NXPlainDrawing()) {
            // A line's pixels depend only on its font and text (drawn at whole pixels,
            // without smoothing): painted once, then copied wherever it is drawn again.
            // Plain drawing paints every line afresh.
            const TextMask& m = textMask(f, s, box.size(), slack);
            NXDrawMaskRuns(d, box, d->st.textColour, m.size, m.runs);
            return;
        }
        NXDrawMask(d, box, d->st.textColour, R2_COPYPEN, [&](QPainter& p) {
            p.setFont(f->font);
            p.setPen(Qt::white);
            if (dx) {
                int cx = left;
                for (int i = 0; i < s.size(); ++i) {
                    p.drawText(QPointF(cx, base), QString(s[i]));
                    cx += dx[i];
                }
            } else {
                p.drawText(QPointF(left, base), s);
            }
        });
        return;
    }
    int r = width + f->ascent + f->descent + 4;
    QRect box(x - r, y - r, 2 * r + 1, 2 * r + 1);
    if (opaque && width > 0)
        NXDrawMask(d, box, d->st.bkColour, R2_COPYPEN, [&](QPainter& p) {
            p.translate(x, y);
            p.rotate(-angle);
            p.drawRect(QRect(ox, oy - f->ascent, width, f->ascent + f->descent));
        });
    NXDrawMask(d, box, d->st.textColour, R2_COPYPEN, [&](QPainter& p) {
        p.setFont(f->font);
        p.setPen(Qt::white);
        p.translate(x, y);
        p.rotate(-angle);
        p.drawText(QPointF(ox, oy), s);
    });
}

QString stripPrefixes(const QString& s)
{
    QString r;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            if (i + 1 < s.size())
                r += s[++i];
            continue;
        }
        r += s[i];
    }
    return r;
}
} // namespace

// ============================================================================
// Text conversion
// ============================================================================
QString NXFromAnsi(const char* s, int len)
{
    if (!s)
        return QString();
    if (len < 0)
        len = (int)std::strlen(s);
    QString r;
    r.reserve(len);
    for (int i = 0; i < len; ++i) {
        unsigned char c = (unsigned char)s[i];
        r += QChar(c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : (char16_t)c);
    }
    return r;
}

std::string NXToAnsi(const QString& s)
{
    std::string r;
    for (QChar ch : s) {
        char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u < 0x100)) {
            r += (char)u;
            continue;
        }
        char out = '?';
        for (int i = 0; i < 32; ++i)
            if (kCp1252High[i] == u && u != 0xFFFD)
                out = (char)(0x80 + i);
        r += out;
    }
    return r;
}

QString NXFontText(const NXFontHandle* f, const char* s, int len)
{
    if (!s || len <= 0)
        return QString();
    if (!f || !f->symbol)
        return NXFromAnsi(s, len);
    QString r;
    for (int i = 0; i < len; ++i)
        r += QChar(symbolChar((unsigned char)s[i]));
    return r;
}

// ============================================================================
// Fonts
// ============================================================================
namespace {
void initFont(NXFontHandle* f, bool screenSizes)
{
    const LOGFONT& lf = f->lf;
    QFont font(familyFor(lf, f->symbol));
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setKerning(false);
    int w = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 100, 900);
    // The screen face comes in two weights, regular and bold: a light one is regular (the
    // outline face's light weights lose strokes at these sizes).
    if (isScreenSans(lf))
        w = w >= FW_SEMIBOLD ? FW_BOLD : FW_NORMAL;
    font.setWeight(QFont::Weight(w));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    long h = lf.lfHeight;
    const bool heldUp = screenSizes && isScreenSans(lf);
    int px;
    if (h < 0) {
        // Character height: the em size in pixels.
        px = (int)std::min<long>(-h, 2000);
        if (heldUp)
            px = std::max(px, kScreenSansSmallestEm);
    } else {
        // Cell height (ascent + descent): find the em size whose cell fits.
        long cell = h == 0 ? 16 : std::min<long>(h, 2000);
        if (heldUp)
            cell = std::max<long>(cell, kScreenSansSmallestCell);
        font.setPixelSize(100);
        QFontMetrics ref(font);
        int refCell = std::max(1, ref.ascent() + ref.descent());
        px = std::max(1, (int)std::lround(cell * 100.0 / refCell));
        for (int i = 0; i < 8; ++i) {
            font.setPixelSize(px);
            QFontMetrics fm(font);
            int c = fm.ascent() + fm.descent();
            if (c > cell && px > 1)
                --px;
            else if (c < cell && i == 0) {
                font.setPixelSize(px + 1);
                QFontMetrics fm2(font);
                if (fm2.ascent() + fm2.descent() <= cell)
                    ++px;
                break;
            } else
                break;
        }
    }
    // The screen face's sizes, character or cell heights, are those of the face it stands
    // for: drawn a tenth smaller.
    if (isScreenSans(lf))
        px = (int)std::lround(px * kScreenSansScale);
    px = std::max(1, px);
    font.setPixelSize(px);
    if (lf.lfWidth > 0) {
        QFontMetrics fm(font);
        int ave = std::max(1, fm.averageCharWidth());
        font.setStretch(std::clamp<int>((int)(lf.lfWidth * 100L / ave), 1, 4000));
    }
    f->font = font;
    f->key = font.key();
    f->advances.clear();
    metricsOf(f, px);
}
}  // namespace

void NXInitFont(NXFontHandle* f)
{
    initFont(f, true);
}

int NXTextAdvance(NXFontHandle* f, const QString& s)
{
    const auto it = f->advances.constFind(s);
    if (it != f->advances.constEnd())
        return *it;
    // Texts come from catalogues and the user: the store is bounded.
    if (f->advances.size() >= 20000)
        f->advances.clear();
    const int width = QFontMetrics(f->font).horizontalAdvance(s);
    f->advances.insert(s, width);
    return width;
}

NXFontHandle* NXStockFont(int index)
{
    static std::map<int, NXFontHandle*> fonts;
    auto it = fonts.find(index);
    if (it != fonts.end())
        return it->second;
    HFONT h;
    switch (index) {
    case SYSTEM_FONT:
        h = CreateFont(16, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "System");
        break;
    case OEM_FIXED_FONT: case ANSI_FIXED_FONT: case SYSTEM_FIXED_FONT:
        h = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FIXED_PITCH | FF_MODERN, "Courier New");
        break;
    default:
        h = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS,
                       "MS Sans Serif");
        break;
    }
    auto* f = static_cast<NXFontHandle*>(NXGdi(h));
    if (f)
        f->stock = true;
    fonts[index] = f;
    return f;
}

NXFontHandle* NXDeviceFont(NXDCHandle* d)
{
    NXFontHandle* f = d->st.font ? d->st.font : NXStockFont(SYSTEM_FONT);
    if (!f || !NXScaled(d->st))
        return f;
    LOGFONT lf = f->lf;
    // Heights scale along y, widths along x; the sign (cell or character height) stays.
    auto scaleY = [&](LONG v) { return v < 0 ? -std::max(1, NXLengthToDeviceY(d->st, (int)-v)) : (v > 0 ? std::max(1, NXLengthToDeviceY(d->st, (int)v)) : 0); };
    lf.lfHeight = scaleY(lf.lfHeight);
    lf.lfWidth = lf.lfWidth > 0 ? std::max(1, NXLengthToDeviceX(d->st, (int)lf.lfWidth)) : lf.lfWidth;
    if (f->lf.lfHeight == 0)
        lf.lfHeight = std::max(1, NXLengthToDeviceY(d->st, 16));
    if (f->scaled && f->scaled->lf.lfHeight == lf.lfHeight && f->scaled->lf.lfWidth == lf.lfWidth)
        return f->scaled.get();
    auto g = std::make_unique<NXFontHandle>();
    g->type = OBJ_FONT;
    g->lf = lf;
    initFont(g.get(), false);
    f->scaled = std::move(g);
    return f->scaled.get();
}

// ============================================================================
// Text output
// ============================================================================
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCSTR text, UINT len, const INT* dx)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d || (len > 0 && !text) || len > 0x7FFFFFF)
        return FALSE;
    NXFontHandle* f = fontOf(d);
    QString s = NXFontText(f, text, (int)len);
    bool updateCP = d->st.textAlign & TA_UPDATECP;
    if (updateCP) {
        x = d->st.cur.x;
        y = d->st.cur.y;
    }
    NXDCState saved = d->st;
    RECT norm{};
    if (rc) {
        // The rectangle is taken in either orientation.
        norm = RECT{std::min(rc->left, rc->right), std::min(rc->top, rc->bottom), std::max(rc->left, rc->right),
                    std::max(rc->top, rc->bottom)};
        rc = &norm;
    }
    if (rc && (options & ETO_OPAQUE) && rc->right > rc->left && rc->bottom > rc->top)
        NXFillDeviceRect(d, NXToDeviceRect(d->st, rc->left, rc->top, rc->right, rc->bottom), d->st.bkColour,
                         R2_COPYPEN);
    if (rc && (options & ETO_CLIPPED)) {
        QRect cr = NXToDeviceRect(d->st, rc->left, rc->top, rc->right, rc->bottom);
        d->st.clip = d->st.hasClip ? (d->st.clip & cr) : QRegion(cr);
        d->st.hasClip = true;
    }
    // Character spacings move to device pixels without adding up rounding errors.
    std::vector<INT> ddx;
    if (dx && NXScaled(d->st)) {
        long long sum = 0;
        int prev = 0;
        for (UINT i = 0; i < len; ++i) {
            sum += dx[i];
            int at = NXLengthToDeviceX(d->st, (int)std::clamp<long long>(sum, INT_MIN / 2, INT_MAX / 2));
            ddx.push_back(at - prev);
            prev = at;
        }
        dx = ddx.data();
    }
    int adv = 0;
    bool opaque = d->st.bkMode == OPAQUE && !(rc && (options & ETO_OPAQUE));
    QPoint at = NXToDevice(d->st, x, y);
    drawLine(d, at.x(), at.y(), d->st.textAlign, s, dx, opaque, &adv);
    adv = toLogicalX(d, adv);
    d->st.hasClip = saved.hasClip;
    d->st.clip = saved.clip;
    if (updateCP) {
        if ((d->st.textAlign & TA_CENTER) == TA_CENTER)
            ;
        else if (d->st.textAlign & TA_RIGHT)
            d->st.cur.x -= adv;
        else
            d->st.cur.x += adv;
    }
    return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int len)
{
    if (len < 0)
        return FALSE;
    return ExtTextOut(hdc, x, y, 0, nullptr, text, (UINT)len, nullptr);
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int len, SIZE* size)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d || !size || len < 0 || (len > 0 && !text))
        return FALSE;
    NXFontHandle* f = fontOf(d);
    size->cx = toLogicalX(d, NXTextAdvance(f, NXFontText(f, text, len)));
    size->cy = toLogicalY(d, f->ascent + f->descent);
    return TRUE;
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d || !tm)
        return FALSE;
    NXFontHandle* f = fontOf(d);
    std::memset(tm, 0, sizeof *tm);
    tm->tmAscent = toLogicalY(d, f->ascent);
    tm->tmDescent = toLogicalY(d, f->descent);
    tm->tmHeight = tm->tmAscent + tm->tmDescent;
    tm->tmInternalLeading = toLogicalY(d, f->internalLeading);
    tm->tmExternalLeading = toLogicalY(d, f->externalLeading);
    tm->tmAveCharWidth = toLogicalX(d, f->aveWidth);
    tm->tmMaxCharWidth = toLogicalX(d, f->maxWidth);
    tm->tmWeight = f->lf.lfWeight <= 0 ? FW_NORMAL : f->lf.lfWeight;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = f->lf.lfItalic;
    tm->tmUnderlined = f->lf.lfUnderline;
    tm->tmStruckOut = f->lf.lfStrikeOut;
    // Low bit set means variable pitch, as the Windows headers define it.
    bool fixed = f->font.family() == "Liberation Mono";
    tm->tmPitchAndFamily = (BYTE)((fixed ? 0 : 1) | 0x06 | (fixed ? FF_MODERN : FF_SWISS));
    tm->tmCharSet = f->symbol ? SYMBOL_CHARSET : ANSI_CHARSET;
    return TRUE;
}

int GetTextFace(HDC hdc, int count, LPSTR face)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d)
        return 0;
    NXFontHandle* f = fontOf(d);
    const char* name = f->lf.lfFaceName;
    int n = (int)std::strlen(name);
    if (!face)
        return n + 1;
    if (count <= 0)
        return 0;
    int c = std::min(n, count - 1);
    std::memcpy(face, name, (size_t)c);
    face[c] = 0;
    return c;
}

BOOL GetCharWidth32(HDC hdc, UINT first, UINT last, INT* widths)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d || !widths || last < first || last - first > 0xFFFF)
        return FALSE;
    NXFontHandle* f = fontOf(d);
    QFontMetrics fm(f->font);
    for (UINT c = first; c <= last; ++c) {
        char ch = (char)(unsigned char)c;
        QString s = c < 256 ? NXFontText(f, &ch, 1) : QString(QChar((char16_t)c));
        widths[c - first] = toLogicalX(d, fm.horizontalAdvance(s));
    }
    return TRUE;
}

BOOL GetCharWidth(HDC hdc, UINT first, UINT last, INT* widths)
{
    return GetCharWidth32(hdc, first, last, widths);
}

int DrawText(HDC hdc, LPCSTR text, int len, RECT* rc, UINT format)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d || !rc || !text)
        return 0;
    if (len < 0)
        len = (int)std::strlen(text);
    NXFontHandle* f = fontOf(d);
    QFontMetrics fm(f->font);
    QString s = NXFontText(f, text, len);
    if (!(format & DT_NOPREFIX))
        s = stripPrefixes(s);
    if (format & DT_EXPANDTABS) {
        int tab = 8;
        if (format & DT_TABSTOP)
            tab = std::max(1, (int)((format >> 8) & 0xFF));
        QString t;
        int col = 0;
        for (QChar c : s) {
            if (c == '\t') {
                int n = tab - (col % tab);
                t += QString(n, ' ');
                col += n;
            } else {
                t += c;
                col = (c == '\n') ? 0 : col + 1;
            }
        }
        s = t;
    }
    int lineH = f->ascent + f->descent + ((format & DT_EXTERNALLEADING) ? f->externalLeading : 0);
    // Laid out in device pixels: the box is mapped first.
    QPoint c0 = NXToDevice(d->st, rc->left, rc->top), c1 = NXToDevice(d->st, rc->right, rc->bottom);
    int boxW = c1.x() - c0.x();
    std::vector<QString> lines;
    if (format & DT_SINGLELINE) {
        QString one = s;
        one.remove('\r');
        one.replace('\n', ' ');
        lines.push_back(one);
    } else {
        QString t = s;
        t.remove('\r');
        for (const QString& para : t.split('\n')) {
            if (!(format & DT_WORDBREAK)) {
                lines.push_back(para);
                continue;
            }
            // Break between words so that each line fits the rectangle's width.
            QStringList words = para.split(' ');
            QString cur;
            bool any = false;
            for (const QString& w : words) {
                QString trial = any ? cur + ' ' + w : w;
                if (any && fm.horizontalAdvance(trial) > boxW) {
                    lines.push_back(cur);
                    cur = w;
                } else {
                    cur = trial;
                }
                any = true;
            }
            lines.push_back(cur);
        }
    }
    int maxW = 0;
    for (QString& l : lines) {
        if ((format & DT_END_ELLIPSIS) && (format & DT_SINGLELINE) && fm.horizontalAdvance(l) > boxW)
            l = fm.elidedText(l, Qt::ElideRight, std::max(0, boxW));
        maxW = std::max(maxW, fm.horizontalAdvance(l));
    }
    int total = lineH * (int)lines.size();
    if (format & DT_CALCRECT) {
        if ((format & DT_SINGLELINE) || !(format & DT_WORDBREAK) || maxW > boxW)
            rc->right = rc->left + toLogicalX(d, maxW);
        rc->bottom = rc->top + toLogicalY(d, total);
        return toLogicalY(d, total);
    }
    int top = c0.y(), bottom = c1.y();
    int y0 = top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y0 = top + (bottom - top - lineH) / 2;
        else if (format & DT_BOTTOM)
            y0 = bottom - lineH;
    }
    NXDCState saved = d->st;
    if (!(format & DT_NOCLIP)) {
        QRect cr(c0.x(), top, std::max(0, boxW), std::max(0, bottom - top));
        d->st.clip = d->st.hasClip ? (d->st.clip & cr) : QRegion(cr);
        d->st.hasClip = true;
    }
    int y = y0;
    for (const QString& l : lines) {
        int w = fm.horizontalAdvance(l);
        int x = c0.x();
        if (format & DT_CENTER)
            x = c0.x() + (boxW - w) / 2;
        else if (format & DT_RIGHT)
            x = c1.x() - w;
        drawLine(d, x, y, TA_LEFT | TA_TOP, l, nullptr, d->st.bkMode == OPAQUE, nullptr);
        y += lineH;
    }
    d->st.hasClip = saved.hasClip;
    d->st.clip = saved.clip;
    return toLogicalY(d, y0 - top + total);
}

BOOL DrawState(HDC hdc, HBRUSH, DRAWSTATEPROC, LPARAM lData, WPARAM wData, int x, int y, int, int, UINT flags)
{
    NXDCHandle* d = NXDc(hdc);
    const UINT kind = flags & 0x000F;
    const auto* text = reinterpret_cast<const char*>(lData);
    if (!d || !text || (kind != DST_TEXT && kind != DST_PREFIXTEXT))
        return FALSE;
    const int len = wData ? (int)std::min<WPARAM>(wData, 0x7FFFFFF) : (int)std::strlen(text);
    const COLORREF oldText = d->st.textColour;
    const int oldMode = d->st.bkMode;
    d->st.bkMode = TRANSPARENT;
    auto drawAt = [&](int px, int py, COLORREF colour) {
        d->st.textColour = colour;
        RECT r{px, py, px + 0x3FFFFFF, py + 0x3FFFFFF};
        DrawText(hdc, text, len, &r,
                 DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP | (kind == DST_TEXT ? DT_NOPREFIX : 0));
    };
    if (flags & DSS_DISABLED) {
        drawAt(x + 1, y + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        drawAt(x, y, GetSysColor(COLOR_BTNSHADOW));
    } else {
        drawAt(x, y, oldText);
    }
    d->st.textColour = oldText;
    d->st.bkMode = oldMode;
    return TRUE;
}
