// The format command: JSON in-process, the real formatters for the others, and what it says.
#include "CommandsTestHost.h"
#include "editor/EditorCommands.h"
#include "editor/SyntaxTextStorage.h"
#include "support/Waits.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using editortest::CommandsHost;

namespace {

// Holds a CommandsHost that records every toast, the commands that act on it, and a temporary
// folder for scripts made to act as formatters.
class Formatting : public testing::Test {
protected:
    CommandsHost host;
    EditorCommands commands{host};
    QTemporaryDir tools;

    // A stand-in formatter in a folder of its own, the only place searched.
    void standIn(const QString& name, const QByteArray& script) {
        // Each call rewrites the script under that name and makes the temporary folder the only
        // one searched, so the command finds this script and no installed tool.
        const QString path = tools.filePath(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + script);
        f.close();
        // Read, write and execute for the owner only, so the script can be run.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        commands.searchDirs = {tools.path()};
    }
    bool waitForToast(size_t count) {
        // Toasts accumulate, so count is the running total: the nth result waited for passes n;
        // the wait gives up after 30 seconds.
        return QTest::qWaitFor([&] { return host.toasts.size() >= count; }, 30000);
    }
};

// Whether npm's global folder holds prettier, as scripts/install-deps leaves it.
bool prettierInstalled() {
    QProcess npm;
    npm.start(QStringLiteral("npm"), {QStringLiteral("root"), QStringLiteral("-g")});
    // A failed start, no end within 30 seconds or a nonzero exit all count as not installed.
    if (!npm.waitForFinished(30000) || npm.exitCode() != 0) return false;
    const QString root = QString::fromLocal8Bit(npm.readAllStandardOutput()).trimmed();
    // Looks for prettier's package.json directly under npm's global root.
    return QFileInfo::exists(root + QStringLiteral("/prettier/package.json"));
}

} // namespace

TEST_F(Formatting, JsonKeepsTheUsersDataAndOneUndoBringsItBack) {
    const QString input = QStringLiteral("{\"z\":1.0,\"a\":12345678901234567890,\"z\":\"\\u00e9\"}");
    EditorView* view = host.addEditor(input, SyntaxLanguage::json);
    commands.formatCurrentDocument();
    EXPECT_EQ(view->text(), "{\n  \"z\": 1.0,\n  \"a\": 12345678901234567890,\n  \"z\": \"\\u00e9\"\n}");
    EXPECT_TRUE(view->isDirty());
    ASSERT_EQ(host.toasts.size(), 1u);
    EXPECT_EQ(host.toasts[0].text, "JSON formatted");
    EXPECT_EQ(host.toasts[0].badge, "FORMAT");
    EXPECT_EQ(host.toasts[0].identifier, "editorFormatToast");
    EXPECT_EQ(host.toasts[0].seconds, 2);
    // One undo restores the input exactly, so the format is one undo step.
    view->textView()->undo();
    EXPECT_EQ(view->text(), input);

    // "{" is not valid JSON; the command reports it and leaves the text as it is.
    view->setContent(QStringLiteral("{"));
    commands.formatCurrentDocument();
    EXPECT_EQ(host.lastToast(), "Invalid JSON — formatting failed");
    EXPECT_EQ(view->text(), "{");
}

TEST_F(Formatting, WhatCannotBeFormattedIsSaid) {
    // With no tab open, and again with only a terminal tab, the command reports that no editor is
    // active.
    commands.formatCurrentDocument();
    EXPECT_EQ(host.lastToast(), "No editor tab is active");
    host.addTerminal({});
    commands.formatCurrentDocument();
    EXPECT_EQ(host.lastToast(), "No editor tab is active");
    host.addEditor(QStringLiteral("# T"), SyntaxLanguage::markdown);
    commands.formatCurrentDocument();
    EXPECT_EQ(host.lastToast(), "No formatter for markdown");
    host.addEditor(QStringLiteral("x"), SyntaxLanguage::none);
    commands.formatCurrentDocument();
    EXPECT_EQ(host.lastToast(), "No formatter for none");
    host.addEditor(QStringLiteral("x=1"), SyntaxLanguage::python);
    // Searching only the empty temporary folder makes black not found, which names its install
    // command.
    commands.searchDirs = {tools.path()};
    commands.formatCurrentDocument();
    EXPECT_EQ(host.lastToast(), "Tool not found — pip install black");
}

