/*
 * Draws the parts of the bell preview panel: a read-only view of the newest output lines, a
 * numbered choice row that lights up when highlighted, and a reply field. The lines view lets
 * mouse events pass through it, while an option row takes every press and reports it through
 * onTap. The panel drives which row is lit through setHighlighted. The reply field claims its
 * panel keys during ShortcutOverride, then offers them to onKey in keyPressEvent, and falls back
 * to normal editing when onKey is unset or declines.
 */
#include "bell/BellPreviewWidgets.h"

#include "chrome/ChromeStyle.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/PlainText.h"
#include "settings/SettingsStyle.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

theme::Ink highlightBackground() {
    return UiRole::controlHover;
}
theme::Ink cursorColor() {
    return UiRole::accent;
}

} // namespace

// ---- BellLinesView ----------------------------------------------------------------------------

BellLinesView::BellLinesView(const QStringList& lines, QWidget* parent) : QWidget(parent), lines_(lines) {
    setFont(chrome::monoFont(10));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    theme::declareInk(this, UiRole::secondaryText);
}

QString BellLinesView::text() const {
    // With no lines, the localised no-output message stands in as the single line.
    return lines_.isEmpty() ? qs(Loc::bellNoOutput()) : lines_.join(QLatin1Char('\n'));
}

void BellLinesView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    p.setPen(theme::color(UiRole::secondaryText));
    const QFontMetrics metrics(font());
    const int lineHeight = metrics.height();
    // Two cuts keep the newest lines: at most kMaxLines, then as many as fit, with at least one.
    // For example, 8 lines in a 40-pixel view with 15-pixel lines keep the last 5, then the last 2
    // of those.
    const QStringList shown = lines_.isEmpty()
                                  ? QStringList{text()}
                                  : lines_.mid(std::max<qsizetype>(0, lines_.size() - kMaxLines));
    const int fitting = std::max(1, height() / lineHeight);
    const QStringList visible = shown.mid(std::max<qsizetype>(0, shown.size() - fitting));
    int y = 0;
    for (const QString& line : visible) {
        // Left elision keeps each line's end, where a prompt waits, and control characters are
        // drawn as escapes.
        const QString elided = metrics.elidedText(plaintext::visibleEscapes(line), Qt::ElideLeft, width());
        p.drawText(QRect(0, y, width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   elided);
        y += lineHeight;
    }
}

// ---- BellOptionRow ----------------------------------------------------------------------------

BellOptionRow::BellOptionRow(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    cursor_ = settingsui::makeLabel(QStringLiteral("\u276F"), chrome::monoFont(11, QFont::DemiBold),
                                    cursorColor(), this);
    cursor_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label_ = settingsui::makeLabel(text, chrome::monoFont(11), UiRole::text, this);
    // The chosen row is lit; its text and cursor read on the light too.
    theme::declareInk(this, UiRole::text, theme::Need::text, highlightBackground());
    // The cursor glyph is declared as a graphic against the highlight colour, since it only
    // appears on a lit row.
    theme::declareInk(this, cursorColor(), theme::Need::graphic, highlightBackground());
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    cursor_->hide();
    setCursor(Qt::PointingHandCursor);
}

void BellOptionRow::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    cursor_->setVisible(highlighted);
    update();
}

// isHidden reads the cursor's own flag, so the answer holds even before the row itself is shown.
bool BellOptionRow::isCursorShown() const {
    return !cursor_->isHidden();
}

void BellOptionRow::paintEvent(QPaintEvent*) {
    // An unlit row paints nothing, so the parent's background shows through.
    if (!highlighted_) return;
    QPainter p(this);
    p.fillRect(rect(), highlightBackground().color());
}

void BellOptionRow::resizeEvent(QResizeEvent*) {
    constexpr int kCursorWidth = 14;
    constexpr int kGap = 4;
    const int edge = settingsui::kEdge;
    // The cursor sits in a 14-pixel column at the edge, and the label starts 4 pixels after it.
    // The label's width is clamped at 0 so a narrow row never gets a negative width.
    cursor_->setGeometry(edge, 0, kCursorWidth, height());
    const int textX = edge + kCursorWidth + kGap;
    label_->setGeometry(textX, 0, std::max(0, width() - textX - edge), height());
    // A long label keeps its start, which carries the number.
    label_->setText(
        label_->fontMetrics().elidedText(plaintext::visibleEscapes(text_), Qt::ElideRight, label_->width()));
}

void BellOptionRow::mousePressEvent(QMouseEvent* event) {
    // Accepting the press keeps it from reaching the parent.
    event->accept();
    if (onTap) onTap();
}

// ---- BellReplyField ---------------------------------------------------------------------------

BellReplyField::BellReplyField(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setFont(chrome::monoFont(11));
    // Rounded, without a focus ring: the caret says where typing goes, the outline where the field is.
    theme::setFieldStyle(this, 4, QStringLiteral("padding: 0px 4px;"));
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

bool BellReplyField::isPanelKey(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad flag is masked off so the keypad's Enter counts as plain. Shift is allowed only
    // with Return and Enter.
    const Qt::KeyboardModifiers plain = modifiers & ~Qt::KeypadModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return plain == Qt::NoModifier || plain == Qt::ShiftModifier;
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return plain == Qt::NoModifier;
    default:
        return false;
    }
}

bool BellReplyField::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isPanelKey(key->key(), key->modifiers())) {
            // Accepting ShortcutOverride makes Qt deliver the key to keyPressEvent instead of
            // firing a window shortcut.
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void BellReplyField::keyPressEvent(QKeyEvent* event) {
    // When onKey is missing or returns false, even a panel key goes on to QLineEdit's usual
    // handling.
    if (isPanelKey(event->key(), event->modifiers()) && onKey && onKey(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
