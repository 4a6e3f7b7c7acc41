#include "chrome/AlertSheetView.h"

#include "chrome/AnswerKeys.h"
#include "chrome/ChromeAnimation.h"
#include "chrome/ChromeStyle.h"
#include "chrome/HoverClick.h"
#include "chrome/KeyStops.h"
#include "chrome/MessageLayer.h"
#include "chrome/ModalKeys.h"
#include "chrome/SymbolImage.h"
#include "chrome/WrappedText.h"
#include "localisation/LanguageNotifier.h"
#include "platform/Geometry.h"
#include "platform/PlainText.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace {

// Panel geometry, measured from the panel's bottom-left corner, for a message of one or two lines.
constexpr QRectF kIconRect(145, 116, 20, 20);
constexpr qreal kButtonMargin = 16;
constexpr qreal kButtonGap = 8;
constexpr qreal kButtonHeight = 28;

// The same laid out from the top, as the card grows downwards with its texts: the title's first line
// at 57 (under the sign), the message 6 below the title, with room for two lines before the
// separator, then the row of answers between 9-pixel gaps. A short question makes the 310 x 152
// card; a longer one a taller card, as tall as the host allows; beyond that the title and the
// message scroll.
constexpr int kTitleTop = 57;
constexpr int kTitleTopWithoutSign = 14; // where the host is too low for the sign's room
// There the sign stands at the title's left, this size and this far from the texts.
constexpr int kSideSign = 16;
constexpr int kSideSignGap = 6;
constexpr int kTitleLine = 17;
constexpr int kTitleToMessage = 6;
constexpr int kMessageRoom = 23;
constexpr int kMessageToSeparator = 2;
constexpr int kSeparatorToButtons = 10; // the separator's pixel and the 9 under it
constexpr int kButtonsToBottom = 9;
// The card keeps this far from the host's edges where it can.
constexpr int kHostMargin = 4;
// A label takes this much room beside it inside its button.
constexpr int kLabelPadding = 12;

QFont titleFont() {
    return chrome::systemFont(13, QFont::DemiBold);
}
QFont messageFont() {
    return chrome::systemFont(11);
}
QFont labelFont(bool accent) {
    return chrome::systemFont(11, accent ? QFont::DemiBold : QFont::Normal);
}

// The answers share the row between the margins: three are 87.33 wide, two 135, one 278.
// The answers' widths in a row `room` wide: equal where every answer's longest word (`words`) fits
// in an equal share; else each answer whose word does not fit takes its word's width and the
// others share what is left equally, so that no label breaks inside a word while the row allows.
QList<qreal> answerWidths(qreal room, const QList<qreal>& words) {
    const int count = static_cast<int>(words.size());
    // Too narrow for the words side by side: equal shares, and the labels wrap where they must.
    if (std::accumulate(words.begin(), words.end(), qreal(0)) > room)
        return QList<qreal>(count, room / count);
    QList<bool> fixed(count, false);
    // What an answer that shares the row gets, once the fixed ones have taken their words' widths;
    // none when every answer is fixed.
    const auto share = [&]() -> std::optional<qreal> {
        qreal left = room;
        int shared = 0;
        for (int i = 0; i < count; ++i) {
            if (fixed[i])
                left -= words[i];
            else
                ++shared;
        }
        if (shared == 0) return std::nullopt;
        return left / shared;
    };
    for (bool changed = true; changed;) {
        changed = false;
        const std::optional<qreal> each = share();
        if (!each) break;
        for (int i = 0; i < count; ++i)
            if (!fixed[i] && words[i] > *each) fixed[i] = changed = true;
    }
    const qreal each = share().value_or(0);
    QList<qreal> widths;
    for (int i = 0; i < count; ++i) widths << (fixed[i] ? words[i] : each);
    return widths;
}

