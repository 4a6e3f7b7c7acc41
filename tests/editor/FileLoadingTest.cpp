// Which files may open, how their bytes become text, and the background load with its panel.
#include "EditorTestSupport.h"
#include "chrome/BaseHoverButton.h"
#include "editor/EditorAlertOverlay.h"
#include "editor/FileLoadTask.h"
#include "editor/LoadingKeys.h"
#include "editor/ReplaceDoor.h"
#include "editor/TextFileCheck.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "support/Waits.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

class FileLoading : public testing::Test {
protected:
    QTemporaryDir dir;
    // A file of `size` bytes of short lines after `head`; beyond 5 MiB the rest is left sparse
    // (zero bytes), so that a file over the size limit costs nothing to make.
    QString file(const QString& name, qint64 size, const QByteArray& head = {}) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        const qint64 written = std::min<qint64>(size, 5 * 1024 * 1024);
        QByteArray content = head;
        while (content.size() < written) content += "abcdefghi\n";
        f.write(content.left(written));
        f.resize(size);
        return path;
    }
};

struct Load {
    std::vector<double> progress;
    int completions = 0;
    std::optional<textfile::Decoded> result;
};

} // namespace

TEST_F(FileLoading, SizeAndBinaryLimits) {
    EXPECT_FALSE(textfile::refusalReason(file("limit.txt", textfile::kOpenLimit)));
    const std::optional<LocText> big = textfile::refusalReason(file("big.txt", textfile::kOpenLimit + 1));
    ASSERT_TRUE(big);
    EXPECT_EQ((*big)(), QStringLiteral("\"big.txt\" is 50.0 MB. The editor opens files of up to 50 MB."));

    QByteArray nulAt511(511, 'x');
    nulAt511 += '\0';
    const std::optional<LocText> binary = textfile::refusalReason(file("bin", 600, nulAt511));
    ASSERT_TRUE(binary);
    EXPECT_EQ((*binary)(),
              QStringLiteral("\"bin\" seems to be a binary file and cannot be shown in the text editor."));
    QByteArray nulAt512(512, 'x');
    nulAt512 += '\0';
    EXPECT_FALSE(textfile::refusalReason(file("late-nul", 600, nulAt512)));
    EXPECT_FALSE(textfile::refusalReason(dir.filePath("missing")));
}

TEST_F(FileLoading, Utf8OrLatin1ThatSaysSo) {
    const textfile::Decoded utf8 = textfile::decode(QByteArray("gr\xc3\xbc\xc3\x9f"));
    EXPECT_EQ(utf8.text, QStringLiteral("grüß"));
    EXPECT_FALSE(utf8.latin1);
    const textfile::Decoded latin1 = textfile::decode(QByteArray("gr\xfc\xdf"));
    EXPECT_EQ(latin1.text, QStringLiteral("grüß"));
    EXPECT_TRUE(latin1.latin1);
}

TEST_F(FileLoading, TheLoaderReportsProgressAndDeliversOnce) {
    QObject context;
    const auto run = [&](const QString& path, qint64 total, bool cancel) {
        auto load = std::make_shared<Load>();
        auto task = FileLoadTask::create();
        // Set before the worker starts, so the cancel is seen whatever the worker's speed.
        if (cancel) task->cancelled = true;
        task->load(
            path, total, &context, [load](double f) { load->progress.push_back(f); },
            [load](std::optional<textfile::Decoded> text) {
                ++load->completions;
                load->result = std::move(text);
            });
        EXPECT_TRUE(QTest::qWaitFor([&] { return load->completions == 1; }, testsupport::kPatienceMs));
        return load;
    };
    const QString path = file("three-chunks", 3 * FileLoadTask::kChunkSize);
    auto whole = run(path, 3 * FileLoadTask::kChunkSize, false);
    ASSERT_TRUE(whole->result);
    EXPECT_EQ(whole->result->text.size(), 3 * FileLoadTask::kChunkSize);
    EXPECT_EQ(whole->progress, (std::vector<double>{1.0 / 3, 2.0 / 3, 1.0}));

    // A size that says less than the file holds stops the fraction at 1.
    auto under = run(path, FileLoadTask::kChunkSize, false);
    EXPECT_EQ(under->progress, (std::vector<double>{1.0, 1.0, 1.0}));

    auto empty = run(file("empty", 0), 0, false);
    ASSERT_TRUE(empty->result);
    EXPECT_TRUE(empty->result->text.isEmpty());
    EXPECT_TRUE(empty->progress.empty());

    EXPECT_FALSE(run(path, 3 * FileLoadTask::kChunkSize, true)->result) << "cancelled: no text";
    EXPECT_FALSE(run(dir.filePath("missing"), 10, false)->result);
    testsupport::drainEvents();
}