TEST_F(Formatting, RealBlackAndPrettier) {
    // Here the real black and prettier are used, found where the commands search by default.
    EditorView* py = host.addEditor(QStringLiteral("x = {  'a':1 }\n"), SyntaxLanguage::python);
    commands.formatCurrentDocument();
    ASSERT_TRUE(waitForToast(1));
    EXPECT_EQ(host.lastToast(), "Done");
    EXPECT_EQ(py->text(), "x = {\"a\": 1}\n");

    // The Python part has already run before the test is skipped.
    if (!prettierInstalled())
        GTEST_SKIP() << "prettier is not installed: scripts/install-deps could not reach the npm registry";
    EditorView* js = host.addEditor(QStringLiteral("const a = {b:1}"), SyntaxLanguage::javascript);
    commands.formatCurrentDocument();
    ASSERT_TRUE(waitForToast(2));
    EXPECT_EQ(host.lastToast(), "Done");
    EXPECT_EQ(js->text(), "const a = { b: 1 };\n");

    EditorView* html = host.addEditor(QStringLiteral("<div><p>hi</p>\n</div>"), SyntaxLanguage::html);
    commands.formatCurrentDocument();
    ASSERT_TRUE(waitForToast(3));
    EXPECT_EQ(host.lastToast(), "Done");
    EXPECT_EQ(html->text(), "<div><p>hi</p></div>\n");
}

TEST_F(Formatting, FailuresOfTheFormatterLeaveTheDocument) {
    EditorView* view = host.addEditor(QStringLiteral("x=1\n"), SyntaxLanguage::python);
    // This script exits 1 writing only spaces to standard error, which yields the generic failure
    // message.
    standIn("black", "echo '   ' >&2\nexit 1\n");
    commands.formatCurrentDocument();
    ASSERT_TRUE(waitForToast(1));
    EXPECT_EQ(host.lastToast(), "Formatter failed");

    // With exit 123 the standard error line itself is shown.
    standIn("black", "cat >/dev/null\necho 'cannot parse: 1:2' >&2\nexit 123\n");
    commands.formatCurrentDocument();
    ASSERT_TRUE(waitForToast(2));
    EXPECT_EQ(host.lastToast(), "cannot parse: 1:2");

    // Nothing back for a document is a failure, not an empty document.
    standIn("black", "cat >/dev/null\nexit 0\n");
    commands.formatCurrentDocument();
    ASSERT_TRUE(waitForToast(3));
    EXPECT_EQ(host.lastToast(), "Formatter returned no output");

    // A formatter that never ends is stopped.
    standIn("black", "exec sleep 30\n");
    // 300 milliseconds is reported in seconds, as 0.3 s.
    commands.formatterTimeLimitMs = 300;
    commands.formatCurrentDocument();
    ASSERT_TRUE(waitForToast(4));
    EXPECT_EQ(host.lastToast(), "Formatter stopped after 0.3 s");
    // After the failures and the timeout above, the document is unchanged and still not dirty.
    EXPECT_EQ(view->text(), "x=1\n");
    EXPECT_FALSE(view->isDirty());

    // Warnings beside a result do not matter.
    standIn("black", "cat >/dev/null\necho warning >&2\necho 'x = 1'\n");
    commands.formatCurrentDocument();
    ASSERT_TRUE(waitForToast(5));
    EXPECT_EQ(host.lastToast(), "Done");
    EXPECT_EQ(view->text(), "x = 1\n");
}

TEST_F(Formatting, TextTypedMeanwhileIsNotReplaced) {
    EditorView* view = host.addEditor(QStringLiteral("a=1\n"), SyntaxLanguage::python);
    // The stand-in waits for a go-ahead file, so the typing surely comes first.
    const QString go = tools.filePath("go");
    standIn("black",
            "cat >/dev/null\nwhile [ ! -e '" + go.toUtf8() + "' ]; do sleep 0.02; done\necho 'a = 1'\n");
    commands.formatCurrentDocument();
    view->textView()->moveCursor(QTextCursor::End);
    view->textView()->insertPlainText(QStringLiteral("b=2\n"));
    QFile(go).open(QIODevice::WriteOnly);
    ASSERT_TRUE(waitForToast(1));
    // The result arrives after the text changed, so it is dropped and the typed line stays.
    EXPECT_EQ(view->text(), "a=1\nb=2\n");
    EXPECT_EQ(host.lastToast(), "Text changed — formatting discarded");
}

