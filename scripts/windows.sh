#!/usr/bin/env bash
# Builds the Windows reader on this Debian machine and packages it:
#   build-windows/hongyuetai-<version>-win64.zip   portable folder, data beside the exe
#   build-windows/hongyuetai-<version>-setup.exe   installer, data in the profile
# The cross-built Qt, ICU and SQLite are made once into a cache outside the
# tree (scripts/windows/toolchain.sh) and reused.
#   bash scripts/windows.sh [--no-tests]   (--no-tests: the reader and packages only)
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$(pwd)"
tests=ON
[ "${1:-}" = "--no-tests" ] && tests=OFF

bash scripts/windows/deps.sh
cache="$(bash scripts/windows/toolchain.sh)"
# QtKeychain: a piece of the cache of its own, made against that Qt.
keychain="$(bash scripts/windows/keychain.sh "$cache")"
# ICU's data cut to the converters the reader uses (31 MB to 5 MB): the package and the tests ship it.
export ICUDATA="$(bash scripts/windows/icudata.sh "$cache")"
out="$repo/build-windows"
version="$(sed -n 's/^project(hongyuetai VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"

# The build tools (the delivered database, the icon) run here, so they are
# built for this machine.
cmake -S . -B "$out/host" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DHYT_BUILD_TESTS=OFF -DHYT_WEBENGINE=OFF >/dev/null
cmake --build "$out/host" --target hyt_makedb hyt_writeicons

cmake -S . -B "$out/reader" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$cache/qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQt6Keychain_DIR="$keychain/lib/cmake/Qt6Keychain" \
  -DHYT_HOST_TOOLS="$out/host/tools" -DHYT_BUILD_TESTS=$tests -DHYT_BUILD_BENCH=OFF >/dev/null
cmake --build "$out/reader"

# The portable folder: everything beside the exe, the delivered files too.
portable="$out/dist/hongyuetai"
rm -rf "$out/dist" && mkdir -p "$out/dist"
bash scripts/windows/deploy.sh "$cache" "$portable" "$out/reader/hongyuetai.exe"
cp "$out/reader/delivered/rss.mdb" "$out/reader/delivered/rss源地址.txt" "$portable/"
zip="$out/hongyuetai-$version-win64.zip"
rm -f "$zip"
# Python's zipfile marks every non-ASCII name as UTF-8 (bit 11), which Explorer
# honours; Info-ZIP without a UTF-8 locale writes the bytes unmarked, which
# Chinese Windows reads as code page 936.
python3 - "$zip" "$out/dist" hongyuetai <<'PY'
import os, sys, zipfile
target, root, top = sys.argv[1:]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
    for folder, _, files in sorted(os.walk(os.path.join(root, top))):
        archive.write(folder, os.path.relpath(folder, root))
        for name in sorted(files):
            path = os.path.join(folder, name)
            archive.write(path, os.path.relpath(path, root))
PY

# The installed layout: the program in bin\, its delivered files in share\hongyuetai\.
stage="$out/dist/installed"
mkdir -p "$stage/bin" "$stage/share/hongyuetai"
cp -r "$portable"/. "$stage/bin/"
mv "$stage/bin/rss.mdb" "$stage/bin/rss源地址.txt" "$stage/share/hongyuetai/"
makensis -V2 -INPUTCHARSET UTF8 -DSTAGE="$stage" -DICON="$out/reader/icons/hongyuetai.ico" \
  -DVERSION="$version" -DOUTFILE="$out/hongyuetai-$version-setup.exe" packaging/windows/installer.nsi

# The cross-built tests, runnable under Wine (scripts/windows/wine-checks.sh).
if [ "$tests" = ON ]; then
  bash scripts/windows/deploy.sh "$cache" "$out/tests" "$out/reader/tests"/*.exe
fi
ls -l "$zip" "$out/hongyuetai-$version-setup.exe"
