#include "webpicker/WebPickerSubsystem.h"

#include "platform/GlobalInput.h"
#include "webpicker/WebPickerSidebarView.h"

#include <QPointer>

WebPickerSubsystem::WebPickerSubsystem(Defaults& defaults, std::unique_ptr<WebPickerHost> host)
    : defaults_(defaults), host_(std::move(host)) {}

WebPickerSidebarView* WebPickerSubsystem::createSidebar(QWidget* parent) {
    auto* sidebar = new WebPickerSidebarView(defaults_, parent);
    if (host_)
        sidebar->pasteIntoFocusedTerminal = [host = host_.get()](const QString& text) {
            host->pasteIntoFocusedTerminal(text);
        };
    return sidebar;
}

void WebPickerSubsystem::wakeHoverFocusOnPointerMotion(GlobalInput& input) {
    hoverFocusManager.setMotionWatch([guarded = QPointer<GlobalInput>(&input)](bool watch) {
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
