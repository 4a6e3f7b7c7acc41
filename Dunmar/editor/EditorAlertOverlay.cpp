#include "editor/EditorAlertOverlay.h"

#include "chrome/ChromeAnimation.h"
#include "chrome/ChromeStyle.h"
#include "chrome/HoverButton.h"
#include "chrome/MessageLayer.h"
#include "chrome/ModalKeys.h"
#include "chrome/WrappedText.h"
#include "editor/EditorPanel.h"
#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "localisation/SizeText.h"
#include "platform/PlainText.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <limits>

namespace {

// The panels grow with their texts (a long reason, a long file name) and keep this far from the
// overlay's edges; a reason longer than that scrolls.
constexpr int kOverlayMargin = 8;
// The warning: the title 56 from the top, the reason 6 under it with 42 pixels' room (three lines
// of 14; a reason that needs more makes the panel taller), the OK button 8 under the reason and 16
// above the bottom.
constexpr int kWarningTitleTop = 56;
constexpr int kWarningTitleTopWithoutSign = 14;
// The sign over the title, and the smaller one at the title's left where the editor is too low
// for the room above it: the warning has its sign at every size.
constexpr qreal kSignPoints = 26;
constexpr qreal kSideSignPoints = 15;
constexpr int kSideSign = 22;
constexpr int kTitleInset = 16;
constexpr int kWarningTitleLine = 18;
constexpr int kReasonGap = 6;
constexpr int kReasonRoom = 42;
constexpr int kReasonToButton = 8;
constexpr int kButtonBottom = 16;
// The loading panel: the file's name from 20, its size under it, then the bar and the cancel button.
constexpr int kLoadingTitleTop = 20;
constexpr int kLoadingTitleLine = 18;
constexpr int kLoadingSubtitleLine = 14;

// The room a text of `height` takes in the panel: its first line has its slot of `line` pixels
// whatever its face's line height, and each line it wraps onto beyond that its full height.
int slotFor(const chrome::WrappedText* text, int height, int line) {
    const int unwrapped = text->heightForWidth(1 << 20);
    return line + std::max(0, height - unwrapped);
}

// A text of the panel in the current language, wrapped to its width; the panel is laid out again
// when it changes.
void keepShowing(chrome::WrappedText* text, const LocText& words, EditorAlertOverlay* overlay) {
    const QPointer<EditorAlertOverlay> guard(overlay);
    keepRelabelled(text, [text, words, guard] {
        text->setText(words());
        if (guard) guard->layoutPanel();
    });
}

} // namespace

EditorAlertOverlay::EditorAlertOverlay(QWidget* parent) : QWidget(parent) {
    theme::declareSurface(this, UiRole::scrim);
    setAttribute(Qt::WA_NoMousePropagation);
    setCursor(Qt::ArrowCursor);
}

EditorAlertOverlay::~EditorAlertOverlay() {
    if (followed_) followed_->removeEventFilter(this);
    if (keys_) keys_->release();
}

// The keyboard is taken once the panel is on show in its window: it may be made before its parent
// is known, and a load's panel in a tab not yet shown waits for the tab.
void EditorAlertOverlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    followParent();
    if (keys_ || dismissing_) return;
    // A sheet of the window's message layer while it covers: no notice lies over its text.
    if (covering_)
        if (MessageLayer* layer = MessageLayer::of(this)) layer->addSheet(this);
    // A screen reader hears the warning as an alert with its reason, and a load's or a paste's panel
    // as a dialog with the size coming in. The warning's focus is on its OK, which Return gives; a
    // load has no default answer (a Return typed meanwhile answers nothing), so its panel itself has
    // the focus.
    const bool isWarning = bodyScroll_ != nullptr;
    const ModalAnnouncement announcement{.role = isWarning ? ModalAnnouncement::Role::alert
                                                           : ModalAnnouncement::Role::dialog,
                                         .title = [this] { return title_ ? title_->text() : QString(); },
                                         .message =
                                             [this] {
                                                 const chrome::WrappedText* text = body_ ? body_ : subtitle_;
                                                 return text ? text->text() : QString();
                                             }};
    keys_ = std::make_unique<ModalKeys>(this, announcement, isWarning ? actionButton_ : nullptr);
    keys_->onReturn = onReturn_;
    keys_->onEscape = onEscape_;
    keys_->onKeyBehind = onKeyBehind;
}

