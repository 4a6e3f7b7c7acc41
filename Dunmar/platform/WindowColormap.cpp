#include "platform/WindowColormap.h"

#include "platform/X11Session.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QWindow>
#include <cstdlib>
#include <xcb/xcb.h>

namespace x11 {
namespace {

void useScreenColormap(QWindow* window) {
    xcb_connection_t* c = connection();
    if (!c || !window || !window->handle()) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Only a window on the screen's own visual may take the screen's colormap; any other keeps the
    // one Qt made for its visual (a window the server does not describe is left alone too).
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    const bool screenVisual = attributes && attributes->visual == screen->root_visual;
    const bool alreadyThere = attributes && attributes->colormap == screen->default_colormap;
    std::free(attributes);
    if (!screenVisual || alreadyThere) return;
    const std::uint32_t colormap = screen->default_colormap;
    xcb_change_window_attributes(c, id, XCB_CW_COLORMAP, &colormap);
    xcb_flush(c);
}

// Our own top-level windows only: a child window lies inside its parent and goes with it, and a
// window of another program shown through Qt (a foreign window) is not ours to change.
bool isOwnTopLevelWindow(QObject* object) {
    auto* window = qobject_cast<QWindow*>(object);
    return window && !window->parent() && window->type() != Qt::ForeignWindow &&
           window->type() != Qt::Desktop;
}

class ColormapKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The platform window exists (and is not mapped yet) when its surface is announced.
        if (event->type() == QEvent::PlatformSurface && isOwnTopLevelWindow(watched) &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceCreated)
            useScreenColormap(static_cast<QWindow*>(watched));
        return false;
    }
};

} // namespace

void useScreenColormapForAllWindows() {
    // Gone with the application it watched; a later application is watched anew.
    static QPointer<ColormapKeeper> keeper;
    if (keeper || !qGuiApp || !connection()) return;
    keeper = new ColormapKeeper(qGuiApp);
    qGuiApp->installEventFilter(keeper);
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->handle() && isOwnTopLevelWindow(window)) useScreenColormap(window);
}

} // namespace x11
