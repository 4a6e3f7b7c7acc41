// Editor tabs and their files end to end: a load that does not finish never binds the tab to the
// file, saves keep the file's spelling and fail loudly, saved tabs come back with their files, and
// the header's preview and the footer's print reach the editor's commands.
#include "AppTestSupport.h"
#include "app/ToastService.h"
#include "app/editor/EditorFiles.h"
#include "app/session/SessionRestore.h"
#include "app/tabs/ActiveEditor.h"
#include "chrome/AlertSheetView.h"
#include "chrome/BaseHoverButton.h"
#include "chrome/ChromeAnimation.h"
#include "chrome/HeaderBarView.h"
#include "editor/EditorAlertOverlay.h"
#include "editor/EditorCommands.h"
#include "editor/EditorView.h"
#include "editor/LoadingKeys.h"
#include "editor/TextFileCheck.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "support/FullDisk.h"
#include "support/ShownTexts.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPrinter>
#include <QProcess>
#include <QTest>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace apptest;

namespace {

// A folder nothing can be written into: a read-only mount as root (who may write anywhere else),
// the folder's permissions otherwise. Root without the right to mount gets /proc, where no one
// can make a file.
class ReadOnlyFolder {
public:
    ReadOnlyFolder() {
        path_ = dir_.path() + QStringLiteral("/ro");
        QDir().mkpath(path_);
        const QByteArray p = QFile::encodeName(path_);
        mounted_ = ::geteuid() == 0 && ::mount("tmpfs", p.constData(), "tmpfs", 0, "size=64k") == 0 &&
                   ::mount(nullptr, p.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        if (!mounted_) ::chmod(p.constData(), 0555);
    }
    ~ReadOnlyFolder() {
        const QByteArray p = QFile::encodeName(path_);
        if (mounted_) ::umount2(p.constData(), MNT_DETACH);
        ::chmod(p.constData(), 0755);
    }
    QString filePath(const QString& name) const {
        if (!mounted_ && ::geteuid() == 0) return QStringLiteral("/proc/") + name;
        return path_ + u'/' + name;
    }

private:
    QTemporaryDir dir_;
    QString path_;
    bool mounted_ = false;
};

class AppEditorFiles : public AppTest {
protected:
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QString write(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    static QByteArray read(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    QString large(const QString& name, const QByteArray& tail = {}) {
        QByteArray bytes;
        while (bytes.size() <= textfile::kReadAtOnceLimit) bytes += "a line of a large file\n";
        return write(name, bytes + tail);
    }
    void cancelLoad(EditorView* view) {
        ASSERT_TRUE(view->isLoading());
        QPointer<EditorAlertOverlay> overlay = view->loadingOverlay();
        ASSERT_TRUE(overlay);
        // A load cancelled in a tab of its own takes the tab, and its view, with it.
        const QPointer<EditorView> alive = view;
        static_cast<BaseHoverButton*>(overlay->actionButton())->onClick();
        ASSERT_TRUE(QTest::qWaitFor([&] { return (!alive || !alive->isLoading()) && !overlay; },
                                    testsupport::kPatienceMs));
    }
};

} // namespace

TEST_F(AppEditorFiles, LoadsThatDoNotFinishNeverBindTheTab) {
    launch();
    // Cancelled in a new tab: the tab goes again.
    ASSERT_TRUE(app->editorFiles().openInNewTab(large("big.log")));
    ASSERT_EQ(app->workspace().tabs().count(), 2);
    EXPECT_TRUE(tab(1).editorURL.isEmpty()) << "bound before the text was in";
    cancelLoad(tab(1).editorView);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return app->workspace().tabs().count() == 1; }, testsupport::kPatienceMs));

    // A file that vanished before it was read: a warning that fades in, no tab. A second warning
    // in the middle of that fade takes the first one's place.
    EXPECT_FALSE(app->editorFiles().openInNewTab(path("gone.txt")));
    EXPECT_EQ(app->workspace().tabs().count(), 1);
    QPointer<EditorAlertOverlay> first = app->contentView()->findChild<EditorAlertOverlay*>();
    ASSERT_TRUE(first);
    EXPECT_LT(chrome::widgetAlpha(first), 1.0) << "it fades in";
    EXPECT_FALSE(app->editorFiles().openInNewTab(path("gone too.txt")));
    settle();
    const QList<EditorAlertOverlay*> shown = app->contentView()->findChildren<EditorAlertOverlay*>();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_NE(shown.front(), first.data());
    EXPECT_DOUBLE_EQ(chrome::widgetAlpha(shown.front()), 1.0);