// One of the alert's flat answers; the accent one is the default, filled with the accent.
class AlertButton : public QWidget {
public:
    AlertButton(const QString& label, bool accent, QWidget* parent)
        : QWidget(parent), label_(label), accent_(accent), font_(labelFont(accent)) {
        // Tab reaches every answer; Space, and Return on the answer the keys went to, press it, as
        // a screen reader's press does. Marked first: its name below already tells assistive
        // technology what it is.
        keystops::markButton(this, [this] {
            if (onClick) onClick();
        });
        if (accent) {
            normalBg_ = UiRole::accentFill;
            hoverBg_ = UiRole::accentFillHover;
            pressBg_ = UiRole::accentFillHover;
        } else {
            normalBg_ = UiRole::control;
            hoverBg_ = UiRole::controlHover;
            pressBg_ = UiRole::controlPressed;
        }
        bg_ = normalBg_;
        setCursor(Qt::ArrowCursor);
        setAccessibleName(label);
        const theme::Ink ink = accent ? UiRole::onAccent : UiRole::text;
        theme::declareInk(this, ink, theme::Need::text, normalBg_);
        theme::declareInk(this, ink, theme::Need::text, hoverBg_);
        // A plain answer on a light sheet is told from the sheet by its outline.
        if (!accent) theme::declareInk(this, UiRole::outline, theme::Need::graphic);
        auto* clicks = new HoverClick(this);
        clicks->onHover = [this](bool hovered) { setBg(hovered ? hoverBg_ : normalBg_); };
        clicks->onPress = [this] { setBg(pressBg_); };
        clicks->onRelease = [this](bool) { setBg(hoverBg_); };
        clicks->onClick = [this] {
            if (onClick) onClick();
        };
    }

    std::function<void()> onClick;
    QColor background() const { return bg_.color(); }
    void setLabel(const QString& label) {
        label_ = label;
        setAccessibleName(label);
        update();
    }
    // The width the label asks for on one line, its padding included.
    int naturalWidth() const {
        return static_cast<int>(std::ceil(QFontMetricsF(font_).horizontalAdvance(shownLabel()))) +
               kLabelPadding;
    }
    // The width the label's longest word asks for, its padding included: a label breaks between its
    // words only, never inside one.
    int widestWordWidth() const {
        const QFontMetricsF metrics(font_);
        qreal widest = 0;
        for (const QString& word :
             shownLabel().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            widest = std::max(widest, metrics.horizontalAdvance(word));
        return static_cast<int>(std::ceil(widest)) + kLabelPadding;
    }
    // The button's height at `width`: one line's, or as many lines as a label too long for it needs.
    int heightFor(int width) const {
        const int lines = labelBox(width, 1000).height();
        const int oneLine = labelBox(1 << 20, 1000).height();
        return std::max<int>(kButtonHeight, static_cast<int>(kButtonHeight) + lines - oneLine);
    }
    // The lines the label is drawn in at the button's width, as the painter's text layout breaks
    // them.
    QStringList lines() const {
        const QString label = shownLabel();
        QTextLayout layout(label, font_);
        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        QStringList out;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1, width() - kLabelPadding));
            out << label.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        return out;
    }
    // Whether the whole label lies inside the button.
    bool labelIsWhole() const {
        const QRect needed = labelBox(width(), 1000);
        return needed.width() <= width() - kLabelPadding + 1 && needed.height() <= height();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(path, bg_.color());
        if (accent_) {
            // A soft top light, as on a raised default button.
            QLinearGradient sheen(0, 0, 0, height());
            sheen.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.14f));
            sheen.setColorAt(0.6, QColor::fromRgbF(1, 1, 1, 0));
            p.fillPath(path, sheen);
        } else {
            p.strokePath(path, QPen(theme::color(UiRole::outline), 1));
        }
        p.setFont(font_);
        p.setPen(theme::color(accent_ ? UiRole::onAccent : UiRole::text));
        p.drawText(QRectF(kLabelPadding / 2.0, 0, width() - kLabelPadding, height()), kLabelFlags,
                   shownLabel());
    }

private:
    // A label longer than its button wraps between its words ("Install and" / "Restart"); the card
    // is made wide enough for its longest word.
    static constexpr int kLabelFlags = Qt::AlignCenter | Qt::TextWordWrap;
    QString shownLabel() const { return plaintext::visibleEscapes(label_); }
    QRect labelBox(int width, int height) const {
        return QFontMetrics(font_).boundingRect(QRect(0, 0, std::max(1, width - kLabelPadding), height),
                                                kLabelFlags, shownLabel());
    }

    void setBg(const theme::Ink& c) {
        bg_ = c;
        update();
    }

    QString label_;
    bool accent_;
    QFont font_;
    theme::Ink normalBg_, hoverBg_, pressBg_, bg_;
};

