/*
 * Sends each keyring call to the network backend when its module loaded, and otherwise answers
 * with the module's fault. Without the backend the answer goes through a zero-delay timer, so
 * `done` still runs after the call has returned.
 */
#include "platform/Keyring.h"

#include "platform/NetworkBackend.h"

#include <QCoreApplication>
#include <QTimer>

namespace keyring {

namespace {

void later(std::function<void()> answer) {
    // With the application object as context, the answer is dropped if that object is gone before
    // the event loop runs it.
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(answer));
}

} // namespace

void write(const QString& service, const QString& key, const QString& value,
           std::function<void(bool, const std::optional<ModuleFault>&)> done) {
    const LoadedModule<NetworkBackend>& module = networkModule();
    if (module.backend)
        return module.backend->writeSecret(service, key, value, [done = std::move(done)](bool written) {
            // The backend answers with no fault: the module was there, whatever the keyring said.
            if (done) done(written, std::nullopt);
        });
    // The fault is copied into the lambda now, so the later answer tells why the keyring could not
    // be asked.
    later([done = std::move(done), fault = module.fault] {
        if (done) done(false, fault);
    });
}

void read(const QString& service, const QString& key,
          std::function<void(std::optional<QString>, const std::optional<ModuleFault>&)> done) {
    const LoadedModule<NetworkBackend>& module = networkModule();
    if (module.backend)
        return module.backend->readSecret(service, key,
                                          [done = std::move(done)](std::optional<QString> value) {
                                              if (done) done(std::move(value), std::nullopt);
                                          });
    later([done = std::move(done), fault = module.fault] {
        if (done) done(std::nullopt, fault);
    });
}

void remove(const QString& service, const QString& key, std::function<void()> done) {
    if (NetworkBackend* backend = networkModule().backend)
        return backend->removeSecret(service, key, std::move(done));
    // remove reports no fault: without the module its callback just runs later.
    later([done = std::move(done)] {
        if (done) done();
    });
}

} // namespace keyring
