#pragma once

#include <QString>
#include <QStringList>

// Every Qt warning during a test fails that test: a warning nobody reads is how a painter used twice
// or a broken connection goes unnoticed. Messages that only describe the test machine (the offscreen
// platform's missing features, a missing runtime folder) pass through to the log without failing.
namespace qtwarnings {

// Installs the handler; the test mains call it before any test runs.
void failTestsOnWarnings();

// Whether a warning only describes the machine the tests run on.
bool isAboutTheTestMachine(const QString& message);

// A warning the test provokes on purpose (the program logs what it refused): while one of these
// lives, warnings containing `part` do not fail the test, and the test fails if none came.
class Expected {
public:
    explicit Expected(QString part);
    ~Expected();
    Expected(const Expected&) = delete;
    Expected& operator=(const Expected&) = delete;

private:
    QString part_;
};

} // namespace qtwarnings
