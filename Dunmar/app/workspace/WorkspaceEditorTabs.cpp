// Editor tabs as far as the tabs need them: opening a file into a tab, saving it, knowing whether
// it holds unsaved changes, and the keys the window routes to it. The code editor replaces the
// editor view itself.
#include "app/ToastService.h"
#include "app/settings/SettingsApplier.h"
#include "app/window/ContentView.h"
#include "app/workspace/Workspace.h"
#include "chrome/ChromeAnimation.h"
#include "editor/EditorAlertOverlay.h"
#include "editor/SyntaxLanguage.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "terminalview/TerminalViewHost.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>

namespace {

const QColor kFileErrorColor = QColor::fromRgbF(0.85f, 0.25f, 0.25f);
const QColor kNoticeColor = QColor::fromRgbF(0.35f, 0.35f, 0.35f);
const QString kFileToastId = QStringLiteral("editorFileToast");

} // namespace

void Workspace::createEditorTab() {
    // An untitled, empty editor tab bound to no file.
    createEditorTabInternal(std::nullopt);
}

void Workspace::showEditorOverlay(EditorAlertOverlay* overlay) {
    // Only one overlay shows at a time: the one before fades out unless it is already leaving.
    if (activeOverlay_ && !activeOverlay_->isDismissing()) activeOverlay_->dismissAnimated();
    if (!contentView_) {
        // The overlay is owned from here on, so with nowhere to show it, it is deleted.
        delete overlay;
        return;
    }
    overlay->setParent(contentView_);
    overlay->setGeometry(contentView_->rect());
    // It starts fully transparent and fades in over kFadeMs above the pages.
    chrome::setWidgetAlpha(overlay, 0.0);
    overlay->show();
    overlay->raise();
    chrome::fadeWidget(overlay, 1.0, EditorAlertOverlay::kFadeMs, chrome::linearCurve());
    activeOverlay_ = overlay;
}

void Workspace::showEditorWarning(const QString& path, const LocText& reason) {
    const QPointer<Workspace> self(this);
    // The closing callback clears activeOverlay_, so a later overlay does not try to dismiss a
    // gone one.
    showEditorOverlay(EditorAlertOverlay::warning(QFileInfo(path).fileName(), reason, [self] {
        if (self) self->activeOverlay_ = nullptr;
    }));
}

void Workspace::bindEditorFile(TabState& tab, const QString& path) {
    // The URL holds the absolute path, and a kept path is dropped because the tab now has a real
    // file behind it.
    tab.editorURL = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    tab.keptEditorPath.reset();
    tab.customName = QFileInfo(path).fileName();
    tab.editorDirty = false;
    if (tab.editorView) tab.editorView->setLanguage(syntaxlanguage::detectFromFileName(path));
    // A preview on show was a page of the text this file replaced.
    if (tab.previewActive && tab.editorView) tab.editorView->hidePreview();
    tab.previewActive = false;
}

void Workspace::openEditorFile() {
    const TabState* active = tabs_.active();
    // Needs an active editor tab with its view and the file chooser closure; otherwise nothing
    // happens.
    if (!active || active->type != TabType::editor || !active->editorView || !chooseFile) return;
    const QPointer<EditorView> editor = active->editorView;
    // The chooser opens in the current file's folder, or in the home folder for an untitled tab.
    const QString start = active->editorURL.isLocalFile()
                              ? QFileInfo(active->editorURL.toLocalFile()).absolutePath()
                              : QDir::homePath();
    const std::optional<QString> chosen = chooseFile(FileChoice::open, start);
    // While the chooser was open the tab may have closed, so the editor must still exist and still
    // belong to a tab.
    if (!chosen || chosen->isEmpty() || !editor || tabs_.indexOfEditorView(editor) < 0) return;
    const QString path = *chosen;

    // The tab takes the file's name and path only once the whole text is in: a refused, unreadable,
    // failed or cancelled load leaves the tab with its own text, file and name.
    const QPointer<Workspace> self(this);
    // Runs either from the editor when an asynchronous load ends or directly below. The tab is
    // found again by its editor because tabs may have moved meanwhile.
    auto done = [self, editor, path](bool loaded, const LocText& error) {
        if (!self || !editor) return;
        TabState* tab = self->tabs_.find(self->tabs_.indexOfEditorView(editor));
        if (!tab) return;
        if (loaded) {
            self->bindEditorFile(*tab, path);
            self->updateHeaderTabs();
            self->saveSession();
        } else if (!error.isEmpty()) {
            self->showEditorWarning(path, error);
        }
    };
    LocText error;
    // A load refused at once shows its reason and leaves the tab unchanged.
    if (!editor->loadFile(path, &error, done)) {
        showEditorWarning(path, error);
        return;
    }
    // When the load finished within loadFile, the success path runs here.
    if (!editor->isLoading()) done(true, LocText());
}

