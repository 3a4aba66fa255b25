#!/usr/bin/env bash
# Runs a window test on X11 with Qt's bridge to AT-SPI switched on, so that what the program
# tells assistive technology reaches Qt's update handlers: Qt passes nothing on while no bridge
# is active, as under the offscreen platform. A session bus of its own starts the AT-SPI bus.
# Skips (77), saying why, where Xvfb or the buses cannot be had.
#   atspi.sh TEST [ARGUMENTS...]
set -uo pipefail

skip() {
    echo "SKIP: $*"
    exit 77
}
for tool in Xvfb xdotool dbus-run-session; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup installs it)"
done

scratch=$(mktemp -d)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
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
xvfb=$!
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getmouselocation >/dev/null 2>&1 || skip "Xvfb did not start: $(cat "$scratch/xvfb.log")"

export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb NESTRY_ATSPI_BRIDGE=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# Asking the session bus for the AT-SPI bus's address starts it (at-spi-bus-launcher); Qt's
# bridge then connects to it although no screen reader runs.
dbus-run-session -- sh -c '
    for _ in $(seq 50); do
        dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
            org.a11y.Bus.GetAddress >/dev/null 2>&1 && exec "$@"
        sleep 0.1
    done
    echo "SKIP: the AT-SPI bus did not start (at-spi2-core, which scripts/setup installs)"
    exit 77' sh "$@"