void EditorAlertOverlay::buildPanel(int height) {
    panel_ = new EditorPanel(this);
    panel_->resize(kPanelWidth, height);
}

QWidget* EditorAlertOverlay::makeActionButton(const LocText& title, int width, int height,
                                              std::function<void()> action) {
    auto* button = new HoverButton(title(), 11.5, QFont::Medium, UiRole::text, UiRole::text, UiRole::control,
                                   UiRole::controlHover, UiRole::controlPressed, 5, panel_);
    button->resize(width, height);
    keepRelabelled(button, [button, title] { button->setTitle(title()); });
    button->onClick = std::move(action);
    actionButton_ = button;
    return button;
}

EditorAlertOverlay* EditorAlertOverlay::warning(const QString&, const LocText& reason,
                                                std::function<void()> onDismiss, QWidget* parent) {
    auto* overlay = new EditorAlertOverlay(parent);
    overlay->buildPanel(kWarningHeight);
    QWidget* panel = overlay->panel_;
    overlay->icon_ =
        makePanelLabel(QStringLiteral("⚠"), chrome::systemFont(kSignPoints), UiRole::orange, panel);
    overlay->icon_->setGeometry(0, 16, kPanelWidth, 32);
    overlay->title_ = new chrome::WrappedText(chrome::monoFont(12.5, QFont::DemiBold), UiRole::text,
                                              Qt::AlignHCenter | Qt::AlignTop, plaintext::Lines::kept, panel);
    // The reason is the system's words about the file: all of them, scrolling where the panel
    // cannot grow further.
    overlay->bodyScroll_ = chrome::makeTextScroller(panel);
    overlay->body_ = new chrome::WrappedText(chrome::monoFont(10.5), UiRole::secondaryText,
                                             Qt::AlignHCenter | Qt::AlignTop, plaintext::Lines::kept);
    overlay->bodyScroll_->setWidget(overlay->body_);
    const QPointer<EditorAlertOverlay> self(overlay);
    const auto dismiss = [self, onDismiss] {
        if (self) self->dismissAnimated(onDismiss);
    };
    overlay->makeActionButton(Loc::ok, 80, 24, dismiss);
    overlay->onReturn_ = dismiss;
    overlay->onEscape_ = dismiss;
    keepShowing(overlay->title_, Loc::editorCannotOpenTitle, overlay);
    keepShowing(overlay->body_, reason, overlay);
    return overlay;
}

QString EditorAlertOverlay::sizeText(qint64 fileSize) {
    return ::sizeText(fileSize);
}

EditorAlertOverlay* EditorAlertOverlay::loading(const QString& filename, qint64 fileSize,
                                                std::function<void()> onCancel, QWidget* parent) {
    auto* overlay = new EditorAlertOverlay(parent);
    overlay->buildPanel(kLoadingHeight);
    QWidget* panel = overlay->panel_;
    // The file's whole name, on as many lines as it needs.
    overlay->title_ =
        new chrome::WrappedText(chrome::monoFont(12.5, QFont::DemiBold), UiRole::text,
                                Qt::AlignHCenter | Qt::AlignTop, plaintext::Lines::escaped, panel);
    overlay->title_->setText(filename);
    overlay->subtitle_ =
        new chrome::WrappedText(chrome::monoFont(10), UiRole::secondaryText, Qt::AlignHCenter | Qt::AlignTop,
                                plaintext::Lines::kept, panel);
    auto* bar = new QProgressBar(panel);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    overlay->progressBar_ = bar;
    auto* pct = makePanelLabel(QStringLiteral("0%"), chrome::monoFont(10), UiRole::secondaryText, panel);
    overlay->pctLabel_ = pct;
    const QPointer<EditorAlertOverlay> self(overlay);
    const auto cancelLoad = [self, onCancel] {
        if (self) self->dismissAnimated(onCancel);
    };
    overlay->makeActionButton(Loc::cancel, 90, 22, cancelLoad);
    // A Return typed while the file comes in is no answer: the panel has no default.
    overlay->onEscape_ = cancelLoad;
    keepShowing(
        overlay->subtitle_, [fileSize] { return Loc::editorLoadingFile(sizeText(fileSize).toStdString()); },
        overlay);
    return overlay;
}

