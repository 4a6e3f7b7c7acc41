#include "terminalview/TerminalView.h"

#include "terminalview/PerfMetrics.h"
#include "terminalview/ReadScheduler.h"
#include "terminalview/ScrollMath.h"
#include "terminalview/ShellList.h"
#include "terminalview/TerminalAccessibility.h"
#include "terminalview/TerminalPaste.h"
#include "terminalview/TerminalViewHost.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <string_view>

namespace {

// The fonts a new pane starts with; the font files are registered first.
TerminalFonts startFonts(const PaneSettings& pane) {
    loadTerminalFonts();
    return makeTerminalFonts(pane.fontSize, pane.fontFamily);
}

std::unique_ptr<Terminal> newTerminal(std::pair<std::int64_t, std::int64_t> colsRows) {
    return std::make_unique<Terminal>(colsRows.first, colsRows.second);
}

} // namespace

TerminalView::TerminalView(TerminalViewHost* host, const QRect& frameRect, const QString& shell,
                           const QString& cwd, const QString& historyId, PtySessionSettings settings,
                           QWidget* parent)
    : QWidget(parent), host_(host), settings_(settings), fonts_(startFonts(settings.pane)),
      terminal_(newTerminal(gridSizeFor(frameRect.size()))), process_(*this, historyId, settings) {
    installTerminalAccessibility();
    const PaneSettings& pane = settings_.pane;
    painter_.setFonts(fonts_);
    const auto [cols, rows] = gridSizeFor(frameRect.size());
    terminal_->setPalette(pane.palette);
    terminal_->setCellPixelSize(std::int64_t(fonts_.cellW), std::int64_t(fonts_.cellH));

    userCursorStyle_ = pane.cursorStyle;
    userCursorBlink_ = pane.cursorBlink;

    setGeometry(frameRect);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setMouseTracking(true);
    setAcceptDrops(true);
    setCursor(Qt::IBeamCursor);

    installTerminalCallbacks();
    paste_ = new TerminalPaste(*this);

    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(kRefreshIntervalMs);
    refreshTimer_.setTimerType(Qt::PreciseTimer);
    connect(&refreshTimer_, &QTimer::timeout, this, &TerminalView::refreshTick);
    syncTimeoutTimer_.setSingleShot(true);
    connect(&syncTimeoutTimer_, &QTimer::timeout, this, &TerminalView::refreshTick);

    session().onOutput = [this](QByteArrayView piece) { handleOutput(piece); };
    session().onOutputEnded = [this] { handleOutputEnded(); };
    // When many panes have output, the one the user types into is read first, then those in sight.
    session().readPriority = [this] {
        return hasFocus() ? ReadScheduler::kKeyboardPriority : isVisible() ? 1 : 0;
    };
    session().onFirstOutput = [this] {
        suggestions_.load();
        if (onShellReady) onShellReady();
    };
    session().remoteOutputWanted = [host] { return host && host->isRemoteStreamConnected(); };
    session().onRemoteOutput = [host](const QString& text) {
        if (host) host->sendRemoteOutput(text);
    };
    session().setWindowSize(int(rows), int(cols), frameRect.width(), frameRect.height());
    if (settings_.startLater)
        session().prepare(shell, cwd);
    else
        session().start(shell, cwd);
}

TerminalView::~TerminalView() {
    // The session closes the master and leaves the child to the reaper; nothing of the view may run
    // from its callbacks after this point.
    session().onOutput = nullptr;
    session().onOutputEnded = nullptr;
    session().onFirstOutput = nullptr;
    session().onRemoteOutput = nullptr;
    session().readPriority = nullptr;
}

void TerminalView::installTerminalCallbacks() {
    Terminal& t = *terminal_;
    t.onSixelImage = [this] { markDirty(); };
    t.onResponse = [this](const std::string& reply) {
        process_.write(QByteArrayView(reply.data(), qsizetype(reply.size())));
    };
    t.onBell = [this] {
        // Rung on the next turn of the event loop, outside the engine's processing; a pane closed by
        // then rings without a view. A host that is an object cancels the call by going away first.
        QObject* hostObject = dynamic_cast<QObject*>(host_);
        QTimer::singleShot(0, hostObject ? hostObject : qApp,
                           [host = host_, view = QPointer<TerminalView>(this)] {
                               if (host) host->ringBell(view.data());
                           });
    };
    t.onResize = [this](std::int64_t rows, std::int64_t cols) { requestGridSize(rows, cols); };
    t.onClipboardWrite = [](const std::string& text) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(text), QClipboard::Clipboard);
    };
}

