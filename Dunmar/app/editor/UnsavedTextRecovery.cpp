// Unsaved editor text across an end the user did not choose: kept while it is unsaved, written at
// once when the program is ended unasked, and offered back at the next start.
#include "app/editor/UnsavedTextRecovery.h"

#include "app/editor/EditorFiles.h"
#include "app/process/SingleInstanceLock.h"
#include "app/session/SessionRestore.h"
#include "app/tabs/TabTitle.h"
#include "app/workspace/Workspace.h"
#include "chrome/AlertSheetView.h"
#include "editor/EditorView.h"
#include "editor/RecoveryLostNote.h"
#include "editor/ReplaceDoor.h"
#include "editor/TextFileCheck.h"
#include "localisation/Loc.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cstdio>
#include <memory>
#include <set>

namespace {

// A text's name, whole: the sheet grows (and scrolls) for it. It is cut only past the length no
// file name reaches, as the records are files that another program may have written.
QString shownName(QString name) {
    constexpr qsizetype kNameLength = 255;
    if (name.size() > kNameLength) name = name.left(kNameLength - 1) + QChar(0x2026);
    return name;
}

// Whether the record's file holds the record's text now: the program ended right after a save (a
// kill between the write and the record's removal), and nothing in the record is unsaved. A file
// that cannot be read, or is larger than the editor opens, holds nothing known.
bool fileHoldsText(const recovery::Record& record) {
    if (!record.path) return false;
    const qint64 characters = record.text.size();
    const qint64 size = QFileInfo(*record.path).size();
    // A text of n characters is n bytes in ISO Latin-1, at most 3n in UTF-8 and 4n with CRLF line
    // ends and a byte-order mark: any other size cannot be it, and is not read.
    if (size < characters || size > 4 * characters + 4) return false;
    const std::optional<QByteArray> bytes = regularfile::read(*record.path, nullptr, textfile::kOpenLimit);
    return bytes && textfile::decode(*bytes).text == record.text;
}

QString nameList(const QStringList& all) {
    QStringList names;
    for (const QString& name : all) names << shownName(name);
    return names.join(QStringLiteral(", "));
}

} // namespace

UnsavedTextRecovery::UnsavedTextRecovery(Workspace& workspace, EditorFiles& files)
    : workspace_(workspace), files_(files) {
    keeper_.tabs = [this] { return tabs(); };
    keeper_.onWritten = [this](const RecoveryKeeper::Failure& failure) {
        if (failure == notKept_) return;
        notKept_ = failure;
        if (onKeepingChanged) onKeepingChanged(failure);
    };
    // Beside the lock: the runtime folder (memory, not the home's disk) where there is one.
    setFallbackFolder(
        QDir(QString::fromStdString(instancelock::defaultLockFolder())).filePath(QStringLiteral("recovery")));
}

void UnsavedTextRecovery::setFallbackFolder(const QString& folder) {
    keeper_.setFallbackFolder(folder);
}

QString UnsavedTextRecovery::noteFolder() const {
    // Beside the fallback folder rather than in it: a small note may fit where the text did not.
    return QFileInfo(keeper_.fallbackFolder()).path();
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
    const RecoveryKeeper::Failure failure = keeper_.writeNow();
    if (failure.names.isEmpty()) return;
    // Said twice: on the standard error, which the desktop's journal keeps, and in a note outside
    // the folder that failed, for the next start to show.
    std::fprintf(stderr, "Dunmar: the unsaved text of %s could not be kept in %s: %s\n",
                 qUtf8Printable(failure.names.join(QStringLiteral(", "))), qUtf8Printable(failure.folder),
                 qUtf8Printable(failure.error));
    if (!recovery::writeLostNote(noteFolder(), {failure.names, failure.error, failure.folder}))
        std::fprintf(stderr, "Dunmar: no note of it could be left in %s either\n",
                     qUtf8Printable(noteFolder()));
}

void UnsavedTextRecovery::discardUnsavedText() {
    keeper_.discardOwn();
}

void UnsavedTextRecovery::finish() {
    keeper_.finish();
}

void UnsavedTextRecovery::offerRecoveredText() {
    if (!content_) return;
    const std::optional<recovery::LostNote> lost = recovery::readLostNote(noteFolder());
    if (!lost) {
        offerRecords();
        return;
    }
    // Said once: the note goes as it is shown.
    recovery::removeLostNote(noteFolder());
    const QPointer<RecoveryKeeper> alive(&keeper_);
    // The note is a file like any other: what it says is shown as plain text, and only so much (a
    // system's reason is far shorter).
    constexpr qsizetype kErrorLength = 1000;
    const QString error =
        lost->error.size() > kErrorLength ? lost->error.left(kErrorLength - 1) + QChar(0x2026) : lost->error;
    const QString detail = nameList(lost->names) + QStringLiteral(" (") + error + QStringLiteral(")");
    // Offered at start, while the user may already be typing into the window that comes up.
    if (AlertSheetView* sheet =
            AlertSheetView::show(content_, Question::recoveryLost, Loc::recoveryLostTitle,
                                 [detail = detail.toStdString()] { return Loc::recoveryLost(detail); },
                                 {{Loc::ok, true,
                                   [this, alive] {
                                       if (alive) offerRecords();
                                   },
                                   true, true}}))
        sheet->comesUnasked();
}

