/*
 * Shows styled text lines, the changelog by default, in a frameless floating window that scrolls
 * them upward on its own after a delay and closes when the scroll is done. showLines measures
 * every line, builds a clip widget holding a tall document of labels and two fade bands, fades the
 * window in, and starts the frame timer after startDelayMs_. Each tick advances scroll_, moves the
 * document to match, and closes once scroll_ reports the end. While the window is open, an
 * application-wide event filter passes wheel input to scroll_ and closes the viewer on Escape or
 * on a left click outside it. close stops the timer and the filter at once, then fades the window
 * out before it deletes itself.
 */
#include "palette/HelpViewer.h"

#include "chrome/ChromeStyle.h"
#include "theme/WidgetInks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>

// The compiled-in resources of a static library are registered by name from outside any
// namespace.
static void registerChangelogResource() {
    Q_INIT_RESOURCE(changelog);
}

namespace {

// Horizontal padding of every label, on each side.
constexpr int kInset = 20;
// Empty space above the first line and below the last line of the document.
constexpr int kMargin = 30;
// Height of an empty line, and the least height of any line.
constexpr int kMinLineHeight = 15;
// Height of each fade band at the top and bottom edges.
constexpr int kFadeBand = 50;

struct LineAttrs {
    QFont font;
    theme::Ink color;
};

// Measurement and drawing both take the font from here, so a label's height fits its text; the
// last return covers a value outside the listed cases.
LineAttrs attrsFor(HelpViewer::LineStyle style) {
    using S = HelpViewer::LineStyle;
    const auto bold = [](qreal size) { return chrome::monoFont(size, QFont::Bold); };
    const auto regular = [](qreal size) { return chrome::monoFont(size, QFont::Normal); };
    switch (style) {
    case S::title:
        return {bold(13), UiRole::text};
    case S::heading:
        return {bold(11), UiRole::blue};
    case S::subheading:
        return {bold(10), UiRole::accent};
    case S::bold:
        return {bold(10), UiRole::text};
    case S::code:
        return {regular(10), UiRole::green};
    case S::separator:
        return {regular(10), UiRole::secondaryText};
    case S::normal:
        return {regular(10), UiRole::secondaryText};
    case S::tableRow:
        return {regular(10), UiRole::secondaryText};
    case S::badge:
        return {bold(10), UiRole::blue};
    case S::alertImportant:
        return {bold(10), UiRole::red};
    case S::alertNote:
        return {regular(10), UiRole::blue};
    case S::alertTip:
        return {regular(10), UiRole::green};
    case S::listItem:
        return {regular(10), UiRole::secondaryText};
    case S::tree:
        return {regular(10), UiRole::teal};
    }
    return {regular(10), UiRole::secondaryText};
}

// The window's rounded face, a sheet of the theme.
class ViewerFace : public QWidget {
public:
    explicit ViewerFace(QWidget* parent) : QWidget(parent) { theme::declareSurface(this, UiRole::sheet); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(theme::color(UiRole::outline), 1));
        p.setBrush(theme::color(UiRole::sheet));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

// The text fades into the background along the top and bottom edges.
class FadeBand : public QWidget {
public:
    FadeBand(QWidget* parent, bool top) : QWidget(parent), top_(top) {
        // Clicks and wheel turns pass through the band to the widgets beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        // The same sheet colour with its alpha at zero serves as the clear end, so the top band
        // goes from dark to clear moving down, and the bottom band goes from clear to dark.
        const QColor dark = theme::solid(UiRole::sheet);
        QColor clear = dark;
        clear.setAlpha(0);
        g.setColorAt(0, top_ ? dark : clear);
        g.setColorAt(1, top_ ? clear : dark);
        p.fillRect(rect(), g);
    }

private:
    bool top_;
};

} // namespace

HelpViewer::HelpViewer() {
    displayLink_.setInterval(kTickMs);
    connect(&displayLink_, &QTimer::timeout, this, [this] { tick(); });
}

HelpViewer::~HelpViewer() {
    // The filter is removed before the window is deleted; the QPointer yields null when the window
    // has already gone, and deleting null does nothing.
    removeMonitors();
    delete window_.data();
}

QString HelpViewer::findFile(const QString& name) {
    // The resource is registered before the embedded path is read.
    registerChangelogResource();
    static const QHash<QString, QString> embedded{
        {QStringLiteral("CHANGELOG.md"), QStringLiteral(":/changelog/CHANGELOG.md")}};
    const auto readText = [](const QString& path) -> QString {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return QString();
        return QString::fromUtf8(file.readAll());
    };
    // The embedded copy wins whenever it reads as non-empty text; otherwise the files on disk are
    // tried.
    if (embedded.contains(name)) {
        const QString text = readText(embedded.value(name));
        if (!text.isEmpty()) return text;
    }
    QStringList candidates;
    const QStringList args = QCoreApplication::arguments();
    // Taken from the first program argument; with no arguments, an empty QDir stands for the
    // current folder.
    const QString executableDir = args.isEmpty() ? QString() : QFileInfo(args.first()).path();
    candidates << QDir(executableDir).filePath(name);
    // The install folder stands for the application bundle: the folder that contains it.
    const QString installDir = QCoreApplication::applicationDirPath();
    // QFileInfo(...).path() gives the parent folder: "a/b/bin" becomes "a/b".
    if (!installDir.isEmpty()) candidates << QFileInfo(installDir).path() + QLatin1Char('/') + name;
    candidates << QDir::currentPath() + QLatin1Char('/') + name;
    // Candidates are tried in order; an unreadable or empty file is skipped.
    for (const QString& path : candidates) {
        const QString text = readText(path);
        if (!text.isEmpty()) return text;
    }
    return QString();
}

void HelpViewer::showChangelog(QWidget* relativeTo) {
    const QString text = findFile(QStringLiteral("CHANGELOG.md"));
    // With no text found, an open viewer stays open, because the toggle in showLines is never
    // reached.
    if (text.isEmpty()) return;
    showLines(changelog::renderMarkdown(text), relativeTo, kWindowWidth);
}

void HelpViewer::showLines(const std::vector<StyledLine>& lines, QWidget* relativeTo, int winW) {
    // A second call while the window is visible acts as a toggle: it closes the viewer and builds
    // nothing.
    if (window_ && window_->isVisible()) {
        close();
        return;
    }
    // Measure every line once.
    std::vector<int> heights;
    int documentH = 2 * kMargin;
    const int labelW = winW - 2 * kInset;
    for (const StyledLine& line : lines) {
        int h = kMinLineHeight;
        if (!line.text.isEmpty()) {
            const QFontMetricsF metrics(attrsFor(line.style).font);
            const QRectF box = metrics.boundingRect(QRectF(0, 0, labelW, 1e6), Qt::TextWordWrap, line.text);
            // Word-wrapped at the label width, with an effectively unbounded height: a box 13.2
            // high gives 14 + 2 = 16; anything under 15 is raised to 15.
            h = std::max(kMinLineHeight, int(std::ceil(box.height())) + 2);
        }
        heights.push_back(h);
        documentH += h;
    }
    // Kept for placeDocument, which converts the scroll position into a widget position.
    documentHeight_ = documentH;

    auto* win = new ViewerFace(nullptr);
    win->setObjectName(QStringLiteral("changelogViewer"));
    // Together with WA_ShowWithoutActivating, the window floats above the others without taking
    // focus, so Escape reaches it only through the application filter.
    win->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                        Qt::WindowDoesNotAcceptFocus);
    win->setAttribute(Qt::WA_TranslucentBackground);
    win->setAttribute(Qt::WA_ShowWithoutActivating);
    win->setAttribute(Qt::WA_DeleteOnClose);
    // Without relativeTo, the anchor is a window-sized rectangle at the origin, so the window is
    // placed at (0, 0).
    const QRect anchor = relativeTo ? relativeTo->frameGeometry() : QRect(0, 0, winW, kWindowHeight);
    win->setGeometry(anchor.center().x() - winW / 2, anchor.center().y() - kWindowHeight / 2, winW,
                     kWindowHeight);
    window_ = win;

