#pragma once

#include "platform/StoredRecords.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <array>
#include <optional>
#include <vector>

// One element the user picked in the page. Its id names the page attribute that marks the element
// ("data-pk-pick-" and the id) and chooses its colour.
struct PickEntry {
    qint64 id = 0;
    QString html;
    QString hex;
    QColor color;
    QString selector;
    QString innerText;
    QString xpath;
    // No selector was kept because the shortest one that leads to the element is this many UTF-16
    // units long, more than a selector may be; 0 otherwise.
    qint64 selectorTooLong = 0;

    bool operator==(const PickEntry&) const = default;
};

struct PickColor {
    QColor color;
    QString hex;
};

// The five colours of the picks, by id: the colour follows the id, not the place in the list.
const std::array<PickColor, 5>& pickColors();
const PickColor& pickColorFor(qint64 id);

// The stored form of the list: a JSON array of {"id","html","hex","selector","innerText","xpath"},
// oldest first; "selectorTooLong" too where a pick has no selector for that reason.
QByteArray encodePickRecords(const std::vector<PickEntry>& picks);
// One record of it: all six members with their types (and "selectorTooLong", a number, where it is
// there), or no pick. The colour of a restored pick
// follows its id; its hex text is the stored one.
const RecordCodec<PickEntry>& pickRecordCodec();
