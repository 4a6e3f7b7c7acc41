#pragma once

// The malformed records every store is tried with, made from one record it reads and the store's
// own table of the members it reads (RecordCodec::fields): each member missing, each member with a
// value of every other JSON type, and a member it does not know. Written by hand, with blanks,
// escapes and number forms the program's own writer never makes, so that "kept byte for byte" is
// told apart from "written again the same way".
#include "platform/JsonText.h"
#include "platform/StoredRecords.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <string>
#include <vector>

namespace storecases {

struct Case {
    std::string name;
    QByteArray record;
    // Value texts the store does not understand: still in the file after a save, even where the
    // store reads the record and writes it again.
    QList<QByteArray> notUnderstood;
    bool broken = false; // a member the store reads is missing or of another type
    QByteArray member;   // the member missing, of another type, or unknown; empty for no object
};

// One value of each JSON type.
inline const QList<std::pair<QJsonValue::Type, QByteArray>>& sampleValues() {
    static const QList<std::pair<QJsonValue::Type, QByteArray>> values{
        {QJsonValue::String, R"("2\u0032")"},
        {QJsonValue::Double, "2.50e1"},
        {QJsonValue::Bool, "true"},
        {QJsonValue::Null, "null"},
        {QJsonValue::Array, "[ 1,\n   2.0 ]"},
        {QJsonValue::Object, R"({ "a" :  "\u00e9" })"},
    };
    return values;
}

inline QByteArray objectText(const QList<std::pair<QByteArray, QByteArray>>& members) {
    QByteArray out = "{ ";
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i) out += ",  ";
        out += jsontext::quote(QString::fromUtf8(members[i].first)) + " : " + members[i].second;
    }
    return out + " }";
}

// `good` is a record the store reads, as (name, value text) in order.
inline std::vector<Case> recordCases(const QList<std::pair<QByteArray, QByteArray>>& good,
                                     const QList<RecordField>& fields) {
    std::vector<Case> cases;
    for (const RecordField& field : fields) {
        const QByteArray name = field.name.toUtf8();
        QList<std::pair<QByteArray, QByteArray>> without;
        for (const auto& member : good)
            if (member.first != name) without << member;
        cases.push_back({"without " + name.toStdString(), objectText(without), {}, true, name});
        for (const auto& [type, value] : sampleValues()) {
            if (type == field.type) continue;
            QList<std::pair<QByteArray, QByteArray>> wrong = without;
            wrong << std::pair{name, value};
            cases.push_back({name.toStdString() + " of type " + std::to_string(int(type)),
                             objectText(wrong),
                             {value},
                             true,
                             name});
        }
    }
    QList<std::pair<QByteArray, QByteArray>> more = good;
    const QByteArray unknown = R"({ "nested" : [1, 2.0, "\u00e9", null], "deep": {"x": [[ ]]} })";
    more << std::pair{QByteArray("zzFromANewerVersion"), unknown};
    cases.push_back({"an unknown member", objectText(more), {unknown}, false, "zzFromANewerVersion"});
    for (const QByteArray& notAnObject :
         {QByteArray("42"), QByteArray(R"("text")"), QByteArray("[ ]"), QByteArray("null")})
        cases.push_back({"the record " + notAnObject.toStdString(), notAnObject, {}, true, {}});
    return cases;
}

// A list of records made in this run, as a store writes it.
template <typename T> QList<StoredRecord<T>> made(const QList<T>& values) {
    QList<StoredRecord<T>> records;
    for (const T& value : values) records.append(StoredRecord<T>::made(value));
    return records;
}

// Writes `bytes` as the whole file at `path`.
inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A defaults file holding `value` under `key`, exactly as given.
inline QByteArray defaultsFile(const QString& key, const QByteArray& value) {
    return "{\n  " + jsontext::quote(key) + " :   " + value + "\n}\n";
}

// `list` as the JSON string a list kept as text is stored in.
inline QByteArray asJsonString(const QByteArray& list) {
    return jsontext::quote(QString::fromUtf8(list));
}

} // namespace storecases