    // Cancelled into the current tab: the tab keeps its own text and file.
    const QString mine = write("mine.txt", "my text\n");
    ASSERT_TRUE(app->editorFiles().openInNewTab(mine));
    fileAnswers << large("other.log");
    app->editorFiles().openIntoActiveTab();
    EditorView* editor = tab(1).editorView;
    cancelLoad(editor);
    EXPECT_EQ(editor->text(), "my text\n");
    EXPECT_EQ(tab(1).editorURL, QUrl::fromLocalFile(mine));
    EXPECT_EQ(tab(1).customName, QString("mine.txt"));

    // A load superseded by another: only the newer one lands, and its panel stays until it does.
    fileAnswers << large("first.log") << large("second.log", "the second\n");
    app->editorFiles().openIntoActiveTab();
    app->editorFiles().openIntoActiveTab();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading(); }, testsupport::kPatienceMs));
    testsupport::drainEvents();
    EXPECT_TRUE(editor->text().endsWith(QStringLiteral("the second\n")));
    EXPECT_EQ(tab(1).editorURL, QUrl::fromLocalFile(path("second.log")));
    EXPECT_FALSE(tab(1).editorDirty);

    // The same file saved unchanged is the same bytes.
    app->editorFiles().saveActive();
    EXPECT_EQ(read(path("second.log")).right(11), "the second\n");
    settle();
    expectTabsInStep();
}

// A large file opened into the tab on show names the tab at once, while its text comes in; a load
// that does not come in gives the tab its own name back. Keys typed meanwhile that went nowhere are
// said under the badge of keys, a file read as ISO Latin-1 under that of encodings.
TEST_F(AppEditorFiles, ALoadingFileNamesItsTabAtOnceAndItsNoticesCarryTheirOwnBadge) {
    launch();
    const auto toastTexts = [&] {
        QStringList texts;
        if (QWidget* toast = app->toasts().toast(QStringLiteral("editorFileToast")))
            for (const testsupport::ShownText& shown : testsupport::shownTexts(toast)) texts << shown.text;
        return texts;
    };
    app->editorFiles().newTab();
    ASSERT_EQ(app->workspace().tabs().count(), 2);
    const QString untitled = qs(Loc::editorTabName());
    ASSERT_EQ(tab(1).customName, untitled);
    EditorView* editor = tab(1).editorView;
    fileAnswers << large("big.log");
    app->editorFiles().openIntoActiveTab();
    ASSERT_TRUE(editor->isLoading());
    EXPECT_EQ(tab(1).customName, QString("big.log")) << "named by the file while it loads";
    EXPECT_TRUE(tab(1).editorURL.isEmpty()) << "bound before the text was in";
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(editor->textView(), &key);
    ASSERT_EQ(editor->loadingKeys().count(), 1);
    cancelLoad(editor);
    EXPECT_EQ(tab(1).customName, untitled) << "a load that did not come in leaves the tab's own name";
    EXPECT_TRUE(QTest::qWaitFor([&] { return toastTexts().contains(qs(Loc::toastKey())); },
                                testsupport::kPatienceMs))
        << toastTexts().join(" | ").toStdString();
    EXPECT_FALSE(toastTexts().contains(qs(Loc::toastEncoding())));

    // Superseded by a second load that comes in: the second file's name, then its binding.
    fileAnswers << large("first.log") << large("second.log");
    app->editorFiles().openIntoActiveTab();
    app->editorFiles().openIntoActiveTab();
    EXPECT_EQ(tab(1).customName, QString("second.log"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading(); }, testsupport::kPatienceMs));
    testsupport::drainEvents();
    EXPECT_EQ(tab(1).customName, QString("second.log"));
    EXPECT_EQ(tab(1).editorURL, QUrl::fromLocalFile(path("second.log")));

    // A file read as ISO Latin-1 is said under the badge of encodings.
    ASSERT_TRUE(app->editorFiles().openInNewTab(write("latin.txt", "caf\xe9\n")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return toastTexts().contains(qs(Loc::toastEncoding())); },
                                testsupport::kPatienceMs))
        << toastTexts().join(" | ").toStdString();
    settle();
    expectTabsInStep();
}

