#!/usr/bin/env bash
# A start with many saved tabs: for 10, 100 and 1,000 saved terminal tabs (each in a folder of its
# own, running a login bash), the time from launch to the window on screen, to the last shell
# started (the window comes first: the shells of the tabs not on show start behind it), to every
# shell's first prompt, and, after a SIGTERM sent then, to the end of the program; with the
# processor time the program had used by the prompts. Beside it the peer: the same number of login shells started on
# pseudo-terminals of their own by a small script, nothing else, to their prompts.
# The goals: the window for the most tabs within 3x the time for the fewest plus the shells' own
# start (the restore costs time in proportion to the tabs, not to their square), and the window
# before the last shell has started.
#   usage: bench/startup/restore-time.sh <Dunmar executable> [runs, default 3] [tab counts, default 10 100 1000]
set -euo pipefail
exe=$(realpath "${1:?usage: restore-time.sh <Dunmar executable> [runs] [tab counts...]}")
runs=${2:-3}
shift $(($# >= 2 ? 2 : 1))
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10 100 1000)
if [ -z "${DUNMAR_BENCH_BUS:-}" ]; then
    exec env DUNMAR_BENCH_BUS=1 dbus-run-session -- bash "$0" "$exe" "$runs" "${counts[@]}"
fi
source "$(dirname "$0")/../lib/x11-session.sh"
x11_session_start

mark=$work/prompts
# Every shell notes the time of its first prompt, one line each.
cat >"$work/home/.bash_profile" <<PROFILE
PROMPT_COMMAND='[ -n "\$bench_marked" ] || { bench_marked=1; date +%s%N >>"$mark"; }'
PROFILE

now_ns() { date +%s%N; }
window_shown() {
    local id
    for id in $(xdotool search --class Dunmar 2>/dev/null); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
        xwininfo -id "$id" | awk '/Width:/ {exit !($2 >= 320)}' && return 0
    done
    return 1
}
prompts() { [ -e "$mark" ] && wc -l <"$mark" || echo 0; }
shells_started() {
    local count
    count=$(pgrep -c -P "$1" 2>/dev/null)
    [ "${count:-0}" -ge "$2" ]
}
all_prompted() { [ "$(prompts)" -ge "$1" ]; }
cpu_ms() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {print int(s / 1e6)}'; }

# The saved tabs: n terminal tabs, each in its own folder, the last one on show.
seed_session() {
    local n=$1
    rm -rf "$work/home/tabs" "$work/config/dunmar"
    mkdir -p "$work/config/dunmar"
    /usr/bin/python3 - "$n" "$work/home/tabs" "$work/config/dunmar/defaults.json" <<'PY'
import json, os, sys
n, folder, path = int(sys.argv[1]), sys.argv[2], sys.argv[3]
tabs = []
for i in range(n):
    cwd = os.path.join(folder, "t%03d" % i)
    os.makedirs(cwd)
    tabs.append({"shell": "/bin/bash", "cwd": cwd, "tabId": "BENCH-%d" % i,
                 "colorHue": i / n, "gitPosition": "none"})
with open(path, "w") as f:
    json.dump({"sessionTabs": tabs, "sessionActiveTab": n - 1}, f)
os.chmod(path, 0o600)
PY
}

# One start with n saved tabs: prints ms to the window, ms to every prompt, processor ms by then,
# ms from SIGTERM to the end, ms to the last shell started.
launch_once() {
    local n=$1 start pid shown_at started_at prompted_at cpu term_at ended_at
    seed_session "$n"
    rm -f "$mark"
    rm -rf "$work/home/.local/state" "$work/run"/* 2>/dev/null || true
    start=$(now_ns)
    setsid "${x11_env[@]}" "$exe" </dev/null >"$work/program.log" 2>&1 &
    pid=$!
    wait_until 600 window_shown || { echo "restore-time: no window with $n tabs" >&2; cat "$work/program.log" >&2; exit 1; }
    shown_at=$(now_ns)
    wait_until 600 shells_started "$pid" "$n" || { echo "restore-time: not every shell started with $n tabs" >&2; exit 1; }
    started_at=$(now_ns)
    wait_until 600 all_prompted "$n" || { echo "restore-time: only $(prompts) of $n shells prompted" >&2; exit 1; }
    prompted_at=$(sort -n "$mark" | tail -1)
    cpu=$(cpu_ms "$pid")
    term_at=$(now_ns)
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
    ended_at=$(now_ns)
    pkill -KILL -s "$pid" 2>/dev/null || true # shells left behind by a fault, if any
    echo "$(((shown_at - start) / 1000000)) $(((prompted_at - start) / 1000000)) $cpu $(((ended_at - term_at) / 1000000))" \
        "$(((started_at - start) / 1000000))"
}

# The peer: n login shells on pseudo-terminals of their own, to their first prompts.
shells_once() {
    local n=$1
    rm -f "$mark"
    /usr/bin/python3 - "$n" "$mark" "$work/home" <<'PY'
import os, pty, select, signal, sys, time
n, mark, home = int(sys.argv[1]), sys.argv[2], sys.argv[3]
env = {"PATH": os.environ["PATH"], "HOME": home, "TERM": "xterm-256color", "LANG": "C.UTF-8"}
start = time.time_ns()
children = []
for i in range(n):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(home)
        os.execve("/bin/bash", ["-bash"], env)
    children.append((pid, fd))
fds = [fd for _, fd in children]
def prompted():
    try:
        with open(mark) as f:
            return sum(1 for _ in f)
    except FileNotFoundError:
        return 0
while prompted() < n:
    ready, _, _ = select.select(fds, [], [], 0.01)
    for fd in ready:
        try:
            os.read(fd, 65536)
        except OSError:
            fds.remove(fd)
with open(mark) as f:
    last = max(int(line) for line in f)
print((last - start) // 1000000)
for pid, fd in children:
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    os.close(fd)
PY
}

median() { sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : int((a[NR / 2] + a[NR / 2 + 1]) / 2)}'; }
column_of() { local n=$1; shift; printf '%s\n' "$@" | awk -v n="$n" '{print $n}'; }

declare -A window_ms shells_ms last_shell_ms
printf '%5s  %9s  %11s  %10s  %9s  %12s  %14s\n' tabs window "last shell" prompts cpu "end on TERM" "shells alone"
for n in "${counts[@]}"; do
    results=() peer=()
    for _ in $(seq "$runs"); do
        results+=("$(launch_once "$n")")
        peer+=("$(shells_once "$n")")
    done
    window_ms[$n]=$(column_of 1 "${results[@]}" | median)
    last_shell_ms[$n]=$(column_of 5 "${results[@]}" | median)
    shells_ms[$n]=$(printf '%s\n' "${peer[@]}" | median)
    printf '%5s  %6s ms  %8s ms  %7s ms  %6s ms  %9s ms  %11s ms   (windows: %s)\n' "$n" "${window_ms[$n]}" \
        "$(column_of 5 "${results[@]}" | median)" "$(column_of 2 "${results[@]}" | median)" "$(column_of 3 "${results[@]}" | median)" \
        "$(column_of 4 "${results[@]}" | median)" "${shells_ms[$n]}" "$(column_of 1 "${results[@]}" | tr '\n' ' ')"
done
first=${counts[0]}
last=${counts[-1]}
if [ "$first" != "$last" ]; then
    target=$((3 * window_ms[$first] + shells_ms[$last]))
    printf 'target   %s tabs within 3 x %s tabs + %s shells alone = %s ms: %s ms (load %s) %s\n' "$last" "$first" \
        "$last" "$target" "${window_ms[$last]}" "$(cut -d' ' -f1 /proc/loadavg)" \
        "$([ "${window_ms[$last]}" -le "$target" ] && echo met || echo missed)"
fi
for n in "${counts[@]}"; do
    printf 'window before the last shell, %s tabs: %s ms before %s ms: %s\n' "$n" "${window_ms[$n]}" \
        "${last_shell_ms[$n]}" "$([ "${window_ms[$n]}" -lt "${last_shell_ms[$n]}" ] && echo met || echo missed)"
done
