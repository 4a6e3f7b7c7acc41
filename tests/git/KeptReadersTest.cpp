// The repository readers as the panel keeps them: one process for each repository, asked again at
// every look; another repository, or a repository nested in the first, gets a reader of its own; a
// reader that does not answer in time is ended and the next look starts a new one; and what runs is
// the checked copy of the reader's file, whatever is written into the file on disk afterwards.
#include "git/KeptReaders.h"

#include "GitTestSupport.h"
#include "git/GitReader.h"
#include "localisation/PlatformTexts.h"
#include "platform/OwnFile.h"

#include <QFile>
#include <gtest/gtest.h>
#include <signal.h>

using namespace gittest;

namespace {

const GitTimeLimits kLimits{20000, 60000};

bool alive(pid_t pid) {
    return ::kill(pid, 0) == 0 && QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

} // namespace

TEST(KeptReaders, EachRepositoryKeepsOneReaderThatAnswersEveryLook) {
    Sandbox box;
    keptreaders::endAll();
    const QString repo = makeRepo(box, "proj");
    writeFile(repo + "/a.txt", "a\n");
    QDir().mkpath(repo + "/sub");

    const gitreader::ReaderRun first = gitreader::look(gitreader::Look::snapshot, repo, kLimits);
    ASSERT_TRUE(first.answer) << first.error.toStdString();
    const QList<pid_t> kept = keptreaders::keptProcesses();
    ASSERT_EQ(kept.size(), 1);
    // Again, from a folder inside it, a diff, and after a change: the same process answers.
    writeFile(repo + "/b.txt", "b\n");
    const gitreader::ReaderRun again = gitreader::look(gitreader::Look::snapshot, repo + "/sub", kLimits);
    ASSERT_TRUE(again.answer) << again.error.toStdString();
    EXPECT_TRUE(again.answer->status->contains(QByteArray("? b.txt\0", 8)));
    ASSERT_TRUE(gitreader::look(gitreader::Look::diff, repo, kLimits, "a.txt").answer);
    EXPECT_EQ(keptreaders::keptProcesses(), kept);

    // A repository inside it, and another one: each its own reader; none answers for another.
    const QString nested = repo + "/inner";
    QDir().mkpath(nested);
    git(nested, {"init", "-q"});
    const gitreader::ReaderRun inner = gitreader::look(gitreader::Look::snapshot, nested, kLimits);
    ASSERT_TRUE(inner.answer) << inner.error.toStdString();
    EXPECT_EQ(inner.answer->topLevel, nested);
    const QString other = makeRepo(box, "other");
    ASSERT_TRUE(gitreader::look(gitreader::Look::snapshot, other, kLimits).answer);
    ASSERT_TRUE(gitreader::look(gitreader::Look::snapshot, nested, kLimits).answer);
    ASSERT_TRUE(gitreader::look(gitreader::Look::snapshot, repo, kLimits).answer);
    const QList<pid_t> three = keptreaders::keptProcesses();
    EXPECT_EQ(three.size(), 3);
    for (const pid_t pid : three) EXPECT_TRUE(alive(pid));

    // All of them end with the program.
    keptreaders::endAll();
    EXPECT_TRUE(keptreaders::keptProcesses().isEmpty());
    for (const pid_t pid : three) EXPECT_FALSE(alive(pid));
}

TEST(KeptReaders, AReaderThatDoesNotAnswerInTimeIsEndedAndTheNextLookStartsAnother) {
    Sandbox box;
    const QString repo = makeRepo(box, "proj");
    {
        HangingReader hanging;
        const gitreader::ReaderRun run = gitreader::look(gitreader::Look::snapshot, repo, {300, 300});
        EXPECT_FALSE(run.answer);
        EXPECT_TRUE(run.error.contains("not read within")) << run.error.toStdString();
        EXPECT_TRUE(keptreaders::keptProcesses().isEmpty());
    }
    const gitreader::ReaderRun run = gitreader::look(gitreader::Look::snapshot, repo, kLimits);
    ASSERT_TRUE(run.answer) << run.error.toStdString();
    EXPECT_EQ(run.answer->kind, RepoKind::workTree);
}

TEST(KeptReaders, TheCheckedCopyRunsWhateverIsWrittenIntoTheFileAfterTheCheck) {
    Sandbox box;
    const QString repo = makeRepo(box, "proj");
    writeFile(repo + "/a.txt", "a\n");
    const QString folder = box.path("install");
    QDir().mkpath(folder);
    const QString file = folder + "/" + kGitReaderFile;
    const QByteArray real = readFile(qEnvironmentVariable("DUNMAR_BUILD_DIR") + "/Dunmar/" + kGitReaderFile);
    writeFile(file, real);
    const SealedOpening sealed = sealOwnFile(folder.toStdString(), kGitReaderFile, builtModuleDigests());
    ASSERT_TRUE(sealed.file) << moduleFaultText(*sealed.fault);
    // The same file, changed in place into a script that would leave a mark.
    QFile same(file);
    ASSERT_TRUE(same.open(QIODevice::ReadWrite));
    same.write("#!/bin/sh\necho ran > " + QFile::encodeName(box.path("ran")) + "\n");
    same.close();

    QString error;
    std::unique_ptr<ReaderProcess> reader = ReaderProcess::start(
        *sealed.file, {kReaderFormatVersion, "serve"}, {"HOME=" + QFile::encodeName(box.home())}, error);
    ASSERT_TRUE(reader) << error.toStdString();
    const ReaderProcess::Exchange exchange =
        reader->ask(readerRequest("snapshot", QFile::encodeName(repo), {}), 20000);
    ASSERT_EQ(exchange.outcome, ReaderProcess::Outcome::answered);
    const std::optional<ReaderAnswer> answer = parseReaderAnswer(exchange.answer);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->status->contains(QByteArray("? a.txt\0", 8)));
    EXPECT_FALSE(QFile::exists(box.path("ran")));
    EXPECT_FALSE(sealOwnFile(folder.toStdString(), kGitReaderFile, builtModuleDigests()).file);
}
