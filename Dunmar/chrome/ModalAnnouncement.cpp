#include "chrome/ModalAnnouncement.h"

#include "localisation/LanguageNotifier.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

// What marks a widget as a modal: a child of it, so that it lives and goes with the modal.
class AnnouncementMark : public QObject {
public:
    AnnouncementMark(QWidget* modal, ModalAnnouncement what) : QObject(modal), what_(std::move(what)) {
        connect(&LanguageNotifier::shared(), &LanguageNotifier::appLanguageChanged, this,
                [modal] { modalannouncement::textsChanged(modal); });
    }
    const ModalAnnouncement& what() const { return what_; }

private:
    ModalAnnouncement what_;
};

AnnouncementMark* markOf(const QWidget* widget) {
    if (!widget) return nullptr;
    for (QObject* child : widget->children())
        if (auto* mark = dynamic_cast<AnnouncementMark*>(child)) return mark;
    return nullptr;
}

QAccessible::Role roleOf(const ModalAnnouncement& what) {
    return what.role == ModalAnnouncement::Role::alert ? QAccessible::AlertMessage : QAccessible::Dialog;
}

// The modal as assistive technology sees it: its role, its title as its name and its text as its
// description, read from the mark each time they are asked for.
class ModalAccessible : public QAccessibleWidget {
public:
    explicit ModalAccessible(QWidget* modal) : QAccessibleWidget(modal, QAccessible::Dialog) {}

    QAccessible::Role role() const override {
        const AnnouncementMark* mark = markOf(widget());
        return mark ? roleOf(mark->what()) : QAccessibleWidget::role();
    }

    QString text(QAccessible::Text t) const override {
        const AnnouncementMark* mark = markOf(widget());
        if (!mark) return QAccessibleWidget::text(t);
        const ModalAnnouncement& what = mark->what();
        if (t == QAccessible::Name && what.title) return what.title();
        if (t == QAccessible::Description) return what.message ? what.message() : QString();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* modalFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && markOf(widget)) return new ModalAccessible(widget);
    return nullptr;
}

} // namespace

namespace modalannouncement {

void announce(QWidget* modal, ModalAnnouncement what) {
    if (!modal) return;
    static const bool installed = [] {
        QAccessible::installFactory(modalFactory);
        return true;
    }();
    (void)installed;
    delete markOf(modal);
    new AnnouncementMark(modal, std::move(what));
    // Assistive technology may have met the modal before it said what it is (its showing is
    // announced as it happens): the interface made then, a plain box, gives way to the modal's own.
    if (QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(modal);
        seen && !dynamic_cast<ModalAccessible*>(seen)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(seen));
        QAccessible::queryAccessibleInterface(modal);
    }
    textsChanged(modal);
}

const ModalAnnouncement* of(const QWidget* widget) {
    const AnnouncementMark* mark = markOf(widget);
    return mark ? &mark->what() : nullptr;
}

void textsChanged(QWidget* modal) {
    if (!modal || !QAccessible::isActive()) return;
    QAccessibleEvent name(modal, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&name);
    QAccessibleEvent description(modal, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&description);
}

} // namespace modalannouncement
