// The browser library over the toolkit's rich-text browser.
#include "webbrowser/wbnx.h"
#include "platform/core_regularfile.h"
#include "platform/gui_internal.h"
#include <QImage>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

bool (*g_pathFilter)(const char*) = nullptr;

const char* const kViewClass = "NXHtmlView";
constexpr int kButtonRowHeight = 30;
constexpr int kButtonWidth = 72;
constexpr int kButtonHeight = 22;

bool PathAllowed(const std::string& path)
{
    if (path.empty())
        return false;
    return !g_pathFilter || g_pathFilter(path.c_str());
}

// The file's name as spelled on disk: names from pages and links may differ in case.
std::string OnDisk(const std::string& path)
{
    std::error_code ec;
    if (path.empty() || std::filesystem::exists(path, ec))
        return path;
    return NXResolvePath(path.c_str());
}

// A path named by a page, a link or the caller, made absolute (from the folder given) and
// normalised by name, then looked up on disk only when it lies in the allowed folders:
// empty when it does not, so that nothing outside them is ever listed or examined.
std::string AllowedOnDisk(std::string path, const std::string& folder)
{
    if (!path.empty() && path[0] != '/')
        path = folder + path;
    path = std::filesystem::path(path).lexically_normal().string();
    if (!PathAllowed(path))
        return std::string();
    path = OnDisk(path);
    return PathAllowed(path) ? path : std::string();
}

// The whole file when it is a regular file no larger than the limit; *tooLarge tells a
// regular file that is larger.
bool ReadSmallFile(const std::string& path, QByteArray& out, bool* tooLarge = nullptr)
{
    std::string bytes;
    bool opened = false;
    const bool read = NXReadRegularFile(path, bytes, size_t(kWBMaxFileBytes), &opened);
    if (tooLarge)
        *tooLarge = !read && opened && errno == EFBIG;
    if (!read)
        return false;
    out = QByteArray(bytes.data(), qsizetype(bytes.size()));
    return true;
}

// A scheme is two or more letters (digits, '+', '-', '.') before the first ':' that
// comes before any separator.
bool HasScheme(const std::string& href)
{
    size_t i = 0;
    while (i < href.size() && (std::isalnum((unsigned char)href[i]) || href[i] == '+' || href[i] == '-' ||
                               href[i] == '.'))
        ++i;
    return i >= 2 && i < href.size() && href[i] == ':' && std::isalpha((unsigned char)href[0]);
}

bool IsWebAddress(const std::string& url)
{
    std::string lower = url.substr(0, 8);
    for (char& c : lower)
        c = char(std::tolower((unsigned char)c));
    return lower.rfind("http:", 0) == 0 || lower.rfind("https:", 0) == 0 || lower.rfind("ftp:", 0) == 0 ||
           lower.rfind("mailto:", 0) == 0 || lower.rfind("www.", 0) == 0;
}

QString Escaped(const std::string& text) { return NXFromAnsi(text.c_str(), int(text.size())).toHtmlEscaped(); }

// The character that gives a long run of a page a place to break a line.
constexpr char16_t kZeroWidthSpace = 0x200B;
// The longest tool tip a page's TITLE gives.
constexpr qsizetype kLongestTip = 1000;

// The tool tip shows a text that looks like markup as markup: the tips that a page's TITLE
// attributes give are made to show as they are written, and cut when very long.
void TipsAsWritten(QTextDocument* document)
{
    struct Tip {
        int from, to;
        QString text;
    };
    std::vector<Tip> tips;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            QString tip = f.charFormat().toolTip();
            if (tip.isEmpty())
                continue;
            const bool longTip = tip.size() > kLongestTip;
            if (longTip) {
                tip.truncate(tip[kLongestTip - 1].isHighSurrogate() ? kLongestTip - 1 : kLongestTip);
                tip += QChar(0x2026);
            }
            if (Qt::mightBeRichText(tip))
                tip = Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal);
            else if (!longTip)
                continue;
            tips.push_back({f.position(), f.position() + f.length(), tip});
        }
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (const Tip& t : tips) {
        cursor.setPosition(t.from);
        cursor.setPosition(t.to, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setToolTip(t.text);
        cursor.mergeCharFormat(format);
    }
    cursor.endEditBlock();
}

}  // namespace

void WBSetPathFilter(bool (*allowed)(const char*)) { g_pathFilter = allowed; }

