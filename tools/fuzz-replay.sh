#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz as a fuzzing run builds them (clang, libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer) and has each run every input it keeps once: the seeds the seed writer
# makes, the seeds kept in tests/fuzz/seeds and the reproducers of old findings in
# tests/fuzz/reproducers. Nothing new is tried, so the run is short; a target that no longer builds or
# an input that fails (an old crash come back) fails it, naming the target.
#
#   VORTISAN_FUZZ_BUILD   another build folder than build-fuzz
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${VORTISAN_FUZZ_BUILD:-build-fuzz}
jobs=${VORTISAN_TEST_JOBS:-$(nproc)}

mkdir -p "$BUILD_DIR"
build_log="$BUILD_DIR/build.log"
if ! { CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORTISAN_FUZZ=ON \
         -DVORTISAN_BENCH=OFF && cmake --build "$BUILD_DIR" -j "$jobs"; } >"$build_log" 2>&1; then
  grep -E -A5 'error|Error|FAILED' "$build_log" | head -80 || true
  echo "The fuzz build failed; the whole log is in $build_log."
  exit 1
fi

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tools/lsan-suppressions.txt:print_suppressions=0}
seeds="$BUILD_DIR/seeds"
rm -rf "$seeds"
"$BUILD_DIR/tests/fuzz/vortisan_fuzz_seeds" "$seeds" >/dev/null

failed=()
replayed=0
for program in "$BUILD_DIR"/tests/fuzz/vortisan_fuzz_*; do
  target=${program##*/vortisan_fuzz_}
  case "$target" in seeds | reproducers) continue ;; esac
  [ -x "$program" ] && [ -f "$program" ] || continue
  inputs=()
  for dir in "$seeds/$target" "tests/fuzz/seeds/$target" "tests/fuzz/reproducers/$target"; do
    [ -d "$dir" ] && while IFS= read -r -d '' file; do inputs+=("$file"); done < <(find "$dir" -type f ! -name '*.md' -print0)
  done
  ((${#inputs[@]})) || continue
  log="$BUILD_DIR/replay-$target.log"
  # Files (not folders) as arguments: libFuzzer runs each once, whole, and ends. Memory is not bounded
  # here: the ordinary replays under the sanitizers see an input that takes too much.
  if printf '%s\0' "${inputs[@]}" | xargs -0 "$program" -timeout=120 -rss_limit_mb=0 >"$log" 2>&1; then
    replayed=$((replayed + ${#inputs[@]}))
  else
    failed+=("$target")
    echo "The fuzz target $target failed on one of its inputs:"
    grep -E -B2 -A30 'ERROR|runtime error|==[0-9]+==|Running: ' "$log" | tail -60 || tail -40 "$log"
  fi
done
if ((${#failed[@]})); then
  echo "Fuzz replays failed: ${failed[*]} (logs in $BUILD_DIR/replay-<target>.log)."
  exit 1
fi
echo "Fuzz replays: $replayed inputs, all passed."
