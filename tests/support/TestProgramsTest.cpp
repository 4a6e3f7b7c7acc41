// The programs the tests start come from scripts/install-deps: every one is in the table of
// tests/support/test-programs.txt, every package there is one install-deps installs, and each program
// is the file of that package, so a test cannot start what a fresh machine lacks (a `vim` that only a
// hand-installed package gave, while install-deps brings vim.tiny).
#include "support/TestPrograms.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

QString sourceDir() {
    return qEnvironmentVariable("DUNMAR_SOURCE_DIR");
}

QString run(const QString& program, const QStringList& args) {
    const QString path = testProgram(program);
    if (path.isEmpty()) return {};
    QProcess process;
    process.start(path, args);
    process.waitForFinished(-1);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The packages dpkg's records give as owning each path (a path may be recorded under /bin while
// the PATH finds it under /usr/bin, or the other way): one query for all of them.
QHash<QString, QSet<QString>> owners(const QStringList& paths) {
    QStringList asked;
    for (const QString& path : paths) {
        asked << path;
        if (path.startsWith(QStringLiteral("/usr/")))
            asked << path.mid(4);
        else
            asked << QStringLiteral("/usr") + path;
    }
    QHash<QString, QSet<QString>> found;
    static const QRegularExpression line(QStringLiteral("^([^:]+): (/.*)$"));
    const QStringList lines = run(QStringLiteral("dpkg-query"), QStringList{QStringLiteral("-S")} + asked)
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& text : lines) {
        if (text.startsWith(QStringLiteral("diversion "))) continue;
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch()) continue;
        QString path = m.captured(2);
        for (const QString& package : m.captured(1).split(QStringLiteral(", "))) {
            found[path].insert(package.section(QLatin1Char(':'), 0, 0)); // no architecture
            found[path.startsWith(QStringLiteral("/usr/")) ? path.mid(4) : QStringLiteral("/usr") + path]
                .insert(package.section(QLatin1Char(':'), 0, 0));
        }
    }
    return found;
}

