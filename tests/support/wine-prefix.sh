# Sourced by wine-run and wine-server: the environment of a build's test
# prefix, and making the prefix once.
# shellcheck source=tools/wine.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/wine.sh"

# wine_prefix_environment ARCH BUILD SCREEN: exports the prefix's variables.
wine_prefix_environment() {
    local arch=$1 build=$2 screen=$3
    export WINEPREFIX="$build/wineprefix${screen:+-screen}"
    export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
    export WINEDEBUG=${TAVRINO_WINEDEBUG:--all}
    unset WAYLAND_DISPLAY
    [ -n "$screen" ] || unset DISPLAY
    case "$arch" in
        i686) export WINEARCH=win32 ;;
        x86_64) export WINEARCH=win64 ;;
        *) echo "wine-run: unknown architecture $arch" >&2; exit 2 ;;
    esac
    WINE_LOADER=$(wine_loader "$arch")
    WINE_ARCH=$arch
    WINE_BUILD=$build
    WINE_SCREEN=$screen
}

# What a ready prefix holds; a prefix made by an older recipe is made again.
WINE_PREFIX_RECIPE=3

# wine_prefix_ready: makes the prefix unless it is ready, under a lock, so
# that the suites ctest starts together make it once. A step that fails says
# which command it was and ends the caller; the prefix is then not ready.
wine_prefix_ready() {
    local stamp="$WINEPREFIX/.tavrino-ready"
    [ "$(cat "$stamp" 2>/dev/null)" = "$WINE_PREFIX_RECIPE" ] && { wine_prefix_link; return 0; }
    mkdir -p "$WINE_BUILD"
    (
        flock 9
        [ "$(cat "$stamp" 2>/dev/null)" = "$WINE_PREFIX_RECIPE" ] && exit 0
        quiet "$WINE_SERVER" -k || true
        quiet "$WINE_SERVER" -w || true
        rm -rf "$WINEPREFIX"
        local what="making the $WINE_ARCH prefix $WINEPREFIX"
        wine_boot "$what" "$WINE_ARCH" || exit 1
        # Debian's Wine does not look in the folder where fonts-wine puts
        # Wine's own fonts (Tahoma, MS Sans Serif, ...), so "Tahoma" would
        # fall back to an antialiased DejaVu Sans; the prefix gets copies.
        mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
        cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
        local display=${DISPLAY:-}
        unset DISPLAY
        if [ -z "$WINE_SCREEN" ]; then
            wine_checked "$what" "$WINE_LOADER" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f || exit 1
        else
            wine_checked "$what" "$WINE_LOADER" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f || exit 1
        fi
        wine_checked "$what" "$WINE_SERVER" -w || exit 1
        [ -n "$display" ] && export DISPLAY=$display
        echo "$WINE_PREFIX_RECIPE" >"$stamp"
    ) 9>"$WINE_BUILD/.wineprefix${WINE_SCREEN:+-screen}.lock"
    wine_prefix_link
}

# wine_prefix_link: C:\tavrino-temp-link, a symbolic link to the profile's
# temporary folder, for tests that name a file through one (Wine's own
# CreateSymbolicLinkW makes none).
wine_prefix_link() {
    local temp="$WINEPREFIX/drive_c/users/$(id -un)/Temp" link="$WINEPREFIX/drive_c/tavrino-temp-link"
    if [ -d "$temp" ] && [ ! -L "$link" ]; then ln -sfn "$temp" "$link" 2>/dev/null || true; fi
}

# quiet COMMAND...: runs a command with no standard stream of ours. A Wine
# command may start the server and the prefix's services, which live on and
# would otherwise hold a caller's pipe open (a "wine prog | filter" hang).
quiet() { "$@" </dev/null >/dev/null 2>&1; }

# wine_services_running: starts the server and the prefix's services with
# their standard streams on /dev/null, unless a test run's shared server
# already holds them.
wine_services_running() {
    [ -n "${TAVRINO_SHARED_SERVER:-}" ] && return 0
    quiet "$WINE_LOADER" cmd /c exit || true
}

# xdpyinfo_ok DISPLAY: true when an X server answers on the display.
xdpyinfo_ok() {
    local display=$1 number=${1#:}
    [ -n "$display" ] && [ -S "/tmp/.X11-unix/X$number" ]
}
