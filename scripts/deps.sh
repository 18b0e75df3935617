#!/usr/bin/env bash
# Installs the Debian packages the reader and its tests need, and the ones
# named as arguments, if any is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libqt6sql6-sqlite qt6-webengine-dev qt6-translations-l10n
  libicu-dev libsqlite3-dev zlib1g-dev
  googletest libgtest-dev libbenchmark-dev
  libxcb1-dev
  xvfb icewm openbox trayer x11-utils xauth xdotool fonts-wqy-zenhei
  dpkg-dev file lintian appstream desktop-file-utils man-db
  python3-h2 nghttp2-client
  qtkeychain-qt6-dev gnome-keyring dbus-daemon dbus-bin
  "$@"
)
# The sync server the tests start: Tiny Tiny RSS on PostgreSQL, served by PHP.
# Without recommends: tt-rss would bring a web server and a system database.
SYNC_SERVER=(
  postgresql php-cli php-pgsql php-intl php-mbstring php-xml php-curl
  tt-rss dbconfig-no-thanks
)

missing_of() {
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      echo "$package"
    fi
  done
}
mapfile -t missing < <(missing_of "${PACKAGES[@]}")
mapfile -t missing_server < <(missing_of "${SYNC_SERVER[@]}")
[ ${#missing[@]} -eq 0 ] && [ ${#missing_server[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]} ${missing_server[*]}"
$SUDO apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
if [ ${#missing_server[@]} -gt 0 ]; then
  # tt-rss asks for a database when installed: the tests make their own.
  printf '%s\n' 'tt-rss tt-rss/database-type select pgsql' \
    'tt-rss tt-rss/dbconfig-install boolean false' | $SUDO debconf-set-selections
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing_server[@]}"
fi
