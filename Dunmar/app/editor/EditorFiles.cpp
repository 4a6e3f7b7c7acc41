// The editor tabs and their files: opening a file into a tab, saving it, and the warnings of a file
// that cannot come in. The code editor is the editor view itself.
#include "app/editor/EditorFiles.h"

#include "app/PasteNotice.h"
#include "app/ToastService.h"
#include "app/session/SessionRestore.h"
#include "app/session/StorageNotices.h"
#include "app/settings/SettingsApplier.h"
#include "app/tabs/TabTitle.h"
#include "app/workspace/Workspace.h"
#include "chrome/ChromeAnimation.h"
#include "editor/EditorAlertOverlay.h"
#include "editor/ReplaceDoor.h"
#include "editor/SyntaxLanguage.h"
#include "editor/TextFileCheck.h"
#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/DialogFocus.h"
#include "platform/LateResult.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTextDocument>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QColor kFileErrorColor = QColor::fromRgbF(0.85f, 0.25f, 0.25f);
const QColor kNoticeColor = QColor::fromRgbF(0.35f, 0.35f, 0.35f);
const QString kFileToastId = QStringLiteral("editorFileToast");

std::optional<QString> askForFile(EditorFiles::FileChoice choice, const QString& suggestedPath,
                                  QWidget* parent) {
    const KeyboardReturn keyboardReturn(parent);
    const QString path = choice == EditorFiles::FileChoice::open
                             ? QFileDialog::getOpenFileName(parent, QString(), suggestedPath)
                             : QFileDialog::getSaveFileName(parent, QString(), suggestedPath);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

// Why the file at `path` cannot be read now (a missing file, no permission), in the system's
// words; none when it opens. Opened without waiting, and closed at once.
std::optional<QString> unreadable(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return std::nullopt;
}

} // namespace

EditorFiles::EditorFiles(Workspace& workspace, ToastService& toasts, QObject* parent)
    : QObject(parent), workspace_(workspace), toasts_(toasts), recovery_(workspace, *this) {
    chooseFile = [this](FileChoice choice, const QString& suggested) {
        return askForFile(choice, suggested, content_ ? content_->window() : nullptr);
    };
    workspace_.setEditorFiles(*this);
    recovery_.onUnreadableRecords = [this](const QString& folder) {
        storagenotices::show(toasts_, storagenotices::recordsLeftUnread(folder));
    };
    // Said while the text can still be saved by hand, not only at the next start.
    recovery_.onKeepingChanged = [this](const RecoveryKeeper::Failure& failure) {
        storagenotices::show(
            toasts_, failure.names.isEmpty()
                         ? storagenotices::recoveryKeptAgain()
                         : storagenotices::recoveryNotKept(failure.names, failure.folder, failure.error));
    };
    // An editor tab the program named ("Editor") takes the name of the new language.
    connect(&LanguageNotifier::shared(), &LanguageNotifier::appLanguageChanged, this, [this] {
        bool renamed = false;
        for (int i = 0; i < workspace_.tabs().count(); ++i) {
            TabState& tab = workspace_.tabs().at(i);
            if (tab.type != TabType::editor || !tab.customName || !isUntitledName(*tab.customName)) continue;
            if (*tab.customName == qs(Loc::editorTabName())) continue;
            tab.customName = qs(Loc::editorTabName());
            renamed = true;
        }
        if (renamed) workspace_.bars().showTabs();
    });
}

bool EditorFiles::isUntitledName(const QString& name) {
    return Loc::isTextInAnyLanguage("editorTabName", name.toStdString());
}

EditorFiles::~EditorFiles() = default;

void EditorFiles::attach(QWidget* content) {
    content_ = content;
    recovery_.attach(content);
}