EditorAlertOverlay* EditorAlertOverlay::pasting(qint64 characters, std::function<void()> onCancel,
                                                QWidget* parent) {
    EditorAlertOverlay* overlay = loading(QString(), characters, std::move(onCancel), parent);
    keepShowing(overlay->title_, Loc::editorPastingTitle, overlay);
    keepShowing(
        overlay->subtitle_, [characters] { return Loc::editorPastingSize(std::to_string(characters)); },
        overlay);
    return overlay;
}

void EditorAlertOverlay::layoutPanel() {
    if (!panel_ || !title_) return;
    const int room = height() > 0 ? height() - 2 * kOverlayMargin : std::numeric_limits<int>::max();
    int panelH = 0;
    if (bodyScroll_) {
        // The warning.
        int titleInset = kTitleInset;
        int titleH = title_->heightForWidth(kPanelWidth - 2 * titleInset);
        int titleSlot = slotFor(title_, titleH, kWarningTitleLine);
        int bodyW = kPanelWidth - 40;
        int bodyH = body_->heightForWidth(bodyW);
        const int lineH = QFontMetrics(body_->font()).lineSpacing();
        const int below = kReasonToButton + actionButton_->height() + kButtonBottom;
        int box = std::max(bodyH, kReasonRoom);
        // In a low editor the sign gives up its room above the title first and stands at the
        // title's left, smaller (the title keeps to the middle, as wide on both sides); then the
        // reason scrolls.
        int titleTop = kWarningTitleTop;
        if (titleTop + titleSlot + kReasonGap + box + below > room) {
            titleTop = kWarningTitleTopWithoutSign;
            titleInset = kTitleInset + kSideSign + 4;
            titleH = title_->heightForWidth(kPanelWidth - 2 * titleInset);
            titleSlot = slotFor(title_, titleH, kWarningTitleLine);
        }
        const bool signAbove = titleTop == kWarningTitleTop;
        icon_->setFont(chrome::systemFont(signAbove ? kSignPoints : kSideSignPoints));
        if (signAbove)
            icon_->setGeometry(0, 16, kPanelWidth, 32);
        else
            icon_->setGeometry(kTitleInset, titleTop + (kWarningTitleLine - kSideSign) / 2, kSideSign,
                               kSideSign);
        title_->setGeometry(titleInset, titleTop, kPanelWidth - 2 * titleInset, titleH);
        const int bodyTop = titleTop + titleSlot + kReasonGap;
        if (bodyTop + box + below > room) {
            box = std::max(lineH, room - bodyTop - below);
            if (box < bodyH) {
                bodyW -= bodyScroll_->verticalScrollBar()->sizeHint().width();
                bodyH = body_->heightForWidth(bodyW);
            }
        }
        bodyScroll_->setGeometry(20, bodyTop, kPanelWidth - 40, box);
        body_->setGeometry(0, 0, bodyW, bodyH);
        panelH = std::max(kWarningHeight, bodyTop + box + below);
        actionButton_->move((kPanelWidth - actionButton_->width()) / 2,
                            panelH - kButtonBottom - actionButton_->height());
    } else {
        // The loading panel: everything under the name moves down by what the name and the size
        // take beyond their one line each.
        const int titleH = title_->heightForWidth(kPanelWidth - 32);
        const int titleSlot = slotFor(title_, titleH, kLoadingTitleLine);
        title_->setGeometry(16, kLoadingTitleTop, kPanelWidth - 32, titleH);
        const int subtitleTop = kLoadingTitleTop + titleSlot + 5;
        const int subtitleH = subtitle_->heightForWidth(kPanelWidth - 32);
        const int subtitleSlot = slotFor(subtitle_, subtitleH, kLoadingSubtitleLine);
        subtitle_->setGeometry(16, subtitleTop, kPanelWidth - 32, subtitleH);
        const int extra = (titleSlot - kLoadingTitleLine) + (subtitleSlot - kLoadingSubtitleLine);
        progressBar_->setGeometry(20, 71 + extra, kPanelWidth - 20 - 8 - 36 - 20, 8);
        pctLabel_->setGeometry(kPanelWidth - 20 - 36, 67 + extra, 36, 16);
        actionButton_->move((kPanelWidth - actionButton_->width()) / 2, 79 + 14 + extra);
        panelH = kLoadingHeight + extra;
    }
    panel_->resize(kPanelWidth, panelH);
    if (covering_) {
        panel_->move((width() - panel_->width()) / 2, (height() - panel_->height()) / 2);
    } else {
        // The overlay is the panel: it follows the panel's size.
        panel_->move(0, 0);
        if (parentWidget()) setGeometry(placeIn(parentWidget()->rect()));
    }
}

