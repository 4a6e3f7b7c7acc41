/*
 * Routes every quit through one controller. requestQuit brings the window forward and asks a
 * numbered question through the door. confirmationFinished matches the answer to the latest
 * question, then runs the queued cancel callbacks or terminates, and terminate runs
 * onWillTerminate once before stopping the loop. Free helpers save the window geometry, run the
 * end steps in a fixed order and decide what losing activation does.
 */
#include "app/process/Termination.h"

#include "app/ending/EndingDoor.h"
#include "chrome/AlertSheetView.h"
#include "platform/Defaults.h"
#include "settings/SettingsKeys.h"

#include <QCoreApplication>
#include <QWidget>
#include <utility>

TerminationController::TerminationController(QObject* parent) : QObject(parent) {
    // Set here so that terminate stops the loop unless a caller replaces it.
    quitApplication = [](int status) { QCoreApplication::exit(status); };
}

TerminationController::~TerminationController() {
    if (confirmation_) confirmation_->withdraw();
}

void TerminationController::setWindow(QWidget* window) {
    window_ = window;
}

AlertSheetView* TerminationController::confirmation() const {
    return confirmation_;
}

void TerminationController::setDoor(EndingDoor* door) {
    door_ = door;
}

void TerminationController::requestQuit(std::function<void()> onCancelled) {
    // Once the end has begun, a request does nothing and its onCancelled is not kept.
    if (terminated_) return;
    if (onCancelled) onCancelled_.append(std::move(onCancelled));
    if (onShowWindow) {
        onShowWindow();
    } else if (window_) {
        window_->show();
        window_->raise();
        window_->activateWindow();
    }
    // A sheet already on its way out does not count as open, so a new question is asked instead of
    // bringing the leaving one forward.
    if (confirmation_ && !confirmation_->isDismissing()) {
        confirmation_->bringForward();
        return;
    }
    // Each answer knows which question it belongs to, so that a late answer of a question already
    // gone cannot close a newer one.
    const int question = ++questionsAsked_;
    // With no door the request counts as answered Cancel, and every queued onCancelled runs at
    // once.
    if (!door_) {
        confirmationFinished(question, false);
        return;
    }
    const QPointer<TerminationController> self(this);
    auto answer = [self, question](bool quit) {
        return [self, question, quit] {
            if (self) self->confirmationFinished(question, quit);
        };
    };
    const std::function<EndingScope()> scope =
        whatQuittingEnds ? whatQuittingEnds : [] { return EndingScope(); };
    confirmation_ = door_->ask(
        ending::Kind::quit, scope, [quit = answer(true)](const EndingConsent&) { quit(); }, answer(false));
}

void TerminationController::requestQuitUnasked(std::function<void()> onCancelled) {
    requestQuit(std::move(onCancelled));
    if (confirmation_) confirmation_->comesUnasked();
}

void TerminationController::confirmationFinished(int question, bool quit) {
    // A stale answer (question 1 arriving after question 2 was asked) leaves the open sheet alone;
    // its Cancel is dropped, but its Quit still ends the program.
    const bool current = question == questionsAsked_;
    if (current) confirmation_ = nullptr;
    if (!current && !quit) return;
    // The callbacks are taken out before any runs, so a callback that asks to quit again queues
    // into a fresh list.
    const QList<std::function<void()>> cancelled = std::exchange(onCancelled_, {});
    if (quit) {
        terminate();
        return;
    }
    for (const std::function<void()>& run : cancelled) run();
}

void TerminationController::terminateWithoutConfirmation() {
    if (confirmation_) {
        AlertSheetView* sheet = confirmation_;
        confirmation_ = nullptr;
        sheet->withdraw();
    }
    // Marked only when this call is what ends the program; after an answered Quit it stays false.
    if (!terminated_) endedUnasked_ = true;
    terminate();
}

void TerminationController::terminate() {
    if (terminated_) return;
    terminated_ = true;
    if (onWillTerminate) onWillTerminate();
    if (quitApplication) quitApplication(0);
}

void writeWindowGeometryOnQuit(Defaults& defaults, const QRect& frame, bool detached) {
    defaults.setValue(settings::kWindowWidth, static_cast<double>(frame.width()));
    defaults.setValue(settings::kWindowHeight, static_cast<double>(frame.height()));
    if (detached) {
        defaults.setValue(settings::kWindowX, static_cast<double>(frame.x()));
        defaults.setValue(settings::kWindowY, static_cast<double>(frame.y()));
    } else {
        defaults.setValue(settings::kDockedWindowX, static_cast<double>(frame.x()));
        defaults.removeObject(settings::kDockedWindowY);
    }
}

void WillTerminateSteps::run() const {
    for (const std::function<void()>* step :
         {&keepOrDiscardUnsavedText, &cancelDictation, &saveWindowGeometry, &saveSession, &removeClickMonitor,
          &unregisterHotKey, &stopFooterTimer, &cancelWindowMoveSave, &stopDiagnosticsOverlays,
          &releaseTerminalViews})
        if (*step) (*step)();
}

DeactivationResponse respondToDeactivation(const DeactivationInput& input) {
    DeactivationResponse response;
    response.dismissPalette = input.paletteShown;
    if (input.dragSessionActive || !input.hideOnDeactivate || !input.windowVisible) return response;
    for (const ScreenArea& screen : input.screens) {
        // The first screen whose frame holds the pointer decides. For example, a pointer at (10,
        // 5) on a screen with frame (0, 0, 1920, 1080) and available area (0, 32, 1920, 1048) is
        // over the panel, so the window stays.
        if (!screen.frame.contains(input.pointer)) continue;
        response.hideWindow = screen.available.contains(input.pointer);
        return response;
    }
    response.hideWindow = true;
    return response;
}