void EditorFiles::showWarning(const QString& path, const LocText& reason) {
    if (activeOverlay_ && !activeOverlay_->isDismissing()) activeOverlay_->dismissAnimated();
    const QPointer<EditorFiles> self(this);
    EditorAlertOverlay* overlay = EditorAlertOverlay::warning(QFileInfo(path).fileName(), reason, [self] {
        if (self) self->activeOverlay_ = nullptr;
    });
    if (!content_) {
        delete overlay;
        return;
    }
    overlay->setParent(content_);
    overlay->setGeometry(content_->rect());
    chrome::setWidgetAlpha(overlay, 0.0);
    overlay->show();
    overlay->raise();
    chrome::fadeWidget(overlay, 1.0, EditorAlertOverlay::kFadeMs, chrome::linearCurve());
    activeOverlay_ = overlay;
}

void EditorFiles::bindFile(TabState& tab, const QString& path) {
    tab.editorURL = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    tab.keptEditorPath.reset();
    tab.customName = QFileInfo(path).fileName();
    tab.editorDirty = false;
    if (tab.editorView) tab.editorView->setLanguage(syntaxlanguage::detectFromFileName(path));
    // A preview on show was a page of the text this file replaced.
    if (tab.previewActive && tab.editorView) tab.editorView->hidePreview();
    tab.previewActive = false;
}

late::Target EditorFiles::openTab(EditorView* editor) {
    const QPointer<EditorFiles> self(this);
    const QPointer<EditorView> view(editor);
    // The editor's document, while an open tab holds it (a closed tab's editor lives on through
    // its fade, holding nothing).
    return late::Target(editor, editor->recoveryId(), [self, view]() -> std::optional<QString> {
        if (!self || !view || self->workspace_.tabs().indexOfEditorView(view) < 0) return std::nullopt;
        return view->recoveryId();
    });
}

void EditorFiles::newTab() {
    openInNewTab(std::nullopt);
}

void EditorFiles::openIntoActiveTab() {
    TabList& tabs = workspace_.tabs();
    const TabState* active = tabs.active();
    if (!active || active->type != TabType::editor || !active->editorView || !chooseFile) return;
    const QPointer<EditorView> editor = active->editorView;
    const QString start = active->editorURL.isLocalFile()
                              ? QFileInfo(active->editorURL.toLocalFile()).absolutePath()
                              : QDir::homePath();
    const std::optional<QString> chosen = chooseFile(FileChoice::open, start);
    if (!chosen || chosen->isEmpty() || !editor || tabs.indexOfEditorView(editor) < 0) return;
    const QString path = *chosen;
    // A file that may not or cannot be opened is said at once: it would replace nothing, so
    // nothing is asked.
    if (const std::optional<LocText> reason = textfile::refusalReason(path)) {
        showWarning(path, *reason);
        return;
    }
    if (const std::optional<QString> reason = unreadable(path)) {
        showWarning(path, *reason);
        return;
    }
    // The tab's unsaved text goes only once it is saved or the user lets it go; until the answer
    // it stays, and its recovery record with it.
    const QPointer<EditorFiles> self(this);
    ReplaceDoor::pass(*editor, {replacing::Path::openIntoTab, QFileInfo(path).fileName()},
                      [self, editor, path](const ReplaceConsent& consent) {
                          if (self && editor) self->loadIntoTab(consent, editor, path);
                      });
}

void EditorFiles::loadIntoTab(const ReplaceConsent& consent, EditorView* editor, const QString& path) {
    if (workspace_.tabs().indexOfEditorView(editor) < 0) return;
    // The tab takes the file's path only once the whole text is in: a refused, unreadable, failed
    // or cancelled load leaves the tab with its own text, file and name. While the text comes in,
    // the tab is named for the file it shows the start of.
    const QPointer<EditorFiles> self(this);
    const QPointer<EditorView> view(editor);
    const late::Target into = openTab(editor);
    const EditorView* key = editor;
    auto done = [self, into, view, key, path](bool loaded, const LocText& error) {
        if (!self) return;
        const auto before = self->namesBeforeLoad_.find(key);
        std::optional<std::optional<QString>> ownName;
        if (before != self->namesBeforeLoad_.end()) {
            ownName = before->second;
            self->namesBeforeLoad_.erase(before);
        }
        late::land(late::Path::fileLoad, into, [&] {
            TabList& tabs = self->workspace_.tabs();
            TabState* tab = tabs.find(tabs.indexOfEditorView(view));
            if (loaded) {
                bindFile(*tab, path);
                self->workspace_.saveSession();
            } else {
                if (ownName) tab->customName = *ownName;
                if (!error.isEmpty()) self->showWarning(path, error);
            }
            self->workspace_.bars().showTabs();
        });
    };
    LocText error;
    if (!editor->loadFile(consent, path, &error, done)) {
        if (!error.isEmpty()) showWarning(path, error);
        return;
    }
    if (!editor->isLoading()) return done(true, LocText());
    TabState* tab = workspace_.tabs().find(workspace_.tabs().indexOfEditorView(editor));
    if (!tab) return;
    // A load that replaces one still under way keeps the name from before the first.
    namesBeforeLoad_.try_emplace(key, tab->customName);
    tab->customName = QFileInfo(path).fileName();
    workspace_.bars().showTabs();
}

