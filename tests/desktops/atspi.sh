#!/usr/bin/env bash
# Runs a window test on X11 with Qt's bridge to AT-SPI switched on, so that what the program
# tells assistive technology reaches Qt's update handlers: Qt passes nothing on while no bridge
# is active, as under the offscreen platform. A session bus of its own starts the AT-SPI bus.
# Skips (77), saying why, where Xvfb or the buses cannot be had.
#   atspi.sh TEST [ARGUMENTS...]
set -uo pipefail

source "$(dirname "$0")/xvfb.sh"
for tool in Xvfb xdotool dbus-run-session; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup installs it)"
done
start_xvfb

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
