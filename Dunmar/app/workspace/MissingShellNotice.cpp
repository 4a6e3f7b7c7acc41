/*
 * Shows a toast naming both shells when a requested shell is replaced by another, at most once per
 * requested path for the life of this object.
 */
#include "app/workspace/MissingShellNotice.h"

#include "app/ToastService.h"
#include "localisation/Loc.h"

#include <QFileInfo>

void MissingShellNotice::tellOnce(const QString& wanted, const QString& running) {
    // No toast is shown when nothing runs or the shells match.
    if (running.isEmpty() || wanted == running || told_.contains(wanted)) return;
    told_.insert(wanted);
    const std::string wantedName = QFileInfo(wanted).fileName().toStdString();
    const std::string runningName = QFileInfo(running).fileName().toStdString();
    toasts_.showGenericToast(
        Loc::toastShell, [wantedName, runningName] { return Loc::shellMissing(wantedName, runningName); },
        QColor::fromRgbF(0.9f, 0.6f, 0.2f), ToastService::kDefaultDismissAfter,
        QStringLiteral("shellMissingToast"));
}
