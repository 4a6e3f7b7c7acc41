#pragma once

// The controller's insides that tests look at and the program itself never asks for: the bars, the
// timers and the parts the launch builds. Only tests include this header.

#include "app/AppDelegate.h"
#include "app/settings/SettingsApplier.h"

class AppDelegateTestAccess {
public:
    explicit AppDelegateTestAccess(AppDelegate& app) : app_(app) {}

    HeaderBarView* headerView() const { return app_.headerView_; }
    FooterBarView* footerView() const { return app_.footerView_; }
    HoverButton* versionButton() const { return app_.versionBtn_; }
    TerminationController& termination() const { return app_.termination_; }
    ShellFollow& shellFollow() const { return *app_.shellFollow_; }
    int bellPreviewPanelHeight() const { return app_.workspace_->bellPreviewInset().height(); }
    WindowBackdrop* visualEffect() const { return app_.settingsApplier_->backdrop(); }
    SettingsApplier& settingsApplier() const { return *app_.settingsApplier_; }
    GitPanelPlacement& gitPlacement() const { return *app_.gitPlacement_; }

private:
    AppDelegate& app_;
};

// `internals(*app).headerView()`
inline AppDelegateTestAccess internals(AppDelegate& app) {
    return AppDelegateTestAccess(app);
}
