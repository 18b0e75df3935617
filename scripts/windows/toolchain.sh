#!/usr/bin/env bash
# Cross-builds SQLite, ICU and Qt's qtbase for 64-bit Windows from Debian's
# source packages, once, into a cache outside the tree; prints the cache's
# folder. A build cut short is redone: each prefix counts only with its stamp.
#   scripts/windows/toolchain.sh [--check]   (--check: print it only if built)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"

QT_VERSION=6.4.2+dfsg-10
ICU_VERSION=72.1-3+deb12u1
SQLITE_VERSION=3.40.1-2+deb12u2
TRIPLE=x86_64-w64-mingw32
JOBS=$(( $(nproc) < 10 ? $(nproc) : 10 ))

key_text() {
  echo "$QT_VERSION $ICU_VERSION $SQLITE_VERSION"
  ${TRIPLE}-g++-posix --version 2>/dev/null | head -1
  dpkg-query -W -f='${Version}\n' qt6-base-dev-tools 2>/dev/null
  cat "$0" "$repo/cmake/mingw-w64.cmake" "$here/wintab.h"
}
root="${XDG_CACHE_HOME:-$HOME/.cache}/hongyuetai"
cache="$root/win64-qt-6.4.2-$(key_text | sha256sum | cut -c1-10)"

if [ "${1:-}" = "--check" ]; then
  [ -e "$cache/qt/.done" ] && [ -e "$cache/icu/.done" ] && [ -e "$cache/sqlite/.done" ] && echo "$cache"
  exit 0
fi
if [ -e "$cache/qt/.done" ] && [ -e "$cache/icu/.done" ] && [ -e "$cache/sqlite/.done" ]; then
  echo "$cache"
  exit 0
fi

mkdir -p "$cache"
work="$(mktemp -d "${TMPDIR:-/tmp}/hyt-win-XXXXXX")"
# apt's download user reads the private source list there.
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
log() { echo "[windows toolchain] $*" >&2; }

# The toolchain file Qt's own toolchain chain-loads by absolute path.
{
  echo "set(HYT_WIN_PREFIXES \"$cache/sqlite;$cache/icu;$cache/qt\")"
  cat "$repo/cmake/mingw-w64.cmake"
} > "$cache/mingw-w64.cmake"

fetch_sources() {
  # A private deb-src list made from the machine's own apt sources.
  local apt="$work/apt"
  mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] && sed 's/^Types: deb$/Types: deb-src/' "$f" > "$apt/parts/$(basename "$f")"
  done
  if [ -s /etc/apt/sources.list ]; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > "$apt/sources.list"
  else
    : > "$apt/sources.list"
  fi
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
              -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
  apt-get "${opts[@]}" update -qq
  (cd "$work" && apt-get "${opts[@]}" source --download-only -qq \
      "qt6-base=$QT_VERSION" "icu=$ICU_VERSION" "sqlite3=$SQLITE_VERSION" 2>/dev/null)
  (cd "$work" && apt-get download -qq libwine-dev 2>/dev/null)
}

# unpack <dsc> <dir> <patch>...: the upstream tree with only the named Debian patches.
unpack() {
  local dsc="$1" dir="$2"; shift 2
  (cd "$work" && dpkg-source --skip-patches -x "$dsc" "$dir" >/dev/null)
  for p in "$@"; do
    patch -d "$work/$dir" -p1 -s < "$work/$dir/debian/patches/$p"
  done
}

build_sqlite() {
  [ -e "$cache/sqlite/.done" ] && return
  log "SQLite"
  unpack "sqlite3_${SQLITE_VERSION}.dsc" sqlite \
    10-665363-disable-malloc-usable-size.patch 31-increase_SQLITE_MAX_DEFAULT_PAGE_SIZE_to_32k.patch \
    41-fix_a_bug_in_the_NOT_NULL-IS_NULL_optimization.patch 42-CVE-2025-6965.patch \
    0001-Fix-a-buffer-overread-in-the-sessions-extension-that.patch \
    0002-Avoid-a-stack-overflow-that-could-be-caused-by-a-rec.patch \
    0003-Fix-a-technically-undefined-signed-integer-overflow-.patch
  (cd "$work/sqlite" && ./configure -q >/dev/null && make -s sqlite3.c >/dev/null)
  # A DLL, not a static library: the reader registers its collation on the
  # connections Qt's driver opens, so both must share one SQLite.
  rm -rf "$cache/sqlite" && mkdir -p "$cache/sqlite/include" "$cache/sqlite/lib" "$cache/sqlite/bin"
  ${TRIPLE}-gcc-posix -O2 -shared "$work/sqlite/sqlite3.c" -o "$cache/sqlite/bin/sqlite3.dll" \
    -Wl,--out-implib,"$cache/sqlite/lib/libsqlite3.dll.a" \
    -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_FTS3_PARENTHESIS -DSQLITE_ENABLE_FTS5 \
    -DSQLITE_ENABLE_RTREE -DSQLITE_ENABLE_JSON1 -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_USE_URI=1 \
    -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_ENABLE_DBSTAT_VTAB -DSQLITE_SECURE_DELETE \
    -DSQLITE_MAX_SCHEMA_RETRY=25 -DSQLITE_ENABLE_MATH_FUNCTIONS
  cp "$work/sqlite/sqlite3.h" "$work/sqlite/sqlite3ext.h" "$cache/sqlite/include/"
  touch "$cache/sqlite/.done"
}

