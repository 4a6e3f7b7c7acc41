#!/usr/bin/env bash
# A 40 MB file opened in Dunmar's editor and in mousepad, side by side: three interleaved rounds, each
# with the time to the first screen of text, the time to the whole text, the memory with it open and
# (for Dunmar) the longest wait of input meanwhile; then the ratios Dunmar / mousepad. Three kinds of
# file: a log of short lines, the same text as one single line (a log without breaks, a minified
# script), and 40 lines of 1 MB. Dunmar's figures come from its editor bench (the running program
# with its window on show), mousepad's from the program; both on the same private X server:
# mousepad's first screen is its window on show, its whole load the moment its processor time stops
# growing (both given up after 300 s). Without mousepad, Dunmar's figures alone (offscreen), with a
# word on why.
#   usage: bench/editor/big-file.sh <build folder> [rounds, default 3] [kinds, default "log one-line long-lines"]
set -euo pipefail
build=$(realpath "${1:?usage: big-file.sh <build folder> [rounds]}")
rounds=${2:-3}
bench="$build/bench/editor/editor_bench"
[ -x "$bench" ] || { echo "big-file: $bench is missing (build the target editor_bench)" >&2; exit 1; }
source "$(dirname "$0")/../lib/x11-session.sh"

kinds=${3:-log one-line long-lines}
line='2026-12-11 02:00:00 INFO request served in 12 ms from cache'
# make_file <kind> <path>: 40 MB of the log line, as lines, as one line, or as 40 lines of 1 MB.
make_file() {
    case "$1" in
    log) awk -v l="$line" 'BEGIN { while (n < 40 * 1024 * 1024) { print l; n += length(l) + 1 } }' >"$2" ;;
    one-line) awk -v l="$line; " 'BEGIN { while (n < 40 * 1024 * 1024) { printf "%s", l; n += length(l) } }' >"$2" ;;
    long-lines) awk -v l="$line; " 'BEGIN { for (i = 0; i < 40; i++) { n = 0; while (n < 1024 * 1024) { printf "%s", l; n += length(l) }; print "" } }' >"$2" ;;
    *) echo "big-file: no kind of file called $1 (log, one-line, long-lines)" >&2; exit 1 ;;
    esac
}

have_mousepad=1
command -v mousepad >/dev/null || { have_mousepad=0; echo "big-file: mousepad is not installed (Debian package mousepad): Dunmar's figures only"; }
[ $have_mousepad = 1 ] && x11_session_start

now_ms() { date +%s%3N; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null; }
rss_mb() { awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }

mousepad_round() {
    rm -rf "$work/mp-home" && mkdir -p "$work/mp-home"
    local start pid shown full last now ticks settled_at
    start=$(now_ms)
    HOME="$work/mp-home" XDG_CONFIG_HOME="$work/mp-home/config" NO_AT_BRIDGE=1 \
        setsid mousepad --disable-server "$file" </dev/null >/dev/null 2>&1 &
    pid=$!
    x11_track "$pid"
    until xdotool search --onlyvisible --pid "$pid" --name "$(basename "$file")" >/dev/null 2>&1; do
        if [ $(($(now_ms) - start)) -ge 300000 ]; then
            echo "big-file: mousepad showed no window in 300 s" >&2
            kill "$pid" 2>/dev/null || true
            return 1
        fi
        sleep 0.01
    done
    shown=$(($(now_ms) - start))
    # The whole text is in when the processor time has stopped growing for 300 ms.
    last=$(cpu_ticks "$pid"); settled_at=$(now_ms)
    while :; do
        sleep 0.02
        ticks=$(cpu_ticks "$pid"); now=$(now_ms)
        if [ "$ticks" != "$last" ]; then last=$ticks; settled_at=$now; fi
        [ $((now - settled_at)) -lt 300 ] || break
        [ $((now - start)) -lt 300000 ] || { echo "big-file: mousepad still busy after 300 s" >&2; break; }
    done
    full=$((settled_at - start))
    echo "$shown $full $(rss_mb "$pid")"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

for kind in $kinds; do
    file="$work/big-$kind.log"
    make_file "$kind" "$file"
    echo "A 40 MB file, $kind ($(stat -c %s "$file") bytes, $(wc -l <"$file") line breaks), $rounds rounds; load $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
    printf '%-6s %-9s %14s %12s %10s %16s\n' round editor "first screen ms" "whole ms" "RSS MB" "worst input ms"
    d_first=() d_full=() d_rss=() m_first=() m_full=() m_rss=()
    for round in $(seq "$rounds"); do
        if [ $have_mousepad = 1 ]; then
            read -r f w r i < <("${x11_env[@]}" QT_QPA_PLATFORM=xcb "$bench" --open "$file" 2>/dev/null | tail -1)
        else
            read -r f w r i < <(QT_QPA_PLATFORM=offscreen "$bench" --open "$file" 2>/dev/null | tail -1)
        fi
        d_first+=("$f"); d_full+=("$w"); d_rss+=("$r")
        printf '%-6s %-9s %14s %12s %10s %16s\n' "$round" Dunmar "$f" "$w" "$r" "$i"
        if [ $have_mousepad = 1 ]; then
            read -r f w r < <(mousepad_round) || true
            m_first+=("$f"); m_full+=("$w"); m_rss+=("$r")
            printf '%-6s %-9s %14s %12s %10s %16s\n' "$round" mousepad "$f" "$w" "$r" "-"
        fi
    done
    if [ $have_mousepad = 1 ]; then
        echo "Ratios Dunmar / mousepad per round (goals: first screen <= 1, whole <= 1.5, memory <= 1):"
        for i in $(seq 0 $((rounds - 1))); do
            awk -v a="${d_first[$i]}" -v b="${m_first[$i]}" -v c="${d_full[$i]}" -v d="${m_full[$i]}" \
                -v e="${d_rss[$i]}" -v f="${m_rss[$i]}" -v r=$((i + 1)) \
                'function q(x, y) { return y > 0 ? sprintf("%.2f", x / y) : "-" }
             BEGIN { printf "round %d: first screen %s   whole %s   memory %s\n", r, q(a, b), q(c, d), q(e, f) }'
        done
    fi
    rm -f "$file"
done
