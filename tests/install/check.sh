#!/usr/bin/env bash
# The checks of the installed and the packaged program, one per ctest test: check.sh NAME.
# The paths come in NESTRY_* from tests/install/CMakeLists.txt.
set -euo pipefail

root=$NESTRY_ROOT                 # DESTDIR of the install
prefix=$root$NESTRY_PREFIX        # the installed tree
id=$NESTRY_APP_ID
cli=$prefix/bin/nestry-cli
deb=$NESTRY_PACKAGE_DIR/nestry_${NESTRY_VERSION}_$(dpkg --print-architecture).deb
icon_sizes=(16 24 32 48 64 128 256 512)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# What an install puts under the prefix.
expected_files() {
    printf '%s\n' bin/nestry bin/nestry-cli \
        share/nestry/{Title550,Title550@2x,ChiSquare250,ChiSquare250@2x}.png \
        "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
        "share/icons/hicolor/scalable/apps/$id.svg" \
        share/man/man1/nestry.1.gz share/man/man1/nestry-cli.1.gz \
        share/bash-completion/completions/nestry-cli \
        share/doc/nestry/copyright share/doc/nestry/changelog.gz
    for size in "${icon_sizes[@]}"; do
        echo "share/icons/hicolor/${size}x$size/apps/$id.png"
    done
}

files_under() {
    (cd "$1" && find . ! -type d | sed 's|^\./||' | sort)
}

# Width and height from a PNG's header.
png_size() {
    od -An -tu1 -j16 -N8 "$1" |
        awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 "x" \
                     $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}

desktop_key() {
    sed -n "s/^$1=//p" "$prefix/share/applications/$id.desktop"
}

# The options a text names: words that start with one or two dashes and a letter.
options_in() {
    grep -oE -- '(^|[^[:alnum:]-])--?[a-z][a-z-]*' | sed 's/^[^-]*//' | sort -u
}

# Whether the text on standard input names the word, not merely a longer word containing it.
names() {
    grep -qE -- "(^|[^[:alnum:]_-])$1([^[:alnum:]_-]|$)"
}

render_manual() {
    MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$prefix/share/man/man1/$1.1.gz" \
        2>"$scratch/$1.warnings"
}

check_tree() {
    rm -rf "$root"
    DESTDIR=$root cmake --install "$NESTRY_BUILD" >/dev/null
}