bool EditorAlertOverlay::isWhole() const {
    for (const chrome::WrappedText* text : {title_, subtitle_, body_})
        if (text && !text->isWhole()) return false;
    return true;
}

void EditorAlertOverlay::updateProgress(double fraction) {
    if (progressBar_) progressBar_->setValue(static_cast<int>(fraction * 100));
    if (pctLabel_) pctLabel_->setText(QString::asprintf("%.0f%%", fraction * 100));
}

void EditorAlertOverlay::dismissAnimated(std::function<void()> completion) {
    if (dismissing_) return;
    dismissing_ = true;
    // The keys go back at once: typing right after the answer is not lost to the fade-out.
    if (keys_) keys_->release();
    // From wherever a fade in has got to: it is replaced, not run to its end first.
    chrome::fadeWidget(this, 0.0, kFadeMs, chrome::linearCurve(), [this, completion = std::move(completion)] {
        hide();
        setParent(nullptr);
        deleteLater();
        if (completion) completion();
    });
}

void EditorAlertOverlay::uncover() {
    if (!covering_) return;
    covering_ = false;
    if (MessageLayer* layer = MessageLayer::of(this)) layer->releaseSheet(this);
    layoutPanel();
    update();
}

QRect EditorAlertOverlay::placeIn(const QRect& area) const {
    if (covering_ || !panel_) return area;
    constexpr int kBottomMargin = 24;
    const QSize size = panel_->size();
    return QRect(QPoint(area.left() + (area.width() - size.width()) / 2,
                        area.top() + std::max(area.height() - size.height() - kBottomMargin, 0)),
                 size);
}

// The overlay keeps to the area it was put over as that area changes size (the window reaching its
// size after a start, a resize): it dims all of it, never the part it had at first.
void EditorAlertOverlay::followParent() {
    QWidget* parent = parentWidget();
    if (parent == followed_) return;
    if (followed_) followed_->removeEventFilter(this);
    followed_ = parent;
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(placeIn(parent->rect()));
    }
}

bool EditorAlertOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == followed_ && followed_ && event->type() == QEvent::Resize)
        setGeometry(placeIn(followed_->rect()));
    return QWidget::eventFilter(watched, event);
}

void EditorAlertOverlay::paintEvent(QPaintEvent*) {
    if (covering_) QPainter(this).fillRect(rect(), theme::color(UiRole::scrim));
}

void EditorAlertOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPanel();
}

void EditorAlertOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void EditorAlertOverlay::wheelEvent(QWheelEvent* event) {
    event->accept();
}
