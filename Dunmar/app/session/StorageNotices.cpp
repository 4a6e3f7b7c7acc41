/*
 * Builds the toasts that report what the settings store and a session restore could not do, each
 * as a Notice of badge, text producer, identifier, colour and optionally a dismiss time. Texts are
 * lambdas over std::string copies taken at build time, so Loc can produce the wording later.
 * Builders returning optional give none for empty input, and show skips those. watch shows what
 * Defaults recorded while loading, then connects its later signals to the same builders.
 */
#include "app/session/StorageNotices.h"

#include "app/ToastService.h"
#include "localisation/Loc.h"
#include "platform/Defaults.h"
#include "platform/PlainText.h"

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
    // A home of "/" is not shortened, and the slash keeps "/Users/ab/src" from matching home
    // "/Users/a"; "/Users/a/src" becomes "~/src". The home folder itself stays in full.
    if (home.size() > 1 && path.startsWith(home + QLatin1Char('/')))
        shown = QLatin1Char('~') + path.mid(home.size());
    return QDir::toNativeSeparators(shown).toStdString();
}
// A file written by hand may hold thousands: the first few are named and the rest counted.
std::string named(const QStringList& keys) {
    constexpr qsizetype kNamed = 10;
    // The min keeps first() within the list. Example: 13 keys give the first 10 joined, then ", …
    // (+3)"; an empty list gives "".
    QString text = keys.first(std::min(kNamed, keys.size())).join(QStringLiteral(", "));
    if (keys.size() > kNamed) text += QStringLiteral(", \u2026 (+%1)").arg(keys.size() - kNamed);
    return text.toStdString();
}
} // namespace

std::optional<Notice> settingsNotRead(const QString& path, const QString& reason, const QString& beside) {
    // An empty reason means nothing was refused.
    if (reason.isEmpty()) return std::nullopt;
    return Notice{Loc::toastSettings,
                  [path = shortPath(path), reason = reason.toStdString(), beside = shortPath(beside)] {
                      return Loc::settingsNotRead(path, reason, beside);
                  },
                  QStringLiteral("settingsNotReadToast"), kErrorColor, 20.0};
}

Notice settingsKeptBeside(const QStringList& keys, const QString& copy) {
    return Notice{
        Loc::toastSettings,
        [keys = named(keys), copy = shortPath(copy)] { return Loc::settingsKeptBeside(keys, copy); },
        QStringLiteral("settingsKeptBesideToast"), kWarningColor, 20.0};
}

std::optional<Notice> valuesUnreadInPlace(const QStringList& values) {
    if (values.isEmpty()) return std::nullopt;
    return Notice{Loc::toastSettings, [values = named(values)] { return Loc::settingsUnreadInPlace(values); },
                  QStringLiteral("settingsUnreadInPlaceToast"), kWarningColor, 20.0};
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
    // Reuses the set-aside wording with the named list in place of a key and the copy's full
    // native path; the identifier is then replaced so it no longer carries the key list.
    Notice notice = valueSetAside(QString::fromStdString(named(keys)), QDir::toNativeSeparators(copy));
    notice.identifier = QStringLiteral("valuesNotReadToast");
    return notice;
}

Notice recordsLeftUnread(const QString& folder) {
    return Notice{Loc::toastSave, [folder = shortPath(folder)] { return Loc::recoveryUnreadable(folder); },
                  QStringLiteral("recoveryUnreadableToast"), kWarningColor, 20.0};
}

Notice recoveryNotKept(const QStringList& names, const QString& folder, const QString& error) {
    // Every name is listed, not shortened through named. Its dismiss time is infinite, and it
    // shares its identifier with recoveryKeptAgain.
    return Notice{Loc::toastSave,
                  [names = names.join(QStringLiteral(", ")).toStdString(), folder = shortPath(folder),
                   error = error.toStdString()] { return Loc::recoveryNotKept(names, folder, error); },
                  QStringLiteral("recoveryKeepingToast"), kErrorColor,
                  std::numeric_limits<double>::infinity()};
}

Notice recoveryKeptAgain() {
    // The Loc function itself serves as the text, as it takes no arguments.
    return Notice{Loc::toastSave, Loc::recoveryKeptAgain, QStringLiteral("recoveryKeepingToast"),
                  kSuccessColor, 4.0};
}