TEST_F(FileLoading, AFileThatGrowsWhileItLoadsStopsAtTheLimit) {
    // A log still being written: it was half the limit when looked at, and a writer keeps adding.
    constexpr qint64 kLimit = 1024 * 1024;
    const QString path = file("growing.log", kLimit / 2);
    const qint64 seen = QFileInfo(path).size();
    QProcess writer;
    writer.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("head -c 16777216 /dev/zero | tr '\\0' x >> \"$1\""),
                  QStringLiteral("sh"), path});
    ASSERT_TRUE(writer.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(path).size() > kLimit; }, testsupport::kPatienceMs));

    QObject context;
    Load load;
    auto task = FileLoadTask::create();
    task->maxBytes = kLimit;
    task->load(
        path, seen, &context, [&](double f) { load.progress.push_back(f); },
        [&](std::optional<textfile::Decoded> text) {
            ++load.completions;
            load.result = std::move(text);
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return load.completions == 1; }, testsupport::kPatienceMs));
    EXPECT_FALSE(load.result) << "no text: half of it would be saved over the file";
    EXPECT_TRUE(task->overLimit);
    // Each progress report is one piece read: the reading stopped one byte past the limit.
    EXPECT_LE(qint64(load.progress.size()), kLimit / FileLoadTask::kChunkSize + 1);
    writer.kill();
    writer.waitForFinished();
    testsupport::drainEvents();

    EXPECT_EQ(
        textfile::grewPastLimitReason(QStringLiteral("growing.log"))(),
        QStringLiteral("\"growing.log\" grew past 50 MB while it was loading. The editor opens files of "
                       "up to 50 MB."));
}

TEST_F(FileLoading, ALargeFileLoadsUnderAPanelAndCancelKeepsTheTextBefore) {
    EditorView view;
    view.resize(600, 400);
    view.show();
    LocText error;
    ASSERT_TRUE(editortest::loadFile(view, file("small.txt", textfile::kReadAtOnceLimit), &error));
    EXPECT_FALSE(view.isLoading()) << "512 KiB are read at once";
    EXPECT_EQ(view.text().size(), textfile::kReadAtOnceLimit);

    ASSERT_TRUE(editortest::loadFile(view, file("large.txt", textfile::kReadAtOnceLimit + 1), &error));
    ASSERT_TRUE(view.isLoading());
    ASSERT_NE(view.loadingOverlay(), nullptr);
    EXPECT_EQ(view.loadingOverlay()->geometry(), view.rect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isLoading(); }, testsupport::kPatienceMs));
    EXPECT_EQ(view.text().size(), textfile::kReadAtOnceLimit + 1);
    EXPECT_FALSE(view.isDirty());

    // A cancelled load leaves the text that was there, and the modified mark with it.
    view.textView()->insertPlainText(QStringLiteral("typed"));
    const QString before = view.text();
    std::vector<std::pair<bool, QString>> outcomes;
    ASSERT_TRUE(editortest::loadFile(
        view, file("again.txt", 4 * 1024 * 1024), nullptr,
        [&](bool loaded, const LocText& error) { outcomes.emplace_back(loaded, error()); }));
    QPointer<EditorAlertOverlay> overlay = view.loadingOverlay();
    ASSERT_TRUE(overlay);
    static_cast<BaseHoverButton*>(overlay->actionButton())->onClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == 1 && !overlay; }, testsupport::kPatienceMs));
    EXPECT_EQ(outcomes[0], std::make_pair(false, QString())) << "a cancel, not a failure";
    EXPECT_EQ(view.text(), before);
    EXPECT_FALSE(view.isLoading());
    EXPECT_TRUE(view.isDirty());

    EXPECT_FALSE(editortest::loadFile(view, file("huge.txt", textfile::kOpenLimit + 1), &error));
    EXPECT_TRUE(error().contains(QStringLiteral("50 MB")));
}

