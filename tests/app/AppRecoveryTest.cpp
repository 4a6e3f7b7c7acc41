// Unsaved editor text survives SIGTERM: the signal's handler writes each dirty tab's text before
// the program ends, and the next start offers it back into tabs; a quit the user answered leaves
// nothing behind.
#include "AppTestSupport.h"
#include "app/process/TermSignalHandler.h"
#include "app/tabs/TabTitle.h"
#include "chrome/AlertSheetView.h"
#include "chrome/AnswerKeys.h"
#include "chrome/MessageLayer.h"
#include "editor/EditorAlertOverlay.h"
#include "editor/EditorView.h"
#include "editor/LoadingKeys.h"
#include "editor/RecoveryKeeper.h"
#include "editor/RecoveryLostNote.h"
#include "editor/RecoveryStore.h"
#include "support/FullDisk.h"
#include "support/ShownTexts.h"
#include "support/Waits.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTest>
#include <QWindow>
#include <csignal>
#include <unistd.h>

using namespace apptest;

namespace {

class AppRecovery : public AppTest {
protected:
    QString recoveryFolder() const { return dir.filePath("recovery"); }
    QString fallbackFolder() const { return dir.filePath("recovery-fallback"); }

    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = QDir(dir.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return path;
    }

    // The active tab is a new editor tab on `path` (none: untitled); `typed` goes in at its start.
    EditorView* openAndType(const std::optional<QString>& path, const QString& typed) {
        EXPECT_TRUE(app->editorFiles().openInNewTab(path));
        EditorView* editor = tab(app->workspace().tabs().activeTab()).editorView;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading(); }, testsupport::kPatienceMs));
        editor->textView()->moveCursor(QTextCursor::Start);
        QTest::keyClicks(editor->textView(), typed);
        return editor;
    }

    // The program's end on SIGTERM, through the signal's real handler; the main loop stays.
    void endBySigterm() {
        bool quit = false;
        internals(*app).termination().quitApplication = [&quit](int) { quit = true; };
        TermSignalHandler handler;
        handler.onTerminate = [this] { app->terminateWithoutConfirmation(); };
        ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return quit; }, testsupport::kPatienceMs));
    }

    void startAgain() {
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app = std::make_unique<AppDelegate>(*defaults);
        app->setBellManager(bell.get());
        app->editorFiles().recovery().keeper().setFolder(recoveryFolder());
        app->editorFiles().recovery().setFallbackFolder(fallbackFolder());
        launch();
    }

    // `typed` into `path`, the program ended by SIGTERM, and started again in front: only the
    // recovered text brings the file back, in a tab of its own.
    void typeEndAndStartAgain(const QString& path, const QString& typed) {
        launch();
        openAndType(path, typed);
        endBySigterm();
        defaults->removeObject(QStringLiteral("sessionTabs"));
        startAgain();
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->window()->isVisible(); }, testsupport::kPatienceMs));
        QApplication::setActiveWindow(app->window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(app->window()));
    }

    // The offer's Open, and its tabs settled.
    void openOffered() {
        AlertSheetView* sheet = offer();
        ASSERT_NE(sheet, nullptr);
        sheet->choose(2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !offer(); }, testsupport::kPatienceMs));
        settle();
    }

    AlertSheetView* offer() const {
        for (AlertSheetView* sheet : app->contentView()->findChildren<AlertSheetView*>())
            if (!sheet->isDismissing() && sheet->title() == "Unsaved text found") return sheet;
        return nullptr;
    }
};

} // namespace

