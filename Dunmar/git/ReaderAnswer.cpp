/*
 * Turns the reader's record stream into a ReaderAnswer, accepting it whole or rejecting it.
 * fieldsOf splits the stream into length-prefixed fields. parseReaderAnswer then checks the
 * header, the version and a closing "end" field, and walks the fields between them as tags, each
 * followed by a fixed number of values. A table maps each tag to a setter that writes into the
 * answer. An unknown tag, too few values or a setter returning false rejects the stream, and so
 * does a stream without a "state" tag.
 */
#include "git/ReaderAnswer.h"

#include "platform/NativePath.h"

#include <QHash>
#include <functional>

namespace {

// Splits the stream into its fields; nothing when one is malformed or cut short.
std::optional<std::vector<QByteArray>> fieldsOf(const QByteArray& stream) {
    // Each field is its length in decimal, a colon and that many bytes: "3:abc2:hi" gives "abc"
    // and "hi". An empty stream gives no fields, which the caller rejects.
    std::vector<QByteArray> fields;
    qsizetype at = 0;
    while (at < stream.size()) {
        const qsizetype colon = stream.indexOf(':', at);
        // A length has at most 10 digits: no field is near 10 GB.
        if (colon <= at || colon - at > 10) return std::nullopt;
        bool ok = false;
        const qint64 length = stream.mid(at, colon - at).toLongLong(&ok);
        // Only plain digits count, since the numeric conversion alone would let through forms such
        // as a leading sign.
        for (qsizetype i = at; i < colon; ++i)
            if (stream[i] < '0' || stream[i] > '9') return std::nullopt;
        // The length must fit in what follows the colon: in "5:ab" only 2 bytes remain, so the
        // stream counts as cut short.
        if (!ok || length < 0 || length > stream.size() - colon - 1) return std::nullopt;
        fields.push_back(stream.mid(colon + 1, length));
        at = colon + 1 + length;
    }
    return fields;
}

QString text(const QByteArray& bytes) {
    return QString::fromUtf8(bytes);
}

std::optional<RepoKind> kindOf(const QByteArray& name) {
    // Each word of the reader's maps to one kind ("unsafe" to otherOwner); any other word rejects
    // the answer.
    static const QHash<QByteArray, RepoKind> kinds{{"work", RepoKind::workTree},
                                                   {"none", RepoKind::none},
                                                   {"bare", RepoKind::bare},
                                                   {"gitdir", RepoKind::gitDir},
                                                   {"noworktree", RepoKind::noWorkTree},
                                                   {"unsafe", RepoKind::otherOwner},
                                                   {"unreadable", RepoKind::unreadable}};
    const auto it = kinds.find(name);
    if (it == kinds.end()) return std::nullopt;
    return *it;
}

std::optional<int> count(const QByteArray& digits) {
    bool ok = false;
    // A value that is not a number, does not fit an int or is negative is refused.
    const int n = digits.toInt(&ok);
    if (!ok || n < 0) return std::nullopt;
    return n;
}

} // namespace

std::optional<GitUnknown> unknownNamed(const QByteArray& word) {
    if (word == "filter") return GitUnknown::filter;
    if (word == "encoding") return GitUnknown::encoding;
    if (word == "size") return GitUnknown::size;
    if (word == "unreadable") return GitUnknown::unreadable;
    if (word == "special") return GitUnknown::notAFile;
    return std::nullopt;
}

