#include "chrome/AlertSheetView.h"

#include "chrome/AnswerKeys.h"
#include "chrome/ChromeAnimation.h"
#include "chrome/ChromeStyle.h"
#include "chrome/HoverClick.h"
#include "chrome/ModalKeys.h"
#include "chrome/SymbolImage.h"
#include "localisation/LanguageNotifier.h"
#include "platform/Geometry.h"
#include "platform/PlainText.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// Panel geometry, measured from the panel's bottom-left corner.
constexpr QRectF kIconRect(145, 116, 20, 20);
constexpr QRectF kTitleRect(16, 78, 278, 17);
constexpr QRectF kMessageRect(16, 54, 278, 18);
constexpr QRectF kSeparatorRect(0, 46, 310, 1);
constexpr qreal kButtonMargin = 16;
constexpr qreal kButtonGap = 8;
constexpr qreal kButtonY = 9;
constexpr qreal kButtonHeight = 28;

// The message's room between its first line and the separator; a longer one makes the card taller.
constexpr qreal kMessageRoom = 23;

QFont messageFont() {
    return chrome::systemFont(11);
}

// The message as drawn: wrapped in the card's width, its control characters shown as escapes.
QString shownMessage(const QString& message) {
    return plaintext::visibleEscapes(message, plaintext::Lines::kept);
}

// The answers share the row between the margins: three are 87.33 wide, two 135, one 278.
qreal buttonWidth(int count) {
    return (AlertSheetView::panelW - 2 * kButtonMargin - (count - 1) * kButtonGap) / count;
}

// One of the alert's flat answers; the accent one is the default, filled with the accent.
class AlertButton : public QWidget {
public:
    AlertButton(const QString& label, bool accent, QWidget* parent)
        : QWidget(parent), label_(label), accent_(accent),
          font_(chrome::systemFont(11, accent ? QFont::DemiBold : QFont::Normal)) {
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
        const QRectF labelBox(0, (height() - 14) / 2.0, width(), 14);
        p.drawText(labelBox, Qt::AlignCenter, label_);
    }

private:
    void setBg(const theme::Ink& c) {
        bg_ = c;
        update();
    }

    QString label_;
    bool accent_;
    QFont font_;
    theme::Ink normalBg_, hoverBg_, pressBg_, bg_;
};

// The panel: drawn card with its shadow, icon, title, message and separator.
class AlertPanel : public QWidget {
public:
    AlertPanel(const QString& title, const QString& message, bool warningSign, QWidget* parent)
        : QWidget(parent), title_(title), message_(message), warningSign_(warningSign) {
        setCursor(Qt::ArrowCursor);
        theme::declareSurface(this, UiRole::sheet);
        theme::declareInk(this, UiRole::text);
        theme::declareInk(this, UiRole::secondaryText);
        if (warningSign_) theme::declareInk(this, UiRole::orange, theme::Need::graphic);
    }

    void setTexts(const QString& title, const QString& message) {
        title_ = title;
        message_ = message;
        update();
    }
    // The height the card grew by for a long message: the title and the sign move up by it.
    void setExtraHeight(int extra) {
        extra_ = extra;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal h = height();
        const QRectF card(0, 0, width(), h);
        QPainterPath shape;
        shape.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.fillPath(shape, theme::color(UiRole::sheet));
        p.strokePath(shape, QPen(theme::color(UiRole::separator), 1));

        if (warningSign_) {
            const QPixmap icon =
                SymbolImage::render(QStringLiteral("exclamationmark.triangle.fill"), 20,
                                    theme::color(UiRole::orange), p.device()->devicePixelRatioF());
            if (!icon.isNull())
                p.drawPixmap(geometry::flipped(kIconRect.translated(0, extra_), h), icon, QRectF(icon.rect()));
        }

        p.setPen(theme::color(UiRole::text));
        p.setFont(chrome::systemFont(13, QFont::DemiBold));
        // Messages name files and running programs: their control characters show as escapes.
        p.drawText(geometry::flipped(kTitleRect.translated(0, extra_), h), Qt::AlignCenter | Qt::TextSingleLine,
                   plaintext::visibleEscapes(title_));
        p.setPen(theme::color(UiRole::secondaryText));
        p.setFont(messageFont());
        // The message may wrap; it grows downwards from its line when it does, and the card grows
        // with it (`extra_`).
        QRectF messageBox = geometry::flipped(kMessageRect.adjusted(0, 0, 0, extra_), h);
        messageBox.setBottom(geometry::flipped(kSeparatorRect, h).top() - 2);
        p.drawText(messageBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, shownMessage(message_));
        p.fillRect(geometry::flipped(kSeparatorRect, h), theme::color(UiRole::separator));
    }

private:
    QString title_;
    QString message_;
    bool warningSign_;
    int extra_ = 0;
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

} // namespace

