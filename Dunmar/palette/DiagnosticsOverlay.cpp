/*
 * A small rounded panel over a terminal view that shows either performance figures or parser
 * counters as selectable monospace text. While updating, a timer runs refresh every kRefreshMs;
 * refresh reads the view held in terminalView and replaces the whole text, and leaves the text as
 * it was when that view is gone. The panel watches its parent's resizes so that it keeps the
 * distance from the parent's bottom-right corner that it had when it was made. Mouse presses on it
 * are accepted and go no further.
 */
#include "palette/DiagnosticsOverlay.h"

#include "chrome/ChromeStyle.h"
#include "palette/DiagnosticsText.h"
#include "terminalview/TerminalView.h"
#include "theme/WidgetInks.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

DiagnosticsOverlay::DiagnosticsOverlay(const QRect& frame, Mode mode, QWidget* parent)
    : QWidget(parent), mode_(mode) {
    setGeometry(frame);
    if (parent) {
        // QRect::right() is left + width - 1, hence the extra 1: a parent 800 wide with a frame at
        // x 530, width 260, has right 789 and a margin of 10.
        cornerMargins_ = QPoint(parent->width() - frame.right() - 1, parent->height() - frame.bottom() - 1);
        parent->installEventFilter(this);
    }
    setAttribute(Qt::WA_TranslucentBackground);
    textView_ = new QPlainTextEdit(this);
    textView_->setReadOnly(true);
    textView_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    textView_->setFrameStyle(QFrame::NoFrame);
    textView_->setFont(chrome::monoFont(10));
    // With both scroll bars off, text beyond the panel's size is cut off rather than scrolled.
    textView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A transparent editor lets the rounded sheet drawn in paintEvent show through.
    textView_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    theme::setPaletteInk(textView_, QPalette::Text, UiRole::green);
    theme::declareSurface(this, UiRole::sheet);
    textView_->viewport()->setAutoFillBackground(false);
    textView_->document()->setDocumentMargin(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(textView_);
    updateTimer_.setInterval(kRefreshMs);
    connect(&updateTimer_, &QTimer::timeout, this, [this] { refresh(); });
}

QSize DiagnosticsOverlay::sizeFor(Mode mode) {
    return mode == Mode::perf ? QSize(260, 180) : QSize(280, 280);
}

QString DiagnosticsOverlay::text() const {
    return textView_->toPlainText();
}

void DiagnosticsOverlay::startUpdating() {
    // The first refresh runs at once, so the text appears without waiting a whole interval.
    refresh();
    updateTimer_.start();
}

void DiagnosticsOverlay::stopUpdating() {
    updateTimer_.stop();
}

void DiagnosticsOverlay::refresh() {
    TerminalView* view = terminalView.data();
    if (!view) return;
    const Terminal& term = view->terminal();
    QString text;
    if (mode_ == Mode::perf) {
        view->perf.sample();
        text = diagnostics::perfText(view->perf, term.cols(), term.rows(),
                                     std::int64_t(term.scrollback().size()));
    } else {
        text = diagnostics::parserText(term.diagnostics());
    }
    textView_->setPlainText(text);
}

bool DiagnosticsOverlay::eventFilter(QObject* watched, QEvent* event) {
    // Only the position changes; the panel keeps its size and its corner margins.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        move(parentWidget()->width() - width() - cornerMargins_.x(),
             parentWidget()->height() - height() - cornerMargins_.y());
    return QWidget::eventFilter(watched, event);
}

void DiagnosticsOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme::color(UiRole::outline), 1));
    p.setBrush(theme::color(UiRole::sheet));
    // The half-pixel inset puts the 1-pixel outline on pixel centres, so it is not clipped at the
    // widget's edges.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

void DiagnosticsOverlay::mousePressEvent(QMouseEvent* event) {
    // The click stops here: neither the terminal below nor the window sees it.
    event->accept();
}
