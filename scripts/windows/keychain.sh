#!/usr/bin/env bash
# Cross-builds QtKeychain (its Windows Credential Manager backend) from
# Debian's source against the cached Qt, once, into the cache's qtkeychain/
# prefix; prints that prefix. A piece of its own: toolchain.sh's key, and so
# the cached Qt, stays as it is; a change of this recipe rebuilds only this.
#   scripts/windows/keychain.sh CACHE   (CACHE: what toolchain.sh printed)
set -euo pipefail
cache="$1"
KEYCHAIN_VERSION=0.13.2-5
JOBS=$(( $(nproc) < 10 ? $(nproc) : 10 ))
prefix="$cache/qtkeychain"
key="$( { echo "$KEYCHAIN_VERSION"; cat "$0"; } | sha256sum | cut -c1-10)"

if [ "$(cat "$prefix/.done" 2>/dev/null)" = "$key" ]; then
  echo "$prefix"
  exit 0
fi
[ -e "$cache/qt/.done" ] || { echo "no cross-built Qt in $cache" >&2; exit 1; }
work="$(mktemp -d "${TMPDIR:-/tmp}/hyt-keychain-XXXXXX")"
# apt's download user reads the private source list there.
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
echo "[windows toolchain] QtKeychain" >&2

# A private deb-src list made from the machine's own apt sources, as for Qt.
apt="$work/apt"
mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -e "$f" ] && sed 's/^Types: deb$/Types: deb-src/' "$f" > "$apt/parts/$(basename "$f")"
done
if [ -s /etc/apt/sources.list ]; then
  sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > "$apt/sources.list"
else
  : > "$apt/sources.list"
fi
opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
      -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
apt-get "${opts[@]}" update -qq
(cd "$work" && apt-get "${opts[@]}" source --download-only -qq "qtkeychain=$KEYCHAIN_VERSION" 2>/dev/null)
# Debian's package carries no patches of its source.
(cd "$work" && dpkg-source -x "qtkeychain_${KEYCHAIN_VERSION}.dsc" qtkeychain >/dev/null 2>&1)

rm -rf "$prefix"
cmake -G Ninja -S "$work/qtkeychain" -B "$work/build" -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$cache/qt/lib/cmake/Qt6/qt.toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_WITH_QT6=ON -DBUILD_SHARED_LIBS=ON \
  -DUSE_CREDENTIAL_STORE=ON -DBUILD_TRANSLATIONS=OFF -DBUILD_TEST_APPLICATION=OFF >"$work/configure.log" 2>&1 \
  || { tail -40 "$work/configure.log" >&2; exit 1; }
ninja -C "$work/build" -j"$JOBS" install >"$work/build.log" 2>&1 || { tail -40 "$work/build.log" >&2; exit 1; }
echo "$key" > "$prefix/.done"
echo "$prefix"