bool EditorFiles::openInNewTab(const std::optional<QString>& path) {
    if (!content_) return false;
    auto* editor = new EditorView(content_);
    editor->hide();
    SettingsApplier::applyEditorTheme(editor);
    const QPointer<EditorFiles> self(this);
    const QPointer<EditorView> view(editor);
    // The tab found again by its editor: the tabs may have moved since.
    const auto tabOf = [self, view]() -> TabState* {
        if (!self || !view) return nullptr;
        TabList& tabs = self->workspace_.tabs();
        return tabs.find(tabs.indexOfEditorView(view));
    };
    // A text that would take the place of this one's unsaved text asks first, through the door
    // that closing the tab asks through.
    editor->askBeforeReplacing = [self, view](const replacing::Request& request, std::function<void()> agreed,
                                              std::function<void()> cancelled) {
        const int index = self && view ? self->workspace_.tabs().indexOfEditorView(view) : -1;
        if (index < 0) return cancelled();
        self->workspace_.endings().askToReplace(index, request.incoming, std::move(agreed),
                                                std::move(cancelled));
    };
    if (path) {
        // A file that fails to come in full closes its new tab again; an only tab stays, empty and
        // bound to no file, so that no save can write an empty or partial text over the file.
        const late::Target into = openTab(editor);
        auto done = [self, into, view, tabOf, file = *path](bool loaded, const LocText& error) {
            if (!self) return;
            late::land(late::Path::fileLoad, into, [&] {
                TabState* tab = tabOf();
                if (loaded) {
                    bindFile(*tab, file);
                } else {
                    if (!error.isEmpty()) self->showWarning(file, error);
                    tab->customName = qs(Loc::editorTabName());
                    view->setLanguage(SyntaxLanguage::none);
                    TabList& tabs = self->workspace_.tabs();
                    if (tabs.count() > 1) {
                        self->workspace_.endings().closeTab(tabs.indexOfEditorView(view));
                        return;
                    }
                }
                self->workspace_.bars().showTabs();
                self->workspace_.saveSession();
            });
        };
        LocText error;
        bool started = false;
        // A new view holds nothing: the door lets the file in at once.
        ReplaceDoor::pass(
            *editor, {replacing::Path::openInNewTab, QFileInfo(*path).fileName()},
            [&](const ReplaceConsent& consent) { started = editor->loadFile(consent, *path, &error, done); });
        if (!started) {
            delete editor;
            showWarning(*path, error);
            return false;
        }
    }
    TabState tab = TabState::editor(editor, tabColorForHue(randomTabHue()));
    tab.customName = qs(Loc::editorTabName());
    if (path) {
        if (editor->isLoading()) {
            tab.customName = QFileInfo(*path).fileName();
            editor->setLanguage(syntaxlanguage::detectFromFileName(*path));
        } else {
            bindFile(tab, *path);
        }
    }
    editor->onDirtyChanged = [self, tabOf](bool dirty) {
        if (!self) return;
        if (TabState* t = tabOf()) {
            t->editorDirty = dirty;
            self->workspace_.bars().showTabs();
        }
        self->recovery_.keeper().noteChange();
    };
    // Every change of the text is kept a moment later; a closed editor's unsaved text was let go
    // on purpose, and its record goes at the next write.
    connect(editor->textView()->document(), &QTextDocument::contentsChanged, &recovery_.keeper(),
            &RecoveryKeeper::noteChange);
    connect(editor, &QObject::destroyed, &recovery_.keeper(), &RecoveryKeeper::noteChange);
    // vim's :w and :wq act on the tab whose editor asked, found again by its editor: a save may wait
    // on a question while the user looks at another tab, and :wq must then close its own tab.
    editor->modes().onSaveRequested = [self, view](std::function<void(bool)> done) {
        const int index = self && view ? self->workspace_.tabs().indexOfEditorView(view) : -1;
        if (index >= 0)
            self->saveTab(index, false, std::move(done));
        else
            done(false);
    };
    // A tab found by its editor, as the tab bar names it; the number is its place from 1.
    editor->tabPlaceOf = [self](const EditorView& view) -> std::optional<EditorView::TabPlace> {
        if (!self) return std::nullopt;
        const TabList& tabs = self->workspace_.tabs();
        const int index = tabs.indexOfEditorView(&view);
        const TabState* tab = tabs.find(index);
        if (!tab) return std::nullopt;
        return EditorView::TabPlace{index + 1,
                                    tabTitle(tab->customName, std::nullopt, QDir::homePath(), false)};
    };
    editor->onNotice = [self](const LocText& badge, const LocText& notice) {
        if (self)
            self->toasts_.showGenericToast(badge, notice, kNoticeColor, ToastService::kDefaultDismissAfter,
                                           kFileToastId);
    };
    // vim's :q, :q!, :wq and :x close the tab whose editor asked without a question: vim asks
    // none, and keys typed after the command must not answer one. The mode asks only for a text
    // with nothing unsaved, or to let the changes go (:q!).
    editor->modes().onCloseRequested = [self, view](bool discard) {
        if (!self || !view) return;
        const int index = self->workspace_.tabs().indexOfEditorView(view);
        if (index < 0 || (!discard && view->hasUnsavedText())) return;
        self->workspace_.endings().closeTabUnasked(index);
    };
    editor->textView()->onNothingPasted = [self](const clipboard::Read& read) {
        if (self) pastenotice::sayNothingPasted(self->toasts_, read);
    };
    editor->textView()->onNulsLeftOut = [self] {
        if (self) pastenotice::sayNulsLeftOut(self->toasts_);
    };
    editor->onOpenFile = [self](const QString& dropped) {
        if (self) self->openInNewTab(dropped);
    };
    workspace_.presentTab(std::move(tab), editor->textView());
    return true;
}

