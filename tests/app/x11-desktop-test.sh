#!/usr/bin/env bash
# The program on a desktop of its own: a private Xvfb with openbox as the window manager and trayer
# as the tray, on a private session bus, driven with xdotool and checked with xprop, xwininfo and
# the screen's pixels. Every process it starts is stopped again by its id.
#   usage: x11-desktop-test.sh <Dunmar executable> <scenario> [screenshot.png]
# Scenarios: modules, workspaces, under-tray, hot-key, palette-after-hot-key, comes-back, click-outside, always-on-top, shape, detach-restart, chords,
# dialog-focus, file-dialog, hot-key-dialog, unsaved-sigterm, unsaved-exits, unsaved-x-loss, drags, shell-switch-key, modal-keys,
# double-control, split-close, active-pane, answer-keys, editor-keys, late-manager, keys-only.
set -euo pipefail

exe=${1:?usage: x11-desktop-test.sh <Dunmar executable> <scenario> [screenshot.png]}
scenario=${2:?scenario missing}
shot=${3:-}
# A private session bus around everything (the tray icon looks for a tray service on it).
if [ -z "${DUNMAR_X11_TEST_BUS:-}" ]; then
    exec env DUNMAR_X11_TEST_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
. "$(dirname "$0")/../support/test-programs.sh"
need_programs Xvfb openbox trayer xdotool xwininfo xprop xwd

work=$(mktemp -d)
pids=()
program=""
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "x11-desktop-test [$scenario]: $*" >&2
    echo "--- program output ---" >&2
    cat "$work/program.log" >&2 2>/dev/null || true
    exit 1
}
# Polls a command every 50 ms for up to $1 seconds.
wait_until() {
    local seconds=$1
    shift
    local tries=$((seconds * 20))
    for _ in $(seq "$tries"); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}

mkdir -p "$work/home" "$work/run" "$work/config/dunmar"
chmod 700 "$work/run"

# The server picks a free display and writes its number to descriptor 3; a black root makes the
# window's outline easy to tell from the desktop.
# -noreset: an X server resets when its last client leaves, and a client that connects during the
# reset is refused (the readiness probes below connect and leave before the window manager is in).
Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp -noreset -br 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_until 30 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

# The window manager and the tray; a scenario of a manager that comes after the program starts them
# itself.
manager=""
start_manager() {
    openbox --sm-disable >>"$work/openbox.log" 2>&1 &
    manager=$!
    pids+=("$manager")
}
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
start_desktop() {
    start_manager
    wait_until 30 wm_ready ||
        fail "openbox did not start: $(cat "$work/openbox.log"); the X server said: $(cat "$work/xvfb.log")"

    # The tray: a 24-high strip at the top right that the window manager keeps free of windows.
    trayer --edge top --align right --widthtype request --height 24 --SetDockType true --SetPartialStrut true \
        --transparent false >"$work/trayer.log" 2>&1 &
    pids+=($!)
    # The whole tree is read first: "grep -q" would stop at the match, and xwininfo, still writing a
    # tree longer than its buffer, would die of the closed pipe and fail the check under pipefail.
    tray_ready() { [[ "$(xwininfo -root -tree 2>/dev/null)" == *'("panel" "trayer")'* ]]; }
    wait_until 10 tray_ready || fail "trayer did not start: $(cat "$work/trayer.log")"
}
[ "$scenario" = late-manager ] || start_desktop

# ---- the program ---------------------------------------------------------------------------

start_program() {
    env -i PATH="$PATH" LANG=C.UTF-8 DISPLAY="$DISPLAY" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
        ${DUNMAR_TEST_SESSION:+DUNMAR_TEST_SESSION="$DUNMAR_TEST_SESSION"} \
        XDG_CONFIG_HOME="$work/config" DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" \
        "$exe" >>"$work/program.log" 2>&1 &
    program=$!
    pids+=("$program")
}
stop_program() {
    kill -TERM "$program"
    local status=0
    wait "$program" || status=$?
    [ "$status" -eq 0 ] || fail "SIGTERM ended the program with status $status"
}
# Writes settings before a start, as a user's earlier run would have left them.
seed_settings() { printf '%s\n' "$1" >"$work/config/dunmar/defaults.json"; }

# x y width height of a window on the screen.
geometry_of() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
is_mapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
is_unmapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsUnMapped'; }

# The program's windows: the drop-down window, and the icon inside the tray.
main_window=""
tray_icon=""
find_windows() {
    main_window=""
    tray_icon=""
    local id g
    for id in $(xdotool search --class Dunmar 2>/dev/null); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
        read -r _ _ w h <<<"$(geometry_of "$id")"
        if [ "$w" -ge 320 ] && [ "$h" -ge 220 ]; then main_window=$id; fi
        if [ "$w" -le 48 ] && [ "$h" -le 48 ] && [ "$w" -ge 8 ]; then tray_icon=$id; fi
    done
    [ -n "$main_window" ] && [ -n "$tray_icon" ]
}
# The window is shown and its fade and slide are over: its place and its opacity have stopped
# changing over three looks 0.1 s apart (a key pressed during the fade is kept for its end).
look_of() { echo "$(geometry_of "$1") $(xprop -id "$1" _NET_WM_WINDOW_OPACITY 2>/dev/null)"; }
settled() {
    local a b c
    a=$(look_of "$main_window")
    sleep 0.1
    b=$(look_of "$main_window")
    sleep 0.1
    c=$(look_of "$main_window")
    [ "$a" = "$b" ] && [ "$b" = "$c" ]
}
launch() {
    start_program
    wait_until 30 find_windows || fail "the window and the tray icon did not both appear"
    wait_until 5 settled || fail "the window kept moving"
}

