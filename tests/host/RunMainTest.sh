#!/usr/bin/env bash
# RunMainTest.sh SOURCE_DIR BUILD_DIR ARCH
# ./tavrino run's main job on a machine without a display, on a port of its
# own: it ends by itself with 0, prints where its screenshot is and the
# messages, and the screenshot shows the striped strip and the orange text.
# A taken port makes it refuse to start.
set -euo pipefail
source=$(realpath "$1") build=$(realpath -m "$2") arch=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
run="$build/run-test"
blocker=
finish() {
    [ -n "$blocker" ] && kill "$blocker" 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'; }

port=$(free_port)
python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen(); print("ready", flush=True); time.sleep(600)' "$port" \
    >"$work/blocker" &
blocker=$!
for _ in $(seq 100); do grep -q ready "$work/blocker" 2>/dev/null && break; sleep 0.05; done
if env -u DISPLAY TAVRINO_RUN_PORT="$port" TAVRINO_RUN_DIR="$run" "$source/tools/run-main" "$source" "$arch" \
    >"$work/out" 2>"$work/err"; then
    fail "it started although 127.0.0.1:$port was taken"
fi
grep -q "already listens on 127.0.0.1:$port" "$work/err" || fail "no word about the taken port: $(cat "$work/err")"
kill "$blocker"; blocker=

port=$(free_port)
env -u DISPLAY TAVRINO_RUN_PORT="$port" TAVRINO_RUN_DIR="$run" TAVRINO_RUN_SECONDS=5 \
    "$source/tools/run-main" "$source" "$arch" >"$work/out" 2>"$work/err" || fail "it ended with $?: $(cat "$work/err")"
shot="$run/ticker.png"
grep -qxF "screenshot: $shot" "$work/out" || fail "it did not say where the screenshot is: $(cat "$work/out")"
grep -q "harbour festival opened on Friday" "$work/out" || fail "no messages printed: $(cat "$work/out")"
python3 "$here/StripPixels.py" "$shot" || fail "the screenshot does not show the ticker"
echo ok
