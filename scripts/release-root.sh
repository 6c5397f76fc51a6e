#!/usr/bin/env bash
# Runs a command in this working tree inside a fresh, minimal root of another Debian release, made
# with mmdebstrap from Debian's archive and thrown away afterwards:
#
#   scripts/release-root.sh trixie make check     the checks, on Debian 13
#   scripts/release-root.sh bookworm make run     ... (any command; its exit status is this one's)
#   scripts/release-root.sh --bring-back build-windows DIR trixie make windows
#                                                 ... and then the root's build-windows folder
#                                                 (below the working tree) copied into DIR
#
# --bring-back PATH DIR (repeatable, before RELEASE): when the command has succeeded, the folder
# PATH of the root's working tree is copied into the folder DIR on this machine (made if missing),
# before the root goes; when it fails nothing is copied.
# The root holds Debian's minimal system plus make, git and sudo; whatever else the command needs it
# installs there itself (`make check` through scripts/install-deps.sh, as on a fresh machine). The
# working tree is copied in as git sees it (tracked files and new ones it does not ignore, with
# their uncommitted changes; no build folders) to /home/klikolov/src.
#
# As root the root is a chroot; as another user mmdebstrap's unshare mode makes it in a user
# namespace (that needs the uidmap package and subordinate ids in /etc/subuid). Either way the
# command runs as PID 1 of a PID namespace of its own, with a mount namespace of its own: when it
# ends, on any path, the kernel ends every process it left behind, and every mount made for it goes
# with the namespace; mmdebstrap then removes the root.
#
# One folder outlives a root, so that a second run need not build again what the first did: the
# project's cache (${XDG_CACHE_HOME:-~/.cache}/klikolov, where the Qt for Windows toolkit is kept,
# by Qt version, each built under a lock of its own) is the root's /root/.cache/klikolov. Debian's
# packages are downloaded anew for each root, so that two roots at once never share apt's state.
#
# Debian's testing release is served here with an expired Release file: apt is told not to refuse
# it (Acquire::Check-Valid-Until), as Debian's own stable releases would never need.
set -euo pipefail

usage() {
    echo "usage: scripts/release-root.sh [--bring-back PATH DIR]... RELEASE COMMAND [ARG...]   (RELEASE: bookworm, trixie, forky, ...)" >&2
    exit 2
}
bring_back=()
while [ "${1:-}" = "--bring-back" ]; do
    [ $# -ge 3 ] || usage
    case $2 in /* | '' | *..*) echo "release-root: --bring-back takes a folder below the working tree, not $2" >&2; exit 2 ;; esac
    mkdir -p "$3"
    bring_back+=(--customize-hook="sync-out $(printf %q "/home/klikolov/src/$2") $(printf %q "$(realpath "$3")")")
    shift 3
done
[ $# -ge 2 ] || usage
release=$1
shift

repo=$(cd "$(dirname "$0")/.." && pwd)
command -v mmdebstrap >/dev/null || {
    echo "release-root: mmdebstrap is missing (run scripts/install-deps.sh test)" >&2
    exit 1
}

cache=${XDG_CACHE_HOME:-$HOME/.cache}/klikolov
mkdir -p "$cache"

# In unshare mode the root's own root user is one of the caller's subordinate ids, which may not
# write the caller's folders: there the cache is not kept.
mode=root kept=$(printf '%q' "$cache")
[ "$(id -u)" -eq 0 ] || mode=unshare kept="''"

# The working tree, as git sees it, packed once before the root exists.
work=$(mktemp -d "${TMPDIR:-/tmp}/klikolov-root-XXXXXX")
chmod 755 "$work"  # mmdebstrap's root in unshare mode belongs to subordinate ids, which must pass through
# mmdebstrap keeps its root in this folder too, so that one removal takes everything. As root it runs
# as PID 1 of PID and mount namespaces of its own, so that the mounts it makes for the root never
# reach this machine's, and ending it ends every process under it and all its mounts; ending this
# script (a signal, Ctrl+C) ends it at once and removes the folder. In unshare mode mmdebstrap's mounts are its own namespace's already: it is
# asked to end and clean up after itself.
runner=
cleanup() {
    if [ -n "$runner" ]; then
        if [ "$mode" = root ]; then kill -KILL "$runner" 2>/dev/null; else kill -TERM "$runner" 2>/dev/null; fi
        wait "$runner" 2>/dev/null || true
    fi
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
# (Outside a git checkout, a copy made by this script in another root, say, every file but the build
# folders.)
if git -C "$repo" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$repo" && git ls-files -z --cached --others --exclude-standard \
        | xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh \
        | tar --null --files-from=- -cf "$work/src.tar")
else
    (cd "$repo" && tar --exclude='./build' --exclude='./build-*' -cf "$work/src.tar" .)
fi

# What runs inside the new namespaces, with the root as $1 and the command after it. /proc is the
# PID namespace's own (unshare mounts it); the rest are bound from the host for this mount
# namespace only. Of this machine's environment the command keeps CI and CMAKE_BUILD_PARALLEL_LEVEL
# (how many jobs a build runs).
cat >"$work/inside.sh" <<'EOF'
set -eu
root=$1; cache=$2; shift 2
# The root becomes a mount point of its own (with what is mounted in it), so that inside it a
# command may make namespaces with mounts of their own, as this script does: a nested run of it.
mount --rbind "$root" "$root"
mount --rbind /sys "$root/sys"
mount --rbind /dev "$root/dev"
if [ -n "$cache" ]; then
    mkdir -p "$root/root/.cache/klikolov"
    mount --bind "$cache" "$root/root/.cache/klikolov"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
# The root trusts the certificate authorities this machine's administrator added (a company's
# proxy, say), as the machine's own clients (npm among them) do.
if ls /usr/local/share/ca-certificates/*.crt >/dev/null 2>&1; then
    cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
    chroot "$root" update-ca-certificates >/dev/null 2>&1
fi
exec chroot "$root" /usr/bin/env -i \
    HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    TERM="${TERM:-dumb}" LANG=C.UTF-8 ${CI:+CI=$CI} \
    ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL} \
    sh -c 'cd /home/klikolov/src && exec "$@"' sh "$@"
EOF

quoted=$(printf ' %q' "$@")
echo "release-root: a fresh Debian $release root ($mode mode); inside it:$quoted"
# The command's status leaves the root as the last customize hook's: any failure fails mmdebstrap.
status=0
wrapper=()
[ "$mode" = unshare ] || wrapper=(unshare --pid --mount --propagation private --fork --kill-child --mount-proc)
TMPDIR="$work" "${wrapper[@]}" mmdebstrap --mode="$mode" --variant=minbase --include=make,git,sudo,ca-certificates \
    --aptopt='Acquire::Check-Valid-Until "false"' \
    --customize-hook='mkdir -p "$1/home/klikolov/src"' \
    --customize-hook="tar-in $(printf %q "$work/src.tar") /home/klikolov/src" \
    --customize-hook="upload $(printf %q "$work/inside.sh") /tmp/klikolov-inside.sh" \
    --customize-hook="unshare --pid --mount --fork --kill-child --mount-proc=\"\$1/proc\" \
        sh \"\$1/tmp/klikolov-inside.sh\" \"\$1\" $kept$quoted" \
    "${bring_back[@]}" \
    "$release" /dev/null &
runner=$!
wait "$runner" || status=$?
runner=
if [ "$status" -ne 0 ]; then
    echo "release-root: the command failed in the Debian $release root, or the root could not be made (mmdebstrap's status: $status)" >&2
fi
exit "$status"
