# Sourced by the checks that need an X server. skip() ends the check as skipped (77), saying
# why; $scratch is a folder of its own; start_xvfb [SIZE] starts Xvfb on a free display number as
# DISPLAY. When the check ends, its own before_cleanup runs if it has one, then the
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
    local tool n=
    for tool in Xvfb xdotool; do
        command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup installs it)"
    done
    # Xvfb takes a free display number itself and writes it once it listens: checks that start
    # at the same moment never pick the same one.
    Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp 3>"$scratch/display" \
        >"$scratch/xvfb.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        read -r n <"$scratch/display" 2>/dev/null && break  # only a whole line
        n=
        sleep 0.1
    done
    [ -n "$n" ] || skip "Xvfb did not start: $(cat "$scratch/xvfb.log")"
    export DISPLAY=":$n"
}
