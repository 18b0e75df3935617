#!/usr/bin/env bash
# Lays out a runnable Windows folder: the executables given, the Qt plugins
# the reader loads, and every DLL they import that Windows itself does not
# ship, found in the cross-built prefixes or the MinGW runtime.
#   scripts/windows/deploy.sh CACHE DEST EXE...
# With ICUDATA set (a folder, what icudata.sh printed), its icudt72.dll is
# shipped in place of the cached full one.
set -euo pipefail
cache="$1" dest="$2"; shift 2
TRIPLE=x86_64-w64-mingw32
search=(${ICUDATA:+"$ICUDATA"} "$cache/qt/bin" "$cache/icu/bin" "$cache/icu/lib" "$cache/sqlite/bin" "$cache/qtkeychain/bin"
        "/usr/lib/gcc/$TRIPLE/12-posix" "/usr/$TRIPLE/lib" "/usr/$TRIPLE/bin")
plugins=(platforms/qwindows platforms/qoffscreen sqldrivers/qsqlite styles/qwindowsvistastyle
         tls/qschannelbackend tls/qcertonlybackend imageformats/qico imageformats/qjpeg imageformats/qgif)

mkdir -p "$dest"
queue=()
for exe in "$@"; do
  cp "$exe" "$dest/"
  queue+=("$dest/$(basename "$exe")")
done
for plugin in "${plugins[@]}"; do
  mkdir -p "$dest/$(dirname "$plugin")"
  cp "$cache/qt/plugins/$plugin.dll" "$dest/$plugin.dll"
  queue+=("$dest/$plugin.dll")
done

find_dll() {
  local name="$1" dir hit
  for dir in "${search[@]}"; do
    hit="$(find "$dir" -maxdepth 1 -iname "$name" -print -quit 2>/dev/null)"
    [ -n "$hit" ] && { echo "$hit"; return 0; }
  done
  return 0
}

declare -A seen=()
while [ ${#queue[@]} -gt 0 ]; do
  file="${queue[0]}"; queue=("${queue[@]:1}")
  while read -r dll; do
    key="${dll,,}"
    [ -n "${seen[$key]:-}" ] && continue
    seen[$key]=1
    source="$(find_dll "$dll")"
    # Not ours to ship: a system DLL of Windows (kernel32, user32, api-ms-win-*…).
    [ -z "$source" ] && continue
    cp "$source" "$dest/$(basename "$source")"
    queue+=("$dest/$(basename "$source")")
  done < <(${TRIPLE}-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done

# Qt's own words in Chinese: the same Qt's catalogue, where the reader looks
# first (translations\ beside it). A .qm is the same on every platform.
catalogue=/usr/share/qt6/translations/qtbase_zh_CN.qm
if [ -e "$catalogue" ]; then
  mkdir -p "$dest/translations"
  cp "$catalogue" "$dest/translations/"
fi

find "$dest" -iname '*.dll' -o -iname '*.exe' | while read -r binary; do
  ${TRIPLE}-strip --strip-unneeded "$binary"
done
