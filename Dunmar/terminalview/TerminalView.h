#pragma once

#include "actions/ActionHandler.h"
#include "engine/Colors.h"
#include "engine/Terminal.h"
#include "terminalview/BidiRows.h"
#include "terminalview/CursorBlink.h"
#include "terminalview/FramePainter.h"
#include "terminalview/HistorySuggestions.h"
#include "terminalview/KeyEncoding.h"
#include "terminalview/KineticScroll.h"
#include "terminalview/MouseReporter.h"
#include "terminalview/PaneProcess.h"
#include "terminalview/PerfMetrics.h"
#include "terminalview/PtySession.h"
#include "terminalview/TerminalFonts.h"
#include "terminalview/TerminalSelection.h"

#include <QClipboard>
#include <QColor>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QImage;
class QMenu;
class QMimeData;
class TerminalPaste;
class TerminalViewHost;

// One terminal pane: the Terminal it shows, the login shell feeding it, the fonts and cell metrics it
// draws with, the redraw and blink timers, scrolling through the history, and the answers the engine
// sends back. Drawing happens at most once per frame and only while something changed; an idle pane
// runs no timer at all. Main thread only.
class TerminalView : public QWidget, public ActionHandler {
    Q_OBJECT
public:
    static constexpr qreal paddingX = kPanePaddingX;
    static constexpr qreal paddingY = kPanePaddingY;
    static constexpr int kRefreshIntervalMs = 16; // about 1/60 s
    // A program that began synchronized output and never ended it (killed, or a lost byte) would
    // freeze the pane; after this long the screen is drawn anyway.
    static constexpr int kSynchronizedOutputTimeoutMs = 1000;

    // Creates the pane at `frameRect` and starts `shell` in `cwd` (empty: the home directory).
    // `host` is the owner the pane reports to (null: none); it must outlive the pane.
    // `historyId` names the shell's history file (empty: a new one). `settings` redirects the
    // settings store and the home directory (tests).
    TerminalView(TerminalViewHost* host, const QRect& frameRect, const QString& shell,
                 const QString& cwd = {}, const QString& historyId = {}, PtySessionSettings settings = {},
                 QWidget* parent = nullptr);
    ~TerminalView() override;

    // ---- The engine and the shell ----------------------------------------------------------------
    Terminal& terminal() { return *terminal_; }
    const Terminal& terminal() const { return *terminal_; }
    // The shell and what runs in it: read it, type into it; ending or replacing it takes the
    // ending door's consent.
    PaneProcess& process() { return process_; }
    const PaneProcess& process() const { return process_; }

    // Called when the shell's output ended (not after switchShell). When unset, the host is asked
    // to quit. The owner may delete the view from inside.
    std::function<void()> onShellExit;
    // The shell printed its first output (after a start or a switch); the history is loading.
    std::function<void()> onShellReady;
    // Called with the number of scrollback lines dropped at the top (the scrollback was full or was
    // cleared): positions kept as buffer rows move up by that much. The view's own selection and
    // scroll position have already been shifted.
    std::function<void(std::int64_t droppedLines)> onBufferLinesDropped;
    // Every piece of the shell's output, once the engine has taken it.
    std::function<void()> onOutputArrived;
    // Every piece written to the shell: keys, pastes, typed commands and the engine's answers.
    std::function<void(QByteArrayView bytes)> onInputWritten;

    // ---- Settings --------------------------------------------------------------------------------
    // The pane's share of the user's settings, handed over by its owner; the pane applies it itself
    // (fonts, cursor, copying a selection, and what its next shell starts with).
    void applySettings(const PaneSettings& pane);
    const PaneSettings& paneSettings() const { return settings_.pane; }