namespace {

QByteArray numberedLines(int count) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += QByteArray("line ") + QByteArray::number(i).rightJustified(7, '0') + '\n';
    return bytes;
}

// Where two long texts first differ (-1: nowhere); a failure names a place instead of printing both.
qsizetype firstDifference(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i]) return i;
    return a.size() == b.size() ? -1 : n;
}

// A line without a break, of `size` bytes or a few more: one, two, three and four bytes a character.
QByteArray oneLongLine(qsizetype size) {
    QByteArray line;
    while (line.size() < size) line += "ab \xc3\xa9\xe2\x82\xac \xf0\x9f\x98\x80 x,";
    return line;
}

// The first lines are on show and the panel has stepped aside, while the rest is still coming.
bool showsTheStartWhileLoading(const EditorView& view) {
    const EditorAlertOverlay* overlay = view.loadingOverlay();
    return view.isLoading() && overlay && !overlay->isCovering();
}

} // namespace

TEST_F(FileLoading, ALargeFileShowsItsFirstLinesAtOnceAndTakesNoEditTillItIsWhole) {
    EditorView view;
    view.resize(600, 400);
    view.show();
    editortest::setText(view, QStringLiteral("before"));
    const QByteArray bytes = numberedLines(200000); // 2.6 MB: many turns of the event loop
    const QString path = dir.filePath(QStringLiteral("numbered.log"));
    ASSERT_TRUE(editortest::writeAll(path, bytes));
    const QString whole = QString::fromLatin1(bytes);

    int outcomes = 0;
    std::vector<bool> dirtyMarks; // what the tab's title is told
    view.onDirtyChanged = [&](bool dirty) { dirtyMarks.push_back(dirty); };
    ASSERT_TRUE(editortest::loadFile(view, path, nullptr,
                                     [&](bool loaded, const LocText&) { outcomes += loaded ? 1 : 100; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsTheStartWhileLoading(view); }, testsupport::kPatienceMs));
    const QString shown = view.text();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(firstDifference(whole.left(shown.size()), shown), -1)
        << "what shows is the file's start, in order";
    const QRect panel = view.loadingOverlay()->geometry();
    EXPECT_TRUE(view.rect().contains(panel));
    EXPECT_EQ(panel.size(), view.loadingOverlay()->panel()->size()) << "no longer over the text";
    EXPECT_EQ(view.textView()->textCursor().position(), 0);
    EXPECT_FALSE(view.hasUnsavedText()) << "closing or quitting now loses nothing";

    // Typing, and a change of input mode, leave the text as it comes: an edit among the file's lines
    // would be taken for the file's own text. The keys are kept, and typed once the text is whole.
    view.textView()->setFocus();
    for (const QChar c : QStringLiteral("typed\r")) {
        QKeyEvent key(QEvent::KeyPress, c == u'\r' ? Qt::Key_Return : Qt::Key_A + (c.unicode() - u'a'),
                      Qt::NoModifier, QString(c));
        QApplication::sendEvent(view.textView(), &key);
    }
    view.modes().setInputMode(EditorInputMode::nano);
    EXPECT_TRUE(view.textView()->isReadOnly());
    EXPECT_EQ(firstDifference(view.text(), shown), -1);
    view.modes().setInputMode(EditorInputMode::normal);
    EXPECT_EQ(view.loadingKeys().count(), 6);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isLoading(); }, testsupport::kPatienceMs));
    EXPECT_EQ(outcomes, 1);
    EXPECT_EQ(std::count(dirtyMarks.begin(), dirtyMarks.end(), true), 0) << "the text coming in is no edit";
    EXPECT_FALSE(view.textView()->document()->isUndoAvailable()) << "loading is no edit to undo";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.loadingKeys().isKeeping(); }, testsupport::kPatienceMs));
    EXPECT_EQ(firstDifference(view.text(), QStringLiteral("typed\n") + whole), -1);
    EXPECT_TRUE(view.isDirty()) << "the kept keys are the user's edit";
    EXPECT_EQ(dirtyMarks.back(), true);
    view.onDirtyChanged = nullptr;
    EXPECT_FALSE(view.textView()->isReadOnly());
    while (view.textView()->document()->isUndoAvailable()) view.textView()->undo();
    EXPECT_EQ(firstDifference(view.text(), whole), -1) << "Undo takes the typed keys back to the file";
    EXPECT_FALSE(view.isDirty());

    // A cancel once the start is on show brings back what was there, unmodified as it was.
    view.textView()->document()->setModified(false);
    ASSERT_TRUE(editortest::loadFile(view, path, nullptr,
                                     [&](bool loaded, const LocText&) { outcomes += loaded ? 1 : 100; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsTheStartWhileLoading(view); }, testsupport::kPatienceMs));
    // A key held down through the load repeats: what is kept has a bound, and the keys past it are
    // said to be lost, once, rather than dropped unseen.
    QStringList notices;
    view.onNotice = [&](const LocText&, const LocText& notice) { notices.push_back(notice()); };
    for (int i = 0; i < LoadingKeys::kMostKept + 50; ++i) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(view.textView(), &key);
    }
    EXPECT_EQ(view.loadingKeys().count(), LoadingKeys::kMostKept);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.empty(); }, testsupport::kPatienceMs));
    EXPECT_EQ(notices, QStringList{QString::fromStdString(Loc::editorSomeKeysNotApplied("numbered.log"))});
    QPointer<EditorAlertOverlay> overlay = view.loadingOverlay();
    static_cast<BaseHoverButton*>(overlay->actionButton())->onClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isLoading() && !overlay; }, testsupport::kPatienceMs));
    view.onNotice = nullptr;
    EXPECT_EQ(outcomes, 101);
    EXPECT_EQ(firstDifference(view.text(), whole), -1);
    EXPECT_FALSE(view.isDirty());

    // A view that goes while its text comes in takes the load with it.
    auto* going = new EditorView;
    going->resize(600, 400);
    going->show();
    ASSERT_TRUE(editortest::loadFile(*going, path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsTheStartWhileLoading(*going); }, testsupport::kPatienceMs));
    delete going;
    testsupport::drainEvents();
}