// ---- Shell output ------------------------------------------------------------------------------

void TerminalView::handleOutput(QByteArrayView piece) {
    perf.readBytes += piece.size();
    perf.readCount += 1;
    const Scrollback& scrollback = terminal_->scrollback();
    const std::uint64_t pushedBefore = scrollback.pushedTotal();
    const std::uint64_t droppedBefore = scrollback.droppedTotal();
    terminal_->process(std::string_view(piece.data(), std::size_t(piece.size())));
    followScrollback(pushedBefore, droppedBefore);
    if (!terminal_->mode(Mode::synchronizedOutput)) syncHeldSince_.invalidate();
    contentChanged();
    if (onOutputArrived) onOutputArrived();
    if (host_) host_->shellOutputArrived(this);
}

void TerminalView::followScrollback(std::uint64_t pushedBefore, std::uint64_t droppedBefore) {
    const Scrollback& scrollback = terminal_->scrollback();
    const auto pushed = std::int64_t(scrollback.pushedTotal() - pushedBefore);
    const auto dropped = std::int64_t(scrollback.droppedTotal() - droppedBefore);
    scroller_.followOutput(pushed);
    if (dropped <= 0) return;
    selection_.linesDropped(dropped);
    if (onBufferLinesDropped) onBufferLinesDropped(dropped);
}

void TerminalView::contentChanged() {
    blink_.wake();
    bidi_.invalidate();
    a11yValueCache_.reset();
    markDirty();
}

void TerminalView::handleOutputEnded() {
    terminal_->forgetProgramRequests();
    syncHeldSince_.invalidate();
    markDirty();
    if (onShellExit) {
        // The owner may delete this view inside.
        const std::function<void()> callback = onShellExit;
        callback();
        return;
    }
    if (host_) host_->perform(Action::quit);
}

// ---- Input to the shell ------------------------------------------------------------------------

void TerminalView::inputWritten(QByteArrayView bytes) {
    perf.writeBytes += bytes.size();
    perf.writeCount += 1;
    if (onInputWritten) onInputWritten(bytes);
}

void TerminalView::replaceShell(const QString& shellPath) {
    scroller_.reset();
    selection_.clear();
    suggestions_.clear();
    terminal_->fullReset();
    terminal_->clearScrollback();
    syncHeldSince_.invalidate();
    session().switchShell(shellPath);
    contentChanged();
}

// ---- Redraw and blink --------------------------------------------------------------------------

PaneRedraw TerminalView::redraw() {
    return PaneRedraw{[this] { update(); }, [this] { markDirty(); }};
}

void TerminalView::markDirty() {
    dirty_ = true;
    if (!isVisible() || refreshTimer_.isActive()) return;
    // While the shell holds synchronized output the time-out timer is armed; output that ends the
    // hold is drawn at the next frame.
    if (syncTimeoutTimer_.isActive() && terminal_->mode(Mode::synchronizedOutput)) return;
    syncTimeoutTimer_.stop();
    // Output is drawn at most once per interval; a change after a quiet stretch (the echo of a
    // key) is drawn at once rather than an interval later.
    const qint64 sinceRefresh = lastRefresh_.isValid() ? lastRefresh_.elapsed() : kRefreshIntervalMs;
    if (sinceRefresh >= kRefreshIntervalMs) return refreshTick();
    refreshTimer_.start(int(kRefreshIntervalMs - sinceRefresh));
}

