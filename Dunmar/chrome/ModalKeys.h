#pragma once

#include "chrome/ModalAnnouncement.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <functional>

class QKeyEvent;
class QWidget;

// The keyboard of a window while a sheet, an alert or a modal panel is shown in it. Every key the
// window gets is the modal's: Return chooses its default answer and Escape cancels (each only where
// the modal has one); Tab and Shift+Tab move a visible focus among the modal's stops (its answers,
// its controls: see KeyStops.h) from the one that has it, and on an answer that has it Space and
// Return press that answer and the arrows move to the answers beside it. A question comes up with
// the focus shown on its default answer, as the desktop's own dialogs do. The modal's own widgets
// (a settings field, a switch with the focus) get the rest, and nothing reaches what lies behind
// it: not the shell, not the document, not the window's own key routing, and no
// shortcut of the window fires. Keys are taken at the window as well as at its widgets, so that a
// view behind that still has the focus (the window's showing hands it back to a pane) gets nothing.
//
// It holds the keys from its making until release() or its end, and only while the modal is shown:
// an editor's panel hidden with its tab leaves the other tabs their keys meanwhile. The modal's
// owner keeps it and releases it while the modal is still whole.
class ModalKeys : public QObject {
public:
    // Takes the keyboard into `modal`: the focus goes to `focus` inside it (a question's default
    // answer), shown as the keys show it, or to the modal itself. The modal says what it is to assistive
    // technology first, so that a screen reader hears its role, title and text with the answer the focus
    // comes to.
    ModalKeys(QWidget* modal, ModalAnnouncement announcement, QWidget* focus = nullptr);
    ~ModalKeys() override;
    ModalKeys(const ModalKeys&) = delete;
    ModalKeys& operator=(const ModalKeys&) = delete;

    std::function<void()> onReturn;
    std::function<void()> onEscape;
    // A key the modal does not answer, typed for what lies behind it: true when that keeps it (a
    // loading panel hands the keys typed meanwhile to the text that is coming in); unset, or
    // false, and it goes nowhere, as every other key. A modal that keeps keys behind answers only
    // Return and Escape: its Tab, Space and arrows are typed for what lies behind.
    std::function<bool(const QEvent* key)> onKeyBehind;

    // The modal came up without the user asking for it: Space and Return answer it only once it has
    // been in sight for the desktop's double-click interval (or for the milliseconds the
    // application's property kAnswerDelayProperty names, where it is set), and never by the repeats
    // of a key held down. Such a question can come up while the user types for what lies behind it
    // (the last shell ending on its own asks to quit, text kept from an earlier run is offered at
    // start, a tab coming back asks about its file): the Space or Return typed next was meant for the
    // shell or the document, not for an answer the user has not read. Escape still cancels at once.
    // A modal the user's own key or click brings up takes the keys typed after it at once, as
    // typed: they were typed for it.
    void answerOnlyOnceSeen() { onlyOnceSeen_ = true; }
    static constexpr const char* kAnswerDelayProperty = "dunmarAnswerDelayMs";

    // Lets the keys go; the keyboard goes back to the view that had it before, unless the user has
    // since put it elsewhere.
    void release();
    bool isHolding() const { return holding_; }
    // Whether Space and Return answer now: always, or for a modal that came unasked, once it has been
    // in sight long enough.
    bool takesAnswers() const;
    // The window whose keys it takes, and the view that had the keyboard before the modal.
    QWidget* window() const { return window_; }
    QWidget* focusBefore() const { return focusBefore_; }

    // Where the keyboard of `window` belongs while a modal holds it: the control of the modal
    // shown on top there that last had the focus (the modal itself when none had), or null when
    // no modal holds that window's keys. Whatever hands the window's keyboard out (its showing, a
    // palette closing) asks here first, so that no key is given to a view the modal keeps them from.
    static QWidget* keyboardHolder(const QWidget* window);
    // The owner of the window `inside` lies in says where its keyboard goes when a modal lets it
    // go and the view that had it before has gone meanwhile (a palette that opened the modal): a
    // view the modal held the keys from never gets them by Qt's own move along the focus chain.
    static void setKeyboardDoor(QWidget* inside, std::function<void()> door);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The modal shown in `window` that lies over the others there, which has its keys.
    static const ModalKeys* topOf(const QWidget* window);
    bool isShown() const;
    bool isInside(const QObject* object) const;
    bool answer(const QKeyEvent* key);
    // Whether a key that presses an answer counts: not a repeat, and the modal in sight long enough.
    bool answersNow(const QKeyEvent* key) const;
    // The modal's stop that has the focus; none while the modal itself has it.
    QWidget* focusedStop() const;
    // Moves the focus `step` stops on, round the end: through every stop, or through the answers
    // in the row of the one that has the focus.
    bool moveFocus(int step, bool amongAnswers);

    QPointer<QWidget> modal_;
    QPointer<QWidget> window_;
    QPointer<QWidget> focusBefore_;
    bool holding_ = false;
    bool onlyOnceSeen_ = false;
    // Since the modal last came into sight: made, its page or its window shown, the window active.
    QElapsedTimer inSight_;
};