# The colour of one screen pixel as "r g b", read from an xwd dump of the root window.
pixel() {
    xwd -root -silent >"$work/screen.xwd"
    /usr/bin/python3 - "$work/screen.xwd" "$1" "$2" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
f = struct.unpack(">25I", data[:100])
header_size, width, bpp, line, ncolors = f[0], f[4], f[11], f[12], f[19]
x, y = int(sys.argv[2]), int(sys.argv[3])
offset = header_size + ncolors * 12 + y * line + x * (bpp // 8)
order = "<" if f[7] == 0 else ">"
value = struct.unpack(order + "I", data[offset:offset + 4])[0]
print((value >> 16) & 255, (value >> 8) & 255, value & 255)
PY
}
is_black() { [ "$(pixel "$1" "$2")" = "0 0 0" ]; }

# ---- the scenarios ------------------------------------------------------------------------

scenario_under_tray() {
    launch
    read -r ix iy iw ih <<<"$(geometry_of "$tray_icon")"
    read -r x y w h <<<"$(geometry_of "$main_window")"
    local centre=$((ix + iw / 2))
    [ "$y" -eq $((iy + ih + 4)) ] || fail "the window's top is at $y, not 4 under the icon (icon $ix,$iy ${iw}x$ih)"
    [ "$centre" -gt "$x" ] && [ "$centre" -lt $((x + w)) ] || fail "the icon ($centre) is not over the window ($x..$((x + w)))"
    # A click on the icon hides the window, the next one shows it, and a double click acts once.
    xdotool mousemove "$centre" $((iy + ih / 2)) click 1
    wait_until 5 is_unmapped "$main_window" || fail "a click on the icon did not hide the window"
    # Clicks closer together than the double-click interval are one double click.
    sleep 0.5
    xdotool click 1
    wait_until 5 is_mapped "$main_window" || fail "a second click did not show the window"
    wait_until 5 settled || fail "the window kept moving"
    sleep 0.5
    xdotool click --repeat 2 --delay 60 1
    wait_until 5 is_unmapped "$main_window" || fail "a double click did not hide the window"
    sleep 0.5
    is_unmapped "$main_window" || fail "a double click toggled twice"
    if [ -n "$shot" ]; then
        sleep 0.5
        xdotool click 1
        wait_until 5 is_mapped "$main_window" && wait_until 5 settled
        sleep 0.5
        xwd -root -silent >"$shot.xwd" && echo "x11-desktop-test: screen saved as $shot.xwd"
    fi
}

# hot_key_leaves <is_mapped|is_unmapped> <failure>: one press of the hot key, then the window as it
# must be. No --window: the key goes through the server, where the global grab catches it.
hot_key_leaves() {
    xdotool key ctrl+grave
    wait_until 5 "$1" "$main_window" || fail "$2"
}
scenario_hot_key() {
    launch
    hot_key_leaves is_unmapped "Control+\` did not hide the window"
    hot_key_leaves is_mapped "Control+\` did not show the window again"

    # Taken away behind the program's back, by another client's unmap or by iconifying: the hot
    # key brings it back either way, and the next press hides it as usual. Taken away right after
    # the hot key showed it (the program still looks after its map then, every 0.4 s), it stays
    # away: the map went through, and the unmap was someone's choice.
    xdotool windowunmap "$main_window"
    wait_until 5 is_unmapped "$main_window" || fail "another client could not unmap the window"
    sleep 1.5
    is_unmapped "$main_window" || fail "the program mapped the window again after another client unmapped it"
    hot_key_leaves is_mapped "the hot key did not bring back a window another client unmapped"
    hot_key_leaves is_unmapped "the hot key did not hide the window brought back"
    hot_key_leaves is_mapped "the hot key did not show the window after"
    xdotool windowminimize "$main_window"
    wait_until 5 is_unmapped "$main_window" || fail "the window was not iconified"
    hot_key_leaves is_mapped "the hot key did not bring back an iconified window"
}

# The double Control opens the palette after characters typed through spare keys and after the hot
# key has hidden and shown the window, as it did before: the palette's "New Tab" typed in it opens
# another tab (another shell), each time.
scenario_palette_after_hot_key() {
    launch
    read -r x y w h <<<"$(geometry_of "$main_window")"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
    wait_until 5 is_active "$main_window" || fail "a click did not give the window the keyboard"
    wait_until 20 reads_keys zsh || fail "the shell did not start"
    shells() { [ "$(own_pids zsh | wc -l)" = "$1" ]; }
    # The palette opens, and its "New Tab" is typed and run there.
    new_tab_from_palette() {
        # The palette opens while the second Control's release is handled, before the program
        # reads the keys typed after it: they go to the palette's field.
        xdotool key Control_L Control_L
        xdotool type --delay 30 'new t'
        xdotool key Return
        wait_until 10 shells "$1" || fail "$2 (the program runs $(own_pids zsh | wc -l) shells)"
    }
    new_tab_from_palette 2 "the double Control did not open the palette at first"
    # Characters no key of the layout gives, as a typing tool or a password manager types them: it
    # maps a spare key for each and takes the mapping back, so the key's release comes with another
    # symbol than its press (or none). The key is let go all the same.
    xdotool type 'echo "ünï 日本 😀 ünï 日本 😀"'
    xdotool key Return
    new_tab_from_palette 3 "the double Control did not open the palette after characters typed through spare keys"
    hot_key_leaves is_unmapped "Control+\` did not hide the window"
    hot_key_leaves is_mapped "Control+\` did not show the window again"
    wait_until 5 settled || fail "the window kept moving"
    wait_until 5 is_active "$main_window" || fail "the hot key did not give the window the keyboard"
    new_tab_from_palette 4 "the double Control did not open the palette after the hot key hid and showed the window"
}

# A session that starts the program before its window manager, or both at once: a manager that is
# still starting drops the map requests that come meanwhile. The window ends mapped and kept by the
# manager either way, and the hot key hides and shows it as usual.
find_main_window() {
    main_window=""
    local id
    for id in $(xdotool search --class Dunmar 2>/dev/null); do
        is_mapped "$id" || continue
        read -r _ _ w h <<<"$(geometry_of "$id")"
        if [ "$w" -ge 320 ] && [ "$h" -ge 220 ]; then main_window=$id; fi
    done
    [ -n "$main_window" ]
}
is_kept() { is_mapped "$main_window" && xprop -id "$main_window" WM_STATE 2>/dev/null | grep -q 'state: Normal'; }
scenario_late_manager() {
    start_program
    wait_until 30 find_main_window || fail "the window did not appear without a window manager"
    wait_until 5 settled || fail "the window kept moving"
    start_manager
    wait_until 30 wm_ready || fail "openbox did not start: $(cat "$work/openbox.log")"
    wait_until 30 is_kept || fail "the window manager that came after the window left it unmapped or untaken"
    wait_until 5 settled || fail "the window kept moving"
    hot_key_leaves is_unmapped "Control+\` did not hide the window after the window manager came"
    hot_key_leaves is_mapped "Control+\` did not show the window again"

    # Both at once: the first map may come while the manager is starting.
    stop_program
    kill "$manager"
    wait "$manager" 2>/dev/null || true
    start_manager
    start_program
    wait_until 30 wm_ready || fail "openbox did not start again: $(cat "$work/openbox.log")"
    wait_until 30 find_main_window || fail "the window started with the window manager did not appear"
    wait_until 30 is_kept || fail "the window started with the window manager is not kept by it"
}

# The window comes back after the desktop took it away ("show desktop", Super+D in openbox), and
# the hot key brings a window shown behind another one to the front instead of hiding it.
showing_desktop() { xprop -root _NET_SHOWING_DESKTOP 2>/dev/null | grep -q '= 1'; }
not_showing_desktop() { ! showing_desktop; }
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
scenario_comes_back() {
    launch
    xdotool key super+d
    wait_until 5 showing_desktop || fail "Super+D did not show the desktop"
    xdotool key ctrl+grave
    wait_until 5 not_showing_desktop || fail "the hot key left the desktop shown"
    wait_until 5 is_mapped "$main_window" || fail "the hot key did not bring the window back"
    wait_until 5 is_active "$main_window" || fail "the window came back without the keyboard"
    wait_until 5 settled || fail "the window kept moving"

    xmessage -geometry +0+0 "another window" &
    pids+=($!)
    local other=""
    find_other() { other=$(xdotool search --class Xmessage 2>/dev/null | head -1); [ -n "$other" ]; }
    wait_until 10 find_other || fail "xmessage did not start"
    xdotool windowactivate "$other" 2>/dev/null || true
    wait_until 5 is_active "$other" || fail "the other window did not take the keyboard"
    is_mapped "$main_window" || fail "the window went when another one took the keyboard"
    xdotool key ctrl+grave
    wait_until 5 is_active "$main_window" || fail "the hot key did not bring the window to the front"
    is_mapped "$main_window" || fail "the hot key hid a window shown behind another one"
    xdotool key ctrl+grave
    wait_until 5 is_unmapped "$main_window" || fail "the hot key did not hide the window in front"
}

scenario_click_outside() {
    seed_settings '{"hideOnClickOutside": true}'
    launch
    read -r x y w h <<<"$(geometry_of "$main_window")"
    # A click inside the window leaves it.
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
    sleep 0.5
    is_mapped "$main_window" || fail "a click inside the window hid it"
    xdotool mousemove 100 600 click 1
    wait_until 5 is_unmapped "$main_window" || fail "a click on the desktop did not hide the window"
}

scenario_always_on_top() {
    launch
    xprop -id "$main_window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE ||
        fail "kept above is the default, but the state is: $(xprop -id "$main_window" _NET_WM_STATE)"
    xprop -id "$main_window" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR || fail "the window is in the taskbar"
    stop_program
    seed_settings '{"alwaysOnTop": false, "followAllSpaces": true}'
    launch
    ! xprop -id "$main_window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "still kept above with the setting off"
    xprop -id "$main_window" _NET_WM_DESKTOP | grep -q '4294967295' ||
        fail "not on every desktop: $(xprop -id "$main_window" _NET_WM_DESKTOP)"
}

# The outline: the arrow under the icon is window, the corners beside it are desktop. A loaded
# machine may still be fading the window in or painting it, so the picture is looked at again until
# it shows the outline or the time is up; the last look's fault is the one reported.
docked_shape_fault() {
    read -r ix iy iw ih <<<"$(geometry_of "$tray_icon")"
    read -r x y w h <<<"$(geometry_of "$main_window")"
    local tip=$((ix + iw / 2))
    [ "$tip" -gt $((x + w - 24)) ] && tip=$((x + w - 24))
    xwininfo -shape -id "$main_window" | grep -q 'Window shape extents' || { echo "the window has no shape"; return; }
    ! is_black "$tip" $((y + 8)) || { echo "no arrow under the icon at $tip"; return; }
    is_black $((tip - 40)) $((y + 3)) || { echo "the window is not cut away beside the arrow"; return; }
    is_black $((x + 1)) $((y + h - 2)) || { echo "the lower left corner is not rounded"; return; }
}

docked_shape_shown() { [ -z "$(docked_shape_fault)" ]; }

check_docked_shape() {
    wait_until 10 docked_shape_shown || fail "$(docked_shape_fault)"
}

scenario_shape() {
    launch
    check_docked_shape
}

scenario_detach_restart() {
    launch
    check_docked_shape
    # The tray menu's second item detaches the window.
    read -r ix iy iw ih <<<"$(geometry_of "$tray_icon")"
    local before
    before=$(xdotool search --onlyvisible --class Dunmar | wc -l)
    xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 3
    menu_open() { [ "$(xdotool search --onlyvisible --class Dunmar | wc -l)" -gt "$before" ]; }
    wait_until 5 menu_open || fail "the tray menu did not open"
    xdotool key Down Down Return
    detached() { grep -q '"windowDetached": *true' "$work/config/dunmar/defaults.json" 2>/dev/null ||
        ! is_black $((x + 40)) $((y + 2)); }
    read -r x y w h <<<"$(geometry_of "$main_window")"
    wait_until 5 detached || fail "the window did not detach"
    # Moved by the user, then the program ends and starts again.
    xdotool windowmove "$main_window" 150 220
    moved() { [ "$(geometry_of "$main_window" | cut -d' ' -f1-2)" = "150 220" ]; }
    wait_until 5 moved || fail "the window did not move: $(geometry_of "$main_window")"
    stop_program
    grep -q '"windowX"' "$work/config/dunmar/defaults.json" || fail "the detached place was not saved"
    launch
    read -r x y w h <<<"$(geometry_of "$main_window")"
    [ "$x $y" = "150 220" ] || fail "the detached window came back at $x,$y, not 150,220"
    ! is_black $((x + 40)) $((y + 2)) || fail "a detached window has a flat top, but this one is cut away there"
}

# A press at (x, y), the pointer moved by (dx, dy) in ten steps, and the release, as a hand would.
drag() {
    local x=$1 y=$2 dx=$3 dy=$4 i
    xdotool mousemove "$x" "$y"
    sleep 0.1
    xdotool mousedown 1
    for i in $(seq 1 10); do
        xdotool mousemove $((x + dx * i / 10)) $((y + dy * i / 10))
        sleep 0.03
    done
    sleep 0.1
    xdotool mouseup 1
}
geometry_is() { [ "$(geometry_of "$main_window")" = "$1" ]; }
expect_geometry() {
    wait_until 5 geometry_is "$1" && wait_until 5 settled && geometry_is "$1" ||
        fail "$2: the window is at $(geometry_of "$main_window"), not $1"
}
detach_window() {
    read -r ix iy iw ih <<<"$(geometry_of "$tray_icon")"
    local before
    before=$(xdotool search --onlyvisible --class Dunmar | wc -l)
    xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 3
    menu_open() { [ "$(xdotool search --onlyvisible --class Dunmar | wc -l)" -gt "$before" ]; }
    wait_until 5 menu_open || fail "the tray menu did not open"
    xdotool key Down Down Return
    is_detached() { grep -q '"windowDetached": *true' "$work/config/dunmar/defaults.json" 2>/dev/null; }
    wait_until 5 is_detached || fail "the window did not detach"
}

# Drags move and resize the window by exactly the pointer's motion: the docked window's bottom edge
# (under an icon near the screen's end, which once widened it by 18 pixels), the detached window
# by its header (it once jumped to put its corner under the pointer) and by its edges, while a drag
# that starts on one of the header's buttons moves nothing.
scenario_drags() {
    launch
    read -r x y w h <<<"$(geometry_of "$main_window")"
    drag $((x + w / 2)) $((y + h - 4)) 0 40
    expect_geometry "$x $y $w $((h + 40))" "the docked window's bottom edge dragged 40 down"
    detach_window
    wait_until 5 settled || fail "the window kept moving"
    read -r x y w h <<<"$(geometry_of "$main_window")"
    drag $((x + w / 2)) $((y + 16)) -300 150
    expect_geometry "$((x - 300)) $((y + 150)) $w $h" "the header dragged by -300,150"
    read -r x y w h <<<"$(geometry_of "$main_window")"
    drag $((x + w / 2 + 20)) $((y + 16)) 40 -30
    expect_geometry "$((x + 40)) $((y - 30)) $w $h" "the header dragged again, by 40,-30"
    # From the add-tab button at the header's right end, released away from it: no click, no move.
    read -r x y w h <<<"$(geometry_of "$main_window")"
    drag $((x + w - 24)) $((y + 16)) -150 100
    sleep 0.5
    expect_geometry "$x $y $w $h" "a drag from a header button"
    drag $((x + w / 2)) $((y + h - 4)) 0 -50
    expect_geometry "$x $y $w $((h - 50))" "the detached window's bottom edge dragged 50 up"
    read -r x y w h <<<"$(geometry_of "$main_window")"
    drag $((x + w - 4)) $((y + h / 2)) 60 0
    expect_geometry "$x $y $((w + 60)) $h" "the right edge dragged 60 right"
    read -r x y w h <<<"$(geometry_of "$main_window")"
    drag $((x + 4)) $((y + h / 2)) -30 0
    expect_geometry "$((x - 30)) $y $((w + 30)) $h" "the left edge dragged 30 left"
}

# The program's chords as a user types them on this desktop: Control+Shift+T opens a tab, Super+T
# too (openbox lets it through), and plain Control+T stays the shell's. The saved tabs count them.
saved_tab_count() {
    /usr/bin/python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1])).get("sessionTabs", [])))' \
        "$work/config/dunmar/defaults.json" 2>/dev/null || echo 0
}
scenario_chords() {
    launch
    read -r x y w h <<<"$(geometry_of "$main_window")"
    # The keyboard goes to the window's terminal.
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
    xdotool key ctrl+t
    xdotool key ctrl+shift+t
    tabs_are() { [ "$(saved_tab_count)" = "$1" ]; }
    wait_until 10 tabs_are 2 || fail "Control+Shift+T did not open a tab (saved tabs: $(saved_tab_count))"
    xdotool key super+t
    wait_until 10 tabs_are 3 || fail "Super+T did not open a tab (saved tabs: $(saved_tab_count))"
    xdotool key ctrl+shift+w
    wait_until 10 tabs_are 2 || fail "Control+Shift+W did not close a tab (saved tabs: $(saved_tab_count))"
}

