#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// What the script console's result line shows for the browser's answer to an evaluation.
struct ConsoleAnswer {
    enum class Kind { value, error, noResponse };
    QString text;
    Kind kind = Kind::value;
    // UTF-16 units of the value's description that the page did not send (the answer is cut).
    qint64 more = 0;
};

// `answer` is the "result" object of the browser's reply to the console script's evaluation
// (pagescripts::consoleScript): {kind, text, more} by value, or "exceptionDetails" when the script
// itself could not run.
ConsoleAnswer consoleAnswer(const std::optional<QJsonObject>& answer);