void TerminalView::refreshTick() {
    if (!dirty_ || !isVisible()) return; // showEvent schedules what was left
    if (terminal_->mode(Mode::synchronizedOutput)) {
        if (!syncHeldSince_.isValid()) syncHeldSince_.start();
        const qint64 held = syncHeldSince_.elapsed();
        if (held < kSynchronizedOutputTimeoutMs) {
            // The end of the mode arrives as output and schedules a frame; until then wait, but not
            // for ever.
            refreshTimer_.stop();
            syncTimeoutTimer_.start(int(kSynchronizedOutputTimeoutMs - held));
            return;
        }
    }
    syncTimeoutTimer_.stop();
    dirty_ = false;
    lastRefresh_.start();
    update();
    // The read passes let this frame through before they go on.
    ReadScheduler::shared().wantFrame();
}

void TerminalView::paintEvent(QPaintEvent* event) {
    const double start = perfNow();
    ReadScheduler::shared().frameDrawn();
    {
        QPainter painter(this);
        FrameState state;
        state.width = width();
        state.cursorStyle = effectiveCursorStyle();
        state.focused = hasFocus() && isActiveWindow();
        state.cursorOn = blink_.cursorOn();
        state.blinkingTextOn = blink_.textVisible();
        state.ghost = suggestions_.ghostText();
        if (host_) {
            state.searchMatches = &host_->searchHighlights(this);
            state.currentMatch = host_->searchCurrentIndex(this);
        }
        const FrameShown shown = painter_.paint(painter, QRectF(event->rect()), state);
        suggestions_.setShown(shown.suggestion);
        blink_.frameDrawn(shown.cursorBlinks, shown.blinkingText);
    }
    const double elapsed = perfNow() - start;
    perf.drawCount += 1;
    perf.drawTimeSum += elapsed;
    perf.lastDrawTime = elapsed;
}

QRect TerminalView::cursorCellsRect() const {
    const QRectF cell(paddingX + qreal(terminal_->cursorX()) * cellW(),
                      paddingY + qreal(terminal_->cursorY()) * cellH(), 2 * cellW(), cellH());
    return cell.toAlignedRect().adjusted(-2, -2, 2, 2);
}

void TerminalView::setUserCursorStyle(int style) {
    settings_.pane.cursorStyle = style;
    userCursorStyle_ = style;
    update();
}

void TerminalView::setUserCursorBlink(bool blink) {
    settings_.pane.cursorBlink = blink;
    userCursorBlink_ = blink;
    update();
}

void TerminalView::applySettings(const PaneSettings& pane) {
    const PaneSettings before = settings_.pane;
    settings_.pane = pane;
    session().setPaneSettings(pane);
    // Fonts are rebuilt, and the grid re-flowed, only when they change.
    if (pane.fontSize != before.fontSize || pane.fontFamily != before.fontFamily)
        applyFonts(makeTerminalFonts(pane.fontSize, pane.fontFamily));
    if (!(pane.palette == before.palette)) {
        terminal_->setPalette(pane.palette);
        markDirty();
    }
    if (pane.cursorStyle != userCursorStyle_) setUserCursorStyle(pane.cursorStyle);
    if (pane.cursorBlink != userCursorBlink_) setUserCursorBlink(pane.cursorBlink);
}

int TerminalView::effectiveCursorStyle() const {
    const std::int64_t shellStyle = terminal_->cursorStyle();
    if (shellStyle >= 1 && shellStyle <= 6) return int(shellStyle);
    switch (userCursorStyle_) {
    case 2:
        return userCursorBlink_ ? 1 : 2; // block
    case 1:
        return userCursorBlink_ ? 5 : 6; // bar
    default:
        return userCursorBlink_ ? 3 : 4; // line
    }
}

// ---- Focus and visibility ----------------------------------------------------------------------

void TerminalView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (terminal_->mode(Mode::focusReporting)) process_.write(QByteArrayView("\x1b[I", 3));
    blink_.focused();
    update();
}

void TerminalView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (terminal_->mode(Mode::focusReporting)) process_.write(QByteArrayView("\x1b[O", 3));
    update();
}

void TerminalView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A pane whose shell was to start later starts it once it is on show, whatever showed it.
    process_.startPending();
    if (dirty_) markDirty();
}

void TerminalView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    refreshTimer_.stop();
    syncTimeoutTimer_.stop();
    blink_.frameDrawn(false, false);
}

void TerminalView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) update();
}
