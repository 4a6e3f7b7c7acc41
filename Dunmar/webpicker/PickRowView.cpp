/*
 * Builds one pick row from a PickEntry and turns pointer input into the callbacks its owner sets.
 * Entering and leaving call onHighlight and onUnhighlight, × calls onRemove, a right click passes
 * the stored markup, selector, text and XPath to onRightClick, and a left click copies the markup
 * and then asks for styles. The style line opens only when showStyles is called with the reply,
 * and the row's height is animated between closedHeight and openHeight. layoutRow places every
 * child again on each resize the animation causes, and any callback left unset is skipped.
 */
#include "webpicker/PickRowView.h"

#include "chrome/ChromeStyle.h"
#include "platform/PlainText.h"
#include "theme/WidgetInks.h"
#include "webpicker/PickEntry.h"
#include "webpicker/SidebarStyle.h"

#include <QClipboard>
#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

using sidebarstyle::css;

namespace {

// × is grey at rest and red while the pointer is on it (see eventFilter).
const theme::Ink kXGrey = UiRole::icon;
const theme::Ink kXRed = UiRole::red;

} // namespace

PickRowView::PickRowView(const PickEntry& entry, QWidget* parent)
    : QWidget(parent), currentPickId_(entry.id), storedSelector_(entry.selector),
      storedInnerText_(entry.innerText), storedXPath_(entry.xpath), html_(entry.html) {
    // Lets the hover background given through a style sheet paint on this QWidget subclass.
    setAttribute(Qt::WA_StyledBackground);
    dot_ = new QWidget(this);
    dot_->setAttribute(Qt::WA_StyledBackground);
    // The dot is the mark's colour on the page (data); its ring shows it on any panel.
    theme::setThemedStyleSheet(dot_, [color = entry.color] {
        return QStringLiteral("background:%1;border-radius:4px;border:1px solid %2;")
            .arg(css(color), css(theme::color(UiRole::outline)));
    });
    theme::declareInk(dot_, UiRole::outline, theme::Need::graphic);

    // Both bars are off, so the markup moves only through the wheel handling in eventFilter.
    labelScroll_ = new QScrollArea(this);
    labelScroll_->setFrameShape(QFrame::NoFrame);
    labelScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    labelScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    labelScroll_->setStyleSheet(QStringLiteral("background:transparent;"));
    labelScroll_->viewport()->setAutoFillBackground(false);
    label_ = new QLabel;
    // One line: the markup's line breaks and indentation read as spaces.
    QString line = html_;
    // For example, "<div>\n  <b>" becomes "<div>   <b>".
    for (const QChar blank : {QLatin1Char('\n'), QLatin1Char('\r'), QLatin1Char('\t')})
        line.replace(blank, QLatin1Char(' '));
    plaintext::setLabelText(label_, line);
    label_->setFont(chrome::monoFont(8));
    label_->setWordWrap(false);
    theme::setTextInk(label_, UiRole::text);
    // Sized to its one-line width before going into the scroll area, so long markup is wider than
    // the row and can scroll.
    label_->adjustSize();
    labelScroll_->setWidget(label_);
    // The markup line scrolls sideways under the wheel; it never wraps.
    labelScroll_->viewport()->installEventFilter(this);

    xBtn_ = new QPushButton(QStringLiteral("×"), this);
    xBtn_->setFont(chrome::systemFont(11, QFont::Light));
    xBtn_->setFlat(true);
    xBtn_->setFocusPolicy(Qt::NoFocus);
    xBtn_->setCursor(Qt::PointingHandCursor);
    sidebarstyle::setTint(xBtn_, kXGrey);
    xBtn_->installEventFilter(this);
    QObject::connect(xBtn_, &QPushButton::clicked, this, [this] {
        if (onRemove) onRemove();
    });

    stylesWrap_ = new QWidget(this);
    stylesLabel_ = new QLabel(stylesWrap_);
    plaintext::makePlain(stylesLabel_);
    stylesLabel_->setFont(chrome::monoFont(7.5));
    stylesLabel_->setWordWrap(true);
    theme::setTextInk(stylesLabel_, UiRole::secondaryText);
    // The style part starts at zero height; it only shows as the row grows, since layoutRow gives
    // it whatever lies below the closed height.
    stylesWrap_->setFixedHeight(0);
    setFixedHeight(closedHeight());
}

int PickRowView::closedHeight() const {
    // At least kClosedHeight; with a mono font 14 px high the row is 14 + 8 = 22 px.
    return std::max(kClosedHeight, label_->fontMetrics().height() + 8);
}

int PickRowView::openHeight() const {
    // Room for two style lines: with a line spacing of 12 the styles part is max(34, 2·12 + 10) =
    // 34 and the row max(52, 18 + 34) = 52.
    const int styles = std::max(kStylesHeight, 2 * stylesLabel_->fontMetrics().lineSpacing() + 10);
    return std::max(kOpenHeight, closedHeight() + styles);
}

QString PickRowView::stylesText() const {
    return stylesLabel_->text();
}

QString PickRowView::markupLine() const {
    return label_->text();
}

void PickRowView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutRow();
}