std::optional<Notice> filesSkipped(const QStringList& paths) {
    if (paths.isEmpty()) return std::nullopt;
    // One path uses the singular wording; every path is listed in full.
    const bool one = paths.size() == 1;
    const std::string list = paths.join(QStringLiteral(", ")).toStdString();
    const LocText text = [one, list] { return one ? Loc::notReopenedOne(list) : Loc::notReopenedMany(list); };
    return Notice{Loc::toastOpen, text, QStringLiteral("filesSkippedToast"), kWarningColor};
}

std::optional<Notice> tabsOfUnknownKind(const QStringList& kinds) {
    if (kinds.isEmpty()) return std::nullopt;
    return Notice{Loc::toastOpen, [kinds = named(kinds)] { return Loc::tabsOfUnknownKind(kinds); },
                  QStringLiteral("tabsOfUnknownKindToast"), kWarningColor, 20.0};
}

std::optional<Notice> tabFoldersLost(const std::vector<std::pair<int, QString>>& lost) {
    if (lost.empty()) return std::nullopt;
    // The folders' names come from the disk: every control in them is shown, never acted on.
    QStringList tabs, folders;
    for (const auto& [tab, folder] : lost) {
        // Each tab number is listed once, while every folder is quoted with its controls made
        // visible.
        if (!tabs.contains(QString::number(tab))) tabs << QString::number(tab);
        folders << QStringLiteral("\u201C%1\u201D").arg(plaintext::visibleEscapes(folder));
    }
    // The choice counts pairs, not tabs: two lost folders in one tab use the plural wording, e.g.
    // {(2, "a"), (2, "b")} gives tabs "2" and both folders.
    const LocText text =
        lost.size() == 1 ? LocText([tab = lost.front().first,
                                    folder = plaintext::visibleEscapes(lost.front().second).toStdString()] {
            return Loc::tabFolderLost(tab, folder);
        })
                         : LocText([tabs = named(tabs), folders = named(folders)] {
                               return Loc::tabFoldersLost(tabs, folders);
                           });
    return Notice{Loc::toastOpen, text, QStringLiteral("tabFolderLostToast"), kWarningColor, 20.0};
}

void show(ToastService& toasts, const Notice& notice) {
    toasts.showGenericToast(notice.badge, notice.text, notice.color, notice.dismissAfter, notice.identifier);
}

void show(ToastService& toasts, const std::optional<Notice>& notice) {
    if (notice) show(toasts, *notice);
}

void watch(Defaults& defaults, ToastService& toasts, QObject* context) {
    // Reports first what Defaults recorded before this call, then each value set aside so far.
    show(toasts, settingsNotRead(defaults.filePath(), defaults.refusedReason(), defaults.besidePath()));
    show(toasts, valuesNotRead(defaults.unreadableValues(), defaults.unreadableCopyPath()));
    show(toasts, valuesUnreadInPlace(defaults.unreadInPlace()));
    for (const auto& [key, aside] : defaults.setAsideValues()) show(toasts, valueSetAside(key, aside));
    // The lambdas hold references, so toasts and defaults must outlive these connections, which
    // end with context.
    QObject::connect(
        &defaults, &Defaults::valueSetAside, context,
        [&toasts](const QString& key, const QString& aside) { show(toasts, valueSetAside(key, aside)); });
    QObject::connect(&defaults, &Defaults::valuesKeptBeside, context,
                     [&toasts](const QStringList& keys, const QString& copy) {
                         show(toasts, settingsKeptBeside(keys, copy));
                     });
    QObject::connect(&defaults, &Defaults::savedBeside, context,
                     [&toasts, &defaults](const QString& beside, const QString& reason) {
                         // Uses the current file path; a save beside it with an empty reason shows
                         // nothing.
                         show(toasts, settingsNotRead(defaults.filePath(), reason, beside));
                     });
    QObject::connect(&defaults, &Defaults::writeFailed, context,
                     [&toasts](const QString& error) { show(toasts, settingsNotWritten(error)); });
}

} // namespace storagenotices
