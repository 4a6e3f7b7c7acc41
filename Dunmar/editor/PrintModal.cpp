/*
 * Shows the print panel over a host widget. show builds it, sizes it to the host, fades it in from
 * transparent and gives the keyboard to ModalKeys. Every answer, an option button, the cancel
 * button or Escape, goes through dismissAnimated, which gives the keys back, stops following the
 * host's size, fades out and deletes the modal. dismissing_ makes the first answer the only one.
 * Until then the host's resize events keep the backdrop covering it, and every resize centres the
 * panel again.
 */
#include "editor/PrintModal.h"

#include "chrome/BaseHoverButton.h"
#include "chrome/ChromeAnimation.h"
#include "chrome/ChromeStyle.h"
#include "chrome/KeyStops.h"
#include "chrome/ModalKeys.h"
#include "chrome/SymbolImage.h"
#include "editor/EditorPanel.h"
#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/PlainText.h"
#include "theme/WidgetInks.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace {

// One way of printing: a label on a faint rounded field that lightens under the pointer.
BaseHoverButton* makeOptionButton(const LocText& label, QWidget* parent) {
    auto* button = new BaseHoverButton(parent);
    button->setBackgroundColors(UiRole::control, UiRole::controlHover, UiRole::controlPressed);
    theme::declareInk(button, UiRole::text, theme::Need::text, UiRole::controlHover);
    button->setCornerRadius(7);
    button->setCursor(Qt::PointingHandCursor);
    theme::declareSurface(button, UiRole::control);
    auto* text = makePanelLabel(QString(), chrome::systemFont(13, QFont::Medium), UiRole::text, button);
    // The label is read through its function each time this runs, so the text and the accessible
    // name agree.
    keepRelabelled(text, [button, text, label] {
        button->setAccessibleName(label());
        plaintext::setLabelText(text, label(), plaintext::Lines::kept);
    });
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The label covers the whole button, which build sets to 280 by 36.
    text->setGeometry(0, 0, 280, 36);
    return button;
}

} // namespace

PrintModal* PrintModal::show(QWidget* host, const std::vector<PrintOption>& options,
                             std::function<void(const PrintAction&)> onSelect,
                             std::function<void()> onCancel) {
    auto* modal = new PrintModal(host);
    modal->onSelect_ = std::move(onSelect);
    modal->onCancel_ = std::move(onCancel);
    modal->build(options);
    modal->setGeometry(host->rect());
    // Starts fully transparent, so the fade below goes from 0 to 1.
    chrome::setWidgetAlpha(modal, 0);
    modal->QWidget::show();
    modal->raise();
    // No way of printing is the default: the focus is on the panel itself, which a screen reader
    // hears as the print dialog.
    modal->keys_ =
        std::make_unique<ModalKeys>(modal, ModalAnnouncement{.role = ModalAnnouncement::Role::dialog,
                                                             .title = [] { return qs(Loc::printTitle()); }});
    // The QPointer keeps Escape from acting on a modal that has already been deleted.
    modal->keys_->onEscape = [self = QPointer<PrintModal>(modal)] {
        if (self) self->cancelTapped();
    };
    chrome::fadeWidget(modal, 1.0, kFadeInMs, chrome::easeOutCurve());
    return modal;
}

PrintModal::~PrintModal() {
    // Runs on destruction whether or not dismissAnimated has released the keys already.
    if (keys_) keys_->release();
}

PrintModal::PrintModal(QWidget* host) : QWidget(host) {
    theme::declareSurface(this, UiRole::scrim);
    setCursor(Qt::ArrowCursor);
    // It covers its host whatever size the host takes.
    host->installEventFilter(this);
}

