#include "app/session/StorageNotices.h"

#include "app/ToastService.h"
#include "localisation/Loc.h"
#include "platform/Defaults.h"

#include <QDir>
#include <QObject>
#include <algorithm>
#include <limits>

namespace storagenotices {

namespace {
const QColor kWarningColor = QColor::fromRgbF(0.85f, 0.55f, 0.2f);
const QColor kErrorColor = QColor::fromRgbF(0.85f, 0.25f, 0.25f);
const QColor kSuccessColor = QColor::fromRgbF(0.18f, 0.55f, 0.34f);

// A toast is one line: a folder in the home folder is named from "~".
std::string shortPath(const QString& path) {
    const QString home = QDir::homePath();
    QString shown = path;
    if (home.size() > 1 && path.startsWith(home + QLatin1Char('/')))
        shown = QLatin1Char('~') + path.mid(home.size());
    return QDir::toNativeSeparators(shown).toStdString();
}
} // namespace

std::optional<Notice> settingsMovedAside(const QString& movedTo) {
    if (movedTo.isEmpty()) return std::nullopt;
    return Notice{
        Loc::toastSettings,
        [to = QDir::toNativeSeparators(movedTo).toStdString()] { return Loc::settingsMovedAside(to); },
        QStringLiteral("settingsMovedAsideToast"), kWarningColor};
}

std::optional<Notice> settingsNotRead(const QString& path, const QString& reason) {
    if (reason.isEmpty()) return std::nullopt;
    return Notice{QStringLiteral("SETTINGS"),
                  QString::fromStdString(Loc::settingsNotRead(QDir::toNativeSeparators(path).toStdString(),
                                                              reason.toStdString())),
                  QStringLiteral("settingsNotReadToast"), kErrorColor, 20.0};
}

Notice settingsNotWritten(const QString& error) {
    return Notice{Loc::toastSettings, [why = error.toStdString()] { return Loc::settingsNotSaved(why); },
                  QStringLiteral("settingsNotWrittenToast"), kErrorColor};
}

Notice valueSetAside(const QString& key, const QString& aside) {
    return Notice{Loc::toastSettings,
                  [key = key.toStdString(), aside = aside.toStdString()] {
                      return Loc::storedValueSetAside(key, aside);
                  },
                  QStringLiteral("valueSetAsideToast:") + key, kWarningColor, 20.0};
}

std::optional<Notice> valuesNotRead(const QStringList& keys, const QString& copy) {
    if (keys.isEmpty()) return std::nullopt;
    // A file written by hand may hold thousands: the first few are named and the rest counted.
    constexpr qsizetype kNamed = 10;
    QString named = keys.first(std::min(kNamed, keys.size())).join(QStringLiteral(", "));
    if (keys.size() > kNamed) named += QStringLiteral(", \u2026 (+%1)").arg(keys.size() - kNamed);
    Notice notice = valueSetAside(named, QDir::toNativeSeparators(copy));
    notice.identifier = QStringLiteral("valuesNotReadToast");
    return notice;
}

Notice recordsLeftUnread(const QString& folder) {
    return Notice{Loc::toastSave, [folder = shortPath(folder)] { return Loc::recoveryUnreadable(folder); },
                  QStringLiteral("recoveryUnreadableToast"), kWarningColor, 20.0};
}

Notice recoveryNotKept(const QStringList& names, const QString& folder, const QString& error) {
    return Notice{Loc::toastSave,
                  [names = names.join(QStringLiteral(", ")).toStdString(), folder = shortPath(folder),
                   error = error.toStdString()] { return Loc::recoveryNotKept(names, folder, error); },
                  QStringLiteral("recoveryKeepingToast"), kErrorColor, std::numeric_limits<double>::infinity()};
}

Notice recoveryKeptAgain() {
    return Notice{Loc::toastSave, Loc::recoveryKeptAgain, QStringLiteral("recoveryKeepingToast"), kSuccessColor,
                  4.0};
}

std::optional<Notice> filesSkipped(const QStringList& paths) {
    if (paths.isEmpty()) return std::nullopt;
    const bool one = paths.size() == 1;
    const std::string list = paths.join(QStringLiteral(", ")).toStdString();
    const LocText text = [one, list] { return one ? Loc::notReopenedOne(list) : Loc::notReopenedMany(list); };
    return Notice{Loc::toastOpen, text, QStringLiteral("filesSkippedToast"), kWarningColor};
}

void show(ToastService& toasts, const Notice& notice) {
    toasts.showGenericToast(notice.badge, notice.text, notice.color, notice.dismissAfter, notice.identifier);
}

void show(ToastService& toasts, const std::optional<Notice>& notice) {
    if (notice) show(toasts, *notice);
}

void watch(Defaults& defaults, ToastService& toasts, QObject* context) {
    show(toasts, settingsMovedAside(defaults.quarantinedPath()));
    show(toasts, settingsNotRead(defaults.filePath(), defaults.refusedReason()));
    show(toasts, valuesNotRead(defaults.unreadableValues(), defaults.unreadableCopyPath()));
    for (const auto& [key, aside] : defaults.setAsideValues()) show(toasts, valueSetAside(key, aside));
    QObject::connect(
        &defaults, &Defaults::valueSetAside, context,
        [&toasts](const QString& key, const QString& aside) { show(toasts, valueSetAside(key, aside)); });
    QObject::connect(&defaults, &Defaults::writeFailed, context,
                     [&toasts](const QString& error) { show(toasts, settingsNotWritten(error)); });
}

} // namespace storagenotices
