#!/bin/sh
# The top-level folders stand in layers; a folder includes only its own headers and those of
# the folders in the layers below it, and no two folders include each other, directly or
# round a chain. This reads every `#include "..."` line of the program's sources (the tests
# and the benchmarks excepted), lists each include that climbs a layer or closes a loop
# between folders, and fails when there is one. It reads the libraries of the CMake files the
# same way: a folder's library links only libraries of its own layer or below, and no two
# libraries link each other round a chain.
#   layers.sh <source folder>
#
# The order is written here and in docs/ARCHITECTURE.md, lowest layer first; folders of one
# line share a layer and may include each other in one direction only.
set -u
src="${1:?usage: layers.sh <source folder>}"
cd "$src" || exit 2

layers='
platform ephemeris res
framework model3d webbrowser
globe legend
sky
mediaobjects
document
panels objinfo filters reports events usercat media
app
tools
'

# The files git tracks when this is a checkout, else every file on disk.
list_files() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files
    else
        find . -path ./.git -prune -o -path './build*' -prune -o -type f -print | sed 's|^\./||'
    fi
}
# The sources.
list_sources() {
    list_files | grep -E '\.(h|hpp|c|cpp)$' | sort
}

# Prints each set of nodes (the keys of `nodes`) that reach one another round the arcs of
# `reach` (reach[x, y]: x reaches y; closed here over every chain), after `title`, and
# returns how many there are.
loops='
function print_loops(nodes, reach, title,    k, x, y, loop, n, shown) {
    for (k in nodes) for (x in nodes) for (y in nodes)
        if (reach[x, k] && reach[k, y]) reach[x, y] = 1
    for (x in nodes) if (reach[x, x] && !(x in shown)) {
        loop = ""
        for (y in nodes) if (reach[x, y] && reach[y, x]) { loop = loop " " y; shown[y] = 1 }
        print title loop
        ++n
    }
    return n
}'

