/*
 * Turns the browser's reply to a console evaluation into the result line. A thrown exception's
 * description is shown as an error. Otherwise the page's {kind, text, more} description is shown
 * as an error or a value, and anything else becomes the no-response line. The text gets "✕ " or "=
 * " in front.
 */
#include "webpicker/ConsoleAnswer.h"

#include "localisation/Loc.h"
#include "webpicker/PageText.h"

#include <QJsonValue>

ConsoleAnswer consoleAnswer(const std::optional<QJsonObject>& answer) {
    const ConsoleAnswer none{QString::fromStdString(Loc::consoleNoResponse()), ConsoleAnswer::Kind::noResponse};
    if (!answer) return none;
    // Each toObject() in the chain gives an empty object when a step is missing, so a reply
    // without exceptionDetails reads as an undefined value, not a failure. Only a string counts as
    // thrown.
    const QJsonValue thrown = answer->value(QLatin1String("exceptionDetails"))
                                  .toObject()
                                  .value(QLatin1String("exception"))
                                  .toObject()
                                  .value(QLatin1String("description"));
    const QJsonObject described =
        answer->value(QLatin1String("result")).toObject().value(QLatin1String("value")).toObject();
    const QJsonValue text = described.value(QLatin1String("text"));
    ConsoleAnswer shown;
    qint64 more = 0;
    QString said;
    // A thrown description wins over any result value. When there is neither a thrown string nor a
    // text string, the reply counts as no response.
    if (thrown.isString()) {
        shown.kind = ConsoleAnswer::Kind::error;
        said = thrown.toString();
    } else if (text.isString()) {
        shown.kind = described.value(QLatin1String("kind")).toString() == QLatin1String("error")
                         ? ConsoleAnswer::Kind::error
                         : ConsoleAnswer::Kind::value;
        said = text.toString();
        // A missing or negative "more" gives 0.
        more = std::max<qint64>(0, described.value(QLatin1String("more")).toInteger());
    } else {
        return none;
    }
    // The page cuts its answer itself (a string keeps its two quotes beside the limit); a page that
    // changed the script's built-ins is cut here.
    const pagetext::Cut cut = pagetext::head(said, pagetext::kMaxConsoleChars + 2);
    shown.text =
        (shown.kind == ConsoleAnswer::Kind::error ? QStringLiteral("✕ ") : QStringLiteral("= ")) + cut.text;
    // Both counts add up: if the page reports 10 units left out and the cut here drops 5 more, the
    // line tells of 15.
    shown.more = more + cut.more;
    return shown;
}
