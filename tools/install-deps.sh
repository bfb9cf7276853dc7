#!/usr/bin/env bash
# Installs the Debian packages of tools/packages.txt that are missing; installs nothing they only recommend.
set -euo pipefail
cd "$(dirname "$0")"
mapfile -t PACKAGES < <(grep -v '^\s*\(#\|$\)' packages.txt)
missing=()
for p in "${PACKAGES[@]}"; do
  # Compared whole, not piped to grep -q: under pipefail an early exit of grep fails the writer with SIGPIPE.
  [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)" = "install ok installed" ] || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}" >&2
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
