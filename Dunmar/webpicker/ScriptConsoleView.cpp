/*
 * Builds the console's box of prompt, input field and result line, and wires Return to
 * ScriptConsole::evaluate and the console's evaluating and answered signals to the result line.
 * Key presses in the field pass through eventFilter to walk the history. toggle animates height_,
 * which the sidebar reads through currentHeight after each heightChanged. The box is sized only by
 * layoutBox, which place runs.
 */
#include "webpicker/ScriptConsoleView.h"

#include "chrome/ChromeStyle.h"
#include "platform/PlainText.h"
#include "webpicker/PageText.h"
#include "webpicker/ScriptConsole.h"
#include "webpicker/SidebarStyle.h"
#include "webpicker/WebPickerSidebarView.h"

#include <QEasingCurve>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVariantAnimation>

#include "theme/WidgetInks.h"

using namespace sidebarstyle;

namespace {

constexpr int kAnimationMs = 220;

// Values show in the teal ink and errors in red; noResponse falls through to secondary text.
theme::Ink answerColour(ConsoleAnswer::Kind kind) {
    switch (kind) {
    case ConsoleAnswer::Kind::value:
        return WebPickerSidebarView::tealInk();
    case ConsoleAnswer::Kind::error:
        return UiRole::red;
    case ConsoleAnswer::Kind::noResponse:
        break;
    }
    return UiRole::secondaryText;
}

} // namespace

ScriptConsoleView::ScriptConsoleView(ScriptConsole& console, QWidget* parent)
    : QWidget(parent), console_(console) {
    const theme::Ink teal = WebPickerSidebarView::tealInk();
    box_ = new QWidget(this);
    box_->setAttribute(Qt::WA_StyledBackground);
    box_->setObjectName(QStringLiteral("replBox"));
    theme::setThemedStyleSheet(box_, [] {
        return QStringLiteral("#replBox{background:%1;border:1px solid %2;}")
            .arg(css(theme::color(UiRole::raised)), css(theme::color(UiRole::separator)));
    });
    theme::declareSurface(box_, UiRole::raised);
    auto* prompt = textLabel(QStringLiteral("›"), chrome::monoFont(11, QFont::Medium), teal, box_);
    // The prompt takes x 8 to 22; layoutBox starts the field at 8 + 14 + 4 = 26 to leave a gap
    // after it.
    prompt->setGeometry(8, 6, 14, 16);
    field_ = new QLineEdit(box_);
    field_->setPlaceholderText(QStringLiteral("document.title"));
    field_->setFont(chrome::monoFont(10));
    field_->setFrame(false);
    field_->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    theme::setPaletteInk(field_, QPalette::Text, UiRole::text);
    theme::setPaletteInk(field_, QPalette::PlaceholderText, UiRole::secondaryText);
    // Key presses in the field reach eventFilter first, which is how Up and Down walk the history.
    field_->installEventFilter(this);
    resultLabel_ = textLabel(QString(), chrome::monoFont(9), teal, box_);

    QObject::connect(field_, &QLineEdit::returnPressed, this, [this] { console_.evaluate(field_->text()); });
    // While an answer is awaited the line shows an ellipsis in the value colour until showAnswer
    // replaces it.
    QObject::connect(&console_, &ScriptConsole::evaluating, this, [this] {
        setLabelColour(resultLabel_, answerColour(ConsoleAnswer::Kind::value));
        resultLabel_->setText(QStringLiteral("…"));
    });
    QObject::connect(&console_, &ScriptConsole::answered, this, &ScriptConsoleView::showAnswer);
}

