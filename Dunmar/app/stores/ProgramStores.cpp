/*
 * Holds the one static table of stores and answers questions about it: where each store's file or
 * folder lies under the configuration or state folder, whether a path belongs to a store, and
 * which folders may hold pending files. At start, applyRecordRules gives the Defaults each
 * settings list's record rule, and setAsideUnreadableLists reads each such list once so a value of
 * the wrong shape is set aside then. clearPendingLeftovers sweeps the stores' folders. Every
 * function walks all() in table order, so a store added to the table is covered by each of them.
 */
#include "app/stores/ProgramStores.h"

#include "aiusage/AIUsageManager.h"
#include "app/session/SessionFormat.h"
#include "editor/RecoveryStore.h"
#include "palette/CommandUsage.h"
#include "platform/Defaults.h"
#include "platform/PendingFile.h"
#include "platform/StoredRecords.h"
#include "settings/Autostart.h"
#include "ssh/SSHProfileStore.h"
#include "webpicker/PickListModel.h"
#include "webpicker/UrlHistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace programstores {

namespace {
using storemerge::RecordRule;
using Shape = storemerge::RecordRule::Shape;
// Every settingsFile and settingsValue entry names this same file, so storeFolders meets its
// folder many times and isListed can match it through the first of them.
const QString kSettingsFile = QStringLiteral("dunmar/defaults.json");

// The folders the stores' files are written into.
QSet<QString> storeFolders(const QString& configHome, const QString& stateFolder) {
    // A set, because stores share folders: all the settings values, for example, lie in
    // configHome/dunmar, which is inserted once.
    QSet<QString> folders;
    for (const Store& store : all()) {
        const QString path = QDir::cleanPath(pathOf(store, configHome, stateFolder));
        folders.insert(QFileInfo(path).absolutePath());
        // A folder-form store adds its own folder as well as the parent, since its files and any
        // pending file lie directly in it; "recovery" adds both stateFolder and
        // stateFolder/recovery.
        if (store.form == Form::recordFolder || store.form == Form::othersFiles) folders.insert(path);
    }
    return folders;
}
} // namespace

const QList<Store>& all() {
    // A function-local static, built on the first call and shared by every later caller; an entry
    // with no key or rule keeps the Store defaults (an empty key and no rule).
    static const QList<Store> stores{
        {QStringLiteral("settings"), Folder::config, kSettingsFile, Form::settingsFile},
        {QStringLiteral("SSH profiles"), Folder::config, kSettingsFile, Form::settingsValue,
         sshprofiles::kSSHProfilesKey, RecordRule{Shape::arrayInText, QStringLiteral("id")}},
        {QStringLiteral("picks"), Folder::config, kSettingsFile, Form::settingsValue, kPicksKey,
         RecordRule{Shape::arrayInText, QStringLiteral("id")}},
        {QStringLiteral("address history"), Folder::config, kSettingsFile, Form::settingsValue,
         urlhistory::kHistoryKey, RecordRule{Shape::array}},
        {QStringLiteral("saved tabs"), Folder::config, kSettingsFile, Form::settingsValue,
         session::kSessionTabs, RecordRule{Shape::array, QStringLiteral("tabId")}},
        {QStringLiteral("command counts"), Folder::config, kSettingsFile, Form::settingsValue,
         commandusage::kStoreKey, RecordRule{Shape::object}},
        // The last answer, one record: the newer one written stands.
        {QStringLiteral("usage cache"), Folder::config, kSettingsFile, Form::settingsValue,
         AIUsageManager::kCacheKey},
        {QStringLiteral("side panels' order"), Folder::config, kSettingsFile, Form::settingsValue,
         session::kSidebarOrder, RecordRule{Shape::array}},
        {QStringLiteral("side panels' heights"), Folder::config, kSettingsFile, Form::settingsValue,
         session::kSidebarPanelHeights, RecordRule{Shape::object}},
        // Qt's own remembered state (file dialogs), kept beside the settings rather than in a
        // folder of Qt's naming.
        {QStringLiteral("Qt's settings"), Folder::config, QStringLiteral("dunmar/QtProject.conf"),
         Form::othersFiles},
        {QStringLiteral("launch at login"), Folder::config,
         QStringLiteral("autostart/") + QLatin1String(autostart::kEntryName), Form::ownLines},
        {QStringLiteral("unsaved text"), Folder::state, QStringLiteral("recovery"), Form::recordFolder},
        {QStringLiteral("crash log"), Folder::state, QStringLiteral("crash.log"), Form::writtenWhole},
        {QStringLiteral("usage log"), Folder::state, QStringLiteral("aiusage.log"), Form::log},
        {QStringLiteral("shell histories"), Folder::state, QStringLiteral("history"), Form::othersFiles},
    };
    return stores;
}

