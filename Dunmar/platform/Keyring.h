#pragma once

#include <QString>
#include <functional>
#include <optional>

// The user's keyring (Secret Service), reached through the network module, which carries its
// library. Every answer comes later, on the calling thread; without the module or a keyring
// service, writes fail and reads find nothing.
namespace keyring {

void write(const QString& service, const QString& key, const QString& value,
           std::function<void(bool written)> done);
void read(const QString& service, const QString& key, std::function<void(std::optional<QString>)> done);
// A missing item is no error.
void remove(const QString& service, const QString& key, std::function<void()> done);

} // namespace keyring