void PickRowView::layoutRow() {
    const int w = width();
    const int mid = height() / 2;
    // The 8 px dot sits at the left and the 18 px × square at the right, both centred vertically.
    dot_->setGeometry(0, mid - 4, 8, 8);
    xBtn_->setGeometry(w - 18, mid - 9, 18, 18);
    const int labelH = label_->sizeHint().height();
    // 8 px for the dot plus a 6 px gap.
    const int scrollLeft = 8 + 6;
    // The markup scrolls sideways; it stops short of the remove button rather than touching it.
    labelScroll_->setGeometry(scrollLeft, mid - labelH / 2, std::max(0, xBtn_->x() - 8 - scrollLeft), labelH);
    // Everything below the closed height belongs to the style line; while the row opens it grows
    // from 0.
    stylesWrap_->setGeometry(0, closedHeight(), w, std::max(0, height() - closedHeight()));
    // At most two wrapped lines, centred in the style part; longer text is cut off rather than
    // making the row taller.
    const int stylesLabelH = std::min(stylesLabel_->heightForWidth(std::max(1, w - 20)),
                                      2 * stylesLabel_->fontMetrics().lineSpacing());
    stylesLabel_->setGeometry(12, (stylesWrap_->height() - stylesLabelH) / 2, std::max(0, w - 20),
                              stylesLabelH);
}

void PickRowView::setHovered(bool hovered) {
    // hovered_ tells leaveUnlessPointed whether a tint is on.
    hovered_ = hovered;
    if (hovered)
        theme::setThemedStyleSheet(this, [] {
            return QStringLiteral("PickRowView{background:%1;}").arg(css(theme::color(UiRole::controlHover)));
        });
    else
        theme::setThemedStyleSheet(this, [] { return QString(); });
}

void PickRowView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHovered(true);
    if (onHighlight) onHighlight();
}

void PickRowView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovered(false);
    if (onUnhighlight) onUnhighlight();
}

void PickRowView::leaveUnlessPointed() {
    // Nothing to do when the row is not hovered, or when the pointer is still on it and its own
    // leave event will follow.
    if (!hovered_ || rect().contains(mapFromGlobal(QCursor::pos()))) return;
    setHovered(false);
    if (onUnhighlight) onUnhighlight();
}

bool PickRowView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == xBtn_) {
        if (event->type() == QEvent::Enter) sidebarstyle::setTint(xBtn_, kXRed);
        if (event->type() == QEvent::Leave) sidebarstyle::setTint(xBtn_, kXGrey);
    } else if (watched == labelScroll_->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Touchpads give pixel deltas; a wheel gives angle deltas in eighths of a degree, so one
        // notch of 120 becomes 15 px.
        const QPoint delta = wheel->pixelDelta().isNull() ? wheel->angleDelta() / 8 : wheel->pixelDelta();
        // Sideways motion when there is any, otherwise vertical: a plain wheel turned down
        // (negative y) raises the bar's value and moves the line right.
        const int step = delta.x() != 0 ? delta.x() : delta.y();
        QScrollBar* bar = labelScroll_->horizontalScrollBar();
        bar->setValue(bar->value() - step);
        // Returning true stops the event here, so the list around the row does not scroll with it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PickRowView::mousePressEvent(QMouseEvent* event) {
    // A right click only asks for the menu; it neither copies nor opens or closes the styles.
    if (event->button() == Qt::RightButton) {
        if (onRightClick)
            onRightClick(html_, storedSelector_, storedInnerText_, storedXPath_,
                         event->globalPosition().toPoint());
        event->accept();
        return;
    }
    // A left press inside ×'s rectangle is not taken as a click on the row.
    if (event->button() == Qt::LeftButton && !xBtn_->geometry().contains(event->position().toPoint())) {
        // On a closed row: copy, report, ask for styles; the row opens only once showStyles gets
        // the reply. On an open row: close without copying.
        if (!isStylesExpanded_) {
            QGuiApplication::clipboard()->setText(html_);
            if (onCopied) onCopied();
            if (onStylesRequested) onStylesRequested(currentPickId_);
        } else {
            isStylesExpanded_ = false;
            collapseStyles();
        }
    }
    QWidget::mousePressEvent(event);
}

void PickRowView::showStyles(const QString& text) {
    // Line breaks in the style text are kept. The flag is set here, on the reply, so a reply that
    // never comes leaves the row closed and the next click copies again.
    plaintext::setLabelText(stylesLabel_, text, plaintext::Lines::kept);
    isStylesExpanded_ = true;
    animateHeight(openHeight(), 180);
}

void PickRowView::collapseStyles() {
    animateHeight(closedHeight(), 120);
}

void PickRowView::animateHeight(int rowHeight, int durationMs) {
    // A running animation is stopped first; DeleteWhenStopped frees it and the QPointer turns
    // null. The new one starts from the current height, so closing during an opening runs back
    // from wherever it was.
    if (heightAnimation_) heightAnimation_->stop();
    heightAnimation_ = new QVariantAnimation(this);
    heightAnimation_->setStartValue(height());
    heightAnimation_->setEndValue(rowHeight);
    heightAnimation_->setDuration(durationMs);
    heightAnimation_->setEasingCurve(QEasingCurve::InOutQuad);
    QObject::connect(heightAnimation_, &QVariantAnimation::valueChanged, this,
                     [this](const QVariant& value) { setFixedHeight(value.toInt()); });
    heightAnimation_->start(QAbstractAnimation::DeleteWhenStopped);
}
