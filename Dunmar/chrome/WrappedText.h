#pragma once

#include "platform/PlainText.h"
#include "theme/UiColors.h"

#include <QFont>
#include <QLabel>
#include <QString>
#include <QTextLayout>
#include <memory>

class QScrollArea;

namespace chrome {

// The scroller a message's texts lie in where its card cannot grow further: no frame, no ground of
// its own (the card's shows through), no sideways scrolling.
QScrollArea* makeTextScroller(QWidget* parent);
inline constexpr int kTextScrollBarWidth = 10;

// A message's text, shown whole: it wraps at word boundaries where it can and anywhere where a word
// is longer than a line (a path, a program's name), and it is exactly as tall as its lines at its
// width. Sheets, toasts and notices lay their texts out with it, so that nothing that names a
// program, a file or a reason is cut off or elided. The text is plain: `setText` shows its control
// characters as visible escapes (line breaks kept or escaped, as `lines` says), and `text()` is
// what is shown.
class WrappedText : public QLabel {
    Q_OBJECT
public:
    WrappedText(const QFont& font, const theme::Ink& ink, Qt::Alignment alignment,
                plaintext::Lines lines = plaintext::Lines::kept, QWidget* parent = nullptr);

    // Shows `text` as its characters.
    void setText(const QString& text);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The width the text asks for with no line longer than its own line breaks make it.
    int naturalWidth() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Whether every line lies inside the widget at its present size: none cut at the bottom and none
    // wider than the widget.
    bool isWhole() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Laid {
        qreal height = 0;
        qreal widest = 0;
    };
    // The text laid out at `width`, made again when the text, the font or the width changed.
    const QTextLayout& laidOut(int width, Laid* measured = nullptr) const;

    plaintext::Lines lines_;
    mutable std::unique_ptr<QTextLayout> layout_;
    mutable QString laidText_;
    mutable QFont laidFont_;
    mutable int laidWidth_ = -1;
    mutable Laid laid_;
};

} // namespace chrome