void PrintModal::build(const std::vector<PrintOption>& options) {
    const int n = static_cast<int>(options.size());
    panel_ = new EditorPanel(this);
    // With two options the panel is 44 * 2 + 142 = 230 high.
    panel_->resize(kPanelWidth, panelHeight(n));
    auto* shadow = new QGraphicsDropShadowEffect(panel_);
    shadow->setBlurRadius(44);
    shadow->setOffset(0, 8);
    panel_->setGraphicsEffect(shadow);

    auto* icon = new QLabel(panel_);
    // 146 centres the 28-wide icon in the 320-wide panel: (320 - 28) / 2.
    icon->setGeometry(146, 20, 28, 28);
    // The shadow and the symbol are drawn once per theme: again when the theme changes.
    auto restyle = [this, shadow, icon] {
        shadow->setColor(theme::color(UiRole::shadow));
        icon->setPixmap(SymbolImage::render(QStringLiteral("printer"), 28, theme::color(UiRole::icon),
                                            devicePixelRatioF()));
    };
    restyle();
    theme::follow(icon, restyle);
    theme::declareInk(panel_, UiRole::icon, theme::Need::graphic);

    auto* title = makePanelLabel(QString(), chrome::systemFont(15, QFont::DemiBold), UiRole::text, panel_);
    keepRelabelled(title, [title] { title->setText(qs(Loc::printTitle())); });
    // The title, buttons and cancel all sit at x 20 and are 280 wide, leaving 20 on each side.
    title->setGeometry(20, 58, 280, 20);

    const QPointer<PrintModal> self(this);
    for (int i = 0; i < n; ++i) {
        BaseHoverButton* button = makeOptionButton(options[size_t(i)].label, panel_);
        // Each button is 36 high with 8 between them: the second (i = 1) starts at 138.
        button->setGeometry(20, 94 + 44 * i, 280, 36);
        // The panel is gone before the print work starts.
        button->onClick = [self, action = options[size_t(i)].action] {
            if (!self || self->dismissing_) return;
            self->dismissAnimated([select = self->onSelect_, action] {
                if (select) select(action);
            });
        };
        buttons_.push_back(button);
    }

    cancel_ = new QPushButton(panel_);
    keepRelabelled(cancel_, [cancel = cancel_] { cancel->setText(qs(Loc::cancel())); });
    cancel_->setFlat(true);
    // The keys reach it (Tab, the arrows), a click does not take the focus; assistive technology
    // reads that it can have the focus from this.
    cancel_->setFocusPolicy(Qt::TabFocus);
    cancel_->setFont(chrome::systemFont(12));
    cancel_->setCursor(Qt::PointingHandCursor);
    theme::setThemedStyleSheet(cancel_, [] {
        return QStringLiteral("QPushButton{color:%1;border:none;background:transparent}")
            .arg(theme::css(theme::color(UiRole::secondaryText)));
    });
    // Under the last option: with two options it starts at 182, ends at 210, and leaves 20 of the
    // 230.
    cancel_->setGeometry(20, 94 + 44 * n, 280, 28);
    connect(cancel_, &QPushButton::clicked, this, &PrintModal::cancelTapped);
    keystops::markButton(cancel_, [cancel = cancel_] { cancel->click(); });
    centerPanel();
}

void PrintModal::centerPanel() {
    // Integer halves, so an odd leftover puts the panel one pixel nearer the top or left.
    if (panel_) panel_->move((width() - panel_->width()) / 2, (height() - panel_->height()) / 2);
}

void PrintModal::cancelTapped() {
    if (dismissing_) return;
    // Copied before the fade starts; unlike a selection, cancel runs at once, not after the
    // fade-out.
    std::function<void()> cancel = onCancel_;
    dismissAnimated();
    if (cancel) cancel();
}

void PrintModal::dismissAnimated(std::function<void()> then) {
    if (dismissing_) return;
    dismissing_ = true;
    // The keys go back at once: typing right after the answer is not lost to the fade-out.
    if (keys_) keys_->release();
    // From here the host's resizes no longer reach the modal.
    if (parentWidget()) parentWidget()->removeEventFilter(this);
    const QPointer<PrintModal> self(this);
    // The continuation runs even when the modal has gone meanwhile; only the hide and delete need
    // it.
    chrome::fadeWidget(this, 0.0, kFadeOutMs, chrome::easeOutCurve(), [self, then = std::move(then)] {
        if (self) {
            self->hide();
            self->deleteLater();
        }
        if (then) then();
    });
}

bool PrintModal::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    // The base result is returned, so the host still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void PrintModal::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), theme::color(UiRole::scrim));
}

void PrintModal::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    centerPanel();
}

void PrintModal::mousePressEvent(QMouseEvent* event) {
    // A press on the backdrop is swallowed and does not cancel.
    event->accept();
}

void PrintModal::wheelEvent(QWheelEvent* event) {
    event->accept();
}
