#!/bin/sh
# The Wine prefix that the core's tests and the game from the player's zip share, at $WINEPREFIX:
# `prefix.sh new` makes it afresh and waits until Wine has settled; `prefix.sh remove` ends what
# serves it and removes it. KLIKOLOV_WINE and KLIKOLOV_WINESERVER are Wine's loader and server.
# ctest runs it under run_reaped, which ends by process id whatever of Wine still runs afterwards.
set -eu
: "${WINEPREFIX:?}" "${KLIKOLOV_WINE:?}" "${KLIKOLOV_WINESERVER:?}"
end_wine() {
    [ ! -d "$WINEPREFIX" ] || "$KLIKOLOV_WINESERVER" -k 2>/dev/null || true
}
case ${1:-} in
    new)
        end_wine
        rm -rf "$WINEPREFIX"
        "$KLIKOLOV_WINE" wineboot --init
        "$KLIKOLOV_WINESERVER" -w
        ;;
    remove)
        end_wine
        rm -rf "$WINEPREFIX"
        ;;
    *) echo "usage: prefix.sh new | remove" >&2; exit 2 ;;
esac
