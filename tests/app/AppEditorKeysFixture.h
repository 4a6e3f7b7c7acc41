#pragma once

// The program launched with a shell running `cat` in its first tab, so that any key that strays to
// another tab than the editor's is seen; files opened in editor tabs, keys typed at the window.
#include "AppTestSupport.h"
#include "chrome/AlertSheetView.h"
#include "chrome/FooterBarView.h"
#include "editor/EditorInputModes.h"
#include "editor/EditorView.h"
#include "support/Waits.h"
#include "terminalview/TerminalView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWindow>

namespace apptest {

class AppEditorKeys : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        launch();
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->window()->isVisible(); }, testsupport::kPatienceMs));
        QApplication::setActiveWindow(app->window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(app->window()));
        settle();
        // The first tab's shell runs cat: every byte that reaches it is counted.
        shell = view(0);
        ASSERT_TRUE(waitForShell(shell));
        shell->process().write(QStringLiteral("cat\r"));
        ASSERT_TRUE(waitForForegroundProgram(shell, QStringLiteral("cat")));
    }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    // `bytes` in a file of its own, opened in a new editor tab in `mode`, with the keyboard.
    EditorView* open(const QString& name, const QByteArray& bytes, EditorInputMode mode) {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        EXPECT_TRUE(app->editorFiles().openInNewTab(path(name)));
        settle();
        EditorView* editor = app->workspace().tabs().active()->editorView;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading(); }, testsupport::kPatienceMs));
        internals(*app).footerView()->onEditorModeChange(mode);
        editor->textView()->setFocus();
        return editor;
    }

    // One key as the desktop delivers it: to the window, whose routing decides where it goes.
    static QKeyEvent keyEvent(QEvent::Type type, QChar c) {
        static const QHash<QChar, int> named = {{u'\r', Qt::Key_Return}, {u'\x1b', Qt::Key_Escape}};
        const int key = named.value(c, c.toUpper().unicode());
        return QKeyEvent(type, key, Qt::NoModifier, QString(c));
    }
    // Every key of `keys` is queued in one turn of the event loop before any of them is handled,
    // as keys typed faster than the program answers them are.
    void typeQueued(const QString& keys) {
        QWindow* window = app->window()->windowHandle();
        for (const QChar c : keys) {
            QCoreApplication::postEvent(window, new QKeyEvent(keyEvent(QEvent::KeyPress, c)));
            QCoreApplication::postEvent(window, new QKeyEvent(keyEvent(QEvent::KeyRelease, c)));
        }
        testsupport::drainEvents();
        settle();
    }
    QString modeBarText(EditorView* editor) const {
        return editor->modes().bar()->findChild<QLabel*>()->text();
    }
    int sheets() const {
        int shown = 0;
        for (AlertSheetView* sheet : app->window()->findChildren<AlertSheetView*>())
            if (!sheet->isDismissing()) ++shown;
        return shown;
    }

    QPointer<TerminalView> shell;
};

} // namespace apptest
