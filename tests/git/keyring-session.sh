#!/usr/bin/env bash
# Runs a command on a private session bus with an unlocked keyring of its own, so that the tests
# read and write tokens there and never in the user's keyring (nor near its sockets).
#   usage: keyring-session.sh <command> [args...]
set -euo pipefail
# A runtime folder of this run's own: the keyring's sockets go there, never beside the desktop's
# keyring, and the keyring daemon (which detaches itself) ends with the run.
if [ -z "${DUNMAR_TEST_SESSION:-}" ]; then
    exec bash "$(dirname "$0")/../support/test-session.sh" bash "$0" "$@"
fi
if [ -z "${DUNMAR_KEYRING_SESSION:-}" ]; then
    exec env DUNMAR_KEYRING_SESSION=1 dbus-run-session -- bash "$0" "$@"
fi
. "$(dirname "$0")/../support/test-programs.sh"
need_programs gnome-keyring-daemon secret-tool
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export XDG_DATA_HOME="$data"
printf 'dunmar-test' | gnome-keyring-daemon --unlock --components=secrets >/dev/null
"$@"
