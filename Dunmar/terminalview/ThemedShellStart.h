#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Once the user has chosen a prompt theme, bash and zsh start through start-up files of ours that
// read the user's own files, as the shell would, and then load the theme: a login shell reads
// nothing of ours after the user's files, and a prompt those files set would win over one set
// before them. The shell stays the login shell it is without a theme.

// The start-up files beside the prompt themes: the file bash reads through ENV, zsh's ZDOTDIR.
QString bashStartFile(const QString& shellConfigDir);
QString zshStartFolder(const QString& shellConfigDir);

// The variables that hand the user's own ENV and ZDOTDIR to our start-up files, which put them
// back (and leave them unset when the user had none), and the user's BASHOPTS, by which our bash
// file sets again what starting in POSIX mode changed.
inline constexpr char kUserEnvVariable[] = "DUNMAR_USER_ENV";
inline constexpr char kUserZdotdirVariable[] = "DUNMAR_USER_ZDOTDIR";
inline constexpr char kUserBashoptsVariable[] = "DUNMAR_USER_BASHOPTS";
inline constexpr const char* kHandOverVariables[] = {kUserEnvVariable, kUserZdotdirVariable,
                                                     kUserBashoptsVariable};

// Removes what an earlier themed start left in an inherited environment (the hand-over variables
// are never the user's).
void removeThemedStartVariables(QList<QByteArray>& environment);

// Whether a bash started with this environment is in POSIX mode from the start, as bash decides
// it: POSIXLY_CORRECT or POSIX_PEDANTIC is there, or SHELLOPTS names "posix".
bool bashStartsInPosixMode(const QList<QByteArray>& environment);

// Changes the argument vector (the shell's path and its login argument) and the environment of a
// login bash or zsh so that it starts through our files in shellConfigDir. Any other shell, a
// folder without our files, or a bash that the environment puts in POSIX mode (it would read only
// the user's ENV) is left as it is.
void routeThroughThemeFiles(const QString& shellPath, const QString& shellConfigDir,
                            QList<QByteArray>& arguments, QList<QByteArray>& environment);

// A path as the value of ENV: bash expands parameters, commands and arithmetic in it, as inside
// double quotes, so "\", "$", "`" and "\"" are escaped and the path reaches bash as it is.
QByteArray escapedForEnv(const QByteArray& path);