WBPathFilter WBGetPathFilter() { return g_pathFilter; }

namespace {

// The COLSPAN a cell's tag gives (searched in its text after the name), 1 when none.
size_t ColumnSpan(const std::string& html, size_t from, size_t to)
{
    static const char kName[] = "colspan";
    for (size_t at = from; at + 7 <= to; ++at) {
        size_t k = 0;
        while (k < 7 && std::tolower((unsigned char)html[at + k]) == kName[k])
            ++k;
        if (k < 7)
            continue;
        size_t p = at + 7;
        while (p < to && std::isspace((unsigned char)html[p]))
            ++p;
        if (p >= to || html[p] != '=')
            continue;
        ++p;
        while (p < to && (std::isspace((unsigned char)html[p]) || html[p] == '"' || html[p] == '\''))
            ++p;
        size_t span = 0;
        for (; p < to && std::isdigit((unsigned char)html[p]) && span < 1000000; ++p)
            span = span * 10 + size_t(html[p] - '0');
        return std::max<size_t>(span, 1);
    }
    return 1;
}

}  // namespace

size_t WBLaidOutLength(const std::string& html)
{
    // Tags and comments are read as the toolkit reads them: every '<' opens a tag, which
    // ends at the next '>', and a comment ends at "-->". A table lays out what it holds
    // twice, so that what lies in k tables, one in another, counts 2^k times; and it is a
    // grid of as many cells as its rows times its widest row's columns, every one laid out.
    const size_t n = html.size();
    size_t text = 0, elements = 0, pictures = 0, items = 0, cells = 0;
    struct Table {
        size_t rows = 0, columns = 0, inRow = 0;
    };
    std::vector<Table> tables;
    auto weight = [&tables] { return size_t(1) << std::min<size_t>(tables.size(), 20); };
    for (size_t i = 0; i < n;) {
        if (html[i] != '<') {
            text += weight();
            if (text > kWBMaxLaidOutText)
                return i;
            ++i;
            continue;
        }
        if (html.compare(i, 4, "<!--") == 0) {
            const size_t end = html.find("-->", i + 4);
            if (end == std::string::npos)
                return n;
            i = end + 3;
            continue;
        }
        size_t at = i + 1;
        while (at < n && std::isspace((unsigned char)html[at]))
            ++at;
        const bool closing = at < n && html[at] == '/';
        if (closing)
            ++at;
        size_t end = at;
        while (end < n && !std::isspace((unsigned char)html[end]) && !std::strchr("<>/=!", html[end]))
            ++end;
        std::string name = html.substr(at, std::min<size_t>(end - at, 6));
        for (char& c : name)
            c = char(std::tolower((unsigned char)c));
        const size_t close = html.find('>', end);
        if (closing) {
            if (name == "table" && !tables.empty())
                tables.pop_back();
        } else if (at < n && html[at] != '!') {
            // Every other tag but a declaration makes an element, even one without a name.
            if (name == "table")
                tables.emplace_back();
            elements += weight();
            if (name == "img")
                pictures += weight();
            else if (name == "li")
                items += weight();
            if (!tables.empty() && (name == "tr" || name == "td" || name == "th")) {
                Table& t = tables.back();
                const size_t before = t.rows * t.columns;
                if (name == "tr" || t.rows == 0) {
                    ++t.rows;
                    t.inRow = 0;
                }
                if (name != "tr")
                    t.inRow += ColumnSpan(html, end, close == std::string::npos ? n : close);
                t.columns = std::max(t.columns, t.inRow);
                cells += (t.rows * t.columns - before) * weight();
            }
            if (elements > size_t(kWBMaxLaidOutElements) || pictures > size_t(kWBMaxLaidOutPictures) ||
                items > size_t(kWBMaxLaidOutListItems) || cells > size_t(kWBMaxLaidOutCells))
                return i;
        }
        if (close == std::string::npos)
            return n;
        i = close + 1;
    }
    return n;
}

