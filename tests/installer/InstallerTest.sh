#!/usr/bin/env bash
# InstallerTest.sh INSTALLER BUILD_DIR SOURCE_DIR
# The installer in a fresh 64-bit prefix: a silent installation puts both
# DLLs into their registry views and the host and its Start menu entry in
# place, and the installed host shows the strip; the silent uninstaller takes
# away every file and entry again and nothing else.
set -euo pipefail
installer=$(realpath "$1") build=$(realpath -m "$2") source=$(realpath "$3")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tools/wine.sh
. "$source/tools/wine.sh"
# The installer is a 32-bit program; ctest counts exit status 77 as skipped.
if ! wine_runs i686; then
    echo "skipped: the installer is a 32-bit program and $(wine_why_not i686)"
    exit 77
fi
export WINEPREFIX="$build/installer-prefix" WINEARCH=win64 WINEDEBUG=-all
# No menu entries on the machine running the test, no mono or gecko installers.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY TAVRINO_SHARED_SERVER
wine=$(wine_loader x86_64) server=$WINE_SERVER
work=$(mktemp -d)
quiet() { "$@" </dev/null >/dev/null 2>&1; }
finish() {
    quiet "$server" -k || true
    quiet "$server" -w || true
    rm -rf "$work" "$WINEPREFIX"
}
trap finish EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
windows_path() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }

rm -rf "$WINEPREFIX"
wine_boot "installer test" x86_64
quiet "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f
quiet "$server" -w || true
mkdir -p "$work/before" "$work/after"
cp "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" "$work/before/"
files() { (cd "$WINEPREFIX/drive_c" && find "Program Files" "Program Files (x86)" ProgramData | sort); }
files >"$work/files-before"

"$wine" "$(windows_path "$installer")" /S </dev/null >"$work/setup.log" 2>&1 || fail "the installer failed: $(cat "$work/setup.log")"
quiet "$server" -w || true

program="$WINEPREFIX/drive_c/Program Files/Tavrino"
for file in tavrino-host.exe Tavrino.dll uninstall.exe x86/Tavrino.dll; do
    [ -f "$program/$file" ] || fail "$file was not installed"
done
[ -f "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tavrino.lnk" ] || fail "no Start menu entry"
# The machine's own architecture: the 64-bit host and DLL, and the 32-bit DLL for 32-bit programs.
cmp -s "$program/tavrino-host.exe" "$build/bin/tavrino-host.exe" || fail "the host is not the 64-bit one"
cmp -s "$program/x86/Tavrino.dll" "$build/../i686/bin/Tavrino.dll" || fail "x86\\Tavrino.dll is not the 32-bit DLL"

control='HKCR\CLSID\{C843E942-C907-476F-A82F-CA27C6451BCB}\InprocServer32'
registered() { # VIEW PATH
    "$wine" reg query "$control" /reg:"$1" </dev/null >"$work/query" 2>&1 || fail "no $1-bit class entry"
    tr -d '\r' <"$work/query" | grep -qF "REG_SZ    $2" || fail "the $1-bit class does not name $2: $(cat "$work/query")"
}
registered 64 'C:\Program Files\Tavrino\Tavrino.dll'
registered 32 'C:\Program Files\Tavrino\x86\Tavrino.dll'
"$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavrino' /reg:64 </dev/null >"$work/query" 2>&1 ||
    fail "not among the installed programs"
tr -d '\r' <"$work/query" | grep -qF 'uninstall.exe" /S' || fail "no quiet uninstall command: $(cat "$work/query")"

# The installed host starts from its folder (finding the gadget through COM) and shows the strip.
"$wine" 'C:\Program Files\Tavrino\tavrino-host.exe' --settings "$(windows_path "$work/host.settings")" --exit-after 2 \
    --screenshot "$(windows_path "$work/installed.png")" </dev/null >"$work/host.log" 2>&1 ||
    fail "the installed host failed: $(cat "$work/host.log")"
python3 "$source/tests/host/StripPixels.py" "$work/installed.png" || fail "the installed host showed no strip"
quiet "$server" -w || true

"$wine" 'C:\Program Files\Tavrino\uninstall.exe' /S </dev/null >"$work/uninstall.log" 2>&1 || fail "the uninstaller failed"
# It returns while its copy in the temporary folder still removes files.
quiet "$server" -w || true
files >"$work/files-after"
diff -u "$work/files-before" "$work/files-after" || fail "the files are not as they were before the installation"
cp "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" "$work/after/"
python3 "$here/RegistryEntries.py" "$work/before" "$work/after" || fail "the registry is not as it was"
echo ok
