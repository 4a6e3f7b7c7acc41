// What a store does with what it cannot read: the defaults file keeps every value the program did
// not change byte for byte, a value of the wrong shape is set aside under a key of its own, and a
// list of records writes back the records and members it did not understand as they were written.
#include "platform/StoredRecords.h"

#include "platform/Defaults.h"
#include "platform/JsonText.h"
#include "support/StoreCases.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Item {
    QString name;
    qint64 size = 0;
    bool operator==(const Item&) const = default;
};

const RecordCodec<Item>& itemCodec() {
    static const RecordCodec<Item> codec{
        [](const QJsonValue& v) -> std::optional<Item> {
            const QJsonObject o = v.toObject();
            if (!v.isObject() || !o.value("name").isString() || !o.value("size").isDouble())
                return std::nullopt;
            return Item{o.value("name").toString(), o.value("size").toInteger()};
        },
        [](const Item& i) {
            return "{\"name\":" + jsontext::quote(i.name) + ",\"size\":" + QByteArray::number(i.size) + "}";
        },
        {{"name", QJsonValue::String}, {"size", QJsonValue::Double}},
    };
    return codec;
}

QList<jsontext::Part> partsOf(const QByteArray& list) {
    const auto parts = jsontext::elements(list);
    return parts ? QList<jsontext::Part>(parts->begin(), parts->end()) : QList<jsontext::Part>();
}

} // namespace

TEST(JsonText, PartsAreTheValuesAsWritten) {
    const QByteArray text = R"(  [ "a]\"}" , {"k": [1, {"x": "]"}] }, -0.50e+1,
        null, true, [] , {} ] )";
    const auto parts = jsontext::elements(text);
    ASSERT_TRUE(parts);
    QList<QByteArray> texts;
    for (const jsontext::Part& p : *parts) texts << p.text;
    EXPECT_EQ(texts, (QList<QByteArray>{R"("a]\"}")", R"({"k": [1, {"x": "]"}] })", "-0.50e+1", "null",
                                        "true", "[]", "{}"}));
    EXPECT_EQ((*parts)[0].value.toString(), "a]\"}");

    const auto members = jsontext::members(R"({ "a\u0062" :  [ 1 ] , "a":2,"a":3 })");
    ASSERT_TRUE(members);
    ASSERT_EQ(members->size(), 3u);
    EXPECT_EQ((*members)[0].key, "ab");
    EXPECT_EQ((*members)[0].keyText, R"("a\u0062")");
    EXPECT_EQ((*members)[0].text, "[ 1 ]");
    EXPECT_EQ((*members)[1].text, "2");
    EXPECT_EQ((*members)[2].text, "3") << "a name written twice is kept twice";

    for (const QByteArray& notOne :
         {QByteArray("[1,"), QByteArray("{\"a\":1"), QByteArray("[1] x"), QByteArray("7"), QByteArray("")})
        EXPECT_FALSE(jsontext::elements(notOne) || jsontext::members(notOne)) << notOne.toStdString();
    EXPECT_FALSE(jsontext::elements(R"({"a":1})"));
    EXPECT_FALSE(jsontext::members("[1]"));

    // Nesting is counted, not recursed into: an element nested deeper than a reader of values
    // takes is one part that cannot be read, among the others.
    const QByteArray deep = "[" + QByteArray(100000, '[') + QByteArray(100000, ']') + ", [[1]]]";
    const auto deepParts = jsontext::elements(deep);
    ASSERT_TRUE(deepParts);
    ASSERT_EQ(deepParts->size(), 2u);
    EXPECT_EQ(deepParts->front().text.size(), 200000);
    EXPECT_EQ(deepParts->front().problem, jsonscan::Problem::tooDeep);
    EXPECT_TRUE(deepParts->front().value.isUndefined());
    EXPECT_EQ(deepParts->back().value.toArray().at(0).toArray().at(0).toInt(), 1);
}

