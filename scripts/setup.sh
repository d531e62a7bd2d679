#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing.
# Safe to run again: it only calls apt-get when something is absent.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libboost-context-dev
  zlib1g-dev libpng-dev libjpeg-dev libfreetype-dev libsqlite3-dev libexpat1-dev libssl-dev
  python3 python3-serial python3-dateutil socat lld sox
  libosmocore-dev libosmocore-utils tshark libgsm1-dev
  python3-gammu clang
  pngcheck netpbm
  libjpeg-turbo-progs
  dosfstools mtools
  qprint python3-vobject perl
  gettext fonts-dejavu-core fonts-noto-core python3-fonttools python3-freetype
  python3-numpy libpixman-1-dev
  python3-icu python3-convertdate
  multimon-ng
  libqoi-dev
  libfribidi-bin libfribidi-dev
  python3-mido timidity fluid-soundfont-gm
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
