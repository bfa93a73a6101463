#!/bin/sh
# Brings the pinned public source packages of the catalogue builders into the user's
# cache folder and prints the folder where each one is unpacked. Packages already
# there are reused; nothing is downloaded twice. The clients (apt-get, npm) are
# installed by `make setup`; this script installs nothing.
#
#   fetch_sources.sh deb <package> <version>   -> <cache>/<package>_<version>/
#   fetch_sources.sh npm <package> <version>   -> <cache>/<package>-<version>/package/
#
# On a failure it prints what the client said and what to do, removes its half-made
# download folder and ends with a non-zero status.
set -eu

cache="${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/nimbolux/sources"
mkdir -p "$cache"

kind="$1"; pkg="$2"; ver="$3"

# Builders running side by side wait for one another's fetch of the same package.
if command -v flock >/dev/null 2>&1; then
    exec 9>"$cache/.lock-$pkg"
    flock 9
fi

work="$cache/.download-$pkg-$$"
log="$work.log"
cleanup() { rm -rf "$work" "$log"; }
trap cleanup EXIT
trap 'exit 130' INT TERM

# Prints the client's own words and the advice, then stops.
fail() {
    {
        echo "fetch: could not download $kind package $pkg $ver."
        if [ -s "$log" ]; then
            echo "fetch: $1 said:"
            sed 's/^/    /' "$log"
        fi
        echo "fetch: $2"
    } >&2
    exit 1
}

case "$kind" in
deb)
    dir="$cache/${pkg}_$(echo "$ver" | tr ':' '_')"
    if [ ! -f "$dir/.complete" ]; then
        rm -rf "$work"; mkdir -p "$work"
        if ! (cd "$work" && apt-get download "$pkg=$ver") >"$log" 2>&1; then
            # Old package lists may not know the version: refresh them when that needs
            # no password (root, or sudo without one), then try once more.
            if [ "$(id -u)" = 0 ] || sudo -n true 2>/dev/null; then
                echo "fetch: updating the package lists and trying again" >&2
                if [ "$(id -u)" = 0 ]; then apt-get update >&2; else sudo -n apt-get update >&2; fi
                (cd "$work" && apt-get download "$pkg=$ver") >"$log" 2>&1 ||
                    fail apt-get "Check the network connection and the package sources (/etc/apt/sources.list*), then run the build again."
            else
                fail apt-get "Check the network connection, run 'sudo apt-get update' (the package lists may be old), then run the build again."
            fi
        fi
        rm -rf "$dir"; mkdir -p "$dir"
        if ! dpkg -x "$work"/*.deb "$dir" 2>"$log"; then
            rm -rf "$dir"
            fail dpkg "The downloaded package did not unpack; run the build again to download it anew."
        fi
        touch "$dir/.complete"
    fi
    echo "$dir"
    ;;
npm)
    dir="$cache/$pkg-$ver"
    if [ ! -f "$dir/.complete" ]; then
        command -v npm >/dev/null 2>&1 ||
            fail npm "The npm client is missing: run 'make setup' (it installs the Debian package npm), then the build again."
        rm -rf "$work"; mkdir -p "$work"
        (cd "$work" && npm pack --no-fund --no-audit "$pkg@$ver") >"$log" 2>&1 ||
            fail npm "Check the network connection and any proxy or certificate settings of npm ('npm config list'), then run the build again."
        rm -rf "$dir"; mkdir -p "$dir"
        if ! tar -xzf "$work"/*.tgz -C "$dir" 2>"$log"; then
            rm -rf "$dir"
            fail tar "The downloaded package did not unpack; run the build again to download it anew."
        fi
        touch "$dir/.complete"
    fi
    echo "$dir/package"
    ;;
*)
    echo "fetch: unknown kind $kind" >&2; exit 2 ;;
esac
