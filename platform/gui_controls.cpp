// Standard controls: toolkit widgets behind the control messages and notifications.
// Each control class has a window procedure (the messages) and a widget factory; the
// control's state lives beside its window handle and goes with WM_NCDESTROY.
#include "platform/gui_internal.h"
#include "platform/afxstr.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QTextDocument>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace {

enum class Kind { Button, Static, Edit, ListBox, ComboBox, ScrollBar, TrackBar, Progress };

struct Item {
    std::string text;
    ULONG_PTR data = 0;
};

struct Ctl {
    Kind kind;
    // buttons
    int check = BST_UNCHECKED;
    bool pushed = false;
    HBITMAP image = nullptr;
    // edits
    int limit = 0;           // 0: no limit beyond the toolkit's
    bool modified = false;
    int marginLeft = 0, marginRight = 0;
    int firstLine = 0;
    bool applyingLine = false;   // the program scrolls to firstLine: the view follows it
    bool hasRect = false;
    RECT rect{};
    int settingText = 0;     // the program is changing the text: no user notifications
    // lists and combo boxes
    std::vector<Item> items;
    int cur = -1;
    int top = 0;
    int itemHeight = 16;
    bool tracking = false;   // owner-drawn button: mouse held down on it
    bool drawn = false;      // owner-drawn: a drawing window's widget, painted through WM_PAINT
    // scroll bars and track bars
    NXWindowHandle::ScrollBar bar;
    int lineSize = 1, pageSize = 0;
    // colours last asked from the parent
    bool coloured = false;
    COLORREF text = 0, back = 0;
};

std::unordered_map<NXWindowHandle*, std::unique_ptr<Ctl>>& states()
{
    static std::unordered_map<NXWindowHandle*, std::unique_ptr<Ctl>> m;
    return m;
}

Ctl* ctl(HWND h)
{
    NXWindowHandle* w = NXWin(h);
    if (!w)
        return nullptr;
    auto it = states().find(w);
    return it == states().end() ? nullptr : it->second.get();
}

Ctl* makeState(NXWindowHandle* w, Kind k)
{
    auto& slot = states()[w];
    slot = std::make_unique<Ctl>();
    slot->kind = k;
    return slot.get();
}

template <class T> T* widgetAs(HWND h)
{
    NXWindowHandle* w = NXWin(h);
    return w ? dynamic_cast<T*>(w->widget) : nullptr;
}

// The lines of a multi-line edit that wraps its words. A line breaks after the last word
// that fits; a word longer than the line breaks where it reaches the edge, and its rest
// starts the next line. The toolkit's own layout finds that a word does not fit by
// measuring it to its end, line after line, which takes a time that grows with the square
// of a long word (a caption of one word of a megabyte took most of a minute): a line that
// starts inside a word too long for several lines is broken at the edge straight away,
// which is where the word-wise layout breaks it too. Other lines, and edits that do not
// wrap, are laid out by the toolkit.
size_t g_wrapMeasured = 0;   // see NXWrapMeasuredCharacters
class NXWrapLayout : public QPlainTextDocumentLayout {
public:
    NXWrapLayout(QTextDocument* doc, QWidget* viewport) : QPlainTextDocumentLayout(doc), m_viewport(viewport) {}

    QRectF blockBoundingRect(const QTextBlock& block) const override
    {
        if (block.isValid() && block.layout() && block.layout()->lineCount() == 0 && Wrapping())
            const_cast<NXWrapLayout*>(this)->layOut(block);
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    }

    // A change inside one line is laid out by the toolkit at once, its way: a long line
    // is handed back to be laid out when it is next shown, as a change of several lines is.
    void documentChanged(int from, int removed, int added) override
    {
        QTextDocument* doc = document();
        const QTextBlock block = doc->findBlock(from);
        if (Wrapping() && block.isValid() && block.length() > LongLine() &&
            doc->findBlock(std::max(0, from + removed + added - 1)) == block)
            added = doc->characterCount() + 1 - from;   // to past the end
        QPlainTextDocumentLayout::documentChanged(from, removed, added);
    }

private:
    bool Wrapping() const
    {
        return Width() > 0 && document()->defaultTextOption().wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;
    }
    // No letter is narrower than a quarter of a pixel: a word of more letters than this
    // cannot end on the line it starts.
    qsizetype LongLine() const { return qsizetype(std::max<qreal>(1, Width()) * 4) + 1; }
    // The width the edit gives its text: its viewport's.
    qreal Width() const { return m_viewport ? m_viewport->width() : 0; }
    QPointer<QWidget> m_viewport;
    void layOut(const QTextBlock& block)
    {
        QTextDocument* doc = document();
        QTextLayout* tl = block.layout();
        const QString text = block.text();
        // Where the text may break between words, in order.
        std::vector<int> breaks;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
        for (int at = finder.toNextBoundary(); at >= 0; at = finder.toNextBoundary())
            breaks.push_back(at);
        const qreal margin = doc->documentMargin();
        const qreal width = std::max<qreal>(1, Width() - 2 * margin);
        const qsizetype tooLong = LongLine();
        QTextOption byWord = doc->defaultTextOption(), anywhere = byWord;
        anywhere.setWrapMode(QTextOption::WrapAnywhere);
        const int before = doc->lineCount();
        qreal height = 0;
        size_t next = 0;
        tl->setTextOption(byWord);
        tl->beginLayout();
        for (;;) {
            const int start = tl->lineCount() ? tl->lineAt(tl->lineCount() - 1).textStart() +
                                                    tl->lineAt(tl->lineCount() - 1).textLength()
                                              : 0;
            while (next < breaks.size() && breaks[next] <= start)
                ++next;
            const int wordEnd = next < breaks.size() ? breaks[next] : int(text.size());
            tl->setTextOption(wordEnd - start > tooLong ? anywhere : byWord);
            QTextLine line = tl->createLine();
            if (!line.isValid())
                break;
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            // To find where a line breaks by words the toolkit measures on to the end of the
            // word the line starts in; breaking anywhere it measures the line alone.
            g_wrapMeasured += size_t(tl->textOption().wrapMode() == QTextOption::WrapAnywhere
                                         ? line.textLength()
                                         : std::max(wordEnd - start, line.textLength()));
            line.setPosition(QPointF(margin, height));
            height += line.height();
            if (line.leading() < 0)
                height += std::ceil(line.leading());
        }
        tl->endLayout();
        tl->setTextOption(byWord);
        QTextBlock(block).setLineCount(block.isVisible() ? tl->lineCount() : 0);
        if (doc->lineCount() != before)
            Q_EMIT documentSizeChanged(documentSize());
    }
};

// A multi-line edit control. Without a border style its lines start at the control's
// own edges (no frame, no margin around the text), and when it is one line high (a
// panel's list field shows one line of several) that line stands where a single-line
// control of the same height puts its text: centred in the height.
class NXMultiLineEdit : public QPlainTextEdit {
public:
    NXMultiLineEdit(QWidget* parent, bool bordered) : QPlainTextEdit(parent), m_bordered(bordered)
    {
        auto* doc = new QTextDocument(this);
        doc->setDocumentLayout(new NXWrapLayout(doc, viewport()));
        doc->setDefaultFont(font());
        setDocument(doc);
        if (!bordered) {
            setFrameShape(QFrame::NoFrame);
            document()->setDocumentMargin(0);
        }
    }
    // Left and right margins of the text (EM_SETMARGINS); the top one is the control's.
    void setSideMargins(int left, int right)
    {
        m_left = left;
        m_right = right;
        place();
    }
    // Gives the text the control's width now, as the toolkit does when the control is
    // first shown: a hidden control wraps its lines as a shown one does. The text takes
    // its width from the viewport's size.
    void takePendingSize()
    {
        for (QWidget* w : {static_cast<QWidget*>(this), viewport()})
            if (w->testAttribute(Qt::WA_PendingResizeEvent)) {
                QResizeEvent e(w->size(), QSize());
                QApplication::sendEvent(w, &e);
                w->setAttribute(Qt::WA_PendingResizeEvent, false);
            }
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        place();
        QPlainTextEdit::resizeEvent(e);
    }
    void changeEvent(QEvent* e) override
    {
        if (e->type() == QEvent::FontChange)
            place();
        QPlainTextEdit::changeEvent(e);
    }

private:
    void place()
    {
        const int line = fontMetrics().height();
        const int top = !m_bordered && height() < 2 * line ? std::max(0, (height() - line + 1) / 2) : 0;
        const QMargins m(m_left, top, m_right, 0);
        if (viewportMargins() != m)
            setViewportMargins(m);
    }
    bool m_bordered;
    int m_left = 0, m_right = 0;
};

DWORD styleOf(HWND h)
{
    NXWindowHandle* w = NXWin(h);
    return w ? w->style : 0;
}

void notify(HWND h, int code)
{
    NXWindowHandle* w = NXWin(h);
    if (!w || !w->parent)
        return;
    SendMessage(w->parent->handle(), WM_COMMAND, MAKEWPARAM(w->id, code), (LPARAM)h);
}

QString fromAnsi(const std::string& s) { return NXFromAnsi(s.c_str(), (int)s.size()); }

// Text as the control's font shows it: the letters of a Symbol font are Greek ones.
QString inFont(const NXWindowHandle* w, const std::string& s)
{
    return NXFontText(NXGdiAs<NXFontHandle>((HGDIOBJ)w->font, OBJ_FONT), s.c_str(), (int)s.size());
}

// Win32 controls show "&x" as an underlined x and "&&" as "&".
QString withoutPrefix(const NXWindowHandle* w, const std::string& s)
{
    std::string r;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == '&' && i + 1 < s.size())
            i++;
        else if (s[i] == '&')
            continue;
        r += s[i];
    }
    return inFont(w, r);
}

// A button's or static's text into its widget, as its font shows it.
void showText(HWND h)
{
    NXWindowHandle* w = NXWin(h);
    if (!w)
        return;
    if (auto* b = widgetAs<QAbstractButton>(h))
        b->setText(inFont(w, w->text));
    else if (auto* g = widgetAs<QGroupBox>(h))
        g->setTitle(inFont(w, w->text));
    else if (auto* l = widgetAs<QLabel>(h); l && (w->style & SS_TYPEMASK) != SS_BITMAP)
        l->setText((w->style & SS_NOPREFIX) ? inFont(w, w->text) : withoutPrefix(w, w->text));
}

int lowerChar(unsigned char c) { return NXCharLower1252(c); }

