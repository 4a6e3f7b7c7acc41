/*
 * Opens and closes a settings overlay over the attached content widget, passes its edits to the
 * applier, and routes the keyboard to it while it is open. show builds the overlay, starts its
 * open animation, keeps the footer above it, hooks the content's resizes and takes the keys. hide
 * gives the keys back at once, but panel_ and the resize hook are cleared only when the close
 * animation ends. attach must come first, because show does nothing without content.
 */
#include "app/settings/SettingsPanelController.h"

#include "app/EventHook.h"
#include "app/settings/SettingsApplier.h"
#include "chrome/FooterBarView.h"
#include "chrome/GearButton.h"
#include "chrome/ModalKeys.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "settings/SettingsOverlay.h"

#include <QEvent>

SettingsPanelController::SettingsPanelController(Defaults& store, SettingsHost& host,
                                                 SettingsApplier& applier, QObject* parent)
    : QObject(parent), store_(store), host_(host), applier_(applier) {}

SettingsPanelController::~SettingsPanelController() {
    // Deleting through the QPointer does nothing when no hook exists or it is already gone.
    if (keys_) keys_->release();
    delete resizeHook_.data();
}

void SettingsPanelController::attach(QWidget* content, FooterBarView* footer) {
    content_ = content;
    footer_ = footer;
}

void SettingsPanelController::toggle() {
    if (panel_)
        hide();
    else
        show();
}

void SettingsPanelController::resetGear() {
    if (footer_ && footer_->gearButton()) footer_->gearButton()->resetGearToNormal();
}

void SettingsPanelController::show() {
    // This also does nothing while a closing panel is still animating, because panel_ is cleared
    // only at the end of the close.
    if (panel_ || !content_) return;
    resetGear();

    auto* panel = new SettingsOverlay(store_, &host_, content_);
    const QPointer<SettingsPanelController> self(this);
    panel->onClose = [self] {
        if (self) self->hide();
    };
    panel->onChanged = [self](const QString& key, const QVariant& value) {
        if (self) self->applier_.apply(key, value);
    };
    panel_ = panel;
    panel->animateOpen(content_->size());
    panel->show();
    // The footer stays in front: the panel slides out from behind it.
    if (footer_) footer_->raise();
    watchContentResize(true);
    keys_ = std::make_unique<ModalKeys>(panel,
                                        ModalAnnouncement{.role = ModalAnnouncement::Role::dialog,
                                                          .title = [] { return qs(Loc::settingsTitle()); }});
    keys_->onEscape = [self] {
        if (self) self->hide();
    };
}

void SettingsPanelController::hide() {
    // Kept in a local so that the close callback clears panel_ only if it still points at this
    // same overlay.
    SettingsOverlay* panel = panel_;
    if (!panel) return;
    resetGear();
    // The keys go back at once: a click in a pane that closes the panel is followed by typing there.
    if (keys_) keys_->release();
    keys_.reset();
    const QPointer<SettingsPanelController> self(this);
    // The panel is captured as a QPointer, so the callback does nothing if the overlay was already
    // destroyed.
    panel->animateClose([self, panel = QPointer<SettingsOverlay>(panel)] {
        if (!panel) return;
        panel->hide();
        panel->deleteLater();
        if (self && self->panel_ == panel) {
            self->panel_ = nullptr;
            self->watchContentResize(false);
        }
    });
}

void SettingsPanelController::watchContentResize(bool watch) {
    // Any earlier hook is dropped first, so watching twice never stacks hooks; false only removes
    // the hook.
    delete resizeHook_.data();
    if (!watch || !content_) return;
    const QPointer<SettingsPanelController> self(this);
    // The panel takes the window's new width and keeps its height, resting on the footer.
    resizeHook_ = new EventHook(
        content_,
        [self](QObject*, QEvent* event) {
            if (!self || event->type() != QEvent::Resize || !self->panel_ || !self->content_) return;
            SettingsOverlay* panel = self->panel_;
            const QSize content = self->content_->size();
            const int h = panel->height();
            // With content 1000×700 and a panel 300 high, the panel spans x 0 to 1000, and its top
            // is at 400 − kFooterHeight, so its bottom rests on the footer.
            panel->setGeometry(0, content.height() - SettingsOverlay::kFooterHeight - h, content.width(), h);
        },
        this);
}