std::optional<ReaderAnswer> parseReaderAnswer(const QByteArray& stream) {
    const std::optional<std::vector<QByteArray>> fields = fieldsOf(stream);
    // At least the name, the version and "end"; checking that the last field is "end" is what
    // catches a stream cut at a field boundary.
    if (!fields || fields->size() < 3) return std::nullopt;
    const std::vector<QByteArray>& f = *fields;
    if (f[0] != "dunmar-gitread" || f[1] != kReaderFormatVersion || f.back() != "end") return std::nullopt;

    ReaderAnswer a;
    bool stated = false;
    using Fields = const QByteArray*;
    // Each tag with the number of fields after it and what it sets; false for a value that does not read.
    const QHash<QByteArray, std::pair<int, std::function<bool(Fields)>>> tags{
        {"state",
         {2,
          [&](Fields v) {
              const std::optional<RepoKind> kind = kindOf(v[0]);
              if (!kind) return false;
              a.kind = *kind;
              a.detail = text(v[1]);
              stated = true;
              return true;
          }}},
        {"refused",
         {2,
          [&](Fields v) {
              // Both the path and its reason must be present.
              if (v[0].isEmpty() || v[1].isEmpty()) return false;
              a.refused = ReaderAnswer::Refused{v[0], v[1]};
              return true;
          }}},
        {"folders",
         {3,
          [&](Fields v) {
              // Folders keep the bytes of names that are not UTF-8: commands run in them later.
              a.topLevel = nativepath::decode(v[0]);
              a.gitDir = nativepath::decode(v[1]);
              a.commonDir = nativepath::decode(v[2]);
              return true;
          }}},
        {"head",
         {3,
          [&](Fields v) {
              if (v[0] == "branch")
                  a.head = HeadKind::branch;
              else if (v[0] == "unborn")
                  a.head = HeadKind::unborn;
              else if (v[0] == "detached")
                  a.head = HeadKind::detached;
              else
                  return false;
              a.branch = text(v[1]);
              a.headId = text(v[2]);
              return true;
          }}},
        {"upstream",
         {2,
          [&](Fields v) {
              a.hasConfiguredUpstream = true;
              a.upstreamRemote = text(v[0]);
              a.upstreamMerge = text(v[1]);
              return true;
          }}},
        {"counts",
         {2,
          [&](Fields v) {
              const std::optional<int> ahead = count(v[0]), behind = count(v[1]);
              if (!ahead || !behind) return false;
              a.counts = std::make_pair(*ahead, *behind);
              return true;
          }}},
        {"operation",
         {1,
          [&](Fields v) {
              a.operation = text(v[0]);
              return true;
          }}},
        {"promisor",
         {0,
          [&](Fields) {
              a.promisor = true;
              return true;
          }}},
        {"remote",
         {2,
          [&](Fields v) {
              // Appended in stream order; a name given twice is kept twice.
              a.remotes.emplace_back(text(v[0]), text(v[1]));
              return true;
          }}},
        {"commit",
         {1,
          [&](Fields v) {
              a.lastCommit = text(v[0]);
              return true;
          }}},
        {"status",
         {1,
          [&](Fields v) {
              a.status = v[0];
              return true;
          }}},
        {"unknown",
         {3,
          [&](Fields v) {
              const std::optional<GitUnknown> why = unknownNamed(v[0]);
              // The index letter must be exactly one byte and the path not empty.
              if (!why || v[1].size() != 1 || v[2].isEmpty()) return false;
              a.unknown.push_back({*why, v[1][0], v[2]});
              return true;
          }}},
        {"statusError",
         {1,
          [&](Fields v) {
              a.statusError = text(v[0]);
              return true;
          }}},
        {"staged",
         {1,
          [&](Fields v) {
              a.staged = v[0];
              return true;
          }}},
        {"unstaged",
         {1,
          [&](Fields v) {
              a.unstaged = v[0];
              return true;
          }}},
        {"stagedUnknown", {1, [&](Fields v) { return (a.stagedUnknown = unknownNamed(v[0])).has_value(); }}},
        {"unstagedUnknown",
         {1, [&](Fields v) { return (a.unstagedUnknown = unknownNamed(v[0])).has_value(); }}},
        {"diffError",
         {1,
          [&](Fields v) {
              a.diffError = text(v[0]);
              return true;
          }}},
        {"headCommit",
         {1,
          [&](Fields v) {
              a.headCommit = text(v[0]);
              return true;
          }}},
        {"uploadedTo",
         {1,
          [&](Fields v) {
              a.uploadedTo = text(v[0]);
              return true;
          }}},
        {"uploadedError",
         {1,
          [&](Fields v) {
              a.uploadedError = text(v[0]);
              return true;
          }}},
    };
    // Index of the "end" field: tags are read from field 2 up to it.
    const size_t end = f.size() - 1;
    for (size_t i = 2; i < end;) {
        const auto tag = tags.find(f[i]);
        if (tag == tags.end()) return std::nullopt;
        const auto& [arity, apply] = *tag;
        // The setter gets a pointer to the first value. A tag at 5 with two values and end at 7
        // would need field 8, past the end, so the stream is rejected.
        if (i + 1 + static_cast<size_t>(arity) > end || !apply(&f[i + 1])) return std::nullopt;
        i += 1 + static_cast<size_t>(arity);
    }
    // A stream with no "state" tag does not say where the folder stands, so it is rejected.
    if (!stated) return std::nullopt;
    return a;
}
