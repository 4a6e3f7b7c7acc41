#pragma once

#include "localisation/LocText.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

class Defaults;
class QObject;
class ToastService;

// What the user is told about files the program could not keep or use: a settings file that could
// not be read and was left alone, values changed in the file and by the program at once, a stored list that
// could not be read and was kept under a key of its own, settings that could not be written (a full disk),
// saved editor tabs left out because their file is a FIFO or a device, and unsaved-text records that could
// not be read. Each is one toast.
namespace storagenotices {

struct Notice {
    LocText badge;
    LocText text;
    QString identifier;
    QColor color;
    double dismissAfter = 10.0;
};

// The settings file that was not read (no JSON object, a FIFO, a device, too large), why, and where
// this run's changes are saved instead; none when it was read.
std::optional<Notice> settingsNotRead(const QString& path, const QString& reason, const QString& beside);
// Values changed both by the program and in the file: the file's are kept in `copy`.
Notice settingsKeptBeside(const QStringList& keys, const QString& copy);
// Values that could not be read where they stand in the file ("key[3] (why)"), kept there.
std::optional<Notice> valuesUnreadInPlace(const QStringList& values);
Notice settingsNotWritten(const QString& error);
// Values of the settings file that could not be read at load (not UTF-8), left out of the settings
// and kept, with the file as it was, in `copy`; none when every value read.
std::optional<Notice> valuesNotRead(const QStringList& keys, const QString& copy);
// A stored value that could not be read at all, moved from `key` to `aside` in the settings file.
Notice valueSetAside(const QString& key, const QString& aside);
// Recovery records that could not be read, left as they are in `folder`.
Notice recordsLeftUnread(const QString& folder);
// The unsaved text of the tabs `names` could be kept neither in `folder` nor anywhere else, for
// `error`: on show until it is kept again, which `recoveryKeptAgain` says in its place.
Notice recoveryNotKept(const QStringList& names, const QString& folder, const QString& error);
Notice recoveryKeptAgain();
std::optional<Notice> filesSkipped(const QStringList& paths);
// Saved tabs of kinds this version does not know, kept as saved.
std::optional<Notice> tabsOfUnknownKind(const QStringList& kinds);

// Restored tabs that could not go back to their folders because the folders' names were saved
// without their bytes that are not UTF-8: each tab counts from 1, with its folder's saved text. One
// toast names them all; none when there are none.
std::optional<Notice> tabFoldersLost(const std::vector<std::pair<int, QString>>& lost);

void show(ToastService& toasts, const Notice& notice);
void show(ToastService& toasts, const std::optional<Notice>& notice);

// Says now whether the store's file could not be read at load and which values were set aside so
// far, and later each value set aside, each value kept beside the file after an outside change, and
// once per run of failures that it could not be written. The toasts
// are shown while `toasts` lives.
void watch(Defaults& defaults, ToastService& toasts, QObject* context);

} // namespace storagenotices
