#!/usr/bin/env bash
# NsisCases.sh CASE INSTALLER BUILD_DIR SOURCE_DIR
# The NSIS installer (a 32-bit program) in a fresh 64-bit prefix of the case's own.
#   choices  each silent choice on and off: the Run value, the desktop
#            shortcut, the host launched or not; a wrong switch is refused
#   running  a running host is closed before installing over it and before
#            uninstalling; one that does not close stops both, changing nothing
#   gadget   what is installed where, 64-bit and 32-bit scripts create the
#            gadget, the installed host shows the strip; uninstalling keeps
#            the user's settings unless asked and otherwise leaves nothing
#   win32    on 32-bit Windows (a 32-bit prefix): the 32-bit host and DLL
#            alone, a script creates the gadget, a running host is closed
#            before the uninstallation, which leaves nothing
set -euo pipefail
case_name=$1 installer=$(realpath "$2") build=$(realpath -m "$3") source=$(realpath "$4")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
i686_bin="$build/../i686/bin"
# The probe of the prefix's architecture.
if [ "$case_name" = win32 ]; then probe="$i686_bin/host-window-probe.exe"; else probe="$build/bin/host-window-probe.exe"; fi
# shellcheck source=InstallerPrefix.sh
. "$here/InstallerPrefix.sh"
needs_32bit_programs
if [ "$case_name" = win32 ]; then prefix_start "nsis-$case_name" win32; else prefix_start "nsis-$case_name" win64; fi

# The running case installs into a folder without spaces, for the
# uninstaller's in-place switch (_?=), which takes no quotation marks.
if [ "$case_name" = running ]; then folder='C:\Tavrino'; else folder='C:\Program Files\Tavrino'; fi
program="$drive/${folder#C:\\}"
program=${program//\\//}
host="$folder\tavrino-host.exe"
uninstaller="$folder\uninstall.exe"
desktop_link="$drive/users/Public/Desktop/Tavrino.lnk"

# install ARGS...: the installer's exit code (it returns when it is done).
install() {
    local status=0
    "$wine" "$(windows_path "$installer")" "$@" </dev/null >"$work/setup.log" 2>&1 || status=$?
    return $status
}
# The uninstaller hands its work to a copy of itself and returns at once;
# with no program left running, the server's end is the copy's end.
uninstall_and_wait() {
    "$wine" "$uninstaller" /S "$@" </dev/null >"$work/uninstall.log" 2>&1 || fail "the uninstaller failed"
    quiet "$server" -w || true
}
# A host of the installation in the background, with its own settings file;
# its pid in $host_job.
start_host() {
    "$wine" "$host" --settings "$(windows_path "$work/host.settings")" --feeds "http://127.0.0.1:9/" \
        </dev/null >"$work/host.log" 2>&1 &
    host_job=$!
    "$wine" "$(windows_path "$probe")" wait-shown </dev/null >/dev/null 2>&1 || fail "the host did not show: $(cat "$work/host.log")"
}
# The host was asked to close and ended well: its own exit, its settings saved.
host_closed() {
    local status=0
    wait "$host_job" || status=$?
    [ "$status" = 0 ] || fail "the host ended with $status: $(cat "$work/host.log")"
    [ -s "$work/host.settings" ] || fail "the host did not save its settings before it ended"
    rm -f "$work/host.settings"
}

snapshot "$work/before"
case "$case_name" in
choices)
    install /S /AUTOSTART=0 /LAUNCH=0 || fail "the installer failed: $(cat "$work/setup.log")"
    [ -z "$(run_value Tavrino)" ] || fail "/AUTOSTART=0 wrote the Run value: $(run_value Tavrino)"
    [ "$(host_windows)" = 0 ] || fail "/LAUNCH=0 started the host"
    [ ! -e "$desktop_link" ] || fail "a desktop shortcut without /DESKTOP=1"

    # The defaults, and the desktop shortcut.
    install /S /DESKTOP=1 || fail "the installer failed: $(cat "$work/setup.log")"
    [ "$(run_value Tavrino)" = '"C:\Program Files\Tavrino\tavrino-host.exe"' ] ||
        fail "the Run value is '$(run_value Tavrino)'"
    "$wine" "$(windows_path "$probe")" wait-shown </dev/null >/dev/null 2>&1 || fail "the host was not launched"
    [ -f "$desktop_link" ] || fail "no desktop shortcut with /DESKTOP=1"

    # Choices turned off again undo what the last installation made; the
    # host it launched is closed first.
    install /S /AUTOSTART=0 /DESKTOP=0 /LAUNCH=0 || fail "the installer failed: $(cat "$work/setup.log")"
    [ "$(host_windows)" = 0 ] || fail "the launched host still runs"
    [ -z "$(run_value Tavrino)" ] || fail "the Run value stayed: $(run_value Tavrino)"
    [ ! -e "$desktop_link" ] || fail "the desktop shortcut stayed"

    # A switch with a value it does not take stops the installer before it does anything.
    for wrong in /AUTOSTART=yes /LAUNCH= /DESKTOP=2; do
        status=0
        install /S "$wrong" || status=$?
        [ "$status" = 2 ] || fail "$wrong: the installer ended with $status"
    done
    [ -z "$(run_value Tavrino)" ] || fail "a refused installation wrote the Run value"

    # A value the user's own host wrote for another program is not ours to remove.
    quiet "$wine" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v Tavrino /d 'C:\Elsewhere\tavrino-host.exe' /f
    install /S /AUTOSTART=0 /LAUNCH=0 || fail "the installer failed: $(cat "$work/setup.log")"
    [ "$(run_value Tavrino)" = 'C:\Elsewhere\tavrino-host.exe' ] || fail "another installation's Run value was removed"
    quiet "$wine" reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v Tavrino /f

    install /S /LAUNCH=0 || fail "the installer failed: $(cat "$work/setup.log")"
    uninstall_and_wait /REMOVESETTINGS=1
    compare_with "$work/before"
    ;;
