#!/usr/bin/env bash
# MsiCases.sh x64|x86 PACKAGE BUILD_DIR SOURCE_DIR MAKER [MAKER_ARGUMENTS...]
# An MSI package under Wine's msiexec, in a fresh prefix of the package's
# architecture: /qn installs it; its registry table writes the classes, ProgIDs
# and type library just as the module's own registration does (both views
# for x64); scripts create the gadget; /x leaves nothing; a newer package
# (made here by MAKER with a higher version) replaces the installed one, and
# an older one is refused over it.
set -euo pipefail
arch=$1 package=$(realpath "$2") build=$(realpath -m "$3") source=$(realpath "$4") maker=$5
shift 5
maker_arguments=("$@")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=InstallerPrefix.sh
. "$here/InstallerPrefix.sh"

# The views to look at: on a machine that cannot run 32-bit programs the
# x64 package's 32-bit half is installed but cannot be tried.
if [ "$arch" = x86 ]; then
    needs_32bit_programs
    prefix_start msi-x86 win32
    views=(32)
else
    prefix_start msi-x64 win64
    views=(64)
    if wine_runs i686; then views+=(32); else echo "note: the 32-bit view is not tried: $(wine_why_not i686)"; fi
fi
folder="$drive/Program Files/Tavrino"
# Wine's msiexec puts a per-machine package's Start menu entry into the
# installing user's menu; Windows into every user's.
start_menu=("$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Tavrino.lnk"
    "$appdata/Microsoft/Windows/Start Menu/Programs/Tavrino.lnk")
msiexec() {
    local status=0
    "$wine" msiexec "$@" </dev/null >"$work/msiexec.log" 2>&1 || status=$?
    quiet "$server" -w || true
    return $status
}
# The DLL of a view, where the package puts it, and the script host of that view.
dll_of() { if [ "$1" = 64 ] || [ "$arch" = x86 ]; then echo 'C:\Program Files\Tavrino\Tavrino.dll'; else echo 'C:\Program Files\Tavrino\x86\Tavrino.dll'; fi; }
regsvr32_of() { if [ "$1" = 32 ] && [ "$arch" = x64 ]; then echo "$(wine_loader i686)" 'C:\windows\syswow64\regsvr32.exe'; else echo "$wine" regsvr32; fi; }
cscript_of() { if [ "$1" = 32 ] && [ "$arch" = x64 ]; then echo 'C:\windows\syswow64\cscript.exe'; else echo 'C:\windows\system32\cscript.exe'; fi; }

# A script host registers its own type library at its first run: done before any snapshot.
: >"$work/Nothing.vbs"
for view in "${views[@]}"; do quiet "$wine" "$(cscript_of "$view")" //nologo "$(windows_path "$work/Nothing.vbs")"; done
quiet "$server" -w || true

# What the module's own registration writes, for the same files in the same
# places (32-bit first, as the NSIS installer does: the 64-bit one's folder
# is then the type library's help folder). Without the sidebar host the
# registration reports failure after it has written the classes.
snapshot "$work/clean"
mkdir -p "$folder"
if [ "$arch" = x64 ]; then
    mkdir -p "$folder/x86"
    cp "$build/bin/Tavrino.dll" "$folder/"
    cp "$build/../i686/bin/Tavrino.dll" "$folder/x86/"
else
    cp "$build/../i686/bin/Tavrino.dll" "$folder/"
fi
for view in $(printf '%s\n' "${views[@]}" | sort -n); do
    # shellcheck disable=SC2046 # the program and its first word
    quiet $(regsvr32_of "$view") /s "$(dll_of "$view")" || true
done
quiet "$server" -w || true
snapshot "$work/self"
for view in "${views[@]}"; do
    # shellcheck disable=SC2046
    quiet $(regsvr32_of "$view") /s /u "$(dll_of "$view")" || true
done
rm -rf "$folder"
quiet "$server" -w || true
snapshot "$work/before"

