/*
 * A panel that hangs under the header. It shows a ringing tab's last lines, or numbered choices
 * taken from them, above a reply field. The owner supplies `onSubmit`, `onDismiss` and `onArrow`.
 * Keys typed in the field go through `handleKey`, and arrow keys move the highlighted row and also
 * produce cursor-key bytes for the terminal. The content is always laid out at full height and
 * pinned to the panel's lower edge, so animating the height from 0 to `fullHeight_` and back
 * reveals and hides it from the bottom up.
 */
#include "bell/BellPreviewPanel.h"

#include "bell/BellPreviewWidgets.h"
#include "chrome/ChromeStyle.h"
#include "chrome/HoverButton.h"
#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/PlainText.h"
#include "settings/SettingsStyle.h"

#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVariantAnimation>

namespace {

// Vertical layout, from the panel's top and bottom edges.
constexpr int kTitleTop = 6;
constexpr int kTitleHeight = 16;
// With these values the top separator sits at y 28 (6 + 16 + 6) and the body begins at y 29.
constexpr int kTopSeparatorY = kTitleTop + kTitleHeight + 6; // 1 high; choices start below it
constexpr int kBodyTop = kTopSeparatorY + 1;
constexpr int kFieldBottomInset = 8;
constexpr int kFieldHeight = 20;
constexpr int kBodyGap = 4; // between the body and the separators around it
constexpr int kCloseSize = 16;
constexpr int kCloseTrailing = 8;

// The panel's backdrop, separators and lower border; the children sit on it.
class PanelContent : public QWidget {
public:
    explicit PanelContent(QWidget* parent) : QWidget(parent) { theme::declareSurface(this, UiRole::sheet); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), theme::color(UiRole::sheet));
        const QColor line = theme::color(UiRole::separator);
        p.fillRect(QRect(0, kTopSeparatorY, width(), 1), line);
        // The same arithmetic as `layoutContent`. For a 120-pixel panel the field starts at 92,
        // the lower separator is drawn at 87 and the outline at 119.
        const int fieldTop = height() - kFieldBottomInset - kFieldHeight;
        p.fillRect(QRect(0, fieldTop - kBodyGap - 1, width(), 1), line);
        p.fillRect(QRect(0, height() - 1, width(), 1), theme::color(UiRole::outline));
    }
};

QString optionText(const BellOption& option) {
    // For example, number 2 with label "Yes" gives "2. Yes".
    return QString::number(option.number) + QStringLiteral(". ") + option.label;
}

} // namespace

BellPreviewPanel::BellPreviewPanel(const BellPreviewItem& item, QWidget* parent)
    : QWidget(parent), tabName_(item.tabName), appCursorMode_(item.appCursorMode),
      fullHeight_(panelHeight(item)) {
    if (item.options) {
        options_ = *item.options;
        // Keeps the parsed highlight on a real row: with three choices, an index of 5 becomes 2
        // and -1 becomes 0.
        selectedIndex_ = std::clamp(item.currentHighlightedIndex, 0, int(options_.size()) - 1);
    }
    setObjectName(QStringLiteral("bellPreviewPanel"));
    // A cursor set on the panel overrides the one it would inherit from the content widget beneath
    // it.
    setCursor(Qt::ArrowCursor);

    content_ = new PanelContent(this);

    titleLabel_ = settingsui::makeLabel(QString(), chrome::monoFont(10, QFont::Medium), UiRole::secondaryText,
                                        content_);
    titleLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    closeButton_ = new HoverButton(QStringLiteral("\u2715"), 11, QFont::Normal, UiRole::icon, UiRole::text,
                                   UiRole::clear, UiRole::controlHover, UiRole::controlPressed, 4, content_);
    // The close button goes through the same `onDismiss` as Escape, so it also stops working once
    // `animateClose` clears the callback.
    closeButton_->onClick = [this] {
        if (onDismiss) onDismiss();
    };

    // The panel shows either the lines view or the choice rows, never both. `linesView_` stays
    // null whenever there are choices.
    if (options_.empty()) {
        linesView_ = new BellLinesView(item.lines, content_);
    } else {
        for (std::size_t i = 0; i < options_.size(); ++i) {
            auto* row = new BellOptionRow(optionText(options_[i]), content_);
            const int index = int(i);
            // A tap highlights its row and takes the keyboard; otherwise the keyboard stays with
            // the tab on show.
            row->onTap = [this, index] {
                selectRow(index);
                focusReplyField();
            };
            optionRows_.push_back(row);
        }
    }

    inputField_ = new BellReplyField(content_);
    inputField_->onKey = [this](int key, Qt::KeyboardModifiers modifiers) {
        return handleKey(key, modifiers);
    };

    relabel();
    // The language signal only resets the placeholder; the title and the choice texts keep their
    // language.
    connect(&LanguageNotifier::shared(), &LanguageNotifier::appLanguageChanged, this,
            &BellPreviewPanel::relabel);
    updateSelectionHighlight();
    layoutContent();
}