running)
    # Nothing is installed while a host does not close.
    "$wine" "$(windows_path "$probe")" stubborn </dev/null >/dev/null 2>&1 &
    stubborn=$!
    "$wine" "$(windows_path "$probe")" wait-shown </dev/null >/dev/null 2>&1 || fail "the stubborn window did not show"
    status=0
    install /S /LAUNCH=0 "/D=$folder" || status=$?
    [ "$status" != 0 ] || fail "the installer went on past a host that did not close"
    [ ! -e "$program" ] || fail "a refused installation installed files"

    quiet "$wine" "$(windows_path "$probe")" release
    wait "$stubborn" || true
    install /S /LAUNCH=0 "/D=$folder" || fail "the installer failed: $(cat "$work/setup.log")"

    # Nor removed: the uninstaller run in place, to hear its exit code.
    "$wine" "$(windows_path "$probe")" stubborn </dev/null >/dev/null 2>&1 &
    stubborn=$!
    "$wine" "$(windows_path "$probe")" wait-shown </dev/null >/dev/null 2>&1 || fail "the stubborn window did not show"
    status=0
    "$wine" "$uninstaller" /S "_?=$folder" </dev/null >"$work/uninstall.log" 2>&1 || status=$?
    [ "$status" != 0 ] || fail "the uninstaller went on past a host that did not close"
    for file in tavrino-host.exe Tavrino.dll x86/Tavrino.dll; do
        [ -f "$program/$file" ] || fail "a refused uninstallation removed $file"
    done
    "$wine" reg query 'HKCR\CLSID\{C843E942-C907-476F-A82F-CA27C6451BCB}' /reg:64 </dev/null >/dev/null 2>&1 ||
        fail "a refused uninstallation removed the registration"
    quiet "$wine" "$(windows_path "$probe")" release
    wait "$stubborn" || true

    # Installing over a running host: it is closed first and saves its settings.
    start_host
    install /S /LAUNCH=0 "/D=$folder" || fail "the installer failed over a running host: $(cat "$work/setup.log")"
    host_closed
    cmp -s "$program/tavrino-host.exe" "$build/bin/tavrino-host.exe" || fail "the host was not replaced"

    # Uninstalling while it runs: closed first, then nothing is left.
    start_host
    uninstall_and_wait
    host_closed
    compare_with "$work/before"
    ;;
