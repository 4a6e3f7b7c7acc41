#pragma once

#include "app/editor/UnsavedTextRecovery.h"
#include "app/tabs/EditorTabFiles.h"
#include "localisation/LocText.h"
#include "platform/LateResult.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <optional>

class EditorAlertOverlay;
class ReplaceConsent;
class EditorView;
class QWidget;
class ToastService;
class Workspace;
struct TabState;

// The editor tabs and their files: a new editor tab, empty or holding a file; a file opened into
// the editor tab on show; saving under the tab's name or a new one; the warning panel of a file
// that may not or cannot be read; and the unsaved text kept across an end the user did not choose.
// Showing, switching and closing the tabs, and keeping the list, are the workspace's.
class EditorFiles : public QObject, public EditorTabFiles {
public:
    EditorFiles(Workspace& workspace, ToastService& toasts, QObject* parent = nullptr);
    ~EditorFiles() override;

    // Whether a tab's name is the one the program gives an editor tab without a file, in any language.
    static bool isUntitledName(const QString& name);

    // The content view: the editors' parent, over which warnings and questions show. Until then
    // no editor tab opens.
    void attach(QWidget* content);

    // Asks the user for a file to open or a name to save under; none when the user cancelled. A
    // file dialog over the window unless replaced.
    enum class FileChoice { open, saveAs };
    std::function<std::optional<QString>(FileChoice, const QString& suggestedPath)> chooseFile;

    // An empty editor tab, shown.
    void newTab();
    // Opens an editor tab for the file at `path`, or an empty one for none, and shows it. A file
    // that may not or cannot be read opens nothing and says why in a warning panel.
    bool openInNewTab(const std::optional<QString>& path);
    // Asks for a file and loads it into the active editor tab in place of its text; nothing for a
    // terminal tab.
    void openIntoActiveTab();
    // The active editor tab to its file, or under a name asked for.
    void saveActive();
    void saveActiveAs();

    // EditorTabFiles
    void saveTab(int index, bool askForName, std::function<void(bool saved)> done) override;
    void restoreTab(const session::RestoreTab& entry) override;

    // Unsaved text across an end the user did not choose.
    UnsavedTextRecovery& recovery() { return recovery_; }

private:
    // The one warning panel shown over the content; a new one replaces it.
    void showWarning(const QString& path, const LocText& reason);
    // The tab now holds the file at `path`: its path, name and language, unmodified.
    static void bindFile(TabState& tab, const QString& path);
    // The document of `editor` as a load into it finds it again: there while an open tab holds it.
    late::Target openTab(EditorView* editor);
    // Loads the file at `path` into the tab of `editor`, the door having let it replace the text.
    void loadIntoTab(const ReplaceConsent& consent, EditorView* editor, const QString& path);

    Workspace& workspace_;
    ToastService& toasts_;
    QPointer<QWidget> content_;
    QPointer<EditorAlertOverlay> activeOverlay_;
    UnsavedTextRecovery recovery_;
    // The name each tab had before a file began to load into it, given back when the load does not
    // come in; by editor, since only the newest of loads that replace each other ends.
    std::map<const EditorView*, std::optional<QString>> namesBeforeLoad_;
};
