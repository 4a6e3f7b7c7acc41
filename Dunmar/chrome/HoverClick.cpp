#include "chrome/HoverClick.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <typeinfo>

HoverClick::HoverClick(QWidget* widget) : QObject(widget), widget_(widget) {
    widget->installEventFilter(this);
}

bool HoverClick::eventFilter(QObject* watched, QEvent* event) {
    if (watched != widget_) return false;
    // A widget destroyed under the pointer gets a last leave from QWidget's destructor, when its own
    // class (whose members the callbacks use) is already gone and only its QWidget part is left.
    if (typeid(*widget_) == typeid(QWidget)) return false;
    switch (event->type()) {
    case QEvent::Enter:
        if (!enabled()) return false;
        hovered_ = true;
        if (onHover) onHover(true);
        return false;
    case QEvent::Leave:
        hovered_ = false;
        pressed_ = false;
        if (onHover) onHover(false);
        return false;
    // The second press of a double click presses as the first one did.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton && !keepsOtherButtons) return false; // on to the parent
        mouse->accept();
        if (mouse->button() != Qt::LeftButton || !enabled()) return true;
        if (event->type() == QEvent::MouseButtonRelease) return release(mouse->position());
        return press();
    }
    default:
        return false;
    }
}

bool HoverClick::press() {
    pressed_ = true;
    if (onPress) onPress();
    return true;
}

bool HoverClick::release(const QPointF& position) {
    const bool inside = hitArea ? hitArea().contains(position) : widget_->rect().contains(position.toPoint());
    const bool clicks = inside && (pressed_ || !leaveCancelsClick);
    pressed_ = false;
    if (onRelease) onRelease(clicks);
    if (clicks && onClick) onClick();
    return true;
}