void UnsavedTextRecovery::offerRecords() {
    if (!content_) return;
    // Only an earlier run's records are offered; this run's belong to its open tabs.
    std::set<QString> own;
    for (const EditorView* view : workspace_.tabs().editorViews()) own.insert(view->recoveryId());
    std::vector<Offered> offered;
    std::set<QString> ids;
    for (const bool inFallback : {false, true}) {
        const QString folder = inFallback ? keeper_.fallbackFolder() : keeper_.folder();
        if (folder.isEmpty()) continue;
        QStringList unreadable;
        std::vector<recovery::Record> records = recovery::readAll(folder, &unreadable);
        if (!unreadable.isEmpty() && onUnreadableRecords) onUnreadableRecords(folder);
        for (recovery::Record& record : records) {
            // The same text in both folders (the state folder took it again later): offered once.
            if (own.count(record.id) || !ids.insert(record.id).second) continue;
            // Saved after all: nothing to ask about, and the record goes (an older copy of it in
            // the other folder with it).
            if (fileHoldsText(record)) {
                recovery::remove(keeper_.folder(), record.id);
                if (!keeper_.fallbackFolder().isEmpty())
                    recovery::remove(keeper_.fallbackFolder(), record.id);
                continue;
            }
            offered.push_back({std::move(record), inFallback});
        }
    }
    if (offered.empty()) return;

    // Each text says when its copy was made: one the disk could not take later is older than the
    // text was when the program ended, and the user weighs it by that.
    const QLocale locale(QString::fromStdString(Loc::lang()));
    QStringList names;
    for (const Offered& o : offered) {
        const recovery::Record& r = o.record;
        const QString name = shownName(!r.name.isEmpty() ? r.name
                                       : r.path          ? QFileInfo(*r.path).fileName()
                                                         : QStringLiteral("?"));
        names << (r.madeAt.isValid()
                      ? QString::fromStdString(Loc::recoveryMadeAt(
                            name.toStdString(), locale
                                                    .toString(r.madeAt.toLocalTime(),
                                                              QString::fromStdString(Loc::usageDateFormat()))
                                                    .toStdString()))
                      : name);
    }
    const auto shared = std::make_shared<const std::vector<Offered>>(std::move(offered));
    // The answers come later: the keeper going tells that this object went too.
    const QPointer<RecoveryKeeper> alive(&keeper_);
    // Offered at start, while the user may already be typing into the window that comes up.
    if (AlertSheetView* sheet = AlertSheetView::show(
            content_, Question::recoveredText, Loc::recoveryTitle,
            [list = nameList(names).toStdString()] { return Loc::recoveryMessage(list); },
            {{Loc::unsavedDiscard, false,
              [this, alive, shared] {
                  if (!alive) return;
                  for (const Offered& o : *shared) removeOffered(o);
              }},
             // Asked again at the next start.
             {Loc::later, false, [] {}, false, true},
             {Loc::recoveryOpen, true,
              [this, alive, shared] {
                  if (alive) restore(*shared);
              },
              true}}))
        sheet->comesUnasked();
}

void UnsavedTextRecovery::removeOffered(const Offered& offered) {
    recovery::remove(offered.inFallback ? keeper_.fallbackFolder() : keeper_.folder(), offered.record.id);
}

void UnsavedTextRecovery::restore(const std::vector<Offered>& offered) {
    TabList& tabs = workspace_.tabs();
    std::set<const EditorView*> taken;
    for (const Offered& entry : offered) {
        const recovery::Record& record = entry.record;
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
                session::RestoreTab restored;
                restored.type = TabType::editor;
                restored.editorPath = record.path;
                files_.restoreTab(restored);
            } else if (files_.openInNewTab(std::nullopt) && !record.name.isEmpty()) {
                tabs.active()->customName = record.name;
            }
            const TabState* tab = tabs.active();
            view = tab && tab->type == TabType::editor ? tab->editorView.data() : nullptr;
            if (!view) continue;
        }
        taken.insert(view);
        // Into a tab that holds nothing unsaved (found or made above): the door lets it in at once,
        // and asks should that ever not be so.
        const QPointer<EditorView> into(view);
        ReplaceDoor::pass(*view, {replacing::Path::recoveredText, record.name},
                          [this, alive = QPointer<RecoveryKeeper>(&keeper_), into, record,
                           inFallback = entry.inFallback](const ReplaceConsent& consent) {
                              if (!alive || !into) return;
                              into->setRecoveryId(record.id);
                              into->putRecoveredText(consent, record.text, record.path, record.disk);
                              keeper_.adopt(*into, inFallback, record.keptMembers);
                          });
    }
    // At once: the records now hold what the tabs hold.
    keeper_.writeNow();
    workspace_.bars().showTabs();
    workspace_.bars().showFooter();
    workspace_.saveSession();
}
