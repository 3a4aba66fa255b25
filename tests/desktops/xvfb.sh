# Sourced by the checks that need an X server. skip() ends the check as skipped (77), saying
# why; $scratch is a folder of its own; start_xvfb [SIZE] starts Xvfb on a free display number
# (70-99) as DISPLAY. When the check ends, its own before_cleanup runs if it has one, then the
# processes in pids (Xvfb among them) are ended and the folder goes.

skip() {
    echo "SKIP: $*"
    exit 77
}

scratch=$(mktemp -d)
pids=()
cleanup() {
    declare -F before_cleanup >/dev/null && before_cleanup
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

start_xvfb() {  # [size]
    local display= n tool
    for tool in Xvfb xdotool; do
        command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup installs it)"
    done
    for n in $(seq 70 99); do
        if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
            display=":$n"
            break
        fi
    done
    [ -n "$display" ] || skip "no free X display number for Xvfb"
    Xvfb "$display" -screen 0 "${1:-1280x1024}x24" -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
    pids+=($!)
    export DISPLAY="$display"
    for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && return; sleep 0.1; done
    skip "Xvfb did not start: $(cat "$scratch/xvfb.log")"
}