void EditorFiles::saveActive() {
    saveTab(workspace_.tabs().activeTab(), false, {});
}

void EditorFiles::saveActiveAs() {
    saveTab(workspace_.tabs().activeTab(), true, {});
}

void EditorFiles::saveTab(int index, bool askForName, std::function<void(bool saved)> done) {
    const auto finish = [done](bool saved) {
        if (done) done(saved);
    };
    const TabState* tab = workspace_.tabs().find(index);
    if (!tab || tab->type != TabType::editor || !tab->editorView) return finish(false);
    const QPointer<EditorView> editor = tab->editorView;
    const QString current = tab->editorURL.isLocalFile() ? tab->editorURL.toLocalFile() : QString();
    const std::optional<QString> previousName = tab->customName;

    QString path = current;
    if (path.isEmpty() || askForName) {
        const QString suggested =
            !current.isEmpty() ? current : tab->keptEditorPath.value_or(QDir::homePath());
        const std::optional<QString> chosen =
            chooseFile ? chooseFile(FileChoice::saveAs, suggested) : std::nullopt;
        if (!chosen || chosen->isEmpty()) return finish(false);
        path = *chosen;
    }
    if (!editor) return finish(false);

    // The editor may ask first (a file changed on disk, an encoding that cannot spell the text);
    // by its answer the tabs may have changed, so the tab is found again by its editor.
    const QPointer<EditorFiles> self(this);
    editor->save(path, [self, editor, path, current, previousName, finish](EditorView::SaveResult result,
                                                                           const LocText& error) {
        const int now = self && editor ? self->workspace_.tabs().indexOfEditorView(editor) : -1;
        if (now < 0) return finish(false);
        Workspace& workspace = self->workspace_;
        TabState& saved = workspace.tabs().at(now);
        switch (result) {
        case EditorView::SaveResult::failed:
            self->toasts_.showGenericToast(
                Loc::toastSave,
                [name = QFileInfo(path).fileName(), error] {
                    return qs(Loc::textWithDetail(name.toStdString(), error().toStdString()));
                },
                kFileErrorColor, ToastService::kDefaultDismissAfter, kFileToastId);
            return finish(false);
        case EditorView::SaveResult::cancelled:
            return finish(false);
        case EditorView::SaveResult::reloaded:
            saved.editorDirty = editor->isDirty();
            workspace.bars().showTabs();
            return finish(false);
        case EditorView::SaveResult::saved:
            break;
        }
        saved.editorURL = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        saved.keptEditorPath.reset();
        saved.editorDirty = false;
        // A tab that showed its file's (or the untitled) name shows the new file's; a name the user
        // gave it stays.
        const bool automaticName = !previousName || isUntitledName(*previousName) ||
                                   (!current.isEmpty() && *previousName == QFileInfo(current).fileName());
        if (automaticName) saved.customName = QFileInfo(path).fileName();
        // Under a name that has no preview, a preview on show could no longer be switched off.
        if (saved.previewActive &&
            !(workspace.bars().isTabPreviewable && workspace.bars().isTabPreviewable(now))) {
            saved.editorView->hidePreview();
            saved.previewActive = false;
        }
        workspace.bars().showTabs();
        finish(true);
    });
}

