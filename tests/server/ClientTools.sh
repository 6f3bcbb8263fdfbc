#!/usr/bin/env bash
# ClientTools.sh regsvr32|cscript ARCH BUILD_DIR SOURCE_DIR
# Wine's own regsvr32 and cscript against Tavrino.dll, in the tests' prefix.
set -euo pipefail
mode=$1 arch=$2 build=$3 source=$4
run() { "$source/tests/support/wine-run" "$arch" "$build" "$@"; }
windows_path() { local p; p=$(cd "$(dirname "$1")" && pwd)/$(basename "$1"); printf 'Z:%s' "${p//\//\\}"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

dll=$(windows_path "$build/bin/Tavrino.dll")
standin=$(windows_path "$build/bin/HostRegistrarStandIn.dll")
control='HKCR\CLSID\{C843E942-C907-476F-A82F-CA27C6451BCB}'
work=$(mktemp -d)
trap 'rm -rf "$work"; run regsvr32 /s /u "$standin" >/dev/null 2>&1 || true' EXIT
export TAVRINO_HOST_LOG
TAVRINO_HOST_LOG=$(windows_path "$work")'\host.log'

registered() { run reg query "$control\\InprocServer32" >"$work/query" 2>&1; }

case "$mode" in
regsvr32)
    # Without the sidebar the COM entries go in, but the tool hears of the failure.
    run regsvr32 /s /u "$standin" >/dev/null 2>&1 || true
    if run regsvr32 /s "$dll"; then fail "registration without the sidebar host reported success"; fi
    registered || fail "no class entries after registration"
    grep -qF "$dll" "$work/query" || fail "InprocServer32 does not name the module: $(cat "$work/query")"

    run regsvr32 /s "$standin" || fail "the stand-in did not register"
    status=0
    run regsvr32 /s "$dll" || status=$?
    [ "$status" = 0 ] || fail "registration with the sidebar host failed ($status): $(cat "$work/host.log" 2>&1)"
    grep -qx '9' "$work/host.log" || fail "the sidebar registration was not finished: $(cat "$work/host.log")"

    run regsvr32 /s /u "$dll" || fail "unregistration failed"
    grep -qx '10 {C843E942-C907-476F-A82F-CA27C6451BCB}' "$work/host.log" || fail "the sidebar was not told"
    if registered; then fail "class entries left after unregistration"; fi
    run reg query 'HKCR\CLSID' >/dev/null 2>&1 || fail "HKCR\\CLSID itself was removed"
    ;;
cscript)
    run regsvr32 /s "$standin" || fail "the stand-in did not register"
    run regsvr32 /s "$dll" || fail "registration failed"
    cp "$source/tests/server/LateBound.vbs" "$work/"
    run cscript //nologo "$(windows_path "$work/LateBound.vbs")" | tr -d '\r' >"$work/output" || fail "cscript failed"
    run regsvr32 /s /u "$dll" || fail "unregistration failed"
    diff -u "$source/tests/server/LateBound.expected" "$work/output" || fail "the script saw other results"
    ;;
*) fail "unknown mode $mode" ;;
esac
echo "ok"