    // ---- Fonts and size --------------------------------------------------------------------------
    const TerminalFonts& fonts() const { return fonts_; }
    qreal cellW() const { return fonts_.cellW; }
    qreal cellH() const { return fonts_.cellH; }
    // Rebuilds the fonts at `size` in the pane's font family and refits the grid.
    void updateFontSize(double size);
    // The grid size that fits a view size.
    std::pair<std::int64_t, std::int64_t> gridSizeFor(QSizeF size) const; // (cols, rows)
    // While set, size changes do not resize the grid (the owner animates the frame).
    void setSuppressResize(bool suppress) { suppressResize_ = suppress; }
    bool suppressResize() const { return suppressResize_; }
    // The shell asked for a grid of rows x cols: grow or shrink the window by the difference between
    // that grid's view size and this view's size, keeping its top edge, within its screen; at most
    // once a second and never during a drag by the user (ProgramResizeGate).
    void requestGridSize(std::int64_t rows, std::int64_t cols);

    // ---- Cursor and redraw -----------------------------------------------------------------------
    int userCursorStyle() const { return userCursorStyle_; }
    bool userCursorBlink() const { return userCursorBlink_; }
    void setUserCursorStyle(int style);
    void setUserCursorBlink(bool blink);
    // The cursor style drawn: the shell's choice, else the user's (1-6, odd ones blink).
    int effectiveCursorStyle() const;
    // The blinking of the cursor and of blinking text.
    CursorBlink& blink() { return blink_; }
    const CursorBlink& blink() const { return blink_; }
    // The cells the cursor covers, for a repaint of only them.
    QRect cursorCellsRect() const;

    bool isDirty() const { return dirty_; }
    // Something changed: draw within a frame (not while the shell holds synchronized output).
    void markDirty();
    bool isRefreshPending() const { return refreshTimer_.isActive() || syncTimeoutTimer_.isActive(); }
    PerfMetrics perf;

    // ---- Scrolling -------------------------------------------------------------------------------
    // Scrolling the main screen through the history, with momentum.
    KineticScroll& scroller() { return scroller_; }
    const KineticScroll& scroller() const { return scroller_; }

    // ---- Selection -------------------------------------------------------------------------------
    // What is selected, and the gestures that select.
    TerminalSelection& selection() { return selection_; }
    const TerminalSelection& selection() const { return selection_; }

    // ---- Clipboard, paste and drops (TerminalViewClipboard.cpp) ----------------------------------
    // Types text into the shell, inside bracketed-paste markers when the shell asked for them, without
    // the control characters a paste does not keep (pasting::keptInPaste). The one way in for
    // every paste and every other component that types outside text into a terminal.
    void pasteText(const QString& text);
    // True from an accepted drag's entry until it leaves or drops.
    bool isDragSessionActive() const { return isDragSessionActive_; }

    // ---- Typed line and history suggestions -----------------------------------------------------
    // What the user typed on the shell's line, and the history lines that continue it.
    HistorySuggestions& suggestions() { return suggestions_; }
    const HistorySuggestions& suggestions() const { return suggestions_; }

    // ---- Mouse (TerminalViewMouse.cpp) -----------------------------------------------------------
    // Within 10 points of the left, right or bottom edge of the window: the window's resize zone.
    bool isInEdgeZone(QPoint viewPos) const;
    // The hyperlink of the cell under a point of the view, as shown (history lines included).
    QString hyperlinkAt(QPointF point) const;

    // ---- Context menu (TerminalContextMenu.cpp) --------------------------------------------------
    // The menu a right click opens, built afresh; nullptr while the program takes the mouse.
    std::unique_ptr<QMenu> contextMenu();

