#pragma once

#include <QString>
#include <QStringList>

// The scripts the picker runs in the page. Each is a checked-in function; what varies (ids,
// selectors, colours) goes in as JSON values of its call, never spliced into the script's text.
namespace pagescripts {

// A script of the picker's own. It runs only in the picker's world of the page (PageWorld), where
// the page's script cannot reach the built-ins it calls: there is no way to hand one to a plain
// evaluation in the page's world, and none to make one from any other text.
class PageScript {
public:
    const QString& name() const { return name_; }
    const QString& source() const { return source_; }
    // The same call as a function declaration whose `this` is the object it is called on (a node the
    // browser named), for Runtime.callFunctionOn.
    const QString& onObject() const { return onObject_; }

private:
    friend struct ScriptMaker;
    PageScript(QString name, QString source, QString onObject)
        : name_(std::move(name)), source_(std::move(source)), onObject_(std::move(onObject)) {}
    QString name_;
    QString source_;
    QString onObject_;
};

PageScript resetScript();
PageScript pickerScript();
// Records the element the browser took the pick's click on: run on that node (PageWorld::runOnNode),
// it answers "picked", or "inactive" when no picker waits in the document.
PageScript pickNodeScript();
PageScript pollScript();
PageScript markScript(qint64 id);
PageScript unmarkScript(qint64 id);
PageScript remarkScript(qint64 id, const QString& selector);
PageScript clearAllScript();
PageScript cleanupScript();
PageScript highlightScript(qint64 id, const QString& selector, const QString& hex);
PageScript unhighlightScript(qint64 id);
PageScript styleScript(qint64 id);
PageScript pixelRatioScript();
PageScript inspectScript();
// The one script that runs in the page's own world, as a script of the page would: a line typed in
// the console, whose value it describes, cut at pagetext::kMaxConsoleChars.
QString consoleScript(const QString& typed);

// The names of the picker's own scripts (every script compiled in but the console's), for the
// checks that each one keeps to its world.
QStringList pickerScriptNames();

} // namespace pagescripts
