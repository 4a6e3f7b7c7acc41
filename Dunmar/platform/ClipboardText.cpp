#include "platform/ClipboardText.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>
#include <algorithm>

namespace clipboard {

Read read(QClipboard::Mode mode) {
    const QClipboard* board = QGuiApplication::clipboard();
    if (!board || (mode == QClipboard::Selection && !board->supportsSelection())) return {};
    // The object is read in this statement and let go: it may be gone after the next event.
    return read(board->mimeData(mode));
}

Read read(const QMimeData* data) {
    if (!data) return {};
    Read result;
    result.text = data->text();
    if (result.text.size() > kMaxCharacters) {
        result.text = QString();
        result.missing = Missing::tooLarge;
        return result;
    }
    if (!result.text.isEmpty()) {
        result.missing = Missing::none;
        return result;
    }
    // No text: an offer of other things is told apart from none at all. The list is a copy, and
    // empty once the owner has gone.
    const QStringList formats = data->formats();
    const bool offersOther = std::any_of(formats.begin(), formats.end(), [](const QString& format) {
        return !format.startsWith(QLatin1String("text/")) && format.contains(u'/');
    });
    result.missing = offersOther ? Missing::notText : Missing::nothing;
    return result;
}

} // namespace clipboard
