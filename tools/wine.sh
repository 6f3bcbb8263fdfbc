# Sourced by the tooling (./tavrino, tools/run-main, the tests' Wine scripts):
# the Wine loaders, the one probe of which architectures' programs this
# machine runs, and making a prefix with every step checked.
#
# TAVRINO_WINE32 and TAVRINO_WINE64 name the loaders (Debian's by default).
# Pointing TAVRINO_WINE32 at a file the machine cannot run makes any machine
# behave like one whose kernel refuses 32-bit programs.

WINE_SERVER=/usr/lib/wine/wineserver
WINE_KNOWN_ARCHES=(i686 x86_64)

# wine_loader ARCH: the path of the architecture's Wine loader.
wine_loader() {
    case "$1" in
        i686) printf '%s\n' "${TAVRINO_WINE32:-/usr/lib/wine/wine}" ;;
        x86_64) printf '%s\n' "${TAVRINO_WINE64:-/usr/lib/wine/wine64}" ;;
        *) return 1 ;;
    esac
}

wine_bits() { case "$1" in i686) echo 32 ;; *) echo 64 ;; esac; }

# wine_probe: whether this machine runs each architecture's programs, that is
# whether its Wine loader starts at all. The answer is exported (keyed by the
# loaders' paths), so that the programs a verb starts ask no second time:
#   TAVRINO_MACHINE_ARCHES  the architectures it runs, in the order of WINE_KNOWN_ARCHES
#   TAVRINO_MACHINE_WHY_NOT_<arch>  why it does not run one ("" when it does)
wine_probe() {
    local key
    key="$(wine_loader i686)|$(wine_loader x86_64)"
    [ "${TAVRINO_MACHINE_PROBE:-}" = "$key" ] && return 0
    local arch loader output runs=()
    for arch in "${WINE_KNOWN_ARCHES[@]}"; do
        loader=$(wine_loader "$arch")
        local why=
        # A kernel without the architecture refuses the loader itself
        # ("cannot execute binary file: Exec format error").
        if ! output=$("$loader" --version 2>&1 </dev/null); then
            output=$(printf '%s\n' "$output" | sed -n '$s/^.*: line [0-9]*: //p')
            why="this machine does not run $(wine_bits "$arch")-bit programs (${output:-$loader --version failed})"
        else
            runs+=("$arch")
        fi
        export "TAVRINO_MACHINE_WHY_NOT_$arch=$why"
    done
    export TAVRINO_MACHINE_ARCHES="${runs[*]}" TAVRINO_MACHINE_PROBE="$key"
}

# wine_runs ARCH: true when this machine runs the architecture's programs.
wine_runs() {
    wine_probe
    [[ " $TAVRINO_MACHINE_ARCHES " == *" $1 "* ]]
}

# wine_why_not ARCH: why this machine does not run the architecture's programs.
wine_why_not() {
    wine_probe
    local name="TAVRINO_MACHINE_WHY_NOT_$1"
    printf '%s\n' "${!name:-}"
}

# wine_machine_line: the probe's answer in one line.
wine_machine_line() {
    wine_probe
    local arch runs=${TAVRINO_MACHINE_ARCHES// / and } line
    line="machine: runs ${runs:-no Windows} programs"
    for arch in "${WINE_KNOWN_ARCHES[@]}"; do
        wine_runs "$arch" || line+=", not $arch ones: $(wine_why_not "$arch")"
    done
    printf '%s\n' "$line"
}

# wine_arches: the architectures the verbs use, one a line: TAVRINO_ARCHES
# (names separated by spaces or commas) or else every one this machine runs.
# Fails, saying why, for an unknown name or one the machine does not run.
wine_arches() {
    wine_probe
    local given=${TAVRINO_ARCHES-$TAVRINO_MACHINE_ARCHES} arch chosen=()
    for arch in ${given//,/ }; do
        if [[ " ${WINE_KNOWN_ARCHES[*]} " != *" $arch "* ]]; then
            echo "TAVRINO_ARCHES names $arch: the architectures are ${WINE_KNOWN_ARCHES[*]}" >&2
            return 1
        fi
        if ! wine_runs "$arch"; then
            echo "TAVRINO_ARCHES names $arch, which is not run here: $(wine_why_not "$arch")" >&2
            return 1
        fi
        chosen+=("$arch")
    done
    if [ ${#chosen[@]} -eq 0 ]; then
        echo "no architecture to run: $(wine_machine_line)" >&2
        return 1
    fi
    printf '%s\n' "${chosen[@]}"
}

# wine_checked WHAT COMMAND...: runs a Wine command with no standard stream of
# ours (a Wine command may start services that live on and would hold a
# caller's pipe open) and its output in a file; when it fails, says which
# command it was, its exit status and the last line it printed.
wine_checked() {
    local what=$1; shift
    local log status=0
    log=$(mktemp)
    "$@" </dev/null >"$log" 2>&1 || status=$?
    if [ "$status" != 0 ]; then
        local last
        last=$(tr -d '\r' <"$log" | sed '/^[[:space:]]*$/d' | tail -n 1 | sed 's/^.*: line [0-9]*: //')
        echo "$what: '$*' failed with exit status $status: ${last:-it printed nothing}" >&2
    fi
    rm -f "$log"
    return "$status"
}

# wine_boot WHAT ARCH: makes the prefix WINEPREFIX names for the architecture
# (WINEARCH set to match) and waits for its server to end; fails, naming the
# command, unless the prefix is really there.
wine_boot() {
    local what=$1 arch=$2 loader
    loader=$(wine_loader "$arch")
    case "$arch" in i686) export WINEARCH=win32 ;; x86_64) export WINEARCH=win64 ;; esac
    (
        unset DISPLAY
        wine_checked "$what" "$loader" wineboot -i || exit
        wine_checked "$what" "$WINE_SERVER" -w || exit
    ) || return
    # A refused loader can leave a folder without a registry behind.
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "$what: '$loader wineboot -i' made no prefix in $WINEPREFIX (no system.reg)" >&2
        return 1
    fi
}
