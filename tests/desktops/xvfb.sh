# Sourced by the checks that need an X server. skip() ends the check as skipped (77), saying
# why; $scratch is a folder of its own; start_xvfb starts Xvfb on a free display number
# (70-99) as DISPLAY. Both go when the check ends.

skip() {
    echo "SKIP: $*"
    exit 77
}

scratch=$(mktemp -d)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

start_xvfb() {
    local display= n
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
    for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && return; sleep 0.1; done
    skip "Xvfb did not start: $(cat "$scratch/xvfb.log")"
}
