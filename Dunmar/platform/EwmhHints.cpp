/*
 * Reads and changes window-manager hints over the X11 connection that x11::connection() gives.
 * Replies to property and attribute requests are awaited at once and freed after reading. Changes
 * go one of two ways: as property writes on an unmapped window, or as client messages that
 * sendToRoot sends to the root window. Each public call first checks for a connection and a
 * nonzero window, and without them gives back its neutral answer. The queries combine the server's
 * map state, the WM_STATE the window manager sets and root properties such as
 * _NET_SHOWING_DESKTOP.
 */
#include "platform/EwmhHints.h"

#include "platform/X11Session.h"

#include <cstdlib>
#include <vector>
#include <xcb/xcb.h>

namespace ewmh {
namespace {

// The action word that goes in data32[0] of a _NET_WM_STATE message.
constexpr std::uint32_t kRemove = 0;
constexpr std::uint32_t kAdd = 1;
// The request comes from an ordinary application, not from a pager or a taskbar.
constexpr std::uint32_t kSourceApplication = 1;

// Reads up to 1024 items of an ATOM property with format 32. The vector stays empty when there is
// no reply or the property has another type, so a missing property and an empty one read alike.
std::vector<std::uint32_t> readAtoms(xcb_connection_t* c, WId window, std::uint32_t property) {
    std::vector<std::uint32_t> atoms;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, static_cast<xcb_window_t>(window), property, XCB_ATOM_ATOM, 0, 1024),
        nullptr);
    if (!reply) return atoms;
    if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // The value length is in bytes, so 12 bytes give 3 atoms.
        atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    // xcb allocates each reply with malloc, and the caller must free it.
    std::free(reply);
    return atoms;
}

// One 32-bit value of `type` (a CARDINAL, a WINDOW, ...); none when the property is missing or of another
// type.
std::optional<std::uint32_t> readValue(xcb_connection_t* c, std::uint32_t window, std::uint32_t property,
                                       std::uint32_t type) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1), nullptr);
    if (!reply) return std::nullopt;
    std::optional<std::uint32_t> value;
    // The length check keeps a property of the right type but with no items from being read.
    if (reply->format == 32 && reply->type == type && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

// The window's map state as the server has it (XCB_MAP_STATE_*); none when the server does not say.
std::optional<std::uint8_t> mapState(xcb_connection_t* c, WId window) {
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(window)), nullptr);
    if (!attributes) return std::nullopt;
    const std::uint8_t state = attributes->map_state;
    std::free(attributes);
    return state;
}

std::optional<std::uint32_t> readCardinal(xcb_connection_t* c, std::uint32_t window, std::uint32_t property) {
    return readValue(c, window, property, XCB_ATOM_CARDINAL);
}

// The message goes to the root window with the substructure redirect and notify masks, which
// window managers listen on. The event's window field names the client window the message is
// about.
void sendToRoot(xcb_connection_t* c, WId window, std::uint32_t type, std::uint32_t d0, std::uint32_t d1,
                std::uint32_t d2, std::uint32_t d3) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window);
    event.type = type;
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    event.data.data32[3] = d3;
    xcb_send_event(c, 0, x11::rootWindow(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // Flushing sends the request now instead of waiting for the next event loop turn.
    xcb_flush(c);
}

// Fills data32 as [action, first atom, second atom or 0, source].
void requestState(WId window, bool add, const char* first, const char* second = nullptr) {
    xcb_connection_t* c = x11::connection();
    if (!c || !window) return;
    sendToRoot(c, window, x11::atom("_NET_WM_STATE"), add ? kAdd : kRemove, x11::atom(first),
               second ? x11::atom(second) : 0, kSourceApplication);
}

} // namespace

// Replaces _NET_WM_STATE as a whole. It keeps every atom other than the four it manages, then adds
// back those the hints ask for, so writing again never duplicates an atom and clearing a hint
// removes it. For example, [MAXIMIZED_VERT, ABOVE] with above=false and skipTaskbarAndPager=true
// becomes [MAXIMIZED_VERT, SKIP_TASKBAR, SKIP_PAGER].
void writeBeforeMapping(WId window, const WindowHints& hints) {
    xcb_connection_t* c = x11::connection();
    if (!c || !window) return;
    const std::uint32_t stateAtom = x11::atom("_NET_WM_STATE");
    const std::uint32_t above = x11::atom("_NET_WM_STATE_ABOVE");
    const std::uint32_t sticky = x11::atom("_NET_WM_STATE_STICKY");
    const std::uint32_t skipTaskbar = x11::atom("_NET_WM_STATE_SKIP_TASKBAR");
    const std::uint32_t skipPager = x11::atom("_NET_WM_STATE_SKIP_PAGER");

    std::vector<std::uint32_t> states;
    for (std::uint32_t a : readAtoms(c, window, stateAtom))
        if (a != above && a != sticky && a != skipTaskbar && a != skipPager) states.push_back(a);
    if (hints.above) states.push_back(above);
    if (hints.allDesktops) states.push_back(sticky);
    if (hints.skipTaskbarAndPager) {
        states.push_back(skipTaskbar);
        states.push_back(skipPager);
    }
    const auto id = static_cast<xcb_window_t>(window);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, stateAtom, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
    const std::uint32_t desktopAtom = x11::atom("_NET_WM_DESKTOP");
    if (hints.allDesktops) {
        const std::uint32_t all = kAllDesktops;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktopAtom, XCB_ATOM_CARDINAL, 32, 1, &all);
    } else {
        // Without the property the window manager puts the window on the desktop on show.
        xcb_delete_property(c, id, desktopAtom);
    }
    xcb_flush(c);
}

