#include "platform/CompoundText.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <vector>

// After Qt's headers: Xlib's macros (None, Bool, Status) would change their meaning.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace compoundtext {

std::optional<QString> decode(QByteArrayView bytes) {
    if (bytes.isEmpty()) return QString();
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    // Xlib names the form by its atom on the display, which it asks for once and keeps.
    if (!display) return std::nullopt;
    std::vector<unsigned char> value(bytes.begin(), bytes.end());
    XTextProperty property{};
    property.value = value.data();
    property.encoding = XInternAtom(display, "COMPOUND_TEXT", False);
    property.format = 8;
    property.nitems = static_cast<unsigned long>(value.size());
    char** list = nullptr;
    int count = 0;
    const int result = Xutf8TextPropertyToTextList(display, &property, &list, &count);
    if (result < Success) return std::nullopt;
    QString text;
    // A zero byte ends one text of a list: kept as it came.
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += QChar(u'\0');
        text += QString::fromUtf8(list[i]);
    }
    if (list) XFreeStringList(list);
    // A positive result counts characters Xlib could not convert and put a stand-in for.
    if (result != Success) return std::nullopt;
    return text;
}

} // namespace compoundtext
