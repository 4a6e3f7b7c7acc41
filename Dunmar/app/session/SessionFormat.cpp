/*
 * Turns the live tabs into saved entries and writes them to the defaults store. savedTabs reads
 * each tab into a SavedTab, and encodeTab turns one into a dictionary, adding the kept unknown
 * members. encodeTabs appends the raw kept elements after the entries, and writeSession writes
 * that list with the other session keys. entryFields and isKnownEntry state what a reader
 * understands, and the rectangle functions carry the window frame as text.
 */
#include "app/session/SessionFormat.h"

#include "app/session/SidebarLayoutStore.h"
#include "app/tabs/TabList.h"
#include "platform/Defaults.h"
#include "platform/NativePath.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace session {

std::vector<SavedTab>
savedTabs(const TabList& tabs,
          const std::function<std::optional<TerminalSnapshot>(const TabState&)>& terminalOf) {
    std::vector<SavedTab> out;
    for (const TabState& tab : tabs.tabs()) {
        SavedTab saved;
        saved.customName = tab.customName;
        saved.keptMembers = tab.keptMembers;
        // A tab with a terminal view is saved only when terminalOf answers: an empty terminalOf or
        // an unreadable pane drops the whole tab rather than writing an empty entry.
        if (tab.termView) {
            const std::optional<TerminalSnapshot> live = terminalOf ? terminalOf(tab) : std::nullopt;
            if (!live) continue;
            saved.type = TabType::terminal;
            saved.primary = live->primary;
            saved.split = live->split;
            saved.colorHue = tabColorHue(tab.color);
            saved.gitPosition = tab.gitPosition;
            saved.gitRatio = tab.gitRatio;
            saved.gitRatioV = tab.gitRatioV;
            saved.gitRatioH = tab.gitRatioH;
        } else if (tab.type == TabType::editor) {
            saved.type = TabType::editor;
            // An invalid or empty URL falls back to the kept path, so an editor whose file could
            // not be read at restore keeps its path across saves.
            if (tab.editorURL.isValid() && !tab.editorURL.isEmpty())
                saved.editorPath =
                    tab.editorURL.isLocalFile() ? tab.editorURL.toLocalFile() : tab.editorURL.path();
            else
                saved.editorPath = tab.keptEditorPath;
            saved.editorMode = tab.editorMode;
        } else {
            continue;
        }
        out.push_back(std::move(saved));
    }
    return out;
}

const QList<RecordField>& entryFields() {
    // Each member name is paired with the JSON type a reader expects, and the list is built once
    // on first use.
    static const QList<RecordField> fields{
        {QStringLiteral("type"), QJsonValue::String},
        {QStringLiteral("shell"), QJsonValue::String},
        {QStringLiteral("cwd"), QJsonValue::String},
        {QStringLiteral("cwdBytes"), QJsonValue::String},
        {QStringLiteral("tabId"), QJsonValue::String},
        {QStringLiteral("colorHue"), QJsonValue::Double},
        {QStringLiteral("customName"), QJsonValue::String},
        {QStringLiteral("splitVertical"), QJsonValue::Bool},
        {QStringLiteral("splitRatio"), QJsonValue::Double},
        {QStringLiteral("splitShell"), QJsonValue::String},
        {QStringLiteral("splitCwd"), QJsonValue::String},
        {QStringLiteral("splitCwdBytes"), QJsonValue::String},
        {QStringLiteral("splitTabId"), QJsonValue::String},
        {QStringLiteral("gitPosition"), QJsonValue::String},
        {QStringLiteral("gitRatio"), QJsonValue::Double},
        {QStringLiteral("gitRatioV"), QJsonValue::Double},
        {QStringLiteral("gitRatioH"), QJsonValue::Double},
        {QStringLiteral("editorURL"), QJsonValue::String},
        {QStringLiteral("editorMode"), QJsonValue::String},
    };
    return fields;
}

bool isKnownEntry(const QJsonValue& element) {
    if (!element.isObject()) return false;
    const QJsonObject entry = element.toObject();
    // An object without a type member is a terminal entry and counts as known. A type that is not
    // a string equals neither name, so that entry does not.
    if (!entry.contains(QLatin1String("type"))) return true;
    const QJsonValue type = entry.value(QLatin1String("type"));
    return type == QLatin1String("terminal") || type == QLatin1String("editor");
}