TEST_F(AppRecovery, SigtermKeepsUnsavedTextAndTheNextStartPutsItBack) {
    const QString notes = writeFile("notes.txt", "on disk\n");
    launch();
    // Only the end writes them here.
    app->editorFiles().recovery().keeper().setInterval(3'600'000);
    EditorView* fileEditor = openAndType(notes, "typed ");
    openAndType(std::nullopt, "a draft");
    ASSERT_TRUE(recovery::readAll(recoveryFolder()).empty());

    endBySigterm();
    (void)fileEditor;
    std::vector<recovery::Record> kept = recovery::readAll(recoveryFolder());
    ASSERT_EQ(kept.size(), 2u);
    QStringList texts;
    for (const recovery::Record& r : kept) texts << r.text;
    texts.sort();
    EXPECT_EQ(texts, QStringList({"a draft", "typed on disk\n"}));
    EXPECT_EQ(QFile(notes).size(), 8) << "the file itself is not written unasked";

    // The saved tabs come back with the file as it is on disk; the offer puts the text back.
    startAgain();
    AlertSheetView* sheet = offer();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->message().contains("notes.txt"));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : app->window(),
                    Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !offer(); }, testsupport::kPatienceMs));
    settle();

    EditorView* restoredFile = nullptr;
    EditorView* restoredDraft = nullptr;
    int editorTabs = 0;
    for (int i = 0; i < app->workspace().tabs().count(); ++i) {
        const TabState& t = tab(i);
        if (t.type != TabType::editor) continue;
        ++editorTabs;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !t.editorView->isLoading(); }, testsupport::kPatienceMs));
        if (t.editorView->text() == "typed on disk\n") restoredFile = t.editorView;
        if (t.editorView->text() == "a draft") restoredDraft = t.editorView;
    }
    ASSERT_NE(restoredFile, nullptr);
    ASSERT_NE(restoredDraft, nullptr);
    EXPECT_EQ(editorTabs, 2) << "the saved tabs took the texts: the file's tab and the empty untitled one";
    const int fileTab = app->workspace().tabs().indexOfEditorView(restoredFile);
    EXPECT_EQ(tab(fileTab).editorURL.toLocalFile(), notes);
    EXPECT_TRUE(tab(fileTab).editorDirty);
    EXPECT_TRUE(unsavedEditorTitles(app->workspace().tabs(), QDir::homePath()).contains("notes.txt"));
    restoredFile->textView()->undo();
    EXPECT_EQ(restoredFile->text(), "on disk\n") << "Undo leads back to the file";
    restoredFile->textView()->redo();

    // The records belong to the tabs now: saved, the file's record goes; a second start offers
    // only the draft.
    app->workspace().switchToTab(fileTab);
    app->editorFiles().saveActive();
    EXPECT_EQ(QFile(notes).size(), 14);
    app->editorFiles().recovery().keeper().writeNow();
    kept = recovery::readAll(recoveryFolder());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].text, "a draft");
}

TEST_F(AppRecovery, AnAnsweredQuitLeavesNoRecordAndLaterKeepsTheOffer) {
    launch();
    openAndType(std::nullopt, "first");
    app->editorFiles().recovery().keeper().writeNow();
    ASSERT_EQ(recovery::readAll(recoveryFolder()).size(), 1u) << "kept while unsaved";
    internals(*app).termination().quitApplication = [](int) {};
    app->handleQuitRequest();
    AlertSheetView* question = internals(*app).termination().confirmation();
    ASSERT_NE(question, nullptr);
    question->choose(1); // Quit
    ASSERT_TRUE(QTest::qWaitFor([&] { return internals(*app).termination().hasTerminated(); },
                                testsupport::kPatienceMs));
    EXPECT_TRUE(recovery::readAll(recoveryFolder()).empty());

    // An earlier run's record, answered Later (Escape): nothing opens, the record stays for the
    // next start.
    ASSERT_TRUE(recovery::write(recoveryFolder(), {QStringLiteral("earlier"), std::nullopt,
                                                   QStringLiteral("Untitled"), QStringLiteral("kept")}));
    startAgain();
    ASSERT_NE(offer(), nullptr);
    const int tabsBefore = app->workspace().tabs().count();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : app->window(),
                    Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !offer(); }, testsupport::kPatienceMs));
    EXPECT_EQ(app->workspace().tabs().count(), tabsBefore);
    EXPECT_EQ(recovery::readAll(recoveryFolder()).size(), 1u);
}

