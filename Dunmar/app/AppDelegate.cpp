// The controller's life: the launch that builds the window with its header and footer, the refresh
// timer, and the end of the process.
#include "app/AppDelegate.h"

#include "DunmarVersion.h"
#include "app/aiusage/UsageServiceAdapter.h"
#include "app/dictation/DictationServiceAdapter.h"
#include "app/editor/EditorServiceAdapter.h"
#include "app/palette/PaletteServiceAdapter.h"
#include "app/process/ProgramFolder.h"
#include "app/session/StorageNotices.h"
#include "app/settings/SettingsApplier.h"
#include "app/settings/SettingsPanelController.h"
#include "app/ssh/RemoteStreamServiceAdapter.h"
#include "app/stores/ProgramStores.h"
#include "app/tabs/ActiveEditor.h"
#include "app/tabs/ShellFollow.h"
#include "app/tabs/TabTitle.h"
#include "app/webpicker/WebPickerServiceAdapter.h"
#include "app/window/BorderlessWindow.h"
#include "app/window/ContentView.h"
#include "app/window/WindowPlacement.h"
#include "bell/BellManager.h"
#include "chrome/AnswerKeys.h"
#include "chrome/FooterBarView.h"
#include "chrome/HeaderBarView.h"
#include "chrome/HoverButton.h"
#include "chrome/MessageLayer.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/Defaults.h"
#include "platform/GlobalInput.h"
#include "platform/StateFolder.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsOverlay.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QVariantAnimation>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The version label stands at the header's right end, after "+", on the line of its buttons:
// above the footer it would cover the terminal's last row (an editor's ruler, a prompt), and in the
// footer it would push the shells' and keys' buttons out of sight at the usual width. The tab strip
// gives up the room, and it shows every tab whole however little room it has.
constexpr int kVersionRight = 12; // the header's own right margin
constexpr int kVersionGap = 6;    // between "+" and the label

} // namespace

AppDelegate::AppDelegate(Defaults& defaults, UpdaterLaunch updaterLaunch, QObject* parent)
    : QObject(parent), defaults_(defaults),
      windowController_(std::make_unique<WindowController>(defaults, toasts_, actions_, this)),
      workspace_(std::make_unique<Workspace>(defaults, toasts_, *windowController_)),
      editorFiles_(std::make_unique<EditorFiles>(*workspace_, toasts_)) {
    services_.webPicker = makeWebPickerService(defaults_);
    sidePanels_ = std::make_unique<SidePanelColumn>(*workspace_, *services_.webPicker, defaults_);
    gitPlacement_ =
        std::make_unique<GitPanelPlacement>(*workspace_, *sidePanels_, [this] { return termFrame(); });
    services_.git = makeGitService(*gitPlacement_);
    sidePanels_->setSidebarMenuHost(gitPlacement_.get());
    services_.updater = makeUpdaterService(toasts_, defaults_, *windowController_, *workspace_, termination_,
                                           std::move(updaterLaunch));
    settingsApplier_ =
        std::make_unique<SettingsApplier>(defaults_, *workspace_, *windowController_, toasts_, services_);
    services_.palette = makePaletteService({*windowController_, *workspace_, actions_, defaults_,
                                            *settingsApplier_, *services_.updater, toasts_, [this] {
                                                if (services_.usage) services_.usage->togglePopover();
                                            }});
    settingsPanel_ =
        std::make_unique<SettingsPanelController>(defaults_, *settingsApplier_, *settingsApplier_);
    settingsApplier_->setOpenPanel([this] { return settingsPanel_->panel(); });
    settingsApplier_->onResetFinished = [this] { settingsPanel_->hide(); };
    // The footer's shell, the tab titles (which follow the shells' folders) and the git panel's
    // folder follow the panes' output, and cost nothing while hidden.
    shellFollow_ = std::make_unique<ShellFollow>(workspace_->tabs(), workspace_->bars());
    shellFollow_->onActiveShellMoved = [this] { gitPlacement_->followActiveShell(); };
    shellFollow_->onWindowShownChanged = [this](bool shown) { gitPlacement_->setWindowShown(shown); };
    paneHost_ = std::make_unique<PaneHost>(actions_, *workspace_, *gitPlacement_, *windowController_,
                                           *settingsPanel_, services_, *shellFollow_, toasts_);
    wireWorkspace();
    wireWindow();
    wireSidePanels();
    termination_.onWillTerminate = [this] { applicationWillTerminate(); };
    termination_.onShowWindow = [this] { windowController_->showWindowAnimated(); };
    termination_.setDoor(&workspace_->endings().door());
    termination_.whatQuittingEnds = [this] { return workspace_->endings().everything(); };
    // A closure forgotten above would make its owner do nothing, silently; it stops a debug build
    // here instead.
    workspace_->requiredWires().expectAllSet("Workspace");
    windowController_->requiredWires().expectAllSet("WindowController");
    sidePanels_->requiredWires().expectAllSet("SidePanelColumn");
    settingsApplier_->requiredWires().expectAllSet("SettingsApplier");
}

