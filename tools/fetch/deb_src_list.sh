#!/bin/sh
# Prints a list of Debian source archives (one-line "deb-src" entries) made from the
# machine's own binary package sources: every enabled "deb" entry of the given release
# (its suite exactly, e.g. "bookworm") that has the component "main" gives
#     deb-src [signed-by=<key>] <address> <release> main
# with the key the entry names. Entries of other suites (the security and update
# suites, other vendors' archives) are left out; nothing is written anywhere.
#
#   deb_src_list.sh <release> <sources.list> <sources.list.d folder>
#
# Reads the one-line format (sources.list, *.list) and the deb822 format (*.sources).
set -eu

release="$1"; list="$2"; parts="$3"

files=""
[ -f "$list" ] && files="$list"
if [ -d "$parts" ]; then
    for f in "$parts"/*.list "$parts"/*.sources; do
        [ -f "$f" ] && files="$files
$f"
    done
fi
[ -n "$files" ] || exit 0

echo "$files" | while IFS= read -r f; do
    [ -n "$f" ] || continue
    case "$f" in
    *.sources) format=deb822 ;;
    *) format=line ;;
    esac
    awk -v release="$release" -v format="$format" '
    function emit(uri, key) {
        line = "deb-src " (key != "" ? "[signed-by=" key "] " : "") uri " " release " main"
        if (!(line in seen)) { seen[line] = 1; print line }
    }
    # One deb822 stanza, ended by a blank line or the end of the file.
    function stanza(   n, i, t, u, s, c, hasDeb, hasSuite, hasMain, types, uris, suites, comps) {
        if (!("types" in field)) return
        if (("enabled" in field) && tolower(field["enabled"]) == "no") return
        n = split(field["types"], types, /[ \t]+/)
        for (i = 1; i <= n; ++i) if (types[i] == "deb") hasDeb = 1
        n = split(field["suites"], suites, /[ \t]+/)
        for (i = 1; i <= n; ++i) if (suites[i] == release) hasSuite = 1
        n = split(field["components"], comps, /[ \t]+/)
        for (i = 1; i <= n; ++i) if (comps[i] == "main") hasMain = 1
        if (!hasDeb || !hasSuite || !hasMain) return
        n = split(field["uris"], uris, /[ \t]+/)
        for (i = 1; i <= n; ++i) if (uris[i] != "") emit(uris[i], multiline["signed-by"] ? "" : field["signed-by"])
    }
    format == "deb822" {
        if ($0 ~ /^[ \t]*$/) { stanza(); delete field; delete multiline; last = ""; next }
        if ($0 ~ /^#/) next
        if ($0 ~ /^[ \t]/) {
            # A continuation line: an embedded key; such an entry is taken without its key.
            if (last != "") multiline[last] = 1
            next
        }
        colon = index($0, ":")
        if (colon == 0) next
        name = tolower(substr($0, 1, colon - 1))
        value = substr($0, colon + 1)
        gsub(/^[ \t]+|[ \t]+$/, "", value)
        field[name] = value
        last = name
        next
    }
    format == "line" {
        sub(/#.*/, "")
        if ($1 != "deb") next
        key = ""
        i = 2
        if ($2 ~ /^\[/) {
            # The options in brackets: keep the key, skip the rest.
            opts = ""
            for (; i <= NF; ++i) {
                opts = opts " " $i
                if ($i ~ /\]$/) { ++i; break }
            }
            gsub(/[\[\]]/, "", opts)
            n = split(opts, o, /[ \t]+/)
            for (k = 1; k <= n; ++k)
                if (tolower(o[k]) ~ /^signed-by=/) key = substr(o[k], 11)
        }
        uri = $i; suite = $(i + 1)
        if (suite != release) next
        for (k = i + 2; k <= NF; ++k)
            if ($k == "main") { emit(uri, key); break }
    }
    END { if (format == "deb822") stanza() }
    ' "$f"
done | awk '!seen[$0]++'
