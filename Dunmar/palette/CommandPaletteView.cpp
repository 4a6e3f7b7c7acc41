/*
 * A command palette box drawn over its parent, with a search field, a brand tab hanging under it,
 * and rows of clickable badges above it for the matching commands. setup and replaceCommands load
 * the full and offered lists. Typing filters them by title prefix in controlTextDidChange, which
 * rebuilds the badges through updateBadges, while keys reach handleKey through the event filters.
 * showConfirm and showInput switch to a prompt mode: its question scrolls as a marquee when too
 * wide, and the answer runs the stored action. Layout is worked out bottom-up and flipped into
 * Qt's pixels. Each way out ends in dismiss, which fades everything, deletes the view and calls
 * onClosed last.
 */
#include "palette/CommandPaletteView.h"

#include "chrome/ChromeAnimation.h"
#include "chrome/ChromeStyle.h"
#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "palette/BadgeLayout.h"
#include "palette/SettingPrompts.h"
#include "platform/Geometry.h"
#include "theme/WidgetInks.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Size of the brand tab in pixels; its label is laid out at this same size.
constexpr int kBrandW = 208;
constexpr int kBrandH = 20;
// Distance between the palette's upper edge and the badge container.
constexpr int kBadgeGapAbove = 6;
// Pixels the marquee text moves on each timer tick.
constexpr qreal kMarqueeStep = 0.6;

QFont fieldFont() {
    return chrome::monoFont(11, QFont::Normal);
}

QFont badgeFont() {
    return chrome::monoFont(9, QFont::Medium);
}

// A rounded plate painted with a fill and a border: the brand tab and each badge.
class Plate : public QWidget {
public:
    // The fill and border are read as theme inks at paint time, so a change of theme shows at the
    // next repaint.
    Plate(QWidget* parent, const theme::Ink& fill, const theme::Ink& border, qreal radius, qreal borderWidth)
        : QWidget(parent), fill_(fill), border_(border), radius_(radius), borderWidth_(borderWidth) {
        theme::declareSurface(this, fill_);
    }
    // When set, it takes every mouse press, and the press is not passed on to QWidget.
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The stroke is centred on the path, so insetting by half its width keeps the border
        // inside the widget. With a width of 0 there is no inset and no pen.
        const qreal inset = borderWidth_ / 2;
        const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        p.setPen(borderWidth_ > 0 ? QPen(border_.color(), borderWidth_) : QPen(Qt::NoPen));
        p.setBrush(fill_.color());
        p.drawRoundedRect(r, radius_, radius_);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (onClick) {
            onClick();
            return;
        }
        QWidget::mousePressEvent(event);
    }

private:
    theme::Ink fill_, border_;
    qreal radius_, borderWidth_;
};

// Labels let mouse events through, so a click on a badge's title reaches the Plate underneath and
// its onClick.
QLabel* makeLabel(QWidget* parent, const QString& text, const QFont& font, const theme::Ink& ink,
                  Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    // Typed and pasted text is shown too: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(alignment);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    theme::setTextInk(label, ink);
    return label;
}

// Each letter of the name separated by one space, as shown in the brand tab.
QString spacedName() {
    const QString name = QStringLiteral("pocketBAR");
    QStringList letters;
    for (const QChar c : name) letters << QString(c);
    return letters.join(QLatin1Char(' '));
}

} // namespace

