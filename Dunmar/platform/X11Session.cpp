/*
 * Uses the connection Qt's xcb platform already holds to answer small server queries. Each
 * function after isX11Session asks connection() first, so outside X11 each one returns its empty
 * value (nullptr, 0 or nullopt).
 */
#include "platform/X11Session.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace x11 {

bool isX11Session() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

xcb_connection_t* connection() {
    if (!isX11Session()) return nullptr;
    // qGuiApp is null when no QGuiApplication exists, and then there is no connection either.
    auto* native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return native ? native->connection() : nullptr;
}

std::uint32_t rootWindow() {
    xcb_connection_t* c = connection();
    if (!c) return 0;
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    // The first screen the server lists; when rem is 0 there is none, and the answer is 0, the
    // same as outside X11.
    return it.rem > 0 ? it.data->root : 0;
}

std::uint32_t atom(const char* name) {
    xcb_connection_t* c = connection();
    if (!c) return 0;
    // only_if_exists is 0, so the server creates the atom if it does not know it yet; the name's
    // length is cast to the request's 16-bit field.
    const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    // A failed request brings no reply, and then the answer is 0, the same value as XCB_ATOM_NONE.
    if (!reply) return 0;
    const std::uint32_t result = reply->atom;
    std::free(reply);
    return result;
}

std::optional<QPoint> queryPointer() {
    xcb_connection_t* c = connection();
    const std::uint32_t root = rootWindow();
    if (!c || !root) return std::nullopt;
    // Waits for the server's reply; root_x and root_y give the pointer's place on the default
    // screen's root window.
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
    if (!reply) return std::nullopt;
    const QPoint pos(reply->root_x, reply->root_y);
    std::free(reply);
    return pos;
}

} // namespace x11
