#!/usr/bin/env bash
# The memory of one idle shell tab: Dunmar beside xterm and tilda on the same private X server,
# each started fresh with the same login shell and measured once its window is up and the shell has
# prompted and settled. Prints the resident set (RSS, what the target is stated in), the
# proportional share (PSS: shared libraries split among their users) and the private dirty memory
# that is the program's own, all in MB; then Dunmar's RSS against tilda's and met/missed (the goal:
# at most tilda's).
#
# On this X server GTK's OpenGL setup falls back to Mesa's software rasteriser, which maps some
# 45 MB of LLVM into tilda; a desktop with a GPU driver does not. tilda is therefore measured as
# started and with GDK_GL=disable, and the goal is taken against the smaller figure.
#   usage: bench/memory/one-tab-rss.sh <Dunmar executable> [settle seconds, default 5]
# tilda is a Debian package (apt-get install tilda); without it only xterm is measured beside.
set -euo pipefail
exe=$(realpath "${1:?usage: one-tab-rss.sh <Dunmar executable> [settle seconds]}")
settle=${2:-5}
if [ -z "${DUNMAR_BENCH_BUS:-}" ]; then
    exec env DUNMAR_BENCH_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/../lib/x11-session.sh"
x11_session_start
mark=$work/prompt-time
echo "PROMPT_COMMAND='[ -e \"$mark\" ] || : >\"$mark\"'" >"$work/home/.bash_profile"
echo "precmd() { [ -e \"$mark\" ] || : >\"$mark\"; }" >"$work/home/.zshrc"
peer_shell=/bin/bash
[ -x /bin/zsh ] && peer_shell=/bin/zsh

window_shown() {
    local id
    for id in $(xdotool search --class "$1" 2>/dev/null); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && return 0
    done
    return 1
}
window_gone() { ! window_shown "$1"; }

measure() {
    local name=$1 class=$2 pid
    shift 2
    rm -f "$mark"
    setsid "${x11_env[@]}" "$@" </dev/null >"$work/program.log" 2>&1 &
    pid=$!
    wait_until 30 window_shown "$class" && wait_until 30 test -e "$mark" ||
        { echo "one-tab-rss: $name did not come up" >&2; cat "$work/program.log" >&2; exit 1; }
    sleep "$settle"
    awk -v n="$name" '/^Rss:/ {r = $2} /^Pss:/ {p = $2} /^Private_Dirty:/ {d = $2}
        END {printf "%-14s RSS %6.1f MB   PSS %6.1f MB   private dirty %6.1f MB\n", n, r / 1024, p / 1024, d / 1024}' \
        "/proc/$pid/smaps_rollup" | tee -a "$work/figures"
    kill -TERM -- -"$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    wait_until 10 window_gone "$class" || true
}

measure xterm XTerm env SHELL="$peer_shell" xterm -ls
if command -v tilda >/dev/null; then
    # A configuration in place, so that tilda opens its terminal and not its first-run wizard.
    mkdir -p "$work/config/tilda"
    printf 'show_on_monitor="Default"\nkey="<Control>F1"\n' >"$work/config/tilda/config_0"
    measure tilda Tilda env SHELL="$peer_shell" tilda
    measure "tilda (no GL)" Tilda env SHELL="$peer_shell" GDK_GL=disable tilda
else
    echo "one-tab-rss: tilda is not installed (apt-get install tilda); measuring beside xterm only" >&2
fi
mkdir -p "$work/config/dunmar"
measure Dunmar Dunmar "$exe"
awk 'function rss() { match($0, /RSS +[0-9.]+/); return substr($0, RSTART + 4) + 0 }
    /^tilda/ {r = rss(); if (t == "" || r < t) t = r}
    /^Dunmar/ {d = rss()}
    END {if (t != "") printf "Dunmar RSS %.1f MB = %.2f x tilda'"'"'s %.1f MB (goal: at most tilda'"'"'s) %s\n", d, d / t, t, (d <= t ? "met" : "missed")}' \
    "$work/figures"