// The panel: the drawn card with its sign and the separator above the answers; the title, the
// message and the answers are its children.
class AlertPanel : public QWidget {
public:
    AlertPanel(bool warningSign, QWidget* parent) : QWidget(parent), warningSign_(warningSign) {
        setCursor(Qt::ArrowCursor);
        theme::declareSurface(this, UiRole::sheet);
        if (warningSign_) theme::declareInk(this, UiRole::orange, theme::Need::graphic);
    }

    // Where the separator lies, and where the sign is drawn (none: no sign).
    void setLayout(int separatorY, const QRectF& sign) {
        separatorY_ = separatorY;
        sign_ = sign;
        update();
    }
    QRectF sign() const { return sign_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF card(0, 0, width(), height());
        QPainterPath shape;
        shape.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.fillPath(shape, theme::color(UiRole::sheet));
        p.strokePath(shape, QPen(theme::color(UiRole::separator), 1));

        if (warningSign_ && !sign_.isEmpty()) {
            const QPixmap icon =
                SymbolImage::render(QStringLiteral("exclamationmark.triangle.fill"), int(sign_.height()),
                                    theme::color(UiRole::orange), p.device()->devicePixelRatioF());
            if (!icon.isNull()) p.drawPixmap(sign_, icon, QRectF(icon.rect()));
        }
        p.fillRect(QRectF(0, separatorY_, width(), 1), theme::color(UiRole::separator));
    }

private:
    bool warningSign_;
    QRectF sign_;
    int separatorY_ = 0;
};

// The panel's drop shadow, painted by the dimming layer under the panel: the theme's shadow, 22
// pixels of blur, 8 pixels down.
void paintShadow(QPainter& p, const QRectF& panel) {
    p.save();
    p.setPen(Qt::NoPen);
    constexpr int kSteps = 11;
    constexpr qreal kRadius = 22;
    const QRectF base = panel.translated(0, 8);
    for (int i = kSteps; i >= 1; --i) {
        const qreal spread = kRadius * i / kSteps;
        const qreal alpha = 1.0 / kSteps * 0.55;
        QPainterPath path;
        path.addRoundedRect(base.adjusted(-spread, -spread, spread, spread), 10 + spread, 10 + spread);
        p.fillPath(path, theme::color(UiRole::shadow, alpha));
    }
    p.restore();
}

// Where a question over `host` goes: over its whole window, in the window's message layer. A window
// without one (its owner made none) gets it over the widget its caller named.
QWidget* sheetHost(QWidget* host) {
    if (!host) return host;
    if (MessageLayer* layer = MessageLayer::find(host)) return layer->host();
    return MessageLayer::install(host).host();
}

} // namespace

QRect AlertSheetView::panelFrame(const QSize& hostSize) {
    return panelFrame(hostSize, QSize(panelW, panelH));
}

QRect AlertSheetView::panelFrame(const QSize& hostSize, const QSize& panelSize) {
    // Centred and rounded measured from the bottom, then turned top-down.
    const int x = geometry::roundToPixel((hostSize.width() - panelSize.width()) / 2.0);
    const int yUp = geometry::roundToPixel((hostSize.height() - panelSize.height()) / 2.0);
    return QRect(x, hostSize.height() - yUp - panelSize.height(), panelSize.width(), panelSize.height());
}

