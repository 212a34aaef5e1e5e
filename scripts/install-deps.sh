#!/usr/bin/env bash
# Installs every build, run and test dependency from Debian's packages when missing.
# Idempotent: prints nothing and changes nothing when everything is there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache mold pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libqt6sql6-psql libgl-dev
  libpq-dev postgresql-15 postgresql-contrib postgresql-server-dev-15 libkrb5-dev
  libxlsxwriter-dev libarchive-dev libcurl4-openssl-dev libfreexl-dev libssl-dev
  libx11-dev fonts-dejavu-core qt6-translations-l10n
  python3 python3-openpyxl python3-pyftpdlib poppler-utils
  python3-xlwt python3-pil python3-openssl openssl xxd unrtf
  pgbackrest
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
