/*
 * Draws a small rounded panel centred at the foot of its parent pane, with a fixed title line
 * above a detail line. setProgress rewrites the detail and repaints; an event filter on the pane
 * calls place() on each of the pane's resizes, so the panel keeps its size and position. The panel
 * ignores the mouse and never takes focus.
 */
#include "terminalview/PasteProgressPanel.h"

#include "localisation/Loc.h"
#include "localisation/SizeText.h"
#include "theme/ContrastLedger.h"
#include "theme/UiColors.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

constexpr int kMargin = 12;
constexpr int kPadding = 10;
constexpr int kWidth = 420;
constexpr qreal kRadius = 8;

} // namespace

// The detail starts as the waiting text. The filter is installed before the first place(), so
// every later resize of the pane is followed.
PasteProgressPanel::PasteProgressPanel(QWidget* pane) : QWidget(pane), detail_(Loc::pasteWaiting) {
    setObjectName(QStringLiteral("pasteProgress"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    theme::declareSurface(this, UiRole::sheet);
    theme::declareInk(this, UiRole::text);
    theme::declareInk(this, UiRole::secondaryText);
    pane->installEventFilter(this);
    place();
}

void PasteProgressPanel::setProgress(qint64 received, qint64 expected, bool answering) {
    // It reads as waiting only while nothing has come and the owner has not begun answering; an
    // answering owner with 0 bytes already shows an amount.
    if (!answering && received == 0) {
        detail_ = Loc::pasteWaiting;
    } else {
        const std::string got = sizeText(received).toStdString();
        // With an announced size the line reads "got of total"; with expected 0 or less it shows
        // only the bytes received.
        const std::string amount =
            expected > 0 ? Loc::pasteAmountOf(got, sizeText(expected).toStdString()) : got;
        // The amount is captured by value because the lambda outlives this call and runs each time
        // detail_() is read.
        detail_ = LocText([amount] { return Loc::pasteReceived(amount); });
    }
    update();
}

void PasteProgressPanel::place() {
    const QWidget* pane = parentWidget();
    if (!pane) return;
    const QFontMetrics metrics(font());
    // Two text lines, padding above and below, and a 4-pixel gap: a font 16 pixels high gives 20 +
    // 32 + 4 = 56.
    const int height = 2 * kPadding + 2 * metrics.height() + 4;
    // At most 420 wide, shrinking with the pane less both margins and never below 0: a 300-wide
    // pane gives 276.
    const int width = std::min(kWidth, std::max(0, pane->width() - 2 * kMargin));
    // Centred across the pane and kMargin above its bottom edge; a pane shorter than the panel
    // puts it at the top, y = 0.
    setGeometry((pane->width() - width) / 2, std::max(0, pane->height() - height - kMargin), width, height);
}

bool PasteProgressPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    // Returning false lets the pane handle its own resize as usual.
    return false;
}

void PasteProgressPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // A half-pixel inset puts the 1-pixel outline on pixel centres, so it is not cut off at the
    // widget's edges.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(outline, theme::color(UiRole::sheet));
    painter.setPen(theme::color(UiRole::outline));
    painter.drawPath(outline);
    const QFontMetrics metrics(font());
    const QRect lines = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    // Plain text: the words are ours, but they carry sizes and a program's name.
    painter.setPen(theme::color(UiRole::text));
    painter.drawText(
        QRect(lines.left(), lines.top(), lines.width(), metrics.height()), Qt::AlignHCenter,
        metrics.elidedText(QString::fromStdString(Loc::editorPastingTitle()), Qt::ElideRight, lines.width()));
    painter.setPen(theme::color(UiRole::secondaryText));
    // The detail is anchored to the bottom of the padded area and elided on the right to fit its
    // width.
    painter.drawText(QRect(lines.left(), lines.bottom() - metrics.height(), lines.width(), metrics.height()),
                     Qt::AlignHCenter, metrics.elidedText(detail_(), Qt::ElideRight, lines.width()));
}
