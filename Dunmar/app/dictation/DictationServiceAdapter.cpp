#include "app/dictation/DictationServiceAdapter.h"

#include "app/window/ContentView.h"
#include "app/workspace/Workspace.h"
#include "chrome/AlertSheetView.h"
#include "chrome/HeaderBarView.h"
#include "dictation/DictationHost.h"
#include "dictation/DictationManager.h"
#include "dictation/DictationOverlay.h"
#include "dictation/DictationWindowWatch.h"
#include "dictation/FnKeyMonitor.h"
#include "dictation/PocketSphinxBackend.h"
#include "dictation/PulseMicrophoneSource.h"
#include "dictation/ShortcutMonitor.h"
#include "editor/EditorView.h"
#include "localisation/KeyNames.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/Defaults.h"
#include "platform/EwmhHints.h"
#include "platform/PendingPaste.h"
#include "platform/PushToTalkKeys.h"
#include "settings/SettingsKeys.h"
#include "terminalview/SplitContainer.h"
#include "terminalview/TerminalView.h"

#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTextCursor>
#include <functional>
#include <map>
#include <memory>

namespace {

// The desktop's sound settings, where an input device is chosen: the first tool found.
QStringList soundSettingsCommand() {
    if (!QStandardPaths::findExecutable(QStringLiteral("gnome-control-center")).isEmpty())
        return {QStringLiteral("gnome-control-center"), QStringLiteral("sound")};
    if (!QStandardPaths::findExecutable(QStringLiteral("pavucontrol")).isEmpty())
        return {QStringLiteral("pavucontrol"), QStringLiteral("--tab=4")};
    return {};
}

// The open tabs as the manager sees them.
class DictationHostAdapter final : public DictationHost {
public:
    DictationHostAdapter(Defaults& defaults, Workspace& workspace, QWidget* window)
        : defaults_(defaults), workspace_(workspace), window_(window) {}

    std::optional<ActiveTab> activeTab() const override {
        const TabList& tabs = workspace_.tabs();
        const int i = tabs.activeTab();
        const TabState* tab = tabs.find(i);
        if (!tab) return std::nullopt;
        ActiveTab out;
        out.index = i;
        out.isEditor = tab->type == TabType::editor;
        out.hasEditorView = tab->editorView != nullptr;
        if (out.isEditor && tab->editorView) {
            out.targetId = tab->editorView->documentId();
            remember(*out.targetId, tab->editorView);
        }
        if (!out.isEditor && tab->splitContainer) {
            // The pane drawn active, which has the keys and which the close command closes.
            if (TerminalView* pane = tabs.activePane()) {
                out.targetId = pane->process().tabId();
                out.shell = qint64(pane->process().shellRun());
                if (const std::optional<ProgramInFront> front = pane->process().programInFront())
                    out.program = front->key();
                remember(*out.targetId, tab->splitContainer);
            }
        }
        return out;
    }

    // On the screen: not hidden, not minimised, and not left on another workspace or under a shown
    // desktop.
    bool isShown() const override {
        return window_ && window_->isVisible() && !window_->isMinimized() &&
               ewmh::isShownOnScreen(window_->winId());
    }

    std::optional<TargetGone> whatWent(const DictationTarget& target) const override {
        switch (target.kind) {
        case DictationTarget::Kind::terminal:
            return paneWent(target);
        case DictationTarget::Kind::editor:
            return documentWent(target);
        case DictationTarget::Kind::none:
            break;
        }
        return TargetGone::tab;
    }

    std::optional<TargetGone> deliver(const DictationTarget& target, const QString& text) override {
        // Asked again right before the text goes: the same shell with the same program in front, the
        // same document.
        if (const std::optional<TargetGone> went = whatWent(target)) return went;
        if (TerminalView* pane = paneWithId(target.id)) {
            if (!waitBehindPaste(pane, target, text)) pane->pasteText(text);
            return std::nullopt;
        }
        EditorView* editor = editorWithDocument(target.id);
        if (!editor) return TargetGone::tab;
        // A file still coming in takes no typing: the text is read-only until it is all there, and
        // words put into it would land amid the file's own.
        if (editor->isLoading()) return TargetGone::loading;
        // At the selection, replacing it, as typing would.
        EditorTextView* textView = editor->textView();
        if (waitBehindPaste(textView, target, text)) return std::nullopt;
        QTextCursor cursor = textView->textCursor();
        cursor.insertText(text);
        textView->setTextCursor(cursor);
        return std::nullopt;
    }

