#include "dictation/DictationWindowWatch.h"

#include "dictation/DictationManager.h"

#include <QEvent>
#include <QWidget>

DictationWindowWatch::DictationWindowWatch(DictationManager& dictation, QWidget* window, QObject* parent)
    : QObject(parent), dictation_(dictation), window_(window) {
    if (window_) window_->installEventFilter(this);
}

DictationWindowWatch::~DictationWindowWatch() {
    if (window_) window_->removeEventFilter(this);
}

bool DictationWindowWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        // Minimised by the desktop counts as hidden too: the window is off the screen either way.
        if (event->type() == QEvent::Hide) dictation_.endRecording(RecordingEnd::windowHidden);
        if (event->type() == QEvent::Show) dictation_.deliverKept();
    }
    return QObject::eventFilter(watched, event);
}
