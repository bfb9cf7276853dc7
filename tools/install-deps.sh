#!/usr/bin/env bash
# Installs the Debian packages that build and test Vortisan, only when some are missing.
set -euo pipefail
PACKAGES=(cmake ninja-build g++ ccache qt6-base-dev qt6-charts-dev libmuparser-dev libjpeg-dev libtbb-dev
          libgtest-dev libgmock-dev libbenchmark-dev)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
