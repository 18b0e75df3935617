#!/usr/bin/env bash
# ICU's data cut to what the reader uses, once, into the cache's icudata/;
# prints the folder that holds the cut icudt72.dll. The reader asks ICU for
# converters only (a feed may name any charset ICU knows: every converter
# and the alias table stay); locales, collation, break rules, time zones and
# the rest go. Case folding lives in icuuc itself. A piece of its own, made
# from the cached icudt72.dll: toolchain.sh's key, and so the cached ICU, stay.
#   scripts/windows/icudata.sh CACHE   (CACHE: what toolchain.sh printed)
set -euo pipefail
cache="$1"
TRIPLE=x86_64-w64-mingw32
dest="$cache/icudata"
full="$cache/icu/bin/icudt72.dll"
key="$( { sha256sum < "$full"; cat "$0"; } | sha256sum | cut -c1-10)"

if [ "$(cat "$dest/.done" 2>/dev/null)" = "$key" ]; then
  echo "$dest"
  exit 0
fi
command -v icupkg >/dev/null && command -v genccode >/dev/null || { echo "icupkg and genccode (icu-devtools) are needed" >&2; exit 1; }
work="$(mktemp -d "${TMPDIR:-/tmp}/hyt-icudata-XXXXXX")"
trap 'rm -rf "$work"' EXIT
echo "[windows toolchain] ICU data cut to the converters" >&2

# The data library is one section: the common data file as ICU packs it.
mkdir -p "$work/in"
${TRIPLE}-objcopy -O binary --only-section=.rodata "$full" "$work/in/icudt72l.dat"
icupkg -l "$work/in/icudt72l.dat" > "$work/all.txt"
grep -v -E '\.cnv$|^cnvalias\.icu$' "$work/all.txt" > "$work/drop.txt" || true
grep -q -E '^cnvalias\.icu$' "$work/all.txt" || { echo "no converter aliases in $full" >&2; exit 1; }
icupkg -r "$work/drop.txt" "$work/in/icudt72l.dat"

genccode -q -a gcc-mingw64 -e icudt72 -d "$work" "$work/in/icudt72l.dat"
mkdir -p "$work/out"
${TRIPLE}-gcc-posix -shared -o "$work/out/icudt72.dll" "$work"/icudt72l_dat.S
${TRIPLE}-strip --strip-unneeded "$work/out/icudt72.dll"
${TRIPLE}-objdump -p "$work/out/icudt72.dll" | grep -q 'icudt72_dat' || { echo "the cut data exports no icudt72_dat" >&2; exit 1; }

rm -rf "$dest" && mkdir -p "$dest"
cp "$work/out/icudt72.dll" "$dest/"
echo "$key" > "$dest/.done"
echo "$dest"