    auto* clip = new QWidget(win);
    // The clip has the window's size, so the parts of the taller document outside it are cut off.
    clip->setGeometry(0, 0, winW, kWindowHeight);
    auto* document = new QWidget(clip);
    document_ = document;
    document->resize(winW, documentH);
    int top = kMargin;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineAttrs attrs = attrsFor(lines[i].style);
        auto* label = new QLabel(lines[i].text, document);
        label->setFont(attrs.font);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        theme::setTextInk(label, attrs.color);
        // Labels are stacked using the heights measured above, with the same fonts used to measure
        // them.
        label->setGeometry(kInset, top, labelW, heights[i]);
        top += heights[i];
    }
    (new FadeBand(clip, true))->setGeometry(0, 0, winW, kFadeBand);
    (new FadeBand(clip, false))->setGeometry(0, kWindowHeight - kFadeBand, winW, kFadeBand);

    // The top of the text stands at the top of the window.
    scroll_.lowestY = kWindowHeight - documentH;
    // scroll_.y is the bottom-up height of the document's lower edge: with a 1000-high document,
    // lowestY is 240 - 1000 = -760, and placeDocument moves it to 240 + 760 - 1000 = 0.
    scroll_.y = scroll_.lowestY;
    scroll_.speed = ChangelogScroll::kCruise;
    placeDocument();

    // Opacity is zero before show, so the window does not flash in fully opaque; the animation is
    // a child of win and goes with it.
    win->setWindowOpacity(0);
    win->show();
    auto* fade = new QPropertyAnimation(win, "windowOpacity", win);
    fade->setDuration(kFadeInMs);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);

    // The window is the context, so the call is dropped if win is deleted; the checks skip
    // starting the timer if the viewer is gone, or if its window was closed or replaced during the
    // delay.
    QTimer::singleShot(startDelayMs_, win, [self = QPointer<HelpViewer>(this), win] {
        if (self && self->window_ == win) self->displayLink_.start();
    });
    installMonitors();
}