bool Workspace::createEditorTabInternal(const std::optional<QString>& path) {
    // No tab can be made before attach(); the caller gets false.
    if (!contentView_) return false;
    auto* editor = new EditorView(contentView_);
    // Kept hidden until presentNewTab() shows it as the new tab's page.
    editor->hide();
    SettingsApplier::applyEditorTheme(editor);
    const QPointer<Workspace> self(this);
    const QPointer<EditorView> view(editor);
    if (path) {
        // A file that fails to come in full closes its new tab again; an only tab stays, empty and
        // bound to no file, so that no save can write an empty or partial text over the file.
        auto done = [self, view, file = *path](bool loaded, const LocText& error) {
            if (!self || !view) return;
            const int index = self->tabs_.indexOfEditorView(view);
            TabState* tab = self->tabs_.find(index);
            if (!tab) return;
            if (loaded) {
                self->bindEditorFile(*tab, file);
            } else {
                if (!error.isEmpty()) self->showEditorWarning(file, error);
                // On failure the tab falls back to the untitled name and plain text. It closes
                // only when other tabs remain; an only tab stays and still has its header and
                // saved tabs updated below.
                tab->customName = qs(Loc::editorTabName());
                view->setLanguage(SyntaxLanguage::none);
                if (self->tabs_.count() > 1) {
                    self->closeTab(index);
                    return;
                }
            }
            self->updateHeaderTabs();
            self->saveSession();
        };
        LocText error;
        // A load refused at once deletes the editor before any tab exists and reports false.
        if (!editor->loadFile(*path, &error, done)) {
            delete editor;
            showEditorWarning(*path, error);
            return false;
        }
    }
    TabState tab = TabState::editor(editor, tabColorForHue(randomTabHue()));
    tab.customName = qs(Loc::editorTabName());
    if (path) {
        // While loading, the tab only shows the file's name and language. Its URL is set by
        // bindEditorFile() when done reports success, so a save before then has no path and asks
        // for one.
        if (editor->isLoading()) {
            tab.customName = QFileInfo(*path).fileName();
            editor->setLanguage(syntaxlanguage::detectFromFileName(*path));
        } else {
            // The load already finished, so the file is bound right away.
            bindEditorFile(tab, *path);
        }
    }
    // The tab's dirty flag and the header follow the editor, and recovery_ hears of every change,
    // even when the tab is no longer found.
    editor->onDirtyChanged = [self, view](bool dirty) {
        if (!self || !view) return;
        if (TabState* t = self->tabs_.find(self->tabs_.indexOfEditorView(view))) {
            t->editorDirty = dirty;
            self->updateHeaderTabs();
        }
        self->recovery_->noteChange();
    };
    // Saves the active tab. If the workspace is gone, the editor is told the save failed.
    editor->onSaveRequested = [self](std::function<void(bool)> done) {
        if (self)
            self->saveEditorOfTab(self->tabs_.activeTab(), false, std::move(done));
        else
            done(false);
    };
    editor->onNotice = [self](const LocText& notice) {
        if (self)
            self->toasts_.showGenericToast(Loc::toastEncoding, notice, kNoticeColor,
                                           ToastService::kDefaultDismissAfter, kFileToastId);
    };
    editor->onCloseRequested = [self] {
        if (self) self->closeCurrentTab();
    };
    // A file dropped on the editor opens in a new editor tab of its own.
    editor->onOpenFile = [self](const QString& dropped) {
        if (self) self->createEditorTabInternal(dropped);
    };
    // The new page gets the keyboard in its text view.
    presentNewTab(std::move(tab), editor->textView());
    return true;
}

void Workspace::saveCurrentEditor() {
    saveEditorOfTab(tabs_.activeTab());
}

void Workspace::saveCurrentEditorAs() {
    // Save As always asks for a file name, even when the tab already has a file.
    saveEditorOfTab(tabs_.activeTab(), true);
}

