#include "app/session/SessionRestore.h"

#include "app/session/SessionFormat.h"
#include "editor/TextFileCheck.h"
#include "platform/Defaults.h"
#include "platform/DefaultsFormat.h"
#include "platform/NativePath.h"
#include "platform/PlainText.h"
#include "platform/RegularFile.h"
#include "platform/StoredRecords.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

namespace session {

namespace {

std::optional<QString> stringValue(const QVariantMap& entry, const char* key) {
    const QVariant v = entry.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

std::optional<double> doubleValue(const QVariantMap& entry, const char* key) {
    const QVariant v = entry.value(QLatin1String(key));
    if (!Defaults::isNumber(v)) return std::nullopt;
    return v.toDouble();
}

std::optional<bool> boolValue(const QVariantMap& entry, const char* key) {
    const QVariant v = entry.value(QLatin1String(key));
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}

bool isDictionary(const QVariant& v) {
    return v.typeId() == QMetaType::QVariantMap;
}

bool isList(const QVariant& v) {
    return v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList;
}

// A stored folder: the text, or the bytes stored beside it when they read as that text. Bytes
// that no longer match were left behind by a version that knows only the text and changed it:
// the text is the newer.
std::optional<QString> storedFolder(const QVariantMap& entry, const char* textKey, const char* bytesKey) {
    const std::optional<QString> text = stringValue(entry, textKey);
    if (!text) return std::nullopt;
    if (const std::optional<QString> escaped = stringValue(entry, bytesKey))
        if (const std::optional<QString> folder = nativepath::fromEscapedBytes(*escaped))
            if (nativepath::lossyText(*folder) == *text) return folder;
    return text;
}

// A folder whose name was stored without its bytes that are not UTF-8 (by an earlier version, or
// with its bytes dropped): its text holds U+FFFD in their place, and names no folder.
bool lostItsBytes(const QString& folder, const std::function<bool(const QString&)>& isDirectory) {
    return nativepath::isPlainText(folder) && folder.contains(QChar(0xFFFD)) && isDirectory &&
           !isDirectory(folder);
}

RestoreTab terminalTab(const QVariantMap& entry, const std::function<bool(const QString&)>& isDirectory) {
    RestoreTab tab;
    tab.type = TabType::terminal;
    tab.shell = stringValue(entry, "shell").value_or(QStringLiteral("/bin/zsh"));
    const std::optional<QString> storedCwd = storedFolder(entry, "cwd", "cwdBytes");
    if (storedCwd && !storedCwd->isEmpty() && *storedCwd != QLatin1String("/") && isDirectory &&
        isDirectory(*storedCwd))
        tab.cwd = storedCwd;
    if (storedCwd && lostItsBytes(*storedCwd, isDirectory)) tab.lostFolders << *storedCwd;
    tab.storedCwd = storedCwd;
    tab.colorHue = doubleValue(entry, "colorHue");
    tab.tabId = stringValue(entry, "tabId");
    tab.customName = stringValue(entry, "customName");

    const std::optional<QString> position = stringValue(entry, "gitPosition");
    if (position && *position != QLatin1String("none")) {
        RestoreGit git;
        git.position =
            *position == QLatin1String("bottom") ? GitPanelPosition::bottom : GitPanelPosition::right;
        git.ratio = doubleValue(entry, "gitRatio");
        git.ratioV = doubleValue(entry, "gitRatioV");
        git.ratioH = doubleValue(entry, "gitRatioH");
        git.refreshDirectory = storedCwd.value_or(QString());
        tab.git = git;
    }

    if (const std::optional<bool> vertical = boolValue(entry, "splitVertical")) {
        RestoreSplit split;
        split.vertical = *vertical;
        split.shell = stringValue(entry, "splitShell").value_or(tab.shell);
        const std::optional<QString> splitCwd = storedFolder(entry, "splitCwd", "splitCwdBytes");
        if (splitCwd && !tab.lostFolders.contains(*splitCwd) && lostItsBytes(*splitCwd, isDirectory))
            tab.lostFolders << *splitCwd;
        split.cwd = splitCwd ? splitCwd : tab.cwd;
        split.storedCwd = splitCwd ? splitCwd : storedCwd;
        split.tabId = stringValue(entry, "splitTabId");
        const std::optional<double> ratio = doubleValue(entry, "splitRatio");
        if (ratio && *ratio > 0.1 && *ratio < 0.9) split.ratio = ratio;
        tab.split = split;
    }
    return tab;
}

// The kind of an entry this version does not know, as far as it reads; none for a terminal entry
// (no "type", or "terminal") or an editor entry.
std::optional<QString> unknownKind(const QVariantMap& entry) {
    if (!entry.contains(QStringLiteral("type"))) return std::nullopt;
    const QVariant type = entry.value(QStringLiteral("type"));
    if (type.typeId() != QMetaType::QString) return QStringLiteral("?");
    const QString kind = type.toString();
    if (kind == QLatin1String("editor") || kind == QLatin1String("terminal")) return std::nullopt;
    // Named to the user as it reads: a few characters, every control shown.
    constexpr qsizetype kShown = 40;
    return plaintext::visibleEscapes(kind.left(kShown)) +
           (kind.size() > kShown ? QStringLiteral("…") : QString());
}

RestoreTab editorTab(const QVariantMap& entry) {
    RestoreTab tab;
    tab.type = TabType::editor;
    tab.editorPath = stringValue(entry, "editorURL");
    if (tab.editorPath && tab.editorPath->isEmpty()) tab.editorPath.reset();
    if (const std::optional<QString> mode = stringValue(entry, "editorMode")) {
        if (*mode == QLatin1String("nano"))
            tab.editorMode = EditorInputMode::nano;
        else if (*mode == QLatin1String("vim"))
            tab.editorMode = EditorInputMode::vim;
        else
            tab.editorMode = EditorInputMode::normal;
    }
    tab.customName = stringValue(entry, "customName");
    return tab;
}

// What of a stored entry this version does not read, to go back as it was: members it does not
// know or that hold another type, and folder bytes that do not read as bytes (a hand edit cut
// short, or not escaped): the folder comes back by its text, and the bytes stay for whoever wrote
// them.
QList<jsontext::Part> notUnderstoodMembers(QByteArrayView entryText) {
    QList<jsontext::Part> kept = storedrecords::notUnderstood(entryText, entryFields());
    if (const std::optional<std::vector<jsontext::Part>> members = jsontext::members(entryText))
        for (const jsontext::Part& member : *members)
            if ((member.key == QLatin1String("cwdBytes") || member.key == QLatin1String("splitCwdBytes")) &&
                member.value.isString() && !nativepath::fromEscapedBytes(member.value.toString()))
                kept.append(member);
    return kept;
}

} // namespace

std::optional<RestorePlan> planRestore(const QVariant& sessionTabs, const QVariant& sessionActiveTab,
                                       const QVariant& windowFrame, const QVariant& sidebarOrder,
                                       const QVariant& sidebarPanelHeights, const QVariant& webPickerOpen,
                                       const QVariant& sshManagerOpen,
                                       const std::function<bool(const QString&)>& isDirectory) {
    if (!isList(sessionTabs)) return std::nullopt;
    const QVariantList entries = sessionTabs.toList();

    RestorePlan plan;
    // restoredBefore[i]: how many usable entries come before stored position i.
    std::vector<int> restoredBefore;
    restoredBefore.reserve(static_cast<size_t>(entries.size()));
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const QVariant& element = entries[index];
        restoredBefore.push_back(static_cast<int>(plan.tabs.size()));
        if (!isDictionary(element)) {
            ++plan.skippedEntries;
            continue;
        }
        const QVariantMap entry = element.toMap();
        if (const std::optional<QString> unknown = unknownKind(entry)) {
            ++plan.skippedEntries;
            if (!plan.unknownKinds.contains(*unknown)) plan.unknownKinds << *unknown;
            continue;
        }
        const std::optional<QString> type = stringValue(entry, "type");
        if (type && *type == QLatin1String("editor")) {
            RestoreTab tab = editorTab(entry);
            // A FIFO or a device would hang every start at the open: its tab comes back without its
            // text, keeping the path as any file that cannot be read now does, until the user
            // closes it. The user is told which.
            if (tab.editorPath && regularfile::isSpecialFile(*tab.editorPath)) {
                plan.skippedFiles << *tab.editorPath;
                tab.refusalTold = true;
            }
            tab.storedIndex = int(index);
            plan.tabs.push_back(std::move(tab));
        } else {
            plan.tabs.push_back(terminalTab(entry, isDirectory));
            plan.tabs.back().storedIndex = int(index);
            for (const QString& folder : std::as_const(plan.tabs.back().lostFolders))
                plan.lostFolders.push_back({int(plan.tabs.size()), folder});
        }
    }
    if (plan.tabs.empty() && plan.skippedFiles.isEmpty() && plan.unknownKinds.isEmpty()) return std::nullopt;

