#!/usr/bin/env bash
# Installs what building, running and testing need (Debian 12). As root it
# installs; otherwise it lists what is missing and fails.
set -euo pipefail

PACKAGES=(
    cmake ninja-build g++ pkg-config ccache
    qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql qt6-tools-dev qt6-svg-dev
    libqt6opengl6-dev qt6-translations-l10n qt6-qpa-plugins qt6-charts-dev
    libqt6svg6
    libsodium-dev libxlsxwriter-dev libzip-dev libzint-dev
    fonts-wqy-microhei fonts-wqy-zenhei
    libgtest-dev libbenchmark-dev
    libsqlite3-dev libpq-dev
    postgresql postgresql-client
    xvfb xauth poppler-utils sqlite3
    dpkg-dev desktop-file-utils groff-base
    clang libclang-rt-14-dev libsqlite3-dev
    zbar-tools python3-openpyxl lintian
)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
    echo "Missing packages (run as root, or: sudo apt-get install ${missing[*]}):" >&2
    printf '  %s\n' "${missing[@]}" >&2
    exit 1
fi