// The issue's own steps: a file edited, the program ended, the file rewritten by another program
// (a pull), the program started again and the text opened: saving it asks, as a live tab would.
TEST_F(AppRecovery, ARecoveredTextOverAFileChangedMeanwhileAsksBeforeItIsSaved) {
    const QString notes = writeFile("notes.txt", "on disk\n");
    launch();
    openAndType(notes, "typed ");
    endBySigterm();
    writeFile("notes.txt", "pulled in by git\n");

    startAgain();
    openOffered();
    EditorView* restored = nullptr;
    for (int i = 0; i < app->workspace().tabs().count(); ++i)
        if (tab(i).editorView && tab(i).editorView->text() == "typed on disk\n") restored = tab(i).editorView;
    ASSERT_NE(restored, nullptr);
    app->workspace().switchToTab(app->workspace().tabs().indexOfEditorView(restored));
    settle();
    const auto changedQuestion = [&]() -> AlertSheetView* {
        for (AlertSheetView* s : app->contentView()->findChildren<AlertSheetView*>())
            if (!s->isDismissing() && s->title() == "File changed on disk") return s;
        return nullptr;
    };
    // Shown, the tab says the file changed; kept, the save still asks before it overwrites.
    if (AlertSheetView* onShow = changedQuestion()) {
        onShow->choose(0); // Keep
        ASSERT_TRUE(QTest::qWaitFor([&] { return !changedQuestion(); }, testsupport::kPatienceMs));
    }
    app->editorFiles().saveActive();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changedQuestion() != nullptr; }, testsupport::kPatienceMs));
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "pulled in by git\n");
}

// Control+Shift+S typed once the recovered text's tab shows, while its file is still loading, is
// not lost: once the file's text is in and the recovered text in its place, the save writes the
// recovered text.
TEST_F(AppRecovery, ASaveTypedWhileARecoveredTextsFileLoadsWritesTheRecoveredText) {
    QByteArray big;
    while (big.size() < 8 * 1024 * 1024) big += "a line of a large file, one of many\n";
    const QString path = writeFile("big.log", big);
    ASSERT_NO_FATAL_FAILURE(typeEndAndStartAgain(path, "typed "));
    AlertSheetView* sheet = offer();
    ASSERT_NE(sheet, nullptr);
    sheet->choose(2); // Open
    // The answer's work is done (the keys after an answer wait for that), and the file loads.
    MessageLayer* layer = MessageLayer::of(app->contentView());
    ASSERT_NE(layer, nullptr);
    QPointer<EditorView> restored;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const TabState* active = app->workspace().tabs().active();
            restored = active ? active->editorView : nullptr;
            return !offer() && !layer->answerKeys().isHolding() && restored && restored->isLoading();
        },
        testsupport::kPatienceMs));
    QWindow* window = app->window()->windowHandle();
    qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(restored->isLoading()) << "the save was typed while the file loaded";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return restored && !restored->isLoading() && !restored->loadingKeys().isKeeping(); },
        testsupport::kPatienceMs));
    testsupport::drainEvents();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray onDisk = file.readAll();
    EXPECT_EQ(onDisk.size(), big.size() + 6);
    EXPECT_TRUE(onDisk == "typed " + big) << onDisk.left(40).toStdString();
    EXPECT_FALSE(restored->isDirty());
}

// Control+Shift+S typed right after Open, while the offer fades and the text goes back into a tab
// of its own, in front of the terminal the offer was shown over: the save is done, or the key is
// named in a notice; it is never lost without a word.
TEST_F(AppRecovery, ASaveTypedRightAfterOpenIsDoneOrNamed) {
    const QString notes = writeFile("notes.txt", "on disk\n");
    ASSERT_NO_FATAL_FAILURE(typeEndAndStartAgain(notes, "typed "));
    AlertSheetView* sheet = offer();
    ASSERT_NE(sheet, nullptr);
    sheet->choose(2); // Open
    QWindow* window = app->window()->windowHandle();
    qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    MessageLayer* layer = MessageLayer::of(app->contentView());
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !offer() && !layer->answerKeys().isHolding(); },
                                testsupport::kPatienceMs));
    testsupport::drainEvents();
    const auto said = [&] {
        QStringList texts;
        if (QWidget* toast = app->toasts().toast(QStringLiteral("heldKeysToast")))
            for (const testsupport::ShownText& shown : testsupport::shownTexts(toast)) texts << shown.text;
        return texts.join(QStringLiteral(" | "));
    };
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const bool saved = file.readAll() == "typed on disk\n";
    EXPECT_TRUE(saved || QTest::qWaitFor([&] { return said().contains(QStringLiteral("Ctrl+Shift+S")); },
                                         testsupport::kPatienceMs))
        << "neither saved nor said: " << said().toStdString();
}

