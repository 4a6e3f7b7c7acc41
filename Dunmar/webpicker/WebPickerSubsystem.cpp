/*
 * Builds the picker sidebar and, when a host was given, routes the sidebar's terminal hooks to it.
 * It also lets hover focus turn raw pointer-motion watching on and off through a guarded input.
 */
#include "webpicker/WebPickerSubsystem.h"

#include "platform/GlobalInput.h"
#include "webpicker/WebPickerSidebarView.h"

#include <QPointer>

WebPickerSubsystem::WebPickerSubsystem(Defaults& defaults, std::unique_ptr<WebPickerHost> host)
    : defaults_(defaults), host_(std::move(host)) {}

WebPickerSidebarView* WebPickerSubsystem::createSidebar(QWidget* parent) {
    auto* sidebar = new WebPickerSidebarView(defaults_, parent);
    if (host_) {
        // The hooks hold the host's raw pointer, not ownership. Without a host, both hooks stay
        // empty functions.
        sidebar->focusedTerminal = [host = host_.get()] { return host->focusedTerminal(); };
        sidebar->pasteInto = [host = host_.get()](const late::Target& pane, const QString& text) {
            host->pasteInto(pane, text);
        };
    }
    return sidebar;
}

void WebPickerSubsystem::wakeHoverFocusOnPointerMotion(GlobalInput& input) {
    hoverFocusManager.setMotionWatch([guarded = QPointer<GlobalInput>(&input)](bool watch) {
        // Returning false tells the caller that nothing was watched or unwatched, either because
        // the input object is gone or because it has no raw input.
        if (!guarded || !guarded->hasRawInput()) return false;
        if (watch)
            guarded->watchPointerMotion();
        else
            guarded->unwatchPointerMotion();
        return true;
    });
    QObject::connect(&input, &GlobalInput::pointerMoved, &hoverFocusManager,
                     &HoverFocusManager::pointerMoved);
}