AlertSheetView::AlertSheetView(QWidget* host, Question question, const LocText& title, const LocText& message,
                               QList<Answer> answers, Icon icon)
    : QWidget(sheetHost(host)), host_(parentWidget()), question_(question), title_(title), message_(message),
      icon_(icon), answers_(std::move(answers)) {
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_NoMousePropagation);
    theme::declareSurface(this, UiRole::scrim);
    panel_ = new AlertPanel(icon == Icon::warning, this);
    panel_->resize(panelW, panelH);
    // The title and the message scroll together where the host is too low for all of them; the
    // answers stay in view under them.
    bodyScroll_ = chrome::makeTextScroller(panel_);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    body->setAttribute(Qt::WA_TranslucentBackground);
    // A title is one line of words, wrapped only for its width: a line break it carries from outside
    // shows as an escape.
    titleText_ = new chrome::WrappedText(titleFont(), UiRole::text, Qt::AlignHCenter | Qt::AlignTop,
                                         plaintext::Lines::escaped, body);
    messageText_ = new chrome::WrappedText(messageFont(), UiRole::secondaryText,
                                           Qt::AlignHCenter | Qt::AlignTop, plaintext::Lines::kept, body);
    bodyScroll_->setWidget(body);

    QPointer<AlertSheetView> self(this);
    for (int i = 0; i < answers_.size(); ++i) {
        auto* button = new AlertButton(answers_[i].label(), answers_[i].accent, panel_);
        button->onClick = [self, i] {
            if (self) self->choose(i);
        };
        buttons_ << button;
    }
    host_->installEventFilter(this);
    relabel();
    connect(&LanguageNotifier::shared(), &LanguageNotifier::appLanguageChanged, this,
            &AlertSheetView::relabel);
}

void AlertSheetView::relabel() {
    titleText_->setText(title());
    messageText_->setText(message());
    for (int i = 0; i < buttons_.size() && i < answers_.size(); ++i)
        static_cast<AlertButton*>(buttons_[i])->setLabel(answers_[i].label());
    followHost();
}

AlertSheetView::~AlertSheetView() {
    if (keys_) keys_->release();
}

AlertSheetView* AlertSheetView::show(QWidget* host, Question question, const LocText& title,
                                     const LocText& message, QList<Answer> answers, Icon icon) {
    if (!host || answers.isEmpty()) return nullptr;
    auto* alert = new AlertSheetView(host, question, title, message, std::move(answers), icon);
    alert->present();
    return alert;
}

void AlertSheetView::present() {
    // Through the window's one door for questions: behind a question already up, this one waits.
    const QPointer<AlertSheetView> self(this);
    MessageLayer* layer = MessageLayer::of(this);
    if (!layer) return presentNow();
    layer->ask(this, [self] {
        if (self && !self->withdrawn_ && !self->dismissing_) self->presentNow();
    });
}

bool AlertSheetView::isWaiting() const {
    const MessageLayer* layer = MessageLayer::find(const_cast<AlertSheetView*>(this));
    return layer && layer->isWaiting(this);
}

void AlertSheetView::presentNow() {
    chrome::setWidgetAlpha(this, 0.0);
    QWidget::show();
    raise();
    if (MessageLayer* layer = MessageLayer::of(this)) layer->addSheet(this);
    const QPointer<AlertSheetView> self(this);
    const int defaultAnswer = answerIndex(&Answer::isDefault);
    const int cancelAnswer = answerIndex(&Answer::isCancel);
    // A screen reader hears the question as it comes: a warning is an alert, named by its title and
    // told by its message as the card shows them, and the focus is on the answer Return gives.
    const ModalAnnouncement announcement{.role = icon_ == Icon::warning ? ModalAnnouncement::Role::alert
                                                                        : ModalAnnouncement::Role::dialog,
                                         .title = [this] { return titleText_->text(); },
                                         .message = [this] { return messageText_->text(); }};
    keys_ = std::make_unique<ModalKeys>(this, announcement, buttons_.value(defaultAnswer));
    if (unasked_) keys_->answerOnlyOnceSeen();
    if (defaultAnswer >= 0)
        keys_->onReturn = [self, defaultAnswer] {
            if (self) self->choose(defaultAnswer);
        };
    if (cancelAnswer >= 0)
        keys_->onEscape = [self, cancelAnswer] {
            if (self) self->choose(cancelAnswer);
        };
    chrome::fadeWidget(this, 1.0, kFadeInMs, chrome::easeOutCurve());
}

void AlertSheetView::comesUnasked() {
    unasked_ = true;
    if (keys_) keys_->answerOnlyOnceSeen();
}

void AlertSheetView::bringForward() {
    if (dismissing_ || isWaiting()) return;
    raise();
    // The keyboard goes back where it was in the question: the default answer, or the one the keys
    // moved to.
    QWidget* last = focusWidget();
    (last && isAncestorOf(last) ? last : this)->setFocus(Qt::OtherFocusReason);
}

int AlertSheetView::answerIndex(bool Answer::*role) const {
    for (int i = 0; i < answers_.size(); ++i)
        if (answers_[i].*role) return i;
    return -1;
}