// The brand tab and badge container are created hidden and are only placed and shown once
// positionSelf and updateBadges run.
CommandPaletteView::CommandPaletteView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);

    searchField_ = new QLineEdit(this);
    searchField_->setPlaceholderText(qs(Loc::paletteTypeCommand()));
    searchField_->setFont(fieldFont());
    searchField_->setFrame(false);
    searchField_->setAttribute(Qt::WA_MacShowFocusRect, false);
    searchField_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    theme::setPaletteInk(searchField_, QPalette::Text, UiRole::text);
    theme::setPaletteInk(searchField_, QPalette::PlaceholderText, UiRole::secondaryText);
    theme::declareSurface(this, UiRole::sheet);
    searchField_->setGeometry(10, 8, 240, 16);
    // The field's own filter sends Return, Enter, Escape and the arrow keys to handleKey.
    searchField_->installEventFilter(this);
    // The window routes some keys before its widgets see them (an editor tab's vim and nano keys);
    // while the field has the keyboard, the keys sent to its window are the field's.
    qApp->installEventFilter(this);
    // textEdited fires only on the user's edits, so the clear() and setText calls made here do not
    // re-enter the filtering.
    connect(searchField_, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });

    // The brand tab and the badge container live beside the palette in its parent.
    auto* brand = new Plate(parent, UiRole::sheet, UiRole::outline, 3, 1);
    brand->resize(kBrandW, kBrandH);
    QFont brandFont = chrome::monoFont(10);
    brandFont.setItalic(true);
    QLabel* brandLabel = makeLabel(brand, spacedName(), brandFont, UiRole::secondaryText, Qt::AlignCenter);
    // The text sits 3 pt low in its tab.
    brandLabel->setGeometry(0, 3, kBrandW, kBrandH);
    brand->hide();
    // Parented to the palette's parent, not to the palette, so the destructor deletes it
    // explicitly.
    nameLabel_ = brand;

    auto* container = new QWidget(parent);
    container->hide();
    badgeContainer_ = container;

    marqueeTimer_.setInterval(kMarqueeTickMs);
    connect(&marqueeTimer_, &QTimer::timeout, this, [this] { marqueeTick(); });
    // On each change of language the open palette rewords itself through relabel.
    connect(&LanguageNotifier::shared(), &LanguageNotifier::appLanguageChanged, this,
            &CommandPaletteView::relabel);
}

// A palette that is fading out is left as it is. In prompt mode the stored LocText is read again
// in the new language; otherwise rewording is left to onRelabel.
void CommandPaletteView::relabel() {
    if (dismissing_) return;
    if (confirmAction_ || inputAction_) {
        // The question in the new language, unless an answer is being typed over it.
        if (searchField_->text().isEmpty()) startMarquee(prompt_());
        return;
    }
    if (onRelabel) onRelabel();
}

// Unlike setup, the typed text stays and is filtered again over the new list.
void CommandPaletteView::replaceCommands(std::vector<PaletteCommand> commands, std::vector<PaletteCommand> offered) {
    commands_ = std::move(commands);
    offered_ = std::move(offered);
    searchField_->setPlaceholderText(qs(Loc::paletteTypeCommand()));
    controlTextDidChange();
}

CommandPaletteView::~CommandPaletteView() {
    // Both are held by pointers that go null if the parent has already deleted them, and deleting
    // null does nothing.
    delete nameLabel_.data();
    delete badgeContainer_.data();
}

void CommandPaletteView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme::color(UiRole::outline), 1));
    p.setBrush(theme::color(UiRole::sheet));
    // The half-pixel inset puts the 1-pixel outline on whole pixels.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

void CommandPaletteView::setup(std::vector<PaletteCommand> commands, std::vector<PaletteCommand> offered) {
    commands_ = std::move(commands);
    offered_ = std::move(offered);
    searchField_->clear();
    searchField_->setPlaceholderText(qs(Loc::paletteTypeCommand()));
    showOffered();
}

// Goes back to the offered list, which is shown when the box is empty.
void CommandPaletteView::showOffered() {
    filtered_ = offered_;
    // Nothing is chosen: Return on an empty box runs nothing.
    selectedIndex_ = -1;
    updateBadges();
}

void CommandPaletteView::activate() {
    if (!window()) return;
    searchField_->setFocus(Qt::OtherFocusReason);
}

// The y value is measured from the parent's bottom edge up to this view's bottom. With a parent
// 600 high and the view at y 280, 40 high, it is 600 - 280 - 40 = 280. Without a parent, y comes
// out negative.
QRectF CommandPaletteView::frameBottomUp() const {
    const qreal parentH = parentWidget() ? parentWidget()->height() : 0;
    return QRectF(x(), parentH - y() - height(), width(), height());
}