// A file of one long line (a minified script, a log without breaks) shows its start at once,
// comes in whole, and a cancel while it comes brings back the text before.
TEST_F(FileLoading, ALongLineShowsItsStartAtOnceAndComesInWhole) {
    const QByteArray bytes = oneLongLine(3 * 1024 * 1024);
    const QString path = dir.filePath(QStringLiteral("one-line.json"));
    ASSERT_TRUE(editortest::writeAll(path, bytes));
    const QString whole = QString::fromUtf8(bytes);
    EditorView view;
    view.resize(600, 400);
    view.show();
    editortest::setText(view, QStringLiteral("before"));
    ASSERT_TRUE(editortest::loadFile(view, path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsTheStartWhileLoading(view); }, testsupport::kPatienceMs));
    const QString shown = view.text();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(firstDifference(whole.left(shown.size()), shown), -1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isLoading(); }, testsupport::kPatienceMs));
    EXPECT_EQ(firstDifference(view.text(), whole), -1);
    EXPECT_FALSE(view.isDirty());
    const QString copy = dir.filePath(QStringLiteral("copy.json"));
    ASSERT_TRUE(view.saveFile(copy));
    EXPECT_TRUE(editortest::readAll(copy) == bytes);

    editortest::setText(view, QStringLiteral("before"));
    ASSERT_TRUE(editortest::loadFile(view, path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsTheStartWhileLoading(view); }, testsupport::kPatienceMs));
    QPointer<EditorAlertOverlay> overlay = view.loadingOverlay();
    static_cast<BaseHoverButton*>(overlay->actionButton())->onClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isLoading() && !overlay; }, testsupport::kPatienceMs));
    EXPECT_EQ(view.text(), QStringLiteral("before"));
    testsupport::drainEvents();
}

