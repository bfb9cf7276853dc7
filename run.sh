#!/usr/bin/env bash
# Builds Vortisan in Release and starts it. Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORTISAN_TESTS=OFF >/dev/null
cmake --build build --target vortisan
exec build/vortisan "$@"
