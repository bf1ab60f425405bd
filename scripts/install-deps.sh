#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages needed to build, run and test. Does nothing when all are there.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-svg-dev qt6-translations-l10n
    libsdl2-dev libespeak-ng-dev espeak-ng-data libuemf-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-wine fonts-ecolier-court fonts-liberation2 fonts-dejavu-core
    locales
    desktop-file-utils appstream dpkg-dev groff-base
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "Installo: ${missing[*]}"
    "${sudo[@]}" apt-get update
    "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Our users run Italian desktops: the tests run under it_IT.UTF-8 too.
if ! locale -a | grep -qix 'it_IT.utf8'; then
    echo "Genero la localizzazione it_IT.UTF-8"
    "${sudo[@]}" localedef -i it_IT -c -f UTF-8 it_IT.UTF-8
fi
