#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <string_view>

// Work started for one target often ends later: dictated text, a formatter's output, a file's load,
// keys held after an answer, a picker's paste, git's answers and errors, a usage refresh, a command
// chosen in the palette. Each such result carries the identity of what it was started for (an
// object, and the key it was started under: a document's text, a pane's shell, a repository, an
// account), never a place in a list, and reaches its target through one door, `late::land`: only
// while that target is still there and, where it matters, still the one shown. Otherwise the
// result is dropped, or said where the user looks, as its row in the table below says. Nothing
// ever lands on whatever stands in the target's place now.
namespace late {

enum class Path {
    dictatedText,
    formatterOutput,
    fileLoad,
    heldKeys,
    pickerPaste,
    sshCommand,
    gitAction,
    gitStatus,
    gitDiff,
    gitFetch,
    usageRefresh,
    paletteCommand,
    // Not a path: how many there are. New paths go above it, and each needs its row below.
    count
};

struct PathRule {
    Path path;
    std::string_view name;
    // What the result finds its target by.
    std::string_view identity;
    // Whether a result whose target went is said (the user learns what became of it), or dropped.
    bool saidWhenGone;
};

// One row per path, in the enumeration's order.
inline constexpr auto kPaths = std::to_array<PathRule>({
    {Path::dictatedText, "dictated text",
     "the pane's tabId and its shell's process, or the editor's document", true},
    {Path::formatterOutput, "formatter output", "the editor view and the text it formatted", true},
    {Path::fileLoad, "file load", "the editor's document, while an open tab holds it", false},
    {Path::heldKeys, "keys held after an answer", "the view that had the keyboard, while it still has it",
     false},
    {Path::pickerPaste, "picker paste",
     "the pane and shell that had the keyboard when the pick came, while it has it", false},
    {Path::sshCommand, "SSH connect command", "the new tab's pane and its shell's process", false},
    {Path::gitAction, "git button results and errors", "the panel and the repository's top level", true},
    {Path::gitStatus, "git status", "the panel and the folder it follows", false},
    {Path::gitDiff, "git diff", "the panel, the repository's top level and the file asked for", false},
    {Path::gitFetch, "git fetch", "the panel and the repository's top level", false},
    {Path::usageRefresh, "usage refresh", "the credentials the request was sent with", false},
    {Path::paletteCommand, "palette command", "the pane on show when the palette opened, while on show",
     true},
});

// A new path without its row, or a row out of place, does not build.
static_assert(kPaths.size() == static_cast<std::size_t>(Path::count),
              "every late result path has its row in kPaths, and every row its path");
constexpr bool pathRowsInOrder() {
    for (std::size_t i = 0; i < kPaths.size(); ++i)
        if (static_cast<std::size_t>(kPaths[i].path) != i) return false;
    return true;
}
static_assert(pathRowsInOrder(), "the rows of kPaths follow the enumeration's order");

constexpr const PathRule& rule(Path path) {
    return kPaths[static_cast<std::size_t>(path)];
}

// What a result was started for. Made where the work starts, on the main thread.
class Target {
public:
    // Nothing: a result for it never lands.
    Target() = default;
    // The object itself, while it lives.
    explicit Target(const QObject* object);
    // What `holder` holds under `key`: there while `holder` lives and `keyNow` (asked when the
    // result arrives) still gives `key`; none from it says that it holds nothing now.
    Target(const QObject* holder, QString key, std::function<std::optional<QString>()> keyNow);

    // Also only while `shown` says the target is the one shown.
    Target& whileShown(std::function<bool()> shown);

    bool isThere() const;
    const QString& key() const { return key_; }
    // The object that holds the target; none once it has gone.
    QObject* holder() const { return holder_; }

private:
    QPointer<QObject> holder_;
    bool made_ = false;
    QString key_;
    std::function<std::optional<QString>()> keyNow_;
    std::function<bool()> shown_;
};

// The door: `apply` runs when `target` is there; otherwise `said` runs when the path says results
// whose target went are said (and nothing runs when it says they are dropped). True when it landed.
bool land(Path path, const Target& target, const std::function<void()>& apply,
          const std::function<void()>& said = {});

// How many results of `path` landed, and how many found their target gone, since the start.
struct Tally {
    int landed = 0;
    int gone = 0;
};
Tally tally(Path path);

} // namespace late