# A dialog of the program gives the window the keyboard back when it closes: openbox focuses no
# window after a dialog of a frameless tool window. Typed text then reaches the editor again.
scenario_dialog_focus() {
    launch
    read -r x y w h <<<"$(geometry_of "$main_window")"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
    wait_until 5 is_active "$main_window" || fail "a click did not give the window the keyboard"
    xdotool key ctrl+shift+e
    local dialog=""
    find_dialog() { dialog=$(xdotool search --onlyvisible --name '^Save As$' 2>/dev/null | head -1); [ -n "$dialog" ]; }
    tabs_are() { [ "$(saved_tab_count)" = "$1" ]; }
    # The editor tab is in the session once it has taken the keyboard.
    wait_until 10 tabs_are 2 || fail "Control+Shift+E did not open an editor tab"
    xdotool key ctrl+shift+alt+s
    wait_until 10 find_dialog || fail "Control+Shift+Alt+S did not open the save dialog"
    wait_until 5 is_active "$dialog" || fail "the save dialog did not take the keyboard"
    xdotool key Escape
    wait_until 5 is_active "$main_window" ||
        fail "the window did not get the keyboard back (active: $(xdotool getactivewindow 2>&1 | tail -1))"
}

# The open dialog over the window, as the user sees it in a screenshot: not a black box. A name
# with quotes, spaces and a "$(...)" typed into it opens that very file in a tab, and runs nothing.
scenario_file_dialog() {
    local name="odd 'name' \$(touch ran).txt"
    printf 'kept words\n' >"$work/home/$name"
    # A window tall enough that the dialog lies wholly on it.
    seed_settings '{"windowWidth": 1000, "windowHeight": 720}'
    launch
    open_editor_tab
    xdotool key ctrl+shift+o
    local dialog=""
    find_dialog() { dialog=$(xdotool search --onlyvisible --name '^Open$' 2>/dev/null | head -1); [ -n "$dialog" ]; }
    wait_until 10 find_dialog || fail "Control+Shift+O did not open the file dialog"
    wait_until 5 is_active "$dialog" || fail "the file dialog did not take the keyboard"
    local dx dy dw dh
    read -r dx dy dw dh <<<"$(geometry_of "$dialog")"
    painted() {
        local r g b
        read -r r g b <<<"$(pixel $((dx + dw / 2)) $((dy + dh / 2)))"
        [ $((r + g + b)) -gt 0 ]
    }
    wait_until 10 painted || fail "the file dialog shows as a black box"
    xdotool type --delay 20 "$work/home/$name"
    xdotool key Return
    opened() {
        /usr/bin/python3 -c 'import json, sys
tabs = json.load(open(sys.argv[1])).get("sessionTabs", [])
sys.exit(0 if any(t.get("editorURL") == sys.argv[2] for t in tabs) else 1)' "$work/config/dunmar/defaults.json" "$work/home/$name" 2>/dev/null
    }
    wait_until 10 opened || fail "the typed name did not open the file in a tab"
    [ ! -e "$work/home/ran" ] || fail "the typed name ran a command"
}

