/*
 * Runs one external formatter as a child process under a PATH of the caller's choosing and turns
 * each way a run can end into one Result. start arms the time limit, starts the tool, and streams
 * the document to its standard input, while standard output and standard error fill bounded
 * buffers as data arrives. Every ending (failure to start, too much output, a crash, the timer, a
 * nonzero exit, bad UTF-8, no output, success) goes through finish. finish hands over the callback
 * at most once, because the first call clears done_, and it ends the process group through
 * endProcess, as the destructor also does.
 */
#include "editor/FormatterProcess.h"

#include "localisation/Loc.h"
#include "platform/ProcessGroup.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringDecoder>
#include <algorithm>

namespace {

// The message is built only when it is shown, from the limit captured by value.
LocText tooMuchOutput(qint64 limit) {
    return [limit] { return Loc::editorFormatterOutputTooBig(byteCountText(limit).toStdString()); };
}

} // namespace

qint64 FormatterProcess::outputLimit(qint64 inputBytes) {
    // With 1000 bytes of input the limit is 4 * 1000 + 1048576 = 1052576 bytes. Negative input
    // counts as 0, which gives 1 MiB. From about 31.75 MiB of input upward, the 128 MiB ceiling
    // applies.
    return std::min(kOutputCeiling, kOutputFactor * std::max<qint64>(0, inputBytes) + kOutputSlack);
}

FormatterProcess::FormatterProcess(const QString& tool, const QStringList& args, const QString& path,
                                   int timeLimitMs, QObject* parent)
    : QObject(parent), timeLimitMs_(timeLimitMs) {
    process_ = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // This replaces the inherited PATH rather than extending it, so `path` must already hold every
    // folder the tool needs.
    env.insert(QStringLiteral("PATH"), path);
    process_->setProcessEnvironment(env);
    process_->setProgram(tool);
    process_->setArguments(args);
    // This is set before the process starts, so the child leads a group that endProcess can kill
    // whole.
    processgroup::startInOwnGroup(*process_);

    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Only a failed start ends the run here; a crash is handled when the finished signal
        // reports the exit status.
        if (error == QProcess::FailedToStart) finish({false, {}, process_->errorString()});
    });
    // Both outputs are taken in as they come, so neither pipe fills up and stalls the tool, and
    // each only up to its limit; warnings on standard error are looked at only when the run fails.
    connect(process_, &QProcess::readyReadStandardOutput, this, [this] {
        // A false from append means the output went past its limit, and the run ends at once.
        if (output_.append(process_->readAllStandardOutput())) return;
        finish({false, {}, tooMuchOutput(output_.limit())});
    });
    connect(process_, &QProcess::readyReadStandardError, this,
            [this] { errors_.appendWhatFits(process_->readAllStandardError()); });
    connect(process_, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit) {
            finish({false, {}, Loc::editorFormatterCrashed});
            return;
        }
        finished(exitCode);
    });

    limit_.setSingleShot(true);
    connect(&limit_, &QTimer::timeout, this, [this] {
        // For example, 60000 ms gives "60" and 1500 ms gives "1.5".
        const std::string seconds = QString::number(timeLimitMs_ / 1000.0).toStdString();
        finish({false, {}, [seconds] { return Loc::editorFormatterTimedOut(seconds); }});
    });
}

void FormatterProcess::finished(int exitCode) {
    // What is still in the pipes when the process ends comes through here, not through readyRead.
    output_.append(process_->readAllStandardOutput());
    // Checked only after the last read, because the final bytes may take the output over the
    // limit.
    if (output_.isOverLimit()) {
        finish({false, {}, tooMuchOutput(output_.limit())});
        return;
    }
    if (exitCode != 0) {
        errors_.appendWhatFits(process_->readAllStandardError());
        QStringDecoder utf8(QStringDecoder::Utf8);
        // Invalid UTF-8 in the error output is replaced by a generic message rather than shown as
        // it is.
        const QString message = QString(utf8.decode(errors_.bytes())).trimmed();
        if (utf8.hasError())
            finish({false, {}, Loc::editorFormatterError});
        else if (message.isEmpty())
            finish({false, {}, Loc::editorFormatterFailed});
        else
            finish({false, {}, message});
        return;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(output_.bytes());
    if (utf8.hasError()) {
        finish({false, {}, Loc::editorFormatterBadUtf8});
        return;
    }
    // Nothing back for something sent is a broken formatter, not an empty document.
    if (text.isEmpty() && !inputWasEmpty_) {
        finish({false, {}, Loc::editorFormatterNoOutput});
        return;
    }
    finish({true, text, {}});
}

void FormatterProcess::start(const QString& input, std::function<void(Result)> done) {
    done_ = std::move(done);
    inputWasEmpty_ = input.isEmpty();
    const QByteArray bytes = input.toUtf8();
    // A fresh buffer for each run, sized from the UTF-8 byte count rather than the character
    // count.
    output_ = BoundedBuffer(outputLimit(bytes.size()));
    // The timer starts before the process, so start-up time counts toward the limit.
    limit_.start(timeLimitMs_);
    process_->start();
    // If the tool cannot start, finish has already cleared done_, and nothing is written.
    if (!done_) return; // it could not start
    process_->write(bytes);
    // Closing standard input gives the tool end-of-file, without which a formatter reading to the
    // end would wait until the time-out.
    process_->closeWriteChannel();
}

FormatterProcess::~FormatterProcess() {
    endProcess();
}

void FormatterProcess::endProcess() {
    // finish and the destructor both call this, so a process that has already ended is left alone.
    if (process_->state() == QProcess::NotRunning) return;
    // Disconnected first, so that the signals the kill causes cannot re-enter finish while done_
    // is still set.
    process_->disconnect(this);
    // The whole group: the tool's own children go with it.
    processgroup::killGroup(process_->processId());
    process_->kill();
    // Waits at most a second for the killed process to be reaped.
    process_->waitForFinished(1000);
}

void FormatterProcess::finish(Result result) {
    // Any ending after the first one, such as a timer firing after an overflow, does nothing.
    if (!done_) return;
    limit_.stop();
    endProcess();
    // done_ is cleared before the callback runs, so a callback that leads back into finish finds
    // nothing to call.
    std::function<void(Result)> done = std::exchange(done_, nullptr);
    done(std::move(result));
}
