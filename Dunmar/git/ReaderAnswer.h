#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

// What the repository reader (reader/, started by GitReader) answered, field by field. Its stream
// is read whole or not at all: a field cut short, a tag this program does not know, another
// version of the format or a missing end make the answer none.

// Where the folder stands, as the reader found it.
enum class RepoKind {
    workTree,   // inside a work tree: the rest describes it
    none,       // in no repository: tracking can be started
    bare,       // in a bare repository, which has no work tree
    gitDir,     // inside a repository's own folder (".git")
    noWorkTree, // in a repository whose work tree is elsewhere
    otherOwner, // in a repository another user owns, which git does not read for this one
    unreadable, // in a repository the reader cannot read (its words say why)
};

// How HEAD stands.
enum class HeadKind { branch, unborn, detached };

struct ReaderAnswer {
    RepoKind kind = RepoKind::none;
    QString detail; // the reader's words for otherOwner and unreadable
    QString topLevel;
    QString gitDir;
    QString commonDir;
    HeadKind head = HeadKind::unborn;
    QString branch;
    QString headId; // abbreviated
    bool hasConfiguredUpstream = false;
    QString upstreamRemote;
    QString upstreamMerge;
    std::optional<std::pair<int, int>> counts; // ahead, behind
    QString operation;                         // "merge", "rebase", ...; empty when none runs
    bool promisor = false;
    std::vector<std::pair<QString, QString>> remotes; // name, URL, in the configuration's order
    std::optional<QString> lastCommit;
    std::optional<QByteArray> status; // porcelain v1 -z
    QString statusError;
    std::optional<QByteArray> staged;
    std::optional<QByteArray> unstaged;
    QString diffError;
    std::optional<QString> headCommit; // full id
    QString uploadedTo;                // a remote-tracking branch that holds it
    QString uploadedError;             // why that could not be told
};

inline constexpr char kReaderFormatVersion[] = "1";

std::optional<ReaderAnswer> parseReaderAnswer(const QByteArray& stream);