// A scrolling prompt disappears as soon as anything is typed.
void CommandPaletteView::controlTextDidChange() {
    if (marqueeLabel_) stopMarquee();
    const QString query = searchField_->text().toLower();
    // In confirm mode only the last letter typed counts. A yes letter runs the action and closes
    // the palette; a no letter just closes it; any other letter is cleared, so the next letter is
    // read on its own.
    if (confirmAction_) {
        const QString last = query.isEmpty() ? QString() : query.right(1);
        if (prompts::isYesLetter(last)) {
            // The action is moved out and cleared before it runs, so a further letter cannot run
            // it again.
            std::function<void()> action = std::move(confirmAction_);
            confirmAction_ = {};
            searchField_->setPlaceholderText(QString());
            action();
            dismiss();
        } else if (prompts::isNoLetter(last)) {
            confirmAction_ = {};
            searchField_->setPlaceholderText(QString());
            dismiss();
        } else {
            searchField_->clear();
        }
        return;
    }
    // In input mode the text is the answer, not a filter.
    if (inputAction_) return;
    if (query.isEmpty()) return showOffered();
    filtered_.clear();
    for (const PaletteCommand& command : commands_)
        if (command.title.toLower().startsWith(query)) filtered_.push_back(command);
    // The first match is selected, so Return runs it. With no match, the bounds check in handleKey
    // runs nothing.
    selectedIndex_ = 0;
    updateBadges();
}

// Old badges are deleted and rebuilt on every call.
void CommandPaletteView::updateBadges() {
    if (!badgeContainer_) return;
    for (QWidget* badge : badgeViews_) delete badge;
    badgeViews_.clear();
    // At most kMaxCandidates badges are shown, however many commands match.
    const int n = std::min(int(filtered_.size()), badgelayout::kMaxCandidates);
    if (n == 0) {
        badgeContainer_->hide();
        // With no badges, the palette is centred again.
        positionSelf();
        return;
    }
    const QFont font = badgeFont();
    const QFontMetricsF metrics(font);
    std::vector<int> widths;
    for (int i = 0; i < n; ++i)
        widths.push_back(int(std::ceil(metrics.horizontalAdvance(filtered_[std::size_t(i)].title))) + 20);
    const std::vector<std::vector<int>> rows = badgelayout::packRows(widths);
    QWidget* parent = parentWidget();
    if (!parent) return;

    const int rowCount = int(rows.size());
    // Rows stacked with 4 pixels between them: two rows take twice the badge height plus 4.
    const int containerH = rowCount * badgelayout::kBadgeHeight + (rowCount - 1) * 4;
    // The container spans the parent's full width, and its bottom edge sits kBadgeGapAbove above
    // the palette.
    const QRectF bottomUp(0, frameBottomUp().bottom() + kBadgeGapAbove, parent->width(), containerH);
    badgeContainer_->setGeometry(geometry::flippedPixels(bottomUp, parent->height()));

    const int textH = int(std::ceil(metrics.ascent() + metrics.descent()));
    for (int r = 0; r < rowCount; ++r) {
        std::vector<int> rowWidths;
        for (int i : rows[std::size_t(r)]) rowWidths.push_back(widths[std::size_t(i)]);
        qreal x = badgelayout::rowStart(rowWidths, parent->width());
        // Row 0 is the one nearest the palette, at the container's bottom.
        const int top = containerH - r * badgelayout::kRowPitch - badgelayout::kBadgeHeight;
        for (int i : rows[std::size_t(r)]) {
            const bool selected = i == selectedIndex_;
            const QString& title = filtered_[std::size_t(i)].title;
            // The tint is the command's own (data); on the theme's sheet, under the theme's text.
            const QColor base = badgelayout::badgeColor(title);
            // The selected badge's tint takes alpha 0.3; the others keep the colour's own alpha.
            const QColor tint = chrome::withAlpha(base, selected ? 0.3 : base.alphaF());
            // The outer plate paints the opaque sheet without a border, and the face paints the
            // translucent tint and border over it.
            auto* badge = new Plate(badgeContainer_, UiRole::sheet, UiRole::clear, 4, 0);
            auto* face = new Plate(badge, theme::Ink::fixed(tint),
                                   selected ? theme::Ink(UiRole::accent) : theme::Ink(UiRole::separator), 4,
                                   selected ? 1.5 : 1);
            face->setAttribute(Qt::WA_TransparentForMouseEvents);
            face->setGeometry(0, 0, widths[std::size_t(i)], badgelayout::kBadgeHeight);
            badge->setObjectName(title);
            badge->setGeometry(geometry::roundToPixel(x), top, widths[std::size_t(i)],
                               badgelayout::kBadgeHeight);
            QLabel* label = makeLabel(face, title, font, selected ? UiRole::text : UiRole::secondaryText,
                                      Qt::AlignCenter);
            if (selected) theme::declareInk(face, UiRole::accent, theme::Need::graphic);
            // The label is placed so that its gap from the badge's bottom edge is labelTop, which
            // centres it in the bottom-up sense.
            const int labelTop = geometry::roundToPixel((badgelayout::kBadgeHeight - textH) / 2.0);
            label->setGeometry(0, badgelayout::kBadgeHeight - labelTop - textH, widths[std::size_t(i)],
                               textH);
            // The badge's position is looked up at click time and passed to badgeTapped as the
            // index into filtered_.
            badge->onClick = [this, badge] {
                const auto it = std::find(badgeViews_.begin(), badgeViews_.end(), badge);
                if (it != badgeViews_.end()) badgeTapped(int(it - badgeViews_.begin()));
            };
            badge->show();
            badgeViews_.push_back(badge);
            // The next badge starts one gap after this one.
            x += widths[std::size_t(i)] + badgelayout::kGap;
        }
    }
    badgeContainer_->show();
    // Raised so the badges sit above the parent's other children.
    badgeContainer_->raise();
}

