#!/usr/bin/env bash
# The program with the Orca screen reader for real: X11 (Xvfb and openbox), a session bus of
# its own with the AT-SPI bus, Orca speaking through speech-dispatcher into ALSA's null device,
# and Orca's debug log kept line by line. orca.py then makes a calculation as Orca's user would
# and checks what Orca said. Skips (77), saying why, where Orca or what it needs cannot start.
#   orca.sh NESTRY
set -uo pipefail
nestry="$1"
here="$(cd "$(dirname "$0")" && pwd)"

source "$(dirname "$0")/xvfb.sh"
for tool in orca Xvfb openbox xdotool dbus-run-session dbus-send gsettings script \
    speech-dispatcher; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup installs it)"
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
start_xvfb

# A home of its own: Orca's settings, and speech that goes nowhere and never waits for a
# sound card.
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
echo 'pcm.!default { type null }' >"$HOME/.asoundrc"
echo 'AudioOutputMethod "alsa"' >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"

export NESTRY="$nestry" CHECK="$here/orca.py" SCRATCH="$scratch"
dbus-run-session -- bash -c '
    pids=()
    finish() {
        for pid in "${pids[@]}"; do pkill -P "$pid" 2>/dev/null; kill "$pid" 2>/dev/null; done
        speechd="$XDG_RUNTIME_DIR/speech-dispatcher/pid/speech-dispatcher.pid"
        [ -s "$speechd" ] && kill "$(cat "$speechd")" 2>/dev/null
        wait 2>/dev/null
    }
    trap finish EXIT
    # Asking for its address starts the AT-SPI bus.
    for _ in $(seq 50); do
        dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
            org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
        sleep 0.1
    done
    gsettings set org.gnome.desktop.interface toolkit-accessibility true
    openbox >"$SCRATCH/openbox.log" 2>&1 &
    pids+=($!)
    log="$SCRATCH/orca.log"
    script -q -f -c "orca --debug-file /dev/stdout" "$log" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 300); do grep -q "SPEECH OUTPUT" "$log" 2>/dev/null && break; sleep 0.1; done
    if ! grep -q "SPEECH OUTPUT" "$log" 2>/dev/null; then
        echo "SKIP: Orca did not start:"
        tail -20 "$log"
        exit 77
    fi
    QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$NESTRY" >"$SCRATCH/nestry.log" 2>&1 &
    pids+=($!)
    /usr/bin/python3 "$CHECK" "$log"
    status=$?
    if [ "$status" -eq 1 ]; then
        echo "--- nestry:"
        grep -v keyEventError "$SCRATCH/nestry.log" | tail -20
    fi
    # The whole of Orca'"'"'s debug log is kept where NESTRY_ORCA_LOG says, to read what it said.
    if [ -n "${NESTRY_ORCA_LOG:-}" ]; then cp "$log" "$NESTRY_ORCA_LOG"; fi
    exit "$status"
'
