#pragma once
#include "localisation/LocText.h"

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <functional>

class QFont;

// The layout of one toast, in whole pixels of the host (top-left origin).
struct ToastGeometry {
    QRect toast; // in the host
    QRect pill;  // in the toast
    QRect badge; // in the pill
    QRect text;  // in the toast: where the text shows
    // The whole text's height: taller than `text` where the window is too low for the toast to
    // hold it, and the text scrolls inside `text` (a scroll bar of kScrollBarRoom at its right).
    int textHeight = 0;
    bool textScrolls() const { return textHeight > text.height(); }
};

// Short notices at the top of the window: a coloured pill with a badge word and a text, on one line
// where the window is wide enough and wrapped to the window's width where it is not.
// A toast replaces the one on show with the same identifier, fades in, and fades out and goes
// after `dismissAfter` seconds (never, when that is infinite); a toast with an action runs it on a
// click and vanishes at once.
class ToastService {
public:
    static constexpr int kToastHeight = 42;
    static constexpr int kTopGap = 48;
    // A toast keeps this far from the host's edges: its text wraps rather than run past them.
    static constexpr int kSideMargin = 8;
    // The width a scrolling text gives up for its scroll bar.
    static constexpr int kScrollBarRoom = 10;
    static constexpr int kFadeInMs = 150;
    static constexpr int kFadeOutMs = 400;
    static constexpr double kDefaultDismissAfter = 6.0;
    static inline const QString kDefaultIdentifier = QStringLiteral("updateToast");

    // `host` is the window's content view; toasts become its children.
    explicit ToastService(QWidget* host = nullptr);
    void setHost(QWidget* host);
    QWidget* host() const { return host_; }

    // Shows a toast and returns it; nothing happens (and nullptr is returned) without a host. A
    // toast on show reads its texts again, and fits itself to them, when the language changes.
    QWidget* showGenericToast(const LocText& badge, const LocText& text, const QColor& badgeColor,
                              double dismissAfter = kDefaultDismissAfter,
                              const QString& identifier = kDefaultIdentifier,
                              std::function<void()> onClick = {});

    // Takes every toast under an identifier off the host at once, without a fade.
    void removeToasts(const QString& identifier);

    // The toast on show under an identifier, or nullptr.
    QWidget* toast(const QString& identifier) const;

    // How long a text takes to read: a toast stays at least that long, whatever its caller asked.
    static double readingSeconds(const QString& text);

    // The face of every toast text: monospaced, 15 pixels, medium weight.
    static QFont font();
    // Places a toast whose badge and text measure `badgeSize` and `textSize` (the text on one line)
    // in a host of `hostSize`. A text too long for the host's width wraps, to the height
    // `textHeightAt` gives for a width, and the toast grows downwards as far as the room between
    // the window's bars (kTopGap from either edge), the text scrolling beyond that; in a narrow
    // host the badge stands above the text so that the text has the whole width.
    static ToastGeometry layout(QSizeF hostSize, QSizeF badgeSize, QSizeF textSize,
                                const std::function<qreal(qreal)>& textHeightAt = {});

private:
    QPointer<QWidget> host_;
};