TEST_F(FileLoading, TheTextIsTheFilesWhateverItsFirstLinesSuggested) {
    const QByteArray lines = numberedLines(60000); // 780 KB
    const QByteArray longLine = QByteArray(70000, 'w') + '\n';
    const struct {
        const char* name;
        QByteArray bytes;
        bool latin1;
    } cases[] = {
        {"UTF-8 start, a byte further on that is not", "gr\xc3\xbc\xc3\x9f\n" + lines + "\xff\n" + lines,
         true},
        {"plain start, a byte further on that is not", lines + "caf\xe9\n" + lines, true},
        {"UTF-8 throughout", "gr\xc3\xbc\xc3\x9f\n" + lines + "\xe2\x82\xac\n", false},
        {"byte-order mark and CRLF", "\xEF\xBB\xBF" + QByteArray(lines).replace("\n", "\r\n"), false},
        {"CR alone", QByteArray(lines).replace('\n', '\r'), false},
        {"mixed breaks", QByteArray(lines).replace("1\n", "1\r\n") + "x\ry\n", false},
        {"no break in the first piece", longLine + lines, false},
        {"a line across the first piece's end", lines.left(65530) + QByteArray(40, 'z') + lines, false},
        {"one long line, characters of every width across every cut", oneLongLine(2 * 1024 * 1024), false},
        {"long lines with CRLF", (QByteArray(100000, 'x') + "\r\n").repeated(8), false},
        {"a long line, a byte further on that is not UTF-8",
         oneLongLine(1024 * 1024) + "\xff" + oneLongLine(1000), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("case.txt"));
        ASSERT_TRUE(editortest::writeAll(path, c.bytes));
        EditorView view;
        view.resize(600, 400);
        view.show();
        ASSERT_TRUE(editortest::loadFile(view, path));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isLoading(); }, testsupport::kPatienceMs));
        EXPECT_EQ(firstDifference(view.text(), textfile::decode(c.bytes).text), -1);
        EXPECT_EQ(view.loadedAsLatin1(), c.latin1);
        // Saved untouched, it writes back the very bytes it read.
        const QString copy = dir.filePath(QStringLiteral("copy.txt"));
        ASSERT_TRUE(view.saveFile(copy));
        EXPECT_TRUE(editortest::readAll(copy) == c.bytes);
    }
    testsupport::drainEvents();
}

TEST_F(FileLoading, PanelTexts) {
    EXPECT_EQ(EditorAlertOverlay::sizeText(1048576), "1024 KB");
    EXPECT_EQ(EditorAlertOverlay::sizeText(1048577), "1.0 MB");
    EXPECT_EQ(EditorAlertOverlay::sizeText(1536), "2 KB");

    std::unique_ptr<EditorAlertOverlay> loading(EditorAlertOverlay::loading("f.log", 3 * 1048576, {}));
    EXPECT_EQ(loading->panel()->size(), QSize(320, 152));
    loading->updateProgress(0.426);
    EXPECT_EQ(loading->progressBar()->value(), 42);
    EXPECT_EQ(loading->pctLabel()->text(), "43%");
    bool subtitle = false;
    for (QLabel* label : loading->panel()->findChildren<QLabel*>())
        subtitle |= label->text() == QStringLiteral("Loading file · 3.0 MB");
    EXPECT_TRUE(subtitle);

    std::unique_ptr<EditorAlertOverlay> warning(EditorAlertOverlay::warning("x", "too big", {}));
    EXPECT_EQ(warning->panel()->size(), QSize(320, 170));
    EXPECT_EQ(warning->progressBar(), nullptr);
}

