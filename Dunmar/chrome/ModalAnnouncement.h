#pragma once

#include <QString>
#include <functional>

class QWidget;

// What a modal (a question, a warning, a sheet, a panel that holds the keyboard) is to assistive
// technology: a dialog, or an alert when it warns, named by its title and described by its text, as
// the desktop's own dialogs are. A screen reader says all of that when the focus goes into it; a
// modal without it is an unnamed box, and nothing is said until the user tabs to an answer.
//
// Every modal takes the keyboard through ModalKeys, which takes one of these with it: no modal can
// hold the keys without saying what it is.
struct ModalAnnouncement {
    enum class Role { dialog, alert };
    Role role = Role::dialog;
    // Read each time assistive technology asks, so that it is said in the language on show.
    std::function<QString()> title;
    // The question's or the warning's text; unset for a modal that has none.
    std::function<QString()> message = {};
};

namespace modalannouncement {

// Makes `modal` announce itself as `what` says. Whenever it is done (before or after the modal was
// first shown to assistive technology), what a screen reader reads from then on is `what`. Its texts
// are said again when the interface's language changes.
void announce(QWidget* modal, ModalAnnouncement what);

// What `widget` announces itself as; nullptr for a widget that is no modal.
const ModalAnnouncement* of(const QWidget* widget);

// Tells assistive technology that the title or the text of `modal` changed.
void textsChanged(QWidget* modal);

} // namespace modalannouncement
