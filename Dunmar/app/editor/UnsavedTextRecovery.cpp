// Unsaved editor text across an end the user did not choose: kept while it is unsaved, written at
// once on SIGTERM, and offered back at the next start.
#include "app/editor/UnsavedTextRecovery.h"
#include "localisation/Loc.h"

#include "app/editor/EditorFiles.h"
#include "app/session/SessionRestore.h"
#include "app/tabs/TabTitle.h"
#include "app/workspace/Workspace.h"
#include "chrome/AlertSheetView.h"
#include "editor/EditorView.h"

#include <QDir>
#include <QFileInfo>
#include <memory>
#include <set>

UnsavedTextRecovery::UnsavedTextRecovery(Workspace& workspace, EditorFiles& files)
    : workspace_(workspace), files_(files) {
    keeper_.tabs = [this] { return tabs(); };
}

QList<RecoveryKeeper::Tab> UnsavedTextRecovery::tabs() const {
    QList<RecoveryKeeper::Tab> out;
    for (const TabState& tab : workspace_.tabs().tabs()) {
        if (tab.type != TabType::editor || !tab.editorView) continue;
        std::optional<QString> path = tab.keptEditorPath;
        if (tab.editorURL.isLocalFile()) path = tab.editorURL.toLocalFile();
        out.append({tab.editorView, path, tabTitle(tab.customName, std::nullopt, QDir::homePath(), false)});
    }
    return out;
}

void UnsavedTextRecovery::keepUnsavedText() {
    keeper_.writeNow();
}

void UnsavedTextRecovery::discardUnsavedText() {
    keeper_.discardOwn();
}

void UnsavedTextRecovery::offerRecoveredText() {
    if (!content_) return;
    std::vector<recovery::Record> records = recovery::readAll(keeper_.folder());
    // Only an earlier run's records are offered; this run's belong to its open tabs.
    std::set<QString> own;
    for (const EditorView* view : workspace_.tabs().editorViews()) own.insert(view->recoveryId());
    std::erase_if(records, [&](const recovery::Record& r) { return own.count(r.id) > 0; });
    if (records.empty()) return;

    // The card holds two short lines: the first names, and how many more.
    constexpr int kNamesShown = 2;
    constexpr qsizetype kNameLength = 24;
    QStringList names;
    for (const recovery::Record& r : records) {
        if (names.size() == kNamesShown) {
            names << QStringLiteral("+%1").arg(records.size() - kNamesShown);
            break;
        }
        QString name = !r.name.isEmpty() ? r.name
                       : r.path          ? QFileInfo(*r.path).fileName()
                                         : QStringLiteral("?");
        if (name.size() > kNameLength) name = name.left(kNameLength - 1) + QChar(0x2026);
        names << name;
    }
    const auto offered = std::make_shared<const std::vector<recovery::Record>>(std::move(records));
    // The answers come later: the keeper going tells that this object went too.
    const QPointer<RecoveryKeeper> alive(&keeper_);
    AlertSheetView::show(content_, Question::recoveredText, Loc::recoveryTitle,
                         [list = names.join(QStringLiteral(", ")).toStdString()] {
                             return Loc::recoveryMessage(list);
                         },
                         {{Loc::unsavedDiscard, false,
                           [this, alive, offered] {
                               if (!alive) return;
                               for (const recovery::Record& r : *offered)
                                   recovery::remove(keeper_.folder(), r.id);
                           }},
                          // Asked again at the next start.
                          {Loc::later, false, [] {}, false, true},
                          {Loc::recoveryOpen, true,
                           [this, alive, offered] {
                               if (alive) restore(*offered);
                           },
                           true}});
}

void UnsavedTextRecovery::restore(const std::vector<recovery::Record>& records) {
    TabList& tabs = workspace_.tabs();
    std::set<const EditorView*> taken;
    for (const recovery::Record& record : records) {
        EditorView* view = nullptr;
        // A tab the saved tabs brought back for the same file, still unchanged, takes its text; an
        // untitled text goes into a saved untitled tab that is still empty.
        for (const TabState& tab : tabs.tabs()) {
            if (tab.type != TabType::editor || !tab.editorView || taken.count(tab.editorView)) continue;
            const QString path = tab.editorURL.isLocalFile() ? tab.editorURL.toLocalFile()
                                                             : tab.keptEditorPath.value_or(QString());
            if (path != record.path.value_or(QString()) || tab.editorView->hasUnsavedText()) continue;
            if (!record.path && !tab.editorView->text().isEmpty()) continue;
            view = tab.editorView;
            break;
        }
        if (!view) {
            if (record.path) {
                // As a saved tab comes back: a file that cannot be read now keeps its path for the save.
                session::RestoreTab entry;
                entry.type = TabType::editor;
                entry.editorPath = record.path;
                files_.restoreTab(entry);
            } else if (files_.openInNewTab(std::nullopt) && !record.name.isEmpty()) {
                tabs.active()->customName = record.name;
            }
            const TabState* tab = tabs.active();
            view = tab && tab->type == TabType::editor ? tab->editorView.data() : nullptr;
            if (!view) continue;
        }
        taken.insert(view);
        view->setRecoveryId(record.id);
        view->putRecoveredText(record.text);
        keeper_.adopt(*view);
    }
    // At once: the records now hold what the tabs hold.
    keeper_.writeNow();
    workspace_.bars().showTabs();
    workspace_.bars().showFooter();
    workspace_.saveSession();
}
