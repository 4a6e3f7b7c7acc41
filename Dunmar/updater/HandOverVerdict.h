#pragma once

#include <QString>

// The verdict on a new copy, one file beside the install ("Dunmar_verdict_<install>_<id>"): whoever makes it
// first decides, and nobody changes it after. The new copy makes it holding "up" once it has come
// up; the watcher that gives up on it, or a start that finds the hand-over cut short, makes it
// holding anything else first. Nothing is ever inferred from a folder going away.
enum class Verdict {
    undecided,
    cameUp,
    givenUp,
};

Verdict readVerdict(const QString& path);

enum class VerdictClaim {
    made,    // this call decided
    cameUp,  // decided before: the new copy came up
    givenUp, // decided before: it was given up on
    failed,  // nothing could be written: nothing is decided
};

// The new copy has come up. Only a verdict file of the install at `installRoot` is written.
VerdictClaim reportCameUp(const QString& path, const QString& installRoot);
// The new copy is given up on.
VerdictClaim claimGivenUp(const QString& path);
