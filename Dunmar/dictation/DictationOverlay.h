#pragma once

#include "dictation/DictationTarget.h"

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

class Defaults;
class QLabel;
class QPushButton;
class QWidget;

// The live transcription in a small floating panel just below the window, so the user sees what
// is being recognised before it is inserted. It never takes the keyboard. Built on the first
// `show` and then reused; the controller drives it from the manager's callbacks.
class DictationOverlay {
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 48;
    // With words whose place went, at least: what went above them, and the button that copies them
    // below; taller when what went takes more than a line.
    static constexpr int kHeldHeight = 72;
    static constexpr int kGapBelowWindow = 8;
    static constexpr int kAboveScreenBottomWithoutWindow = 60;
    static constexpr int kMinAboveScreenBottom = 4;

    explicit DictationOverlay(Defaults& defaults);
    ~DictationOverlay();

    // Shows or updates the panel with `text` ("Listening…", in the interface's language, when
    // empty) under `window`, or near the bottom of the primary screen without one. Does nothing
    // while the setting "dictationShowOverlay" is stored false.
    void show(const QString& text, QWidget* window);
    // The microphone is closed and the last words are being worked out: a panel that still says
    // "Listening…" says "Transcribing…" instead, so that it never claims to listen to nobody.
    void recordingEnded();
    // Shows why a session ended early (a failure's message), placed as `show` places the text, on
    // up to two lines, whatever the setting says: it is no preview of the text, and nothing else
    // would tell of it.
    void showNotice(const QString& message, QWidget* window);
    // Text that was heard for a place that is gone, and typed nowhere: said as such (with what of
    // the place went), with the words, a button that copies them and one that lets them go. They
    // stay until one of the two is pressed, whatever comes meanwhile: the end of the session, a new
    // session (whose own words show on a line below them), more words that found no place (added
    // after them).
    void showUndelivered(const QString& heard, TargetGone why, QWidget* window);
    // What the panel says of a place that went, in the interface's language.
    static QString goneText(TargetGone why);
    // Takes the panel off the screen, unless it holds undelivered words (then only the session's
    // line goes); it is kept for the next `show`.
    void hide();

    QWidget* panel() const { return panel_; }
    QLabel* label() const { return label_; }
    QPushButton* copyButton() const { return copyButton_; }
    QPushButton* dismissButton() const { return dismissButton_; }
    // What the line below the held words says while a session shows there; empty when none does.
    QString liveLine() const;
    // The undelivered words the panel holds; empty when none.
    const QString& heldText() const { return held_; }
    // How long "Copied." shows before the panel goes.
    static constexpr int kCopiedShownMs = 1500;

    // Where the panel goes, in Qt's screen coordinates: centred 8 points below `window`, or 60
    // above the bottom of the screen's visible area without a window; never lower than 4 above
    // that bottom. None without a window and without a screen. `desktopBottom` is the bottom edge
    // of the primary screen, from which the placement is measured upwards.
    static std::optional<QPoint> placement(const std::optional<QRect>& window,
                                           const std::optional<QRect>& visible, QSize panel,
                                           qreal desktopBottom);

private:
    void build();
    void present(const QString& text, bool notice, QWidget* window);
    void copyHeld();
    void dismissHeld();
    void place(QWidget* window);

    Defaults& defaults_;
    QPointer<QWidget> panel_;
    void showText();
    QLabel* label_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* dismissButton_ = nullptr;
    QLabel* liveLabel_ = nullptr;
    QString held_;                         // undelivered words on show, to be copied
    TargetGone heldWhy_ = TargetGone::tab; // what went of their place
    QString text_;                         // what the panel shows; empty while it listens
    bool notice_ = false;                  // `text_` says why a session ended
    bool listening_ = true;                // the microphone records (else an empty text is being transcribed)
    bool live_ = false;                    // a session (or its notice) shows, below any held words
    int shown_ = 0;                        // counts what the panel was given to show
};