int WBBreakLongRuns(QTextDocument* document, int longest)
{
    if (!document || longest < 1)
        return 0;
    // A break goes where a character ends, and not before a space (the line may break after
    // it); past this many characters more it goes anywhere but inside a surrogate pair, so
    // that a letter with endless accents is broken too.
    constexpr int kLongestCharacter = 32;
    int added = 0;
    std::vector<int> breaks;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (text.size() <= longest || block.blockFormat().nonBreakableLines())
            continue;
        QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
        breaks.clear();
        qsizetype last = 0;
        auto boundary = [](QTextBoundaryFinder& finder, qsizetype at) {
            finder.setPosition(at);
            return finder.isAtBoundary();
        };
        for (qsizetype at = 1; at < text.size(); ++at) {
            if (boundary(lines, at)) {
                last = at;
            } else if (at - last >= longest &&
                       ((boundary(characters, at) && text[at] != u' ') ||
                        (at - last >= longest + kLongestCharacter && !text[at].isLowSurrogate()))) {
                breaks.push_back(int(at));
                last = at;
            }
        }
        // From the end, so that the places found stay where they are; in one edit, which
        // keeps the cursor from laying out the paragraph at every step.
        QTextCursor cursor(document);
        cursor.beginEditBlock();
        for (auto it = breaks.rbegin(); it != breaks.rend(); ++it) {
            cursor.setPosition(block.position() + *it);
            cursor.insertText(QString(QChar(kZeroWidthSpace)));
        }
        cursor.endEditBlock();
        added += int(breaks.size());
    }
    return added;
}

std::string WBFileOfURL(const char* url)
{
    std::string u = url ? url : "";
    if (u.empty())
        return std::string();
    std::string lower = u.substr(0, 7);
    for (char& c : lower)
        c = char(std::tolower((unsigned char)c));
    if (lower == "file://")
        u = u.substr(7);
    else if (lower.rfind("file:", 0) == 0)
        u = u.substr(5);
    else if (HasScheme(u))
        return std::string();
    const size_t cut = u.find_first_of("#?");
    if (cut != std::string::npos)
        u = u.substr(0, cut);
    for (char& c : u)
        if (c == '\\')
            c = '/';
    // "file:///C:/..." style hosts are not ours: a path starts at its first '/'.
    const QByteArray decoded = QByteArray::fromPercentEncoding(QByteArray(u.c_str(), int(u.size())));
    return std::string(decoded.constData(), size_t(decoded.size()));
}

int WBPageNesting(const std::string& html)
{
    static const char* const kNesting[] = {"table", "ul", "ol", "dl", "blockquote", "div"};
    int depth = 0, deepest = 0;
    for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        size_t i = at + 1;
        const bool closing = i < html.size() && html[i] == '/';
        if (closing)
            ++i;
        size_t end = i;
        while (end < html.size() && std::isalpha((unsigned char)html[end]))
            ++end;
        if (end == i || end - i > 10)
            continue;
        std::string name = html.substr(i, end - i);
        for (char& c : name)
            c = char(std::tolower((unsigned char)c));
        if (std::none_of(std::begin(kNesting), std::end(kNesting), [&](const char* n) { return name == n; }))
            continue;
        if (closing)
            depth = std::max(0, depth - 1);
        else
            deepest = std::max(deepest, ++depth);
    }
    return deepest;
}

// ---------------------------------------------------------------------------
// History
// ---------------------------------------------------------------------------

CWBHistoryObject* CWBHistoryStack::GetHead() const
{
    return GetAt(m_position);
}

CWBHistoryObject* CWBHistoryStack::GetAt(int index) const
{
    return index >= 0 && index < int(m_entries.size()) ? m_entries[size_t(index)] : nullptr;
}

void CWBHistoryStack::DeleteAll()
{
    for (CWBHistoryObject* e : m_entries)
        delete e;
    m_entries.clear();
    m_position = -1;
    m_curSize = 0;
}

void CWBHistoryStack::SetPosition(int position)
{
    if (position >= 0 && position < int(m_entries.size()))
        m_position = position;
}

void CWBHistoryStack::Push(const CString& title, const CString& url)
{
    // The pages ahead of the one shown go; so does the oldest past the maximum.
    while (int(m_entries.size()) > m_position + 1) {
        delete m_entries.back();
        m_entries.pop_back();
    }
    m_entries.push_back(new CWBHistoryObject(title, url));
    while (int(m_entries.size()) > m_maxSize) {
        delete m_entries.front();
        m_entries.erase(m_entries.begin());
    }
    m_position = int(m_entries.size()) - 1;
    m_curSize = int16_t(m_entries.size());
}