QRect AlertSheetView::panelFrame(const QSize& hostSize, int extraHeight) {
    // Centred and rounded measured from the bottom, then turned top-down.
    const int height = panelH + extraHeight;
    const int x = geometry::roundToPixel((hostSize.width() - panelW) / 2.0);
    const int yUp = geometry::roundToPixel((hostSize.height() - height) / 2.0);
    return QRect(x, hostSize.height() - yUp - height, panelW, height);
}

AlertSheetView::AlertSheetView(QWidget* host, Question question, const LocText& title, const LocText& message,
                               QList<Answer> answers, Icon icon)
    : QWidget(host), host_(host), question_(question), title_(title), message_(message), icon_(icon),
      answers_(std::move(answers)) {
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_NoMousePropagation);
    theme::declareSurface(this, UiRole::scrim);
    panel_ = new AlertPanel(title(), message(), icon == Icon::warning, this);
    panel_->resize(panelW, panelH);

    QPointer<AlertSheetView> self(this);
    const int count = static_cast<int>(answers_.size());
    const qreal width = buttonWidth(std::max(count, 1));
    for (int i = 0; i < count; ++i) {
        auto* button = new AlertButton(answers_[i].label(), answers_[i].accent, panel_);
        const qreal x = kButtonMargin + i * (width + kButtonGap);
        button->setGeometry(geometry::flippedPixels(QRectF(x, kButtonY, width, kButtonHeight), panelH));
        button->onClick = [self, i] {
            if (self) self->choose(i);
        };
        buttons_ << button;
    }
    host->installEventFilter(this);
    fitMessage();
    connect(&LanguageNotifier::shared(), &LanguageNotifier::appLanguageChanged, this,
            &AlertSheetView::relabel);
}

void AlertSheetView::fitMessage() {
    const QRectF needed = QFontMetricsF(messageFont())
                              .boundingRect(QRectF(0, 0, kMessageRect.width(), 1e6),
                                            Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                                            shownMessage(message()));
    int extra = std::max(0, int(std::ceil(needed.height() - kMessageRoom)));
    // Never taller than the host: a message longer than that is cut at the card's end.
    if (host_) extra = std::min(extra, std::max(0, host_->height() - panelH - 16));
    extraHeight_ = extra;
    static_cast<AlertPanel*>(panel_)->setExtraHeight(extra);
    const int height = panelH + extra;
    panel_->resize(panelW, height);
    const qreal width = buttonWidth(std::max(int(buttons_.size()), 1));
    for (int i = 0; i < buttons_.size(); ++i) {
        const qreal x = kButtonMargin + i * (width + kButtonGap);
        buttons_[i]->setGeometry(geometry::flippedPixels(QRectF(x, kButtonY, width, kButtonHeight), height));
    }
    followHost();
}

void AlertSheetView::relabel() {
    static_cast<AlertPanel*>(panel_)->setTexts(title(), message());
    fitMessage();
    for (int i = 0; i < buttons_.size() && i < answers_.size(); ++i)
        static_cast<AlertButton*>(buttons_[i])->setLabel(answers_[i].label());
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
    chrome::setWidgetAlpha(this, 0.0);
    QWidget::show();
    raise();
    keys_ = std::make_unique<ModalKeys>(this);
    const QPointer<AlertSheetView> self(this);
    const int defaultAnswer = answerIndex(&Answer::isDefault);
    const int cancelAnswer = answerIndex(&Answer::isCancel);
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

void AlertSheetView::bringForward() {
    if (dismissing_) return;
    raise();
    setFocus(Qt::OtherFocusReason);
}

int AlertSheetView::answerIndex(bool Answer::*role) const {
    for (int i = 0; i < answers_.size(); ++i)
        if (answers_[i].*role) return i;
    return -1;
}

void AlertSheetView::followHost() {
    if (!host_) return;
    setGeometry(host_->rect());
    panel_->setGeometry(panelFrame(host_->size(), extraHeight_));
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
    // Answered: the keys typed from now on wait until the answer's work is done, then go to the
    // view the question covered if it is still in front (never to a document being saved or
    // closed, nor to a tab that comes forward in its place).
    auto holding = std::make_shared<answerkeys::Share>(
        keys_ ? answerkeys::hold(keys_->window(), keys_->focusBefore()) : answerkeys::Share());
    if (keys_) keys_->release();
    std::function<void()> chosen = actionFor(index);
    QPointer<AlertSheetView> self(this);
    chrome::fadeWidget(this, 0.0, kFadeOutMs, chrome::linearCurve(), [self, chosen, holding] {
        // The hold lasts while the answer runs and while any work it started keeps a share.
        answerkeys::Share hold = std::exchange(*holding, {});
        if (!self || self->withdrawn_) return;
        // Gone from the host first, so that the answer may put up another alert there.
        self->leaveHost();
        {
            const answerkeys::Running running(hold);
            if (chosen) chosen();
        }
        answerkeys::finish(hold);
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