// The offer of an earlier run's text shows over a saved tab whose large file is still loading: the
// offer has the keys, not the loading panel under it. Return opens the kept text; it is not kept
// for the file coming in, where it would have gone in as a line break once the file was in.
TEST_F(AppRecovery, TheOfferOverALoadingTabAnswersItsOwnKeys) {
    QByteArray big;
    while (big.size() < 8 * 1024 * 1024) big += "a line of a large file, one of many\n";
    const QString path = writeFile("big.log", big);
    defaults->setValue("sessionTabs", QVariantList{QVariantMap{{"type", "editor"}, {"editorURL", path}}});
    defaults->setValue("sessionActiveTab", 0);
    ASSERT_TRUE(recovery::write(recoveryFolder(), {QStringLiteral("earlier"), std::nullopt,
                                                   QStringLiteral("Untitled"), QStringLiteral("kept text")}));
    launch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->window()->isVisible(); }, testsupport::kPatienceMs));
    QApplication::setActiveWindow(app->window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->window()));
    QPointer<EditorView> loading = tab(0).editorView;
    ASSERT_TRUE(loading);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const EditorAlertOverlay* panel = loading->loadingOverlay();
            return offer() && panel && panel->isVisible();
        },
        testsupport::kPatienceMs));
    ASSERT_TRUE(loading->isLoading());
    QWindow* window = app->window()->windowHandle();
    qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !offer(); }, testsupport::kPatienceMs))
        << "Return did not answer";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return loading && !loading->isLoading() && !loading->loadingKeys().isKeeping(); },
        testsupport::kPatienceMs));
    testsupport::drainEvents();
    EXPECT_EQ(loading->text().size(), big.size()) << "a key of the offer went into the file's text";
    EXPECT_FALSE(loading->isDirty());
    bool opened = false;
    for (int i = 0; i < app->workspace().tabs().count(); ++i)
        if (tab(i).editorView && tab(i).editorView->text() == "kept text") opened = true;
    EXPECT_TRUE(opened) << "Return is Open";
}

// A state folder that cannot take the text (a read-only home): it is kept beside the lock, offered
// at the next start, and back in the state folder once that can take it.
TEST_F(AppRecovery, WhatTheStateFolderCannotTakeIsKeptBesideTheLock) {
    launch();
    app->editorFiles().recovery().keeper().setInterval(3'600'000);
    openAndType(std::nullopt, "kept elsewhere");
    ASSERT_TRUE(QFile::exists(writeFile("recovery", "a file where the folder should be")));
    endBySigterm();
    ASSERT_EQ(recovery::readAll(fallbackFolder()).size(), 1u);

    ASSERT_TRUE(QFile::remove(recoveryFolder()));
    startAgain();
    openOffered();
    ASSERT_EQ(recovery::readAll(recoveryFolder()).size(), 1u);
    EXPECT_EQ(recovery::readAll(recoveryFolder()).front().text, "kept elsewhere");
    EXPECT_TRUE(recovery::readAll(fallbackFolder()).empty());
}

// A full disk under both folders at SIGTERM: the text is lost, and the next start says whose.
TEST_F(AppRecovery, TextThatFitsNowhereIsNamedAtTheNextStart) {
    FullDisk state;
    FullDisk beside;
    launch();
    app->editorFiles().recovery().keeper().setFolder(state.filePath("recovery"));
    app->editorFiles().recovery().setFallbackFolder(beside.filePath("recovery"));
    app->editorFiles().recovery().keeper().setInterval(3'600'000);
    // Larger than the second disk's 64 KiB and the 4 KiB a file may grow to without a mount.
    EditorView* editor = openAndType(std::nullopt, "w");
    editor->textView()->insertPlainText(QString(100 * 1024, QLatin1Char('w')));
    state.fill();
    endBySigterm();
    state.release();
    ASSERT_TRUE(recovery::readAll(state.filePath("recovery")).empty());
    ASSERT_TRUE(recovery::readAll(beside.filePath("recovery")).empty());
    ASSERT_TRUE(recovery::readLostNote(beside.path()));

    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app = std::make_unique<AppDelegate>(*defaults);
    app->setBellManager(bell.get());
    app->editorFiles().recovery().keeper().setFolder(state.filePath("recovery"));
    app->editorFiles().recovery().setFallbackFolder(beside.filePath("recovery"));
    launch();
    AlertSheetView* lost = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (AlertSheetView* s : app->contentView()->findChildren<AlertSheetView*>())
                if (!s->isDismissing() && s->title() == "Unsaved text lost") lost = s;
            return lost != nullptr;
        },
        testsupport::kPatienceMs));
    EXPECT_TRUE(lost->message().startsWith("Could not be kept at the last end: Editor ("))
        << lost->message().toStdString();
    EXPECT_FALSE(recovery::readLostNote(beside.path())) << "said once";
    lost->choose(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost->isDismissing() || !lost->isVisible(); },
                                testsupport::kPatienceMs));
    settle();
    EXPECT_EQ(offer(), nullptr) << "nothing else was kept";
}