    // The actions that act on the pane itself: the clipboard, Select All, Clear, the line editor's
    // jumps and the shell keys. False for every other action (those are the host's).
    bool perform(Action action) override;
    // Performs `action` here when it is the pane's, else reports it to the host.
    void trigger(Action action);

public slots:
    // The clipboard commands.
    void paste();
    void copyText();
    void copy() { copyText(); }
    void selectAll();
    // Empties the history and the screen and asks the shell to draw its prompt again.
    void clearScrollback();

public:
    // ---- Reading what is shown -------------------------------------------------------------------
    // The buffer position under a point of the view, clamped to the buffer.
    GridPos gridPos(QPointF point) const;
    // The screen's text for assistive technology: grid rows, trailing blanks and blank lines at the
    // end removed. Cached until the next output.
    QString accessibilityValue() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class PaneProcess;
    // What the pane's process tells its view: every piece written to the shell, and a shell about
    // to be replaced (the screen, the history and the scroll position start afresh).
    void inputWritten(QByteArrayView bytes);
    void replaceShell(const QString& shellPath);
    PtySession& session() { return process_.session_; }
    const PtySession& session() const { return process_.session_; }

    TerminalViewHost* host_ = nullptr;

    void installTerminalCallbacks();
    void handleOutput(QByteArrayView piece);
    void handleOutputEnded();
    void followScrollback(std::uint64_t pushedBefore, std::uint64_t droppedBefore);
    void contentChanged();
    void refreshTick();
    void applyFonts(TerminalFonts fonts);
    void resizeGrid(QSizeF size);

    // Keys (TerminalViewKeys.cpp)
    // A key bound to an action: performed here or reported to the host. False for other keys.
    bool handleBoundKey(const QKeyEvent* event);
    // Shift+PageUp/PageDown/Home/End move through the history while the program leaves the screen
    // and the mouse to the terminal; true when the key was one of them and was used so.
    bool handleHistoryKey(const QKeyEvent* event);
    bool handleOptionKey(const QKeyEvent* event);
    bool handleControlKey(const QKeyEvent* event, bool alt);
    void handleLegacyKey(const QKeyEvent* event, bool shift, bool alt, bool control);
    void writeTypedText(const QString& text, bool alt);

    // Mouse (TerminalViewMouse.cpp)
    void pressLeft(QMouseEvent* event, int clickCount);
    void pressOther(QMouseEvent* event);
    void updatePointerShape(QPointF point);
    bool openHyperlinkAt(QPointF point);
    void activatePaneInSplit();
    // A selection made: the X11 selection gets its text, and the clipboard with copy on select.
    void publishSelection(const std::optional<QString>& text);

    // How the pane's parts ask it to draw again.
    PaneRedraw redraw();

    PtySessionSettings settings_;
    TerminalFonts fonts_;
    std::unique_ptr<Terminal> terminal_;
    PaneProcess process_;

    int userCursorStyle_ = 0;
    bool userCursorBlink_ = true;
    bool dirty_ = false;
    bool suppressResize_ = false;

    QTimer refreshTimer_;
    QTimer syncTimeoutTimer_;
    QElapsedTimer syncHeldSince_; // valid while the shell holds synchronized output
    QElapsedTimer lastRefresh_;   // the last frame asked for by a change; invalid before the first
    CursorBlink blink_{*this};
    KineticScroll scroller_{*terminal_, fonts_, redraw()};

    TerminalSelection selection_{*terminal_, redraw()};
    // The second press of the last double click, so that a third press soon after at the same
    // place counts as a triple click (Qt reports it as a plain press).
    struct LastDoubleClick {
        quint64 timestamp;
        QPointF position;
    };
    std::optional<LastDoubleClick> lastDoubleClick_;
    // An Option press handed the gesture to the window manager; its release reports nothing.
    bool windowDragStarted_ = false;
    MouseReporter reports_{*terminal_, scroller_, [this](QByteArrayView bytes) { process_.write(bytes); }};

    bool isDragSessionActive_ = false;
    Qt::DropAction cachedDragOperation_ = Qt::IgnoreAction;
    // The paste under way, from the clipboard's owner to the shell.
    TerminalPaste* paste_ = nullptr;

    HistorySuggestions suggestions_{*this, settings_.homeDirectory};

    BidiRows bidi_;
    FramePainter painter_{*terminal_, fonts_, scroller_, selection_, bidi_};
    mutable std::optional<QString> a11yValueCache_;
};