// A screen reader hears the editor's panels as they come: the warning as an alert named by its
// title and told by its reason, the focus on its OK (which Return gives); a file coming in as a
// dialog named by the file, told its size, the keyboard on the panel itself, since a Return typed
// meanwhile answers nothing.
TEST_F(FileLoading, ThePanelsAreHeardWithTheirTextsAndTheirFocus) {
    QWidget window;
    window.resize(600, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    bool dismissed = false;
    auto* warning = EditorAlertOverlay::warning(
        "x", "too big to open", [&] { dismissed = true; }, &window);
    warning->show();
    QAccessibleInterface* said = QAccessible::queryAccessibleInterface(warning);
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->role(), QAccessible::AlertMessage);
    EXPECT_EQ(said->text(QAccessible::Name), qs(Loc::editorCannotOpenTitle()));
    EXPECT_EQ(said->text(QAccessible::Description), QStringLiteral("too big to open"));
    EXPECT_EQ(QApplication::focusWidget(), warning->actionButton()) << "the focus is not on OK";
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dismissed; }, testsupport::kPatienceMs));

    bool cancelled = false;
    auto* loading = EditorAlertOverlay::loading(
        "f.log", 3 * 1048576, [&] { cancelled = true; }, &window);
    loading->show();
    said = QAccessible::queryAccessibleInterface(loading);
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->role(), QAccessible::Dialog);
    EXPECT_EQ(said->text(QAccessible::Name), QStringLiteral("f.log"));
    EXPECT_EQ(said->text(QAccessible::Description), QStringLiteral("Loading file · 3.0 MB"));
    EXPECT_EQ(QApplication::focusWidget(), loading);
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    testsupport::drainEvents();
    EXPECT_FALSE(cancelled) << "a Return typed while the file comes in answered the panel";
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancelled; }, testsupport::kPatienceMs));
}

// Every text that takes the place of another is another document: a new name for it, which work
// started for the document it replaced (dictated words, a formatter's answer) is told apart by.
// Edits keep it; a load that does not finish gives the document from before back, with its name.
TEST_F(FileLoading, EveryReplaceMakesANewDocument) {
    EditorView view;
    view.resize(600, 400);
    view.show();
    const QString fresh = view.documentId();
    EXPECT_FALSE(fresh.isEmpty());
    view.textView()->insertPlainText(QStringLiteral("typed"));
    EXPECT_EQ(view.documentId(), fresh) << "an edit is the same document";
    EXPECT_FALSE(view.setContent(QStringLiteral("unasked"))) << "unsaved text is never replaced unasked";
    EXPECT_EQ(view.text(), QStringLiteral("typed"));

    const QString small = file("small.txt", 1000);
    ASSERT_TRUE(editortest::loadFile(view, small));
    const QString first = view.documentId();
    EXPECT_NE(first, fresh);
    ASSERT_TRUE(editortest::loadFile(view, small));
    const QString reloaded = view.documentId();
    EXPECT_NE(reloaded, first) << "the same file read again";

    // A large load: a new document from its start; a cancel brings back the one before.
    const QString large = file("large.txt", 4 * 1024 * 1024);
    ASSERT_TRUE(editortest::loadFile(view, large));
    ASSERT_TRUE(view.isLoading());
    EXPECT_NE(view.documentId(), reloaded);
    QPointer<EditorAlertOverlay> overlay = view.loadingOverlay();
    static_cast<BaseHoverButton*>(overlay->actionButton())->onClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isLoading() && !overlay; }, testsupport::kPatienceMs));
    EXPECT_EQ(view.documentId(), reloaded);
    ASSERT_TRUE(editortest::loadFile(view, large));
    const QString loading = view.documentId();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isLoading(); }, testsupport::kPatienceMs));
    EXPECT_EQ(view.documentId(), loading) << "the load that came in whole is the document it began";
    EXPECT_NE(loading, reloaded);

    editortest::putRecoveredText(view, QStringLiteral("an earlier run's text"));
    EXPECT_NE(view.documentId(), loading);
    EXPECT_TRUE(view.isDirty());

    // A consent for a document that has been replaced since replaces nothing.
    std::optional<ReplaceConsent> kept;
    ReplaceDoor::pass(view, {replacing::Path::reloadOnShow, QString()},
                      [&](const ReplaceConsent& consent) { kept = consent; });
    ASSERT_TRUE(kept);
    const QString before = view.documentId();
    view.textView()->document()->setModified(false);
    ASSERT_TRUE(view.setContent(QStringLiteral("another")));
    EXPECT_NE(view.documentId(), before);
    EXPECT_FALSE(view.loadFile(*kept, small));
    EXPECT_EQ(view.text(), QStringLiteral("another"));
}
