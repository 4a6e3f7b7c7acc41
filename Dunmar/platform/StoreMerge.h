#pragma once

#include "platform/JsonScan.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <vector>

// A store's file written the way a careful settings editor treats a file the user also edits by
// hand: the program's changes since it last agreed with the file are applied to the file as it is
// on disk now, and every other byte stays. A member changed outside (by hand, by a second instance)
// that the program did not change is kept byte for byte; where both changed the same member, the
// program's value is written and the other is handed back, to be kept beside the file.
//
// A value that holds records (saved tabs, profiles, picks, counts) is merged record by record, so
// that two instances that each add, change or remove a different record keep each other's.
namespace storemerge {

// How a member's value holds records.
struct RecordRule {
    enum class Shape {
        array,       // a JSON array of records
        arrayInText, // a string holding the text of a JSON array of records
        object,      // a JSON object, one record per member
    };
    Shape shape = Shape::array;
    // The member that names a record of an array ("id"); empty, or a record without it: the
    // record's whole text names it.
    QString identity = QString();
};

// One member of the file as a reader takes it.
struct Member {
    QString key;        // its name; for a value that cannot be read, the name it is set aside under
    QString writtenKey; // its name as the file has it now
    QByteArray keyText; // that name as written, quotes included
    QByteArray text;    // its value as written
    jsonscan::Problem problem = jsonscan::Problem::none; // anywhere inside it
    bool repeated = false;                               // a later member has the same name
    qsizetype start = 0, valueStart = 0, end = 0;
};

// Whether the member cannot be read at all (and goes under a name of its own).
bool isUnreadableWhole(const Member& member);

struct File {
    std::vector<Member> members; // in the order written, each name once
    bool blank = true;           // no object at all: empty, or only blanks
    qsizetype openAt = 0, closeAt = 0;
};

// The members of a store's file, a byte-order mark and blanks allowed; none when the text is not
// one JSON object as a whole. A member that cannot be read as it stands (a number out of range, a
// name written again later) is known by a name of its own, `<name>.unreadable` (then "-2", "-3"...),
// under which the next write keeps it; one already under such a name stays. A list or dictionary
// with an element that cannot be read keeps its name: that element alone is unreadable (see
// `problem`), and its readers keep it as written.
std::optional<File> read(QByteArrayView bytes);

// Why `bytes` do not read as a store's file, for the user: "not a JSON object", and where the text
// stops being JSON ("... at line 3, column 17"). Empty when they do read.
QString unreadableReason(QByteArrayView bytes);

// Whether `key` is a name values that cannot be read are set aside under.
bool isAsideName(const QString& key);
// The first of `key`.unreadable, -2, -3... that `taken` does not answer true for.
template <typename Taken> QString asideName(const QString& key, Taken taken) {
    const QString base = key + QStringLiteral(".unreadable");
    QString name = base;
    for (int n = 2; taken(name); ++n) name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

// A member the program changed since it last agreed with the file.
struct Change {
    QString key;
    std::optional<QByteArray> base; // its text then; none: there was none
    std::optional<QByteArray> ours; // its text now; none: removed
    std::optional<RecordRule> rule;
};

// An outside value that lost to the program's: the member's whole value, or for a value of
// records, the records that lost (as one value of the member's kind).
struct Conflict {
    QString key;
    QByteArray theirs;
};

struct Merged {
    QByteArray bytes;                        // the file to write
    QMap<QString, QByteArray> members;       // its members after, by the names a reader takes
    QList<Conflict> conflicts;               // outside values that lost
    QList<QPair<QString, QString>> setAside; // members renamed now: (name, new name)
};

// `file` (the bytes on disk now; a file that is missing or empty is an empty object) with `changes`
// applied, and the members that cannot be read renamed to the names they are set aside under.
// Members added go after the last one, in the order of `changes`. None when the file cannot be read
// as a whole: it must not be written over.
std::optional<Merged> apply(QByteArrayView file, const QList<Change>& changes);

// The value of `key` merged from three texts, record by record where `rule` reads all three;
// else the program's. Conflicts are added to `conflicts`.
std::optional<QByteArray> mergeValue(const QString& key, const std::optional<QByteArray>& base,
                                     const std::optional<QByteArray>& ours,
                                     const std::optional<QByteArray>& theirs,
                                     const std::optional<RecordRule>& rule, QList<Conflict>* conflicts);

} // namespace storemerge
