#!/bin/sh
# Brings the pinned public source packages of the catalogue builders into the user's
# cache folder and prints the folder where each one is unpacked. Packages already
# there are reused; nothing is downloaded twice. The clients (apt-get, npm) are
# installed by `make setup`; this script installs nothing.
#
#   fetch_sources.sh deb <package> <version>   -> <cache>/<package>_<version>/
#   fetch_sources.sh npm <package> <version>   -> <cache>/<package>-<version>/package/
#   fetch_sources.sh src <package> <version> <file> <sha256>
#                                              -> <cache>/<package>_<version>/<file>
#   fetch_sources.sh all                       every package of sources.txt beside
#                                              this script, one after the other
#
# A "src" package is a Debian source package, of which one file (such as its original
# tarball) is kept, unpacked by its builder. It is downloaded with apt-get source from
# the Debian source archives of this machine's release: a private list of them is made
# from the machine's own package sources (deb_src_list.sh), and apt-get reads it into
# package-list and cache folders of its own, in the download folder, so that no file
# of the system changes. apt-get checks the file against the signed package lists; the
# script checks it once more against the SHA-256 given.
#
# While a package downloads, its name and size and each step are shown on the error
# output (the folder names alone go to the standard output). On a failure it prints
# what the client said and what to do, removes its half-made download folder and ends
# with a non-zero status.
set -eu

here="$(cd "$(dirname "$0")" && pwd)"
cache="${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/nimbolux/sources"
mkdir -p "$cache"

# "all": the packages of sources.txt in turn, each step numbered "[n/count]".
if [ "${1:-}" = all ]; then
    list="$here/sources.txt"
    count=$(grep -c '^[a-z]' "$list")
    todo=$(grep '^[a-z]' "$list" | while read -r kind pkg ver rest; do
        case "$kind" in
        npm) d="$cache/$pkg-$ver" ;;
        *) d="$cache/${pkg}_$(echo "$ver" | tr ':' '_')" ;;
        esac
        [ -f "$d/.complete" ] || echo "$pkg"
    done)
    if [ -n "$todo" ]; then
        echo "Fetching the public catalogues the data is built from into $cache:" >&2
        echo "$(echo $todo | wc -w) of $count packages to download (about 470 MB for all, once; they are reused afterwards)." >&2
    fi
    n=0
    grep '^[a-z]' "$list" | while read -r kind pkg ver file sum; do
        n=$((n + 1))
        NX_FETCH_STEP="[$n/$count] " "$0" "$kind" "$pkg" "$ver" $file $sum >/dev/null
    done
    exit 0
fi

kind="$1"; pkg="$2"; ver="$3"
step="${NX_FETCH_STEP:-}"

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

# What is happening, for the person waiting.
say() { echo "fetch: $step$pkg $ver: $*" >&2; }

# A size in bytes as megabytes.
megabytes() { awk -v b="$1" 'BEGIN { if (b < 1e7) printf "%.1f MB", b / 1e6; else printf "%.0f MB", b / 1e6 }'; }

# The size of what a folder holds.
held() { megabytes "$(du -sb "$1" | cut -f1)"; }

case "$kind" in
deb)
    dir="$cache/${pkg}_$(echo "$ver" | tr ':' '_')"
    if [ ! -f "$dir/.complete" ]; then
        rm -rf "$work"; mkdir -p "$work"
        size=$(apt-get download --print-uris "$pkg=$ver" 2>/dev/null | awk 'NR == 1 { print $3 }')
        say "downloading the Debian package${size:+ ($(megabytes "$size"))}"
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
        say "unpacking"
        rm -rf "$dir"; mkdir -p "$dir"
        if ! dpkg -x "$work"/*.deb "$dir" 2>"$log"; then
            rm -rf "$dir"
            fail dpkg "The downloaded package did not unpack; run the build again to download it anew."
        fi
        touch "$dir/.complete"
        say "ready ($(held "$dir") in the cache)"
    fi
    echo "$dir"
    ;;
npm)
    dir="$cache/$pkg-$ver"
    if [ ! -f "$dir/.complete" ]; then
        command -v npm >/dev/null 2>&1 ||
            fail npm "The npm client is missing: run 'make setup' (it installs the Debian package npm), then the build again."
        rm -rf "$work"; mkdir -p "$work"
        say "downloading the npm package"
        (cd "$work" && npm pack --no-fund --no-audit "$pkg@$ver") >"$log" 2>&1 ||
            fail npm "Check the network connection and any proxy or certificate settings of npm ('npm config list'), then run the build again."
        say "downloaded $(held "$work"), unpacking"
        rm -rf "$dir"; mkdir -p "$dir"
        if ! tar -xzf "$work"/*.tgz -C "$dir" 2>"$log"; then
            rm -rf "$dir"
            fail tar "The downloaded package did not unpack; run the build again to download it anew."
        fi
        touch "$dir/.complete"
        say "ready ($(held "$dir") in the cache)"
    fi
    echo "$dir/package"
    ;;
src)
    file="$4"; sum="$5"
    dir="$cache/${pkg}_$(echo "$ver" | tr ':' '_')"
    if [ ! -f "$dir/.complete" ]; then
        rm -rf "$work"; mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/parts" "$work/download"
        release=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
        [ -n "$release" ] ||
            fail apt-get "This machine's Debian release is not named in /etc/os-release (VERSION_CODENAME); the build needs Debian 12 (bookworm)."
        eval "$(apt-config shell system_list Dir::Etc::sourcelist/f system_parts Dir::Etc::sourceparts/d)"
        sh "$here/deb_src_list.sh" "$release" "${system_list:-/etc/apt/sources.list}" \
            "${system_parts:-/etc/apt/sources.list.d}" >"$work/sources.list"
        [ -s "$work/sources.list" ] ||
            fail apt-get "No Debian archive of '$release' with the component 'main' is among this machine's package sources (/etc/apt/sources.list*); add it, then run the build again."
        # apt-get with the private list and folders only; as root it keeps to root, as
        # its own download folder is not open to apt's download user.
        private() {
            apt-get -q -o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts="$work/parts" \
                -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache" \
                $( [ "$(id -u)" = 0 ] && echo "-o APT::Sandbox::User=root" ) "$@"
        }
        say "reading the index of Debian's source packages (about 10 MB)"
        private update >"$log" 2>&1 ||
            fail apt-get "Check the network connection and the Debian archive of /etc/apt/sources.list*, then run the build again."
        size=$(private source --only-source --print-uris "$pkg=$ver" 2>"$log" |
            awk -v f="$file" '$2 == f { print $3 }')
        [ -n "$size" ] ||
            fail apt-get "The Debian archive of '$release' does not offer $file of the source package $pkg $ver; the build needs Debian 12 (bookworm)."
        say "downloading $file of the Debian source package ($(megabytes "$size"))"
        (cd "$work/download" && private source --only-source --download-only "$pkg=$ver") >"$log" 2>&1 ||
            fail apt-get "Check the network connection, then run the build again."
        say "checking its SHA-256"
        got=$(sha256sum "$work/download/$file" | cut -d' ' -f1)
        if [ "$got" != "$sum" ]; then
            echo "$file has SHA-256 $got, not $sum" >"$log"
            fail sha256sum "The archive holds another $file than the one this build was made for, so the build cannot use it: tell the program's developers."
        fi
        rm -rf "$dir"; mkdir -p "$dir"
        mv "$work/download/$file" "$dir/$file"
        touch "$dir/.complete"
        say "ready ($(held "$dir") in the cache)"
    fi
    echo "$dir"
    ;;
*)
    echo "fetch: unknown kind $kind" >&2; exit 2 ;;
esac
