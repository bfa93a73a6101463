#!/bin/sh
# Brings the pinned public source packages of the catalogue builders into the user's
# cache folder and prints the folder where each one is unpacked. Packages already
# there are reused; nothing is downloaded twice.
#
#   fetch_sources.sh deb <package> <version>   -> <cache>/<package>_<version>/
#   fetch_sources.sh npm <package> <version>   -> <cache>/<package>-<version>/package/
set -eu

cache="${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/nimbolux/sources"
mkdir -p "$cache"

kind="$1"; pkg="$2"; ver="$3"

# Builders running side by side wait for one another's fetch of the same package.
if command -v flock >/dev/null 2>&1; then
    exec 9>"$cache/.lock-$pkg"
    flock 9
fi

case "$kind" in
deb)
    dir="$cache/${pkg}_$(echo "$ver" | tr ':' '_')"
    if [ ! -f "$dir/.complete" ]; then
        work="$cache/.download-$pkg-$$"
        rm -rf "$work"; mkdir -p "$work"
        if ! (cd "$work" && apt-get download "$pkg=$ver" >&2); then
            echo "fetch: updating the package lists and trying again" >&2
            if [ "$(id -u)" = 0 ]; then apt-get update >&2; else sudo apt-get update >&2; fi
            (cd "$work" && apt-get download "$pkg=$ver" >&2)
        fi
        rm -rf "$dir"; mkdir -p "$dir"
        dpkg -x "$work"/*.deb "$dir"
        rm -rf "$work"
        touch "$dir/.complete"
    fi
    echo "$dir"
    ;;
npm)
    dir="$cache/$pkg-$ver"
    if [ ! -f "$dir/.complete" ]; then
        if ! command -v npm >/dev/null 2>&1; then
            # A machine without the npm client gets Debian's.
            echo "fetch: installing npm" >&2
            if [ "$(id -u)" = 0 ]; then s=""; else s="sudo"; fi
            $s apt-get update >&2
            DEBIAN_FRONTEND=noninteractive $s apt-get install -y -qq --no-install-recommends npm >&2
        fi
        work="$cache/.download-$pkg-$$"
        rm -rf "$work"; mkdir -p "$work"
        (cd "$work" && npm pack --silent "$pkg@$ver" >&2)
        rm -rf "$dir"; mkdir -p "$dir"
        tar -xzf "$work"/*.tgz -C "$dir"
        rm -rf "$work"
        touch "$dir/.complete"
    fi
    echo "$dir/package"
    ;;
*)
    echo "fetch: unknown kind $kind" >&2; exit 2 ;;
esac
