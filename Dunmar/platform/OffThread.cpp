/*
 * Grows Qt's shared pool to the minimum worker count on each request, and queues calls to the
 * application object, optionally guarded by a QPointer.
 */
#include "platform/OffThread.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace offthread {

QThreadPool& pool() {
    QThreadPool* shared = QThreadPool::globalInstance();
    // Only ever raised; a larger maximum set elsewhere stays.
    if (shared->maxThreadCount() < kMinimumWorkers) shared->setMaxThreadCount(kMinimumWorkers);
    return *shared;
}

void post(std::function<void()> call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return; // the program has ended meanwhile
    QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

void post(QPointer<QObject> context, std::function<void()> call) {
    post([context = std::move(context), call = std::move(call)] {
        if (context) call();
    });
}

} // namespace offthread
