#!/usr/bin/env bash
# ToolingTest.sh SOURCE_DIR BUILD_DIR
# The one probe of what this machine runs, and what the tooling does with its
# answer, on any machine: a 32-bit loader that the kernel refuses (an ELF file
# for no machine, which fails exactly as a 32-bit program does on a kernel
# without 32-bit support) makes this one such a machine.
set -euo pipefail
source=$(realpath "$1") build=$(realpath -m "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'; }

refused="$work/refused-loader"
python3 -c 'import struct, sys
open(sys.argv[1], "wb").write(b"\x7fELF\x01\x01\x01" + bytes(9) + struct.pack("<HHI", 2, 0, 1) + bytes(28))' "$refused"
chmod +x "$refused"
# A loader that starts but makes no prefix: it says why, as Wine would.
broken="$work/broken-loader"
printf '#!/bin/sh\n[ "$1" = --version ] && exec echo wine-8.0\necho "wine: could not load kernel32.dll, status c0000135"; exit 3\n' >"$broken"
chmod +x "$broken"
# shellcheck source=tools/wine.sh
. "$source/tools/wine.sh"

# The probe: a refused loader takes its architecture out, with the kernel's reason.
(
    export TAVRINO_WINE32=$refused
    wine_probe
    [ "$TAVRINO_MACHINE_ARCHES" = x86_64 ] || fail "the probe runs: $TAVRINO_MACHINE_ARCHES"
    line=$(wine_machine_line)
    grep -qF "not i686 ones: this machine does not run 32-bit programs ($refused: cannot execute binary file: Exec format error)" \
        <<<"$line" || fail "the probe's line: $line"
    [ "$(wine_arches)" = x86_64 ] || fail "the verbs would use $(wine_arches | tr '\n' ' ')"
    # A loader that starts counts, in the architectures' order.
    export TAVRINO_WINE32=$broken
    [ "$(wine_arches | tr '\n' ' ')" = "i686 x86_64 " ] || fail "a loader that starts does not count"
    TAVRINO_ARCHES="x86_64,i686"
    [ "$(wine_arches | tr '\n' ' ')" = "x86_64 i686 " ] || fail "TAVRINO_ARCHES is not obeyed"
) || exit 1

# Naming an architecture the machine does not run, or none it knows, fails at once.
for case in "i686|which is not run here: this machine does not run 32-bit programs" "arm64|the architectures are i686 x86_64"; do
    arches=${case%%|*} reason=${case#*|}
    status=0
    env TAVRINO_WINE32="$refused" TAVRINO_ARCHES="$arches" "$source/tavrino" test >"$work/out" 2>"$work/err" || status=$?
    [ "$status" != 0 ] || fail "TAVRINO_ARCHES=$arches ./tavrino test succeeded"
    grep -qF "$reason" "$work/err" || fail "TAVRINO_ARCHES=$arches: no reason: $(cat "$work/err")"
    ! grep -q "^== building" "$work/err" || fail "TAVRINO_ARCHES=$arches: it built before failing"
done

# A prefix that cannot be made ends the step, naming the command, its status and its last line.
for loader in "$refused|126|$refused: cannot execute binary file: Exec format error" \
    "$broken|3|wine: could not load kernel32.dll, status c0000135"; do
    IFS='|' read -r path code last <<<"$loader"
    status=0
    TAVRINO_WINE32=$path "$source/tests/support/wine-server" prepare i686 "$work/build" >"$work/out" 2>"$work/err" ||
        status=$?
    [ "$status" != 0 ] || fail "a prefix was made with $path"
    grep -qF "'$path wineboot -i' failed with exit status $code: $last" "$work/err" ||
        fail "the failure does not say what failed: $(cat "$work/err")"
    [ ! -e "$work/build/wineprefix/.tavrino-ready" ] || fail "the prefix counts as ready"
done

# The main job without a display: the 64-bit gadget and host, saying so and why.
port=$(free_port)
env -u DISPLAY -u TAVRINO_ARCHES TAVRINO_WINE32="$refused" TAVRINO_RUN_PORT="$port" TAVRINO_RUN_DIR="$build/tooling-run" \
    TAVRINO_RUN_SECONDS=4 "$source/tools/run-main" "$source" >"$work/out" 2>"$work/err" ||
    fail "run-main ended with $?: $(cat "$work/err")"
grep -qF "run-main: the 64-bit gadget and host: this machine does not run 32-bit programs ($refused:" "$work/err" ||
    fail "run-main did not say which host it runs and why: $(cat "$work/err")"
grep -qxF "screenshot: $build/tooling-run/ticker.png" "$work/out" || fail "no screenshot: $(cat "$work/out")"
grep -q "harbour festival opened on Friday" "$work/out" || fail "no messages printed: $(cat "$work/out")"
python3 "$source/tests/host/StripPixels.py" "$build/tooling-run/ticker.png" || fail "the screenshot does not show the ticker"
echo ok