BellPreviewPanel::~BellPreviewPanel() = default;

int BellPreviewPanel::panelHeight(const BellPreviewItem& item) {
    if (!item.options || item.options->empty()) return kHeightWithoutOptions;
    // For example, three choices give `kHeightBase` plus three times `kRowHeight`.
    return kHeightBase + kRowHeight * int(item.options->size());
}

QByteArray BellPreviewPanel::arrowSequence(bool up, bool appCursorMode) {
    // These are the standard cursor-key bytes: ESC O A or ESC O B in application cursor mode, and
    // ESC [ A or ESC [ B otherwise.
    QByteArray bytes("\x1b");
    bytes.append(appCursorMode ? 'O' : '[');
    bytes.append(up ? 'A' : 'B');
    return bytes;
}

QLineEdit* BellPreviewPanel::inputField() const {
    return inputField_;
}

QString BellPreviewPanel::titleText() const {
    return QStringLiteral("\u25CF ") + tabName_;
}

void BellPreviewPanel::setTabName(const QString& name) {
    tabName_ = name;
    // The title is re-elided to the current width.
    layoutContent();
}

QString BellPreviewPanel::linesText() const {
    return linesView_ ? linesView_->text() : QString();
}

QList<QWidget*> BellPreviewPanel::optionRows() const {
    QList<QWidget*> rows;
    for (BellOptionRow* row : optionRows_) rows.append(row);
    return rows;
}

bool BellPreviewPanel::isRowHighlighted(int index) const {
    return index >= 0 && index < int(optionRows_.size()) && optionRows_[std::size_t(index)]->isHighlighted();
}

bool BellPreviewPanel::isCursorShown(int index) const {
    return index >= 0 && index < int(optionRows_.size()) && optionRows_[std::size_t(index)]->isCursorShown();
}

QWidget* BellPreviewPanel::closeButton() const {
    return closeButton_;
}

void BellPreviewPanel::selectRow(int index) {
    if (index < 0 || index >= int(options_.size())) return;
    selectedIndex_ = index;
    updateSelectionHighlight();
}

void BellPreviewPanel::focusReplyField() {
    inputField_->setFocus(Qt::OtherFocusReason);
}

bool BellPreviewPanel::handleKey(int key, Qt::KeyboardModifiers modifiers) {
    // Modifiers are ignored, so Shift+Enter submits just as Enter does.
    Q_UNUSED(modifiers);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The owner receives the field's raw text and decides how to write it.
        if (onSubmit) onSubmit(inputField_->text());
        return true;
    case Qt::Key_Escape:
        if (onDismiss) onDismiss();
        return true;
    case Qt::Key_Up:
        // The local highlight and the terminal program's own selection move together. Without
        // choices the highlight does not move, but the bytes are still sent.
        moveSelection(-1);
        if (onArrow) onArrow(arrowSequence(true, appCursorMode_));
        return true;
    case Qt::Key_Down:
        moveSelection(+1);
        if (onArrow) onArrow(arrowSequence(false, appCursorMode_));
        return true;
    default:
        // Any other key is left to the field as ordinary typing.
        return false;
    }
}

void BellPreviewPanel::moveSelection(int delta) {
    if (options_.empty()) return;
    // The selection stops at the ends rather than wrapping. Up on row 0 stays on row 0, yet
    // `handleKey` still sends the arrow.
    selectedIndex_ = std::clamp(selectedIndex_ + delta, 0, int(options_.size()) - 1);
    updateSelectionHighlight();
}

