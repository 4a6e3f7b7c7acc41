/*
 * Builds the editor service from two pieces: a host that answers the editor commands' questions
 * about tabs, the terminal screen, toasts and the header's preview button, and a service that owns
 * that host together with the commands built on it and passes the controller's preview, print and
 * format calls straight to them. The commands reach each tab by index through the host, and an
 * index with no tab gives null, an empty value or false. The content view and header are held by
 * QPointer, so the host gives null or does nothing once either is gone.
 */
#include "app/editor/EditorServiceAdapter.h"

#include "app/ToastService.h"
#include "app/workspace/Workspace.h"
#include "chrome/HeaderBarView.h"
#include "editor/EditorCommands.h"
#include "editor/EditorCommandsHost.h"

#include <QPointer>

namespace {

class EditorCommandsHostAdapter final : public EditorCommandsHost {
public:
    EditorCommandsHostAdapter(Workspace& workspace, ToastService& toasts, QWidget* contentView, HeaderBarView* header)
        : workspace_(workspace), toasts_(toasts), contentView_(contentView), header_(header) {}

    int activeTab() const override { return workspace_.tabs().activeTab(); }
    int tabCount() const override { return workspace_.tabs().count(); }
    bool isEditorTab(int index) const override {
        const TabState* tab = workspace_.tabs().find(index);
        return tab && tab->type == TabType::editor;
    }
    EditorView* editorView(int index) const override {
        const TabState* tab = workspace_.tabs().find(index);
        // A tab that is not an editor gives null even when it still holds an editor view.
        return tab && tab->type == TabType::editor ? tab->editorView.data() : nullptr;
    }
    QUrl editorURL(int index) const override {
        const TabState* tab = workspace_.tabs().find(index);
        // Unlike the other lookups, this one does not check the tab type: any tab's stored URL is
        // returned.
        return tab ? tab->editorURL : QUrl();
    }
    bool isPreviewActive(int index) const override {
        const TabState* tab = workspace_.tabs().find(index);
        return tab && tab->previewActive;
    }
    void setPreviewActive(int index, bool active) override {
        // An index with no tab is ignored, so nothing is set and nothing reports it.
        if (TabState* tab = workspace_.tabs().find(index)) tab->previewActive = active;
    }
    void setHeaderPreviewActive(bool active) override {
        if (header_) header_->setPreviewActive(active);
    }
    // The active tab's terminal screen as one string per row. A wide character fills two cells,
    // and its zero-width right half is skipped so it appears once. An empty cell (character 0)
    // becomes a space, so rows keep their width. For example, cells a, a wide character, its right
    // half and an empty cell read as "a", the wide character, then " ".
    QStringList activeTerminalScreen() const override {
        const TabState* tab = workspace_.tabs().active();
        if (!tab || !tab->termView) return {};
        const Terminal& terminal = tab->termView->terminal();
        QStringList lines;
        for (std::int64_t y = 0; y < terminal.rows(); ++y) {
            QString line;
            for (const Cell& cell : terminal.gridRow(y)) {
                if (cell.width == 0) continue; // the right half of a wide character
                const char32_t ch = cell.ch == 0 ? U' ' : char32_t(cell.ch);
                line += QString::fromUcs4(&ch, 1);
            }
            lines << line;
        }
        return lines;
    }
    void showToast(const LocText& badge, const LocText& text, const QColor& badgeColor, double seconds,
                   const QString& identifier) override {
        toasts_.showGenericToast(badge, text, badgeColor, seconds, identifier);
    }
    QWidget* contentView() const override { return contentView_; }

private:
    Workspace& workspace_;
    ToastService& toasts_;
    QPointer<QWidget> contentView_;
    QPointer<HeaderBarView> header_;
};

// The commands with the host they were made for.
class EditorServiceAdapter final : public EditorService {
public:
    EditorServiceAdapter(Workspace& workspace, ToastService& toasts, QWidget* contentView,
                          HeaderBarView* header)
        : host_(workspace, toasts, contentView, header), commands_(host_) {}
    bool isTabPreviewable(int index) const override { return commands_.isTabPreviewable(index); }
    void togglePreview() override { commands_.togglePreview(); }
    void printCurrentTab() override { commands_.printCurrentTab(); }
    void formatCurrentDocument() override { commands_.formatCurrentDocument(); }
    EditorCommands* commands() override { return &commands_; }

private:
    // Declared before commands_ because commands_ is built from a reference to host_, and members
    // are constructed in declaration order.
    EditorCommandsHostAdapter host_;
    EditorCommands commands_;
};

} // namespace

std::unique_ptr<EditorService> makeEditorService(Workspace& workspace, ToastService& toasts,
                                                 QWidget* contentView, HeaderBarView* header) {
    return std::make_unique<EditorServiceAdapter>(workspace, toasts, contentView, header);
}