// ---------------------------------------------------------------------------
// The page view: the toolkit's browser with links and pictures through the library
// ---------------------------------------------------------------------------

class NXHtmlBrowser : public QTextBrowser {
public:
    explicit NXHtmlBrowser(QWidget* parent) : QTextBrowser(parent)
    {
        setOpenLinks(false);
        setOpenExternalLinks(false);
        document()->setDefaultFont(QFont("Liberation Sans", 10));
        QObject::connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { Clicked(url); });
    }
    CTWWebBrowser* m_owner = nullptr;
    std::string m_baseFolder;   // ends in '/'
    std::vector<std::string> m_pictures;   // read for the page shown

    // The page is read into a document of its own, which nothing lays out yet, so that its
    // long runs get their breaks and its tips their plain text before it is laid out; it
    // then takes the place of the page shown.
    void ShowPage(const QString& html, const QString& style)
    {
        auto* page = new QTextDocument(this);
        page->setUndoRedoEnabled(false);
        page->setDefaultFont(document()->defaultFont());
        page->setDefaultStyleSheet(style);
        page->setHtml(html);
        WBBreakLongRuns(page);
        TipsAsWritten(page);
        // The toolkit deletes the first page's document itself; those made here go later,
        // as a click on a link of the page may still be handled inside its document.
        QTextDocument* shown = document()->parent() == this ? document() : nullptr;
        setDocument(page);
        if (shown)
            shown->deleteLater();
    }

    // Every resource a page asks for comes from here: only pictures in the data folders are
    // read. Anything else gets a value that is not null (an empty text, a blank picture), so
    // that the toolkit never goes and opens the named file itself.
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type != QTextDocument::ImageResource)
            return QVariant(QByteArray(""));
        const std::string href = name.toString().toLocal8Bit().toStdString();
        const std::string path = AllowedOnDisk(WBFileOfURL(href.c_str()), m_baseFolder);
        QByteArray bytes;
        QImage image;
        if (path.empty() || !ReadSmallFile(path, bytes) || !image.loadFromData(bytes))
            return NoPicture();
        m_pictures.push_back(path);
        return image;
    }

    static QImage NoPicture()
    {
        QImage blank(1, 1, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        return blank;
    }

private:
    void Clicked(const QUrl& url)
    {
        if (!m_owner)
            return;
        // The link as the page wrote it: the toolkit's form of it may be escaped.
        for (const std::string& href : m_owner->GetLinks())
            if (QUrl(QString::fromLatin1(href.c_str())) == url) {
                m_owner->FollowLink(href.c_str());
                return;
            }
        m_owner->FollowLink(url.toString().toLatin1().constData());
    }
};

