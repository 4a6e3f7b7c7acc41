/*
 * Builds the JavaScript the picker evaluates in the page. Each script's source is read once from
 * the resource ":/webpicker/scripts/<name>.js", cached, and wrapped as a function applied to JSON
 * arguments. Each PageScript carries the name and two forms: a standalone call expression, and a
 * function declaration that applies the script to its this object. The console script is built
 * only as a plain call string. pagetext limits are passed in as arguments.
 */
#include "webpicker/PageScripts.h"

#include "webpicker/PageText.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

static void initWebPickerResources() {
    Q_INIT_RESOURCE(webpicker);
}

namespace pagescripts {
namespace {

void ensureResources() {
    // A function-local static is initialised once, and thread-safely by the language's rules, so
    // Q_INIT_RESOURCE runs once however many callers come.
    static const bool initialised = (initWebPickerResources(), true);
    (void)initialised;
}

QString source(const QString& name) {
    // A plain static with no lock, filled at the first use of each name. A resource that cannot be
    // read is cached as an empty string; the assertion checks this only in debug builds.
    static QHash<QString, QString> cache;
    const auto it = cache.constFind(name);
    if (it != cache.constEnd()) return *it;
    ensureResources();
    QFile file(QStringLiteral(":/webpicker/scripts/%1.js").arg(name));
    const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    Q_ASSERT(!text.isEmpty());
    cache.insert(name, text);
    return text;
}

const QString kConsole = QStringLiteral("console");

// The arguments as JSON. JSON is a subset of today's JavaScript; the two line separators are
// escaped all the same, for engines that still end a line at them.
QString arguments(const QJsonArray& args) {
    QString json = QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact));
    json.replace(QChar(0x2028), QLatin1String("\\u2028")).replace(QChar(0x2029), QLatin1String("\\u2029"));
    return json;
}

// The script's function called with the arguments.
QString call(const QString& name, const QJsonArray& args = {}) {
    // trimmed() removes surrounding whitespace, so the parentheses wrap only the source.
    // call("poll", {a, b}) gives "(<poll source>).apply(null, [a,b])".
    return QStringLiteral("(%1).apply(null, %2)").arg(source(name).trimmed(), arguments(args));
}

// The same inside a function declaration, called on the object it is declared for.
QString callOnObject(const QString& name, const QJsonArray& args) {
    // apply(this, …) hands the object the declaration is called on to the script as its this; the
    // arguments are written into the text.
    return QStringLiteral("function () { return (%1).apply(this, %2); }")
        .arg(source(name).trimmed(), arguments(args));
}

} // namespace

// The one maker of PageScript.
struct ScriptMaker {
    static PageScript make(const QString& name, const QJsonArray& args) {
        // The console script is made only through consoleScript, which gives a bare string and no
        // PageScript.
        Q_ASSERT(name != kConsole);
        return PageScript(name, call(name, args), callOnObject(name, args));
    }
};

// With the default empty arguments, the call is applied to "[]".
static PageScript make(const QString& name, const QJsonArray& args = {}) {
    return ScriptMaker::make(name, args);
}

PageScript resetScript() {
    return make(QStringLiteral("reset"));
}
PageScript pickerScript() {
    // The limits go in as qint64, so QJsonArray holds them as JSON numbers.
    return make(QStringLiteral("picker"), {qint64(pagetext::kMaxPathChars)});
}
PageScript pickNodeScript() {
    return make(QStringLiteral("picknode"));
}
PageScript pollScript() {
    return make(QStringLiteral("poll"), {qint64(pagetext::kMaxMarkupChars), qint64(pagetext::kMaxPathChars)});
}
PageScript markScript(qint64 id) {
    return make(QStringLiteral("mark"), {id});
}
PageScript unmarkScript(qint64 id) {
    return make(QStringLiteral("unmark"), {id});
}
PageScript remarkScript(qint64 id, const QString& selector) {
    return make(QStringLiteral("remark"), {id, selector});
}
PageScript clearAllScript() {
    return make(QStringLiteral("clearall"));
}
PageScript cleanupScript() {
    return make(QStringLiteral("cleanup"));
}
PageScript highlightScript(qint64 id, const QString& selector, const QString& hex) {
    return make(QStringLiteral("highlight"), {id, selector, hex});
}
PageScript unhighlightScript(qint64 id) {
    return make(QStringLiteral("unhighlight"), {id});
}
PageScript styleScript(qint64 id) {
    return make(QStringLiteral("style"), {id, qint64(pagetext::kMaxStyleChars)});
}
PageScript pixelRatioScript() {
    return make(QStringLiteral("pixelratio"));
}
PageScript inspectScript() {
    return make(QStringLiteral("inspect"));
}
QString consoleScript(const QString& typed) {
    return call(kConsole, {typed, qint64(pagetext::kMaxConsoleChars)});
}

QStringList pickerScriptNames() {
    // The resource folder is registered before it is listed, for a call that comes before any
    // script is made.
    ensureResources();
    QStringList names;
    // Every .js script in the folder except console.js, without its extension: "picker.js" gives
    // "picker". QDir sorts the names.
    for (const QString& file :
         QDir(QStringLiteral(":/webpicker/scripts")).entryList({QStringLiteral("*.js")}))
        if (file != kConsole + QStringLiteral(".js")) names << file.chopped(3);
    return names;
}

} // namespace pagescripts
