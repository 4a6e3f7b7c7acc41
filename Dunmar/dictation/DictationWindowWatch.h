#pragma once

#include <QObject>
#include <QPointer>

class DictationManager;
class QWidget;
class QWindow;

// The window the text is typed into, as dictation follows it. Hidden or minimised, it ends the
// recording, whoever began it: nobody holds a key for a window they cannot see, and the words said
// so far wait for the window. Back on the screen, those words are typed where they were aimed.
class DictationWindowWatch : public QObject {
    Q_OBJECT
public:
    DictationWindowWatch(DictationManager& dictation, QWidget* window, QObject* parent = nullptr);
    ~DictationWindowWatch() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Follows the window's surface on the desktop, which Qt makes when the window is first shown.
    void watchSurface();

    DictationManager& dictation_;
    QPointer<QWidget> window_;
    QPointer<QWindow> surface_;
};