// Centres the palette in its parent at paletteW by baseHeight, then moves the brand tab and badges
// along with it.
void CommandPaletteView::positionSelf() {
    QWidget* parent = parentWidget();
    if (!parent) return;
    const QRectF bottomUp((parent->width() - paletteW) / 2.0, (parent->height() - baseHeight) / 2.0, paletteW,
                          baseHeight);
    setGeometry(geometry::flippedPixels(bottomUp, parent->height()));
    repositionNameLabel();
    repositionBadges();
}

void CommandPaletteView::repositionNameLabel() {
    QWidget* parent = parentWidget();
    if (!parent || !nameLabel_) return;
    // The tab takes the palette's current opacity, so it matches the palette partway through a
    // fade.
    chrome::setWidgetAlpha(nameLabel_, chrome::widgetAlpha(this));
    const QRectF palette = frameBottomUp();
    // It hangs under the palette box and overlaps its lower edge by 1 pt.
    const QRectF bottomUp(palette.center().x() - kBrandW / 2.0, palette.top() - kBrandH + 1, kBrandW,
                          kBrandH);
    nameLabel_->setGeometry(geometry::flippedPixels(bottomUp, parent->height()));
    nameLabel_->show();
    nameLabel_->raise();
}

// Keeps the rows as built and only moves the container with the palette, centring each row again
// for the parent's current width.
void CommandPaletteView::repositionBadges() {
    QWidget* parent = parentWidget();
    if (!parent || !badgeContainer_ || badgeContainer_->isHidden()) return;
    const int containerH = badgeContainer_->height();
    const QRectF bottomUp(badgeContainer_->x(), frameBottomUp().bottom() + kBadgeGapAbove, parent->width(),
                          containerH);
    badgeContainer_->setGeometry(geometry::flippedPixels(bottomUp, parent->height()));
    std::size_t i = 0;
    while (i < badgeViews_.size()) {
        std::size_t end = i + 1;
        while (end < badgeViews_.size() && badgeViews_[end]->y() == badgeViews_[i]->y()) ++end;
        std::vector<int> rowWidths;
        for (std::size_t k = i; k < end; ++k) rowWidths.push_back(badgeViews_[k]->width());
        qreal x = badgelayout::rowStart(rowWidths, parent->width());
        for (std::size_t k = i; k < end; ++k) {
            badgeViews_[k]->move(geometry::roundToPixel(x), badgeViews_[k]->y());
            x += badgeViews_[k]->width() + badgelayout::kGap;
        }
        i = end;
    }
}