int compareNoCase(const std::string& a, const std::string& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; i++) {
        int d = lowerChar((unsigned char)a[i]) - lowerChar((unsigned char)b[i]);
        if (d)
            return d;
    }
    return (int)a.size() - (int)b.size();
}

bool prefixNoCase(const std::string& item, const std::string& prefix)
{
    return item.size() >= prefix.size() && compareNoCase(item.substr(0, prefix.size()), prefix) == 0;
}

// Copies text into a caller's buffer of unknown size, as LB_GETTEXT does; returns the length.
LRESULT copyOut(const std::string& s, LPARAM lp)
{
    if (!lp)
        return LB_ERR;
    std::memcpy((char*)lp, s.data(), s.size());
    ((char*)lp)[s.size()] = 0;
    return (LRESULT)s.size();
}

// ---------------------------------------------------------------- colours
UINT colourMessage(HWND h, Ctl* c)
{
    DWORD st = styleOf(h);
    switch (c->kind) {
    case Kind::Edit: return (st & ES_READONLY) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    case Kind::ListBox: return WM_CTLCOLORLISTBOX;
    case Kind::ScrollBar: return WM_CTLCOLORSCROLLBAR;
    case Kind::Button: {
        DWORD t = st & BS_TYPEMASK;
        return (t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_OWNERDRAW) ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC;
    }
    default: return WM_CTLCOLORSTATIC;
    }
}

// The colour a disabled control's text is drawn in on `back`: the system's grey text,
// or, where that would not show on the background, a colour between the text and the
// background.
QColor disabledTextColour(const QColor& back, const QColor& text)
{
    auto luma = [](const QColor& c) { return (299 * c.red() + 587 * c.green() + 114 * c.blue()) / 1000; };
    const COLORREF g = GetSysColor(COLOR_GRAYTEXT);
    const QColor grey(GetRValue(g), GetGValue(g), GetBValue(g));
    if (std::abs(luma(grey) - luma(back)) >= 48)
        return grey;
    const QColor between((text.red() + back.red()) / 2, (text.green() + back.green()) / 2,
                         (text.blue() + back.blue()) / 2);
    return std::abs(luma(between) - luma(back)) >= 32 ? between : text;
}

// Sets the text the widget draws while disabled, on its background colour.
void setDisabledText(QPalette& pal, const QColor& back, const QColor& text)
{
    const QColor c = disabledTextColour(back, text);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, c);
}

// Asks the parent for the control's colours (WM_CTLCOLOR...) and gives them to the widget.
void askColours(HWND h)
{
    Ctl* c = ctl(h);
    NXWindowHandle* w = NXWin(h);
    if (!c || !w || !w->parent || !w->widget)
        return;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return;
    HBRUSH brush = (HBRUSH)SendMessage(w->parent->handle(), colourMessage(h, c), (WPARAM)dc, (LPARAM)h);
    COLORREF text = GetTextColor(dc);
    DeleteDC(dc);
    NXBrushHandle* b = brush ? NXGdiAs<NXBrushHandle>(brush, OBJ_BRUSH) : nullptr;
    if (!NXWin(h) || !b) {
        return;
    }
    if (c->coloured && c->text == text && c->back == b->colour)
        return;
    c->coloured = true;
    c->text = text;
    c->back = b->colour;
    QPalette pal = w->widget->palette();
    QColor fg(GetRValue(text), GetGValue(text), GetBValue(text));
    QColor bg(GetRValue(b->colour), GetGValue(b->colour), GetBValue(b->colour));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(role, fg);
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        pal.setColor(role, bg);
    setDisabledText(pal, bg, fg);
    w->widget->setPalette(pal);
    w->widget->setAutoFillBackground(true);
}

// ---------------------------------------------------------------- input from the toolkit
bool listKey(HWND h, UINT vk);

// Input that the toolkit's own widget handles (typing into an edit) is first offered to the
// control's window procedure, so that a subclass sees WM_KEYDOWN and WM_CHAR and may take
// them; what reaches the control's own procedure goes back to the toolkit.
struct OfferedInput {
    HWND h;
    UINT msg;
    WPARAM wp;
    bool reached;
};
OfferedInput* g_offered = nullptr;

// Whether the message reached the control's own procedure.
bool offer(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    OfferedInput in{h, msg, wp, false};
    OfferedInput* outer = g_offered;
    g_offered = &in;
    NXCallWindow(h, msg, wp, lp);
    g_offered = outer;
    return in.reached;
}

// Called by a control's procedure: true when the message is the offered one, which the
// toolkit then handles.
bool takeOffered(HWND h, UINT msg, WPARAM wp)
{
    if (!g_offered || g_offered->h != h || g_offered->msg != msg || g_offered->wp != wp)
        return false;
    g_offered->reached = true;
    return true;
}

// A key typed into an edit: WM_KEYDOWN, then WM_CHAR for each character it types, whatever
// became of the WM_KEYDOWN (the characters go through the dialog's handling first, as the
// message loop gives them). True when all of them reached the edit's own procedure, so
// that the toolkit may type the key.
bool editKeyReaches(HWND h, QKeyEvent* k, UINT vk)
{
    const LPARAM lp = 1 | ((LPARAM)(k->nativeScanCode() & 0xFF) << 16);
    NXSetEventModifiers((int)k->modifiers());
    bool reached = offer(h, WM_KEYDOWN, vk, lp);
    for (unsigned char ch : NXToAnsi(k->text())) {
        if (!NXWin(h))
            break;
        if (ch == 0x7F)
            continue;
        MSG m{h, WM_CHAR, ch, lp, 0, {0, 0}};
        const bool typed = !NXPreTranslate(m) && NXWin(h) && offer(h, WM_CHAR, ch, lp);
        reached = reached && typed;
    }
    NXSetEventModifiers(0);
    return reached && NXWin(h);
}


// A control is painted through its window procedure, as on the platform the program was
// written for: WM_PAINT is offered first, so that a class of the program that paints the
// control itself (an OnPaint in its message map, its own window procedure) draws it on
// the control's image, which then shows; when the message reaches the control's own
// procedure the toolkit's widget paints itself. True when the program painted it.
bool paintedByProgram(HWND h, QPaintEvent* e)
{
    Ctl* c = ctl(h);
    NXWindowHandle* w = NXWin(h);
    if (!c || !w || !w->widget || c->drawn)
        return false;
    // What the toolkit shows again needs painting again, background first.
    w->invalid += e->region();
    w->eraseDue = true;
    const uint64_t serial = w->serial;
    const bool wasInPaint = w->inPaintEvent;
    w->inPaintEvent = true;
    const bool reached = offer(h, WM_PAINT, 0, 0);
    if (NXWin(h) != w || w->serial != serial)
        return true;
    w->inPaintEvent = wasInPaint;
    if (reached) {
        w->invalid = QRegion();
        w->eraseDue = false;
        w->paintDirty = QRegion();
        return false;
    }
    // Drawn while painting, outside the area being shown: shown by the next paint.
    const QRegion extra = w->paintDirty - e->region();
    w->paintDirty = QRegion();
    w->ensureBacking();
    QPainter p(w->widget);
    p.setClipRegion(e->region());
    p.drawImage(e->rect(), w->backing, e->rect());
    p.end();
    if (!extra.isEmpty())
        w->widget->update(extra);
    return true;
}

// Keys reach the dialog first (IsDialogMessage through PreTranslateMessage), focus changes
// become SetFocus, and every paint asks the parent for colours.
class ControlFilter : public QObject {
public:
    HWND h;
    explicit ControlFilter(HWND hw, QObject* parent) : QObject(parent), h(hw) {}
    // A left click into an edit (not on its scroll bars) is offered as WM_LBUTTONDOWN or
    // WM_LBUTTONDBLCLK; when it reaches the edit's own procedure the edit takes the focus
    // and the toolkit places the caret. True when the click is used up.
    bool editClick(QObject* target, QMouseEvent* m)
    {
        Ctl* c = ctl(h);
        NXWindowHandle* w = NXWin(h);
        auto* on = qobject_cast<QWidget*>(target);
        if (!c || !w || !w->widget || !on || c->kind != Kind::Edit || m->button() != Qt::LeftButton)
            return false;
        for (QWidget* p = on; p && p != w->widget; p = p->parentWidget())
            if (qobject_cast<QScrollBar*>(p))
                return false;
        const QPoint at = on == w->widget ? m->position().toPoint() : on->mapTo(w->widget, m->position().toPoint());
        const UINT msg = m->type() == QEvent::MouseButtonDblClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
        // The click goes through the program's pre-dispatch first, as every click does (the
        // help cursor takes it there).
        MSG pre{h, msg, MK_LBUTTON, LPARAM(MAKELPARAM(at.x(), at.y())), 0, {0, 0}};
        if (NXPreTranslate(pre))
            return true;
        const bool reached = offer(h, msg, MK_LBUTTON, MAKELPARAM(at.x(), at.y()));
        if (!reached || !NXWin(h))
            return true;
        if (GetFocus() != h)
            SetFocus(h);
        return !NXWin(h);
    }
    // The pointer over the rows of a list box (its viewport, the list's client area) and a
    // left click there are offered as WM_MOUSEMOVE, WM_LBUTTONDOWN or WM_LBUTTONDBLCLK, so
    // that a class of the program may answer them (the drop-down list of the time-zone
    // fields follows the pointer and takes a click as the choice); when the message reaches
    // the list box's own procedure the toolkit handles the input. True when it is used up.
    bool listMouse(QObject* target, QMouseEvent* m)
    {
        auto* lw = widgetAs<QListWidget>(h);
        if (!lw || target != lw->viewport())
            return false;
        UINT msg = WM_MOUSEMOVE;
        if (m->type() != QEvent::MouseMove) {
            if (m->button() != Qt::LeftButton)
                return false;
            msg = m->type() == QEvent::MouseButtonDblClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
        }
        UINT flags = 0;
        if (m->buttons() & Qt::LeftButton)
            flags |= MK_LBUTTON;
        if (m->buttons() & Qt::RightButton)
            flags |= MK_RBUTTON;
        if (m->modifiers() & Qt::ShiftModifier)
            flags |= MK_SHIFT;
        if (m->modifiers() & Qt::ControlModifier)
            flags |= MK_CONTROL;
        const QPoint at = m->position().toPoint();
        const bool reached = offer(h, msg, flags, MAKELPARAM(at.x(), at.y()));
        return !reached || !NXWin(h);
    }
    bool eventFilter(QObject* target, QEvent* e) override
    {
        if (!NXWin(h))
            return false;
        switch (e->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            UINT vk = NXVirtualKey(k->key(), (int)k->modifiers());
            if (!vk)
                return false;
            MSG m{h, WM_KEYDOWN, vk, 1, 0, {0, 0}};
            NXSetEventModifiers((int)k->modifiers());
            const bool used = NXPreTranslate(m);
            NXSetEventModifiers(0);
            if (used)
                return true;
            if (!NXWin(h))
                return true;
            if (Ctl* c = ctl(h); c && c->kind == Kind::Edit)
                return !editKeyReaches(h, k, vk);
            return listKey(h, vk);
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (Ctl* c = ctl(h); c && c->kind == Kind::ListBox)
                return listMouse(target, static_cast<QMouseEvent*>(e));
            return editClick(target, static_cast<QMouseEvent*>(e));
        case QEvent::MouseMove:
            if (Ctl* c = ctl(h); c && c->kind == Kind::ListBox)
                return listMouse(target, static_cast<QMouseEvent*>(e));
            return false;
        case QEvent::ShortcutOverride: {
            // Tab, Enter and Esc are the dialog's before any toolkit shortcut.
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Escape || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ||
                NXWindowWantsKey(h, k->key(), int(k->modifiers()), !k->text().isEmpty())) {
                e->accept();
                return true;
            }
            return false;
        }
        case QEvent::FocusIn:
            if (GetFocus() != h)
                SetFocus(h);
            return false;
        case QEvent::Paint:
            askColours(h);
            return target == NXWin(h)->widget && paintedByProgram(h, static_cast<QPaintEvent*>(e));
        default:
            return false;
        }
    }
};

