#!/usr/bin/env bash
# Whether the speech model's memory goes back once dictation rests: Dunmar with dictation switched
# on by someone who has dictated before (so the model is loaded a moment after start), its
# resident memory before the model is in, with the model in, and after the program has let the
# model go (five minutes without dictation, and a little more). Prints each in MB and met/missed:
# the memory after the release is within 5 MB of the memory before the model came.
#   usage: bench/memory/speech-model-rss.sh <Dunmar executable> [minutes to wait for the release, default 5.5]
set -euo pipefail
exe=$(realpath "${1:?usage: speech-model-rss.sh <Dunmar executable> [minutes]}")
minutes=${2:-5.5}
[ -d /usr/share/pocketsphinx/model/en-us ] ||
    { echo "speech-model-rss: the English speech model is missing (scripts/install-deps installs it)" >&2; exit 1; }
if [ -z "${DUNMAR_BENCH_BUS:-}" ]; then
    exec env DUNMAR_BENCH_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/../lib/x11-session.sh"
x11_session_start
mkdir -p "$work/config/dunmar"
echo '{"dictationEnabled": true, "dictationFnConflictShown": true}' >"$work/config/dunmar/defaults.json"

rss_mb() { awk '/^Rss:/ {printf "%.1f", $2 / 1024}' "/proc/$program/smaps_rollup"; }
window_shown() { xdotool search --onlyvisible --class Dunmar >/dev/null 2>&1; }

setsid "${x11_env[@]}" "$exe" </dev/null >"$work/program.log" 2>&1 &
program=$!
x11_track "$program"
wait_until 30 window_shown || { echo "speech-model-rss: the window did not appear" >&2; cat "$work/program.log" >&2; exit 1; }
# The model is asked for two seconds after the start; before that, the program as one tab has it.
sleep 1
before=$(rss_mb)
sleep 14
loaded=$(rss_mb)
sleep "$(awk -v m="$minutes" 'BEGIN {print m * 60 - 15}')"
released=$(rss_mb)
printf 'before the model   RSS %6s MB\n' "$before"
printf 'model loaded       RSS %6s MB\n' "$loaded"
printf 'after the release  RSS %6s MB   (%s min after start)\n' "$released" "$minutes"
awk -v b="$before" -v l="$loaded" -v r="$released" 'BEGIN {
    printf "given back %.1f of %.1f MB: %s\n", l - r, l - b, (r - b <= 5 ? "met" : "missed") }'