    // Our own sheets over the window, not the desktop's message boxes: they take the theme and stay
    // inside the window like every other question.
    void showPermissionAlert() override {
        QWidget* host = sheetHost();
        if (!host) return;
        const QStringList settings = soundSettingsCommand();
        QList<AlertSheetView::Answer> answers;
        AlertSheetView::Answer cancel{Loc::cancel};
        cancel.isCancel = true;
        if (!settings.isEmpty()) {
            AlertSheetView::Answer open{Loc::openSystemSettingsBtn, true, [settings] {
                                            QProcess::startDetached(settings.front(), settings.mid(1));
                                        }};
            open.isDefault = true;
            answers << cancel << open;
        } else {
            cancel.isDefault = true;
            answers << cancel;
        }
        AlertSheetView::show(host, Question::dictationPermission, Loc::dictPermTitle, Loc::dictPermMsg,
                             answers);
    }

    void showPushToTalkTip() override {
        QWidget* host = sheetHost();
        if (!host) return;
        // The session goes on recording while the tip is up: the text goes to the pane it was aimed
        // at, whatever has the keyboard, and the push-to-talk key is read from the desktop. The tip
        // holds the keyboard as every sheet does, so its one answer is both Return's and Escape's.
        const long long key = defaults_.integer(settings::kDictationPushToTalkKey);
        AlertSheetView::Answer ok{Loc::ok, true};
        ok.isDefault = true;
        ok.isCancel = true;
        AlertSheetView::show(
            host, Question::dictationTip, Loc::dictTipTitle,
            [key] { return Loc::dictTipMsg(pushToTalkKeyName(key).toStdString()); }, {ok},
            AlertSheetView::Icon::none);
    }

    // Words that were held behind a paste and could not go in at their turn: what went, for the
    // manager's owner to show them.
    std::function<void(const QString& text, TargetGone why)> onUndelivered;

private:
    // Words said while a paste into the same place is still coming wait behind it, as the keys typed
    // then do: said after the paste, they follow it. At their turn the place is asked again.
    bool waitBehindPaste(QWidget* place, const DictationTarget& target, const QString& text) {
        clipboard::PendingPaste* paste = clipboard::PendingPaste::of(place);
        if (!paste) return false;
        paste->after([alive = std::weak_ptr<bool>(alive_), this, target, text](bool inTurn) {
            if (alive.expired()) return;
            std::optional<TargetGone> why = whatWent(target);
            if (!why && !inTurn) why = TargetGone::document;
            if (!why) why = deliver(target, text);
            if (why && onUndelivered) onUndelivered(text, *why);
        });
        return true;
    }

    // What went of a pane's target: its pane (with its tab or without), the shell it began with, or
    // the program that had its terminal.
    std::optional<TargetGone> paneWent(const DictationTarget& target) const {
        TerminalView* pane = paneWithId(target.id);
        if (!pane) return tabStands(target.id) ? TargetGone::pane : TargetGone::tab;
        const PaneProcess& process = pane->process();
        if (target.shell <= 0 || !process.isRunning() || qint64(process.shellRun()) != target.shell)
            return TargetGone::shell;
        // Who is in front cannot be told: the words are not typed on a guess.
        const std::optional<ProgramInFront> front = process.programInFront();
        if (target.program.isEmpty() || !front || front->key() != target.program) return TargetGone::program;
        return std::nullopt;
    }

    // What went of an editor's target: the document in a tab that stays, or the tab.
    std::optional<TargetGone> documentWent(const DictationTarget& target) const {
        if (editorWithDocument(target.id)) return std::nullopt;
        return tabStands(target.id) ? TargetGone::document : TargetGone::tab;
    }

    // The pane of an open tab with `tabId`, wherever its tab stands now.
    TerminalView* paneWithId(const QString& tabId) const {
        for (TerminalView* view : workspace_.tabs().allTerminalViews())
            if (view && view->process().tabId() == tabId) return view;
        return nullptr;
    }

    // The editor of an open tab that shows `document`.
    EditorView* editorWithDocument(const QString& document) const {
        for (EditorView* view : workspace_.tabs().editorViews())
            if (view && view->textView() && view->documentId() == document) return view;
        return nullptr;
    }

    // The page of the tab that held a target when its session began (the pane container of a
    // terminal tab, or the editor view of an editor tab), so that what went can be told: the tab,
    // or only a part of it. Forgotten once the page is gone.
    void remember(const QString& target, QWidget* page) const {
        std::erase_if(pages_, [](const auto& entry) { return !entry.second; });
        pages_[target] = page;
    }
    bool tabStands(const QString& target) const {
        const auto it = pages_.find(target);
        if (it == pages_.end() || !it->second) return false;
        const TabList& tabs = workspace_.tabs();
        for (int i = 0; i < tabs.count(); ++i)
            if (tabs.at(i).page() == it->second) return true;
        return false;
    }

