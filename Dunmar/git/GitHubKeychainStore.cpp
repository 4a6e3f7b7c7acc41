/*
 * Keeps the keyring's tokens behind an in-memory copy per key. save and deleteKey first drop the
 * copy and bump the key's generation. A keyring answer fills the copy only when the generation it
 * saw is still current. load answers from the copy when there is one and asks the keyring
 * otherwise.
 */
#include "git/GitHubKeychainStore.h"

#include "platform/Keyring.h"

#include <QHash>

namespace {

struct Memory {
    QHash<QString, QString> values;
    // Bumped by every save and delete: an older save that finishes late must not put back a value
    // that a later call has replaced or removed.
    QHash<QString, quint64> generation;
};

Memory& memory() {
    static Memory m;
    return m;
}

// Returns the new generation; a key's first bump gives 1, since a missing entry starts at 0.
quint64 bump(const QString& key) {
    return ++memory().generation[key];
}

} // namespace

void GitHubKeychainStore::save(const QString& key, const QString& value,
                               std::function<void(bool, const Unavailable&)> done) {
    memory().values.remove(key);
    const quint64 generation = bump(key);
    keyring::write(service(), key, value,
                   [key, value, generation, done](bool saved, const Unavailable& unavailable) {
                       if (saved && memory().generation.value(key) == generation)
                           memory().values.insert(key, value);
                       if (done) done(saved, unavailable);
                   });
}

void GitHubKeychainStore::load(const QString& key,
                               std::function<void(std::optional<QString>, const Unavailable&)> done) {
    // A value held in memory answers at once, with no fault.
    if (const auto it = memory().values.constFind(key); it != memory().values.constEnd()) {
        if (done) done(*it, std::nullopt);
        return;
    }
    // A save or delete made while this read is pending bumps the generation, so the value read is
    // passed on but not kept.
    const quint64 generation = memory().generation.value(key);
    keyring::read(service(), key,
                  [key, generation, done](std::optional<QString> value, const Unavailable& unavailable) {
                      if (value && memory().generation.value(key) == generation)
                          memory().values.insert(key, *value);
                      if (done) done(std::move(value), unavailable);
                  });
}

void GitHubKeychainStore::deleteKey(const QString& key, std::function<void()> done) {
    memory().values.remove(key);
    bump(key);
    keyring::remove(service(), key, [done] {
        if (done) done();
    });
}
