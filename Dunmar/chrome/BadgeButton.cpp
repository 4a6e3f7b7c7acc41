#include "chrome/BadgeButton.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// Symbols such as "⇥" need the proportional face; plain letters take the monospaced one.
bool hasSymbol(const QString& text) {
    for (char32_t c : text.toUcs4())
        if (c > 0x2000) return true;
    return false;
}

} // namespace

BadgeButton::BadgeButton(const QString& keys, const QString& label, std::optional<theme::Ink> accent,
                         QWidget* parent)
    : BaseHoverButton(parent), keys_(keys), label_(label), accent_(accent.value_or(UiRole::accent)) {
    setBackgroundColors(UiRole::control, UiRole::controlHover, UiRole::controlPressed);
    setCornerRadius(3.5);
    // Keys and label in the accent ink, which the runs look up whenever they are drawn.
    const QColor color = accent_.color();
    // Modifier names ("Ctrl+Shift+") are one monospaced run; a symbol keeps the proportional face,
    // which has the glyph.
    const QFont keysMono = chrome::monoFont(8.5);
    for (const QString& g : chrome::graphemes(keys)) {
        if (g == QStringLiteral("⇧"))
            keyRuns_ << TextRun{g, chrome::systemFont(12), color, 1.0, accent_};
        else if (g == QStringLiteral("⌥"))
            keyRuns_ << TextRun{g, chrome::systemFont(11), color, 0, accent_};
        else if (hasSymbol(g))
            keyRuns_ << TextRun{g, chrome::systemFont(13), color, 0, accent_};
        else if (!keyRuns_.isEmpty() && keyRuns_.back().font == keysMono)
            keyRuns_.back().text += g;
        else
            keyRuns_ << TextRun{g, keysMono, color, 0, accent_};
    }
    labelRun_ = TextRun{
        label, hasSymbol(label) ? chrome::systemFont(13.5, QFont::Medium) : chrome::monoFont(10, QFont::Bold),
        color, 0, accent_};
    theme::declareInk(this, accent_, theme::Need::text, UiRole::control);
    theme::declareInk(this, accent_, theme::Need::text, UiRole::controlHover);
    setAccessibleName(keys + label);
}

QSize BadgeButton::sizeHint() const {
    const qreal keysWidth = chrome::runsSize(keyRuns_).width();
    const qreal labelWidth = chrome::runsSize({labelRun_}).width();
    return QSize(static_cast<int>(std::ceil(5 + keysWidth + 3 + labelWidth + 6)), 22);
}

void BadgeButton::applyHoverStyle(bool hovered) {
    border_ = hovered ? theme::Ink(UiRole::outline) : theme::Ink(UiRole::separator);
    update();
}

void BadgeButton::paintBackground(QPainter& painter, const QRectF& rect) {
    BaseHoverButton::paintBackground(painter, rect);
    QPainterPath path;
    const QRectF edge = rect.adjusted(0.25, 0.25, -0.25, -0.25);
    path.addRoundedRect(edge, cornerRadius(), cornerRadius());
    painter.strokePath(path, QPen(border_.color(), 0.5));
}

void BadgeButton::paintContent(QPainter& painter, const QRectF& rect) {
    const qreal keysWidth = chrome::runsSize(keyRuns_).width();
    const qreal labelWidth = chrome::runsSize({labelRun_}).width();
    // A badge made wider than its content (the footer's minimum width) centres it.
    const qreal needed = 5 + keysWidth + 3 + labelWidth + 6;
    const qreal left = rect.left() + 5 + std::max<qreal>(0, (rect.width() - needed) / 2);
    chrome::drawRunsAt(painter, keyRuns_, left, rect);
    chrome::drawRunsAt(painter, {labelRun_}, left + keysWidth + 3, rect);
}