namespace {

// A folder is stored as text, as every version reads it; a name that is not UTF-8 reads there with
// U+FFFD in place of its other bytes (a JSON text holds nothing else), and its bytes go beside it.
void insertFolder(QVariantMap& entry, const QString& textKey, const QString& bytesKey,
                  const QString& folder) {
    // The text is always written, and the bytes key only when the name is not plain text, so a
    // plain name writes a single member.
    entry.insert(textKey, nativepath::lossyText(folder));
    if (!nativepath::isPlainText(folder)) entry.insert(bytesKey, nativepath::toEscapedBytes(folder));
}

QVariantMap encodeOwnMembers(const SavedTab& tab) {
    QVariantMap entry;
    // Editor entries return here with only type, path, mode and name, so they never carry split,
    // colour, id or git members.
    if (tab.type == TabType::editor) {
        entry.insert("type", QStringLiteral("editor"));
        if (tab.editorPath) entry.insert("editorURL", *tab.editorPath);
        entry.insert("editorMode", editorInputModeName(tab.editorMode));
        if (tab.customName) entry.insert("customName", *tab.customName);
        return entry;
    }
    entry.insert("shell", tab.primary.shell);
    insertFolder(entry, QStringLiteral("cwd"), QStringLiteral("cwdBytes"), tab.primary.cwd);
    entry.insert("tabId", tab.primary.tabId);
    if (tab.colorHue) entry.insert("colorHue", *tab.colorHue);
    if (tab.customName) entry.insert("customName", *tab.customName);
    if (tab.split) {
        entry.insert("splitVertical", tab.split->vertical);
        entry.insert("splitRatio", tab.split->ratio);
        entry.insert("splitShell", tab.split->pane.shell);
        insertFolder(entry, QStringLiteral("splitCwd"), QStringLiteral("splitCwdBytes"), tab.split->pane.cwd);
        entry.insert("splitTabId", tab.split->pane.tabId);
    }
    entry.insert("gitPosition", gitPanelPositionName(tab.gitPosition));
    entry.insert("gitRatio", tab.gitRatio);
    entry.insert("gitRatioV", tab.gitRatioV);
    entry.insert("gitRatioH", tab.gitRatioH);
    return entry;
}

} // namespace

QVariantMap encodeTab(const SavedTab& tab) {
    QVariantMap entry = encodeOwnMembers(tab);
    // The encoder's own members win. For example, a kept "customName": 5 (wrong type) is written
    // back only when the tab now has no customName of its own.
    for (auto it = tab.keptMembers.begin(); it != tab.keptMembers.end(); ++it)
        if (!entry.contains(it.key())) entry.insert(it.key(), it.value());
    return entry;
}

QVariantList encodeTabs(const std::vector<SavedTab>& tabs) {
    return encodeTabs(tabs, {});
}

QVariantList encodeTabs(const std::vector<SavedTab>& tabs, const QList<QByteArray>& keptEntries) {
    QVariantList list;
    for (const SavedTab& tab : tabs) list.append(encodeTab(tab));
    // Kept elements go after every entry as raw JSON text, whatever their place among the tabs was
    // when read.
    for (const QByteArray& kept : keptEntries) list.append(QVariant::fromValue(jsontext::RawJson{kept}));
    return list;
}

void writeSession(Defaults& defaults, const SessionSnapshot& snapshot) {
    defaults.setValue(kSessionTabs, encodeTabs(snapshot.tabs, snapshot.keptEntries));
    defaults.setValue(kSessionActiveTab, snapshot.activeTab);
    // With no window frame the key is not written, so the stored frame stays.
    if (snapshot.windowFrame) defaults.setValue(kWindowFrame, rectToString(*snapshot.windowFrame));
    defaults.setValue(kWebPickerOpen, snapshot.webPickerOpen);
    defaults.setValue(kSSHManagerOpen, snapshot.sshManagerOpen);
    sidebarlayout::write(defaults, snapshot.sidebarOrder, snapshot.sidebarPanelHeights);
}

QString rectToString(const QRectF& rect) {
    // Seventeen significant digits let any double read back unchanged, and %g keeps short values
    // short: a width of 800.5 is written as 800.5.
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(rect.x(), 0, 'g', 17)
        .arg(rect.y(), 0, 'g', 17)
        .arg(rect.width(), 0, 'g', 17)
        .arg(rect.height(), 0, 'g', 17);
}

std::optional<QRectF> rectFromString(const QString& text) {
    // Matches signed decimals with an optional fraction and exponent; braces, commas and spaces
    // between them are passed over.
    static const QRegularExpression number(QStringLiteral(R"([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)"));
    double v[4];
    int n = 0;
    // Reading stops after four numbers, so "{{10, 20}, {800, 600}} 7" reads as 10, 20, 800, 600.
    for (auto it = number.globalMatch(text); it.hasNext() && n < 4;) {
        bool ok = false;
        v[n] = it.next().captured().toDouble(&ok);
        if (!ok) return std::nullopt;
        ++n;
    }
    // Fewer than four numbers, as in an empty or cut-short text, gives none.
    if (n < 4) return std::nullopt;
    return QRectF(v[0], v[1], v[2], v[3]);
}

} // namespace session
