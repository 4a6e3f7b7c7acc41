#pragma once

#include <QList>
#include <functional>
#include <optional>

class QWidget;

// The places the keyboard stops at inside a modal (a question's answers, the settings panel's
// controls), as on the desktop's own dialogs: Tab and Shift+Tab move a visible focus from stop to
// stop in reading order, and a stop shows a ring while the keys put the focus there (a click
// leaves none). Most of our controls are painted and take no focus of their own, so they say here
// that they are stops; the modal's keyboard (ModalKeys) moves among them.
//
// A button stop is pressed by Space, and by Return once the focus is on it; its press is the same
// one a screen reader's press action runs, so keys, pointer and assistive technology go through one
// door. A control stop (a switch, a slider, a choice) reads its keys itself.
namespace keystops {

enum class Kind { button, control };

// Makes `widget` a button stop whose press runs `press`. `ringRadius` rounds the focus ring like
// the button's own corners.
void markButton(QWidget* widget, std::function<void()> press, qreal ringRadius = 6);
// A button stop that is one of several choices (a language, a theme): `chosen` says whether it is
// the one chosen now, which a screen reader tells with it.
void markChoice(QWidget* widget, std::function<void()> press, std::function<bool()> chosen,
                qreal ringRadius = 6);
// Makes `widget` a control stop; it takes the focus when the keys reach it.
void markControl(QWidget* widget, qreal ringRadius = 4);

bool isStop(const QWidget* widget);
bool isButton(const QWidget* widget);
// Presses a button stop as its click would; false for anything else.
bool press(QWidget* widget);
// Whether a choice is the chosen one; none for any other widget.
std::optional<bool> isChosen(const QWidget* widget);

// The stops inside `root` that can be reached now (shown as far as `root` goes and enabled), in
// reading order: line by line from the top, left to right within a line.
QList<QWidget*> inReadingOrder(const QWidget* root);

// Gives a stop the focus as the keys would, with its ring shown (a question's default answer as the
// question comes up).
void focusShowingRing(QWidget* widget);

// Whether `widget` shows its focus ring now (the keys put the focus there).
bool showsRing(const QWidget* widget);

} // namespace keystops
