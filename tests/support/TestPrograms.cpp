/*
 * Reads the table of test programs once and answers lookups against it. find rejects a name the
 * table lacks; otherwise it checks that an absolute path is executable, or looks a bare name up on
 * the PATH. testProgram turns an empty result into a test failure that carries the reason.
 */
#include "support/TestPrograms.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace testprograms {

const QList<Row>& rows() {
    // The table is read once per process; if the file cannot be opened it stays empty, and every
    // find then reports the program as unlisted.
    static const QList<Row> read = [] {
        QList<Row> table;
        QFile file(QStringLiteral(DUNMAR_TEST_PROGRAMS_TABLE));
        if (!file.open(QIODevice::ReadOnly)) return table;
        for (const QByteArray& raw : file.readAll().split('\n')) {
            const qsizetype comment = raw.indexOf('#');
            // Text after '#' is dropped and blanks are collapsed, so "vim  vim-tiny|vim  # editor"
            // gives program "vim" with packages vim-tiny and vim; a line with fewer than two
            // fields is skipped.
            const QString line = QString::fromUtf8(comment < 0 ? raw : raw.left(comment)).simplified();
            const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (fields.size() >= 2) table.append({fields[0], fields[1].split(QLatin1Char('|'))});
        }
        return table;
    }();
    return read;
}

QStringList packagesOf(const QString& name) {
    // With duplicate rows the first one wins.
    for (const Row& row : rows())
        if (row.program == name) return row.packages;
    return {};
}

QString find(const QString& name, QString* why) {
    const QStringList packages = packagesOf(name);
    if (packages.isEmpty()) {
        if (why)
            *why = QStringLiteral(
                       "%1 is not in tests/support/test-programs.txt: a program a test starts is listed "
                       "there with the package scripts/install-deps installs it from")
                       .arg(name);
        return {};
    }
    const QString path = name.startsWith(QLatin1Char('/'))
                             ? (QFileInfo(name).isExecutable() ? name : QString())
                             : QStandardPaths::findExecutable(name);
    if (path.isEmpty() && why)
        *why = QStringLiteral("%1 is missing: scripts/install-deps installs it from package %2")
                   .arg(name, packages.join(QStringLiteral(" or ")));
    return path;
}

} // namespace testprograms

QString testProgram(const QString& name) {
    QString why;
    const QString path = testprograms::find(name, &why);
    if (path.isEmpty()) ADD_FAILURE() << why.toStdString();
    return path;
}
