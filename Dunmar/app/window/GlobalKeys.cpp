#include "app/window/GlobalKeys.h"

#include "app/ToastService.h"
#include "localisation/Loc.h"
#include "platform/GlobalInput.h"

#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <xcb/xproto.h>

namespace {

// The key symbol of the grave accent and the X modifier bit of Control.
constexpr std::uint32_t kGraveKeysym = 0x0060;
constexpr std::uint16_t kControlMask = XCB_MOD_MASK_CONTROL;
// The key symbols of the left and the right Control key.
constexpr std::uint32_t kControlL = 0xffe3;
constexpr std::uint32_t kControlR = 0xffe4;

} // namespace

namespace {

// What the user is told when the hot key could not be had, in the interface's language (the log
// keeps the platform's own words).
LocText problemText(GlobalInput::GrabResult grab) {
    switch (grab) {
    case GlobalInput::GrabResult::notX11:
        return
            [session = QGuiApplication::platformName().toStdString()] { return Loc::hotKeyNotX11(session); };
    case GlobalInput::GrabResult::noKeycode:
        return Loc::hotKeyNoKey;
    case GlobalInput::GrabResult::taken:
        return Loc::hotKeyTaken;
    case GlobalInput::GrabResult::grabbed:
        break;
    }
    return {};
}

} // namespace

GlobalKeys::GlobalKeys(ToastService& toasts, QObject* parent) : QObject(parent), toasts_(toasts) {}

GlobalKeys::~GlobalKeys() = default;

void GlobalKeys::registerHotKey() {
    input_ = std::make_unique<GlobalInput>();
    const GlobalInput::GrabResult grab = input_->grabHotKey(kGraveKeysym, kControlMask);
    hotKeyProblem_ = GlobalInput::describe(grab);
    if (!hotKeyProblem_.isEmpty()) {
        qWarning("Dunmar: %s", qPrintable(hotKeyProblem_));
        toasts_.showGenericToast(Loc::toastKey, problemText(grab), QColor::fromRgbF(0.85f, 0.55f, 0.2f), 8.0,
                                 QStringLiteral("hotKeyToast"));
    }
    connect(input_.get(), &GlobalInput::hotKeyPressed, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (onHotKey) onHotKey();
        });
    });
    connect(input_.get(), &GlobalInput::keyChanged, this,
            [this](std::uint32_t keysym, bool down, std::uint32_t keycode) {
                // Other keys are held by their code: a release whose symbol changed meanwhile
                // (another layout, a typing tool's spare key) still lets the key go.
                keyChanged(keycode, keysym == kControlL || keysym == kControlR, down);
            });
    if (input_->hasRawInput()) {
        input_->watchKeys();
    } else {
        watchControlInApplication_ = true;
        qApp->installEventFilter(this);
    }
}

void GlobalKeys::unregisterHotKey() {
    if (input_) input_->ungrabHotKey();
}

void GlobalKeys::keyChanged(std::uint32_t key, bool isControl, bool down) {
    if (isControl) {
        if (onControlChanged) onControlChanged(down);
    } else if (onOtherKeyChanged) {
        onOtherKeyChanged(key, down);
    }
}

bool GlobalKeys::eventFilter(QObject* watched, QEvent* event) {
    if (!watchControlInApplication_) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        // An unanswered key goes on to the parents of its widget, and this filter sees it each time:
        // a press or release said twice changes nothing in what is held.
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat() && key->key() != 0)
            keyChanged(std::uint32_t(key->key()), key->key() == Qt::Key_Control,
                       event->type() == QEvent::KeyPress);
    } else if (event->type() == QEvent::ApplicationStateChange && onKeysUnheard &&
               static_cast<QApplicationStateChangeEvent*>(event)->applicationState() !=
                   Qt::ApplicationActive) {
        onKeysUnheard();
    }
    return QObject::eventFilter(watched, event);
}
