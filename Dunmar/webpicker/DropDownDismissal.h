#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

// Closes a list that drops over its panel once the user turns elsewhere: Escape pressed in its
// window (the key is the list's, it goes no further), or a press of a mouse button anywhere in the
// program outside the list and outside the button that opens it (that button toggles the list
// itself), or its window losing the focus to another (a click in another program). The press
// still goes on to what it was for. Watches only while armed.
class DropDownDismissal : public QObject {
public:
    DropDownDismissal(QWidget* list, QWidget* toggle, QObject* parent);
    ~DropDownDismissal() override;

    std::function<void()> onDismiss;

    void arm();
    void disarm();
    bool isArmed() const { return armed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dismiss();

    QPointer<QWidget> list_;
    QPointer<QWidget> toggle_;
    bool armed_ = false;
};
