#!/usr/bin/env bash
# Runs one test with a runtime folder of its own, then ends every process the test left running and
# removes the folder. Daemons a test starts (a session bus, gnome-keyring, Xvfb, pulseaudio, a
# browser) fork away from their parent and often from its process group too; they are found by a
# mark in their environment that only this run carries, which they inherit however they detach.
# The user's own runtime folder, and the desktop's daemons in it, are never seen by the test.
#   usage: test-session.sh <command> [args...]
set -u
runtime=$(mktemp -d "${TMPDIR:-/tmp}/dunmar-test-run.XXXXXX") || exit 1
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime" DUNMAR_TEST_SESSION="$runtime"

# The processes that carry this run's mark. The search itself runs without it, and the rest is
# done by the shell's own means, so that it finds no program of its own.
marked() {
    local file pid
    env -u DUNMAR_TEST_SESSION grep -lzxF "DUNMAR_TEST_SESSION=$runtime" /proc/[0-9]*/environ 2>/dev/null |
        while read -r file; do
            pid=${file#/proc/}
            echo "${pid%/environ}"
        done
}

reap() {
    local signal pids
    for signal in TERM KILL; do
        pids=$(marked)
        [ -n "$pids" ] || break
        # shellcheck disable=SC2086 # one pid per word
        kill -"$signal" $pids 2>/dev/null
        for _ in $(seq 50); do
            [ -n "$(marked)" ] || break
            sleep 0.1
        done
    done
    rm -rf "$runtime"
}

child=""
# A test ended from outside (ctest's time-out, Control-C) still leaves nothing behind.
trap 'if [ -n "$child" ]; then kill -TERM "$child" 2>/dev/null; fi; reap; exit 143' TERM INT HUP

"$@" &
child=$!
wait "$child"
status=$?
child=""
reap
exit "$status"
