#pragma once

#include "git/GitInProgress.h"
#include "localisation/LocText.h"

#include <QByteArray>
#include <variant>

// A button's press refused before its git work ran, and why.
struct Refused {
    LocText reason;
};

// One button's git work at a time per repository, whichever panel shows it (two tabs may show the
// same repository, or two worktrees of it, which share stashes and branches). Held by the worker
// for as long as the work runs.
class RepositoryClaim {
public:
    RepositoryClaim() = default;
    ~RepositoryClaim();
    RepositoryClaim(const RepositoryClaim&) = delete;
    RepositoryClaim& operator=(const RepositoryClaim&) = delete;
    // False when another button's work holds `commonDir`.
    bool claim(const QByteArray& commonDir);

private:
    QByteArray held_;
};

// The worker's side of the door every button of the panel goes through before its git work: the
// repository is read afresh from git's own files and claimed; the press is refused while git has
// an operation under way there, while another button works there, or when the read is not sure.
// Blocks.
std::variant<Refused, GitPress> enterDoor(const QString& topLevel, const GitTimeLimits& limits,
                                          RepositoryClaim& claim);
