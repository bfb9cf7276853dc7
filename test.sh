#!/usr/bin/env bash
# Builds Vortisan with its tests and benchmarks and runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
BUILD_DIR=${VORTISAN_TEST_BUILD:-build-test}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$BUILD_DIR"
cd "$BUILD_DIR"
exec ctest --output-on-failure -j "$(nproc)"
