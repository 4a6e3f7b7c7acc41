/*
 * Stands in for the tabs the editor's commands act on. Each tab is either a real EditorView laid
 * over one 800 by 600 content widget or, with a null view, a terminal tab. Adding either kind
 * makes it the active tab. Every per-index query checks the index first and answers false, null or
 * an empty URL when it is out of range. All terminal tabs share one screen, the last one handed to
 * addTerminal. Toasts are stored with their localized texts already resolved, so lastToast reads
 * the newest one's body.
 */
#pragma once

// The tabs as the editor's commands see them: real editor views in a content view, a terminal
// tab's screen as lines, and the toasts they showed.

#include "editor/EditorCommandsHost.h"
#include "editor/EditorView.h"

#include <QColor>
#include <QUrl>
#include <QWidget>
#include <vector>

namespace testsupport {

class FakeEditorCommandsHost final : public EditorCommandsHost {
public:
    // A null view is what makes a tab a terminal tab in every query below; `preview` starts false
    // and changes only through setPreviewActive.
    struct Tab {
        EditorView* view = nullptr; // none: a terminal tab
        QUrl url;
        bool preview = false;
    };
    struct Toast {
        QString badge, text, identifier;
        QColor color;
        double seconds = 0;
    };

    // The size matters because addEditor gives each new view the content's whole rect.
    FakeEditorCommandsHost() { content.resize(800, 600); }

    // An editor tab holding `text`, coloured as `language`, with the file `path` (none: no file).
    EditorView* addEditor(const QString& text, SyntaxLanguage language, const QString& path = {}) {
        // Parented to `content`, so Qt deletes each view along with this fake.
        auto* view = new EditorView(&content);
        view->setGeometry(content.rect());
        view->setContent(text);
        view->setLanguage(language);
        tabs.push_back({view, path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path)});
        // With two editors added, `tabs` holds two entries and `active` is 1.
        active = int(tabs.size()) - 1;
        return view;
    }
    void addTerminal(QStringList screen) {
        tabs.push_back({});
        terminalScreen = std::move(screen);
        active = int(tabs.size()) - 1;
    }
    QString lastToast() const { return toasts.empty() ? QString() : toasts.back().text; }

    int activeTab() const override { return active; }
    int tabCount() const override { return int(tabs.size()); }
    bool isEditorTab(int i) const override { return valid(i) && tabs[size_t(i)].view; }
    EditorView* editorView(int i) const override { return valid(i) ? tabs[size_t(i)].view : nullptr; }
    QUrl editorURL(int i) const override { return valid(i) ? tabs[size_t(i)].url : QUrl(); }
    bool isPreviewActive(int i) const override { return valid(i) && tabs[size_t(i)].preview; }
    void setPreviewActive(int i, bool on) override {
        if (valid(i)) tabs[size_t(i)].preview = on;
    }
    void setHeaderPreviewActive(bool on) override { headerPreview = on; }
    // The screen comes back only while the active index is valid and names a view-less tab, so an
    // editor on show yields an empty list even after addTerminal.
    QStringList activeTerminalScreen() const override {
        return valid(active) && !tabs[size_t(active)].view ? terminalScreen : QStringList();
    }
    void showToast(const LocText& badge, const LocText& text, const QColor& color, double seconds,
                   const QString& identifier) override {
        toasts.push_back({badge(), text(), identifier, color, seconds});
    }
    QWidget* contentView() const override { return const_cast<QWidget*>(&content); }

    QWidget content;
    std::vector<Tab> tabs;
    int active = 0;
    QStringList terminalScreen;
    bool headerPreview = false;
    std::vector<Toast> toasts;

private:
    bool valid(int i) const { return i >= 0 && i < int(tabs.size()); }
};

} // namespace testsupport