AppDelegate::~AppDelegate() {
    shellFollow_->stop();
    if (ChromeController::installed() == this) ChromeController::install(nullptr);
    if (bell().host() == workspace_.get()) bell().setHost(nullptr);
    // A rename still open is finished while everything is whole: closing the window would take the
    // field's focus and hand the name to a controller half torn down, and rebuild the tab strip
    // inside a window being destroyed.
    if (headerView_) headerView_->finishEditingTab();
    // The pages go before the tab list that points at them.
    window_.reset();
}

QWidget* AppDelegate::window() const {
    return window_.get();
}

void AppDelegate::applicationDidFinishLaunching() {
    if (launched_) return;
    launched_ = true;
    // A second copy never gets here: the entry point's per-user lock ended it. The desktop asks no
    // permissions of a program here (no full-disk or camera prompts to show).
    SettingsOverlay::registerDefaultSettings(defaults_);
    programfolder::takeOverFormerFolder(QDir::homePath(), statefolder::path());

    ChromeController::install(this);
    bell().setHost(workspace_.get());

    windowController_->installSystemObservers();
    windowController_->createStatusItem();
    buildWindow();
    // The material behind the content, the panel's place, then what is stored.
    settingsApplier_->attach(contentView_, headerView_, footerView_);
    settingsPanel_->attach(contentView_, footerView_);
    settingsApplier_->applyAtLaunch();
    wireHeader();
    settingsApplier_->refreshPushToTalkKey();
    wireFooter();
    services_.remoteStream = makeRemoteStreamService(defaults_);
    services_.usage = makeUsageService(defaults_, contentView_, footerView_, toasts_);
    services_.dictation = makeDictationService(defaults_, *workspace_, headerView_, window());
    services_.editor = makeEditorService(*workspace_, toasts_, contentView_, headerView_);
    storagenotices::watch(defaults_, toasts_, this);
    programstores::applyRecordRules(defaults_);
    programstores::setAsideUnreadableLists(defaults_);
    // A save cut short by a kill in an earlier run may have left its pending file beside a store.
    programstores::clearPendingLeftovers(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), statefolder::path());

    const bool restored = workspace_->restoreSession();
    if (workspace_->restoreWasCut()) {
        // A signal to end the program came while the saved tabs came back: it ends now, leaving
        // the saved tabs and the window's place on disk as they were, and starts nothing more.
        launchCut_ = true;
        std::fprintf(stderr,
                     "Dunmar: ended during the restore of the saved tabs, which stay saved as they were\n");
        termination_.terminateWithoutConfirmation();
        return;
    }
    if (!restored) workspace_->addTab();
    editorFiles_->recovery().offerRecoveredText();
    shellFollow_->watchWindow(window());
    workspace_->bars().showFooter();
    services_.updater->scheduleUpdateCheck(3.0);
    windowController_->registerHotKeyAndMonitors();
    // The push-to-talk key goes last, once the manager's callbacks are in place.
    if (GlobalInput* input = windowController_->keys().input()) {
        services_.dictation->watchPushToTalkKey(*input);
        services_.webPicker->wakeHoverFocusOnPointerMotion(*input);
    }
    services_.updater->applicationDidFinishLaunching();

    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationInactive) applicationDidResignActive();
    });

    // A detached window comes back where it was on the next turn of the loop; a docked one fades
    // in under the tray icon a moment after the launch, once the tab on show is ready (not every
    // restored tab: their shells start behind it, after the window is up).
    const QPointer<AppDelegate> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->defaults_.boolean(settings::kWindowDetached))
            self->windowController_->restoreDetachedWindowState();
    });
    auto waitingFor = std::make_shared<int>(2);
    const auto showWhenBothDone = [self, waitingFor] {
        if (!self || --*waitingFor > 0) return;
        if (!self->windowController_->isDetached()) {
            self->defaults_.removeObject(settings::kDockedWindowY);
            self->windowController_->showWindowAnimated();
        }
        self->workspace_->startShellsBehind();
    };
    QTimer::singleShot(kShowWindowDelayMs, this, showWhenBothDone);
    workspace_->whenShownTabReady(showWhenBothDone);
}

