#pragma once

#include <QObject>
#include <QPointer>

class DictationManager;
class QWidget;

// The window the text is typed into, as dictation follows it. Hidden, it ends the recording,
// whoever began it: nobody holds a key for a window they cannot see, and the words said so far
// wait for the window. Shown again, those words are typed where they were aimed.
class DictationWindowWatch : public QObject {
    Q_OBJECT
public:
    DictationWindowWatch(DictationManager& dictation, QWidget* window, QObject* parent = nullptr);
    ~DictationWindowWatch() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DictationManager& dictation_;
    QPointer<QWidget> window_;
};
