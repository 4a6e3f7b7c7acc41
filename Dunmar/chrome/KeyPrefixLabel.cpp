/*
 * Draws its text as one run, in an 8.5-point monospaced font and the given ink, sized to that run
 * rounded up to whole pixels; it paints no background and takes no mouse events.
 */
#include "chrome/KeyPrefixLabel.h"

#include "chrome/ChromeStyle.h"
#include "theme/ContrastLedger.h"

#include <QPainter>
#include <cmath>

KeyPrefixLabel::KeyPrefixLabel(const QString& text, const theme::Ink& ink, QWidget* parent)
    : QWidget(parent), run_{text, chrome::monoFont(8.5), ink.color(), 0, ink} {
    // The ink is checked against whatever lies beneath the label.
    theme::declareInk(this, ink);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize KeyPrefixLabel::sizeHint() const {
    const QSizeF size = chrome::runsSize({run_});
    return QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
}

void KeyPrefixLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    chrome::drawRunsAt(painter, {run_}, 0, rect());
}
