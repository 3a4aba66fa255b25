#!/usr/bin/env bash
# The code's folders depend on one another in one direction only. Every #include "..." names a
# header of the same folder or of a folder in a lower layer, and no header includes itself
# again through others. Usage: layers.sh [source folder]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# Each folder and the folders it may include from; the layers run from engine and toolkit up
# to app. cli sits on the engine beside the windows, and fuzz on both; the command line's tests
# share their helpers with fuzz, and read the SEM outputs kept for the tests as the engine's do. The web page sits on the engine and on the batch of cli, and
# web/compat, which fills in what an old libc++ lacks, on nothing.
declare -A allowed=(
    [engine]="engine"
    [toolkit]="toolkit"
    [shell]="shell toolkit engine"
    [calculator]="calculator shell toolkit engine"
    [windows]="windows calculator shell toolkit engine"
    [app]="app windows shell toolkit engine"
    [cli]="cli engine"
    [fuzz]="fuzz cli engine tests/cli"
    [tests/cli]="tests/cli tests/outputs cli engine"
    [tests/outputs]="tests/outputs"
    [web]="web cli engine"
    [web/compat]="web/compat"
)

failures=0
fail() {
    echo "$*" >&2
    failures=$((failures + 1))
}

# The folder of each header; a configured header counts under its template's name.
declare -A home
for folder in "${!allowed[@]}"; do
    for header in "$folder"/*.h "$folder"/*.h.in; do
        [ -e "$header" ] || continue
        name=$(basename "${header%.in}")
        [ -z "${home[$name]:-}" ] || fail "two headers named $name, in ${home[$name]} and $folder"
        home[$name]=$folder
    done
done

includes() {
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$1"
}

for folder in "${!allowed[@]}"; do
    for source in "$folder"/*.cpp "$folder"/*.h "$folder"/*.h.in; do
        [ -e "$source" ] || continue
        while read -r name; do
            target=${home[$name]:-}
            if [ -z "$target" ]; then
                fail "$source includes \"$name\", a header of no folder"
            elif [[ " ${allowed[$folder]} " != *" $target "* ]]; then
                fail "$source includes $name of $target, which $folder may not depend on"
            fi
        done < <(includes "$source")
    done
done

# No header reaches itself again through the headers it includes.
declare -A state  # visiting or done
visit() {
    local name=$1 path=$2
    state[$name]=visiting
    local file=${home[$name]}/$name
    [ -e "$file" ] || file=$file.in
    local next
    for next in $(includes "$file"); do
        [ -n "${home[$next]:-}" ] || continue
        case ${state[$next]:-} in
            visiting) fail "include cycle: $path -> $next" ;;
            done) ;;
            *) visit "$next" "$path -> $next" ;;
        esac
    done
    state[$name]=done
}
for name in "${!home[@]}"; do
    [ -n "${state[$name]:-}" ] || visit "$name" "$name"
done

[ $failures -eq 0 ] && echo "layers: every include runs one way, with no cycle"
[ $failures -eq 0 ]
