#include "dictation/DictationOverlay.h"

#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/Defaults.h"
#include "platform/Geometry.h"
#include "platform/PlainText.h"
#include "settings/SettingsKeys.h"
#include "theme/ContrastLedger.h"
#include "theme/WidgetInks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace {

// The panel's rounded body, a sheet of the theme: it stands over any desktop.
class OverlayPanel final : public QWidget {
public:
    OverlayPanel()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
        keepRelabelled(this, [this] { setWindowTitle(qs(Loc::dictationTitle())); });
        theme::declareSurface(this, UiRole::sheet);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(path, theme::color(UiRole::sheet));
        p.strokePath(path, QPen(theme::color(UiRole::separator), 1));
    }
};

} // namespace

DictationOverlay::DictationOverlay(Defaults& defaults) : defaults_(defaults) {}

DictationOverlay::~DictationOverlay() {
    delete panel_.data();
}

void DictationOverlay::build() {
    panel_ = new OverlayPanel;
    panel_->resize(kWidth, kHeight);
    label_ = new QLabel(panel_);
    plaintext::makePlain(label_);
    label_->setGeometry(12, 10, 296, 28);
    label_->setAlignment(Qt::AlignCenter);
    label_->setTextInteractionFlags(Qt::NoTextInteraction);
    label_->setAttribute(Qt::WA_TranslucentBackground);
    label_->setStyleSheet(QStringLiteral("background: transparent;"));
    theme::setTextInk(label_, UiRole::text);
    // Clicked without taking the keyboard: the panel never does.
    copyButton_ = new QPushButton(panel_);
    copyButton_->setFocusPolicy(Qt::NoFocus);
    copyButton_->hide();
    keepRelabelled(copyButton_, [button = copyButton_] { button->setText(qs(Loc::copy())); });
    QObject::connect(copyButton_, &QPushButton::clicked, panel_, [this] { copyHeld(); });
    dismissButton_ = new QPushButton(panel_);
    dismissButton_->setFocusPolicy(Qt::NoFocus);
    dismissButton_->hide();
    keepRelabelled(dismissButton_, [button = dismissButton_] { button->setText(qs(Loc::dictDismiss())); });
    QObject::connect(dismissButton_, &QPushButton::clicked, panel_, [this] { dismissHeld(); });
    // Under held words: what a session that runs meanwhile hears, on one line beside the buttons.
    liveLabel_ = new QLabel(panel_);
    plaintext::makePlain(liveLabel_);
    liveLabel_->setTextInteractionFlags(Qt::NoTextInteraction);
    liveLabel_->setAttribute(Qt::WA_TranslucentBackground);
    liveLabel_->setStyleSheet(QStringLiteral("background: transparent;"));
    liveLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    theme::setTextInk(liveLabel_, UiRole::secondaryText);
    liveLabel_->hide();
    // "Listening…" and "Transcribing…" follow a change of language while they show.
    QObject::connect(&LanguageNotifier::shared(), &LanguageNotifier::appLanguageChanged, label_, [this] {
        if ((text_.isEmpty() && !notice_) || !held_.isEmpty()) showText();
    });
}

QString DictationOverlay::liveLine() const {
    if (!live_) return QString();
    if (text_.isEmpty() && !notice_) return qs(listening_ ? Loc::dictListening() : Loc::dictTranscribing());
    return text_;
}

void DictationOverlay::showText() {
    copyButton_->setVisible(!held_.isEmpty());
    dismissButton_->setVisible(!held_.isEmpty());
    liveLabel_->setVisible(!held_.isEmpty() && live_);
    panel_->resize(kWidth, held_.isEmpty() ? kHeight : kHeldHeight);
    if (!held_.isEmpty()) {
        // Why nothing was typed (on as many lines as it takes), the words themselves on one line
        // below it, cut at its end, and below them the button that copies them.
        QFont font = label_->font();
        font.setPointSizeF(11);
        label_->setFont(font);
        label_->setWordWrap(true);
        label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        constexpr int kMargin = 8;
        constexpr int kTextWidth = kWidth - 24;
        constexpr int kButtonWidth = 72;
        constexpr int kButtonHeight = 28;
        constexpr int kButtonGap = 6;
        const QFontMetrics metrics(font);
        // Words held from more than one session share the line; cut at its start, the latest show.
        QString words = held_;
        words.replace(QLatin1Char('\n'), QStringLiteral(" \u2026 "));
        label_->setText(goneText(heldWhy_) + QLatin1Char('\n') +
                        metrics.elidedText(plaintext::visibleEscapes(words), Qt::ElideLeft, kTextWidth));
        label_->setToolTip(plaintext::toolTip(held_));
        const int textHeight = label_->heightForWidth(kTextWidth);
        const int height = std::max(kHeldHeight, kMargin + textHeight + 4 + kButtonHeight + kMargin);
        panel_->resize(kWidth, height);
        label_->setGeometry(12, kMargin, kTextWidth, textHeight);
        const int buttonsTop = height - kButtonHeight - kMargin;
        copyButton_->setGeometry(12 + kTextWidth - kButtonWidth, buttonsTop, kButtonWidth, kButtonHeight);
        dismissButton_->setGeometry(12 + kTextWidth - 2 * kButtonWidth - kButtonGap, buttonsTop, kButtonWidth,
                                    kButtonHeight);
        const int liveWidth = kTextWidth - 2 * kButtonWidth - 2 * kButtonGap;
        liveLabel_->setFont(font);
        liveLabel_->setGeometry(12, buttonsTop, liveWidth, kButtonHeight);
        liveLabel_->setText(
            metrics.elidedText(plaintext::visibleEscapes(liveLine()), Qt::ElideLeft, liveWidth));
        return;
    }
    label_->setAlignment(Qt::AlignCenter);
    const QString placeholder = qs(listening_ ? Loc::dictListening() : Loc::dictTranscribing());
    const QString shown = plaintext::visibleEscapes(text_.isEmpty() ? placeholder : text_);
    QFont font = label_->font();
    if (notice_) {
        // Why a session ended is read whole: two lines of a smaller size in the same panel, cut at
        // the end of the second.
        font.setPointSizeF(11);
        label_->setFont(font);
        label_->setGeometry(12, 4, 296, 40);
        label_->setWordWrap(true);
        label_->setText(label_->fontMetrics().elidedText(shown, Qt::ElideRight, 2 * label_->width() - 40));
        return;
    }
    font.setPointSizeF(13);
    label_->setFont(font);
    label_->setGeometry(12, 10, 296, 28);
    label_->setWordWrap(false);
    // One line, cut at its end to the label's width.
    label_->setText(label_->fontMetrics().elidedText(shown, Qt::ElideRight, label_->width()));
}

