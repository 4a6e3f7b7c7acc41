/*
 * Maps a syntax language to an external formatter's command line and finds formatter executables
 * in a fixed, ordered list of folders. externalFormatter gives the tool's name, its arguments and
 * an install hint. findExecutable resolves that name against defaultSearchDirs, and formatterPath
 * puts the same folders ahead of the inherited PATH, so the tool's own lookups search them first.
 */
#include "editor/Formatters.h"

#include "localisation/Loc.h"

#include <QDir>
#include <QFileInfo>

namespace formatters {

std::optional<Formatter> externalFormatter(SyntaxLanguage language, const QString& fileExtension) {
    const QString prettierHint = QStringLiteral("npm install -g prettier");
    // Every prettier run reads the document on standard input; the file name only tells prettier
    // what the text is, and no file of that name is read here.
    const auto prettier = [&](const QString& parser, const QString& file) {
        return Formatter{QStringLiteral("npx"),
                         {QStringLiteral("prettier"), QStringLiteral("--parser"), parser,
                          QStringLiteral("--stdin-filepath"), file},
                         prettierHint};
    };
    // An extension of "vue" gives "file.vue"; an empty extension gives "file.html".
    if (language == SyntaxLanguage::html)
        return prettier(QStringLiteral("html"),
                        QStringLiteral("file.") +
                            (fileExtension.isEmpty() ? QStringLiteral("html") : fileExtension));
    if (language == SyntaxLanguage::css) return prettier(QStringLiteral("css"), QStringLiteral("file.css"));
    if (language == SyntaxLanguage::javascript)
        return prettier(QStringLiteral("babel"), QStringLiteral("file.js"));
    // "-" has black read standard input and write standard output; "--quiet" keeps its status
    // lines off standard error, so a failed run's message is only the error.
    if (language == SyntaxLanguage::python)
        return Formatter{QStringLiteral("black"),
                         {QStringLiteral("--quiet"), QStringLiteral("-")},
                         QStringLiteral("pip install black")};
    // Debian has no package of it; it comes with the Swift toolchain.
    if (language == SyntaxLanguage::swift)
        return Formatter{QStringLiteral("swift-format"), {}, LocText(Loc::editorInstallSwiftFormat)};
    // Any language not matched above, JSON included, has no external formatter.
    return std::nullopt;
}

QStringList defaultSearchDirs() {
    const QString home = QDir::homePath();
    return {home + QStringLiteral("/.nvm/current/bin"), home + QStringLiteral("/.local/bin"),
            QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin")};
}

std::optional<QString> findExecutable(const QString& name, const QStringList& dirs) {
    for (const QString& dir : dirs) {
        // The first folder holding the name wins, so the order of `dirs` sets priority.
        const QFileInfo candidate(dir + u'/' + name);
        // A directory, or a file without execute permission, is skipped.
        if (candidate.isFile() && candidate.isExecutable()) return candidate.filePath();
    }
    return std::nullopt;
}

QString formatterPath(const QStringList& dirs, const QString& inheritedPath) {
    // Folders {"/a", "/b"} with an inherited "/usr/bin" give "/a:/b:/usr/bin".
    return dirs.join(u':') + u':' + inheritedPath;
}

} // namespace formatters
