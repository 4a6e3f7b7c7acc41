# Sourced by the benchmark scripts that start a program on a private X server: Xvfb with openbox,
# a scratch HOME and runtime folder, and clean-up of everything started, whatever way the script ends.
# After `x11_session_start`: $work (scratch folder), $DISPLAY, and `x11_track <pid>` to have a
# process stopped at the end.

for tool in Xvfb openbox xdotool xwininfo xprop; do
    command -v "$tool" >/dev/null || { echo "$(basename "$0"): $tool is missing (scripts/install-deps installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
x11_pids=()
x11_track() { x11_pids+=("$1"); }
x11_cleanup() {
    for pid in "${x11_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${x11_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap x11_cleanup EXIT

# wait_until <seconds> <command...>: polls the command every 10 ms until it succeeds.
wait_until() {
    local tries=$(($1 * 100))
    shift
    for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.01; done
    return 1
}

x11_session_start() {
    mkdir -p "$work/home" "$work/run" "$work/config"
    chmod 700 "$work/run"
    Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
    x11_track $!
    wait_until 30 test -s "$work/display" || { echo "$(basename "$0"): Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
    openbox --sm-disable >/dev/null 2>&1 &
    x11_track $!
    wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    wait_until 30 wm_ready || { echo "$(basename "$0"): openbox did not start" >&2; exit 1; }
    x11_program_env
}

# The environment a program under measurement gets, as a command prefix in the array x11_env:
# nothing from the caller's session but the path and the session bus.
x11_program_env() {
    x11_env=(env -i PATH="$PATH" LANG=C.UTF-8 DISPLAY="$DISPLAY" HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
        XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/home/.local/state"
        DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-}" SHELL=/bin/bash)
}