TEST(DefaultsFile, ValuesTheProgramDidNotChangeAreWrittenBackByteForByte) {
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    const QList<std::pair<QByteArray, QByteArray>> members{
        {"big", "12345678901234567890"},
        {"escaped", R"("caf\u00e9 \"q\" \/")"},
        {"fontSize", "14.0"},
        {"future", "{ \"nested\" : [ 1 ,2 ],\n      \"x\" : null }"},
        {"nothing", "null"},
        {"tagged", R"({"$double": 9})"},
        {"text", R"("plain")"},
    };
    ASSERT_TRUE(storecases::writeFile(path, storecases::objectText(members)));
    {
        Defaults d(path);
        EXPECT_EQ(d.string("escaped"), QString::fromUtf8("café \"q\" /"));
        EXPECT_EQ(d.doubleValue("fontSize"), 14.0);
        EXPECT_FALSE(d.object("nothing").isValid());
        EXPECT_TRUE(d.storedKeys().contains("nothing")) << "a null is a stored key";
        d.setValue("text", QString("changed"));
        d.setValue("added", 1);
        ASSERT_TRUE(d.synchronize());
    }
    const QByteArray written = storecases::readFile(path);
    for (const auto& [name, value] : members) {
        if (name == "text") continue;
        EXPECT_TRUE(written.contains(value)) << name.toStdString() << "\n" << written.toStdString();
    }
    EXPECT_TRUE(written.contains(R"("changed")"));
    Defaults reread(path);
    EXPECT_EQ(reread.integer("added"), 1);
    EXPECT_EQ(reread.string("text"), "changed");

    // Removing a value the store could not hold removes it; a reset can clear everything.
    reread.removeObject("nothing");
    EXPECT_FALSE(reread.storedKeys().contains("nothing"));
}

TEST(DefaultsFile, AValueOfTheWrongShapeIsSetAsideAsItWasAndSaid) {
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    const QByteArray cut = R"("[{\"name\":\"a\",\"si")";
    ASSERT_TRUE(
        storecases::writeFile(path, storecases::objectText({{"list", cut}, {"list.unreadable", "1"}})));
    Defaults d(path);
    QSignalSpy told(&d, &Defaults::valueSetAside);
    const QList<jsontext::Part> parts = storedrecords::parts(d, "list", storedrecords::Shape::arrayInText);
    EXPECT_TRUE(parts.isEmpty());
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0][0].toString(), "list");
    EXPECT_EQ(told[0][1].toString(), "list.unreadable-2") << "an earlier one is not written over";
    EXPECT_FALSE(d.jsonText("list"));
    EXPECT_EQ(d.setAsideValues().size(), 1);
    ASSERT_TRUE(d.synchronize());
    Defaults reread(path);
    EXPECT_EQ(reread.jsonText("list.unreadable-2"), cut);
    EXPECT_EQ(reread.jsonText("list.unreadable"), "1");
    EXPECT_TRUE(storecases::readFile(path).contains(cut));
    EXPECT_TRUE(storedrecords::parts(reread, "absent", storedrecords::Shape::array).isEmpty());
    EXPECT_TRUE(reread.setAsideValues().isEmpty()) << "nothing set aside for an absent value";
}

// The one table every record store is also tried with: each record it cannot read, and each
// member it does not understand, is still there after a save that changed another record.
TEST(StoredRecords, WhatIsNotUnderstoodIsWrittenBackAsItWas) {
    const QList<std::pair<QByteArray, QByteArray>> good{{"name", R"("n")"}, {"size", "3"}};
    for (const storecases::Case& c : storecases::recordCases(good, itemCodec().fields)) {
        SCOPED_TRACE(c.name);
        const QByteArray list = "[" + storecases::objectText(good) + ",\n " + c.record + " ]";
        QList<StoredRecord<Item>> records = storedrecords::read(partsOf(list), itemCodec());
        ASSERT_EQ(records.size(), 2);
        EXPECT_EQ(records[1].isReadable(), !c.broken);
        // Unchanged, every record goes back as it was.
        EXPECT_EQ(storedrecords::write(records, itemCodec()),
                  "[" + storecases::objectText(good) + "," + c.record + "]");
        // Changed, a record keeps the members the store does not understand.
        for (StoredRecord<Item>& r : records)
            if (r.value) r.value->size = 7;
        records.append(StoredRecord<Item>::made({"new", 1}));
        const QByteArray written = storedrecords::write(records, itemCodec());
        const auto back = jsontext::elements(written);
        ASSERT_TRUE(back) << written.toStdString();
        ASSERT_EQ(back->size(), 3u);
        EXPECT_EQ((*back)[2].text, R"({"name":"new","size":1})");
        if (c.broken)
            EXPECT_EQ((*back)[1].text, c.record);
        else
            EXPECT_EQ(itemCodec().decode((*back)[1].value)->size, 7);
        for (const QByteArray& kept : c.notUnderstood) EXPECT_TRUE((*back)[1].text.contains(kept));
    }
}