    const int last = static_cast<int>(plan.tabs.size()) - 1;
    const qint64 stored = Defaults::isNumber(sessionActiveTab) ? sessionActiveTab.toLongLong() : 0;
    if (stored >= 0 && last >= 0) {
        // The stored index counts the entries as they were saved; skipped ones do not count here,
        // and a skipped active entry hands over to the next restored one.
        const int target =
            stored >= entries.size() ? last : std::min(restoredBefore[static_cast<size_t>(stored)], last);
        plan.activeTab = target;
    }

    if (windowFrame.typeId() == QMetaType::QString) {
        const std::optional<QRectF> frame = rectFromString(windowFrame.toString());
        if (frame && frame->width() >= 320 && frame->height() >= 220) plan.windowFrame = frame;
    }
    // What another version wrote there that does not read (an element that is no name, a height
    // that is no number) is passed over here and stays in the store where it stands.
    if (isList(sidebarOrder)) {
        QStringList order;
        for (const QVariant& id : sidebarOrder.toList())
            if (id.typeId() == QMetaType::QString) order << id.toString();
        plan.sidebarOrder = order;
    }
    if (isDictionary(sidebarPanelHeights)) {
        const QVariantMap heights = sidebarPanelHeights.toMap();
        for (auto it = heights.begin(); it != heights.end(); ++it)
            if (Defaults::isNumber(it.value()))
                plan.sidebarPanelHeights.insert(it.key(), it.value().toDouble());
    }
    plan.webPickerOpen = webPickerOpen.typeId() == QMetaType::Bool && webPickerOpen.toBool();
    plan.sshManagerOpen = sshManagerOpen.typeId() == QMetaType::Bool && sshManagerOpen.toBool();
    return plan;
}

std::optional<RestorePlan> planRestore(const QList<jsontext::Part>& entries, const Defaults& defaults,
                                       const std::function<bool(const QString&)>& isDirectory) {
    QVariantList list;
    for (const jsontext::Part& entry : entries) list << defaultsformat::fromJson(entry.value);
    std::optional<RestorePlan> plan = planRestore(
        entries.isEmpty() ? QVariant() : QVariant(list), defaults.object(kSessionActiveTab),
        defaults.object(kWindowFrame), defaults.object(kSidebarOrder), defaults.object(kSidebarPanelHeights),
        defaults.object(kWebPickerOpen), defaults.object(kSSHManagerOpen), isDirectory);
    if (!plan) return plan;
    for (RestoreTab& tab : plan->tabs) {
        if (tab.storedIndex < 0 || tab.storedIndex >= entries.size()) continue;
        for (const jsontext::Part& member : notUnderstoodMembers(entries[tab.storedIndex].text))
            tab.keptMembers.insert(member.key, QVariant::fromValue(jsontext::RawJson{member.text}));
    }
    return plan;
}

bool isExistingDirectory(const QString& path) {
    return nativepath::isDirectory(path);
}

bool frameFitsOnScreens(const QRectF& frame, const QList<QRectF>& visibleFrames) {
    for (const QRectF& visible : visibleFrames) {
        const QRectF overlap = visible.intersected(frame);
        if (overlap.width() >= 100 && overlap.height() >= 44) return true;
    }
    return false;
}

std::optional<QString> readUtf8File(const QString& path) {
    // The editor's own limit: a file that grew past it since the last session is not restored.
    const std::optional<QByteArray> bytes = regularfile::read(path, nullptr, textfile::kOpenLimit);
    if (!bytes) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

EditorRestore restoreEditor(const RestoreTab& tab,
                            const std::function<std::optional<QString>(const QString&)>& readFile) {
    EditorRestore out;
    out.mode = tab.editorMode.value_or(EditorInputMode::normal);
    if (tab.editorPath) {
        if (std::optional<QString> text = readFile ? readFile(*tab.editorPath) : std::nullopt) {
            out.text = std::move(text);
            out.url = QUrl::fromLocalFile(*tab.editorPath);
            out.customName = QFileInfo(*tab.editorPath).fileName();
        } else {
            out.keptPath = tab.editorPath;
        }
    }
    if (tab.customName) out.customName = tab.customName;
    return out;
}

void applyEditorRestore(TabState& tab, const EditorRestore& restored) {
    tab.editorURL = restored.url;
    tab.keptEditorPath = restored.keptPath;
    tab.editorMode = restored.mode;
    if (restored.customName) tab.customName = restored.customName;
}

} // namespace session
