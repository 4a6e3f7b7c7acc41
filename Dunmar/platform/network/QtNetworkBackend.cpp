// The network module: requests, WebSockets and the keyring through Qt's libraries, behind the
// program's plain interface. The program opens it the first time something goes on the network.
#include "platform/NetworkBackend.h"
#include "platform/network/HttpExchange.h"
#include "platform/network/QtWebSocketChannel.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QThread>
#include <qt6keychain/keychain.h>

namespace {

// One manager per thread, made at its first request: a manager belongs to its thread.
QNetworkAccessManager& threadManager() {
    // The QPointer clears itself when its manager is deleted, so a later request on this thread
    // builds a fresh one.
    thread_local QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        QCoreApplication* app = QCoreApplication::instance();
        // On the application's thread, the manager is parented to the application and goes with
        // it.
        if (app && app->thread() == QThread::currentThread()) {
            manager = new QNetworkAccessManager(app);
        } else {
            manager = new QNetworkAccessManager;
            QNetworkAccessManager* made = manager;
            // Other threads have no parent to hold the manager, so it is deleted when its thread
            // finishes. A direct connection runs the deletion as the signal is emitted, without
            // needing that thread's event loop.
            QObject::connect(QThread::currentThread(), &QThread::finished, made, [made] { delete made; },
                             Qt::DirectConnection);
        }
    }
    return *manager;
}

class QtNetworkBackend final : public NetworkBackend {
public:
    void fetch(const HttpRequest& request, FetchOptions options, QObject* context,
               std::function<void(FetchAnswer)> done) override {
        exchange(threadManager(), request, std::move(options), context, std::move(done));
    }

    std::unique_ptr<WebSocketChannel> openChannel(const WebSocketOptions& options,
                                                  WebSocketEvents events) override {
        return std::make_unique<QtWebSocketChannel>(options, std::move(events));
    }

    void writeSecret(const QString& service, const QString& key, const QString& value,
                     std::function<void(bool)> done) override {
        // Auto-delete frees each job after it emits finished, so none of these jobs is kept or
        // deleted here.
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setAutoDelete(true);
        job->setKey(key);
        job->setTextData(value);
        QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* j) {
            // Success is reported only on NoError; any other keychain error reads as false.
            if (done) done(j->error() == QKeychain::NoError);
        });
        job->start();
    }

    void readSecret(const QString& service, const QString& key,
                    std::function<void(std::optional<QString>)> done) override {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setAutoDelete(true);
        job->setKey(key);
        QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* j) {
            std::optional<QString> value;
            // Any error, a missing entry included, gives an empty optional, so callers cannot tell
            // "absent" from "unreadable".
            if (j->error() == QKeychain::NoError) value = static_cast<QKeychain::ReadPasswordJob*>(j)->textData();
            if (done) done(value);
        });
        job->start();
    }

    void removeSecret(const QString& service, const QString& key, std::function<void()> done) override {
        auto* job = new QKeychain::DeletePasswordJob(service);
        job->setAutoDelete(true);
        job->setKey(key);
        QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job*) {
            // Runs whatever the outcome; the job's error is not passed on.
            if (done) done();
        });
        job->start();
    }
};

} // namespace

// Exported with C linkage and default visibility, so it can be looked up by this plain name once
// the module is loaded.
extern "C" __attribute__((visibility("default"))) NetworkBackend* dunmarNetworkBackend() {
    // A single backend for the process, built on the first call.
    static QtNetworkBackend backend;
    return &backend;
}