namespace {

// The text and link colours a page's BODY TEXT and LINK attributes give ("#rrggbb" or a
// colour name), as a style for its body and anchors: the toolkit's rich text would draw
// them in its palette's black and blue, unreadable on a dark page.
QString BodyStyle(const QString& html)
{
    static const QRegularExpression body("<BODY\\b([^>]*)>", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression text("\\bTEXT\\s*=\\s*\"?([#A-Za-z0-9]+)",
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression link("\\bLINK\\s*=\\s*\"?([#A-Za-z0-9]+)",
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch b = body.match(html);
    if (!b.hasMatch())
        return QString();
    QString style;
    const QRegularExpressionMatch t = text.match(b.captured(1));
    if (t.hasMatch() && QColor::isValidColorName(t.captured(1)))
        style += "body { color: " + QColor::fromString(t.captured(1)).name() + "; } ";
    const QRegularExpressionMatch l = link.match(b.captured(1));
    if (l.hasMatch() && QColor::isValidColorName(l.captured(1)))
        style += "a { color: " + QColor::fromString(l.captured(1)).name() + "; }";
    return style;
}

QWidget* HtmlViewFactory(NXWindowHandle*, QWidget* parent) { return new NXHtmlBrowser(parent); }

void RegisterViewClass()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    NXWndClass c;
    c.name = kViewClass;
    c.factory = HtmlViewFactory;
    NXRegisterClass(c);
}

NXHtmlBrowser* ViewOf(const CWnd* view)
{
    NXWindowHandle* w = view ? NXWin(view->GetSafeHwnd()) : nullptr;
    return w ? dynamic_cast<NXHtmlBrowser*>(w->widget) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// The browser's window
// ---------------------------------------------------------------------------

class CWBFrameWnd : public CWnd {
public:
    CTWWebBrowser* m_owner = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_SIZE:
            if (m_owner)
                m_owner->LayoutChildren();
            break;
        case WM_COMMAND:
            if (m_owner)
                return m_owner->OnWBEvent(LOWORD(wParam), lParam);
            return 0;
        case WM_CLOSE:
            DestroyWindow();
            return 0;
        default:
            break;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void PostNcDestroy() override
    {
        CTWWebBrowser* owner = m_owner;
        m_owner = nullptr;
        if (owner)
            owner->OnWindowGone();
        delete this;
    }
};

CTWWebBrowser::CTWWebBrowser() = default;

CTWWebBrowser::~CTWWebBrowser()
{
    if (m_window) {
        // The object goes before its window: the window goes without reporting.
        m_window->m_owner = nullptr;
        if (m_window->GetSafeHwnd())
            m_window->DestroyWindow();
        m_window = nullptr;
    }
    for (Button& b : m_buttons)
        delete b.wnd;
    delete m_view;
}

BOOL CTWWebBrowser::Create(const RECT& rect, CWnd* parent, UINT /*id*/, LPCSTR title, int /*flags*/)
{
    if (m_window)
        return FALSE;
    RegisterViewClass();
    std::snprintf(m_staticTitle, sizeof m_staticTitle, "%s", title ? title : "");
    m_parent = parent;
    auto* frame = new CWBFrameWnd;
    frame->m_owner = this;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    if (!frame->CreateEx(0, nullptr, m_staticTitle, style, rect, parent, 0)) {
        delete frame;
        return FALSE;
    }
    m_window = frame;
    // The library's own buttons, then the program's.
    const std::pair<UINT, const char*> own[] = {
        {ID_WB_BACK, "Back"}, {ID_WB_FORWARD, "Forward"}, {ID_WB_CONTENT, "Home"}, {ID_WB_HISTORY, "History"}};
    std::vector<Button> added;
    added.swap(m_buttons);
    for (const auto& [id, caption] : own)
        m_buttons.push_back({id, caption, nullptr});
    for (Button& b : added)
        m_buttons.push_back(b);
    for (Button& b : m_buttons) {
        auto* button = new CButton;
        button->Create(b.caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, CRect(0, 0, 10, 10), frame,
                       b.id);
        b.wnd = button;
    }
    m_view = new CWnd;
    if (!m_view->Create(kViewClass, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame, 1)) {
        delete m_view;
        m_view = nullptr;
        m_window->m_owner = nullptr;
        m_window->DestroyWindow();
        m_window = nullptr;
        return FALSE;
    }
    if (NXHtmlBrowser* v = ViewOf(m_view))
        v->m_owner = this;
    ChangeFont(m_fontPoints);
    LayoutChildren();
    return TRUE;
}

void CTWWebBrowser::LayoutChildren()
{
    if (!m_window || !m_window->GetSafeHwnd())
        return;
    CRect client;
    m_window->GetClientRect(&client);
    int x = 4;
    for (Button& b : m_buttons)
        if (b.wnd && b.wnd->GetSafeHwnd()) {
            b.wnd->MoveWindow(x, (kButtonRowHeight - kButtonHeight) / 2, kButtonWidth, kButtonHeight);
            x += kButtonWidth + 4;
        }
    if (m_view && m_view->GetSafeHwnd())
        m_view->MoveWindow(0, kButtonRowHeight, client.Width(), std::max(0, int(client.Height()) - kButtonRowHeight));
}

void CTWWebBrowser::Destroy()
{
    if (m_window && m_window->GetSafeHwnd())
        m_window->DestroyWindow();
}

void CTWWebBrowser::OnWindowGone()
{
    m_window = nullptr;
    for (Button& b : m_buttons) {
        delete b.wnd;
        b.wnd = nullptr;
    }
    delete m_view;
    m_view = nullptr;
    // Reported once; the library then deletes the object.
    if (m_parent && m_parent->GetSafeHwnd())
        m_parent->SendMessage(UM_BROWSER_EVENT, BrowserEventClosed, reinterpret_cast<LPARAM>(this));
    delete this;
}

CWnd* CTWWebBrowser::GetWBWindow() const { return m_window; }

BOOL CTWWebBrowser::IsHWndCreated() const { return m_window && m_window->GetSafeHwnd(); }

BOOL CTWWebBrowser::ShowWindow(int show) { return m_window ? m_window->ShowWindow(show) : FALSE; }

void CTWWebBrowser::AddButton(UINT id, LPCSTR caption)
{
    m_buttons.push_back({id, caption ? caption : "", nullptr});
}

void CTWWebBrowser::SetButtonCaption(UINT id, LPCSTR caption)
{
    for (Button& b : m_buttons)
        if (b.id == id) {
            b.caption = caption ? caption : "";
            if (b.wnd && b.wnd->GetSafeHwnd())
                b.wnd->SetWindowText(b.caption);
        }
}

void CTWWebBrowser::SetWidth(int width)
{
    if (!m_window)
        return;
    CRect r;
    m_window->GetWindowRect(&r);
    m_window->SetWindowPos(nullptr, 0, 0, width, r.Height(), SWP_NOMOVE | SWP_NOZORDER);
}

void CTWWebBrowser::SetHeight(int height)
{
    if (!m_window)
        return;
    CRect r;
    m_window->GetWindowRect(&r);
    m_window->SetWindowPos(nullptr, 0, 0, r.Width(), height, SWP_NOMOVE | SWP_NOZORDER);
}

void CTWWebBrowser::ChangeFont(int pointSize)
{
    m_fontPoints = pointSize > 4 && pointSize < 72 ? pointSize : 10;
    if (NXHtmlBrowser* v = ViewOf(m_view))
        v->document()->setDefaultFont(QFont("Liberation Sans", m_fontPoints));
}

LRESULT CTWWebBrowser::OnWBEvent(UINT id, LPARAM lParam)
{
    switch (id) {
    case ID_WB_BACK: GoBack(); return 0;
    case ID_WB_FORWARD: GoForward(); return 0;
    case ID_WB_CONTENT: GoHome(); return 0;
    case ID_WB_HISTORY: ShowHistory(); return 0;
    default: break;
    }
    if (!m_parent || !m_parent->GetSafeHwnd())
        return 0;
    if (lParam) {
        BrowserButtonEvent e{int32_t(id), this};
        return m_parent->SendMessage(UM_BROWSER_EVENT, BrowserEventButtonClicked, reinterpret_cast<LPARAM>(&e));
    }
    // A command of a popup menu the window owns.
    return m_parent->SendMessage(UM_BROWSER_EVENT, BrowserEventMenuCommand, LPARAM(id));
}

BOOL CTWWebBrowser::Navigate(LPCSTR url) { return NavigateTo(url ? url : "", -1); }

BOOL CTWWebBrowser::GoBack()
{
    if (!m_history || m_history->GetPosition() <= 0)
        return FALSE;
    const int at = m_history->GetPosition() - 1;
    return NavigateTo((LPCSTR)m_history->GetAt(at)->GetDocumentURL(), at);
}

BOOL CTWWebBrowser::GoForward()
{
    if (!m_history || !m_history->GetAt(m_history->GetPosition() + 1))
        return FALSE;
    const int at = m_history->GetPosition() + 1;
    return NavigateTo((LPCSTR)m_history->GetAt(at)->GetDocumentURL(), at);
}

BOOL CTWWebBrowser::GoHome()
{
    if (m_homePage.IsEmpty())
        return FALSE;
    return Navigate(m_homePage);
}

void CTWWebBrowser::ShowHistory()
{
    if (!m_history || !m_window)
        return;
    HMENU menu = CreatePopupMenu();
    const int count = m_history->GetCurStackSize();
    for (int i = count - 1; i >= 0; --i)
        if (CWBHistoryObject* e = m_history->GetAt(i)) {
            CString text = e->GetDocumentTitle().IsEmpty() ? e->GetDocumentURL() : e->GetDocumentTitle();
            AppendMenu(menu, MF_STRING | (i == m_history->GetPosition() ? MF_CHECKED : 0), UINT(1 + i), text);
        }
    CWnd* button = ButtonAt(3);
    CRect r(0, 0, 0, 0);
    if (button)
        button->GetWindowRect(&r);
    const int chosen =
        int(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN, r.left, r.bottom, 0, m_window->GetSafeHwnd(), nullptr));
    DestroyMenu(menu);
    if (chosen > 0 && m_history->GetAt(chosen - 1))
        NavigateTo((LPCSTR)m_history->GetAt(chosen - 1)->GetDocumentURL(), chosen - 1);
}

CWnd* CTWWebBrowser::ButtonAt(size_t i) const { return i < m_buttons.size() ? m_buttons[i].wnd : nullptr; }

BOOL CTWWebBrowser::FollowLink(LPCSTR hrefText)
{
    std::string href = hrefText ? hrefText : "";
    if (href.empty())
        return FALSE;
    NXHtmlBrowser* view = ViewOf(m_view);
    if (href[0] == '#') {
        if (view)
            view->scrollToAnchor(QString::fromLatin1(href.c_str() + 1));
        return TRUE;
    }
    if (HasScheme(href))
        return Navigate(href.c_str());
    // A path relative to the page's folder (or to its BASE reference).
    std::string base = view ? view->m_baseFolder : std::string();
    std::string rest = href;
    for (char& c : rest)
        if (c == '\\')
            c = '/';
    std::string anchor;
    const size_t cut = rest.find_first_of("#?");
    if (cut != std::string::npos) {
        anchor = rest.substr(cut);
        rest = rest.substr(0, cut);
    }
    std::string path = rest.size() && rest[0] == '/' ? rest : base + rest;
    path = std::filesystem::path(path).lexically_normal().string();
    return Navigate(("file://" + path + anchor).c_str());
}

std::vector<std::string> CTWWebBrowser::GetLinks() const
{
    std::vector<std::string> links;
    NXHtmlBrowser* view = ViewOf(m_view);
    if (!view)
        return links;
    for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isAnchor() && !f.anchorHref().isEmpty()) {
                std::string h = NXToAnsi(f.anchorHref());
                if (links.empty() || links.back() != h)
                    links.push_back(h);
            }
        }
    return links;
}

std::vector<std::string> CTWWebBrowser::GetPictures() const
{
    NXHtmlBrowser* view = ViewOf(m_view);
    return view ? view->m_pictures : std::vector<std::string>();
}

namespace {
COLORREF ColourRef(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
}  // namespace

std::vector<COLORREF> CTWWebBrowser::GetLinkColours() const
{
    std::vector<COLORREF> colours;
    NXHtmlBrowser* view = ViewOf(m_view);
    if (!view)
        return colours;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isAnchor() && !f.anchorHref().isEmpty())
                colours.push_back(ColourRef(f.foreground().style() == Qt::NoBrush ? view->palette().color(QPalette::Text)
                                                                                   : f.foreground().color()));
        }
    return colours;
}