# The hot key while the open dialog is up: the window goes, and the dialog with it as its Cancel
# would (nothing is opened); the next press brings the window back with the keyboard, and no dialog.
scenario_hot_key_dialog() {
    seed_settings '{"windowWidth": 1000, "windowHeight": 720}'
    launch
    type_in_editor_tab "kept"
    xdotool key ctrl+shift+o
    local dialog=""
    find_dialog() { dialog=$(xdotool search --onlyvisible --name '^Open$' 2>/dev/null | head -1); [ -n "$dialog" ]; }
    no_dialog() { ! find_dialog; }
    wait_until 10 find_dialog || fail "Control+Shift+O did not open the file dialog"
    wait_until 5 is_active "$dialog" || fail "the file dialog did not take the keyboard"
    hot_key_leaves is_unmapped "Control+\` did not hide the window while the open dialog was up"
    wait_until 5 no_dialog || fail "the open dialog stayed after the window went"
    hot_key_leaves is_mapped "Control+\` did not show the window again"
    wait_until 5 is_active "$main_window" ||
        fail "the window came back without the keyboard (active: $(xdotool getactivewindow 2>&1 | tail -1))"
    no_dialog || fail "the open dialog came back with the window"
    # The editor tab still has the keyboard and its text: typing goes on there.
    xdotool type --delay 20 " on"
    stop_program
    [ "$(recovery_text)" = "kept on" ] ||
        fail "the editor tab did not take the keys after the window came back (kept: '$(recovery_text)')"
    # Running again for the end below.
    launch
}

# Unsaved editor text outlives SIGTERM: typed into a new editor tab, kept in the state folder when
# the program is ended, offered at the next start, and back in its tab once Return opens it (the
# record is written anew then; typing goes on there, and the next end keeps both).
recovery_file() { ls "$work/home/.local/state/dunmar/recovery/"*.recovery 2>/dev/null | head -1; }
recovery_text() { tail -n +2 "$(recovery_file)" 2>/dev/null; }
# A click gives the window the keyboard; Control+Shift+E opens an editor tab, which gets `$1`.
# A click into the window, then Control+Shift+E: the editor tab beside the shell's has the keys.
open_editor_tab() {
    read -r x y w h <<<"$(geometry_of "$main_window")"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
    wait_until 5 is_active "$main_window" || fail "a click did not give the window the keyboard"
    xdotool key ctrl+shift+e
    tabs_are() { [ "$(saved_tab_count)" = "$1" ]; }
    wait_until 10 tabs_are 2 || fail "Control+Shift+E did not open an editor tab"
}
type_in_editor_tab() {
    open_editor_tab
    xdotool type --delay 20 "$1"
}
scenario_unsaved_sigterm() {
    launch
    type_in_editor_tab 'typed words'
    stop_program
    [ "$(recovery_text)" = "typed words" ] || fail "SIGTERM kept no text (kept: '$(recovery_text)')"
    launch
    read -r x y w h <<<"$(geometry_of "$main_window")"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
    wait_until 5 is_active "$main_window" || fail "a click did not give the window the keyboard"
    local before
    before=$(stat -c %i "$(recovery_file)")
    # The offer came unasked, at the start: it takes Return once it has been in sight (the window
    # active) for the desktop's double-click interval, 400 ms, and a Return sooner goes nowhere.
    local since
    since=$(($(date +%s%N) / 1000000))
    in_sight() { [ $(($(date +%s%N) / 1000000 - since)) -ge 450 ]; }
    wait_until 5 in_sight
    xdotool key Return
    rewritten() { [ "$(stat -c %i "$(recovery_file)" 2>/dev/null)" != "$before" ]; }
    wait_until 10 rewritten || fail "Return did not open the kept text in a tab"
    xdotool type --delay 20 'more '
    stop_program
    [ "$(recovery_text)" = "more typed words" ] || fail "the opened text was not the tab's (kept: '$(recovery_text)')"
    # Running again for the end below.
    launch
}

# A fresh start (no saved tabs, no records) with words typed into a new editor tab.
type_in_new_editor() {
    rm -rf "$work/home/.local/state/dunmar/recovery" "$work/config/dunmar/defaults.json"
    launch
    type_in_editor_tab "$1"
}
ended_with_status_zero() {
    local status=0
    wait "$program" || status=$?
    [ "$status" -eq 0 ] || fail "$1 ended the program with status $status"
}

# Unsaved editor text outlives every end the program can see: SIGHUP (the terminal or session
# gone), SIGINT and SIGQUIT (a terminal's keys) keep it at once, as SIGTERM does. SIGKILL cannot be
# seen: what was typed is in its record a moment later, while the program still runs, and the next
# start offers it.
scenario_unsaved_exits() {
    local signal
    for signal in HUP INT QUIT; do
        type_in_new_editor "kept on $signal"
        kill -"$signal" "$program"
        ended_with_status_zero "SIG$signal"
        [ "$(recovery_text)" = "kept on $signal" ] || fail "SIG$signal kept '$(recovery_text)'"
    done
    type_in_new_editor "typed before the kill"
    kept() { [ "$(recovery_text)" = "typed before the kill" ]; }
    wait_until 10 kept || fail "the running program did not keep the typed text (kept: '$(recovery_text)')"
    kill -KILL "$program"
    wait "$program" || true
    launch
    [ "$(recovery_text)" = "typed before the kill" ] || fail "the next start lost the record"
}