TEST_F(AppEditorFiles, AFailedSaveKeepsTheMarkThePathAndSaysWhy) {
    launch();
    const QString notes = write("notes.txt", "x\r\n");
    ASSERT_TRUE(app->editorFiles().openInNewTab(notes));
    tab(1).editorView->textView()->insertPlainText(QStringLiteral("typed "));
    ReadOnlyFolder readOnly;
    fileAnswers << readOnly.filePath("copy.txt");
    app->editorFiles().saveActiveAs();
    EXPECT_TRUE(tab(1).editorDirty);
    EXPECT_EQ(tab(1).editorURL, QUrl::fromLocalFile(notes));
    EXPECT_EQ(tab(1).customName, QString("notes.txt"));
    EXPECT_NE(app->toasts().toast(QStringLiteral("editorFileToast")), nullptr);

    app->editorFiles().saveActive();
    EXPECT_EQ(read(notes), "typed x\r\n");
    EXPECT_FALSE(tab(1).editorDirty);
}

TEST_F(AppEditorFiles, QuittingNamesTheEditorsWithUnsavedText) {
    launch();
    ASSERT_TRUE(app->editorFiles().openInNewTab(write("notes.txt", "x\n")));
    app->editorFiles().newTab();
    ASSERT_EQ(app->workspace().tabs().count(), 3);
    tab(1).editorView->textView()->insertPlainText(QStringLiteral("typed "));
    internals(*app).termination().quitApplication = [](int) {};
    app->handleQuitRequest();
    AlertSheetView* sheet = internals(*app).termination().confirmation();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->message(), "Unsaved changes: notes.txt") << "the new, untouched editor is not named";
    QTest::keyClick(app->window(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return internals(*app).termination().confirmation() == nullptr; },
                                testsupport::kPatienceMs));
}

TEST_F(AppEditorFiles, SavedTabsComeBackWithTheirFilesSpelledAsBefore) {
    const QString latin1 = write("old.txt", "gr\xfc\xdf\r\nzwei\r\n");
    defaults->setValue("sessionTabs", QVariantList{
                                          QVariantMap{{"shell", "/bin/bash"}},
                                          QVariantMap{{"type", "editor"}, {"editorURL", latin1}},
                                          QVariantMap{{"type", "editor"}, {"editorURL", large("big.log")}},
                                      });
    launch();
    ASSERT_EQ(app->workspace().tabs().count(), 3);
    EXPECT_EQ(tab(1).editorView->text(), QStringLiteral("grüß\nzwei\n"));
    EXPECT_EQ(tab(1).editorURL, QUrl::fromLocalFile(latin1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab(2).editorView->isLoading(); }, testsupport::kPatienceMs));
    EXPECT_EQ(tab(2).editorURL, QUrl::fromLocalFile(path("big.log")));
    EXPECT_EQ(tab(2).customName, QString("big.log"));
    EXPECT_FALSE(tab(2).editorDirty);

    app->workspace().switchToTab(1);
    app->editorFiles().saveActive();
    EXPECT_EQ(read(latin1), "gr\xfc\xdf\r\nzwei\r\n");
}

TEST_F(AppEditorFiles, HeaderPreviewAndFooterPrintReachTheEditor) {
    launch();
    ASSERT_TRUE(app->editorFiles().openInNewTab(write("README.md", "# Title\n")));
    app->workspace().bars().showTabs();
    HeaderBarView* header = internals(*app).headerView();
    ASSERT_TRUE(header->onPreviewToggle);
    header->onPreviewToggle();
    EXPECT_TRUE(tab(1).previewActive);
    EXPECT_TRUE(tab(1).editorView->isPreviewActive());
    header->onPreviewToggle();
    EXPECT_FALSE(tab(1).previewActive);

    // Saved under a name without a preview, the preview goes rather than staying stuck.
    header->onPreviewToggle();
    fileAnswers << path("README.txt");
    app->editorFiles().saveActiveAs();
    EXPECT_FALSE(tab(1).previewActive);
    EXPECT_FALSE(tab(1).editorView->isPreviewActive());

    // The terminal's screen, printed to a PDF.
    app->workspace().switchToTab(0);
    ASSERT_TRUE(waitForShell(view(0)));
    view(0)->process().write(QStringLiteral("echo '<b>'printed-marker\r"));
    ASSERT_TRUE(waitForScreenText(view(0), QStringLiteral("<b>printed-marker")));
    EditorCommands* commands = app->services().editor->commands();
    ASSERT_NE(commands, nullptr);
    const QString pdf = path("screen.pdf");
    commands->choosePrinter = [&](QWidget*) -> std::unique_ptr<QPagedPaintDevice> {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    };
    commands->executePrintAction({PrintAction::Kind::terminal, {}});
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    EXPECT_TRUE(
        QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("<b>printed-marker")));
}