    // The window's content, where the sheets are shown.
    QWidget* sheetHost() const {
        if (!window_) return nullptr;
        if (auto* content = window_->findChild<ContentView*>()) return content;
        return window_;
    }

    Defaults& defaults_;
    Workspace& workspace_;
    QPointer<QWidget> window_;
    mutable std::map<QString, QPointer<QWidget>> pages_;
    // Words waiting behind a paste find the adapter gone by this.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class DictationServiceAdapter final : public DictationService {
public:
    DictationServiceAdapter(Defaults& defaults, Workspace& workspace, HeaderBarView* header, QWidget* window,
                            DictationParts parts)
        : host_(defaults, workspace, window), window_(window), header_(header), overlay_(defaults) {
        std::unique_ptr<SpeechBackend> backend =
            parts.backend ? std::move(parts.backend) : std::make_unique<PocketSphinxBackend>();
        std::unique_ptr<AudioSource> audio =
            parts.audio ? std::move(parts.audio) : std::make_unique<PulseMicrophoneSource>();
        std::unique_ptr<DictationClock> clock =
            parts.clock ? std::move(parts.clock) : std::make_unique<QtDictationClock>();
        manager_ = std::make_unique<DictationManager>(defaults, std::move(backend), std::move(audio), &host_,
                                                      std::move(clock));
        manager_->onStateChange = [this](const DictationState& state) { stateChanged(state); };
        manager_->onTranscriptionUpdate = [this](const QString& text) { overlay_.show(text, window_); };
        manager_->onUndelivered = [this](const QString& text, TargetGone why) {
            overlay_.showUndelivered(text, why, window_);
        };
        host_.onUndelivered = manager_->onUndelivered;
        // The push-to-talk key held during a paste types nothing: it gives no waiting paste up.
        clipboard::PendingPaste::setPushToTalkKey([&defaults](std::uint32_t keysym) {
            return pushtotalk::key(defaults.integer(settings::kDictationPushToTalkKey)).matches(keysym);
        });
        DictationControl::install(manager_.get());
        fnKeyMonitor_ = std::make_unique<FnKeyMonitor>(*manager_, defaults);
        fnKeyMonitor_->setWindow(window);
        // Built like the push-to-talk key, but nothing starts it.
        shortcutMonitor_ = std::make_unique<ShortcutMonitor>(*manager_);
        windowWatch_ = std::make_unique<DictationWindowWatch>(*manager_, window);
    }

    ~DictationServiceAdapter() override {
        clipboard::PendingPaste::setPushToTalkKey(nullptr);
        host_.onUndelivered = nullptr;
        if (DictationControl::shared() == manager_.get()) DictationControl::install(nullptr);
        windowWatch_.reset();
        fnKeyMonitor_.reset();
        shortcutMonitor_.reset();
        manager_->onStateChange = nullptr;
        manager_->onTranscriptionUpdate = nullptr;
        manager_->onUndelivered = nullptr;
        manager_.reset();
    }

    void cancel() override { manager_->endRecording(RecordingEnd::quit); }
    // Without raw input (not X11) only the button works.
    void watchPushToTalkKey(GlobalInput& input) override { fnKeyMonitor_->start(input); }
    DictationManager* manager() override { return manager_.get(); }

private:
    void stateChanged(const DictationState& state) {
        using Kind = DictationState::Kind;
        if (header_) header_->updateMicButton(state);
        switch (state.kind) {
        case Kind::listening:
        case Kind::transcribing:
            overlay_.show(QString(), window_);
            break;
        case Kind::requesting:
        case Kind::starting:
            break;
        case Kind::stopping:
            overlay_.recordingEnded();
            break;
        case Kind::idle:
            // Words whose tab went stay on show, to be copied.
            overlay_.hide();
            break;
        case Kind::error:
            // Said where the user was looking, until the state returns to idle.
            overlay_.showNotice(state.message, window_);
            break;
        }
    }

    DictationHostAdapter host_;
    QPointer<QWidget> window_;
    QPointer<HeaderBarView> header_;
    DictationOverlay overlay_;
    std::unique_ptr<DictationManager> manager_;
    std::unique_ptr<FnKeyMonitor> fnKeyMonitor_;
    std::unique_ptr<ShortcutMonitor> shortcutMonitor_;
    std::unique_ptr<DictationWindowWatch> windowWatch_;
};

} // namespace

std::unique_ptr<DictationService> makeDictationService(Defaults& defaults, Workspace& workspace,
                                                       HeaderBarView* header, QWidget* window,
                                                       DictationParts parts) {
    return std::make_unique<DictationServiceAdapter>(defaults, workspace, header, window, std::move(parts));
}
