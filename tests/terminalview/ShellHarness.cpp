/*
 * Sets up an isolated environment for shell tests and collects a pseudo-terminal session's output
 * for them. PtyTest::SetUp writes an empty .zshrc in the temporary home, makes the settings store
 * there, and saves HOME and SHELL before pointing HOME at the temporary home. TearDown waits until
 * the child reaper watches no shells, then restores both variables. ShellHarness hooks its
 * session's callbacks to count events and to append output to a buffer trimmed from the front.
 * dropped_ keeps offsets absolute across those trims, and run brackets a command between two
 * markers found with waitFor.
 */
#include "ShellHarness.h"

#include "support/Waits.h"
#include "terminalview/ChildReaper.h"

#include <QElapsedTimer>
#include <QTest>

void PtyTest::SetUp() {
    ASSERT_TRUE(home.isValid());
    QFile zshrc(home.filePath(".zshrc"));
    ASSERT_TRUE(zshrc.open(QIODevice::WriteOnly));
    zshrc.close();
    defaults = std::make_unique<Defaults>(home.filePath("defaults.json"));
    savedHome_ = qgetenv("HOME");
    savedShell_ = qgetenv("SHELL");
    qputenv("HOME", QFile::encodeName(home.path()));
    // Inherited by the children; the settings alone decide it.
    qunsetenv("PK_SYNTAX_HL");
}

void PtyTest::TearDown() {
    // Shells of finished tests are still hanging up; collect them before the process exits.
    EXPECT_TRUE(
        QTest::qWaitFor([] { return ChildReaper::shared().watchedCount() == 0; }, testsupport::kPatienceMs))
        << "a shell did not end after its terminal hung up";
    qputenv("HOME", savedHome_);
    // qgetenv gives a null array for an unset variable, so a SHELL that was unset is unset again
    // rather than set to an empty value.
    if (savedShell_.isNull())
        qunsetenv("SHELL");
    else
        qputenv("SHELL", savedShell_);
}

ShellHarness::ShellHarness(PtySessionSettings settings, const QString& tabId) : session(tabId, settings) {
    session.onOutput = [this](QByteArrayView piece) {
        if (costPerPieceMicroseconds > 0) {
            QElapsedTimer busy;
            busy.start();
            // Busy-waits rather than sleeping, so the output callback itself takes the set time;
            // 500 microseconds spins until 500000 nanoseconds have passed.
            while (busy.nsecsElapsed() < costPerPieceMicroseconds * 1000LL) {
            }
        }
        if (pieces.size() < 1000) pieces.append(piece.toByteArray());
        output_.append(piece.data(), piece.size());
        // A flood (`yes`) must not grow without bound; markers are searched near the end.
        constexpr qsizetype kKeep = 1 << 20;
        // Trims only past 4 MiB and then keeps the last 1 MiB, so removals are rare; at 4 MiB plus
        // 10 bytes, 3 MiB plus 10 bytes go and are added to dropped_.
        if (output_.size() > 4 * kKeep) {
            const qsizetype drop = output_.size() - kKeep;
            output_.remove(0, drop);
            dropped_ += drop;
        }
    };
    session.onFirstOutput = [this] { ++firstOutputCount; };
    session.onRemoteOutput = [this](const QString& text) { remoteText += text; };
    session.onOutputEnded = [this] { ++endedCount; };
}

bool ShellHarness::start(const QString& shell, const QString& cwd) {
    return session.start(shell, cwd);
}

QByteArray ShellHarness::outputSince(qint64 offset) const {
    // Subtracting dropped_ maps an absolute offset into the kept buffer; an offset inside the
    // trimmed part clamps to 0 and returns all that is kept.
    const qint64 from = std::max<qint64>(0, offset - dropped_);
    return output_.mid(from);
}

bool ShellHarness::waitFor(const QByteArray& needle, qint64 offset, int timeoutMs) const {
    return QTest::qWaitFor([&] { return outputSince(offset).contains(needle); }, timeoutMs);
}

bool ShellHarness::waitReady(int timeoutMs) const {
    return QTest::qWaitFor([&] { return session.counters().readBytes > 0; }, timeoutMs);
}

QByteArray ShellHarness::run(const QString& command, int timeoutMs) {
    const qint64 from = mark();
    session.write(QStringLiteral("echo __BEGIN__$((6*7)); %1; echo __END__$((6*7))\r").arg(command));
    if (!waitFor("__END__42", from, timeoutMs)) return {};
    QByteArray out = outputSince(from);
    const qsizetype begin = out.indexOf("__BEGIN__42");
    const qsizetype end = out.indexOf("__END__42", begin);
    if (begin < 0 || end < 0) return {};
    // What the command printed starts on the line after the begin marker, which also skips the
    // rest of that line; no newline before the end marker yields an empty result.
    const qsizetype lineStart = out.indexOf('\n', begin);
    if (lineStart < 0 || lineStart > end) return {};
    out = out.mid(lineStart + 1, end - lineStart - 1);
    out.replace("\r", "");
    return out;
}