COLORREF CTWWebBrowser::GetBackgroundColour() const
{
    NXHtmlBrowser* view = ViewOf(m_view);
    if (!view)
        return RGB(255, 255, 255);
    const QBrush page = view->document()->rootFrame()->frameFormat().background();
    return ColourRef(page.style() == Qt::NoBrush ? view->viewport()->palette().color(QPalette::Base) : page.color());
}

std::string CTWWebBrowser::GetPageText() const
{
    NXHtmlBrowser* view = ViewOf(m_view);
    if (!view)
        return std::string();
    // The page's text as written, without the breaks given to its long runs.
    return NXToAnsi(view->toPlainText().remove(QChar(kZeroWidthSpace)));
}

BOOL CTWWebBrowser::NavigateTo(const std::string& urlText, int historyIndex)
{
    if (!m_window || !m_window->GetSafeHwnd())
        return FALSE;
    NavigateRequest request{};
    std::snprintf(request.url, sizeof request.url, "%s", urlText.c_str());
    request.cancel = 0;
    request.browser = this;
    if (m_parent && m_parent->GetSafeHwnd())
        m_parent->SendMessage(UM_BROWSER_EVENT, BrowserEventBeforeNavigate, reinterpret_cast<LPARAM>(&request));
    if (request.cancel == 1 || !m_window || !m_window->GetSafeHwnd())
        return FALSE;
    NXHtmlBrowser* view = ViewOf(m_view);
    if (!view)
        return FALSE;

    const std::string url = request.url;
    std::string file = WBFileOfURL(url.c_str());
    QString html;
    std::string shownURL = url;
    m_currentFile.clear();
    if (!file.empty()) {
        const std::string named = std::filesystem::path(file[0] == '/' ? file : view->m_baseFolder + file)
                                      .lexically_normal()
                                      .string();
        file = AllowedOnDisk(file, view->m_baseFolder);
        QByteArray bytes;
        bool tooLarge = false;
        const bool read = !file.empty() && ReadSmallFile(file, bytes, &tooLarge);
        if (file.empty())
            file = named;
        if (tooLarge) {
            html = "<html><head><title>Page too large</title></head><body><h3>Page too large</h3><p>" +
                   Escaped(file) + "</p><p>The page is larger than " + QString::number(kWBMaxFileBytes >> 20) +
                   " MB and is not shown.</p></body></html>";
        } else if (read && WBPageNesting(std::string(bytes.constData(), size_t(bytes.size()))) > kWBMaxNesting) {
            html = "<html><head><title>Page not shown</title></head><body><h3>Page not shown</h3><p>" +
                   Escaped(file) + "</p><p>The page is nested too deeply to be shown.</p></body></html>";
        } else if (read) {
            const size_t laidOut = WBLaidOutLength(std::string(bytes.constData(), size_t(bytes.size())));
            html = NXFromAnsi(bytes.constData(), int(laidOut));
            if (laidOut < size_t(bytes.size()))
                html += "<hr><p><i>The rest of this page is not shown: it is too long.</i></p>";
            m_currentFile = file;
            const size_t hash = url.find('#');
            shownURL = "file://" + file + (hash != std::string::npos ? url.substr(hash) : std::string());
        } else {
            html = "<html><head><title>Page not found</title></head><body><h3>Page not found</h3><p>" +
                   Escaped(file) + "</p><p>The page is not in the program's data folders or cannot be read.</p>"
                   "</body></html>";
        }
    } else if (IsWebAddress(url)) {
        html = "<html><head><title>Internet page</title></head><body><h3>Internet page</h3><p>" + Escaped(url) +
               "</p><p>This browser shows only the pages installed with the program; it does not open pages on "
               "the Internet.</p></body></html>";
    } else {
        html = "<html><head><title>Link</title></head><body><h3>The link cannot be followed</h3><p>" + Escaped(url) +
               "</p></body></html>";
    }

    // Relative links and pictures are taken from the page's folder, or from the folder
    // its BASE reference names.
    std::string base;
    if (!m_currentFile.empty())
        base = std::filesystem::path(m_currentFile).parent_path().string() + "/";
    static const QRegularExpression baseRef("<BASE\\s+HREF\\s*=\\s*\"([^\"]*)\"",
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = baseRef.match(html);
    if (m.hasMatch()) {
        std::string folder = WBFileOfURL(NXToAnsi(m.captured(1)).c_str());
        if (!folder.empty() && folder[0] == '/') {
            if (folder.back() != '/')
                folder += '/';
            base = folder;
        }
    }
    view->m_baseFolder = base;
    view->m_pictures.clear();
    view->ShowPage(html, BodyStyle(html));
    // Laid out now, so that its pictures are read while the page is the one shown.
    view->document()->setTextWidth(view->viewport()->width());
    view->document()->size();
    const size_t hash = url.find('#');
    if (hash != std::string::npos && hash + 1 < url.size())
        view->scrollToAnchor(QString::fromLatin1(url.substr(hash + 1).c_str()));
    else
        view->verticalScrollBar()->setValue(0);

    m_currentURL = shownURL.c_str();
    CString title = NXToAnsi(view->documentTitle()).c_str();
    if (m_history) {
        if (historyIndex >= 0)
            m_history->SetPosition(historyIndex);
        else
            m_history->Push(title, m_currentURL);
        m_curHistoryItem = int16_t(m_history->GetPosition());
    }
    if (CWnd* back = ButtonAt(0))
        back->EnableWindow(m_history && m_history->GetPosition() > 0);
    if (CWnd* forward = ButtonAt(1))
        forward->EnableWindow(m_history && m_history->GetAt(m_history->GetPosition() + 1) != nullptr);
    // The window's own title, then the page's when the page has another one.
    CString caption = m_staticTitle;
    CString pageTitle = title, own = m_staticTitle;
    pageTitle.Trim();
    own.Trim();
    if (!pageTitle.IsEmpty() && pageTitle.CompareNoCase(own) != 0)
        caption += " - " + pageTitle;
    m_window->SetWindowText(caption);
    if (!m_window->IsWindowVisible())
        m_window->ShowWindow(SW_SHOW);
    return TRUE;
}