// A preview stands in for the text: the keys typed while it shows go nowhere else. Not to the
// hidden text (vim's dd, nano's ^K would change it unseen) and not to the terminal tab behind.
TEST_F(AppEditorFiles, APreviewKeepsTheKeyboard) {
    const struct {
        const char* file;
        QByteArray bytes;
        EditorInputMode mode;
    } cases[] = {
        {"page.md", "# Title\n\nsome text\n", EditorInputMode::normal},
        {"page.md", "# Title\n\nsome text\n", EditorInputMode::vim},
        {"page.md", "# Title\n\nsome text\n", EditorInputMode::nano},
        {"picture.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\"/>\n",
         EditorInputMode::normal},
        {"picture.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\"/>\n",
         EditorInputMode::vim},
    };
    // The test types its Control chords faster than a hand: on this clock no two of them come
    // within the double Control's interval, which would open the palette over the preview.
    app->windowController().uptime = [now = 0.0]() mutable { return now += 1.0; };
    launch();
    QWidget* window = app->window();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_TRUE(waitForShell(view(0)));
    QWindow* keyboard = window->windowHandle();
    HeaderBarView* header = internals(*app).headerView();

    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " in mode " + std::to_string(int(c.mode)));
        ASSERT_TRUE(app->editorFiles().openInNewTab(write(c.file, c.bytes)));
        const int index = app->workspace().tabs().activeTab();
        EditorView* editor = tab(index).editorView;
        activeeditor::setMode(app->workspace().tabs(), c.mode);
        settle();
        header->onPreviewToggle();
        ASSERT_TRUE(editor->isPreviewActive());
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(editor->isAncestorOf(focus) && focus != editor->textView())
            << "the keyboard is on " << focus->metaObject()->className();

        for (const char c : QByteArray("dd echo leaked-")) QTest::keyClick(keyboard, c);
        QTest::keyClick(keyboard, Qt::Key_K, Qt::ControlModifier);
        QTest::keyClick(keyboard, Qt::Key_U, Qt::ControlModifier);
        QTest::keyClick(keyboard, Qt::Key_Return);
        EXPECT_EQ(editor->text(), QString::fromUtf8(c.bytes)) << "the hidden text stays as it was";
        EXPECT_FALSE(tab(index).editorDirty);

        // Closed, the preview hands the keyboard back to the text.
        header->onPreviewToggle();
        ASSERT_FALSE(editor->isPreviewActive());
        EXPECT_EQ(QApplication::focusWidget(), editor->textView());
        app->workspace().endings().closeTab(index);
        settle();
    }
    // The keys typed into the previews never reached the shell: it runs only what comes after.
    ASSERT_EQ(app->workspace().tabs().activeTab(), 0);
    for (const char c : QByteArray("echo after-previews")) QTest::keyClick(keyboard, c);
    QTest::keyClick(keyboard, Qt::Key_Return);
    ASSERT_TRUE(waitForScreenText(view(0), QStringLiteral("after-previews")));
    EXPECT_FALSE(waitForScreenText(view(0), QStringLiteral("leaked"), 0));
}

// A saved tab whose file is there but cannot come in whole (past the limit, binary) says so and
// stays bound to no file, so no save can write its empty text over the file; a file that is not
// there now (an unmounted disk) is only kept, without a word.
TEST_F(AppEditorFiles, ASavedTabWhoseFileCannotComeInWholeSaysSo) {
    launch();
    const struct {
        const char* name;
        std::function<QString()> make;
        bool warns;
    } cases[] = {
        {"past the limit",
         [&] {
             const QString p = path("huge.log");
             QFile f(p);
             EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(textfile::kOpenLimit + 1));
             return p;
         },
         true},
        {"binary", [&] { return write("image.bin", QByteArray("\x89PNG\0\0\0", 7)); }, true},
        {"not there now", [&] { return path("unmounted/todo.txt"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (EditorAlertOverlay* shown : app->contentView()->findChildren<EditorAlertOverlay*>())
            delete shown;
        const QString file = c.make();
        session::RestoreTab entry;
        entry.type = TabType::editor;
        entry.editorPath = file;
        app->editorFiles().restoreTab(entry);
        settle();
        const TabState& restored = *app->workspace().tabs().active();
        EXPECT_TRUE(restored.editorURL.isEmpty());
        EXPECT_EQ(restored.keptEditorPath, file);
        EXPECT_EQ(app->contentView()->findChild<EditorAlertOverlay*>() != nullptr, c.warns);
    }
}