// The files an alternatives link (/usr/bin/vi -> /etc/alternatives/vi) may stand for; empty when the
// path is no such link.
QStringList alternativesOf(const QString& path) {
    const QString target = QFileInfo(path).symLinkTarget();
    if (!target.startsWith(QStringLiteral("/etc/alternatives/"))) return {};
    return run(QStringLiteral("update-alternatives"),
               {QStringLiteral("--list"), QFileInfo(target).fileName()})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

TEST(TestPrograms, EveryProgramIsTheFileOfAPackageThatInstallDepsInstalls) {
    ASSERT_FALSE(testprograms::rows().isEmpty()) << "the table of test programs could not be read";
    const QString listed = run(QStringLiteral("bash"), {sourceDir() + QStringLiteral("/scripts/install-deps"),
                                                        QStringLiteral("--list")});
    const QSet<QString> installed = [&] {
        const QStringList names = listed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return QSet<QString>(names.begin(), names.end());
    }();
    ASSERT_FALSE(installed.isEmpty()) << "scripts/install-deps --list printed nothing";

    QHash<QString, QString> paths; // program -> its path here
    for (const testprograms::Row& row : testprograms::rows()) {
        SCOPED_TRACE(row.program.toStdString());
        bool fromInstallDeps = false;
        for (const QString& package : row.packages) fromInstallDeps |= installed.contains(package);
        EXPECT_TRUE(fromInstallDeps) << row.packages.join(QStringLiteral(" or ")).toStdString()
                                     << " is not installed by scripts/install-deps";
        if (row.packages.first().startsWith(QStringLiteral("npm:"))) continue; // not a program of its own
        const QString path = testProgram(row.program);
        if (!path.isEmpty()) paths.insert(row.program, path);
    }

    QStringList asked = paths.values();
    QHash<QString, QStringList> alternatives;
    for (auto it = paths.cbegin(); it != paths.cend(); ++it) {
        alternatives[it.key()] = alternativesOf(it.value());
        asked += alternatives[it.key()];
    }
    const QHash<QString, QSet<QString>> owner = owners(asked);
    for (auto it = paths.cbegin(); it != paths.cend(); ++it) {
        const QStringList packages = testprograms::packagesOf(it.key());
        const auto ownedByTheTable = [&](const QString& path) {
            for (const QString& package : owner.value(path))
                if (packages.contains(package)) return true;
            return false;
        };
        bool given = ownedByTheTable(it.value());
        for (const QString& candidate : alternatives.value(it.key())) given |= ownedByTheTable(candidate);
        const QStringList owners = owner.value(it.value()).values();
        EXPECT_TRUE(given) << it.key().toStdString() << " is " << it.value().toStdString() << ", which "
                           << (owners.isEmpty()
                                   ? std::string("no package gives")
                                   : "comes from " + owners.join(QStringLiteral(", ")).toStdString())
                           << ", not from " << packages.join(QStringLiteral(" or ")).toStdString()
                           << " as tests/support/test-programs.txt says";
    }
}

// The places where a test names a program it starts: every such name is in the table. A program typed
// into a shell is named where the test waits for it to be in front (waitForForegroundProgram) or looks
// it up (testProgram).
TEST(TestPrograms, EveryProgramTheTestsNameIsInTheTable) {
    const QList<QRegularExpression> cppStarts = {
        QRegularExpression(
            QStringLiteral(R"re((?:waitForForegroundProgram|testProgram|findExecutable)\([^;]*?)re"
                           R"re(QStringLiteral\("([^"]+)"\))re")),
        QRegularExpression(QStringLiteral(R"re(\.start\(\s*QStringLiteral\("([^"]+)"\))re")),
        QRegularExpression(QStringLiteral(R"re(startDetached\(\s*QStringLiteral\("([^"]+)"\))re")),
        QRegularExpression(QStringLiteral(R"re(QProcess::execute\(\s*(?:QStringLiteral\()?"([^"]+)")re")),
        QRegularExpression(QStringLiteral(R"re(\bspawn\(\{\s*"([^"]+)")re")),
    };
    const QList<QRegularExpression> shellStarts = {
        QRegularExpression(QStringLiteral(R"re(^\s*need_programs\s+(.*)$)re"),
                           QRegularExpression::MultilineOption),
        QRegularExpression(QStringLiteral(R"re(command -v "?([A-Za-z0-9._/+-]+))re")),
    };
    const auto listed = [](const QString& name) {
        return !testprograms::packagesOf(name).isEmpty() ||
               (name.startsWith(QLatin1Char('/')) &&
                !testprograms::packagesOf(QFileInfo(name).fileName()).isEmpty());
    };
    QStringList unlisted;
    int named = 0;
    QDirIterator files(sourceDir() + QStringLiteral("/tests"), {"*.cpp", "*.h", "*.sh"}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        const bool shell = path.endsWith(QStringLiteral(".sh"));
        for (const QRegularExpression& start : shell ? shellStarts : cppStarts) {
            for (const QRegularExpressionMatch& m : start.globalMatch(text)) {
                const QStringList names = m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
                for (const QString& name : names) {
                    if (name.startsWith(QLatin1Char('$')) || name.startsWith(QLatin1Char('#'))) break;
                    ++named;
                    if (listed(name)) continue;
                    const int line = int(text.left(m.capturedStart(1)).count(QLatin1Char('\n'))) + 1;
                    unlisted << QStringLiteral("%1:%2: %3")
                                    .arg(path.mid(sourceDir().size() + 1))
                                    .arg(line)
                                    .arg(name);
                }
            }
        }
    }
    EXPECT_GT(named, 0) << "no test names a program: the patterns no longer match the tests";
    EXPECT_TRUE(unlisted.isEmpty()) << "not in tests/support/test-programs.txt (list each with the package "
                                       "scripts/install-deps installs it from):\n"
                                    << unlisted.join(QLatin1Char('\n')).toStdString();
}
