#!/usr/bin/env bash
# The real program under a real Wayland compositor (weston, nested in Xvfb so that keys can
# be sent to it): the compositor maximises each window by its own key binding, the program
# maximises its windows and a message box as the title bar's button does, and the program
# must still run. Skips (77), saying why, where the compositor cannot be had.
#   wayland.sh NESTRY EVERY_DESKTOP_TESTS
set -uo pipefail
nestry="$1"
every_desktop="$2"

skip() {
    echo "SKIP: $*"
    exit 77
}
for tool in weston Xvfb xdotool; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup installs it)"
done
plugin_dir=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null ||
    echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
ls "$plugin_dir"/platforms/libqwayland-* >/dev/null 2>&1 ||
    skip "Qt's Wayland platform plugin is not installed (qt6-wayland)"

scratch=$(mktemp -d)
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

display=
for n in $(seq 70 99); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
        display=":$n"
        break
    fi
done
[ -n "$display" ] || skip "no free X display number for Xvfb"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getmouselocation >/dev/null 2>&1 || skip "Xvfb did not start: $(cat "$scratch/xvfb.log")"

socket=nestry-test
weston --backend=x11-backend.so --use-pixman --socket="$socket" --idle-time=0 \
    --width=1200 --height=960 >"$scratch/weston.log" 2>&1 &
pids+=($!)
weston_pid=$!
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || skip "weston did not start: $(tail -3 "$scratch/weston.log")"
sleep 1  # its shell client maps the desktop
export WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# 1. The title bar's button, as the program's own request: each window and a message box.
suppressions="$(dirname "$0")/lsan.supp"
if ! LSAN_OPTIONS="suppressions=$suppressions:${LSAN_OPTIONS:-}" \
    "$every_desktop" aMaximisedWindowKeepsItsContent >"$scratch/client.log" 2>&1; then
    fail "maximising from the title bar's button:"
    grep -E "FAIL|Protocol error|Wayland connection|ERROR" -A3 "$scratch/client.log" ||
        tail -20 "$scratch/client.log"
fi

# 2. The compositor's own key binding (Super+Shift+M), on each window in turn.
# Qt's Wayland log shows each configure the compositor sent and the program applied.
QT_LOGGING_RULES="qt.qpa.wayland.debug=true" "$nestry" >"$scratch/nestry.log" 2>&1 &
nestry_pid=$!
pids+=($nestry_pid)
running() {
    kill -0 "$nestry_pid" 2>/dev/null && ! grep -q "Wayland connection" "$scratch/nestry.log"
}
maximise_twice() {  # maximises the focused window, then gives it back its size
    for _ in 1 2; do
        sleep 1
        xdotool key super+shift+m
        sleep 1
        running || { fail "$1 maximised by the compositor ended the program"; return 1; }
    done
}
sleep 2
maximise_twice "the splash" &&
    xdotool key space && sleep 1 &&
    maximise_twice "the calculator" &&
    xdotool key alt+f && sleep 0.5 && xdotool key Right Right Down Return && sleep 1 &&
    maximise_twice "the Info window"
maximised=$(grep -c "Applied pending xdg_toplevel configure.*WindowMaximized" "$scratch/nestry.log")
[ "$maximised" -ge 3 ] || fail "the compositor maximised $maximised windows, not the splash, the calculator and Info"
kill -0 "$weston_pid" 2>/dev/null || fail "weston ended: $(tail -3 "$scratch/weston.log")"
if [ "$failures" -ne 0 ]; then
    echo "--- nestry:"
    cat "$scratch/nestry.log"
    exit 1
fi
echo "the program ran on through every maximise and restore"