void setAsideUnreadableLists(Defaults& defaults) {
    for (const Store& store : all()) {
        // Only settings values with a record rule are lists here: "usage cache" has no rule and is
        // skipped, as is every file-form store.
        if (store.form != Form::settingsValue || !store.records) continue;
        // Maps the merge rule's shape onto storedrecords' own enum; object leaves the switch and
        // reaches the final return, which also answers any value outside the enum.
        const auto shape = [&] {
            switch (store.records->shape) {
            case Shape::array:
                return storedrecords::Shape::array;
            case Shape::arrayInText:
                return storedrecords::Shape::arrayInText;
            case Shape::object:
                break;
            }
            return storedrecords::Shape::object;
        }();
        // The same reading every reader of a list makes: a value of another shape is set aside.
        storedrecords::parts(defaults, store.key, shape);
    }
}

void applyRecordRules(Defaults& defaults) {
    // The same filter as setAsideUnreadableLists: one setRecordRule per list store, under its
    // settings key.
    for (const Store& store : all())
        if (store.form == Form::settingsValue && store.records)
            defaults.setRecordRule(store.key, *store.records);
}

QString pathOf(const Store& store, const QString& configHome, const QString& stateFolder) {
    // store.path is relative to its folder: a configHome of "/home/u/.config" and
    // "dunmar/defaults.json" give "/home/u/.config/dunmar/defaults.json".
    return QDir(store.folder == Folder::config ? configHome : stateFolder).filePath(store.path);
}

bool isListed(const QString& path, const QString& configHome, const QString& stateFolder) {
    // Both sides go through cleanPath, so a path spelled with "//" or ".." compares equal to the
    // table's.
    const QString clean = QDir::cleanPath(path);
    for (const Store& store : all()) {
        const QString own = QDir::cleanPath(pathOf(store, configHome, stateFolder));
        // The file itself, and beside it its temporaries and copies moved aside ("defaults.json.broken-…").
        if (clean == own || clean.startsWith(own + QLatin1Char('.'))) return true;
        // Paths under a store count only for folder forms. For example, "recovery/a.txt" matches
        // the recovery store, but nothing under a file store's name matches it.
        const bool folder = store.form == Form::recordFolder || store.form == Form::othersFiles;
        if (folder && clean.startsWith(own + QLatin1Char('/'))) return true;
    }
    // What a save cut short left in a store's folder, until the next save there or the next start.
    const QFileInfo info(clean);
    // The name is encoded to bytes for pendingfile. The file's own folder must be exactly one of
    // storeFolders, so a pending name in any other folder is not listed.
    return pendingfile::isPendingName(QFile::encodeName(info.fileName()).constData()) &&
           storeFolders(configHome, stateFolder).contains(info.absolutePath());
}

void clearPendingLeftovers(const QString& configHome, const QString& stateFolder) {
    // Each folder of storeFolders is swept once, including parents such as configHome/dunmar and
    // the state folder itself.
    for (const QString& folder : storeFolders(configHome, stateFolder))
        pendingfile::sweep(QFile::encodeName(folder).constData());
}

} // namespace programstores
