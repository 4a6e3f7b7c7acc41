#pragma once

#include <QObject>
#include <QRectF>
#include <functional>

class QWidget;

// Hover, press and release of a widget that acts as a button. The widget says how each state looks;
// this says when each happens, the same way for every button of the chrome and its panels. Only the
// left button counts: a left press presses, and the left release clicks when it comes up inside.
// Presses of other buttons go on to the parent, as a plain widget lets them.
class HoverClick : public QObject {
public:
    // Watches `widget`'s events; the widget, an instance of a class of its own, owns it.
    explicit HoverClick(QWidget* widget);

    // Where a release must come up to click; the whole widget when unset.
    std::function<QRectF()> hitArea;
    // By default only where the release comes up decides: leaving with the button held and coming
    // back still clicks. Set, leaving cancels the click.
    bool leaveCancelsClick = false;
    // Presses and releases of the other buttons stop at the widget instead of reaching its parent.
    bool keepsOtherButtons = false;
    // While this answers false, the pointer entering does not hover the widget, and presses and
    // releases change nothing (they still stop at the widget).
    std::function<bool()> isEnabled;

    // The pointer entered (true) or left (false, whether or not it hovered before).
    std::function<void(bool hovered)> onHover;
    std::function<void()> onPress;
    // Every left release, before the click it may make.
    std::function<void(bool clicks)> onRelease;
    // Last, since the owner may take the widget away in answer.
    std::function<void()> onClick;

    bool isHovered() const { return hovered_; }
    // Held since a press on the widget, without the pointer having left it.
    bool isPressed() const { return pressed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool enabled() const { return !isEnabled || isEnabled(); }
    bool press();
    bool release(const QPointF& position);

    QWidget* widget_ = nullptr;
    bool hovered_ = false;
    bool pressed_ = false;
};
