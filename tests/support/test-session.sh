#!/usr/bin/env bash
# Runs one test with a runtime folder of its own, then ends every process the test left running and
# removes the folder. Daemons a test starts (a session bus, gnome-keyring, Xvfb, pulseaudio, a
# browser) fork away from their parent and often from its process group too; they are found by a
# mark in their environment that only this run carries, which they inherit however they detach.
# The user's own runtime folder, and the desktop's daemons in it, are never seen by the test.
# A run ended by SIGKILL (ctest's time-out) cannot clean up after itself: the next run in the same
# place does it.
#   usage: test-session.sh <command> [args...]
# DUNMAR_TEST_ROOT names the folder the runtime folders are made in (one per build tree); $TMPDIR
# or /tmp when unset.
set -u
root=${DUNMAR_TEST_ROOT:-${TMPDIR:-/tmp}}
mkdir -p -m 700 "$root" || exit 1

# The processes that carry the mark of the run whose folder is $1. The search itself runs without a
# mark, and the rest is done by the shell's own means, so that it finds no program of its own.
marked() {
    local file pid
    env -u DUNMAR_TEST_SESSION grep -lzxF "DUNMAR_TEST_SESSION=$1" /proc/[0-9]*/environ 2>/dev/null |
        while read -r file; do
            pid=${file#/proc/}
            echo "${pid%/environ}"
        done
}

# Ends the processes of the run whose folder is $1 and removes the folder.
reap() {
    local signal pids
    for signal in TERM KILL; do
        pids=$(marked "$1")
        [ -n "$pids" ] || break
        # shellcheck disable=SC2086 # one pid per word
        kill -"$signal" $pids 2>/dev/null
        for _ in $(seq 50); do
            [ -n "$(marked "$1")" ] || break
            sleep 0.1
        done
    done
    rm -rf "$1"
}

# What runs whose script is gone left behind. A folder is named for the script that made it.
for old in "$root"/dunmar-test-run.*.*; do
    [ -d "$old" ] || continue
    owner=${old##*/dunmar-test-run.}
    owner=${owner%%.*}
    if ! { tr '\0' ' ' <"/proc/$owner/cmdline"; } 2>/dev/null | grep -q 'test-session\.sh'; then
        reap "$old"
    fi
done

runtime=$(mktemp -d "$root/dunmar-test-run.$$.XXXXXX") || exit 1
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime" DUNMAR_TEST_SESSION="$runtime"

child=""
# A test ended from outside (ctest's time-out, Control-C) still leaves nothing behind.
trap 'if [ -n "$child" ]; then kill -TERM "$child" 2>/dev/null; fi; reap "$runtime"; exit 143' TERM INT HUP

"$@" &
child=$!
wait "$child"
status=$?
child=""
reap "$runtime"
exit "$status"