void AppDelegate::buildWindow() {
    auto* content = new ContentView;
    auto* window = new BorderlessWindow(content);
    window_.reset(window);
    contentView_ = content;
    window->setWindowTitle(QStringLiteral("Dunmar"));
    window->setMinimumSize(static_cast<int>(placement::kMinWindowWidth),
                           static_cast<int>(placement::kMinWindowHeight));
    content->setArrowStripVisible(!windowController_->isDetached());
    wireWindowKeys(*window);
    windowController_->attach(window);

    headerView_ = new HeaderBarView(content);
    footerView_ = new FooterBarView(content);
    workspace_->attach(content, headerView_, footerView_);
    gitPlacement_->attach(headerView_);
    editorFiles_->attach(content);
    sidePanels_->attach(content);
    versionBtn_ = new HoverButton(QStringLiteral("v") + QString::fromLatin1(kAppVersion), 9, QFont::Light,
                                  UiRole::secondaryText, UiRole::text, UiRole::clear, UiRole::controlHover,
                                  UiRole::controlPressed, 4, content);
    versionBtn_->resize(versionBtn_->sizeHint());
    versionBtn_->onClick = [self = QPointer<AppDelegate>(this)] {
        if (self) self->services_.palette->showChangelog(self->window());
    };
    paneHost_->attach(content, versionBtn_);
    toasts_.setHost(content);
    // Keys typed after a question's answer that could not go where they were typed: named.
    MessageLayer::install(content).answerKeys().onNotApplied =
        [self = QPointer<AppDelegate>(this)](const QString& keys) {
            if (!self) return;
            self->toasts_.showGenericToast(
                Loc::toastKey, [keys = keys.toStdString()] { return Loc::keysAfterAnswerNotApplied(keys); },
                QColor::fromRgbF(0.35f, 0.35f, 0.35f), ToastService::kDefaultDismissAfter,
                QStringLiteral("heldKeysToast"));
        };
    termination_.setWindow(window);
    content->onResized = [this] { layoutContent(); };
    layoutContent();
}

void AppDelegate::layoutContent() {
    if (!contentView_) return;
    const int w = contentView_->width();
    const int h = contentView_->height();
    const int top = windowController_->isDetached() ? 0 : ContentView::kArrowStripHeight;
    if (headerView_) headerView_->setGeometry(0, top, w, HeaderBarView::barHeight);
    if (footerView_) footerView_->setGeometry(0, h - FooterBarView::barHeight, w, FooterBarView::barHeight);
    sidePanels_->layout();
    if (versionBtn_) {
        const QSize s = versionBtn_->sizeHint();
        const int y = top + (HeaderBarView::barHeight - s.height()) / 2;
        versionBtn_->setGeometry(w - s.width() - kVersionRight, y, s.width(), s.height());
        if (headerView_) headerView_->setTrailingRoom(s.width() + kVersionGap);
    }
}

QRect AppDelegate::termFrame() const {
    if (!contentView_) return QRect();
    const int top = (windowController_->isDetached() ? 0 : ContentView::kArrowStripHeight) +
                    HeaderBarView::barHeight + workspace_->bellPreviewInset().height();
    const int height = std::max(0, contentView_->height() - top - FooterBarView::barHeight);
    return QRect(0, top, contentView_->width(), height);
}

