#!/usr/bin/env bash
# From launch to a usable prompt: Dunmar against xterm on the same private X server, both running
# the same login bash. A run ends when the shell has drawn its first prompt (its PROMPT_COMMAND
# writes the time) and the program's window is on screen, whichever comes last. Prints the median
# of each and the target: xterm's time, plus Dunmar's fixed 400 ms delay before the window fades
# in, plus 150 ms; with each, the processor time the program itself had used by then (all its
# threads), a figure that a busy machine changes far less than the wall-clock time.
#   usage: bench/startup/startup-time.sh <Dunmar executable> [runs, default 5]
set -euo pipefail
exe=$(realpath "${1:?usage: startup-time.sh <Dunmar executable> [runs]}")
runs=${2:-5}
command -v xterm >/dev/null || { echo "startup-time: xterm is missing (scripts/install-deps installs it)" >&2; exit 1; }
if [ -z "${DUNMAR_BENCH_BUS:-}" ]; then
    exec env DUNMAR_BENCH_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/../lib/x11-session.sh"
x11_session_start

mark=$work/prompt-time
# Both programs start the same login shell (Dunmar's first choice, zsh where it is installed);
# its first prompt notes the time once.
cat >"$work/home/.bash_profile" <<PROFILE
PROMPT_COMMAND='[ -e "$mark" ] || date +%s%N >"$mark"'
PROFILE
cat >"$work/home/.zshrc" <<PROFILE
precmd() { [ -e "$mark" ] || date +%s%N >"$mark"; }
PROFILE
peer_shell=/bin/bash
[ -x /bin/zsh ] && peer_shell=/bin/zsh

now_ns() { date +%s%N; }
# A window of the class at least 320 px wide that is viewable.
window_shown() {
    local id
    for id in $(xdotool search --class "$1" 2>/dev/null); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
        xwininfo -id "$id" | awk '/Width:/ {exit !($2 >= 320)}' && return 0
    done
    return 1
}

window_gone() { ! window_shown "$1"; }

# The processor time of every thread of a process, in ms.
cpu_ms() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {print int(s / 1e6)}'; }

# One launch: prints the milliseconds from launch to prompt-and-window, and the processor time the
# program had used by then.
launch_once() {
    local class=$1 shown_at prompt_at start pid cpu
    shift
    rm -f "$mark"
    rm -rf "$work/home/.local/state" "$work/config/dunmar" "$work/run"/* 2>/dev/null || true
    start=$(now_ns)
    setsid "${x11_env[@]}" "$@" </dev/null >"$work/program.log" 2>&1 &
    pid=$!
    wait_until 30 window_shown "$class" || { echo "startup-time: $class did not show a window" >&2; cat "$work/program.log" >&2; exit 1; }
    shown_at=$(now_ns)
    wait_until 30 test -s "$mark" || { echo "startup-time: $class's shell did not prompt" >&2; exit 1; }
    prompt_at=$(cat "$mark")
    cpu=$(cpu_ms "$pid")
    kill -TERM -- -"$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    wait_until 10 window_gone "$class" || true
    echo "$(((prompt_at > shown_at ? prompt_at : shown_at) / 1000000 - start / 1000000)) $cpu"
}

median() { sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : int((a[NR / 2] + a[NR / 2 + 1]) / 2)}'; }

xterm_runs=() dunmar_runs=()
for _ in $(seq "$runs"); do
    xterm_runs+=("$(launch_once XTerm env SHELL="$peer_shell" xterm -ls)")
    dunmar_runs+=("$(launch_once Dunmar "$exe")")
done
column_of() { local n=$1; shift; printf '%s\n' "$@" | awk -v n="$n" '{print $n}'; }
xterm_ms=$(column_of 1 "${xterm_runs[@]}" | median)
dunmar_ms=$(column_of 1 "${dunmar_runs[@]}" | median)
xterm_cpu=$(column_of 2 "${xterm_runs[@]}" | median)
dunmar_cpu=$(column_of 2 "${dunmar_runs[@]}" | median)
target=$((xterm_ms + 400 + 150))
load=$(cut -d' ' -f1 /proc/loadavg)
printf '%-8s %6s ms, %5s ms of processor time   (runs: %s)\n' xterm "$xterm_ms" "$xterm_cpu" \
    "$(column_of 1 "${xterm_runs[@]}" | tr '\n' ' ')"
printf '%-8s %6s ms, %5s ms of processor time   (runs: %s)\n' Dunmar "$dunmar_ms" "$dunmar_cpu" \
    "$(column_of 1 "${dunmar_runs[@]}" | tr '\n' ' ')"
printf '%-8s %6s ms   (xterm + 400 ms show delay + 150 ms; Dunmar at %.2f of it, load %s) %s\n' target "$target" \
    "$(awk -v d="$dunmar_ms" -v t="$target" 'BEGIN {print d / t}')" "$load" \
    "$([ "$dunmar_ms" -le "$target" ] && echo met || echo missed)"