void BellPreviewPanel::updateSelectionHighlight() {
    for (std::size_t i = 0; i < optionRows_.size(); ++i)
        optionRows_[i]->setHighlighted(int(i) == selectedIndex_);
}

void BellPreviewPanel::relabel() {
    inputField_->setPlaceholderText(qs(options_.empty() ? Loc::bellInputEmpty() : Loc::bellInputOptions()));
}

void BellPreviewPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContent();
}

void BellPreviewPanel::layoutContent() {
    const int w = width();
    // The layout uses the full height rather than the current height, so nothing reflows while the
    // panel animates.
    const int h = fullHeight_;
    // Kept against the lower edge: while the panel is shorter than its content, the top is cut.
    content_->setGeometry(0, height() - h, w, h);

    const int closeX = w - kCloseTrailing - kCloseSize;
    closeButton_->setFrame(
        QRect(closeX, kTitleTop + (kTitleHeight - kCloseSize) / 2, kCloseSize, kCloseSize));
    // For a width of 400 and `kCloseTrailing` plus `kCloseSize` of 24, `closeX` is 376. The title
    // gets the room left of it, and never a negative width on a narrow window.
    const int titleWidth = std::max(0, closeX - 8 - kEdge);
    titleLabel_->setGeometry(kEdge, kTitleTop, titleWidth, kTitleHeight);
    titleLabel_->setText(titleLabel_->fontMetrics().elidedText(plaintext::visibleEscapes(titleText()),
                                                               Qt::ElideRight, titleWidth));

    const int fieldTop = h - kFieldBottomInset - kFieldHeight;
    inputField_->setGeometry(kEdge, fieldTop, std::max(0, w - 2 * kEdge), kFieldHeight);
    const int bodyBottom = fieldTop - kBodyGap - 1; // the lower separator's top

    if (linesView_) {
        // For a panel of height 120, the field starts at 92 and `bodyBottom` is 87. The lines then
        // get y 33 with a height of 87 - 4 - 33 = 50, leaving a 4-pixel gap to each separator.
        linesView_->setGeometry(kEdge, kBodyTop + kBodyGap, std::max(0, w - 2 * kEdge),
                                std::max(0, bodyBottom - kBodyGap - (kBodyTop + kBodyGap)));
    }
    for (std::size_t i = 0; i < optionRows_.size(); ++i)
        optionRows_[i]->setGeometry(0, kBodyTop + kRowHeight * int(i), w, kRowHeight);
}

void BellPreviewPanel::animateOpen(int durationMs, const QEasingCurve& curve) {
    closing_ = false;
    animateHeight(fullHeight_, durationMs, curve, {});
}

void BellPreviewPanel::animateClose(int durationMs, const QEasingCurve& curve, std::function<void()> done) {
    closing_ = true;
    // A panel on its way out takes no more answers.
    onSubmit = nullptr;
    onDismiss = nullptr;
    onArrow = nullptr;
    inputField_->setEnabled(false);
    animateHeight(0, durationMs, curve, std::move(done));
}

void BellPreviewPanel::animateHeight(int to, int durationMs, const QEasingCurve& curve,
                                     std::function<void()> done) {
    // A new animation replaces the running one. With `DeleteWhenStopped` the stopped animation is
    // freed, so a close begun mid-open starts from the current height.
    if (animation_) animation_->stop();
    // A duration of zero or less jumps straight to the target and runs `done` before returning.
    if (durationMs <= 0) {
        resize(width(), to);
        if (done) done();
        return;
    }
    // Only the height is animated: the owner keeps the width in step with the window meanwhile.
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(durationMs);
    animation->setEasingCurve(curve);
    // Starting from the current height keeps a reversal smooth.
    animation->setStartValue(height());
    animation->setEndValue(to);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { resize(width(), value.toInt()); });
    // `done` is connected with the panel as context, so it runs only while the panel exists.
    if (done) connect(animation, &QVariantAnimation::finished, this, std::move(done));
    animation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
