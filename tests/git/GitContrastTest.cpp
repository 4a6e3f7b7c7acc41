// The git panel in every colour theme: a repository with changed files of every kind and a diff
// open, and a folder that is no repository yet. Every text reads, and a theme change leaves none
// of the panel in the colours of the theme before (it stayed dark in the light window).
#include "GitPanelViewTestSupport.h"
#include "GitTestSupport.h"
#include "git/ClickableFileRow.h"
#include "git/InlineDiff.h"
#include "support/GitPanelViewTestAccess.h"
#include "support/ThemeContrast.h"
#include "support/Waits.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace gittest;

namespace {

std::unique_ptr<QWidget> panelOn(const QString& folder, bool openDiff) {
    std::unique_ptr<GitPanelView> panel = makePanel();
    if (!showFolder(*panel, folder)) return nullptr;
    if (openDiff) {
        const auto rows = internals(*panel).filesStackWidget()->findChildren<ClickableFileRow*>();
        if (rows.isEmpty() || !rows.first()->onClick) return nullptr;
        rows.first()->onClick();
        if (!waitFor([&] {
                return internals(*panel).filesStackWidget()->findChildren<InlineDiffView*>().size() == 1;
            }))
            return nullptr;
    }
    // The diff opens with an animation; the picture is of the panel at rest.
    if (!testsupport::waitForAnimationsToEnd({panel.get()})) return nullptr;
    QApplication::processEvents();
    return panel;
}

class GitPanelThemes : public ::testing::Test {
protected:
    void SetUp() override {
        repo = makeRepo(box, "project");
        commitFile(repo, "staged.txt", "one\n", "staged file");
        commitFile(repo, "gone.txt", "bye\n", "a file to delete");
        writeFile(repo + "/first.txt", "first line\nchanged line\n");
        writeFile(repo + "/new.txt", "new\n");
        writeFile(repo + "/staged.txt", "one\ntwo\n");
        git(repo, {"add", "staged.txt"});
        QFile::remove(repo + "/gone.txt");
        QDir().mkpath(box.path("plain"));
    }

    Sandbox box;
    QString repo;
};

} // namespace

TEST_F(GitPanelThemes, ThemeContrastOfARepositoryWithChangesAndADiff) {
    themetest::expectReadableInEveryTheme(QStringLiteral("git-panel"), [&] { return panelOn(repo, false); });
    // How far the list has grown around an open diff varies from build to build: its pictures are
    // not compared, only its colours measured.
    themetest::expectReadableInEveryTheme(QStringLiteral("git-panel-diff"), [&] { return panelOn(repo, true); },
                                          themetest::Check::contrastOnly);
}

TEST_F(GitPanelThemes, ThemeContrastOfAFolderWithoutRepository) {
    themetest::expectReadableInEveryTheme(QStringLiteral("git-panel-no-repo"),
                                          [&] { return panelOn(box.path("plain"), false); });
}

TEST_F(GitPanelThemes, ArtifactGitPanelInEveryTheme) {
    themetest::saveEveryTheme(QStringLiteral("git-panel"), [&] { return panelOn(repo, true); });
    themetest::saveEveryTheme(QStringLiteral("git-panel-no-repo"), [&] { return panelOn(box.path("plain"), false); });
}