void AppDelegate::wireHeader() {
    HeaderBarView& h = *headerView_;
    // Every closure holds the controller weakly and does nothing once it is gone.
    const QPointer<AppDelegate> self(this);
    // The buttons that stand for a key command perform the same action as the key.
    const auto perform = [self](Action action) {
        return [self, action] {
            if (self) self->perform(action);
        };
    };
    h.onTabClicked = [self](int i) {
        if (self) self->workspace_->switchToTab(i);
    };
    h.onAddTab = perform(Action::newTab);
    h.onAddEditorTab = perform(Action::newEditorTab);
    h.onCloseTab = [self](int i) {
        if (self) self->workspace_->endings().closeTab(i);
    };
    h.onReorderTab = [self](int from, int to) {
        if (self) self->workspace_->reorderTab(from, to);
    };
    h.onTabRenamed = [self](int i, std::optional<QString> name) {
        if (self) self->workspace_->renameTab(i, name);
    };
    h.onSplitVertical = perform(Action::splitSideBySide);
    h.onSplitHorizontal = perform(Action::splitStacked);
    h.onGitToggle = perform(Action::toggleGitPanel);
    h.onWebPickerToggle = perform(Action::toggleWebPicker);
    h.onSSHToggle = perform(Action::toggleSSHManager);
    h.onFileOpen = perform(Action::openFile);
    h.onFileSave = perform(Action::save);
    h.onFileSaveAs = perform(Action::saveAs);
    h.onPreviewToggle = perform(Action::togglePreview);
    h.onFileDropped = [self](const QUrl& url) {
        if (self && url.isLocalFile()) self->editorFiles_->openInNewTab(url.toLocalFile());
    };
    h.onDoubleClick = perform(Action::toggleFullscreen);
}

void AppDelegate::wireFooter() {
    FooterBarView& f = *footerView_;
    const QPointer<AppDelegate> self(this);
    const auto perform = [self](Action action) {
        return [self, action] {
            if (self) self->perform(action);
        };
    };
    f.onSwitchShell = [self](int i) {
        if (self) self->workspace_->endings().switchShellOfActivePane(i);
    };
    f.onSettings = perform(Action::toggleSettings);
    f.onPrint = perform(Action::print);
    f.onNewTab = perform(Action::newTab);
    f.onNewEditorTab = perform(Action::newEditorTab);
    f.onCloseTab = perform(Action::closeTab);
    f.onSplitV = perform(Action::splitSideBySide);
    f.onSplitH = perform(Action::splitStacked);
    f.onToggleWindow = perform(Action::toggleWindow);
    f.onSwitchSplitPane = perform(Action::switchSplitPane);
    f.onPrevTab = perform(Action::previousTab);
    f.onNextTab = perform(Action::nextTab);
    f.onEditorModeChange = [self](EditorInputMode mode) {
        if (!self) return;
        activeeditor::setMode(self->workspace_->tabs(), mode);
        self->workspace_->bars().showFooter();
    };
    f.onFormatDocument = perform(Action::formatDocument);
    f.onUsageBadgeClick = [self] {
        if (self) self->services_.usage->togglePopover();
    };
}

// ---- Quitting --------------------------------------------------------------------------------

void AppDelegate::handleQuitRequest() {
    termination_.requestQuit();
}

void AppDelegate::terminateWithoutConfirmation() {
    termination_.terminateWithoutConfirmation();
}

void AppDelegate::applicationDidResignActive() {
    windowController_->applicationDidResignActive();
}

void AppDelegate::applicationWillTerminate() {
    // First, and quick: a copy an update has just installed keeps it when the user or the session
    // ends it, whatever the rest of the way out then meets.
    services_.updater->applicationWillTerminate();
    WillTerminateSteps steps;
    steps.keepOrDiscardUnsavedText = [this] {
        if (termination_.endedUnasked())
            editorFiles_->recovery().keepUnsavedText();
        else
            editorFiles_->recovery().discardUnsavedText();
        editorFiles_->recovery().finish();
    };
    steps.cancelDictation = [this] { services_.dictation->cancel(); };
    // A launch cut short never showed the window nor all of the saved tabs: what is stored of
    // both stays as it was.
    if (!launchCut_) {
        steps.saveWindowGeometry = [this] { windowController_->frameMemory().saveOnQuit(); };
        steps.saveSession = [this] { workspace_->saveSession(); };
    }
    steps.removeClickMonitor = [this] { windowController_->removeClickOutsideMonitor(); };
    steps.unregisterHotKey = [this] { windowController_->keys().unregisterHotKey(); };
    steps.stopFooterTimer = [this] { shellFollow_->stop(); };
    steps.cancelWindowMoveSave = [this] { windowController_->frameMemory().cancelPendingMoveSave(); };
    steps.stopDiagnosticsOverlays = [this] { services_.palette->stopDiagnosticsOverlays(); };
    // Each shell gets its hang-up now rather than outliving the program.
    steps.releaseTerminalViews = [this] { workspace_->releaseAllPanes(); };
    steps.run();
    defaults_.synchronize();
}

void AppDelegate::startEditingTab(int index, const QString& currentTitle) {
    if (headerView_) headerView_->startEditingTab(index, currentTitle);
}
