// The picker sidebar's side of hot reload: the button, and the watch row under the address bar that
// says what is watched and offers the folder button.
#include "chrome/ChromeStyle.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/DialogFocus.h"
#include "platform/PlainText.h"
#include "webpicker/SidebarStyle.h"
#include "webpicker/WebPickerHotReload.h"
#include "webpicker/WebPickerSidebarView.h"

#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVariantAnimation>

namespace {

// Showing animates the row up to this height over kShowMs, and hiding animates it down to zero
// over kHideMs.
constexpr int kWatchRowHeight = 20;
constexpr int kShowMs = 150;
constexpr int kHideMs = 120;

} // namespace

// Captures watchStatusLabel_ by value and uses it as a connection context, so the label must
// already exist when this runs.
void WebPickerSidebarView::bindHotReload() {
    QObject::connect(hotReload_, &WebPickerHotReload::enabledChanged, this, [this](bool enabled) {
        sidebarstyle::setTint(hotReloadBtn_, enabled ? tealInk() : theme::Ink(UiRole::icon));
    });
    QObject::connect(
        hotReload_, &WebPickerHotReload::statusChanged, watchStatusLabel_,
        [label = watchStatusLabel_](const QString& text) { plaintext::setLabelText(label, text); });
    QObject::connect(hotReload_, &WebPickerHotReload::rowShown, this, &WebPickerSidebarView::showWatchRow);
    QObject::connect(hotReload_, &WebPickerHotReload::rowHidden, this,
                     [this] { setWatchRowHeight(0, kHideMs); });
}

void WebPickerSidebarView::selectWatchFolder() {
    // open() is non-modal and the dialog deletes itself on close, so the chosen folder arrives
    // later through fileSelected.
    auto* dialog = new QFileDialog(window(), QString());
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, qs(Loc::watchFolderButton()));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<WebPickerSidebarView> self(this);
    // An empty path is ignored.
    QObject::connect(dialog, &QFileDialog::fileSelected, this, [self](const QString& path) {
        if (self && !path.isEmpty()) self->hotReload_->watchFolder(path);
    });
    returnKeyboardWhenFinished(dialog);
    dialog->open();
}

void WebPickerSidebarView::showWatchRow(bool folderButton) {
    watchFolderBtn_->setVisible(folderButton);
    watchRow_->show();
    setWatchRowHeight(kWatchRowHeight, kShowMs);
}

void WebPickerSidebarView::setWatchRowHeight(int height, int durationMs) {
    auto* animation = new QVariantAnimation(this);
    animation->setObjectName(QStringLiteral("watchRowHeight"));
    // Earlier height animations are stopped first so that only one writes watchRowH_ at a time.
    // Stopping also deletes them, since each was started with DeleteWhenStopped.
    for (auto* running :
         findChildren<QVariantAnimation*>(QStringLiteral("watchRowHeight"), Qt::FindDirectChildrenOnly))
        if (running != animation) running->stop();
    // Starting from the height reached so far lets a reversal continue smoothly. For example, a
    // hide stopped at 12 becomes a show from 12 to 20.
    animation->setStartValue(watchRowH_);
    animation->setEndValue(height);
    animation->setDuration(durationMs);
    QObject::connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        watchRowH_ = value.toInt();
        layoutContents();
    });
    if (height == 0) {
        const QPointer<WebPickerSidebarView> self(this);
        // Hides the row only if the height is still zero, so a row that is being shown again keeps
        // its widget visible.
        QObject::connect(animation, &QVariantAnimation::finished, this, [self] {
            if (self && self->watchRowH_ == 0) self->watchRow_->hide();
        });
    }
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