void watch(QWidget* widget, HWND h)
{
    // Until its parent gives colours of its own, a control sits on the dialog's button
    // face, and its disabled text must show there.
    QPalette pal = widget->palette();
    const COLORREF face = GetSysColor(COLOR_BTNFACE), text = GetSysColor(COLOR_BTNTEXT);
    setDisabledText(pal, QColor(GetRValue(face), GetGValue(face), GetBValue(face)),
                    QColor(GetRValue(text), GetGValue(text), GetBValue(text)));
    widget->setPalette(pal);
    auto* f = new ControlFilter(h, widget);
    widget->installEventFilter(f);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(f);
}

// ---------------------------------------------------------------- buttons
bool isCheck(DWORD t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }
bool isRadio(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

void showCheck(HWND h)
{
    Ctl* c = ctl(h);
    auto* b = widgetAs<QAbstractButton>(h);
    if (!c || !b)
        return;
    QSignalBlocker block(b);
    if (auto* cb = dynamic_cast<QCheckBox*>(b))
        cb->setCheckState(c->check == BST_CHECKED ? Qt::Checked
                          : c->check == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked);
    else
        b->setChecked(c->check == BST_CHECKED);
}

// The user (or BM_CLICK) pressed the button.
void clicked(HWND h)
{
    Ctl* c = ctl(h);
    NXWindowHandle* w = NXWin(h);
    if (!c || !w)
        return;
    DWORD t = w->style & BS_TYPEMASK;
    if (t == BS_AUTOCHECKBOX)
        c->check = c->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    else if (t == BS_AUTO3STATE)
        c->check = (c->check + 1) % 3;
    else if (t == BS_AUTORADIOBUTTON) {
        // The other automatic radio buttons of the group go out.
        if (w->parent) {
            HWND first = h;
            while (!(styleOf(first) & WS_GROUP)) {
                HWND prev = GetWindow(first, GW_HWNDPREV);
                if (!prev)
                    break;
                first = prev;
            }
            for (HWND k = first; k; k = GetWindow(k, GW_HWNDNEXT)) {
                if (k != first && (styleOf(k) & WS_GROUP))
                    break;
                Ctl* kc = ctl(k);
                if (k != h && kc && kc->kind == Kind::Button && (styleOf(k) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
                    kc->check = BST_UNCHECKED;
                    showCheck(k);
                }
            }
        }
        c->check = BST_CHECKED;
    }
    showCheck(h);
    notify(h, BN_CLICKED);
}

void paintOwnerButton(HWND h)
{
    Ctl* c = ctl(h);
    NXWindowHandle* w = NXWin(h);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (c && w && w->parent) {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = w->id;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (c->pushed ? ODS_SELECTED : 0) | (IsWindowEnabled(h) ? 0 : ODS_DISABLED) |
                        (GetFocus() == h ? ODS_FOCUS : 0);
        dis.hwndItem = h;
        dis.hDC = dc;
        GetClientRect(h, &dis.rcItem);
        SendMessage(w->parent->handle(), WM_DRAWITEM, w->id, (LPARAM)&dis);
    }
    EndPaint(h, &ps);
}

LRESULT CALLBACK buttonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Ctl* c = ctl(h);
    NXWindowHandle* w = NXWin(h);
    if (!c || !w)
        return DefWindowProc(h, msg, wp, lp);
    const DWORD type = w->style & BS_TYPEMASK;
    switch (msg) {
    case BM_GETCHECK: return c->check;
    case BM_SETCHECK:
        c->check = (int)wp;
        showCheck(h);
        return 0;
    case BM_GETSTATE:
        return c->check | (c->pushed ? BST_PUSHED : 0) | (GetFocus() == h ? BST_FOCUS : 0);
    case BM_SETSTATE:
        c->pushed = wp != 0;
        if (auto* b = widgetAs<QAbstractButton>(h))
            b->setDown(c->pushed);
        else
            InvalidateRect(h, nullptr, FALSE);
        return 0;
    case BM_SETSTYLE: {
        w->style = (w->style & ~(DWORD)BS_TYPEMASK) | ((DWORD)wp & BS_TYPEMASK);
        if (auto* b = widgetAs<QPushButton>(h))
            b->setDefault((wp & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        return 0;
    }
    case BM_CLICK:
        if (IsWindowEnabled(h))
            clicked(h);
        return 0;
    case BM_SETIMAGE: {
        HBITMAP old = c->image;
        c->image = (HBITMAP)lp;
        if (auto* b = widgetAs<QAbstractButton>(h)) {
            QImage img = NXBitmapToImage(c->image);
            b->setIcon(img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img)));
            b->setIconSize(img.size());
        }
        return (LRESULT)old;
    }
    case WM_GETDLGCODE:
        if (type == BS_GROUPBOX)
            return DLGC_STATIC;
        if (isRadio(type))
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (type == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        return DLGC_BUTTON;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProc(h, msg, wp, lp);
        showText(h);
        return r;
    }
    case WM_PAINT:
        if (type == BS_OWNERDRAW) {
            paintOwnerButton(h);
            return 0;
        }
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
        if (type == BS_OWNERDRAW)
            InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (type == BS_OWNERDRAW) {
            SetCapture(h);
            c->tracking = true;
            c->pushed = true;
            InvalidateRect(h, nullptr, FALSE);
        }
        return 0;
    case WM_LBUTTONUP:
        if (type == BS_OWNERDRAW && c->tracking) {
            c->tracking = false;
            ReleaseCapture();
            const bool was = c->pushed;
            c->pushed = false;
            InvalidateRect(h, nullptr, FALSE);
            if (was)
                clicked(h);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (type == BS_OWNERDRAW && c->tracking) {
            RECT rc;
            GetClientRect(h, &rc);
            const bool in = PtInRect(&rc, POINT{(SHORT)LOWORD(lp), (SHORT)HIWORD(lp)});
            if (in != c->pushed) {
                c->pushed = in;
                InvalidateRect(h, nullptr, FALSE);
            }
        }
        return 0;
    default: break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

QWidget* buttonFactory(NXWindowHandle* w, QWidget* parent)
{
    Ctl* c = makeState(w, Kind::Button);
    HWND h = w->handle();
    const DWORD type = w->style & BS_TYPEMASK;
    QWidget* widget;
    if (type == BS_OWNERDRAW) {
        c->drawn = true;
        widget = NXMakePlainWidget(w, parent);
        widget->setFocusPolicy((w->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
        watch(widget, h);
        return widget;
    }
    if (type == BS_GROUPBOX) {
        auto* g = new QGroupBox(fromAnsi(w->text), parent);
        g->setAttribute(Qt::WA_TransparentForMouseEvents);
        g->setFocusPolicy(Qt::NoFocus);
        widget = g;
    } else {
        QAbstractButton* b;
        if (isCheck(type)) {
            auto* cb = new QCheckBox(fromAnsi(w->text), parent);
            cb->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
            b = cb;
        } else if (isRadio(type)) {
            b = new QRadioButton(fromAnsi(w->text), parent);
            b->setAutoExclusive(false);
        } else {
            auto* pb = new QPushButton(fromAnsi(w->text), parent);
            pb->setAutoDefault(false);
            pb->setDefault(type == BS_DEFPUSHBUTTON);
            b = pb;
        }
        if (isCheck(type) || isRadio(type))
            b->setCheckable(true);
        b->setFocusPolicy((w->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
        // The button's own state is ours: the toolkit's toggle is undone before the click is handled.
        QObject::connect(b, &QAbstractButton::clicked, b, [h]() {
            showCheck(h);
            clicked(h);
        });
        widget = b;
    }
    (void)c;
    watch(widget, h);
    return widget;
}

// ---------------------------------------------------------------- statics
void setStaticBitmap(HWND h, HBITMAP bmp)
{
    Ctl* c = ctl(h);
    auto* label = widgetAs<QLabel>(h);
    if (!c || !label)
        return;
    c->image = bmp;
    QImage img = NXBitmapToImage(bmp);
    label->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img));
    if (!img.isNull())
        SetWindowPos(h, nullptr, 0, 0, img.width(), img.height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK staticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Ctl* c = ctl(h);
    NXWindowHandle* w = NXWin(h);
    if (!c || !w)
        return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
    case WM_SETTEXT: {
        LRESULT r = DefWindowProc(h, msg, wp, lp);
        showText(h);
        return r;
    }
    case STM_SETIMAGE: {
        HBITMAP old = c->image;
        if (wp == IMAGE_BITMAP)
            setStaticBitmap(h, (HBITMAP)lp);
        return (LRESULT)old;
    }
    case STM_GETIMAGE: return (LRESULT)c->image;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_LBUTTONDOWN:
        if (w->style & SS_NOTIFY)
            notify(h, 0);   // STN_CLICKED
        return 0;
    default: break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

QWidget* staticFactory(NXWindowHandle* w, QWidget* parent)
{
    makeState(w, Kind::Static);
    const DWORD type = w->style & SS_TYPEMASK;
    QWidget* widget;
    switch (type) {
    case SS_BLACKRECT: case SS_GRAYRECT: case SS_WHITERECT:
    case SS_BLACKFRAME: case SS_GRAYFRAME: case SS_WHITEFRAME: case SS_ETCHEDFRAME: {
        auto* f = new QFrame(parent);
        const bool frame = type >= SS_BLACKFRAME && type <= SS_WHITEFRAME;
        f->setFrameShape(type == SS_ETCHEDFRAME || frame ? QFrame::Box : QFrame::NoFrame);
        f->setFrameShadow(type == SS_ETCHEDFRAME ? QFrame::Sunken : QFrame::Plain);
        if (!frame && type != SS_ETCHEDFRAME) {
            QColor col = type == SS_BLACKRECT ? Qt::black : type == SS_GRAYRECT ? Qt::gray : Qt::white;
            QPalette pal = f->palette();
            pal.setColor(QPalette::Window, col);
            f->setPalette(pal);
            f->setAutoFillBackground(true);
        }
        widget = f;
        break;
    }
    default: {
        auto* l = new QLabel(parent);
        if (type != SS_BITMAP)
            l->setText((w->style & SS_NOPREFIX) ? inFont(w, w->text) : withoutPrefix(w, w->text));
        l->setTextFormat(Qt::PlainText);
        l->setAlignment((type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft) |
                        Qt::AlignTop);
        l->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
        if (w->style & SS_SUNKEN)
            l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        widget = l;
        break;
    }
    }
    widget->setFocusPolicy(Qt::NoFocus);
    watch(widget, w->handle());
    return widget;
}

// ---------------------------------------------------------------- edits
// Multi-line text is kept by the toolkit with '\n'; the program sees "\r\n" line ends and
// character positions counted with them.
std::vector<std::string> editLines(HWND h)
{
    std::vector<std::string> lines;
    if (auto* pe = widgetAs<QPlainTextEdit>(h)) {
        for (QTextBlock b = pe->document()->firstBlock(); b.isValid(); b = b.next())
            lines.push_back(NXToAnsi(b.text()));
    } else if (auto* le = widgetAs<QLineEdit>(h)) {
        lines.push_back(NXToAnsi(le->text()));
    }
    if (lines.empty())
        lines.emplace_back();
    return lines;
}

int lineStart(const std::vector<std::string>& lines, int line)
{
    int pos = 0;
    for (int i = 0; i < line && i < (int)lines.size(); i++)
        pos += (int)lines[i].size() + 2;
    return pos;
}

int lineOfChar(const std::vector<std::string>& lines, int ch)
{
    int pos = 0;
    for (int i = 0; i < (int)lines.size(); i++) {
        int end = pos + (int)lines[i].size();
        if (ch <= end)
            return i;
        pos = end + 2;
    }
    return (int)lines.size() - 1;
}

// A multi-line edit wraps words at its width unless it scrolls sideways (ES_AUTOHSCROLL or
// WS_HSCROLL).
bool wrapsWords(DWORD style) { return (style & ES_MULTILINE) && !(style & (ES_AUTOHSCROLL | WS_HSCROLL)); }

// A line as the control shows it: one of the text's own lines, or where the control wraps
// words, a part of one. `start` is the program position of its first character; `ends` is
// set on the last part of a text line (its end, before "\r\n", still belongs to it).
struct EditRow {
    int start;
    std::string text;
    bool ends;
};

// The control's lines as it shows them, first to last: those that the line messages
// (EM_GETLINECOUNT, EM_LINEINDEX, EM_LINEFROMCHAR, EM_GETLINE, EM_LINESCROLL ...) count.
std::vector<EditRow> editRows(HWND h)
{
    const std::vector<std::string> lines = editLines(h);
    auto* pe = wrapsWords(styleOf(h)) ? widgetAs<NXMultiLineEdit>(h) : nullptr;
    if (pe)
        pe->takePendingSize();
    QTextBlock b = pe ? pe->document()->firstBlock() : QTextBlock();
    std::vector<EditRow> rows;
    for (int i = 0; i < (int)lines.size(); i++) {
        const int start = lineStart(lines, i);
        const size_t first = rows.size();
        if (b.isValid()) {
            pe->document()->documentLayout()->blockBoundingRect(b);   // lays the line out
            const QTextLayout* layout = b.layout();
            const int count = layout ? layout->lineCount() : 0;
            for (int k = 0; k < count; k++) {
                const QTextLine part = layout->lineAt(k);
                const int from = std::clamp(part.textStart(), 0, (int)lines[i].size());
                rows.push_back({start + from, lines[i].substr(from, std::max(0, part.textLength())), k == count - 1});
            }
            b = b.next();
        }
        if (rows.size() == first)
            rows.push_back({start, lines[i], true});
    }
    return rows;
}

// The row that shows character `ch`: a position where a wrapped line breaks is the first of
// the next row, the end of a text line the last of its own.
int rowOfChar(const std::vector<EditRow>& rows, int ch)
{
    for (int i = 0; i < (int)rows.size(); i++) {
        const int end = rows[i].start + (int)rows[i].text.size();
        if (ch < end || (rows[i].ends && ch == end))
            return i;
    }
    return (int)rows.size() - 1;
}

// Program position ("\r\n" counts two) <-> toolkit position ('\n' counts one).
int toToolkit(const std::vector<std::string>& lines, int ch)
{
    int line = lineOfChar(lines, ch);
    int inLine = std::clamp(ch - lineStart(lines, line), 0, (int)lines[line].size());
    int q = 0;
    for (int i = 0; i < line; i++)
        q += (int)lines[i].size() + 1;
    return q + inLine;
}

int fromToolkit(const std::vector<std::string>& lines, int q)
{
    int pos = 0;
    for (int i = 0; i < (int)lines.size(); i++) {
        int len = (int)lines[i].size();
        if (q <= len)
            return pos + q;
        q -= len + 1;
        pos += len + 2;
    }
    return pos;
}

std::string editText(HWND h)
{
    std::vector<std::string> lines = editLines(h);
    std::string s;
    for (size_t i = 0; i < lines.size(); i++) {
        if (i)
            s += "\r\n";
        s += lines[i];
    }
    return s;
}

void applyFirstLine(HWND h)
{
    Ctl* c = ctl(h);
    auto* pe = widgetAs<QPlainTextEdit>(h);
    if (!c || !pe)
        return;
    // The scroll bar's signal moves the view (a blocked signal left the view on its first
    // line while the control reported another).
    c->applyingLine = true;
    pe->verticalScrollBar()->setValue(c->firstLine);
    c->applyingLine = false;
}

void setEditText(HWND h, const std::string& text)
{
    Ctl* c = ctl(h);
    if (!c)
        return;
    c->settingText++;
    if (auto* pe = widgetAs<QPlainTextEdit>(h)) {
        std::string t;
        for (char ch : text)
            if (ch != '\r')
                t += ch;
        pe->setPlainText(fromAnsi(t));
        c->firstLine = 0;
        applyFirstLine(h);
    } else if (auto* le = widgetAs<QLineEdit>(h)) {
        le->setText(fromAnsi(text));
        le->setCursorPosition(0);
    }
    c->settingText--;
    c->modified = false;
}

void getSel(HWND h, int& start, int& end)
{
    start = end = 0;
    if (auto* pe = widgetAs<QPlainTextEdit>(h)) {
        std::vector<std::string> lines = editLines(h);
        QTextCursor cur = pe->textCursor();
        start = fromToolkit(lines, cur.selectionStart());
        end = fromToolkit(lines, cur.selectionEnd());
    } else if (auto* le = widgetAs<QLineEdit>(h)) {
        if (le->hasSelectedText()) {
            start = le->selectionStart();
            end = le->selectionEnd();
        } else {
            start = end = le->cursorPosition();
        }
    }
}

void setSel(HWND h, int start, int end)
{
    const int len = (int)editText(h).size();
    if (start < 0) {
        // -1 takes the selection away and leaves the caret where it was.
        int s, e;
        getSel(h, s, e);
        start = end = e;
    }
    if (end < 0 || end > len)
        end = len;
    start = std::clamp(start, 0, len);
    if (auto* pe = widgetAs<QPlainTextEdit>(h)) {
        std::vector<std::string> lines = editLines(h);
        QTextCursor cur = pe->textCursor();
        cur.setPosition(toToolkit(lines, start));
        cur.setPosition(toToolkit(lines, end), QTextCursor::KeepAnchor);
        // Choosing a selection does not scroll: the first visible line stays (a panel's
        // list field shows its value by it; the toolkit would bring the caret at the end
        // of the selection into view).
        Ctl* c = ctl(h);
        const int column = pe->horizontalScrollBar()->value();
        if (c)
            c->applyingLine = true;
        pe->setTextCursor(cur);
        pe->horizontalScrollBar()->setValue(column);
        if (c) {
            c->applyingLine = false;
            applyFirstLine(h);
        }
    } else if (auto* le = widgetAs<QLineEdit>(h)) {
        if (start == end)
            le->setCursorPosition(start);
        else
            le->setSelection(start, end - start);
    }
}

// The user changed the text. Typing beyond the limit (EM_LIMITTEXT) is taken back and the
// parent hears EN_MAXTEXT instead of EN_CHANGE.
void userEdited(HWND h)
{
    Ctl* c = ctl(h);
    NXWindowHandle* w = NXWin(h);
    if (!c || !w || c->settingText)
        return;
    std::string now = editText(h);
    if (c->limit > 0 && (int)now.size() > c->limit && now.size() > w->text.size()) {
        c->settingText++;
        int s, e;
        getSel(h, s, e);
        if (auto* pe = widgetAs<QPlainTextEdit>(h)) {
            std::string t;
            for (char ch : w->text)
                if (ch != '\r')
                    t += ch;
            pe->setPlainText(fromAnsi(t));
        } else if (auto* le = widgetAs<QLineEdit>(h)) {
            le->setText(fromAnsi(w->text));
        }
        const int back = s - (int)(now.size() - w->text.size());
        setSel(h, std::max(back, 0), std::max(back, 0));
        c->settingText--;
        notify(h, EN_MAXTEXT);
        return;
    }
    c->modified = true;
    w->text = now;
    notify(h, EN_UPDATE);
    notify(h, EN_CHANGE);
}

LRESULT CALLBACK editProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Ctl* c = ctl(h);
    NXWindowHandle* w = NXWin(h);
    if (!c || !w)
        return DefWindowProc(h, msg, wp, lp);
    const bool multi = (w->style & ES_MULTILINE) != 0;
    switch (msg) {
    case WM_SETTEXT: {
        // The limit applies to typing only, not to text the program sets.
        setEditText(h, lp ? (const char*)lp : "");
        w->text = editText(h);
        // A single-line edit tells its parent, as it does for typing; a multi-line one does not.
        if (!multi) {
            notify(h, EN_UPDATE);
            notify(h, EN_CHANGE);
        }
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        w->text = editText(h);
        return DefWindowProc(h, msg, wp, lp);
    case EM_LIMITTEXT:
        c->limit = wp ? (int)std::min<WPARAM>(wp, 0x7FFFFFFE) : 0;
        return 0;
    case EM_GETLIMITTEXT: return c->limit > 0 ? c->limit : (multi ? 0x7FFFFFFE : 32767);
    case EM_SETMODIFY: c->modified = wp != 0; return 0;
    case EM_GETMODIFY: return c->modified;
    case EM_SETSEL: setSel(h, (int)(INT_PTR)wp, (int)lp); return 0;
    case EM_GETSEL: {
        int s, e;
        getSel(h, s, e);
        if (wp)
            *(DWORD*)wp = (DWORD)s;
        if (lp)
            *(DWORD*)lp = (DWORD)e;
        return MAKELONG(s, e);
    }
    case EM_REPLACESEL: {
        QString t = lp ? fromAnsi((const char*)lp) : QString();
        c->settingText++;
        if (auto* pe = widgetAs<QPlainTextEdit>(h))
            pe->insertPlainText(t.remove('\r'));
        else if (auto* le = widgetAs<QLineEdit>(h))
            le->insert(t);
        c->settingText--;
        w->text = editText(h);
        return 0;
    }
    case EM_SETREADONLY:
        if (auto* le = widgetAs<QLineEdit>(h))
            le->setReadOnly(wp != 0);
        if (auto* pe = widgetAs<QPlainTextEdit>(h))
            pe->setReadOnly(wp != 0);
        w->style = wp ? (w->style | ES_READONLY) : (w->style & ~(DWORD)ES_READONLY);
        return TRUE;
    case EM_SETMARGINS:
        if (wp & EC_LEFTMARGIN)
            c->marginLeft = (SHORT)LOWORD(lp);
        if (wp & EC_RIGHTMARGIN)
            c->marginRight = (SHORT)HIWORD(lp);
        if (auto* le = widgetAs<QLineEdit>(h)) {
            // The margins count from the control's edge. A frameless line edit insets its
            // text by 2 pixels of its own besides its margins, so those come off them:
            // a field as wide as its text and margins then shows the text whole.
            const int own = le->hasFrame() ? 0 : 2;
            le->setTextMargins(c->marginLeft - own, 0, c->marginRight - own, 0);
        }
        if (auto* pe = widgetAs<NXMultiLineEdit>(h))
            pe->setSideMargins(c->marginLeft, c->marginRight);
        return 0;
    case EM_GETMARGINS: return MAKELONG(c->marginLeft, c->marginRight);
    case EM_SETRECT:
        if (lp) {
            c->rect = *(const RECT*)lp;
            c->hasRect = true;
        } else {
            c->hasRect = false;
        }
        return 0;
    case EM_GETRECT:
        if (lp) {
            if (c->hasRect)
                *(RECT*)lp = c->rect;
            else
                GetClientRect(h, (RECT*)lp);
        }
        return 0;
    case EM_GETLINECOUNT: return multi ? (LRESULT)editRows(h).size() : 1;
    case EM_LINEINDEX: {
        if (!multi)
            return 0;
        std::vector<EditRow> rows = editRows(h);
        int line = (int)(INT_PTR)wp;
        if (line < 0) {
            int s, e;
            getSel(h, s, e);
            line = rowOfChar(rows, s);
        }
        return line < (int)rows.size() ? rows[line].start : -1;
    }
    case EM_LINELENGTH: {
        std::vector<EditRow> rows = editRows(h);
        int ch = (int)(INT_PTR)wp;
        if (ch < 0) {
            int s, e;
            getSel(h, s, e);
            ch = s;
        }
        return (LRESULT)rows[rowOfChar(rows, ch)].text.size();
    }
    case EM_LINEFROMCHAR: {
        std::vector<EditRow> rows = editRows(h);
        int ch = (int)(INT_PTR)wp;
        if (ch < 0) {
            int s, e;
            getSel(h, s, e);
            ch = s;
        }
        return rowOfChar(rows, ch);
    }
    case EM_GETLINE: {
        // lParam: a buffer whose first WORD gives its size; the line is copied without a zero.
        std::vector<EditRow> rows = editRows(h);
        int line = multi ? (int)wp : 0;
        if (!lp || line < 0 || line >= (int)rows.size())
            return 0;
        WORD size;
        std::memcpy(&size, (const void*)lp, sizeof size);
        size_t n = std::min<size_t>(size, rows[line].text.size());
        std::memcpy((char*)lp, rows[line].text.data(), n);
        return (LRESULT)n;
    }
    case EM_LINESCROLL:
        if (multi) {
            int count = (int)editRows(h).size();
            c->firstLine = std::clamp(c->firstLine + (int)lp, 0, std::max(0, count - 1));
            applyFirstLine(h);
            return TRUE;
        }
        return FALSE;
    case EM_GETFIRSTVISIBLELINE:
        if (multi) {
            int count = (int)editRows(h).size();
            c->firstLine = std::clamp(c->firstLine, 0, std::max(0, count - 1));
            return c->firstLine;
        }
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        const MSG* m = (const MSG*)lp;
        // Enter (its key and its character) types a new line.
        if (multi && m && (m->message == WM_KEYDOWN || m->message == WM_CHAR) && m->wParam == VK_RETURN &&
            (w->style & ES_WANTRETURN))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_SETFOCUS:
        notify(h, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        notify(h, EN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A key the user typed is typed by the toolkit, a click places the caret there.
        if (takeOffered(h, msg, wp))
            return 0;
        break;
    default: break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

QWidget* editFactory(NXWindowHandle* w, QWidget* parent)
{
    makeState(w, Kind::Edit);
    HWND h = w->handle();
    QWidget* widget;
    const DWORD st = w->style;
    if (st & ES_MULTILINE) {
        auto* pe = new NXMultiLineEdit(parent, (st & WS_BORDER) || (w->exStyle & WS_EX_CLIENTEDGE));
        // Words wrap at the control's width, a long word where it reaches the edge, unless
        // the control scrolls sideways: then its lines are the text's own.
        pe->setLineWrapMode(wrapsWords(st) ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        pe->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        pe->setPlainText(fromAnsi(w->text));
        pe->setReadOnly(st & ES_READONLY);
        pe->setTabChangesFocus(true);
        pe->setHorizontalScrollBarPolicy((st & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        pe->setVerticalScrollBarPolicy((st & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        QObject::connect(pe, &QPlainTextEdit::textChanged, pe, [h]() { userEdited(h); });
        QObject::connect(pe->verticalScrollBar(), &QScrollBar::valueChanged, pe, [h](int v) {
            if (Ctl* c = ctl(h); c && !c->applyingLine)
                c->firstLine = v;
        });
        // A line chosen before the control had its size (the scroll range still empty)
        // is shown once the range allows it.
        QObject::connect(pe->verticalScrollBar(), &QScrollBar::rangeChanged, pe, [h](int, int maximum) {
            if (Ctl* c = ctl(h))
                if (c->firstLine > 0 && c->firstLine <= maximum)
                    applyFirstLine(h);
        });
        widget = pe;
    } else {
        auto* le = new QLineEdit(fromAnsi(w->text), parent);
        le->setReadOnly(st & ES_READONLY);
        le->setAlignment(st & ES_CENTER ? Qt::AlignHCenter : st & ES_RIGHT ? Qt::AlignRight : Qt::AlignLeft);
        if (st & ES_PASSWORD)
            le->setEchoMode(QLineEdit::Password);
        le->setFrame((st & WS_BORDER) || (w->exStyle & WS_EX_CLIENTEDGE));
        QObject::connect(le, &QLineEdit::textEdited, le, [h]() { userEdited(h); });
        widget = le;
    }
    // A click gives the focus through the edit's own WM_LBUTTONDOWN (see ControlFilter), not
    // before a subclass has seen it.
    widget->setFocusPolicy(Qt::TabFocus);
    watch(widget, h);
    return widget;
}

// ---------------------------------------------------------------- list boxes
bool hasStrings(HWND h)
{
    DWORD st = styleOf(h);
    return !(st & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (st & LBS_HASSTRINGS);
}

int visibleRows(HWND h, Ctl* c)
{
    RECT rc;
    GetClientRect(h, &rc);
    return std::max(1, (int)(rc.bottom - rc.top) / std::max(1, c->itemHeight));
}

void showListSelection(HWND h)
{
    Ctl* c = ctl(h);
    if (!c)
        return;
    if (auto* lw = widgetAs<QListWidget>(h)) {
        QSignalBlocker block(lw);
        lw->setCurrentRow(c->cur);
        if (c->cur < 0)
            lw->clearSelection();
    } else {
        // The current item is brought into view.
        if (c->cur >= 0) {
            int rows = visibleRows(h, c);
            if (c->cur < c->top)
                c->top = c->cur;
            else if (c->cur >= c->top + rows)
                c->top = c->cur - rows + 1;
        }
        InvalidateRect(h, nullptr, TRUE);
    }
}

// Finds the first item after `after` (wrapping round; -1 starts at the top) whose text
// starts with, or is, the key without regard to case; lists without strings compare item data.
int findItem(const std::vector<Item>& items, bool strings, int after, LPARAM lp, bool exact)
{
    const int n = (int)items.size();
    if (n == 0)
        return LB_ERR;
    const int start = (after < -1 || after >= n) ? -1 : after;
    const std::string key = strings && lp ? (const char*)lp : "";
    for (int k = 1; k <= n; k++) {
        const int i = (start + k) % n;
        if (!strings ? items[i].data == (ULONG_PTR)lp
                     : exact ? compareNoCase(items[i].text, key) == 0 : prefixNoCase(items[i].text, key))
            return i;
    }
    return LB_ERR;
}

int listInsert(HWND h, Ctl* c, int at, LPARAM lp, bool sorted)
{
    Item it;
    if (hasStrings(h))
        it.text = lp ? (const char*)lp : "";
    else
        it.data = (ULONG_PTR)lp;
    int n = (int)c->items.size();
    if (sorted && hasStrings(h)) {
        at = n;
        for (int i = 0; i < n; i++)
            if (compareNoCase(it.text, c->items[i].text) < 0) {
                at = i;
                break;
            }
    } else if (at < 0 || at > n) {
        if (at > n)
            return LB_ERR;
        at = n;
    }
    c->items.insert(c->items.begin() + at, it);
    if (c->cur >= at)
        c->cur++;
    if (auto* lw = widgetAs<QListWidget>(h)) {
        QSignalBlocker block(lw);
        lw->insertItem(at, fromAnsi(it.text));
    } else {
        InvalidateRect(h, nullptr, TRUE);
    }
    return at;
}

void userSelected(HWND h, int row, bool dbl)
{
    Ctl* c = ctl(h);
    if (!c || row < -1 || row >= (int)c->items.size())
        return;
    const bool changed = row != c->cur;
    c->cur = row;
    showListSelection(h);
    if (!(styleOf(h) & LBS_NOTIFY))
        return;
    if (changed)
        notify(h, LBN_SELCHANGE);
    if (dbl && ctl(h))
        notify(h, LBN_DBLCLK);
}

// Keys of a list box: the parent may take them first (LBS_WANTKEYBOARDINPUT). TRUE when used.
bool listKey(HWND h, UINT vk)
{
    Ctl* c = ctl(h);
    NXWindowHandle* w = NXWin(h);
    if (!c || !w || c->kind != Kind::ListBox)
        return false;
    if ((w->style & LBS_WANTKEYBOARDINPUT) && w->parent) {
        LRESULT r = SendMessage(w->parent->handle(), WM_VKEYTOITEM, MAKEWPARAM(vk, std::max(c->cur, 0)), (LPARAM)h);
        if (!ctl(h))
            return true;
        if (r == -2)
            return true;
        if (r >= 0) {
            userSelected(h, std::min<int>((int)r, (int)c->items.size() - 1), false);
            return true;
        }
    }
    if (widgetAs<QListWidget>(h))
        return false;   // the toolkit moves the selection
    int n = (int)c->items.size();
    if (n == 0)
        return false;
    int rows = visibleRows(h, c);
    int to = c->cur;
    switch (vk) {
    case VK_UP: to = std::max(0, c->cur - 1); break;
    case VK_DOWN: to = std::min(n - 1, c->cur + 1); break;
    case VK_PRIOR: to = std::max(0, c->cur - rows); break;
    case VK_NEXT: to = std::min(n - 1, std::max(0, c->cur) + rows); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    default: return false;
    }
    userSelected(h, to, false);
    return true;
}

// Owner-drawn list: every visible item is drawn by the parent through WM_DRAWITEM.
void paintOwnerList(HWND h)
{
    Ctl* c = ctl(h);
    NXWindowHandle* w = NXWin(h);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (c && w && w->parent) {
        RECT rc;
        GetClientRect(h, &rc);
        FillRect(dc, &rc, (HBRUSH)GetStockObject(WHITE_BRUSH));
        const int rows = visibleRows(h, c) + 1;
        for (int i = c->top; i < (int)c->items.size() && i < c->top + rows; i++) {
            DRAWITEMSTRUCT dis{};
            dis.CtlType = ODT_LISTBOX;
            dis.CtlID = w->id;
            dis.itemID = (UINT)i;
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState = (i == c->cur ? ODS_SELECTED : 0) | (i == c->cur && GetFocus() == h ? ODS_FOCUS : 0) |
                            (IsWindowEnabled(h) ? 0 : ODS_DISABLED);
            dis.hwndItem = h;
            dis.hDC = dc;
            dis.rcItem = RECT{0, (i - c->top) * c->itemHeight, rc.right, (i - c->top + 1) * c->itemHeight};
            dis.itemData = c->items[i].data;
            SendMessage(w->parent->handle(), WM_DRAWITEM, w->id, (LPARAM)&dis);
            if (!ctl(h))
                break;
        }
    }
    EndPaint(h, &ps);
}

LRESULT CALLBACK listProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Ctl* c = ctl(h);
    NXWindowHandle* w = NXWin(h);
    if (!c || !w)
        return DefWindowProc(h, msg, wp, lp);
    const int n = (int)c->items.size();
    const int i = (int)(INT_PTR)wp;
    switch (msg) {
    case LB_ADDSTRING: return listInsert(h, c, -1, lp, (w->style & LBS_SORT) != 0);
    case LB_INSERTSTRING: return listInsert(h, c, i, lp, false);
    case LB_DELETESTRING:
        if (i < 0 || i >= n)
            return LB_ERR;
        c->items.erase(c->items.begin() + i);
        if (c->cur == i)
            c->cur = -1;
        else if (c->cur > i)
            c->cur--;
        c->top = std::clamp(c->top, 0, std::max(0, (int)c->items.size() - 1));
        if (auto* lw = widgetAs<QListWidget>(h)) {
            QSignalBlocker block(lw);
            delete lw->takeItem(i);
        }
        showListSelection(h);
        return (LRESULT)c->items.size();
    case LB_RESETCONTENT:
        c->items.clear();
        c->cur = -1;
        c->top = 0;
        if (auto* lw = widgetAs<QListWidget>(h)) {
            QSignalBlocker block(lw);
            lw->clear();
        }
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case LB_SETCURSEL:
        c->cur = (i >= 0 && i < n) ? i : -1;
        showListSelection(h);
        return (i >= 0 && i < n) ? i : LB_ERR;
    case LB_GETCURSEL: return c->cur;
    case LB_GETCOUNT: return n;
    case LB_GETTEXT:
        if (i < 0 || i >= n)
            return LB_ERR;
        if (!hasStrings(h)) {
            if (lp)
                std::memcpy((void*)lp, &c->items[i].data, sizeof(ULONG_PTR));
            return sizeof(ULONG_PTR);
        }
        return copyOut(c->items[i].text, lp);
    case LB_GETTEXTLEN:
        if (i < 0 || i >= n)
            return LB_ERR;
        return hasStrings(h) ? (LRESULT)c->items[i].text.size() : (LRESULT)sizeof(ULONG_PTR);
    case LB_FINDSTRING: return findItem(c->items, hasStrings(h), i, lp, false);
    case LB_FINDSTRINGEXACT: return findItem(c->items, hasStrings(h), i, lp, true);
    case LB_SELECTSTRING: {
        int found = findItem(c->items, hasStrings(h), i, lp, false);
        if (found >= 0) {
            c->cur = found;
            showListSelection(h);
        }
        return found;
    }
    case LB_GETITEMDATA: return (i < 0 || i >= n) ? LB_ERR : (LRESULT)c->items[i].data;
    case LB_SETITEMDATA:
        if (i < 0 || i >= n)
            return LB_ERR;
        c->items[i].data = (ULONG_PTR)lp;
        return LB_OKAY;
    case LB_GETTOPINDEX:
        if (auto* lw = widgetAs<QListWidget>(h)) {
            QListWidgetItem* it = lw->itemAt(2, 2);
            return it ? lw->row(it) : 0;
        }
        return c->top;
    case LB_SETTOPINDEX:
        if (i < 0 || i >= std::max(n, 1))
            return LB_ERR;
        c->top = i;
        if (auto* lw = widgetAs<QListWidget>(h); lw && i < n)
            lw->scrollToItem(lw->item(i), QAbstractItemView::PositionAtTop);
        InvalidateRect(h, nullptr, TRUE);
        return LB_OKAY;
    case LB_SETITEMHEIGHT:
        if (LOWORD(lp) == 0 || LOWORD(lp) > 255)
            return LB_ERR;
        c->itemHeight = LOWORD(lp);
        InvalidateRect(h, nullptr, TRUE);
        return LB_OKAY;
    case LB_GETITEMHEIGHT: return c->itemHeight;
    case LB_GETITEMRECT: {
        if (i < 0 || i >= std::max(n, 1) || !lp)
            return LB_ERR;
        RECT rc;
        GetClientRect(h, &rc);
        // The toolkit's list places its rows itself: the row where it shows it, in the
        // coordinates of its rows' area (the list's client area).
        if (auto* lw = widgetAs<QListWidget>(h); lw && i < n) {
            const QRect r = lw->visualItemRect(lw->item(i));
            if (r.isValid()) {
                *(RECT*)lp = RECT{0, r.top(), std::max<LONG>(rc.right, r.right() + 1), r.bottom() + 1};
                return LB_OKAY;
            }
        }
        *(RECT*)lp = RECT{0, (i - c->top) * c->itemHeight, rc.right, (i - c->top + 1) * c->itemHeight};
        return LB_OKAY;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT:
        if (!widgetAs<QListWidget>(h)) {
            paintOwnerList(h);
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        // The pointer and clicks over the rows are the toolkit's to handle.
        if (takeOffered(h, msg, wp))
            return 0;
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (takeOffered(h, msg, wp))
            return 0;
        if (!widgetAs<QListWidget>(h)) {
            SetFocus(h);
            int row = c->top + (SHORT)HIWORD(lp) / std::max(1, c->itemHeight);
            if (row >= 0 && row < n)
                userSelected(h, row, msg == WM_LBUTTONDBLCLK);
            return 0;
        }
        break;
    case WM_KEYDOWN:
        if (!widgetAs<QListWidget>(h)) {
            listKey(h, (UINT)wp);
            return 0;
        }
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (w->style & LBS_NOTIFY)
            notify(h, msg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
        if (!widgetAs<QListWidget>(h))
            InvalidateRect(h, nullptr, FALSE);
        return 0;
    default: break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

QWidget* listFactory(NXWindowHandle* w, QWidget* parent)
{
    Ctl* c = makeState(w, Kind::ListBox);
    HWND h = w->handle();
    if (w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) {
        c->drawn = true;
        QWidget* widget = NXMakePlainWidget(w, parent);
        widget->setFocusPolicy(Qt::StrongFocus);
        watch(widget, h);
        return widget;
    }
    auto* lw = new QListWidget(parent);
    lw->setSelectionMode(QAbstractItemView::SingleSelection);
    lw->setUniformItemSizes(true);
    lw->setFrameShape((w->style & WS_BORDER) || (w->exStyle & WS_EX_CLIENTEDGE) ? QFrame::StyledPanel : QFrame::NoFrame);
    lw->setFocusPolicy(Qt::StrongFocus);
    lw->setVerticalScrollBarPolicy((w->style & LBS_DISABLENOSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    lw->viewport()->setMouseTracking(true);   // the pointer over the rows is offered (listMouse)
    QObject::connect(lw, &QListWidget::currentRowChanged, lw, [h](int row) { userSelected(h, row, false); });
    QObject::connect(lw, &QListWidget::itemDoubleClicked, lw, [h, lw](QListWidgetItem* it) {
        userSelected(h, lw->row(it), true);
    });
    c->itemHeight = lw->fontMetrics().height() + 2;
    watch(lw, h);
    return lw;
}

// ---------------------------------------------------------------- combo boxes
LRESULT CALLBACK comboProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Ctl* c = ctl(h);
    NXWindowHandle* w = NXWin(h);
    auto* cb = widgetAs<QComboBox>(h);
    if (!c || !w || !cb)
        return DefWindowProc(h, msg, wp, lp);
    const int n = (int)c->items.size();
    const int i = (int)(INT_PTR)wp;
    auto show = [&]() {
        QSignalBlocker block(cb);
        cb->setCurrentIndex(c->cur);
        w->text = c->cur >= 0 ? c->items[c->cur].text : std::string();
    };
    switch (msg) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        Item it;
        it.text = lp ? (const char*)lp : "";
        int at = msg == CB_INSERTSTRING ? i : n;
        if (msg == CB_ADDSTRING && (w->style & CBS_SORT)) {
            for (at = 0; at < n; at++)
                if (compareNoCase(it.text, c->items[at].text) < 0)
                    break;
        }
        if (at > n)
            return CB_ERR;
        if (at < 0)
            at = n;
        c->items.insert(c->items.begin() + at, it);
        if (c->cur >= at)
            c->cur++;
        QSignalBlocker block(cb);
        cb->insertItem(at, fromAnsi(it.text));
        show();
        return at;
    }
    case CB_DELETESTRING:
        if (i < 0 || i >= n)
            return CB_ERR;
        c->items.erase(c->items.begin() + i);
        c->cur = c->cur == i ? -1 : c->cur > i ? c->cur - 1 : c->cur;
        {
            QSignalBlocker block(cb);
            cb->removeItem(i);
        }
        show();
        return (LRESULT)c->items.size();
    case CB_RESETCONTENT:
        c->items.clear();
        c->cur = -1;
        {
            QSignalBlocker block(cb);
            cb->clear();
        }
        show();
        return 0;
    case CB_SETCURSEL:
        c->cur = (i >= 0 && i < n) ? i : -1;
        show();
        return c->cur >= 0 ? c->cur : CB_ERR;
    case CB_GETCURSEL: return c->cur;
    case CB_GETCOUNT: return n;
    case CB_GETLBTEXT: return (i < 0 || i >= n) ? CB_ERR : copyOut(c->items[i].text, lp);
    case CB_GETLBTEXTLEN: return (i < 0 || i >= n) ? CB_ERR : (LRESULT)c->items[i].text.size();
    case CB_GETITEMDATA: return (i < 0 || i >= n) ? CB_ERR : (LRESULT)c->items[i].data;
    case CB_SETITEMDATA:
        if (i < 0 || i >= n)
            return CB_ERR;
        c->items[i].data = (ULONG_PTR)lp;
        return 0;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
        const int found = findItem(c->items, true, i, lp, msg == CB_FINDSTRINGEXACT);
        if (found >= 0 && msg == CB_SELECTSTRING) {
            c->cur = found;
            show();
        }
        return found;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS: notify(h, CBN_SETFOCUS); return 0;
    case WM_KILLFOCUS: notify(h, CBN_KILLFOCUS); return 0;
    default: break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

class ComboHeight : public QObject {
public:
    explicit ComboHeight(QComboBox* cb) : QObject(cb), box(cb) {}
    QComboBox* box;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize && box->height() != box->sizeHint().height())
            box->resize(box->width(), box->sizeHint().height());
        return false;
    }
};

QWidget* comboFactory(NXWindowHandle* w, QWidget* parent)
{
    makeState(w, Kind::ComboBox);
    HWND h = w->handle();
    auto* cb = new QComboBox(parent);
    cb->setFocusPolicy(Qt::StrongFocus);
    cb->setEditable((w->style & 3) == CBS_DROPDOWN || (w->style & 3) == CBS_SIMPLE);
    // The box shows one line; the height the program gives is that of the open list.
    cb->installEventFilter(new ComboHeight(cb));
    QObject::connect(cb, QOverload<int>::of(&QComboBox::activated), cb, [h](int row) {
        Ctl* c = ctl(h);
        NXWindowHandle* w = NXWin(h);
        if (!c || !w || row < -1 || row >= (int)c->items.size())
            return;
        const bool changed = row != c->cur;
        c->cur = row;
        w->text = row >= 0 ? c->items[row].text : std::string();
        if (changed)
            notify(h, CBN_SELCHANGE);
        if (ctl(h))
            notify(h, CBN_SELENDOK);
    });
    watch(cb, h);
    return cb;
}

// ---------------------------------------------------------------- scroll bars and track bars
void sendScroll(HWND h, int code, int pos)
{
    NXWindowHandle* w = NXWin(h);
    if (!w || !w->parent)
        return;
    const bool vert = w->cls.name == WC_SCROLLBAR ? (w->style & SBS_VERT) != 0 : (w->style & TBS_VERT) != 0;
    SendMessage(w->parent->handle(), vert ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), (LPARAM)h);
}

int codeOfAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return -1;
    }
}

LRESULT CALLBACK scrollProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Ctl* c = ctl(h);
    NXWindowHandle* w = NXWin(h);
    if (!c || !w)
        return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
    case SBM_SETSCROLLINFO: return SetScrollInfo(h, SB_CTL, (const SCROLLINFO*)lp, (BOOL)wp);
    case SBM_GETSCROLLINFO: return GetScrollInfo(h, SB_CTL, (SCROLLINFO*)lp);
    case SBM_SETRANGE: return SetScrollRange(h, SB_CTL, (int)wp, (int)lp, FALSE);
    case SBM_GETRANGE: return GetScrollRange(h, SB_CTL, (int*)wp, (int*)lp);
    case SBM_SETPOS: return SetScrollPos(h, SB_CTL, (int)wp, (BOOL)lp);
    case SBM_GETPOS: return c->bar.pos;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

QWidget* scrollFactory(NXWindowHandle* w, QWidget* parent)
{
    Ctl* c = makeState(w, Kind::ScrollBar);
    c->bar.shown = true;
    HWND h = w->handle();
    auto* sb = new QScrollBar((w->style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    sb->setRange(0, 100);
    sb->setFocusPolicy(Qt::NoFocus);
    // A scroll bar does not move by itself: the parent hears of the action and sets the position.
    QObject::connect(sb, &QAbstractSlider::actionTriggered, sb, [h, sb](int action) {
        Ctl* c = ctl(h);
        int code = codeOfAction(action);
        if (!c || code < 0)
            return;
        int pos = sb->sliderPosition();
        c->bar.track = pos;
        sb->setSliderPosition(c->bar.pos);
        sendScroll(h, code, code == SB_THUMBTRACK ? pos : c->bar.pos);
    });
    QObject::connect(sb, &QAbstractSlider::sliderReleased, sb, [h]() {
        Ctl* c = ctl(h);
        if (!c)
            return;
        sendScroll(h, SB_THUMBPOSITION, c->bar.track);
        sendScroll(h, SB_ENDSCROLL, 0);
    });
    watch(sb, h);
    return sb;
}

LRESULT CALLBACK trackProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Ctl* c = ctl(h);
    NXWindowHandle* w = NXWin(h);
    auto* s = widgetAs<QSlider>(h);
    if (!c || !w || !s)
        return DefWindowProc(h, msg, wp, lp);
    QSignalBlocker block(s);
    switch (msg) {
    case TBM_SETRANGE: s->setRange((SHORT)LOWORD(lp), (SHORT)HIWORD(lp)); return 0;
    case TBM_SETRANGEMIN: s->setMinimum((int)lp); return 0;
    case TBM_SETRANGEMAX: s->setMaximum((int)lp); return 0;
    case TBM_GETRANGEMIN: return s->minimum();
    case TBM_GETRANGEMAX: return s->maximum();
    case TBM_SETPOS: s->setValue((int)lp); return 0;
    case TBM_GETPOS: return s->value();
    case TBM_SETPAGESIZE: {
        int old = s->pageStep();
        s->setPageStep((int)lp);
        return old;
    }
    case TBM_SETLINESIZE: {
        int old = s->singleStep();
        s->setSingleStep((int)lp);
        return old;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

QWidget* trackFactory(NXWindowHandle* w, QWidget* parent)
{
    makeState(w, Kind::TrackBar);
    HWND h = w->handle();
    auto* s = new QSlider((w->style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    s->setRange(0, 100);
    s->setPageStep(20);
    s->setTickPosition((w->style & TBS_NOTICKS) ? QSlider::NoTicks : QSlider::TicksBelow);
    s->setFocusPolicy((w->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    // A track bar moves itself; the parent hears each step and TB_ENDTRACK when it is over.
    QObject::connect(s, &QAbstractSlider::actionTriggered, s, [h, s](int action) {
        int code = codeOfAction(action);
        if (code < 0)
            return;
        sendScroll(h, code, s->sliderPosition());
        if (code != TB_THUMBTRACK && NXWin(h)) {
            QSignalBlocker block(s);
            s->setValue(s->sliderPosition());
            sendScroll(h, TB_ENDTRACK, 0);
        }
    });
    QObject::connect(s, &QAbstractSlider::sliderReleased, s, [h, s]() {
        sendScroll(h, TB_THUMBPOSITION, s->sliderPosition());
        if (NXWin(h))
            sendScroll(h, TB_ENDTRACK, 0);
    });
    watch(s, h);
    return s;
}

LRESULT CALLBACK progressProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    NXWindowHandle* w = NXWin(h);
    auto* p = widgetAs<QProgressBar>(h);
    if (!w || !p)
        return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
    case PBM_SETRANGE: {
        LRESULT old = MAKELONG(p->minimum(), p->maximum());
        p->setRange((SHORT)LOWORD(lp), std::max<int>((SHORT)LOWORD(lp), (SHORT)HIWORD(lp)));
        return old;
    }
    case PBM_SETPOS: {
        int old = p->value() < p->minimum() ? p->minimum() : p->value();
        p->setValue(std::clamp((int)wp, p->minimum(), p->maximum()));
        return old;
    }
    case PBM_GETPOS: return p->value() < p->minimum() ? p->minimum() : p->value();
    default: break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

QWidget* progressFactory(NXWindowHandle* w, QWidget* parent)
{
    makeState(w, Kind::Progress);
    auto* p = new QProgressBar(parent);
    p->setRange(0, 100);
    p->setValue(0);
    p->setTextVisible(false);
    p->setFocusPolicy(Qt::NoFocus);
    return p;
}

// ---------------------------------------------------------------- tab controls
// The user's choice of tab is asked of the parent (TCN_SELCHANGING: TRUE keeps the old tab)
// and then told (TCN_SELCHANGE); TCM_SETCURSEL tells nobody.
LRESULT CALLBACK tabProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    NXWindowHandle* w = NXWin(h);
    auto* tb = widgetAs<QTabBar>(h);
    if (!w || !tb)
        return DefWindowProc(h, msg, wp, lp);
    QSignalBlocker block(tb);
    switch (msg) {
    case TCM_INSERTITEM: {
        const TCITEM* it = (const TCITEM*)lp;
        if (!it)
            return -1;
        QString text = (it->mask & TCIF_TEXT) && it->pszText ? fromAnsi(it->pszText) : QString();
        int at = (int)wp < 0 || (int)wp > tb->count() ? tb->count() : (int)wp;
        return tb->insertTab(at, text);
    }
    case TCM_DELETEALLITEMS:
        while (tb->count())
            tb->removeTab(0);
        return TRUE;
    case TCM_GETITEMCOUNT: return tb->count();
    case TCM_GETCURSEL: return tb->currentIndex();
    case TCM_SETCURSEL: {
        int old = tb->currentIndex();
        if ((int)wp < 0 || (int)wp >= tb->count())
            return -1;
        tb->setCurrentIndex((int)wp);
        return old;
    }
    default: break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

QWidget* tabFactory(NXWindowHandle* w, QWidget* parent)
{
    makeState(w, Kind::Static);
    HWND h = w->handle();
    auto* tb = new QTabBar(parent);
    tb->setDrawBase(true);
    tb->setExpanding(false);
    tb->setFocusPolicy(Qt::TabFocus);
    QObject::connect(tb, &QTabBar::tabBarClicked, tb, [h, tb](int index) {
        NXWindowHandle* w = NXWin(h);
        if (!w || !w->parent || index < 0 || index == tb->currentIndex())
            return;
        NMHDR hdr{h, w->id, TCN_SELCHANGING};
        if (SendMessage(w->parent->handle(), WM_NOTIFY, w->id, (LPARAM)&hdr) || !NXWin(h))
            return;
        {
            QSignalBlocker block(tb);
            tb->setCurrentIndex(index);
        }
        hdr.code = TCN_SELCHANGE;
        SendMessage(w->parent->handle(), WM_NOTIFY, w->id, (LPARAM)&hdr);
    });
    watch(tb, h);
    return tb;
}

// ---------------------------------------------------------------- what every control does
// WM_SETFONT gives the control's widget the font before the procedure runs; the control's
// state goes with WM_NCDESTROY after it.
template <WNDPROC P> LRESULT CALLBACK withFont(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    // The toolkit paints what the program leaves to the control (paintedByProgram).
    if (msg == WM_PAINT && takeOffered(h, msg, wp))
        return 0;
    // A control has no background brush of its own: what the program does not paint
    // shows what lies beneath it, the parent's picture.
    if (msg == WM_ERASEBKGND) {
        NXDCHandle* d = NXDc((HDC)wp);
        NXWindowHandle* w = NXWin(h);
        if (d && w && d->kind == NXDCHandle::Window && d->wnd == w && (!ctl(h) || !ctl(h)->drawn)) {
            w->takeUnderneath(d->hasPaintClip ? d->paintClip : QRegion(w->backing.rect()));
            return 1;
        }
    }
    if (msg == WM_NCDESTROY) {
        const LRESULT r = P(h, msg, wp, lp);
        states().erase(NXWin(h));
        return r;
    }
    if (msg == WM_SETFONT) {
        NXWindowHandle* w = NXWin(h);
        if (w && w->widget)
            if (NXFontHandle* f = NXGdiAs<NXFontHandle>((HGDIOBJ)wp, OBJ_FONT))
                w->widget->setFont(f->font);
        if (Ctl* c = ctl(h); c && c->kind == Kind::ListBox && wp)
            if (auto* lw = widgetAs<QListWidget>(h))
                c->itemHeight = lw->fontMetrics().height() + 2;
        const LRESULT r = P(h, msg, wp, lp);
        // The same text may show other letters in the new font.
        if (Ctl* c = ctl(h); c && (c->kind == Kind::Static || c->kind == Kind::Button))
            showText(h);
        return r;
    }
    return P(h, msg, wp, lp);
}

struct Registrar {
    Registrar()
    {
        auto reg = [](const char* name, WNDPROC proc, NXWidgetFactory f) {
            NXWndClass c;
            c.name = name;
            c.style = CS_DBLCLKS;
            c.proc = proc;
            c.factory = f;
            NXRegisterClass(c);
        };
        reg(WC_BUTTON, withFont<buttonProc>, buttonFactory);
        reg(WC_STATIC, withFont<staticProc>, staticFactory);
        reg(WC_EDIT, withFont<editProc>, editFactory);
        reg(WC_LISTBOX, withFont<listProc>, listFactory);
        reg(WC_COMBOBOX, withFont<comboProc>, comboFactory);
        reg(WC_SCROLLBAR, withFont<scrollProc>, scrollFactory);
        reg(TRACKBAR_CLASS, withFont<trackProc>, trackFactory);
        reg(PROGRESS_CLASS, withFont<progressProc>, progressFactory);
        reg(WC_TABCONTROL, withFont<tabProc>, tabFactory);
    }
};

} // namespace

void NXRegisterControlClasses()
{
    static Registrar once;
}

NXWindowHandle::ScrollBar* NXScrollControlBar(NXWindowHandle* w)
{
    auto it = states().find(w);
    return it != states().end() && it->second->kind == Kind::ScrollBar ? &it->second->bar : nullptr;
}

void NXUpdateScrollControl(NXWindowHandle* w)
{
    NXWindowHandle::ScrollBar* s = NXScrollControlBar(w);
    auto* sb = w ? dynamic_cast<QScrollBar*>(w->widget) : nullptr;
    if (!s || !sb)
        return;
    QSignalBlocker block(sb);
    sb->setRange(s->min, std::max(s->min, s->max - std::max(s->page, 1) + 1));
    sb->setPageStep(std::max(s->page, 1));
    sb->setValue(s->pos);
}

// ---------------------------------------------------------------- test input
// For the tests (declared in their own header, tests/support/gui_testing.h, which names
// the same actions).
namespace {
enum : int {
    NX_INPUT_CLICK = 1,
    NX_INPUT_SELECT = 2,
    NX_INPUT_DBLCLK = 3,
    NX_INPUT_DRAG = 4,
    NX_INPUT_RELEASE = 5,
    NX_INPUT_STEP = 6,
};
}  // namespace

BOOL NXTestControlInput(HWND h, int action, int value)
{
    NXWindowHandle* w = NXWin(h);
    if (!w || !w->widget)
        return FALSE;
    QWidget* widget = w->widget;
    switch (action) {
    case NX_INPUT_CLICK:
        if (auto* b = dynamic_cast<QAbstractButton*>(widget)) {
            b->click();
            return TRUE;
        }
        SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, value));
        if (NXWin(h))
            SendMessage(h, WM_LBUTTONUP, 0, MAKELPARAM(1, value));
        return TRUE;
    case NX_INPUT_SELECT:
    case NX_INPUT_DBLCLK:
        if (auto* tb = dynamic_cast<QTabBar*>(widget)) {
            Q_EMIT tb->tabBarClicked(value);
            return TRUE;
        }
        if (auto* lw = dynamic_cast<QListWidget*>(widget)) {
            lw->setCurrentRow(value);
            if (action == NX_INPUT_DBLCLK && value >= 0 && value < lw->count())
                Q_EMIT lw->itemDoubleClicked(lw->item(value));
            return TRUE;
        }
        if (auto* cb = dynamic_cast<QComboBox*>(widget)) {
            cb->setCurrentIndex(value);
            Q_EMIT cb->activated(value);
            return TRUE;
        }
        if (Ctl* c = ctl(h); c && c->kind == Kind::ListBox) {
            SendMessage(h, action == NX_INPUT_DBLCLK ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON,
                        MAKELPARAM(1, (value - c->top) * c->itemHeight + 1));
            return TRUE;
        }
        return FALSE;
    case NX_INPUT_DRAG:
    case NX_INPUT_RELEASE:
        if (auto* s = dynamic_cast<QAbstractSlider*>(widget)) {
            if (action == NX_INPUT_DRAG) {
                s->setSliderDown(true);
                s->setSliderPosition(value);
            } else {
                s->setSliderDown(false);
            }
            return TRUE;
        }
        return FALSE;
    case NX_INPUT_STEP:
        if (auto* s = dynamic_cast<QAbstractSlider*>(widget)) {
            s->triggerAction(value > 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

BOOL NXTestTypeText(HWND h, LPCSTR text)
{
    NXWindowHandle* w = NXWin(h);
    if (!w || !w->widget || !text)
        return FALSE;
    QString t = NXFromAnsi(text, -1);
    // One character at a time, as keys arrive.
    for (QChar ch : t) {
        if (auto* le = dynamic_cast<QLineEdit*>(w->widget)) {
            le->insert(ch);   // counts as an edit: textEdited follows
        } else if (auto* pe = dynamic_cast<QPlainTextEdit*>(w->widget)) {
            pe->insertPlainText(ch);
        } else {
            return FALSE;
        }
        if (!NXWin(h))
            return TRUE;
    }
    return TRUE;
}

size_t NXWrapMeasuredCharacters() { return g_wrapMeasured; }
