#include "app/workspace/MissingShellNotice.h"

#include "app/ToastService.h"
#include "localisation/Loc.h"

#include <QFileInfo>

void MissingShellNotice::tellOnce(const QString& wanted, const QString& running) {
    if (running.isEmpty() || wanted == running || told_.contains(wanted)) return;
    told_.insert(wanted);
    const std::string text = Loc::shellMissing(QFileInfo(wanted).fileName().toStdString(),
                                               QFileInfo(running).fileName().toStdString());
    toasts_.showGenericToast(QStringLiteral("SHELL"), QString::fromStdString(text),
                             QColor::fromRgbF(0.9f, 0.6f, 0.2f), ToastService::kDefaultDismissAfter,
                             QStringLiteral("shellMissingToast"));
}
