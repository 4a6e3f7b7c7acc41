/*
 * Keeps one tally per path and decides in `land` whether a result reaches its target.
 * `Target::isThere` asks in turn whether the target was made, whether its holder still lives,
 * whether the holder still gives the starting key, and whether it is still shown.
 */
#include "platform/LateResult.h"

#include <map>

namespace late {
namespace {

std::map<Path, Tally>& tallies() {
    // A static local is built on first use, whatever order other statics start in.
    static std::map<Path, Tally> all;
    return all;
}

} // namespace

Target::Target(const QObject* object) : holder_(const_cast<QObject*>(object)), made_(object != nullptr) {}

Target::Target(const QObject* holder, QString key, std::function<std::optional<QString>()> keyNow)
    : holder_(const_cast<QObject*>(holder)), made_(holder != nullptr), key_(std::move(key)),
      keyNow_(std::move(keyNow)) {}

Target& Target::whileShown(std::function<bool()> shown) {
    shown_ = std::move(shown);
    return *this;
}

bool Target::isThere() const {
    if (!made_ || !holder_) return false;
    // keyNow_ is asked at arrival: an empty optional or another key means the holder no longer
    // holds what the work began for.
    if (keyNow_ && keyNow_() != key_) return false;
    return !shown_ || shown_();
}

bool land(Path path, const Target& target, const std::function<void()>& apply,
          const std::function<void()>& said) {
    // operator[] makes a zero tally for a path on its first result.
    Tally& tally = tallies()[path];
    if (target.isThere()) {
        ++tally.landed;
        if (apply) apply();
        return true;
    }
    ++tally.gone;
    // With no `said`, nothing runs, yet the result still counts as gone.
    if (rule(path).saidWhenGone && said) said();
    return false;
}

Tally tally(Path path) {
    const auto it = tallies().find(path);
    // A path with no result yet reads as zero and zero, without adding an entry.
    return it == tallies().end() ? Tally{} : it->second;
}

} // namespace late
