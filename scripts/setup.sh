#!/usr/bin/env bash
# Installs what building, running and testing need (Debian 12). Idempotent.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-odbc libqt6opengl6-dev libgl-dev
  unixodbc-dev tdsodbc libsqlite3-dev
  libxlsxwriter-dev libssl-dev openssl libsodium-dev libxtst-dev zlib1g-dev
  libbenchmark-dev python3 python3-xlrd python3-openpyxl curl time
  xvfb xauth x11-apps x11-utils xdotool imagemagick poppler-utils
  libfontconfig-dev fonts-dejavu-core fonts-liberation2 fonts-crosextra-carlito
  qt6-translations-l10n
  libreoffice-calc openbox locales
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
