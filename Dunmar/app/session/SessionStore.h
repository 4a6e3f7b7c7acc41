#pragma once

#include "app/session/SessionFormat.h"
#include "app/session/SessionRestore.h"

#include <functional>
#include <optional>

class Defaults;

// Saving and restoring the open tabs through the defaults store. While a restore runs, saves are
// skipped: a save after each rebuilt tab would replace the stored list with the part restored so
// far, and a crash halfway would lose the rest. The controller saves once when the restore ends.
class SessionStore {
public:
    explicit SessionStore(Defaults& defaults);

    Defaults& defaults() const { return defaults_; }

    // Builds the snapshot and writes it; while restoring, or once a restore was stopped halfway,
    // nothing is built or written and the answer is false.
    bool save(const std::function<session::SessionSnapshot()>& build);

    // The plan of what to rebuild, or none when nothing is stored. A stored list that is no list at
    // all is moved aside (Defaults::setAside).
    std::optional<session::RestorePlan>
    restorePlan(const std::function<bool(const QString&)>& isDirectory = session::isExistingDirectory);

    bool isRestoring() const { return restoringDepth_ > 0; }
    // A restore stopped halfway: the stored tabs are more than the open ones, and no later save
    // may replace them with the part that was rebuilt.
    void keepStoredSession() { keptStored_ = true; }

    // Marks a restore as running for the guard's lifetime; saves are skipped until it ends.
    class RestoreGuard {
    public:
        explicit RestoreGuard(SessionStore& store) : store_(&store) { ++store_->restoringDepth_; }
        RestoreGuard(RestoreGuard&& other) noexcept : store_(other.store_) { other.store_ = nullptr; }
        RestoreGuard(const RestoreGuard&) = delete;
        RestoreGuard& operator=(const RestoreGuard&) = delete;
        RestoreGuard& operator=(RestoreGuard&&) = delete;
        ~RestoreGuard() {
            if (store_) --store_->restoringDepth_;
        }

    private:
        SessionStore* store_ = nullptr;
    };
    [[nodiscard]] RestoreGuard beginRestore() { return RestoreGuard(*this); }

private:
    // The stored list's elements as written; the first call also keeps those that are no entries.
    QList<jsontext::Part> storedEntries();

    Defaults& defaults_;
    // Elements of the stored list that are no entries at all, written back after the tabs; read
    // once, before the first save or restore.
    std::optional<QList<QByteArray>> keptEntries_;
    int restoringDepth_ = 0;
    bool keptStored_ = false;
};