build_icu() {
  [ -e "$cache/icu/.done" ] && return
  log "ICU"
  unpack "icu_${ICU_VERSION}.dsc" icu ICU-22198.patch \
    0001-ICU-22973-Fix-buffer-overflow-by-using-CharString.patch
  local src="$work/icu/source" flags=(--disable-tests --disable-samples --disable-extras
                                      --disable-icuio --disable-layoutex)
  mkdir -p "$work/icu-host" "$work/icu-win"
  (cd "$work/icu-host" && "$src/configure" -q "${flags[@]}" >/dev/null && make -s -j"$JOBS" >/dev/null)
  rm -rf "$cache/icu"
  (cd "$work/icu-win" && CC=${TRIPLE}-gcc-posix CXX=${TRIPLE}-g++-posix AR=${TRIPLE}-ar RANLIB=${TRIPLE}-ranlib \
     "$src/configure" -q --host=$TRIPLE --with-cross-build="$work/icu-host" --prefix="$cache/icu" \
     --disable-tools --disable-static --enable-shared --with-data-packaging=library "${flags[@]}" >/dev/null \
   && make -s -j"$JOBS" >/dev/null && make -s install >/dev/null)
  touch "$cache/icu/.done"
}

build_qt() {
  [ -e "$cache/qt/.done" ] && return
  log "Qt qtbase"
  unpack "qt6-base_${QT_VERSION}.dsc" qtbase cve-2023-32762.diff cve-2023-32763.diff \
    cve-2023-33285.diff cve-2023-24607.patch
  # Debian's tarball leaves out the tablet headers; Wine's LGPL ones stand in.
  local wintab="$work/qtbase/src/3rdparty/wintab"
  mkdir -p "$wintab" "$work/wine-dev"
  dpkg-deb --fsys-tarfile "$work"/libwine-dev_*.deb | tar -x -C "$work/wine-dev" \
    --wildcards '*/wine/windows/wintab.h' '*/wine/windows/pktdef.h'
  cp "$(find "$work/wine-dev" -name wintab.h)" "$wintab/wine_wintab.h"
  cp "$(find "$work/wine-dev" -name pktdef.h)" "$wintab/pktdef.h"
  cp "$here/wintab.h" "$wintab/wintab.h"
  rm -rf "$cache/qt"
  cmake -G Ninja -S "$work/qtbase" -B "$work/qt-build" -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$cache/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DCMAKE_INSTALL_PREFIX="$cache/qt" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_dbus=OFF -DFEATURE_icu=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_openssl=OFF -DFEATURE_schannel=ON \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_sql=ON -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=ON \
    -DSQLite3_INCLUDE_DIR="$cache/sqlite/include" -DSQLite3_LIBRARY="$cache/sqlite/lib/libsqlite3.dll.a" \
    -DFEATURE_sql_odbc=OFF -DFEATURE_sql_psql=OFF -DFEATURE_sql_mysql=OFF \
    -DFEATURE_sql_ibase=OFF -DFEATURE_sql_oci=OFF -DFEATURE_sql_db2=OFF >"$work/qt-configure.log" 2>&1 \
    || { tail -40 "$work/qt-configure.log" >&2; exit 1; }
  ninja -C "$work/qt-build" -j"$JOBS" >"$work/qt-build.log" 2>&1 || { tail -40 "$work/qt-build.log" >&2; exit 1; }
  ninja -C "$work/qt-build" install >/dev/null
  touch "$cache/qt/.done"
}

start=$(date +%s)
fetch_sources
build_sqlite
# ICU needs no Qt: it builds while Qt does.
build_icu > "$work/icu.log" 2>&1 &
icu_job=$!
build_qt
wait "$icu_job" || { tail -40 "$work/icu.log" >&2; exit 1; }
log "built in $(( $(date +%s) - start )) s"
echo "$cache"