# The X server going away ends the program inside Qt's X11 plugin, which calls exit(): the unsaved
# text is kept from there, and the program says so on its way out. The text is first kept once
# while the program runs, so that what that write makes on first use exists when X goes; the words
# typed after it, before the next write is due, are kept by the end's write alone. (Qt drops the
# keys it has read but not yet handed on when the connection breaks: a last letter may be missing,
# never a word the program had.)
scenario_unsaved_x_loss() {
    local typed="kept while it ran" before word
    type_in_new_editor "$typed"
    holds_typed() { [ "$(recovery_text)" = "$typed" ]; }
    wait_until 10 holds_typed || fail "the running program did not keep the typed text (kept: '$(recovery_text)')"
    # Two letters at a time, so that the next write (a second after the first of them) rarely comes
    # before X goes; when it does (a busy machine), two more once it is done.
    for word in " a" "nd" " w" "he" "n " "X " "we" "nt"; do
        before=$(recovery_text)
        xdotool type --delay 20 "$word"
        typed+=$word
        [ "$(recovery_text)" = "$before" ] && break
        wait_until 10 holds_typed || fail "the running program did not keep '$typed' (kept: '$(recovery_text)')"
    done
    [ "$(recovery_text)" = "$before" ] || fail "every word was kept before X went"
    kill -KILL "${pids[0]}" # the X server
    local status=0 kept
    wait "$program" || status=$?
    kept=$(recovery_text)
    [ "${#kept}" -gt "${#before}" ] && [ "${typed#"$kept"}" != "$typed" ] && [ "${#typed}" -le $((${#kept} + 1)) ] ||
        fail "the X server's end kept '$kept' of '$typed' (status $status)"
    grep -q "keeping unsaved text" "$work/program.log" || fail "the program's own end did not run"
    ! grep -q "could not be kept" "$work/program.log" || fail "the program said it could not keep the text"
    echo "x11-desktop-test [$scenario]: passed"
    exit 0
}

# A shell key in a pane that runs a program asks before it ends the program: vi keeps its unsaved
# text through Control+Alt+2 answered with Escape and Super+3 answered with Return (Cancel), and
# the keys go back to vi afterwards, which writes the text out. End, clicked, switches the shell.
# The processes named $1 that the program started (its shells and what runs in them): never
# another's of the same name on a shared machine.
own_pids() {
    local queue=("$program") pid child
    while [ ${#queue[@]} -gt 0 ]; do
        pid=${queue[0]}
        queue=("${queue[@]:1}")
        for child in $(pgrep -P "$pid"); do
            [ "$(cat "/proc/$child/comm" 2>/dev/null)" != "$1" ] || echo "$child"
            queue+=("$child")
        done
    done
}
running() { [ -n "$(own_pids "$1")" ]; }
not_running() { ! running "$1"; }
shell_of_program() { pgrep -P "$program" -x "$1" >/dev/null; }
# The program reads single keys: its terminal is out of line mode.
reads_keys() {
    local pid
    pid=$(own_pids "$1" | head -1)
    [ -n "$pid" ] && stty -F "$(readlink "/proc/$pid/fd/0")" -a 2>/dev/null | grep -q -- '-icanon'
}
# A question over the window: its default answer (Cancel, blue) left of the middle below it.
question_up() {
    local r g b
    read -r r g b <<<"$(pixel $((x + w / 2 - 71)) $((y + h / 2 + 53)))"
    [ "$b" -gt 150 ] && [ "$r" -lt 120 ]
}
question_gone() { ! question_up; }
scenario_shell_switch_key() {
    launch
    read -r x y w h <<<"$(geometry_of "$main_window")"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
    wait_until 5 is_active "$main_window" || fail "a click did not give the window the keyboard"
    wait_until 20 shell_of_program zsh || fail "the first shell (zsh) did not start"
    xdotool type --delay 20 'vi notes.txt'
    xdotool key Return
    wait_until 10 reads_keys vi || fail "vi did not start"
    xdotool type --delay 20 'iunsaved words'
    # Each key is answered in turn once its question is up (a key typed before would wait for the
    # answer before it, and one typed then for a question not yet seen goes nowhere).
    xdotool key ctrl+alt+2
    wait_until 5 question_up || fail "Control+Alt+2 did not ask"
    xdotool key Escape
    wait_until 5 question_gone || fail "Escape did not answer"
    xdotool key super+3
    wait_until 5 question_up || fail "Super+3 did not ask"
    xdotool key Return
    wait_until 5 question_gone || fail "Return did not answer"
    xdotool type --delay 20 ' kept'
    xdotool key Escape
    xdotool type --delay 20 ':w'
    xdotool key Return
    saved() { [ "$(cat "$work/home/notes.txt" 2>/dev/null)" = "unsaved words kept" ]; }
    wait_until 5 saved || fail "vi lost its text or its keys (the file holds '$(cat "$work/home/notes.txt" 2>/dev/null)')"
    running vi || fail "a shell key ended vi"
    # End, the right one of the question's two answers, below the middle of the window.
    xdotool key ctrl+alt+2
    xdotool mousemove $((x + w / 2 + 71)) $((y + h / 2 + 53)) click 1
    wait_until 5 not_running vi || fail "End did not end vi"
    wait_until 10 shell_of_program bash || fail "End did not start bash"
}

# The sheets and panels have the keyboard: with the settings panel open nothing typed reaches the
# shell, and Escape closes it; under "Unsaved Changes" nothing typed reaches the editor, Escape
# cancels, and Return saves (the save dialog comes up for an untitled text).
scenario_modal_keys() {
    launch
    read -r x y w h <<<"$(geometry_of "$main_window")"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
    wait_until 5 is_active "$main_window" || fail "a click did not give the window the keyboard"
    wait_until 20 reads_keys zsh || fail "the shell did not start"
    # The gear, second from the right in the footer.
    xdotool mousemove $((x + w - 56)) $((y + h - 24)) click 1
    xdotool type --delay 20 'touch leaked'
    xdotool key Return Escape
    xdotool type --delay 20 'touch typed'
    xdotool key Return
    typed() { [ -e "$work/home/typed" ]; }
    wait_until 5 typed || fail "after Escape closed the settings, typing did not reach the shell"
    [ ! -e "$work/home/leaked" ] || fail "keys typed over the settings panel reached the shell"

    xdotool key ctrl+shift+e
    tabs_are() { [ "$(saved_tab_count)" = "$1" ]; }
    wait_until 10 tabs_are 2 || fail "Control+Shift+E did not open an editor tab"
    xdotool type --delay 20 'draft'
    xdotool key ctrl+shift+w
    xdotool type --delay 20 'xyz'
    xdotool key shift+Return Escape
    xdotool type --delay 20 ' kept'
    local dialog=""
    find_dialog() { dialog=$(xdotool search --onlyvisible --name '^Save As$' 2>/dev/null | head -1); [ -n "$dialog" ]; }
    xdotool key ctrl+shift+w Return
    wait_until 10 find_dialog || fail "Return under Unsaved Changes did not save"
    xdotool key Escape
    wait_until 5 is_active "$main_window" || fail "the window did not get the keyboard back"
    stop_program
    [ "$(recovery_text)" = "draft kept" ] || fail "keys under the sheet reached the text (it holds '$(recovery_text)')"
    # Running again for the end below.
    launch
}

# Two Control chords in quick succession (Control+Home, then Control+Shift+S) are no double
# Control: the save dialog comes, not the palette. Two taps of Control alone open the palette,
# which then has the keys. The editor's text, kept at the end, says where the keys went.
scenario_double_control() {
    launch
    open_editor_tab
    xdotool type --delay 20 'one'
    local dialog=""
    find_dialog() { dialog=$(xdotool search --onlyvisible --name '^Save As$' 2>/dev/null | head -1); [ -n "$dialog" ]; }
    xdotool key --delay 40 ctrl+Home ctrl+shift+s
    wait_until 10 find_dialog || fail "Control+Shift+S right after Control+Home was eaten"
    xdotool key Escape
    wait_until 5 is_active "$main_window" || fail "the window did not get the keyboard back"
    xdotool type --delay 20 'two '
    xdotool key Control_L Control_L
    xdotool type --delay 20 'zz'
    stop_program
    [ "$(recovery_text)" = "two one" ] ||
        fail "the keys went astray: the text is '$(recovery_text)', not 'two one' (zz for the palette)"
    # Running again for the end below.
    launch
}

# With one tab split in two, Control+Shift+W closes the pane with the keyboard, asking first while
# its program runs: vi keeps its text through the question (Return is Cancel), the other pane
# closes at once when its shell has the terminal, and the tab and vi stay.
scenario_split_close() {
    launch
    read -r x y w h <<<"$(geometry_of "$main_window")"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
    wait_until 5 is_active "$main_window" || fail "a click did not give the window the keyboard"
    wait_until 20 reads_keys zsh || fail "the shell did not start"
    xdotool key ctrl+shift+d
    shells() { [ "$(pgrep -P "$program" -x zsh | wc -l)" = "$1" ]; }
    wait_until 20 shells 2 || fail "Control+Shift+D did not start a second shell"
    # Typed before the second shell is ready, the keys wait for it.
    xdotool type --delay 20 'vi notes.txt'
    xdotool key Return
    wait_until 10 reads_keys vi || fail "vi did not start"
    xdotool type --delay 20 'iunsaved words'
    # The question is up before the next key comes: Return keeps vi, and the keys after it reach
    # vi again.
    xdotool key Escape ctrl+shift+w Return
    xdotool type --delay 20 'A kept'
    xdotool key Escape
    shells 2 || fail "Control+Shift+W closed a pane though the answer was Cancel"
    # The other pane (the left one), idle, closes at once; vi's pane stays, with the window shown.
    xdotool mousemove $((x + w / 4)) $((y + h / 2)) click 1
    xdotool key ctrl+shift+w
    wait_until 10 shells 1 || fail "Control+Shift+W in the idle pane did not close it"
    running vi || fail "closing the other pane ended vi"
    is_mapped "$main_window" || fail "Control+Shift+W hid the window instead of closing the pane"
    xdotool type --delay 20 ':w'
    xdotool key Return
    saved() { [ "$(cat "$work/home/notes.txt" 2>/dev/null)" = "unsaved words kept" ]; }
    wait_until 5 saved || fail "vi lost its text or its keys (the file holds '$(cat "$work/home/notes.txt" 2>/dev/null)')"
}

# The pane drawn active is the pane that takes the keys, and the one Control+Shift+W closes: after
# a split (the new right pane), after the hot key hid and showed the window, after the palette
# closed, and after the settings panel, left open across a hide and show, closed with Escape. Each
# pane's shell writes its own process id into the file it is asked to, which tells the panes apart;
# the left pane's veil, darker than the right pane, says which one is drawn active.
scenario_active_pane() {
    launch
    read -r x y w h <<<"$(geometry_of "$main_window")"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
    wait_until 5 is_active "$main_window" || fail "a click did not give the window the keyboard"
    wait_until 20 reads_keys zsh || fail "the shell did not start"
    shells() { [ "$(own_pids zsh | wc -l)" = "$1" ]; }
    xdotool key ctrl+shift+d
    wait_until 20 shells 2 || fail "Control+Shift+D did not start a second shell"
    # Typed before the second shell is ready, the keys wait for it.
    written_by() {
        rm -f "$work/home/$1.pid"
        xdotool type --delay 20 "echo \$\$ >$1.pid"
        xdotool key Return
        wait_until 10 test -s "$work/home/$1.pid" || fail "$2: the keys reached no shell"
    }
    same_pane() { [ "$(cat "$work/home/$1.pid")" = "$(cat "$work/home/right.pid")" ]; }
    written_by right "after the split"
    grep -qx "$(cat "$work/home/right.pid")" <(own_pids zsh) || fail "the split's pane is not a shell of the program"

    hot_key_leaves is_unmapped "Control+\` did not hide the window"
    hot_key_leaves is_mapped "Control+\` did not show the window again"
    wait_until 5 settled || fail "the window kept moving"
    wait_until 5 is_active "$main_window" || fail "the hot key did not give the window the keyboard"
    written_by shown "after the hot key hid and showed the window"
    same_pane shown || fail "after the hot key hid and showed the window, the keys went to the left pane"

    # The palette opens on the double Control, in the middle of the window, and closes on Escape;
    # the keys come back to the right pane. A point of the right pane it covers tells it is there.
    local px=$((x + w / 2 + 60)) py=$((y + h / 2)) bare
    bare=$(pixel "$px" "$py")
    palette_up() { [ "$(pixel "$px" "$py")" != "$bare" ]; }
    palette_gone() { [ "$(pixel "$px" "$py")" = "$bare" ]; }
    xdotool key Control_L Control_L
    xdotool type --delay 30 'zz'
    wait_until 5 palette_up || fail "the double Control did not open the palette"
    xdotool key Escape
    wait_until 5 palette_gone || fail "Escape did not close the palette"
    written_by palette "after the palette closed"
    same_pane palette || fail "after the palette closed, the keys went to the left pane"

    # The settings panel, opened from the palette, stays open across a hide and show and keeps the
    # keys: nothing typed reaches a shell, Escape closes it, and the keys are the right pane's.
    xdotool key Control_L Control_L
    xdotool type --delay 30 'settings'
    xdotool key Return
    hot_key_leaves is_unmapped "Control+\` did not hide the window over the settings"
    hot_key_leaves is_mapped "Control+\` did not show the window over the settings"
    wait_until 5 settled || fail "the window kept moving"
    wait_until 5 is_active "$main_window" || fail "the hot key did not give the window the keyboard"
    xdotool type --delay 20 'touch leaked'
    xdotool key Return Escape
    written_by settings "after the settings closed"
    same_pane settings || fail "after the settings closed, the keys went to the left pane"
    [ ! -e "$work/home/leaked" ] || fail "keys typed over the settings panel reached a shell"

    # Control+Shift+W closes the pane the keys go to: the right one; the left shell stays.
    xdotool key ctrl+shift+w
    wait_until 10 shells 1 || fail "Control+Shift+W did not close a pane"
    grep -qx "$(cat "$work/home/right.pid")" <(own_pids zsh) && fail "Control+Shift+W closed the left pane, not the one with the keys"
    written_by left "after the right pane closed"
    true
}

# Keys typed right after "Unsaved Changes" is answered with Return (Save) wait until the file is
# written and the tab has closed, and go nowhere then: the file holds only what the user saw, and
# the tab that comes forward (a shell reading every key into a file) gets none of them. Typed 0,
# 50 and 150 ms apart; at 150 ms they may come after the close, where they belong to that tab.
scenario_answer_keys() {
    local delay
    for delay in 0 50 150; do
        printf 'alpha\nbeta\ngamma' >"$work/home/notes.txt"
        rm -f "$work/home/front.txt"
        seed_settings '{"sessionTabs": [{"shell": "/bin/bash", "cwd": "'"$work/home"'"},
            {"type": "editor", "editorURL": "'"$work/home/notes.txt"'"}], "sessionActiveTab": 0}'
        launch
        read -r x y w h <<<"$(geometry_of "$main_window")"
        xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
        wait_until 5 is_active "$main_window" || fail "a click did not give the window the keyboard"
        wait_until 20 reads_keys bash || fail "the shell did not start"
        xdotool type --delay 20 'stty -icanon -echo; exec cat > front.txt'
        xdotool key Return
        wait_until 10 reads_keys cat || fail "cat did not start"
        xdotool key ctrl+2 ctrl+End
        xdotool type --delay 20 ' delta'
        # The question is up before the next key comes.
        xdotool key ctrl+shift+w
        xdotool key --delay "$delay" Return BackSpace z
        saved() { [ "$(cat "$work/home/notes.txt")" = "$(printf 'alpha\nbeta\ngamma delta')" ]; }
        wait_until 10 saved || fail "at $delay ms the file holds '$(cat "$work/home/notes.txt")'"
        tabs_are() { [ "$(saved_tab_count)" = "$1" ]; }
        wait_until 10 tabs_are 1 || fail "Save did not close the tab"
        # A mark typed now reaches the tab in front; what came before it is what the answer let by.
        xdotool type 'm'
        marked() { [ "$(tail -c 1 "$work/home/front.txt" 2>/dev/null)" = m ]; }
        wait_until 10 marked || fail "the tab in front did not get the keys after the answer"
        saved || fail "at $delay ms keys typed after the answer were saved: '$(cat "$work/home/notes.txt")'"
        if [ "$delay" = 0 ]; then
            [ "$(cat "$work/home/front.txt")" = m ] ||
                fail "keys typed for the closed tab reached the next one: $(od -c "$work/home/front.txt")"
        fi
        stop_program
    done
    launch
}

# Keys go only where they mean something. In the shell, Control+Shift+O (an editor's open command)
# and Control+Shift+Space (dictation's) send nothing: the half-typed line is not run. In vim mode
# the command line takes its keys until Return: ":q" on unsaved text refuses, ":q!" closes without
# a question and writes nothing, and ":wq" writes and closes; the Return that ran them never reaches
# the shell that comes forward with its half-typed line.
half_typed_line_kept() {
    # The line the shell has so far is cleared and a marker command runs: had any stray Return or
    # control byte run the half-typed line, its file would exist before the marker.
    xdotool key ctrl+u
    xdotool type --delay 20 "touch $1"
    xdotool key Return
    made() { [ -e "$work/home/$1" ]; }
    wait_until 10 made "$1" || fail "the shell did not run the marker command $1"
    [ ! -e "$work/home/$2" ] || fail "a stray key ran the shell's half-typed line ($2)"
}
scenario_editor_keys() {
    printf 'one\ntwo\n' >"$work/home/q.txt"
    printf 'abc\ndef\n' >"$work/home/wq.txt"
    seed_settings "{\"sessionTabs\": [
        {\"type\": \"editor\", \"editorURL\": \"$work/home/q.txt\", \"editorMode\": \"vim\"},
        {\"type\": \"editor\", \"editorURL\": \"$work/home/wq.txt\", \"editorMode\": \"vim\"},
        {\"shell\": \"/bin/zsh\", \"cwd\": \"$work/home\", \"tabId\": \"KEYS\"}],
        \"sessionActiveTab\": 2}"
    launch
    read -r x y w h <<<"$(geometry_of "$main_window")"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
    wait_until 5 is_active "$main_window" || fail "a click did not give the window the keyboard"
    wait_until 20 reads_keys zsh || fail "the shell did not start"
    xdotool type --delay 20 'touch leaked-chord'
    xdotool key ctrl+shift+o ctrl+shift+space ctrl+shift+s
    half_typed_line_kept typed-chord leaked-chord

    # :wq in the second tab; the terminal takes its place when it closes.
    xdotool type --delay 20 'touch leaked-wq'
    xdotool key ctrl+2
    xdotool type --delay 20 'ddp:wq'
    xdotool key Return
    written() { [ "$(cat "$work/home/wq.txt")" = "$(printf 'def\nabc')" ]; }
    wait_until 10 written || fail ":wq did not write the file (it holds '$(cat "$work/home/wq.txt")')"
    half_typed_line_kept typed-wq leaked-wq

    # :q refuses unsaved text, :q! closes it unwritten; the terminal comes forward again.
    xdotool type --delay 20 'touch leaked-q'
    xdotool key ctrl+1
    xdotool type --delay 20 'dd:q'
    xdotool key Return
    xdotool type --delay 20 ':q!'
    xdotool key Return
    tabs_are() { [ "$(saved_tab_count)" = "$1" ]; }
    wait_until 10 tabs_are 1 || fail ":q! did not close the tab (saved tabs: $(saved_tab_count))"
    half_typed_line_kept typed-q leaked-q
    [ "$(cat "$work/home/q.txt")" = "$(printf 'one\ntwo')" ] || fail ":q! wrote the file: '$(cat "$work/home/q.txt")'"
}

# One shell tab maps none of the libraries that only requests, WebSockets, the keyring or printing
# use; the first request (the web picker looking for its browser) opens the network module.
scenario_modules() {
    launch
    mapped() { grep -q "$1" "/proc/$program/maps"; }
    local library
    for library in libQt6Network libQt6WebSockets libqt6keychain libQt6PrintSupport libdunmar-network \
        libdunmar-printing; do
        ! mapped "$library" || fail "$library is mapped at the start"
    done
    read -r x y w h <<<"$(geometry_of "$main_window")"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
    wait_until 5 is_active "$main_window" || fail "a click did not give the window the keyboard"
    xdotool key Control_L Control_L
    xdotool type --delay 30 'WebPicker'
    xdotool key Return
    wait_until 20 mapped libdunmar-network.so || fail "the web picker's first request did not open the network module"
    mapped libQt6Network || fail "the network module came without its library"
    ! mapped libQt6PrintSupport || fail "a request brought the printing library"
}

# The window comes out on the workspace the user is on (openbox keeps several): the hot key and the
# tray icon bring it there every time, whether it was hidden or left out on another workspace. And
# every placement of the window keeps it on the screen, under a tray icon at the screen's right end
# too (the reset to the standard size once centred the window on it, half off the screen).
desktop_of() { xprop -id "$1" _NET_WM_DESKTOP 2>/dev/null | awk '{print $3}'; }
on_desktop() { [ "$(xprop -root _NET_CURRENT_DESKTOP 2>/dev/null | awk '{print $3}')" = "$1" ]; }
shown_on() { is_mapped "$main_window" && [ "$(desktop_of "$main_window")" = "$1" ]; }
go_to_desktop() {
    xdotool set_desktop "$1"
    wait_until 5 on_desktop "$1" || fail "openbox did not go to workspace $1"
}
within_screen() {
    read -r x y w h <<<"$(geometry_of "$main_window")"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1440 ] && [ $((y + h)) -le 900 ]
}
scenario_workspaces() {
    xdotool set_num_desktops 4
    four_desktops() { [ "$(xprop -root _NET_NUMBER_OF_DESKTOPS 2>/dev/null | awk '{print $3}')" = 4 ]; }
    wait_until 5 four_desktops || fail "openbox did not make four workspaces"
    launch
    shown_on 0 || fail "the window came out on workspace $(desktop_of "$main_window"), not on the first"
    # Hidden, then asked for on another workspace.
    xdotool key ctrl+grave
    wait_until 5 is_unmapped "$main_window" || fail "Control+\` did not hide the window"
    go_to_desktop 2
    xdotool key ctrl+grave
    wait_until 5 shown_on 2 || fail "Control+\` did not show the window on workspace 2 ($(desktop_of "$main_window"))"
    wait_until 5 settled || fail "the window kept moving"
    # Left out on one workspace, asked for on another: it comes along, with the hot key and the icon.
    go_to_desktop 1
    xdotool key ctrl+grave
    wait_until 5 shown_on 1 || fail "Control+\` did not bring the window to workspace 1 ($(desktop_of "$main_window"))"
    wait_until 5 settled || fail "the window kept moving"
    go_to_desktop 3
    read -r ix iy iw ih <<<"$(geometry_of "$tray_icon")"
    xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 1
    wait_until 5 shown_on 3 || fail "the tray icon did not bring the window to workspace 3 ($(desktop_of "$main_window"))"
    wait_until 5 settled || fail "the window kept moving"

    # The placements, typed into the window's terminal: reset, the quarters, full screen and back.
    read -r x y w h <<<"$(geometry_of "$main_window")"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
    wait_until 5 is_active "$main_window" || fail "a click did not give the window the keyboard"
    local n
    for n in 1 2 3 4 4 1; do
        xdotool key "ctrl+shift+alt+$n"
        sleep 0.4
        wait_until 5 settled || fail "the window kept moving after Control+Shift+Alt+$n"
        within_screen || fail "Control+Shift+Alt+$n put the window at $(geometry_of "$main_window"), off the 1440x900 screen"
    done
}

# Keys only, and a screen reader's view of the same. "End the running program?" is heard as an
# alert named by its title and described by its message, and comes with the focus on its default
# answer, Cancel; its answers are buttons with a press action; Tab moves the focus to End, and
# Escape still cancels; Space presses Cancel where the focus is; Return presses End where the focus
# is (and a double Control right after it leaves no palette up without the keys); and the screen
# reader's press of End ends the program too. An editor's "Unsaved Changes" is heard the same way,
# with the focus on Save; the print sheet is a dialog named Print whose Cancel can take the focus.
# The settings panel, a dialog named Settings, opened from the palette, is gone through with Tab: the focus reaches "Always on Top" and Space switches it off, Shift+Tab goes back
# to the opacity slider and Left moves it; each switch, slider and choice is named by its setting
# and says its state or value, and the footer's key caps are named by their commands.
atspi() { /usr/bin/python3 "$(dirname "$0")/atspi-tree.py" "$@"; }
# Like wait_until, for checks that take a while themselves (a read of the whole tree): bounded by
# the clock, not by a count of tries.
within() {
    local end=$((SECONDS + $1))
    shift
    while [ "$SECONDS" -lt "$end" ]; do
        "$@" && return 0
        sleep 0.2
    done
    "$@"
}
# The tree is read whole before it is searched: "grep -q" on the reader's pipe would stop at the
# match, and the reader, still writing, would die of the closed pipe and fail the check under
# pipefail (the panel's switches come in the first lines of a long tree).
tree=""
read_tree() { tree=$(atspi dump Dunmar 2>/dev/null); }
tree_has() { grep -q -- "$1" <<<"$tree"; }
read_tree_has() { read_tree && tree_has "$1"; }
read_tree_lacks() { read_tree && ! tree_has "$1"; }
# Where the focus is, as the focus listener (started before the program) heard it last:
# role|name, and on a second line how many moves it heard.
focus_heard() { cat "$work/focus" 2>/dev/null; }
focused() { head -1 "$work/focus" 2>/dev/null; }
focused_is() { [ "$(focused)" = "$1" ]; }
# Presses $1 (Tab or shift+Tab) until the focus is on $2 (role|name), at most $3 times. Each press
# waits until the focus has moved, so that no press is sent before the last one was taken.
focus_to() {
    local key=$1 target=$2 n before
    moved() { [ "$(focus_heard)" != "$before" ]; }
    for n in $(seq "$3"); do
        focused_is "$target" && return 0
        before=$(focus_heard)
        xdotool key "$key"
        wait_until 10 moved || return 1
    done
    focused_is "$target"
}
setting_is() {
    /usr/bin/python3 -c 'import json, sys; v = json.load(open(sys.argv[1])).get(sys.argv[2]); print(v)' \
        "$work/config/dunmar/defaults.json" "$1" 2>/dev/null | grep -qx -- "$2"
}
scenario_keys_only() {
    need_programs /usr/libexec/at-spi-bus-launcher /usr/libexec/at-spi2-registryd
    atspi enable || fail "assistive technology could not be turned on"
    atspi focus "$work/focus" 2>>"$work/focus.log" &
    pids+=($!)
    wait_until 20 test -s "$work/focus" || fail "the focus listener did not start: $(cat "$work/focus.log")"
    launch
    # The keyboard comes with the hot key: hide, show.
    hot_key_leaves is_unmapped "Control+\` did not hide the window"
    hot_key_leaves is_mapped "Control+\` did not show the window again"
    wait_until 5 settled || fail "the window kept moving"
    wait_until 5 is_active "$main_window" || fail "the hot key did not give the window the keyboard"
    read -r x y w h <<<"$(geometry_of "$main_window")"
    wait_until 20 reads_keys zsh || fail "the shell did not start"
    shells() { [ "$(own_pids zsh | wc -l)" = "$1" ]; }
    # A second tab running sleep, and the question over it.
    sleep_in_new_tab() {
        xdotool key ctrl+shift+t
        wait_until 20 shells 2 || fail "Control+Shift+T did not start a second shell"
        wait_until 20 reads_keys zsh || fail "the second shell did not start"
        xdotool type --delay 20 "sleep $1"
        xdotool key Return
        wait_until 10 running sleep || fail "sleep did not start"
    }
    # The question takes the keyboard as it comes: its default answer has the focus.
    ask() {
        xdotool key ctrl+shift+w
        wait_until 10 question_up || fail "Control+Shift+W did not ask"
        wait_until 10 focused_is 'push button|Cancel' || fail "the question did not come with the focus on Cancel ($(focused))"
    }
    cancelled() {
        wait_until 10 question_gone || fail "$1 did not answer"
        running sleep || fail "$1 ended the program"
    }
    sleep_in_new_tab 600
    ask
    read_tree || fail "the accessibility tree could not be read"
    tree_has '^alert message|End the running program?|A program is still running in this tab: sleep. End it?|' ||
        fail "the question is no alert named by its title and told by its message: $(grep -i 'running' <<<"$tree")"
    tree_has '^push button|End|.*|Press|' || fail "the question's End is no button with a press action: $(grep -i 'End\|Cancel' <<<"$tree")"
    tree_has '^push button|Cancel|.*|Press|' || fail "the question's Cancel is no button with a press action"
    focus_to Tab 'push button|End' 1 || fail "Tab did not put the focus on End ($(focused))"
    focus_to Tab 'push button|Cancel' 1 || fail "Tab did not put the focus back on Cancel ($(focused))"
    focus_to Tab 'push button|End' 1 || fail "Tab did not put the focus on End ($(focused))"
    xdotool key Escape
    cancelled "Escape with the focus on End"
    ask
    xdotool key space
    cancelled "Space on Cancel"
    ask
    focus_to Tab 'push button|End' 2 || fail "Tab did not put the focus on End ($(focused))"
    # Return on End and at once the double Control, while the answer's keys are held: no palette
    # comes up then without the keyboard, to leave the keys typed for it to the tab that comes
    # forward.
    xdotool key Return Control_L Control_L
    wait_until 10 not_running sleep || fail "Return on End did not end the program"
    wait_until 10 shells 1 || fail "Return on End did not close the tab"
    wait_until 10 focused_is 'text|Terminal' || fail "the tab in front did not get the keyboard ($(focused))"
    read_tree || fail "the accessibility tree could not be read"
    if tree_has '^text||Type a command'; then
        tree_has '^text||Type a command[^|]*|[a-z,]*focused' ||
            fail "the double Control right after the answer put the palette up without the keyboard"
    fi

    # The same question answered through the screen reader's press.
    sleep_in_new_tab 601
    ask
    atspi act Dunmar 'push button' End Press || fail "the screen reader could not press End"
    wait_until 10 not_running sleep || fail "the screen reader's press of End did not end the program"
    wait_until 10 shells 1 || fail "the screen reader's press of End did not close the tab"

    # An editor's unsaved text: "Unsaved Changes" is heard as an alert with its message, the focus
    # on Save; Shift+Tab goes to Discard, and Return there closes the tab without saving.
    not_in_terminal() { ! focused_is 'text|Terminal'; }
    xdotool key ctrl+shift+e
    wait_until 10 not_in_terminal || fail "Control+Shift+E did not give an editor tab the keyboard ($(focused))"
    xdotool type --delay 20 "unsaved words"
    xdotool key ctrl+shift+w
    wait_until 10 focused_is 'push button|Save' || fail "the unsaved question did not come with the focus on Save ($(focused))"
    read_tree || fail "the accessibility tree could not be read"
    tree_has '^alert message|Unsaved Changes|Save changes before closing?|' ||
        fail "the unsaved question is no alert named by its title and told by its message: $(grep -i 'unsaved' <<<"$tree")"
    focus_to shift+Tab 'push button|Discard' 1 || fail "Shift+Tab did not put the focus on Discard ($(focused))"
    xdotool key Return
    wait_until 10 focused_is 'text|Terminal' || fail "Return on Discard did not close the editor tab ($(focused))"

    # The print sheet: a dialog named Print that has the focus, its Cancel a button that can take it.
    xdotool key ctrl+shift+p
    wait_until 10 focused_is 'dialog|Print' || fail "the print sheet did not come as a dialog with the focus ($(focused))"
    read_tree || fail "the accessibility tree could not be read"
    tree_has '^push button|Cancel||[a-z,]*focusable' || fail "the print sheet's Cancel cannot take the focus: $(grep -i 'cancel' <<<"$tree")"
    xdotool key Escape
    wait_until 10 focused_is 'text|Terminal' || fail "Escape did not close the print sheet ($(focused))"

    # The footer's key caps, named by their commands.
    read_tree || fail "the accessibility tree could not be read"
    tree_has '^push button|New Tab|Ctrl+Shift+T|' || fail "the New Tab key cap is not named by its command: $(grep 'Ctrl+Shift+T' <<<"$tree")"

    # The settings, from the palette.
    xdotool key Control_L Control_L
    xdotool type --delay 30 'settings'
    xdotool key Return
    within 20 read_tree_has '^check box|Always on Top|' || fail "the palette did not open the settings, or its switches have no names"
    # The panel takes the keyboard from the palette's field: the panel, a dialog named Settings,
    # no control, has the focus.
    wait_until 10 focused_is 'dialog|Settings' || fail "the settings did not take the focus ($(focused))"
    # A switch on says so and toggles; an off one does not say checked.
    tree_has '^check box|Cursor Blink||checked,[a-z,]*|Toggle|' || fail "a switch does not say its state and its toggle: $(grep '^check box' <<<"$tree" | head -3)"
    tree_has '^check box|Auto-Dim||enabled,[a-z,]*|Toggle|' || fail "a switch that is off does not say so: $(grep 'Auto-Dim' <<<"$tree")"
    tree_has '^slider|Opacity||.*|0.99 in 0.3..1$' || fail "the opacity slider is missing or says no value: $(grep -i '^slider' <<<"$tree")"
    tree_has '^radio button|Retro||.*|Press|' || fail "the prompt cards have no press: $(grep -i retro <<<"$tree")"
    tree_has '^radio button|Light||.*|Press|' || fail "the theme buttons have no press"
    tree_has '^radio button|English|[^|]*|checked' || fail "the flags do not say which is chosen: $(grep -i english <<<"$tree")"
    tree_has '^radio button|Deutsch|[^|]*|checked' && fail "a flag not chosen says it is: $(grep -i deutsch <<<"$tree")"
    # On by default: Space switches it off, and the screen reader hears it.
    tree_has '^check box|Always on Top||checked,' || fail "Always on Top was off before the test"
    focus_to Tab 'check box|Always on Top' 80 || fail "Tab never reached Always on Top ($(focused))"
    xdotool key space
    wait_until 10 setting_is alwaysOnTop False || fail "Space did not switch Always on Top off"
    within 10 read_tree_has '^check box|Always on Top||enabled,' || fail "the switch still says it is on: $(grep 'check box|Always on Top' <<<"$tree")"
    # Shift+Tab goes back up to the opacity slider; Left moves it a step, which the reader hears.
    focus_to shift+Tab 'slider|Opacity' 80 || fail "Shift+Tab never reached the opacity slider ($(focused))"
    xdotool key Left
    wait_until 10 setting_is windowOpacity 0.94 || fail "Left did not move the opacity slider a step ($(grep -o '"windowOpacity[^,]*' "$work/config/dunmar/defaults.json"))"
    within 10 read_tree_has '^slider|Opacity||.*|0.94 in 0.3..1$' || fail "the slider does not say its new value: $(grep '^slider|Opacity' <<<"$tree")"
    xdotool key Escape
    within 20 read_tree_lacks '^check box|Always on Top|' || fail "Escape did not close the settings"
}

case "$scenario" in
modules) scenario_modules ;;
workspaces) scenario_workspaces ;;
under-tray) scenario_under_tray ;;
hot-key) scenario_hot_key ;;
palette-after-hot-key) scenario_palette_after_hot_key ;;
comes-back) scenario_comes_back ;;
click-outside) scenario_click_outside ;;
always-on-top) scenario_always_on_top ;;
shape) scenario_shape ;;
detach-restart) scenario_detach_restart ;;
chords) scenario_chords ;;
drags) scenario_drags ;;
dialog-focus) scenario_dialog_focus ;;
file-dialog) scenario_file_dialog ;;
hot-key-dialog) scenario_hot_key_dialog ;;
unsaved-sigterm) scenario_unsaved_sigterm ;;
unsaved-exits) scenario_unsaved_exits ;;
unsaved-x-loss) scenario_unsaved_x_loss ;;
shell-switch-key) scenario_shell_switch_key ;;
modal-keys) scenario_modal_keys ;;
double-control) scenario_double_control ;;
split-close) scenario_split_close ;;
active-pane) scenario_active_pane ;;
answer-keys) scenario_answer_keys ;;
editor-keys) scenario_editor_keys ;;
late-manager) scenario_late_manager ;;
keys-only) scenario_keys_only ;;
*) fail "unknown scenario" ;;
esac
stop_program
echo "x11-desktop-test [$scenario]: passed"
