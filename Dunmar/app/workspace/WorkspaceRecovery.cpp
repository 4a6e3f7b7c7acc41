// Unsaved editor text across an end the user did not choose: kept while it is unsaved, written at
// once on SIGTERM, and offered back at the next start.
#include "app/tabs/TabTitle.h"
#include "app/window/ContentView.h"
#include "app/workspace/Workspace.h"
#include "chrome/AlertSheetView.h"
#include "editor/EditorView.h"
#include "localisation/Loc.h"

#include <QDir>
#include <QFileInfo>
#include <memory>
#include <set>

QList<RecoveryKeeper::Tab> Workspace::recoveryTabs() const {
    QList<RecoveryKeeper::Tab> out;
    for (const TabState& tab : tabs_.tabs()) {
        if (tab.type != TabType::editor || !tab.editorView) continue;
        std::optional<QString> path = tab.keptEditorPath;
        if (tab.editorURL.isLocalFile()) path = tab.editorURL.toLocalFile();
        out.append({tab.editorView, path, tabTitle(tab.customName, std::nullopt, QDir::homePath(), false)});
    }
    return out;
}

void Workspace::keepUnsavedText() {
    recovery_->writeNow();
}

void Workspace::discardUnsavedText() {
    recovery_->discardOwn();
}

void Workspace::offerRecoveredText() {
    if (!contentView_) return;
    std::vector<recovery::Record> records = recovery::readAll(recovery_->folder());
    // Only an earlier run's records are offered; this run's belong to its open tabs.
    std::set<QString> own;
    for (const EditorView* view : editorViews()) own.insert(view->recoveryId());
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
    const QPointer<Workspace> self(this);
    AlertSheetView::show(
        contentView_, Loc::recoveryTitle,
        [list = names.join(QStringLiteral(", ")).toStdString()] { return Loc::recoveryMessage(list); },
        {{Loc::unsavedDiscard, false,
          [self, offered] {
              if (!self) return;
              for (const recovery::Record& r : *offered) recovery::remove(self->recovery_->folder(), r.id);
          }},
         // Asked again at the next start.
         {Loc::later, false, [] {}, false, true},
         {Loc::recoveryOpen, true,
          [self, offered] {
              if (self) self->restoreRecoveredText(*offered);
          },
          true}});
}

void Workspace::restoreRecoveredText(const std::vector<recovery::Record>& records) {
    std::set<const EditorView*> taken;
    for (const recovery::Record& record : records) {
        EditorView* view = nullptr;
        // A tab the saved tabs brought back for the same file, still unchanged, takes its text; an
        // untitled text goes into a saved untitled tab that is still empty.
        for (const TabState& tab : tabs_.tabs()) {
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
                restoreEditorTab(entry);
            } else if (createEditorTabInternal(std::nullopt) && !record.name.isEmpty()) {
                tabs_.active()->customName = record.name;
            }
            const TabState* tab = tabs_.active();
            view = tab && tab->type == TabType::editor ? tab->editorView.data() : nullptr;
            if (!view) continue;
        }
        taken.insert(view);
        view->setRecoveryId(record.id);
        view->putRecoveredText(record.text);
        recovery_->adopt(*view);
    }
    // At once: the records now hold what the tabs hold.
    recovery_->writeNow();
    updateHeaderTabs();
    updateFooter();
    saveSession();
}
