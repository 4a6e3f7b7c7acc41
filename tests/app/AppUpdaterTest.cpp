// The updater in the controller's place: its toasts in the window, the unsaved editor tabs it must
// not end, the setting it follows, and the copy of the test run, which is no install of its own.
#include "AppTestSupport.h"
#include "app/process/InstanceServer.h"
#include "app/updater/UpdaterServiceAdapter.h"
#include "localisation/Loc.h"

#include <QLabel>

using namespace apptest;

namespace {

class AppUpdater : public AppTest {
protected:
    // The updater's host as the controller makes it, with a socket of the test's own.
    std::unique_ptr<UpdaterServiceAdapter> makeHost(InstanceServer& instanceServer) {
        return std::make_unique<UpdaterServiceAdapter>(app->toasts(), *defaults, app->windowController(),
                                                       app->workspace(), internals(*app).termination(), -1,
                                                       &instanceServer);
    }
};

} // namespace

TEST_F(AppUpdater, theControllerCarriesTheUpdatersToastsAndKnowsItsUnsavedEditors) {
    launch();
    InstanceServer instanceServer(dir.filePath("Dunmar.sock"));

    // A test executable runs from no install: a request says to update through the package manager.
    app->services().updater->manualCheckForUpdate();
    QWidget* toast = app->toasts().toast(ToastService::kDefaultIdentifier);
    ASSERT_TRUE(toast);
    bool saysWhy = false;
    for (QLabel* label : toast->findChildren<QLabel*>())
        saysWhy |= label->text() == QString::fromStdString(Loc::onlyWithAppBundle());
    EXPECT_TRUE(saysWhy);

    const std::unique_ptr<UpdaterServiceAdapter> host = makeHost(instanceServer);
    host->showDownloadProgressToast(0.25);
    EXPECT_FALSE(app->toasts().toast(ToastService::kDefaultIdentifier)) << "the progress toast replaces it";
    EXPECT_TRUE(app->toasts().toast("downloadProgressToast"));

    EXPECT_FALSE(host->hasUnsavedEditorTabs());
    app->editorFiles().newTab();
    app->workspace().tabs().active()->editorView->textView()->insertPlainText("a draft");
    EXPECT_TRUE(host->hasUnsavedEditorTabs());

    defaults->setValue("autoCheckUpdates", false);
    EXPECT_FALSE(host->autoCheckUpdates());
    defaults->setValue("autoCheckUpdates", true);
    EXPECT_TRUE(host->autoCheckUpdates());
}

TEST_F(AppUpdater, theUpdateToastShowsInFrontOfWhicheverTabIsInFront) {
    launch();
    InstanceServer instanceServer(dir.filePath("Dunmar.sock"));
    const std::unique_ptr<UpdaterServiceAdapter> host = makeHost(instanceServer);
    QWidget* content = app->contentView();
    app->editorFiles().newTab();
    settle();

    // Shown with each kind of tab in front, and kept in front through a switch afterwards.
    const auto expectToastOnTop = [&](const char* when) {
        QWidget* toast = app->toasts().toast(ToastService::kDefaultIdentifier);
        ASSERT_TRUE(toast) << when;
        EXPECT_TRUE(toast->isVisibleTo(app->window())) << when;
        const QPoint center = toast->geometry().center();
        QWidget* top = content->childAt(center);
        EXPECT_TRUE(top && (top == toast || toast->isAncestorOf(top)))
            << when << ": " << (top ? top->metaObject()->className() : "nothing");
    };
    int clicks = 0;
    for (int front : {1, 0}) {
        app->workspace().switchToTab(front);
        settle();
        host->showUpdateToast("UPDATE", "v9.0.0 available — click to install", Qt::darkGreen, 12.0,
                             [&clicks] { ++clicks; });
        expectToastOnTop(front == 1 ? "editor in front" : "terminal in front");
        app->workspace().switchToTab(1 - front);
        settle();
        expectToastOnTop("after a switch");
    }

    // What the editor says of its own (a formatter's result) goes beside the update, not over it.
    app->workspace().switchToTab(1);
    settle();
    host->showUpdateToast("UPDATE", "v9.0.0 available — click to install", Qt::darkGreen, 12.0,
                         [&clicks] { ++clicks; });
    QWidget* update = app->toasts().toast(ToastService::kDefaultIdentifier);
    app->services().editor->formatCurrentDocument();
    EXPECT_EQ(app->toasts().toast(ToastService::kDefaultIdentifier), update) << "the update was taken away";
    ASSERT_TRUE(update);
    EXPECT_TRUE(update->isVisibleTo(app->window()));
}
