#include "editor/EditorAlertOverlay.h"

#include "chrome/ChromeAnimation.h"
#include "chrome/ChromeStyle.h"
#include "chrome/HoverButton.h"
#include "chrome/ModalKeys.h"
#include "editor/EditorPanel.h"
#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/PlainText.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// One line, shortened in the middle to fit.
void elideMiddle(QLabel* label, int width) {
    label->setText(QFontMetrics(label->font())
                       .elidedText(plaintext::visibleEscapes(label->text()), Qt::ElideMiddle, width));
}

// A label that shows `text` in the current language, shortened in the middle to `width` when given.
void keepShowing(QLabel* label, const LocText& text, int elideWidth = 0) {
    keepRelabelled(label, [label, text, elideWidth] {
        plaintext::setLabelText(label, text(), plaintext::Lines::kept);
        if (elideWidth > 0) elideMiddle(label, elideWidth);
    });
}

} // namespace

EditorAlertOverlay::EditorAlertOverlay(QWidget* parent) : QWidget(parent) {
    theme::declareSurface(this, UiRole::scrim);
    setAttribute(Qt::WA_NoMousePropagation);
    setCursor(Qt::ArrowCursor);
}

EditorAlertOverlay::~EditorAlertOverlay() {
    if (keys_) keys_->release();
}

// The keyboard is taken once the panel is on show in its window: it may be made before its parent
// is known, and a load's panel in a tab not yet shown waits for the tab.
void EditorAlertOverlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (keys_ || dismissing_) return;
    keys_ = std::make_unique<ModalKeys>(this);
    keys_->onReturn = onReturn_;
    keys_->onEscape = onEscape_;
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
    auto* icon = makePanelLabel(QStringLiteral("⚠"), chrome::systemFont(26), UiRole::orange, panel);
    icon->setGeometry(0, 16, kPanelWidth, 32);
    auto* title = makePanelLabel(QString(), chrome::monoFont(12.5, QFont::DemiBold), UiRole::text, panel);
    title->setGeometry(16, 56, kPanelWidth - 32, 18);
    keepShowing(title, Loc::editorCannotOpenTitle, kPanelWidth - 32);
    auto* text = makePanelLabel(QString(), chrome::monoFont(10.5), UiRole::secondaryText, panel);
    keepShowing(text, reason);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    text->setGeometry(20, 80, kPanelWidth - 40, 3 * QFontMetrics(text->font()).lineSpacing());
    const QPointer<EditorAlertOverlay> self(overlay);
    const auto dismiss = [self, onDismiss] {
        if (self) self->dismissAnimated(onDismiss);
    };
    QWidget* ok = overlay->makeActionButton(Loc::ok, 80, 24, dismiss);
    overlay->onReturn_ = dismiss;
    overlay->onEscape_ = dismiss;
    ok->move((kPanelWidth - 80) / 2, kWarningHeight - 16 - 24);
    return overlay;
}

QString EditorAlertOverlay::sizeText(qint64 fileSize) {
    if (fileSize > 1048576)
        return qs(Loc::sizeMegabytes(QString::asprintf("%.1f", double(fileSize) / 1048576.0).toStdString()));
    return qs(Loc::sizeKilobytes(QString::asprintf("%.0f", double(fileSize) / 1024.0).toStdString()));
}

EditorAlertOverlay* EditorAlertOverlay::loading(const QString& filename, qint64 fileSize,
                                                std::function<void()> onCancel, QWidget* parent) {
    auto* overlay = new EditorAlertOverlay(parent);
    overlay->buildPanel(kLoadingHeight);
    QWidget* panel = overlay->panel_;
    auto* title = makePanelLabel(filename, chrome::monoFont(12.5, QFont::DemiBold), UiRole::text, panel);
    title->setGeometry(16, 20, kPanelWidth - 32, 18);
    elideMiddle(title, kPanelWidth - 32);
    auto* subtitle = makePanelLabel(QString(), chrome::monoFont(10), UiRole::secondaryText, panel);
    subtitle->setGeometry(16, 43, kPanelWidth - 32, 14);
    keepShowing(
        subtitle, [fileSize] { return Loc::editorLoadingFile(sizeText(fileSize).toStdString()); },
        kPanelWidth - 32);
    auto* bar = new QProgressBar(panel);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setGeometry(20, 71, kPanelWidth - 20 - 8 - 36 - 20, 8);
    overlay->progressBar_ = bar;
    auto* pct = makePanelLabel(QStringLiteral("0%"), chrome::monoFont(10), UiRole::secondaryText, panel);
    pct->setGeometry(kPanelWidth - 20 - 36, 67, 36, 16);
    overlay->pctLabel_ = pct;
    const QPointer<EditorAlertOverlay> self(overlay);
    const auto cancelLoad = [self, onCancel] {
        if (self) self->dismissAnimated(onCancel);
    };
    QWidget* cancel = overlay->makeActionButton(Loc::cancel, 90, 22, cancelLoad);
    // A Return typed while the file comes in is no answer: the panel has no default.
    overlay->onEscape_ = cancelLoad;
    cancel->move((kPanelWidth - 90) / 2, 79 + 14);
    return overlay;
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
    if (panel_) panel_->move(0, 0);
    if (parentWidget()) setGeometry(placeIn(parentWidget()->rect()));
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

void EditorAlertOverlay::paintEvent(QPaintEvent*) {
    if (covering_) QPainter(this).fillRect(rect(), theme::color(UiRole::scrim));
}

void EditorAlertOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (panel_ && covering_) panel_->move((width() - panel_->width()) / 2, (height() - panel_->height()) / 2);
}

void EditorAlertOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void EditorAlertOverlay::wheelEvent(QWheelEvent* event) {
    event->accept();
}