void Workspace::saveEditorOfTab(int index, bool askForName, std::function<void(bool saved)> done) {
    // finish() accepts an empty done, so every exit path can report the same way.
    const auto finish = [done](bool saved) {
        if (done) done(saved);
    };
    const TabState* tab = tabs_.find(index);
    if (!tab || tab->type != TabType::editor || !tab->editorView) return finish(false);
    const QPointer<EditorView> editor = tab->editorView;
    // Only a local file gives a path; an untitled tab gets an empty one and is asked for a name.
    const QString current = tab->editorURL.isLocalFile() ? tab->editorURL.toLocalFile() : QString();
    // Kept so that after the save it can tell whether the tab's name was automatic.
    const std::optional<QString> previousName = tab->customName;

    QString path = current;
    if (path.isEmpty() || askForName) {
        // The chooser suggests the current file, else the path the tab kept, else the home folder.
        const QString suggested =
            !current.isEmpty() ? current : tab->keptEditorPath.value_or(QDir::homePath());
        const std::optional<QString> chosen =
            chooseFile ? chooseFile(FileChoice::saveAs, suggested) : std::nullopt;
        if (!chosen || chosen->isEmpty()) return finish(false);
        path = *chosen;
    }
    // The chooser may have run long enough for the editor to be destroyed.
    if (!editor) return finish(false);

    // The editor may ask first (a file changed on disk, an encoding that cannot spell the text);
    // by its answer the tabs may have changed, so the tab is found again by its editor.
    const QPointer<Workspace> self(this);
    editor->save(path, [self, editor, path, current, previousName, finish](EditorView::SaveResult result,
                                                                           const LocText& error) {
        const int now = self && editor ? self->tabs_.indexOfEditorView(editor) : -1;
        if (now < 0) return finish(false);
        TabState& saved = self->tabs_.at(now);
        switch (result) {
        case EditorView::SaveResult::failed:
            self->toasts_.showGenericToast(
                Loc::toastSave,
                [name = QFileInfo(path).fileName(), error] {
                    // The message is built from the file name and the error text each time it is
                    // shown.
                    return qs(Loc::textWithDetail(name.toStdString(), error().toStdString()));
                },
                kFileErrorColor, ToastService::kDefaultDismissAfter, kFileToastId);
            return finish(false);
        case EditorView::SaveResult::cancelled:
            return finish(false);
        case EditorView::SaveResult::reloaded:
            // The editor took the text on disk instead, so the tab is dirty only if the editor
            // says so, and the save reports false.
            saved.editorDirty = editor->isDirty();
            self->updateHeaderTabs();
            return finish(false);
        case EditorView::SaveResult::saved:
            break;
        }
        saved.editorURL = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        saved.keptEditorPath.reset();
        saved.editorDirty = false;
        // A tab that showed its file's (or the untitled) name shows the new file's; a name the user
        // gave it stays.
        const bool automaticName = !previousName || *previousName == qs(Loc::editorTabName()) ||
                                   (!current.isEmpty() && *previousName == QFileInfo(current).fileName());
        if (automaticName) saved.customName = QFileInfo(path).fileName();
        // Under a name that has no preview, a preview on show could no longer be switched off.
        if (saved.previewActive && !self->isTabPreviewable(now)) {
            saved.editorView->hidePreview();
            saved.previewActive = false;
        }
        self->updateHeaderTabs();
        finish(true);
    });
}

// ---- Keys routed through the window ------------------------------------------------------------

void Workspace::setActiveEditorMode(EditorInputMode mode) {
    // Stored on the active tab of any type; the editor view is told only when there is one.
    TabState* tab = tabs_.active();
    if (!tab) return;
    tab->editorMode = mode;
    if (tab->editorView) tab->editorView->setInputMode(mode);
}

editorkeys::EditorState Workspace::editorState() const {
    editorkeys::EditorState state;
    const TabState* tab = tabs_.active();
    // For a terminal tab, or no tab, the state is returned with its defaults.
    if (!tab || tab->type != TabType::editor) return state;
    state.activeTabIsEditor = true;
    state.mode = tab->editorMode;
    state.hasEditorView = tab->editorView != nullptr;
    if (tab->editorView) {
        state.vimInsert = tab->editorView->isVimInsertMode();
        state.previewShown = tab->editorView->isPreviewActive();
    }
    return state;
}

void Workspace::handleEditorKey(const editorkeys::Route& route, QKeyEvent* event) {
    using editorkeys::Kind;
    TabState* tab = tabs_.active();
    EditorView* editor = tab ? tab->editorView.data() : nullptr;
    switch (route.kind) {
    case Kind::action:
        // Actions go to the pane host; without one they are dropped.
        if (paneHost_) paneHost_->perform(route.action);
        break;
    case Kind::modeKey:
        // Mode keys are handed to the active editor, if it has one.
        if (editor) editor->handleModeKey(event);
        break;
    // Pass routes need nothing here.
    case Kind::pass:
        break;
    }
}