gadget)
    # A script host registers its own type library at its first run: the
    # prefix's doing, not the installer's, so done before the snapshot.
    scripts=('C:\windows\system32\cscript.exe' 'C:\windows\syswow64\cscript.exe')
    : >"$work/Nothing.vbs"
    for cscript in "${scripts[@]}"; do quiet "$wine" "$cscript" //nologo "$(windows_path "$work/Nothing.vbs")"; done
    quiet "$server" -w || true
    snapshot "$work/before"

    install /S /LAUNCH=0 || fail "the installer failed: $(cat "$work/setup.log")"
    for file in tavrino-host.exe Tavrino.dll uninstall.exe x86/Tavrino.dll; do
        [ -f "$program/$file" ] || fail "$file was not installed"
    done
    [ -f "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Tavrino.lnk" ] || fail "no Start menu entry"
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

    # Script clients of either bitness create the gadget by its ProgID.
    cp "$here/CreateGadget.vbs" "$work/"
    for cscript in "${scripts[@]}"; do
        "$wine" "$cscript" //nologo "$(windows_path "$work/CreateGadget.vbs")" </dev/null 2>&1 | tr -d '\r' >"$work/script.out"
        [ "$(cat "$work/script.out")" = "created: refresh 30, speed 0" ] || fail "$cscript: $(cat "$work/script.out")"
    done

    # The installed host starts from its folder (finding the gadget through COM) and shows the strip.
    "$wine" "$host" --settings "$(windows_path "$work/host.settings")" --feeds "http://127.0.0.1:9/" --exit-after 2 \
        --screenshot "$(windows_path "$work/installed.png")" </dev/null >"$work/host.log" 2>&1 ||
        fail "the installed host failed: $(cat "$work/host.log")"
    python3 "$source/tests/host/StripPixels.py" "$work/installed.png" || fail "the installed host showed no strip"

    # The user's own settings file stays at an uninstallation...
    "$wine" "$host" --feeds "http://127.0.0.1:9/" --exit-after 1 </dev/null >"$work/host.log" 2>&1 ||
        fail "the installed host failed: $(cat "$work/host.log")"
    quiet "$server" -w || true
    [ -f "$appdata/Tavrino/Tavrino.settings" ] || fail "the host kept no settings in $appdata/Tavrino"
    snapshot "$work/with-settings"
    uninstall_and_wait
    [ -f "$appdata/Tavrino/Tavrino.settings" ] || fail "the uninstaller removed the user's settings unasked"
    prefix_files | grep -v '/AppData/Roaming/Tavrino' >"$work/files-now" || true
    diff -u "$work/before/files" "$work/files-now" || fail "files other than the settings were left"

    # ...and goes when asked for, leaving the prefix as it was.
    install /S /LAUNCH=0 || fail "the installer failed: $(cat "$work/setup.log")"
    uninstall_and_wait /REMOVESETTINGS=1
    compare_with "$work/before"
    ;;
win32)
    # The script host's own first-run registration, before the snapshot (as in the gadget case).
    : >"$work/Nothing.vbs"
    quiet "$wine" cscript //nologo "$(windows_path "$work/Nothing.vbs")"
    quiet "$server" -w || true
    snapshot "$work/before"

    install /S || fail "the installer failed: $(cat "$work/setup.log")"
    "$wine" "$(windows_path "$probe")" wait-shown </dev/null >/dev/null 2>&1 || fail "the host was not launched"
    for file in tavrino-host.exe Tavrino.dll uninstall.exe; do
        [ -f "$program/$file" ] || fail "$file was not installed"
    done
    [ ! -e "$program/x86" ] || fail "a 32-bit Windows got the folder of 32-bit files for 64-bit Windows"
    [ ! -e "$drive/Program Files (x86)" ] || fail "a 32-bit Windows has a Program Files (x86)"
    cmp -s "$program/tavrino-host.exe" "$i686_bin/tavrino-host.exe" || fail "the host is not the 32-bit one"
    cmp -s "$program/Tavrino.dll" "$i686_bin/Tavrino.dll" || fail "the DLL is not the 32-bit one"
    "$wine" reg query 'HKCR\CLSID\{C843E942-C907-476F-A82F-CA27C6451BCB}\InprocServer32' </dev/null 2>&1 | tr -d '\r' |
        grep -qF 'REG_SZ    C:\Program Files\Tavrino\Tavrino.dll' || fail "the class does not name the installed DLL"
    [ "$(run_value Tavrino)" = '"C:\Program Files\Tavrino\tavrino-host.exe"' ] || fail "the Run value is '$(run_value Tavrino)'"
    cp "$here/CreateGadget.vbs" "$work/"
    "$wine" cscript //nologo "$(windows_path "$work/CreateGadget.vbs")" </dev/null 2>&1 | tr -d '\r' >"$work/script.out"
    [ "$(cat "$work/script.out")" = "created: refresh 30, speed 0" ] || fail "the script: $(cat "$work/script.out")"
    # The host the installer launched is closed by the uninstaller first.
    uninstall_and_wait /REMOVESETTINGS=1
    [ "$(host_windows)" = 0 ] || fail "the launched host still runs"
    compare_with "$work/before"
    ;;
*) fail "unknown case $case_name" ;;
esac
echo ok
