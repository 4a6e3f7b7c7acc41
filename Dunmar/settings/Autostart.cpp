#include "settings/Autostart.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace autostart {

QString entryPath() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + QStringLiteral("/autostart/") + QLatin1String(kEntryName);
}

QString quoteExecArgument(const QString& path) {
    // First the argument quoting: inside double quotes, ", `, $ and \ take a backslash.
    QString quoted;
    quoted.reserve(path.size() + 8);
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Then the value is a string, whose own escapes are undone before the quoting is read: every
    // backslash is written twice. A literal % would start a field code.
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('%'), QLatin1String("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString desktopEntry(const QString& executablePath) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Version=1.4\n"
                          "Name=Dunmar\n"
                          "Comment=Drop-down terminal\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(quoteExecArgument(executablePath));
}

QByteArray withStartLines(const QByteArray& entry, const QString& executablePath) {
    const QList<std::pair<QByteArray, QByteArray>> lines{
        {"Type", "Application"},
        {"Exec", quoteExecArgument(executablePath).toUtf8()},
        {"Terminal", "false"},
        {"X-GNOME-Autostart-enabled", "true"},
    };
    const QByteArray eol = entry.contains("\r\n") ? "\r\n" : "\n";
    // The group's lines, each with its own end.
    QList<QByteArray> all;
    for (qsizetype at = 0; at < entry.size();) {
        const qsizetype end = entry.indexOf('\n', at);
        const qsizetype next = end < 0 ? entry.size() : end + 1;
        all << entry.mid(at, next - at);
        at = next;
    }
    const auto content = [](const QByteArray& line) { return line.trimmed(); };
    qsizetype group = -1;
    for (qsizetype i = 0; i < all.size() && group < 0; ++i)
        if (content(all[i]) == "[Desktop Entry]") group = i;
    if (group < 0) {
        // No entry group: one is put before what the file holds, which stays as it was.
        QByteArray head = "[Desktop Entry]" + eol;
        for (const auto& [key, value] : lines) head += key + '=' + value + eol;
        return head + entry;
    }
    qsizetype groupEnd = group + 1;
    while (groupEnd < all.size() && !content(all[groupEnd]).startsWith('[')) ++groupEnd;
    qsizetype lastLine = group; // where missing lines go: after the group's last line that is not blank
    for (qsizetype i = group + 1; i < groupEnd; ++i)
        if (!content(all[i]).isEmpty()) lastLine = i;
    QList<QByteArray> missing;
    for (const auto& [key, value] : lines) {
        bool found = false;
        for (qsizetype i = group + 1; i < groupEnd; ++i) {
            const QByteArray line = content(all[i]);
            const qsizetype equals = line.indexOf('=');
            if (equals < 0 || line.left(equals).trimmed() != key) continue;
            found = true;
            if (line.mid(equals + 1).trimmed() == value) continue;
            const QByteArray ending = all[i].endsWith("\r\n") ? "\r\n" : all[i].endsWith('\n') ? "\n" : "";
            all[i] = key + '=' + value + (ending.isEmpty() ? eol : ending);
        }
        if (!found) missing << key + '=' + value + eol;
    }
    if (!all[lastLine].endsWith('\n')) all[lastLine] += eol;
    for (qsizetype i = missing.size(); i-- > 0;) all.insert(lastLine + 1, missing[i]);
    return all.join();
}

namespace {
void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

bool expressible(const QString& path) {
    // An Exec line is one line of text; control characters have no quoted form in it.
    for (const QChar c : path)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    return !path.isEmpty();
}
} // namespace

bool install(const QString& executablePath, QString* error) {
    if (!expressible(executablePath) || !QFileInfo(executablePath).isAbsolute()) {
        setError(error, QStringLiteral("the program's path cannot be written into an autostart entry"));
        return false;
    }
    const QString path = entryPath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        setError(error, QStringLiteral("cannot create %1").arg(folder));
        return false;
    }
    // An entry already there is the user's too (a delay, a condition, a name of their own added by
    // hand): only the lines that make it start this program are written into it, into the entry as
    // it is at the moment it is replaced.
    QString unread;
    const auto compose = [&](const atomicfile::Reading& reading) -> atomicfile::Composed {
        if (!reading.error.isEmpty()) {
            unread = reading.error;
            return {atomicfile::Composed::Step::fail, {}, {}};
        }
        if (reading.absent())
            return {atomicfile::Composed::Step::write, desktopEntry(executablePath).toUtf8(), {}};
        return {atomicfile::Composed::Step::write, withStartLines(*reading.bytes, executablePath), {}};
    };
    QString why;
    if (atomicfile::update(path, kMaxEntryBytes, compose, &why) == atomicfile::Outcome::written) return true;
    setError(error, unread.isEmpty() ? QStringLiteral("cannot write %1: %2").arg(path, why)
                                     : QStringLiteral("cannot read %1: %2").arg(path, unread));
    return false;
}

bool remove(QString* error) {
    const QString path = entryPath();
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) return true;
    QFile file(path);
    if (!file.remove()) {
        setError(error, QStringLiteral("cannot remove %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

} // namespace autostart