void requestAbove(WId window, bool above) {
    requestState(window, above, "_NET_WM_STATE_ABOVE");
}

// For false the window moves to the desktop on show. When that desktop is unknown, no message is
// sent at all, not even the one that removes STICKY.
void requestAllDesktops(WId window, bool allDesktops) {
    xcb_connection_t* c = x11::connection();
    if (!c || !window) return;
    std::uint32_t desktop = kAllDesktops;
    if (!allDesktops) {
        const std::optional<std::uint32_t> current = currentDesktop();
        if (!current) return;
        desktop = *current;
    }
    // Fills data32 as [desktop, source].
    sendToRoot(c, window, x11::atom("_NET_WM_DESKTOP"), desktop, kSourceApplication, 0, 0);
    requestState(window, allDesktops, "_NET_WM_STATE_STICKY");
}

std::optional<std::uint32_t> windowDesktop(WId window) {
    xcb_connection_t* c = x11::connection();
    if (!c || !window) return std::nullopt;
    return readCardinal(c, static_cast<std::uint32_t>(window), x11::atom("_NET_WM_DESKTOP"));
}

std::optional<std::uint32_t> currentDesktop() {
    xcb_connection_t* c = x11::connection();
    if (!c) return std::nullopt;
    return readCardinal(c, x11::rootWindow(), x11::atom("_NET_CURRENT_DESKTOP"));
}

bool isOnCurrentDesktop(WId window) {
    const std::optional<std::uint32_t> mine = windowDesktop(window);
    const std::optional<std::uint32_t> shown = currentDesktop();
    // An unknown desktop counts as the current one, so this answers false only when both desktops
    // are known and differ.
    if (!mine || !shown || *mine == kAllDesktops) return true;
    return *mine == *shown;
}

bool isShownOnScreen(WId window) {
    xcb_connection_t* c = x11::connection();
    if (!c || !window) return true;
    // Checks run in order: map state, then the HIDDEN state atom, then the root's show-desktop
    // flag. A missing flag counts as not showing the desktop.
    if (mapState(c, window) != XCB_MAP_STATE_VIEWABLE) return false;
    const std::uint32_t hidden = x11::atom("_NET_WM_STATE_HIDDEN");
    for (std::uint32_t a : readAtoms(c, window, x11::atom("_NET_WM_STATE")))
        if (a == hidden) return false;
    const std::optional<std::uint32_t> showingDesktop =
        readCardinal(c, x11::rootWindow(), x11::atom("_NET_SHOWING_DESKTOP"));
    return !showingDesktop || *showingDesktop == 0;
}

bool isWithdrawn(WId window) {
    xcb_connection_t* c = x11::connection();
    if (!c || !window) return false;
    if (mapState(c, window) != XCB_MAP_STATE_UNMAPPED) return false;
    // An iconified window is unmapped too, but its window manager still keeps it (WM_STATE 3,
    // IconicState) and brings it back when asked to activate it.
    constexpr std::uint32_t kIconicState = 3;
    const std::uint32_t wmState = x11::atom("WM_STATE");
    // Comparing the optional with 3 is true when WM_STATE is missing too, so an unmapped window
    // without WM_STATE counts as withdrawn.
    return readValue(c, static_cast<std::uint32_t>(window), wmState, wmState) != kIconicState;
}

bool isUnclaimed(WId window) {
    xcb_connection_t* c = x11::connection();
    if (!c || !window) return false;
    if (mapState(c, window) != XCB_MAP_STATE_UNMAPPED) return false;
    constexpr std::uint32_t kWithdrawnState = 0;
    const std::uint32_t wmState = x11::atom("WM_STATE");
    // A missing WM_STATE counts as WithdrawnState here.
    return readValue(c, static_cast<std::uint32_t>(window), wmState, wmState).value_or(kWithdrawnState) ==
           kWithdrawnState;
}

bool isKeptShown(WId window) {
    xcb_connection_t* c = x11::connection();
    if (!c || !window) return true;
    if (mapState(c, window) != XCB_MAP_STATE_VIEWABLE) return false;
    constexpr std::uint32_t kNormalState = 1;
    const std::uint32_t wmState = x11::atom("WM_STATE");
    // A missing WM_STATE compares unequal to 1, so it gives false.
    return readValue(c, static_cast<std::uint32_t>(window), wmState, wmState) == kNormalState;
}

std::optional<bool> isActiveWindow(WId window) {
    xcb_connection_t* c = x11::connection();
    if (!c || !window) return std::nullopt;
    // The property is read as type WINDOW. When it is missing or of another type, the answer is
    // none.
    const std::optional<std::uint32_t> active =
        readValue(c, x11::rootWindow(), x11::atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (!active) return std::nullopt;
    return *active == static_cast<std::uint32_t>(window);
}

void requestActivate(WId window) {
    xcb_connection_t* c = x11::connection();
    if (!c || !window) return;
    const std::optional<std::uint32_t> showingDesktop =
        readCardinal(c, x11::rootWindow(), x11::atom("_NET_SHOWING_DESKTOP"));
    // Leaves show-desktop mode first. The message names no window (0) because it concerns the
    // root, and data32[0] = 0 asks to leave the mode.
    if (showingDesktop && *showingDesktop != 0)
        sendToRoot(c, 0, x11::atom("_NET_SHOWING_DESKTOP"), 0, 0, 0, 0);
    // No timestamp of a user action is at hand (0): window managers take the request from an
    // application all the same for its own window.
    sendToRoot(c, window, x11::atom("_NET_ACTIVE_WINDOW"), kSourceApplication, 0, 0, 0);
}

} // namespace ewmh
