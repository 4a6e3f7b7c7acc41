#pragma once

#include "git/GitCommands.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

// A private copy of a work tree's index for git to stage and commit in (GIT_INDEX_FILE), so that a
// commit that fails (no identity, a hook that says no, a lock) leaves the user's own staging
// exactly as it was: the real index is never written until the commit exists. The copy lives in a
// folder of its own (0700) and goes with this object.
class ScratchIndex {
public:
    // Copies `indexFile` (absolute, as git named it). A missing index (a repository where nothing
    // was ever staged) is a valid start; anything but a regular file is not.
    explicit ScratchIndex(const QByteArray& indexFile);
    ~ScratchIndex();

    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    // `command` with its index the copy.
    GitCommand use(GitCommand command) const;
    // Writes `bytes` to a new file `name` in the same private folder, which goes with this object:
    // its path, or nothing with `error` saying why.
    std::optional<QString> writeFile(const QString& name, const QByteArray& bytes, QString* error) const;

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
    QString error_;
};
