#include "platform/QtMessages.h"

#include <QMutex>
#include <QMutexLocker>
#include <set>

namespace qtmessages {

namespace {

QtMessageHandler next = nullptr;
// Messages may come from any thread that lays out text.
QMutex seenLock;
std::set<QString> seenScripts;

void filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!passes(message)) return;
    if (next)
        next(type, context, message);
    else
        qt_message_output(type, context, message);
}

} // namespace

bool passes(const QString& message) {
    static const QString kFontNote = QStringLiteral("OpenType support missing for ");
    static const QString kScript = QStringLiteral(", script ");
    const QString text = message.trimmed();
    if (!text.startsWith(kFontNote)) return true;
    const qsizetype at = text.lastIndexOf(kScript);
    // The script's number, whatever font the note names; a note of another shape is one script.
    const QString script = at < 0 ? QString() : text.mid(at + kScript.size());
    QMutexLocker locker(&seenLock);
    return seenScripts.insert(script).second;
}

QtMessageHandler installFilter() {
    next = qInstallMessageHandler(filter);
    return next;
}

} // namespace qtmessages