void AlertSheetView::followHost() {
    if (!host_) return;
    setGeometry(host_->rect());
    layoutPanel(host_->size());
}

void AlertSheetView::layoutPanel(const QSize& hostSize) {
    // Wide enough for every answer on one line where the host allows; labels longer than that
    // wrap inside their buttons.
    const int count = std::max(1, static_cast<int>(buttons_.size()));
    int widest = 0;
    QList<qreal> words; // each answer's longest word, its padding included
    for (QWidget* b : buttons_) {
        widest = std::max(widest, static_cast<AlertButton*>(b)->naturalWidth());
        words << static_cast<AlertButton*>(b)->widestWordWidth();
    }
    const qreal gaps = 2 * kButtonMargin + (count - 1) * kButtonGap;
    int width = std::max<int>(
        panelW, std::min(static_cast<int>(gaps + count * widest), hostSize.width() - 2 * kHostMargin));
    // Each answer's longest word whole, even where that takes the host's margins too.
    const qreal allWords = std::accumulate(words.begin(), words.end(), qreal(0));
    width = std::max(width, std::min(static_cast<int>(std::ceil(gaps + allWords)), hostSize.width()));
    const int inner = width - 2 * static_cast<int>(kButtonMargin);
    const QList<qreal> buttonW = answerWidths(width - gaps, words);
    int rowH = static_cast<int>(kButtonHeight);
    for (int i = 0; i < buttons_.size(); ++i)
        rowH =
            std::max(rowH, static_cast<AlertButton*>(buttons_[i])->heightFor(static_cast<int>(buttonW[i])));

    // The body: the title, and the message 6 under it with room for two lines at the least.
    // The title's first line has its 17-pixel slot whatever its face's line height; each further
    // line takes its full height.
    const int titleFirstLine = titleText_->heightForWidth(1 << 20);
    const auto bodyHeight = [this, titleFirstLine](int width, int* titleH) {
        *titleH = titleText_->heightForWidth(width);
        const int titleSlot = kTitleLine + std::max(0, *titleH - titleFirstLine);
        return titleSlot + kTitleToMessage + std::max(kMessageRoom, messageText_->heightForWidth(width));
    };
    int bodyW = inner;
    int titleH = 0;
    int bodyH = bodyHeight(bodyW, &titleH);
    const int below = kMessageToSeparator + kSeparatorToButtons + rowH + kButtonsToBottom;
    // As tall as the whole text needs; in a low host the sign gives up its room first, then the
    // body scrolls in what is left (a line of the title at the least).
    const int room = hostSize.height() - 2 * kHostMargin;
    int top = kTitleTop;
    int box = bodyH;
    // The room the sign takes beside the body, on either side so that the texts stay in the middle.
    int inset = 0;
    if (top + box + below > room) {
        top = kTitleTopWithoutSign;
        // The sign stands at the title's left instead, smaller: a warning shows it at every size.
        if (icon_ == Icon::warning) {
            inset = kSideSign + kSideSignGap;
            bodyW = inner - 2 * inset;
            bodyH = bodyHeight(bodyW, &titleH);
            box = bodyH;
        }
    }
    if (top + box + below > room) {
        box = std::max(kTitleLine, room - top - below);
        // Scrolling: the bar takes its width from the texts, which may then need more lines.
        bodyW = inner - 2 * inset - bodyScroll_->verticalScrollBar()->sizeHint().width();
        bodyH = bodyHeight(bodyW, &titleH);
    }
    const int height = top + box + below;

    panel_->setGeometry(panelFrame(hostSize, QSize(width, height)));
    const int left = static_cast<int>(kButtonMargin);
    bodyScroll_->setGeometry(left + inset, top, inner - 2 * inset, box);
    bodyScroll_->widget()->resize(bodyW, bodyH);
    titleText_->setGeometry(0, 0, bodyW, titleH);
    const int messageTop = bodyH - std::max(kMessageRoom, messageText_->heightForWidth(bodyW));
    messageText_->setGeometry(0, messageTop, bodyW, bodyH - messageTop);
    const int separatorY = top + box + kMessageToSeparator;
    QRectF sign;
    if (icon_ == Icon::warning)
        sign = top == kTitleTop ? geometry::flipped(kIconRect, panelH).translated((width - panelW) / 2.0, 0)
                                : QRectF(left, top + (kTitleLine - kSideSign) / 2.0, kSideSign, kSideSign);
    static_cast<AlertPanel*>(panel_)->setLayout(separatorY, sign);
    const int rowTop = separatorY + kSeparatorToButtons;
    qreal x = kButtonMargin;
    for (int i = 0; i < buttons_.size(); ++i) {
        // Whole pixels as the row was drawn from the bottom: 87.33 wide buttons at 16, 111 and 207.
        const QRect r = geometry::flippedPixels(QRectF(x, kButtonsToBottom, buttonW[i], rowH), height);
        buttons_[i]->setGeometry(r.x(), rowTop, r.width(), rowH);
        x += buttonW[i] + kButtonGap;
    }
}