void EditorFiles::restoreTab(const session::RestoreTab& entry) {
    if (!openInNewTab(std::nullopt)) return;
    TabState* tab = workspace_.tabs().active();
    if (!tab || !tab->editorView) return;
    const QPointer<EditorView> editor = tab->editorView;
    tab->editorMode = entry.editorMode.value_or(EditorInputMode::normal);
    if (entry.editorPath) {
        const QString path = *entry.editorPath;
        // Until its text is in, the tab only keeps the path for the next start: a file that cannot
        // be read now (an unmounted disk) is not forgotten, and nothing can be saved over it.
        tab->keptEditorPath = path;
        // Named by its file from the start: a tab whose file cannot be read (a FIFO, an unmounted
        // disk) says which file it stands for.
        tab->customName = QFileInfo(path).fileName();
        const QPointer<EditorFiles> self(this);
        const std::optional<QString> userName = entry.customName;
        // A file that is there but cannot come in whole (grown past the limit, binary, unreadable)
        // says so; one that is not there now (an unmounted disk) is only kept, and one the start's
        // notice already names (a FIFO, a device) is not reported a second time.
        auto done = [self, editor, path, userName, told = entry.refusalTold](bool loaded,
                                                                             const LocText& error) {
            if (!self || !editor) return;
            if (!loaded) {
                if (!error.isEmpty() && QFileInfo::exists(path) && !told) self->showWarning(path, error);
                return;
            }
            TabList& tabs = self->workspace_.tabs();
            if (TabState* t = tabs.find(tabs.indexOfEditorView(editor))) {
                bindFile(*t, path);
                if (userName) t->customName = userName;
                self->workspace_.bars().showTabs();
                self->workspace_.saveSession();
            }
        };
        LocText error;
        bool started = false;
        ReplaceDoor::pass(
            *editor, {replacing::Path::sessionRestore, QFileInfo(path).fileName()},
            [&](const ReplaceConsent& consent) { started = editor->loadFile(consent, path, &error, done); });
        if (!started)
            done(false, error);
        else if (!editor->isLoading())
            bindFile(*tab, path);
    }
    if (entry.customName) tab->customName = entry.customName;
    editor->modes().setInputMode(tab->editorMode);
}