void CommandPaletteView::badgeTapped(int index) {
    // Checked against both lists, since either one may have changed since the badges were built.
    if (index < 0 || index >= int(badgeViews_.size()) || index >= int(filtered_.size())) return;
    runSelected(index);
}

// onRun hears of the command before its action runs. The palette stays open only if the action
// entered a confirm or input prompt; otherwise it is dismissed.
void CommandPaletteView::runSelected(int index) {
    // The list may be replaced by what the action does; keep the command alive while it runs.
    const PaletteCommand command = filtered_[std::size_t(index)];
    if (onRun) onRun(command);
    if (command.action) command.action();
    if (!confirmAction_ && !inputAction_) dismiss();
}

// As the application-wide filter, a key press aimed at this palette's window while the field has
// focus is sent straight to the field and swallowed. It then passes through the field's filter
// below.
bool CommandPaletteView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWindowType() && searchField_->hasFocus() &&
        watched == window()->windowHandle()) {
        QApplication::sendEvent(searchField_, event);
        return true;
    }
    if (watched == searchField_ &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Left:
        case Qt::Key_Right:
            break;
        default:
            return QWidget::eventFilter(watched, event);
        }
        // Accepting the shortcut override keeps window shortcuts from taking these keys. The key
        // press that follows goes to handleKey, and any key it declines reaches the field as
        // usual.
        if (event->type() == QEvent::ShortcutOverride) {
            // These keys belong to the palette while its field has the keyboard, not to the
            // window's shortcuts.
            event->accept();
            return true;
        }
        if (handleKey(key->key())) return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Returns whether the key was used; a false return lets the field have it.
bool CommandPaletteView::handleKey(int key) {
    const bool confirm = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (confirmAction_) {
        // The answer to a confirm prompt comes by letters, so only Escape, which cancels, is used
        // here.
        if (key != Qt::Key_Escape) return false;
        confirmAction_ = {};
        searchField_->setPlaceholderText(QString());
        dismiss();
        return true;
    }
    if (inputAction_) {
        if (key == Qt::Key_Escape) {
            inputAction_ = {};
            searchField_->setPlaceholderText(QString());
            dismiss();
            return true;
        }
        if (!confirm) return false;
        // Only spaces and tabs are trimmed from both ends. An answer that is empty after trimming
        // keeps the prompt open.
        static const QRegularExpression edges(QStringLiteral("^[ \\t]+|[ \\t]+$"));
        const QString text = searchField_->text().remove(edges);
        if (text.isEmpty()) return true;
        std::function<void(const QString&)> action = std::move(inputAction_);
        inputAction_ = {};
        searchField_->setPlaceholderText(QString());
        action(text);
        dismiss();
        return true;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // After showOffered the index is -1, so Return runs nothing.
        if (selectedIndex_ >= 0 && selectedIndex_ < int(filtered_.size())) runSelected(selectedIndex_);
        return true;
    case Qt::Key_Escape:
        dismiss();
        return true;
    case Qt::Key_Left:
        if (selectedIndex_ >= 1) {
            --selectedIndex_;
            updateBadges();
        }
        return true;
    case Qt::Key_Right:
        // Moves the selection only among the shown badges, so it is capped by kMaxCandidates. From
        // -1 it moves to the first badge.
        if (!filtered_.empty() &&
            selectedIndex_ < std::min(int(filtered_.size()), badgelayout::kMaxCandidates) - 1) {
            ++selectedIndex_;
            updateBadges();
        }
        return true;
    default:
        return false;
    }
}

