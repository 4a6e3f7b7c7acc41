/*
 * Cuts page text to a limit without splitting a surrogate pair, and words how much was left out.
 */
#include "webpicker/PageText.h"

#include "localisation/Loc.h"

namespace pagetext {

Cut head(QStringView text, qsizetype limit) {
    if (text.size() <= limit) return {text.toString(), 0};
    qsizetype end = std::max<qsizetype>(0, limit);
    // With a limit of 5 and a pair at units 4–5, the end drops to 4, so the whole pair counts as
    // left out.
    if (end > 0 && text[end - 1].isHighSurrogate()) --end;
    return {text.first(end).toString(), text.size() - end};
}

QString moreCharacters(qint64 count) {
    return QString::fromStdString(Loc::moreCharacters(count));
}

} // namespace pagetext
