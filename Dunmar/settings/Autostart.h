#pragma once

#include <QByteArray>
#include <QString>

// Launch at login through the desktop's autostart folder: a desktop entry named
// "com.glimmerdock.autostart.desktop" in $XDG_CONFIG_HOME/autostart (~/.config/autostart when the
// variable is unset) that starts the program when the user logs in. The "autoStartEnabled" setting
// is the state of the switch; the entry is read only to keep what else it holds when it is written.
namespace autostart {

inline constexpr const char* kEntryName = "com.glimmerdock.autostart.desktop";
// An entry is a few lines; a larger file there is not read, and not written over.
inline constexpr qint64 kMaxEntryBytes = 1024 * 1024;

// Where the entry lives, read from the environment at each call.
QString entryPath();

// `path` as one argument of an Exec line: double-quoted with `"`, `` ` ``, `$` and `\` escaped
// by a backslash, then every backslash doubled because the value is also a desktop-entry string
// (a literal backslash ends up as four), and `%` written as `%%` so that it is no field code.
QString quoteExecArgument(const QString& path);

// The entry's text for an executable at `executablePath`.
QString desktopEntry(const QString& executablePath);

// `entry` (an entry already there, its bytes as they are) with the lines that make it start the
// program at `executablePath` and every other byte as it was: a line of the same key is written
// anew, a missing one is added at the end of the "[Desktop Entry]" group (put first where there is
// none), in the file's own line ends.
QByteArray withStartLines(const QByteArray& entry, const QString& executablePath);

// Writes the entry (creating the folder); an entry already there keeps what else it holds
// (withStartLines). False with a reason in `error` when the path cannot be expressed in an entry,
// the entry there cannot be read, or the file cannot be written.
bool install(const QString& executablePath, QString* error = nullptr);
// Removes the entry; a missing entry is not an error. False with a reason when it stays.
bool remove(QString* error = nullptr);

} // namespace autostart
