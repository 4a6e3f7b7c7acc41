#pragma once

#include "git/GitStatus.h"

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
    // A file of git's own the reader could not read, which makes the folder unreadable: its path
    // (from the top level, or from ".git") and why ("fifo", "socket", "device", "folder", "other",
    // "denied", or the system's words).
    struct Refused {
        QByteArray path;
        QByteArray why;
    };
    std::optional<Refused> refused;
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
    std::optional<QByteArray> status; // porcelain v2 -z
    // Paths whose work-tree state the reader cannot tell: why, the index's letter against HEAD
    // ('.' unchanged), the path.
    struct Unknown {
        GitUnknown why;
        char x = '.';
        QByteArray path;
    };
    std::vector<Unknown> unknown;
    QString statusError;
    std::optional<QByteArray> staged;
    std::optional<QByteArray> unstaged;
    // In place of a half the reader could not compare, why (ReaderAnswer::Unknown's words).
    std::optional<GitUnknown> stagedUnknown;
    std::optional<GitUnknown> unstagedUnknown;
    QString diffError;
    std::optional<QString> headCommit; // full id
    QString uploadedTo;                // a remote-tracking branch that holds it
    QString uploadedError;             // why that could not be told
};

inline constexpr char kReaderFormatVersion[] = "2";

std::optional<ReaderAnswer> parseReaderAnswer(const QByteArray& stream);

// The reader's word for why a file cannot be compared ("filter", "encoding", "size", "unreadable",
// "special").
std::optional<GitUnknown> unknownNamed(const QByteArray& word);