namespace {

// What the toast under `identifier` says; empty while none is on show.
QString toastText(AppDelegate& app, const QString& identifier) {
    QWidget* toast = app.toasts().toast(identifier);
    if (!toast) return {};
    QStringList texts;
    for (const testsupport::ShownText& shown : testsupport::shownTexts(toast)) texts << shown.text;
    return texts.join(QLatin1Char('\n'));
}

} // namespace

// Both folders full while the text changes: the window says at once that it is not kept, and
// that it is kept again once there is room; the next start offers the last copy that was made,
// saying when it was made.
TEST_F(AppRecovery, TextThatCannotBeKeptIsSaidAtOnceAndAnOlderCopySaysWhenItWasMade) {
    FullDisk state;
    FullDisk beside;
    const QString folder = state.filePath("recovery");
    launch();
    app->editorFiles().recovery().keeper().setFolder(folder);
    app->editorFiles().recovery().setFallbackFolder(beside.filePath("recovery"));
    app->editorFiles().recovery().keeper().setInterval(10);
    const QString toast = QStringLiteral("recoveryKeepingToast");
    // Larger than the 4 KiB a file may grow to without a mount, smaller than the 64 KiB disks.
    const QString older = QString(8 * 1024, QLatin1Char('o'));
    EditorView* editor = openAndType(std::nullopt, "v");
    editor->textView()->insertPlainText(older);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return recovery::readAll(folder).size() == 1; }, testsupport::kPatienceMs));
    EXPECT_TRUE(toastText(*app, toast).isEmpty()) << "nothing to say while it is kept";

    state.fill();
    beside.fill();
    editor->textView()->insertPlainText("newer");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toastText(*app, toast).isEmpty(); }, testsupport::kPatienceMs));
    EXPECT_TRUE(toastText(*app, toast).contains("The unsaved text of Editor cannot be kept in "))
        << toastText(*app, toast).toStdString();

    state.release();
    beside.release();
    editor->textView()->insertPlainText("!");
    ASSERT_TRUE(QTest::qWaitFor([&] { return toastText(*app, toast).contains("kept again"); },
                                testsupport::kPatienceMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto records = recovery::readAll(folder);
            return records.size() == 1 && records.front().text.endsWith("newer!");
        },
        10000));
    const QDateTime madeAt = recovery::readAll(folder).front().madeAt;

    // Full again, and the program ends unasked: the copy on disk is older than the text.
    state.fill();
    beside.fill();
    editor->textView()->insertPlainText(" lost");
    ASSERT_TRUE(QTest::qWaitFor([&] { return toastText(*app, toast).contains("cannot be kept"); },
                                testsupport::kPatienceMs));
    endBySigterm();
    state.release();
    beside.release();

    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app = std::make_unique<AppDelegate>(*defaults);
    app->setBellManager(bell.get());
    app->editorFiles().recovery().keeper().setFolder(folder);
    app->editorFiles().recovery().setFallbackFolder(beside.filePath("recovery"));
    launch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return offer() != nullptr; }, testsupport::kPatienceMs));
    const QString when =
        QLocale(QStringLiteral("en")).toString(madeAt.toLocalTime(), QStringLiteral("ddd, MMM d, HH:mm"));
    EXPECT_EQ(offer()->message(), QStringLiteral("Not saved: Editor (copy of %1)").arg(when));
    openOffered();
    EditorView* back = tab(app->workspace().tabs().activeTab()).editorView;
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->text().endsWith("newer!")) << "the last copy that was made";
}
