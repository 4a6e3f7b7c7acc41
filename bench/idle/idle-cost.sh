#!/usr/bin/env bash
# What an idle Dunmar costs: the program on a private X server (Xvfb with openbox) with one idle
# shell, its window shown and then hidden; for each, the CPU time it used and how often its threads
# woke up over a quiet stretch. The goal, in every case: under 0.05 % of one core shown and under
# 0.01 % hidden (an idle program does nothing while nothing changes):
#   default    the default settings
#   dictation  dictation switched on but not used
#   git        the git panel open on a clean repository the shell stands in
#   usage      the usage badge on, with a sign-in token to poll with
#   picker     the web picker's panel open with no browser running
#   usage: bench/idle/idle-cost.sh <Dunmar executable> [seconds per stretch, default 30] [case...]
set -euo pipefail
exe=$(realpath "${1:?usage: idle-cost.sh <Dunmar executable> [seconds] [case...]}")
seconds=${2:-30}
shift $(($# >= 2 ? 2 : 1))
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(default dictation git usage picker)
# The figures go to descriptor 3; what the session bus and the services it starts (the keyring)
# print goes nowhere.
if [ -z "${DUNMAR_BENCH_BUS:-}" ]; then
    exec 3>&1
    exec env DUNMAR_BENCH_BUS=1 dbus-run-session -- bash "$0" "$exe" "$seconds" "${cases[@]}" >/dev/null
fi
source "$(dirname "$0")/../lib/x11-session.sh"
x11_session_start
hz=$(getconf CLK_TCK)

main_window=""
find_window() {
    local id
    for id in $(xdotool search --class Dunmar 2>/dev/null); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
        if xwininfo -id "$id" | awk '/Width:/ {exit !($2 >= 320)}'; then main_window=$id; return 0; fi
    done
    return 1
}
is_unmapped() { xwininfo -id "$main_window" 2>/dev/null | grep -q 'Map State: IsUnMapped'; }

# Clock ticks of CPU time of the children the program has waited for (the git panel's git
# commands). The program's own time is read per thread in nanoseconds (schedstat): in clock ticks
# a 30 s stretch would see only steps of 0.03 %, a third of the goal.
child_ticks() { awk '{print $16 + $17}' "/proc/$program/stat"; }
# Per thread: nanoseconds on a processor and voluntary wake-ups, so that a worker thread that ends
# during the stretch does not count as negative.
threads() {
    local task
    for task in /proc/"$program"/task/*; do
        echo "${task##*/} $(awk '{print $1}' "$task/schedstat" 2>/dev/null) $(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status" 2>/dev/null)"
    done
}
measure() {
    local label=$1 settle=$2 c0 c1 own
    sleep "$settle" # the start, the fade and the shell's first prompt settle first
    c0=$(child_ticks)
    threads >"$work/threads-before"
    sleep "$seconds"
    c1=$(child_ticks)
    threads >"$work/threads-after"
    # Threads there at the end: their time and wake-ups since the start, or since they began.
    own=$(awk 'NR == FNR {ns[$1] = $2; w[$1] = $3; next}
        NF == 3 {t += $2 - ($1 in ns ? ns[$1] : 0); s += $3 - ($1 in w ? w[$1] : 0)} END {print t + 0, s + 0}' \
        "$work/threads-before" "$work/threads-after")
    awk -v c="$case_name" -v l="$label" -v own="$own" -v kids=$((c1 - c0)) -v s="$seconds" -v hz="$hz" 'BEGIN {
        split(own, o, " ")
        cpu = 100 * (o[1] / 1e9 + kids / hz) / s
        goal = l == "hidden" ? 0.01 : 0.05
        # What one wake-up costs tells a busy machine (the same wake-ups, each dearer) from more work.
        per = o[2] > 0 ? sprintf("%.2f ms", o[1] / 1e6 / o[2]) : "-"
        printf "%-10s %-7s CPU %.3f %% of one core   wake-ups %.1f /s (%s each)   (goal < %.2f %%) %s\n",
            c, l, cpu, o[2] / s, per, goal, cpu < goal ? "met" : "missed" }' >&3
}

# Opens a command of the palette by its title: two taps of Control, the title, Return.
palette_command() {
    xdotool key --clearmodifiers Control_L
    sleep 0.1
    xdotool key Control_L
    sleep 0.5
    xdotool type --delay 30 "$1"
    sleep 0.3
    xdotool key Return
}

port_taken() { (exec 9<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

prepare_case() {
    rm -rf "$work/home" "$work/config"
    mkdir -p "$work/home" "$work/config/dunmar"
    local settings='{}'
    case $case_name in
        default) ;;
        # Switched on by someone who has dictated before: the model is loaded a moment after
        # the start and stays in for minutes, the state whose idle cost counts.
        dictation) settings='{"dictationEnabled": true, "dictationFnConflictShown": true}' ;;
        git)
            git init -q "$work/home/repo"
            git -C "$work/home/repo" -c user.name=bench -c user.email=bench@localhost commit -q --allow-empty -m start
            # Both shells Dunmar may start stand in the repository from their first prompt.
            echo 'cd ~/repo' >"$work/home/.zshrc"
            echo 'cd ~/repo' >"$work/home/.bash_profile"
            ;;
        usage)
            settings='{"showAIUsage": true}'
            mkdir -p "$work/home/.claude"
            echo '{"claudeAiOauth": {"accessToken": "idle-bench-token"}}' >"$work/home/.claude/.credentials.json"
            chmod 600 "$work/home/.claude/.credentials.json"
            ;;
        picker)
            # "No browser": the picker must find no DevTools port answering. It looks on 9222, or
            # on 9221 for the second browser choice; take one that nothing on this machine holds.
            if port_taken 9222; then
                if port_taken 9221; then
                    echo "idle-cost: ports 9221 and 9222 are both taken: the picker case talks to that browser" >&2
                else
                    settings='{"webPickerBrowser": 1}'
                fi
            fi
            ;;
        *) echo "idle-cost: unknown case $case_name" >&2; exit 1 ;;
    esac
    echo "$settings" >"$work/config/dunmar/defaults.json"
}

for case_name in "${cases[@]}"; do
    prepare_case
    setsid "${x11_env[@]}" "$exe" </dev/null >"$work/program.log" 2>&1 &
    program=$!
    x11_track "$program"
    wait_until 30 find_window || { echo "idle-cost: the window did not appear" >&2; cat "$work/program.log" >&2; exit 1; }
    xdotool windowactivate "$main_window" 2>/dev/null || true
    sleep 2
    case $case_name in
        git) palette_command Git ;;
        picker) palette_command WebPicker ;;
    esac
    # Shown: a blinking cursor rests after 15 s without keys or output, so that is waited out too.
    measure shown 20
    [ -n "${IDLE_SCREENSHOT:-}" ] && xwd -root -silent >"$IDLE_SCREENSHOT-$case_name.xwd"
    xdotool key ctrl+grave
    wait_until 5 is_unmapped || { echo "idle-cost: the hot key did not hide the window" >&2; exit 1; }
    measure hidden 5
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
done
