#include "webpicker/DropDownDismissal.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

DropDownDismissal::DropDownDismissal(QWidget* list, QWidget* toggle, QObject* parent)
    : QObject(parent), list_(list), toggle_(toggle) {}

DropDownDismissal::~DropDownDismissal() {
    disarm();
}

void DropDownDismissal::arm() {
    if (armed_) return;
    armed_ = true;
    qApp->installEventFilter(this);
}

void DropDownDismissal::disarm() {
    if (!armed_) return;
    armed_ = false;
    qApp->removeEventFilter(this);
}

void DropDownDismissal::dismiss() {
    disarm();
    if (onDismiss) onDismiss();
}

bool DropDownDismissal::eventFilter(QObject* watched, QEvent* event) {
    if (!armed_ || !watched->isWidgetType() || !list_) return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        const auto inside = [&global](QWidget* w) {
            return w && w->isVisible() && w->rect().contains(w->mapFromGlobal(global));
        };
        if (!inside(list_) && !inside(toggle_)) dismiss();
        return false;
    }
    case QEvent::WindowDeactivate:
        // A click in another program, or another window of this one: the list is left behind.
        if (widget == list_->window()) dismiss();
        return false;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || widget->window() != list_->window()) return false;
        // Escape is the list's: no shortcut of the window takes it, and the widget with the
        // keyboard (a shell, the address bar) never sees it.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        dismiss();
        return true;
    }
    default:
        return false;
    }
}
