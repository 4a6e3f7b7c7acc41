#include "platform/Keyring.h"

#include "platform/NetworkBackend.h"

#include <QCoreApplication>
#include <QTimer>

namespace keyring {

namespace {

void later(std::function<void()> answer) {
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(answer));
}

} // namespace

void write(const QString& service, const QString& key, const QString& value, std::function<void(bool)> done) {
    if (NetworkBackend* backend = networkBackend())
        return backend->writeSecret(service, key, value, std::move(done));
    later([done = std::move(done)] {
        if (done) done(false);
    });
}

void read(const QString& service, const QString& key, std::function<void(std::optional<QString>)> done) {
    if (NetworkBackend* backend = networkBackend()) return backend->readSecret(service, key, std::move(done));
    later([done = std::move(done)] {
        if (done) done(std::nullopt);
    });
}

void remove(const QString& service, const QString& key, std::function<void()> done) {
    if (NetworkBackend* backend = networkBackend()) return backend->removeSecret(service, key, std::move(done));
    later([done = std::move(done)] {
        if (done) done();
    });
}

} // namespace keyring
