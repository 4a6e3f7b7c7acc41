#include "dictation/DictationWindowWatch.h"

#include "dictation/DictationManager.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

DictationWindowWatch::DictationWindowWatch(DictationManager& dictation, QWidget* window, QObject* parent)
    : QObject(parent), dictation_(dictation), window_(window) {
    if (!window_) return;
    window_->installEventFilter(this);
    watchSurface();
}

DictationWindowWatch::~DictationWindowWatch() {
    if (window_) window_->removeEventFilter(this);
    if (surface_) surface_->removeEventFilter(this);
}

void DictationWindowWatch::watchSurface() {
    QWindow* surface = window_ ? window_->windowHandle() : nullptr;
    if (surface == surface_) return;
    if (surface_) surface_->removeEventFilter(this);
    surface_ = surface;
    if (surface_) surface_->installEventFilter(this);
}

bool DictationWindowWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Hide:
            dictation_.endRecording(RecordingEnd::windowHidden);
            break;
        case QEvent::WindowStateChange:
            // Minimised, whether or not the desktop also reports the window hidden.
            if (window_->isMinimized()) {
                dictation_.endRecording(RecordingEnd::windowHidden);
                break;
            }
            watchSurface();
            dictation_.deliverKept();
            break;
        case QEvent::Show:
            watchSurface();
            dictation_.deliverKept();
            break;
        case QEvent::WinIdChange:
            watchSurface();
            break;
        default:
            break;
        }
    } else if (watched == surface_ && event->type() == QEvent::Expose && surface_->isExposed()) {
        // Qt counts the window as shown before the desktop has put it on the screen: the words
        // wait for the screen itself to show it.
        dictation_.deliverKept();
    }
    return QObject::eventFilter(watched, event);
}