std::optional<QPoint> DictationOverlay::placement(const std::optional<QRect>& window,
                                                  const std::optional<QRect>& visible, QSize panel,
                                                  qreal desktopBottom) {
    const qreal w = panel.width();
    const qreal h = panel.height();
    // Measured upwards from the bottom of the desktop.
    std::optional<QRectF> visibleUp;
    if (visible) visibleUp = geometry::toBottomUp(QRectF(*visible), desktopBottom);
    qreal x = 0;
    qreal y = 0;
    if (window) {
        const QRectF frame = geometry::toBottomUp(QRectF(*window), desktopBottom);
        x = frame.center().x() - w / 2;
        y = frame.y() - h - kGapBelowWindow;
    } else {
        if (!visibleUp) return std::nullopt;
        x = visibleUp->center().x() - w / 2;
        y = visibleUp->y() + kAboveScreenBottomWithoutWindow;
    }
    y = std::max(y, (visibleUp ? visibleUp->y() : 0.0) + kMinAboveScreenBottom);
    return geometry::fromBottomUp(QRectF(x, y, w, h), desktopBottom).topLeft();
}

void DictationOverlay::show(const QString& text, QWidget* window) {
    const QVariant enabled = defaults_.object(settings::kDictationShowOverlay);
    if (enabled.typeId() == QMetaType::Bool && !enabled.toBool()) return;
    // Undelivered words stay above a new session's own until they are copied or let go.
    listening_ = true;
    live_ = true;
    present(text, false, window);
}

QString DictationOverlay::goneText(TargetGone why) {
    switch (why) {
    case TargetGone::tab:
        return qs(Loc::dictTargetGone());
    case TargetGone::pane:
        return qs(Loc::dictPaneGone());
    case TargetGone::shell:
        return qs(Loc::dictShellGone());
    case TargetGone::program:
        return qs(Loc::dictProgramGone());
    case TargetGone::document:
        return qs(Loc::dictDocumentGone());
    case TargetGone::loading:
        return qs(Loc::dictDocumentLoading());
    }
    return qs(Loc::dictTargetGone());
}

void DictationOverlay::showUndelivered(const QString& heard, TargetGone why, QWidget* window) {
    if (heard.isEmpty()) return;
    if (!panel_) build();
    // Words still held from before are kept: the new ones come after them.
    held_ = held_.isEmpty() ? heard : held_ + QLatin1Char('\n') + heard;
    heldWhy_ = why;
    text_.clear();
    notice_ = false;
    live_ = false;
    ++shown_;
    showText();
    place(window);
}

void DictationOverlay::dismissHeld() {
    if (held_.isEmpty()) return;
    held_.clear();
    // A session that shows meanwhile keeps the panel; otherwise it goes.
    if (live_)
        showText();
    else
        panel_->hide();
}

void DictationOverlay::copyHeld() {
    if (held_.isEmpty()) return;
    QGuiApplication::clipboard()->setText(held_);
    held_.clear();
    // A session that shows meanwhile keeps its line; "Copied." is said where it was.
    if (live_) {
        showText();
        return;
    }
    present(qs(Loc::dictCopied()), true, nullptr);
    // Unless a session or other words took the panel meanwhile.
    QTimer::singleShot(kCopiedShownMs, panel_, [this, shown = shown_] {
        if (shown == shown_) panel_->hide();
    });
}

void DictationOverlay::recordingEnded() {
    listening_ = false;
    if (panel_ && panel_->isVisible() && (!held_.isEmpty() || (text_.isEmpty() && !notice_))) showText();
}

void DictationOverlay::showNotice(const QString& message, QWidget* window) {
    live_ = true;
    present(message, true, window);
}

void DictationOverlay::present(const QString& text, bool notice, QWidget* window) {
    if (!panel_) build();

    text_ = text;
    notice_ = notice;
    ++shown_;
    label_->setToolTip(QString());
    showText();
    // Without a window to hang under, a panel on show stays where it is.
    if (window || !panel_->isVisible()) place(window);
}

void DictationOverlay::place(QWidget* window) {
    QScreen* primary = QGuiApplication::primaryScreen();
    std::optional<QRect> frame;
    if (window) frame = window->frameGeometry();
    std::optional<QRect> visible;
    if (primary) visible = primary->availableGeometry();
    const qreal desktopBottom = primary ? primary->geometry().y() + primary->geometry().height() : 0;
    if (const std::optional<QPoint> at = placement(frame, visible, panel_->size(), desktopBottom))
        panel_->move(*at);
    panel_->show();
    panel_->raise();
}

void DictationOverlay::hide() {
    live_ = false;
    if (!panel_) return;
    if (held_.isEmpty())
        panel_->hide();
    else
        showText();
}