QStringList AlertSheetView::answerLines(int index) const {
    if (index < 0 || index >= buttons_.size()) return {};
    return static_cast<const AlertButton*>(buttons_[index])->lines();
}

QRect AlertSheetView::signRect() const {
    return static_cast<AlertPanel*>(panel_)->sign().toAlignedRect();
}

bool AlertSheetView::isWhole() const {
    if (!titleText_->isWhole() || !messageText_->isWhole()) return false;
    for (QWidget* b : buttons_)
        if (!static_cast<AlertButton*>(b)->labelIsWhole()) return false;
    return true;
}

bool AlertSheetView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_) {
        if (event->type() == QEvent::Resize) followHost();
        // Views added to the host later still lie below the alert.
        if (event->type() == QEvent::ChildAdded && !dismissing_) raise();
    }
    return QWidget::eventFilter(watched, event);
}

void AlertSheetView::choose(int index) {
    if (dismissing_ || withdrawn_ || index < 0 || index >= answers_.size()) return;
    dismissing_ = true;
    chosen_ = index;
    // Answered: the keys typed from now on wait until the answer's work is done, then go to the
    // view the question covered if it is still in front (never to a document being saved or
    // closed, nor to a tab that comes forward in its place).
    MessageLayer* layer = MessageLayer::of(this);
    const QPointer<MessageLayer> keysOwner(layer);
    auto holding = std::make_shared<AnswerKeys::Share>(
        keys_ && layer ? layer->answerKeys().hold(keys_->window(), keys_->focusBefore())
                       : AnswerKeys::Share());
    if (keys_) keys_->release();
    std::function<void()> chosen = actionFor(index);
    QPointer<AlertSheetView> self(this);
    chrome::fadeWidget(this, 0.0, kFadeOutMs, chrome::linearCurve(), [self, chosen, holding, keysOwner] {
        // The hold lasts while the answer runs and while any work it started keeps a share.
        AnswerKeys::Share hold = std::exchange(*holding, {});
        if (!self || self->withdrawn_) return;
        // Gone from the host first, so that the answer may put up another alert there.
        self->leaveHost();
        if (!keysOwner) {
            if (chosen) chosen();
            return;
        }
        {
            const AnswerKeys::Running running(keysOwner->answerKeys(), hold);
            if (chosen) chosen();
        }
        AnswerKeys::finish(hold);
    });
}

void AlertSheetView::withdraw() {
    if (withdrawn_) return;
    withdrawn_ = true;
    for (QVariantAnimation* fade : findChildren<QVariantAnimation*>(Qt::FindDirectChildrenOnly)) fade->stop();
    leaveHost();
}

std::function<void()> AlertSheetView::actionFor(int index) const {
    return answers_.value(index).onChoose;
}

void AlertSheetView::leaveHost() {
    // The keyboard goes back to the view that had it before the question.
    if (keys_) keys_->release();
    if (host_) host_->removeEventFilter(this);
    hide();
    setParent(nullptr);
    deleteLater();
}

void AlertSheetView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), theme::color(UiRole::scrim));
    paintShadow(p, QRectF(panel_->geometry()));
}

// The dimmed area swallows every press and wheel turn, so nothing behind it reacts.
void AlertSheetView::mousePressEvent(QMouseEvent* event) {
    event->accept();
}
void AlertSheetView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}
void AlertSheetView::wheelEvent(QWheelEvent* event) {
    event->accept();
}
