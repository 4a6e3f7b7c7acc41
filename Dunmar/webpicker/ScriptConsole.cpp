/*
 * Evaluates typed expressions in the connected page through the CDP client and keeps a
 * newest-first history for the arrow keys. evaluate records the line, resets the walk and emits
 * evaluating, then answered when the reply comes; historyIdx_ of -1 means the live line below the
 * history.
 */
#include "webpicker/ScriptConsole.h"

#include "webpicker/ChromeCDPClient.h"
#include "webpicker/PageScripts.h"
#include "webpicker/UrlHistory.h"
#include "webpicker/WebPickerConnection.h"

#include <QPointer>

ScriptConsole::ScriptConsole(WebPickerConnection& connection, QObject* parent)
    : QObject(parent), connection_(connection) {}

void ScriptConsole::evaluate(const QString& typed) {
    const QString expression = urlhistory::trimBlanks(typed);
    if (expression.isEmpty() || !connection_.isConnected()) return;
    history_.prepend(expression);
    while (history_.size() > kHistoryMax) history_.removeLast();
    historyIdx_ = -1;
    emit evaluating();
    // The reply may come after the console is gone; the QPointer then makes it do nothing.
    const QPointer<ScriptConsole> self(this);
    connection_.cdp().evaluate(pagescripts::consoleScript(expression),
                               [self](std::optional<QJsonObject> answer) {
                                   if (self) emit self->answered(consoleAnswer(answer));
                               });
}

ScriptConsole::Step ScriptConsole::browse(int key) {
    if (key == Qt::Key_Up) {
        // Up stops at the oldest entry; with an empty history i is -1 and the key is swallowed
        // with no text.
        const int i = std::min(static_cast<int>(history_.size()) - 1, historyIdx_ + 1);
        if (i < 0) return {true, std::nullopt};
        historyIdx_ = i;
        return {true, history_.at(i)};
    }
    if (key == Qt::Key_Down) {
        if (historyIdx_ < 0) return {};
        // From the newest entry Down returns to an empty line; with no walk under way it is left
        // to the field.
        if (historyIdx_ == 0) {
            historyIdx_ = -1;
            return {true, QString()};
        }
        --historyIdx_;
        return {true, history_.at(historyIdx_)};
    }
    return {};
}
