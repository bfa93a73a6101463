#!/bin/sh
# Every file the program opens goes through the checked open (platform/core_regularfile.h:
# a regular file only, never waiting on a pipe, whole reads size-capped). This lists each
# line of the program's own sources that opens a path some other way, and fails when there
# is one.
#   plain_opens.sh <source folder>
#
# Not scanned: the tests, the benchmarks and the build-time tools (tools/, */tool/), which
# read the build's own inputs and never run in the program.
set -u
src="${1:?usage: plain_opens.sh <source folder>}"
cd "$src" || exit 2

# What opens a path: the C and C++ libraries' file opens, the system's open calls (not a
# method named open), the loader, the toolkit's file classes and the movie library's own.
pattern='(^|[^A-Za-z0-9_])(std::)?(fopen|freopen)[[:space:]]*\('
pattern="$pattern"'|(^|[^A-Za-z0-9_>.:])(::)?(open|openat|creat)[[:space:]]*\('
pattern="$pattern"'|(^|[^A-Za-z0-9_])(basic_)?(i|o)?f(stream|ilebuf)([^A-Za-z0-9_]|$)'
pattern="$pattern"'|(^|[^A-Za-z0-9_])dlopen[[:space:]]*\('
pattern="$pattern"'|(^|[^A-Za-z0-9_])Q(File|SaveFile|TemporaryFile|ImageReader|ImageWriter|Settings)([^A-Za-z0-9_]|$)'
pattern="$pattern"'|(^|[^A-Za-z0-9_])Q(Image|Pixmap|Icon|Movie)[[:space:]]*\([[:space:]]*QString'
pattern="$pattern"'|\.(load|save)[[:space:]]*\([[:space:]]*QString'
pattern="$pattern"'|(^|[^A-Za-z0-9_])avio_open2?[[:space:]]*\('

# Lines that may stand, each for its reason:
# - the checked open itself;
# - the loader given the descriptor the checked open returned;
# - opens of a folder or of a name only (O_DIRECTORY, O_PATH), and of a new file without a
#   name in a folder (O_TMPFILE), which read nothing and cannot wait on a pipe;
# - the movie recorder's writer, which opens the file the recorder has just made for it
#   with mkostemp (a new regular file) and lives in a module apart from the checked open.
allowed='^platform/core_kernel\.cpp:[0-9]+:    const int fd = ::open\(path\.c_str\(\), flags \| O_CLOEXEC \| O_NONBLOCK, mode_t\(mode\)\);$'
allowed="$allowed"'|^platform/modules\.cpp:[0-9]+:.*::dlopen\(\("/proc/self/fd/" \+ std::to_string\(fd\)\)'
allowed="$allowed"'|O_DIRECTORY|O_PATH|O_TMPFILE'
allowed="$allowed"'|^platform/moviecodecs/aviwriter\.cpp:[0-9]+:    if \(avio_open\(&f->format->pb, path, AVIO_FLAG_WRITE\) < 0\) \{$'

found=$(find . -path ./tests -prune -o -path ./bench -prune -o -path ./tools -prune -o -path '*/tool' -prune \
             -o -path './build*' -prune -o -path ./.git -prune \
             -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print |
        sed 's|^\./||' | sort |
        xargs grep -nE "$pattern" /dev/null |
        grep -vE '^[^:]+:[0-9]+:[[:space:]]*//' |
        grep -vE "$allowed")
if [ -n "$found" ]; then
    echo "Files opened without the checked open (platform/core_regularfile.h):"
    echo "$found"
    exit 1
fi
echo "Every file is opened through the checked open."