check_files() {
    diff <(expected_files | sort) <(files_under "$prefix") ||
        fail "the install tree differs from the expected one (< expected, > installed)"
    for program in nestry nestry-cli; do
        [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
    done
    for size in "${icon_sizes[@]}"; do
        local png=$prefix/share/icons/hicolor/${size}x$size/apps/$id.png
        [ "$(png_size "$png")" = "${size}x$size" ] ||
            fail "the ${size}x$size icon is $(png_size "$png")"
    done
    # One id ties the launcher entry, its icon and the software-centre entry together.
    [ "$(desktop_key Icon)" = "$id" ] || fail "the desktop entry's Icon is $(desktop_key Icon)"
    local program
    program=$(desktop_key Exec | cut -d' ' -f1)
    [ -x "$prefix/bin/$program" ] || fail "the desktop entry starts '$program', not installed"
    local metainfo=$prefix/share/metainfo/$id.metainfo.xml
    grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo has another id"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
        fail "the metainfo launches another desktop entry"
    for program in nestry nestry-cli; do
        grep -q "<binary>$program</binary>" "$metainfo" || fail "the metainfo omits $program"
    done
    grep -q "<release version=\"$NESTRY_VERSION\"" "$metainfo" ||
        fail "the metainfo has no release $NESTRY_VERSION"
}

check_desktop_entry() {
    local report
    report=$(desktop-file-validate "$prefix/share/applications/$id.desktop" 2>&1) ||
        fail "desktop-file-validate refused the entry"
    [ -z "$report" ] || fail "desktop-file-validate reports (hints included): $report"
}

check_metainfo() {
    appstreamcli validate --no-net --strict --explain "$prefix/share/metainfo/$id.metainfo.xml" ||
        fail "appstreamcli validate"
    # The tree as a whole: metainfo, desktop entry and icons that belong together.
    appstreamcli validate-tree --no-net --strict --explain "$prefix" ||
        fail "appstreamcli validate-tree"
}

check_manuals() {
    local page text
    for page in nestry nestry-cli; do
        text=$(render_manual $page) || fail "man -l cannot render $page(1)"
        [ ! -s "$scratch/$page.warnings" ] || fail "$page(1): $(cat "$scratch/$page.warnings")"
        grep -qF "Nestry $NESTRY_VERSION" <<<"$text" || fail "$page(1) is not of $NESTRY_VERSION"
    done
    render_manual nestry | names "$NESTRY_PREFIX/share/nestry" ||
        fail "nestry(1) does not name the pictures' folder"

    # nestry-cli(1) and --help in step: every option either prints is in the other (the page
    # may add the short -h), and every CSV column and JSON member that the program writes is
    # explained.
    text=$(render_manual nestry-cli)
    local help
    help=$("$cli" --help)
    for option in $(options_in <<<"$help"); do
        names "$option" <<<"$text" || fail "nestry-cli(1) omits $option"
    done
    for option in $(options_in <<<"$text" | grep -- '^--'); do
        names "$option" <<<"$help" || fail "nestry-cli(1) names $option, --help does not"
    done
    local example=(--test sb --program eqs --baseline-chisq 100 --baseline-sb 80
        --baseline-df 50 --nested-chisq 130 --nested-sb 100 --nested-df 55)
    local written
    written=$(
        printf 'test\n' | "$cli" --csv - | head -1 | tr ',' '\n'
        "$cli" --json "${example[@]}" | grep -oE '"[A-Za-z]+":' | tr -d '":'
        "$cli" --json --test ml 2>/dev/null | grep -oE '"[A-Za-z]+":' | tr -d '":'
    ) || true
    [ "$(wc -l <<<"$written")" -gt 20 ] || fail "nestry-cli wrote too little to compare"
    for word in $(sort -u <<<"$written"); do
        names "$word" <<<"$text" || fail "nestry-cli(1) does not explain '$word'"
    done
}

# The words that bash completion offers when Tab is pressed at the end of the typed line.
# Bash splits the line at blanks and at '=' (COMP_WORDBREAKS).
complete_line() {
    bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$1"
        COMP_LINE="nestry-cli $2"
        COMP_POINT=${#COMP_LINE}
        read -ra COMP_WORDS <<<"${COMP_LINE//=/ = }"
        [[ $COMP_LINE == *[\ =] ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        _nestry_cli nestry-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        [ ${#COMPREPLY[@]} -eq 0 ] || printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "
    ' complete "$prefix/share/bash-completion/completions/nestry-cli" "$1"
}

check_completion() {
    local offered
    offered=$(complete_line --)
    for option in $(options_in < <("$cli" --help)); do
        [[ " $offered " == *" $option "* ]] || fail "completion does not offer $option"
    done
    mkdir "$scratch/models" && touch "$scratch/models/"{run.csv,notes.txt}
    # The line typed, and what Tab offers.
    local cases=(
        "--test |ml sb"
        "--program m|mplus"
        "--program=|eqs lisrel mplus"
        "--json --nested-df |"
        "--csv models/|models/run.csv"
    )
    for case in "${cases[@]}"; do
        local typed=${case%%|*} want=${case#*|}
        offered=$(cd "$scratch" && complete_line "$typed")
        [ "$offered" = "${want:+$want }" ] ||
            fail "Tab after 'nestry-cli $typed' offers '$offered', not '$want'"
    done
}

check_version() {
    local printed
    printed=$("$cli" --version)
    [ "$printed" = "nestry-cli $NESTRY_VERSION" ] || fail "--version prints '$printed'"
}

# The installed window program, started as a desktop would start it, finds its pictures and
# its icon: it opens them from the installed tree (the calculator's title comes once the
# splash has handed over, after four seconds).
check_pictures() {
    local wanted=(share/nestry/ChiSquare250.png share/nestry/Title550.png
        "share/icons/hicolor/48x48/apps/$id.png")
    if ! strace -o /dev/null true 2>/dev/null; then
        echo "SKIP: strace cannot trace processes here (ptrace is not allowed)"
        exit 77
    fi
    strace -f -qq -e trace=openat -e status=successful -o "$scratch/trace" \
        "$prefix/bin/nestry" 2>/dev/null &
    local tracer=$! found=0 program
    for _ in $(seq 60); do
        found=0
        for file in "${wanted[@]}"; do
            grep -qF "\"$prefix/$file\"" "$scratch/trace" 2>/dev/null && found=$((found + 1))
        done
        [ $found -eq ${#wanted[@]} ] && break
        kill -0 $tracer 2>/dev/null || break
        sleep 0.5
    done
    kill -0 $tracer 2>/dev/null || fail "the program ended by itself"
    # Ended through the program, which is the first process in the trace: the tracer then
    # ends with it. A test runner may have left SIGTERM ignored, so the signal is KILL.
    program=$(head -1 "$scratch/trace" | cut -d' ' -f1)
    kill -KILL "$program" 2>/dev/null || true
    wait $tracer || true
    for file in "${wanted[@]}"; do
        grep -qF "\"$prefix/$file\"" "$scratch/trace" || fail "the program did not open $file"
    done
}

check_package() {
    rm -rf "$NESTRY_PACKAGE_DIR"
    cpack --config "$NESTRY_BUILD/CPackConfig.cmake" -B "$NESTRY_PACKAGE_DIR" >"$scratch/cpack" ||
        { cat "$scratch/cpack"; fail "cpack"; return; }
    [ -f "$deb" ] || { fail "no $(basename "$deb")"; return; }
    dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | sort \
        >"$scratch/packaged"
    diff "$scratch/packaged" <(files_under "$prefix") ||
        fail "the package's files differ from the install tree (< package, > tree)"
    local control
    control=$(dpkg-deb -f "$deb")
    echo "$control"
    local fields=(
        "^Section: science$"
        "^Maintainer: The Nestry developers <"
        "^Depends: .*libqt6widgets6 \(>= [0-9.]+\)"
        "^Description: [a-z].{10,78}$"
        "^ [^ ].{20,79}$"
    )
    for field in "${fields[@]}"; do
        grep -qE "$field" <<<"$control" || fail "no control line matches '$field'"
    done
}

check_hardening() {
    dpkg-deb -x "$deb" "$scratch/unpacked"
    for program in nestry nestry-cli; do
        local binary=$scratch/unpacked/usr/bin/$program
        local headers dynamic imports
        headers=$(readelf -hlW "$binary")
        dynamic=$(readelf -dW "$binary")
        imports=$(readelf --dyn-syms -W "$binary" | awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }')
        grep -q 'Type: *DYN' <<<"$headers" && grep -qE 'FLAGS_1.*PIE' <<<"$dynamic" ||
            fail "$program is not PIE"
        grep -q 'GNU_RELRO' <<<"$headers" || fail "$program has no RELRO segment"
        grep -qE '\(FLAGS\).*BIND_NOW' <<<"$dynamic" || fail "$program is not bound at load (BIND_NOW)"
        grep -qx '__stack_chk_fail' <<<"$imports" || fail "$program has no stack protector"
        # Fortified, formatted output always goes to its checked variant. Copies whose size
        # is known only at run time stay plain memcpy and the like, fortified or not.
        local plain_printf
        plain_printf=$(grep -xE 'v?(f|s|sn|d|as)?printf' <<<"$imports" || true)
        [ -z "$plain_printf" ] || fail "$program calls unfortified" $plain_printf
        local checked
        checked=$(grep -E '^__.+_chk$' <<<"$imports" | grep -vx '__stack_chk_fail' || true)
        echo "$program: fortified calls:" ${checked:-none}
    done
    # Whether a call can be fortified depends on the code; that the build asks for it does
    # not: every compile is optimised and fortified.
    local unfortified
    unfortified=$(grep '"command"' "$NESTRY_BUILD/compile_commands.json" |
        grep -vE -- '-O[1-3s]? .*-D_FORTIFY_SOURCE=2|-D_FORTIFY_SOURCE=2 .*-O[1-3s]? ' |
        grep -oE -- '-o [^ ]+' || true)
    [ -z "$unfortified" ] || fail "compiled without optimisation or fortification:" $unfortified
}

# The packaged configuration needs no test framework: with GoogleTest ruled out it still
# configures.
check_release_configuration() {
    cmake -S "$NESTRY_SOURCE" --preset release -B "$scratch/release" >"$scratch/log" 2>&1 ||
        { cat "$scratch/log"; fail "the release preset does not configure without GoogleTest"; }
}

check_lintian() {
    lintian --display-info --pedantic --fail-on error "$deb" || fail "lintian reports errors"
}

"check_$1"
[ $failures -eq 0 ]
