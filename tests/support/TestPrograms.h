#pragma once

// The one way a test finds a program it starts (a shell, an editor to compare with, a server, a
// browser, a tool that reads what the program wrote). Every such program is listed in
// tests/support/test-programs.txt with the Debian package that scripts/install-deps installs it from,
// so that a test never starts what a fresh machine lacks, and a missing program fails at once with
// where it comes from, instead of a wait for a program that never starts.

#include <QList>
#include <QString>

namespace testprograms {

struct Row {
    QString program;      // the name it is started by, or its absolute path
    QStringList packages; // the package that gives it; more than one where any of them may
};

// The table's rows, in its order.
const QList<Row>& rows();

// The program's path on the PATH, or empty with `why` saying what is wrong: not in the table (a
// test that starts a program must list it there), or missing and which package gives it.
QString find(const QString& name, QString* why);

// The packages the table names for the program; empty when the table does not list it. An absolute
// path is listed where the name alone would find another copy first on some machines.
QStringList packagesOf(const QString& name);

} // namespace testprograms

// The program's path for a test, as find() gives it; when it cannot be had, the test fails there
// with the reason and the empty path is returned (follow with ASSERT_FALSE(path.isEmpty())).
QString testProgram(const QString& name);