work=$(mktemp -d "${TMPDIR:-/tmp}/nx_layers_XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
list_sources > "$work/files"
grep -vE '^(tests|bench)/' "$work/files" | grep '/' > "$work/scanned"
# file:line:text of every quoted include.
tr '\n' '\0' < "$work/scanned" | xargs -0 grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' /dev/null \
    > "$work/includes"

printf '%s\n' "$layers" | awk -v files="$work/files" -v includes="$work/includes" "$loops"'
function normal(p,    n, i, part, out, k, stack) {
    n = split(p, part, "/"); k = 0
    for (i = 1; i <= n; ++i) {
        if (part[i] == "" || part[i] == ".") continue
        if (part[i] == "..") { if (k > 0) --k; continue }
        stack[++k] = part[i]
    }
    out = ""
    for (i = 1; i <= k; ++i) out = out (i > 1 ? "/" : "") stack[i]
    return out
}
function top(p) { sub(/\/.*/, "", p); return p }
function base(p) { sub(/.*\//, "", p); return p }
# The layer order, one line a layer.
NF > 0 { ++nlayers; for (i = 1; i <= NF; ++i) layer[$i] = nlayers }
END {
    while ((getline f < files) > 0) {
        tracked[f] = 1
        ++named[base(f)]; byname[base(f)] = f
    }
    bad = 0
    while ((getline line < includes) > 0) {
        # file:line:#include "target"
        file = line; sub(/:.*/, "", file)
        rest = substr(line, length(file) + 2)
        num = rest; sub(/:.*/, "", num)
        inc = rest; sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc)
        dir = file; if (dir ~ /\//) sub(/\/[^\/]*$/, "", dir); else dir = ""
        # As the compiler finds it: beside the including file, then from the top.
        target = normal(dir "/" inc)
        if (!(target in tracked)) {
            target = normal(inc)
            if (!(target in tracked)) {
                if (named[base(inc)] == 1) target = byname[base(inc)]
                else continue
            }
        }
        a = top(file); b = top(target)
        if (a == b || target !~ /\//) continue
        if (!(a in layer) || !(b in layer)) {
            if (!((a in unplaced) || (a in layer))) { unplaced[a] = 1; print "Folder not in the layer order: " a }
            if (!((b in unplaced) || (b in layer))) { unplaced[b] = 1; print "Folder not in the layer order: " b }
            bad = 1
            continue
        }
        where = file ":" num ": #include \"" inc "\""
        if (layer[a] < layer[b]) {
            up[++nup] = where "   (" a ", layer " layer[a] ", includes " b ", layer " layer[b] ")"
        }
        edge[a, b] = 1; folders[a] = 1; folders[b] = 1
        sites[a, b] = sites[a, b] where "\n"
    }
    # Which folder reaches which round includes within one layer (same); print_loops below
    # follows every chain (all).
    for (x in folders) for (y in folders) {
        all[x, y] = ((x, y) in edge)
        same[x, y] = all[x, y] && layer[x] == layer[y]
    }
    for (k in folders) for (x in folders) for (y in folders)
        if (same[x, k] && same[k, y]) same[x, y] = 1
    if (nup) {
        bad = 1
        print "Includes from a lower layer to a higher one:"
        for (i = 1; i < nup + 1; ++i) print "  " up[i]
    }
    # A loop that crosses layers climbs one somewhere, and that include is listed above;
    # the includes of a loop within one layer are listed here.
    for (x in folders) for (y in folders)
        if (same[x, y] && same[y, x] && (x, y) in edge) {
            if (!nsame++) print "Includes that close a loop within a layer:"
            n = split(sites[x, y], s, "\n")
            for (i = 1; i < n; ++i) print "  " s[i] "   (" x " and " y " include each other)"
        }
    if (nsame) bad = 1
    if (print_loops(folders, all, "Folders that include each other round a loop:")) bad = 1
    if (bad) exit 1
    print "Every include follows the layer order, and no folders include each other."
}' || exit 1

# The libraries: nx_library(name ... DEPS ...) and target_link_libraries(name ...) of every
# CMake file of the program, each library in the top-level folder of its file.
list_files | grep -E '(^|/)CMakeLists\.txt$' | grep -vE '^(tests|bench)/' | grep '/' > "$work/cmake"
printf '%s\n' "$layers" | awk -v cmake="$work/cmake" "$loops"'
function top(p) { sub(/\/.*/, "", p); return p }
NF > 0 { ++nlayers; for (i = 1; i <= NF; ++i) layer[$i] = nlayers }
END {
    while ((getline f < cmake) > 0) {
        text = ""
        while ((getline line < f) > 0) { sub(/#.*/, "", line); text = text " " line }
        close(f)
        while (match(text, /(nx_library|target_link_libraries)\([^)]*\)/)) {
            call = substr(text, RSTART, RLENGTH); text = substr(text, RSTART + RLENGTH)
            sub(/^[a-z_]*\(/, "", call); sub(/\)$/, "", call)
            n = split(call, word, /[ \t]+/)
            k = 1; while (k <= n && word[k] == "") ++k
            name = word[k]
            if (name !~ /^nx_/) continue
            if (!(name in home)) { home[name] = top(f); file[name] = f }
            for (i = k + 1; i <= n; ++i) if (word[i] ~ /^nx_/) deps[name] = deps[name] " " word[i]
        }
    }
    bad = 0
    for (a in home) {
        if (!(home[a] in layer)) { print "Library in a folder not in the layer order: " a " (" file[a] ")"; bad = 1; continue }
        n = split(deps[a], d, " ")
        for (i = 1; i <= n; ++i) {
            b = d[i]
            if (!(b in home) || !(home[b] in layer)) continue
            reach[a, b] = 1
            if (layer[home[a]] < layer[home[b]]) {
                if (!nup++) print "Libraries that link a higher layer:"
                print "  " file[a] ": " a " (" home[a] ", layer " layer[home[a]] ") links " b " (" home[b] ", layer " layer[home[b]] ")"
            }
        }
    }
    if (nup) bad = 1
    if (print_loops(home, reach, "Libraries that link each other round a loop:")) bad = 1
    if (bad) exit 1
    print "Every library links its own layer or those below, and no libraries link each other."
}'
