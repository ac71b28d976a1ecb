#!/usr/bin/env bash
# Installs what the build, the program and the tests need on Debian.
set -euo pipefail
PACKAGES=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc libqt6svg6
  libsodium-dev libsqlite3-dev libgtest-dev libbenchmark-dev libicu-dev
  unixodbc-dev odbcinst libsqliteodbc odbc-postgresql
  postgresql postgresql-contrib libpq-dev poppler-utils qt6-webengine-dev
  liborcus-dev libfreexl-dev libxlsxwriter-dev mdbtools-dev libglib2.0-dev
  python3-openpyxl python3-xlsxwriter python3-odf python3-xlwt   # rewrite the workbook fixtures (tests/platform/fixtures)
  imagemagick   # redraws the seed catalogue's cheque pictures (scripts/draw-catalogue.py)
  qt6-translations-l10n   # the toolkit's own texts (message-box buttons) in the interface languages
  fonts-liberation fonts-liberation2 fonts-dejavu-core fonts-noto-core fonts-wine fonts-urw-base35
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