TEST_F(Formatting, HtmlUsesTheFilesExtensionAndSwiftItsStandIn) {
    // The stand-in npx prints its arguments, so the file name it was given shows.
    standIn("npx", "cat >/dev/null\necho \"$@\"\n");
    host.addEditor(QStringLiteral("<p>"), SyntaxLanguage::html);
    commands.formatCurrentDocument();
    ASSERT_TRUE(waitForToast(1));
    EXPECT_EQ(host.editorView(0)->text(), "prettier --parser html --stdin-filepath file.html\n");
    host.addEditor(QStringLiteral("<p>"), SyntaxLanguage::html, tools.filePath("page.htm"));
    commands.formatCurrentDocument();
    ASSERT_TRUE(waitForToast(2));
    // The path page.htm gives file.htm: only the extension of the file's name is passed on.
    EXPECT_EQ(host.editorView(1)->text(), "prettier --parser html --stdin-filepath file.htm\n");

    // This script turns every lowercase letter to uppercase, so the text shows it was run as the
    // Swift formatter.
    standIn("swift-format", "tr a-z A-Z\n");
    host.addEditor(QStringLiteral("let x = 1\n"), SyntaxLanguage::swift);
    commands.formatCurrentDocument();
    ASSERT_TRUE(waitForToast(3));
    EXPECT_EQ(host.editorView(2)->text(), "LET X = 1\n");
}

TEST_F(Formatting, OutputFarLargerThanTheDocumentIsRefused) {
    EditorView* view = host.addEditor(QStringLiteral("x=1\n"), SyntaxLanguage::python);
    // Prints without end; the time limit is far off, so only the output limit can stop it.
    standIn("black", "cat >/dev/null\nexec yes xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n");
    commands.formatCurrentDocument();
    ASSERT_TRUE(waitForToast(1));
    EXPECT_EQ(host.lastToast(), "Formatter output too large (over 1 MiB) — document unchanged");
    // The too-large message stays six seconds, not the two of a success.
    EXPECT_EQ(host.toasts.back().seconds, 6);
    EXPECT_EQ(view->text(), "x=1\n");
    EXPECT_FALSE(view->isDirty());

    // The limit grows with the document, up to a ceiling.
    EXPECT_EQ(FormatterProcess::outputLimit(0), 1024 * 1024);
    EXPECT_EQ(FormatterProcess::outputLimit(10 * 1024 * 1024), 41 * 1024 * 1024);
    EXPECT_EQ(FormatterProcess::outputLimit(50 * 1024 * 1024), 128 * 1024 * 1024);
}

TEST_F(Formatting, ATimeOutEndsWhatTheFormatterStarted) {
    EditorView* view = host.addEditor(QStringLiteral("x=1\n"), SyntaxLanguage::python);
    // Like npx waiting on node: the formatter starts a helper and waits for it.
    const QString pidFile = tools.filePath("helper.pid");
    // The script starts sleep in the background, writes its process id to a file and waits for it.
    standIn("black", "sleep 300 &\necho $! > '" + pidFile.toUtf8() + "'\nwait\n");
    commands.formatterTimeLimitMs = 2000;
    commands.formatCurrentDocument();
    ASSERT_TRUE(waitForToast(1));
    EXPECT_EQ(host.lastToast(), "Formatter stopped after 2 s");
    EXPECT_EQ(view->text(), "x=1\n");

    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray helper = f.readAll().trimmed();
    // The pid file must be written before the timeout, else there is no helper to check.
    ASSERT_FALSE(helper.isEmpty());
    // Gone, or a zombie about to be reaped by whoever inherited it.
    const auto running = [&] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(helper)));
        if (!stat.open(QIODevice::ReadOnly)) return false;
        const QByteArray line = stat.readAll();
        // The state letter follows the last ")" in the stat line, since the command name in
        // parentheses can itself hold ")"; an unreadable file counts as not running, and state Z
        // as not running either.
        return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return !running(); }, testsupport::kPatienceMs))
        << "sleep " << helper.toStdString() << " lives on";
}