void ScriptConsoleView::showAnswer(const ConsoleAnswer& answer) {
    setLabelColour(resultLabel_, answerColour(answer.kind));
    // One line, the page's text as the characters it is. An answer can be 64 Ki characters long:
    // only what the line could ever show is laid out (a glyph is hardly ever narrower than a quarter pixel),
    // and a cut answer keeps its "… N more characters" whole in view.
    const int width = std::max(0, resultLabel_->width());
    const QString more = answer.more > 0 ? pagetext::moreCharacters(answer.more) : QString();
    // Caps what is laid out: at 300 px wide at most 4 * 300 + 16 = 1216 characters are taken, and
    // visible.more counts those left out.
    const pagetext::Cut visible = pagetext::head(answer.text, 4 * qsizetype(width) + 16);
    const QString text = plaintext::visibleEscapes(visible.text);
    const QFontMetrics metrics = resultLabel_->fontMetrics();
    // With no width there is nothing to elide against, so the text goes in whole, with a "…" when
    // it was cut and no count follows.
    if (width <= 0) {
        resultLabel_->setText(text + (visible.more > 0 && more.isEmpty() ? QStringLiteral("…") : QString()) + more);
    } else if (more.isEmpty()) {
        resultLabel_->setText(metrics.elidedText(visible.more > 0 ? text + QStringLiteral("…") : text, Qt::ElideRight, width));
    } else {
        // The count is what the line is for: only the answer gives way, and the count's own "…"
        // stands for the cut.
        QString head = metrics.elidedText(text, Qt::ElideRight, std::max(0, width - metrics.horizontalAdvance(more)));
        // The elided head's "…" and the count's leading one would stand side by side; the head's
        // is dropped.
        if (more.startsWith(QStringLiteral("…")) && head.endsWith(QStringLiteral("…"))) head.chop(1);
        resultLabel_->setText(head + more);
    }
    // The tooltip reads a few lines' worth and says how much more there is.
    const pagetext::Cut tip = pagetext::head(answer.text, kToolTipChars);
    // The two cuts add up: for a 5000-character text with answer.more 1000, the tooltip takes 3500
    // and reports 1500 + 1000 = 2500 more.
    const qint64 notInTip = tip.more + answer.more;
    resultLabel_->setToolTip(
        plaintext::toolTip(tip.text + (notInTip > 0 ? pagetext::moreCharacters(notInTip) : QString())));
}

void ScriptConsoleView::toggle() {
    // The flag and its signal change at once; only the height follows, over kAnimationMs.
    expanded_ = !expanded_;
    emit expandedChanged(expanded_);
    // Each toggle starts a new animation from height_ as it stands, and DeleteWhenStopped frees it
    // when it finishes.
    auto* animation = new QVariantAnimation(this);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    if (expanded_) {
        // Overshoots a little and settles.
        curve.addCubicBezierSegment(QPointF(0.34, 1.56), QPointF(0.64, 1.0), QPointF(1.0, 1.0));
    } else {
        // Closing eases in with no overshoot.
        curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(1.0, 1.0), QPointF(1.0, 1.0));
    }
    animation->setEasingCurve(curve);
    animation->setDuration(kAnimationMs);
    animation->setStartValue(height_);
    animation->setEndValue(expanded_ ? kOpenHeight : 0);
    QObject::connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Clamped at 0 so the sidebar is never handed a negative height.
        height_ = std::max(0, value.toInt());
        emit heightChanged();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    // Opening gives the input line the keyboard focus.
    if (expanded_ && window()) field_->setFocus(Qt::OtherFocusReason);
}

bool ScriptConsoleView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        // Every key press goes to browse; any line it returns replaces the text, and a handled key
        // is consumed so the line edit never sees it.
        const ScriptConsole::Step step = console_.browse(static_cast<QKeyEvent*>(event)->key());
        if (step.line) field_->setText(*step.line);
        if (step.handled) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ScriptConsoleView::place(const QRect& rect) {
    // Laid out at once: a hidden parent gets its resize events only when it is shown.
    setGeometry(rect);
    layoutBox();
}

void ScriptConsoleView::layoutBox() {
    const int inner = width();
    box_->setGeometry(0, 0, inner, kOpenHeight);
    // The field starts at x 26 and leaves 8 px on the right: at 300 px wide it is 300 − 34 = 266
    // px.
    field_->setGeometry(8 + 14 + 4, 4, std::max(0, inner - 8 - 14 - 4 - 8), 22);
    // The result line sits under the 22 px field with 4 px gaps (y 30), inset 10 px on the left
    // and 8 on the right.
    resultLabel_->setGeometry(10, 4 + 22 + 4, std::max(0, inner - 18), resultLabel_->sizeHint().height());
}
