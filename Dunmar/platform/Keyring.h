#pragma once

#include "platform/ProgramModule.h"

#include <QString>
#include <functional>
#include <optional>

// The user's keyring (Secret Service), reached through the network module, which carries its
// library. Every answer comes later, on the calling thread. Without a keyring service, writes fail
// and reads find nothing; without the module the keyring cannot be asked at all, and every answer
// says so (`unavailable`), so that no caller takes it for an empty keyring.
namespace keyring {

void write(const QString& service, const QString& key, const QString& value,
           std::function<void(bool written, const std::optional<ModuleFault>& unavailable)> done);
void read(
    const QString& service, const QString& key,
    std::function<void(std::optional<QString> value, const std::optional<ModuleFault>& unavailable)> done);
// A missing item is no error.
void remove(const QString& service, const QString& key, std::function<void()> done);

} // namespace keyring