void HelpViewer::placeDocument() {
    if (!document_) return;
    // From the bottom-up position of its lower edge to the clip's top-down coordinates.
    document_->move(0, int(std::lround(kWindowHeight - scroll_.y - documentHeight_)));
}

void HelpViewer::tick() {
    if (!window_) return;
    // The document is moved once more before closing, so the last scroll step is still drawn.
    const bool done = scroll_.tick();
    placeDocument();
    if (done) close();
}

void HelpViewer::close() {
    // The timer and the filter stop even when no window is left.
    displayLink_.stop();
    removeMonitors();
    if (!window_) return;
    QWidget* win = window_;
    window_ = nullptr;
    // Both pointers are cleared at once, so tick, eventFilter and showLines treat the viewer as
    // closed during the fade-out; only the local win still reaches the fading window.
    document_ = nullptr;
    auto* fade = new QPropertyAnimation(win, "windowOpacity", win);
    fade->setDuration(kFadeOutMs);
    fade->setEndValue(0.0);
    // Closing triggers WA_DeleteOnClose, which deletes the window along with its animations and
    // children.
    connect(fade, &QPropertyAnimation::finished, win, [win] { win->close(); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void HelpViewer::installMonitors() {
    // monitoring_ keeps the filter from being installed twice or removed when it is not installed.
    if (monitoring_) return;
    qApp->installEventFilter(this);
    monitoring_ = true;
}

void HelpViewer::removeMonitors() {
    if (!monitoring_) return;
    qApp->removeEventFilter(this);
    monitoring_ = false;
}

bool HelpViewer::eventFilter(QObject* watched, QEvent* event) {
    // With no window open, every event passes untouched.
    if (!window_) return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::Wheel && type != QEvent::KeyPress && type != QEvent::MouseButtonPress) return false;
    // An input event passes the filter once for its window and again for each widget on its way
    // up; only its first appearance counts.
    const auto* input = static_cast<const QInputEvent*>(event);
    // Equal pointer and timestamp mark the same delivery seen again further up the chain.
    if (event == lastEvent_ && input->timestamp() == lastTimestamp_) return false;
    lastEvent_ = event;
    lastTimestamp_ = input->timestamp();

    if (type == QEvent::Wheel) {
        if (!window_->isVisible()) return false;
        const auto* wheel = static_cast<const QWheelEvent*>(event);
        // Pixel deltas are used when present; otherwise angleDelta comes in eighths of a degree,
        // so one notch of 120 becomes 15. Returning false lets the wheel event still reach its
        // target.
        scroll_.wheel(wheel->pixelDelta().isNull() ? wheel->angleDelta().y() / 8.0 : wheel->pixelDelta().y());
        return false;
    }
    if (type == QEvent::KeyPress) {
        if (static_cast<const QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
        close();
        // Escape is consumed, so nothing else handles it.
        return true;
    }
    if (static_cast<const QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
    bool inViewer = false;
    // The target may be a native window or a widget; a click on any other kind of object is
    // ignored.
    if (watched->isWindowType())
        inViewer = watched == window_->windowHandle();
    else if (watched->isWidgetType())
        inViewer = static_cast<QWidget*>(watched)->window() == window_.data();
    else
        return false;
    // The click still reaches the window it was aimed at.
    if (!inViewer) close();
    return false;
}
