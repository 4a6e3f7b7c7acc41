// The editor's panels in every colour theme: the print choices with their cancel button, the
// warning and loading panels with their OK and Cancel buttons, and the editor with its find bar
// open and the vim mode bar showing.
#include "editor/EditorAlertOverlay.h"
#include "editor/EditorView.h"
#include "editor/FindReplaceBar.h"
#include "editor/PrintChoices.h"
#include "editor/PrintModal.h"
#include "support/ThemeContrast.h"
#include "support/Waits.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Waits for the host's animations to end, then runs pending events, so the panel is checked in its
// resting state rather than mid-fade; it hands back the same host.
std::unique_ptr<QWidget> settled(std::unique_ptr<QWidget> host) {
    testsupport::waitForAnimationsToEnd({host.get()});
    QApplication::processEvents();
    return host;
}

std::unique_ptr<QWidget> printChoices() {
    auto host = themetest::makeHost(480, 320);
    // The two empty arguments leave the modal's callbacks unset, which is enough here because only
    // the look is checked, never a choice.
    PrintModal::show(host.get(),
                     buildPrintOptions(true, QStringLiteral("md"), QUrl::fromLocalFile("/tmp/a.md")), {}, {});
    return settled(std::move(host));
}

std::unique_ptr<QWidget> warning() {
    auto host = themetest::makeHost(480, 320);
    auto* overlay = EditorAlertOverlay::warning(QStringLiteral("a.bin"),
                                                QStringLiteral("The file is binary."), {}, host.get());
    // The overlay is a child of the host, so the host owns and deletes it, and sizing it to the
    // host's rect makes it cover the whole panel area.
    overlay->setGeometry(host->rect());
    overlay->show();
    return settled(std::move(host));
}

std::unique_ptr<QWidget> loading() {
    auto host = themetest::makeHost(480, 320);
    // The size passed is 40 × 1048576 = 41943040.
    auto* overlay = EditorAlertOverlay::loading(QStringLiteral("big.log"), 40 * 1048576, {}, host.get());
    overlay->setGeometry(host->rect());
    overlay->show();
    // Progress is set after showing and before settling, so the snapshot shows a progress state
    // and not the overlay's first one.
    overlay->updateProgress(0.4);
    return settled(std::move(host));
}

std::unique_ptr<QWidget> editorWithBars() {
    auto host = themetest::makeHost(640, 300);
    // Parented to the host, so the view goes when the returned host is destroyed.
    auto* view = new EditorView(host.get());
    view->setGeometry(host->rect());
    view->show();
    view->setContent(QStringLiteral("int main() {\n    return 0;\n}\n"));
    view->modes().setInputMode(EditorInputMode::vim);
    view->finder().showBar();
    // A search text that occurs nowhere in the content, with match info 0 and 0, puts the bar in
    // its no-match state.
    view->finder().bar()->findField()->setText(QStringLiteral("nothing like this"));
    view->finder().bar()->setMatchInfo(0, 0);
    return settled(std::move(host));
}

// vim's mode bar saying why :q did not close the tab.
std::unique_ptr<QWidget> editorWithVimMessage() {
    auto host = themetest::makeHost(640, 300);
    auto* view = new EditorView(host.get());
    view->setGeometry(host->rect());
    view->show();
    view->setContent(QStringLiteral("one\ntwo\n"));
    view->modes().setInputMode(EditorInputMode::vim);
    // dd deletes a line, leaving the text modified, so :q refuses and the mode bar shows its
    // message; '\r' becomes Qt::Key_Return and each letter is upper-cased, since Qt's letter key
    // codes equal the upper-case character codes.
    for (const QChar c : QStringLiteral("dd:q\r")) {
        const QKeyEvent key(QEvent::KeyPress, c == u'\r' ? int(Qt::Key_Return) : c.toUpper().unicode(),
                            Qt::NoModifier, QString(c));
        view->modes().handleModeKey(&key);
    }
    return settled(std::move(host));
}

} // namespace

// Each builder is passed uncalled, so every theme gets a freshly built panel.
TEST(EditorThemes, ThemeContrastOfPrintChoicesAndAlertPanels) {
    themetest::expectReadableInEveryTheme(QStringLiteral("editor-print-choices"), printChoices);
    themetest::expectReadableInEveryTheme(QStringLiteral("editor-warning"), warning);
    themetest::expectReadableInEveryTheme(QStringLiteral("editor-loading"), loading);
}

TEST(EditorThemes, ThemeContrastOfTheFindBarAndTheModeBar) {
    themetest::expectReadableInEveryTheme(QStringLiteral("editor-bars"), editorWithBars);
    themetest::expectReadableInEveryTheme(QStringLiteral("editor-vim-message"), editorWithVimMessage);
}

TEST(EditorThemes, ArtifactEditorPanelsInEveryTheme) {
    themetest::saveEveryTheme(QStringLiteral("editor-print-choices"), printChoices);
    themetest::saveEveryTheme(QStringLiteral("editor-warning"), warning);
    themetest::saveEveryTheme(QStringLiteral("editor-loading"), loading);
    themetest::saveEveryTheme(QStringLiteral("editor-bars"), editorWithBars);
}
