#pragma once

#include "git/ReaderProcess.h"

#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

struct ReaderAnswer;

// The repository readers the program keeps between looks: one for each repository shown lately,
// and one spare that has read no repository yet. A look at a folder takes the reader of the
// repository that holds it, or the spare, or a new one, and gives it back with what it answered:
// a reader stays with the one repository it first read (one that answered about another is ended,
// so that no reader carries what one repository made of it into another's answers). Readers that
// have lain unused for a while, or lived long, are ended; so are all of them when the program
// quits. Safe from any thread.
namespace keptreaders {

struct Lease {
    std::unique_ptr<ReaderProcess> process;
    QString repository;            // the top level it has read, or empty for a reader that has read none
    QString folder;                // the folder it is asked about now
    QSet<QString> folders;         // folders it answered for: a folder reached through a link matches too
    QList<QByteArray> environment; // what it was started with: a changed home means a new reader
    qint64 started = 0;
};

// A reader for a look at `folder`; nothing, with `error` set, when none could be started (its file
// refused by the door, or no process).
std::optional<Lease> take(const QString& folder, QString& error);

// Hands the reader back after a look; `answer` is what it said, or nothing when it gave no answer
// (it has then been ended).
void giveBack(Lease lease, const ReaderAnswer* answer);

// Ends every reader, kept or at work (a look under way then fails at once).
void endAll();

// The processes of the readers kept now (for tests and benchmarks).
QList<pid_t> keptProcesses();

// Tests start their own program in the reader's place (one that never answers); nothing puts the
// program's own back. Every reader is ended first.
using Starter = std::function<std::unique_ptr<ReaderProcess>(QString& error)>;
void startForTests(Starter starter);

} // namespace keptreaders
