#pragma once

// The program as the palette sees it: a shown window with its content view, a settings store, plain
// answers a test sets, and the calls and toasts in order.

#include "actions/Action.h"
#include "palette/PaletteHost.h"
#include "platform/Defaults.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <optional>
#include <vector>

namespace testsupport {

class FakePaletteHost : public PaletteHost {
public:
    struct Toast {
        QString badge, text, identifier;
        QColor color;
        double dismissAfter = 0;
    };

    explicit FakePaletteHost(Defaults& defaults) : defaults_(defaults) {
        window.resize(800, 500);
        content = new QWidget(&window);
        content->resize(800, 500);
        shownTab = content;
    }

    QWidget* mainWindow() const override { return const_cast<QWidget*>(&window); }
    QWidget* contentView() const override { return content; }
    bool isWindowVisible() const override { return window.isVisible(); }
    void activateAfterSnap() override { calls << QStringLiteral("activateAfterSnap"); }
    void perform(Action action) override { calls << QString::fromLatin1(actions::name(action)); }
    void toggleHorizont() override { calls << QStringLiteral("toggleHorizont"); }
    void toggleVertical() override { calls << QStringLiteral("toggleVertical"); }
    int tabCount() const override { return tabs; }
    TerminalView* activeTerminalView() const override { return terminal; }
    // The tab on show is `shownTab`; the palette's commands find it again while it still is.
    late::Target activeTab() const override {
        const QObject* const* shown = &shownTab;
        return late::Target(shownTab).whileShown([shown, at = shownTab] { return *shown == at; });
    }
    // Only the ending door can let the action run; the fake has none and records the call.
    void endProgramOf(TerminalView&, ProgramEnding) override { calls << QStringLiteral("endProgramOf"); }
    Defaults& defaults() override { return defaults_; }
    void applySetting(const QString& key, const QVariant& value) override {
        calls << QStringLiteral("applySetting %1").arg(key);
        applied << qMakePair(key, value);
        // What the store held when the setting was applied.
        storedWhenApplied << defaults_.object(key);
    }
    void setCursorStyle(int style) override { calls << QStringLiteral("setCursorStyle %1").arg(style); }
    void manualCheckForUpdate() override { calls << QStringLiteral("manualCheckForUpdate"); }
    void installPendingUpdate() override { calls << QStringLiteral("installPendingUpdate"); }
    std::optional<QString> pendingReleaseTag() const override { return releaseTag; }
    void toggleUsagePopover() override { calls << QStringLiteral("toggleUsagePopover"); }
    void showToast(const LocText& badge, const LocText& text, const QColor& color, double dismissAfter,
                   const QString& identifier) override {
        toasts.push_back({badge(), text(), identifier, color, dismissAfter});
    }

    QWidget window;
    QWidget* content = nullptr;
    QStringList calls;
    QList<QPair<QString, QVariant>> applied;
    QVariantList storedWhenApplied;
    std::vector<Toast> toasts;
    int tabs = 1;
    TerminalView* terminal = nullptr;
    // The page of the tab on show: the window's content unless a test sets another.
    const QObject* shownTab = nullptr;
    std::optional<QString> releaseTag;

private:
    Defaults& defaults_;
};

} // namespace testsupport
