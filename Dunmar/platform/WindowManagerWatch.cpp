#include "platform/WindowManagerWatch.h"

#include "platform/X11Session.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

// The window a property of `window` names, 0 when there is none.
std::uint32_t windowNamedBy(xcb_connection_t* c, std::uint32_t window, std::uint32_t property) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (!reply) return 0;
    std::uint32_t named = 0;
    if (reply->type == XCB_ATOM_WINDOW && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        named = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return named;
}

// The manager's check window, while it exists: a property left by a manager that died names a window
// that is gone. (The check window's own copy of the property may come a moment after the root's.)
std::uint32_t liveManager(xcb_connection_t* c, std::uint32_t supporting) {
    const std::uint32_t named = windowNamedBy(c, x11::rootWindow(), supporting);
    if (!named) return 0;
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, named), nullptr);
    const bool exists = attributes != nullptr;
    std::free(attributes);
    return exists ? named : 0;
}

} // namespace

WindowManagerWatch::WindowManagerWatch(QObject* parent) : QObject(parent) {}

WindowManagerWatch::~WindowManagerWatch() {
    if (started_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

void WindowManagerWatch::start() {
    xcb_connection_t* c = x11::connection();
    if (started_ || !c) return;
    started_ = true;
    supportingAtom_ = x11::atom("_NET_SUPPORTING_WM_CHECK");
    manager_ = liveManager(c, supportingAtom_);
    // Property changes of the root, added to what the program already asks of it (the mask is one
    // value per client: replacing it would take Qt's own events away).
    const std::uint32_t root = x11::rootWindow();
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr);
    const std::uint32_t mask =
        (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    std::free(attributes);
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool WindowManagerWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !message) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
    if (property->window == x11::rootWindow() && property->atom == supportingAtom_) {
        // Looked at on the next turn: the manager sets the property before it has taken every
        // window in, and the check reads its own window's property back.
        QTimer::singleShot(0, this, [this] { check(); });
    }
    return false;
}

void WindowManagerWatch::check() {
    xcb_connection_t* c = x11::connection();
    if (!c) return;
    const std::uint32_t now = liveManager(c, supportingAtom_);
    const bool arrived = now != 0 && now != manager_;
    manager_ = now;
    if (arrived && onArrived) onArrived();
}
