# Sourced by the installer cases: a fresh Wine prefix of the case's own, the
# means to look at it, and its removal at the end.
#   prefix_start NAME WINEARCH   makes build/installer-NAME (win64 or win32)
# Afterwards: $wine runs a program, $work is a scratch folder, snapshot DIR
# keeps the prefix's file listing and registry for compare_with.

# Exit code for a case that this machine cannot run (ctest's SKIP_RETURN_CODE).
readonly SKIPPED=77

fail() { echo "FAIL: $*" >&2; exit 1; }
quiet() { "$@" </dev/null >/dev/null 2>&1; }
windows_path() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }

# The loaders and the probe of what this machine runs.
# shellcheck source=tools/wine.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/wine.sh"

# The NSIS installer and the 32-bit script host are 32-bit programs.
needs_32bit_programs() {
    if ! wine_runs i686; then
        echo "skipped: $(wine_why_not i686)"
        exit "$SKIPPED"
    fi
}

prefix_start() {
    local name=$1 arch=$2
    export WINEPREFIX="$build/installer-$name" WINEARCH=$arch WINEDEBUG=-all
    # No menu entries on the machine running the test, no mono or gecko installers.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    unset DISPLAY WAYLAND_DISPLAY TAVRINO_SHARED_SERVER
    if [ "$arch" = win64 ]; then wine=$(wine_loader x86_64); else wine=$(wine_loader i686); fi
    server=$WINE_SERVER
    work=$(mktemp -d)
    trap prefix_finish EXIT
    rm -rf "$WINEPREFIX"
    local what="making the prefix $WINEPREFIX"
    wine_boot "$what" "$([ "$arch" = win64 ] && echo x86_64 || echo i686)" || fail "no prefix"
    # Windows without a display.
    wine_checked "$what" "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f || fail "no prefix"
    # The server writes the registry files when it ends.
    quiet "$server" -w || true
    drive="$WINEPREFIX/drive_c"
    appdata=$(cd "$drive/users" && echo "$drive/users/$(ls | grep -vx Public | head -n 1)/AppData/Roaming")
}

prefix_finish() {
    quiet "$server" -k || true
    quiet "$server" -w || true
    rm -rf "$work" "$WINEPREFIX"
}

# Every file of the places an installer writes to or a user keeps things in
# (the temporary folders aside), C:\Tavrino among them for installations there.
prefix_files() {
    local places=() place
    for place in "Program Files" "Program Files (x86)" ProgramData users Tavrino; do
        [ -e "$drive/$place" ] && places+=("$place")
    done
    (cd "$drive" && find "${places[@]}" | grep -v '/Temp\(/\|$\)' | sort)
}

snapshot() {
    mkdir -p "$1"
    prefix_files >"$1/files"
    cp "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" "$1/"
}

# compare_with DIR: the prefix holds the files and registry entries it held
# at the snapshot, as far as installers write them (RegistryEntries.py).
compare_with() {
    prefix_files >"$work/files-now"
    diff -u "$1/files" "$work/files-now" || fail "the files are not as they were"
    mkdir -p "$work/now"
    cp "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" "$work/now/"
    python3 "$here/RegistryEntries.py" "$1" "$work/now" || fail "the registry is not as it was"
}

# The current user's Run value of that name, as reg prints its data, or nothing.
run_value() {
    "$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v "$1" </dev/null 2>/dev/null |
        tr -d '\r' | sed -n 's/^ *'"$1"' *REG_SZ *//p'
}

host_windows() { "$wine" "$(windows_path "$probe")" count </dev/null 2>/dev/null | tr -d '\r'; }