msiexec /qn /i "$(windows_path "$package")" || fail "msiexec /i failed ($?): $(cat "$work/msiexec.log")"
[ -f "$folder/tavrino-host.exe" ] && [ -f "$folder/Tavrino.dll" ] || fail "the package installed no host or DLL"
[ "$arch" = x86 ] || [ -f "$folder/x86/Tavrino.dll" ] || fail "the x64 package installed no 32-bit DLL"
[ -f "${start_menu[0]}" ] || [ -f "${start_menu[1]}" ] || fail "no Start menu entry"
snapshot "$work/installed"
# Left out: the type library's FLAGS (Wine's registration writes the
# loaded library's "has a disk image" flag, 8; Windows writes the library's
# own flags, 0) and HELPDIR (the package names its folder with a closing
# backslash; the registration names whichever DLL came last).
left_out=(typelib/{420bfbf2-458d-48da-b74c-554abafa1863}/1.0/flags typelib/{420bfbf2-458d-48da-b74c-554abafa1863}/1.0/helpdir)
# A 32-bit view that no 32-bit registration could write here is not compared.
if [ "$arch" = x64 ] && [ "${#views[@]}" = 1 ]; then
    left_out+=(wow6432node/ typelib/{420bfbf2-458d-48da-b74c-554abafa1863}/1.0/0/win32)
fi
python3 "$here/RegistryEntries.py" --same-classes "$work/clean" "$work/self" "$work/before" "$work/installed" \
    "${left_out[@]//\//\\}" || fail "the package's registry entries are not those the module's registration writes"

cp "$here/CreateGadget.vbs" "$work/"
for view in "${views[@]}"; do
    "$wine" "$(cscript_of "$view")" //nologo "$(windows_path "$work/CreateGadget.vbs")" </dev/null 2>&1 | tr -d '\r' >"$work/script.out"
    [ "$(cat "$work/script.out")" = "created: refresh 30, speed 0" ] || fail "a $view-bit script: $(cat "$work/script.out")"
done

msiexec /qn /x "$(windows_path "$package")" || fail "msiexec /x failed: $(cat "$work/msiexec.log")"
compare_with "$work/before"
[ -z "$(find "$drive/windows/Installer" -iname '*.msi' 2>/dev/null)" ] || fail "the cached package was left"

# A newer package of the same architecture replaces the installed one.
python3 "$maker" --arch "$arch" --version 1.0.1.0 --upgrade-code "$(msiinfo export "$package" Property | tr -d '\r' | awk '$1 == "UpgradeCode" { print $2 }')" \
    "${maker_arguments[@]}" -o "$work/newer.wxs"
(cd "$work" && wixl -a "$arch" -o newer.msi newer.wxs >wixl.log 2>&1) || fail "wixl failed: $(cat "$work/wixl.log")"
msiexec /qn /i "$(windows_path "$package")" || fail "msiexec /i failed: $(cat "$work/msiexec.log")"
msiexec /qn /i "$(windows_path "$work/newer.msi")" || fail "the newer package failed: $(cat "$work/msiexec.log")"
"$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s </dev/null 2>/dev/null | tr -d '\r' >"$work/programs"
[ "$(grep -c 'DisplayName *REG_SZ *Tavrino$' "$work/programs")" = 1 ] || fail "not one Tavrino among the programs: $(cat "$work/programs")"
grep -q 'DisplayVersion *REG_SZ *1\.0\.1\.0$' "$work/programs" || fail "the newer version is not the one installed: $(cat "$work/programs")"
status=0
msiexec /qn /i "$(windows_path "$package")" || status=$?
[ "$status" != 0 ] || fail "the older package installed over the newer one"
[ -f "$folder/tavrino-host.exe" ] || fail "the refused older package removed the host"
msiexec /qn /x "$(windows_path "$work/newer.msi")" || fail "msiexec /x of the newer package failed: $(cat "$work/msiexec.log")"
compare_with "$work/before"
echo ok