// The prompt is stored so relabel can read it again. The lists are emptied so no badges show, and
// the placeholder is cleared before startMarquee either sets it or scrolls the question.
void CommandPaletteView::enterPromptMode(const LocText& prompt) {
    prompt_ = prompt;
    offered_.clear();
    filtered_.clear();
    selectedIndex_ = 0;
    updateBadges();
    searchField_->clear();
    searchField_->setPlaceholderText(QString());
    startMarquee(prompt());
}

void CommandPaletteView::showConfirm(const LocText& prompt, std::function<void()> action) {
    confirmAction_ = std::move(action);
    enterPromptMode(prompt);
}

void CommandPaletteView::showInput(const LocText& prompt, std::function<void(const QString&)> action) {
    inputAction_ = std::move(action);
    enterPromptMode(prompt);
}

// A prompt that fits becomes the placeholder. A wider one is shown on a label inside a clip widget
// laid over the field, so it is cut at the field's edges and moved by the timer.
void CommandPaletteView::startMarquee(const QString& text) {
    stopMarquee();
    marqueeFullText_ = text;
    marqueeTextWidth_ = QFontMetricsF(fieldFont()).horizontalAdvance(text);
    const qreal fieldW = searchField_->width();
    if (marqueeTextWidth_ <= fieldW) {
        searchField_->setPlaceholderText(text);
        return;
    }
    auto* clip = new QWidget(this);
    clip->setGeometry(searchField_->geometry());
    clip->setAttribute(Qt::WA_TransparentForMouseEvents);
    marqueeLabel_ =
        makeLabel(clip, text, fieldFont(), UiRole::secondaryText, Qt::AlignLeft | Qt::AlignVCenter);
    marqueeLabel_->adjustSize();
    marqueeLabel_->move(0, (clip->height() - marqueeLabel_->height()) / 2);
    clip->show();
    // A screen reader reads a short prompt from the field's placeholder; a scrolling one is told
    // to it as the field's description while it is on show.
    searchField_->setAccessibleDescription(text);
    marqueeOffset_ = 0;
    marqueeTimer_.start();
}

void CommandPaletteView::marqueeTick() {
    if (!marqueeLabel_) return;
    const qreal fieldW = searchField_->width();
    marqueeOffset_ += kMarqueeStep;
    // Once the text has run past its end plus two 40-pixel margins, it restarts 30% of the field
    // to the right. For a field 240 wide and text 400 wide, the reset comes after 240 pixels, or
    // 400 ticks, and the text restarts 72 pixels in.
    if (marqueeOffset_ > (marqueeTextWidth_ + 40 - fieldW) + 40) marqueeOffset_ = -0.3 * fieldW;
    marqueeLabel_->move(geometry::roundToPixel(-marqueeOffset_), marqueeLabel_->y());
}

void CommandPaletteView::stopMarquee() {
    marqueeTimer_.stop();
    if (marqueeLabel_) {
        // Deleting the clip widget deletes the label with it.
        delete marqueeLabel_->parentWidget();
        searchField_->setAccessibleDescription(QString());
    }
    marqueeLabel_ = nullptr;
    marqueeFullText_.clear();
}

// The marquee is stopped on every call, but the fade starts only once, as the flag marks.
void CommandPaletteView::dismiss() {
    stopMarquee();
    if (dismissing_) return;
    dismissing_ = true;
    if (badgeContainer_) chrome::fadeWidget(badgeContainer_, 0, kFadeOutMs, chrome::linearCurve());
    if (nameLabel_) chrome::fadeWidget(nameLabel_, 0, kFadeOutMs, chrome::linearCurve());
    QPointer<CommandPaletteView> self(this);
    // The guard covers a view deleted during the fade. onClosed is moved out before deleteLater
    // and called last, after the view has hidden its widgets.
    chrome::fadeWidget(this, 0, kFadeOutMs, chrome::linearCurve(), [self] {
        if (!self) return;
        if (self->badgeContainer_) self->badgeContainer_->hide();
        if (self->nameLabel_) self->nameLabel_->hide();
        self->hide();
        std::function<void()> closed = std::move(self->onClosed);
        self->deleteLater();
        if (closed) closed();
    });
}
