#!/usr/bin/env bash
# Builds Vortisan with its tests and benchmarks, runs every test through ctest and prints a short
# summary: the compiler warnings, every failed test with its output in full, and ctest's totals.
#
#   VORTISAN_SANITIZE=1   build and test under AddressSanitizer (with leak checks) and
#                         UndefinedBehaviorSanitizer, in build-sanitize (CI runs it this way)
#   VORTISAN_WERROR=1     warnings of our own code fail the build (CI runs it this way)
#   VORTISAN_TEST_BUILD   another build folder
#   VORTISAN_TEST_ARGS    more ctest arguments, e.g. "-LE damage-sweep" to skip the long file-damage
#                         sweep, or "-R ProjectFile"
#   VORTISAN_TEST_VERBOSE=1  the whole build and test output instead of the summary
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh

config=(-G Ninja -DCMAKE_BUILD_TYPE=Debug)
if [ "${VORTISAN_WERROR:-0}" = 1 ]; then config+=(-DVORTISAN_WERROR=ON); else config+=(-DVORTISAN_WERROR=OFF); fi
if [ "${VORTISAN_SANITIZE:-0}" = 1 ]; then
  BUILD_DIR=${VORTISAN_TEST_BUILD:-build-sanitize}
  # CI's build always starts cold: unity batches (and line tables only) halve what it costs.
  config+=(-DVORTISAN_SANITIZE=ON -DVORTISAN_UNITY=ON)
  # A finding ends the test that met it; leaks are looked for at exit.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tools/lsan-suppressions.txt:print_suppressions=0}
else
  BUILD_DIR=${VORTISAN_TEST_BUILD:-build-test}
  config+=(-DVORTISAN_SANITIZE=OFF)
fi
jobs=${VORTISAN_TEST_JOBS:-$(nproc)}
read -r -a extra <<<"${VORTISAN_TEST_ARGS:-}"

if [ "${VORTISAN_TEST_VERBOSE:-0}" = 1 ]; then
  cmake -S . -B "$BUILD_DIR" "${config[@]}" >/dev/null
  cmake --build "$BUILD_DIR"
  cd "$BUILD_DIR"
  exec ctest --output-on-failure -j "$jobs" "${extra[@]}"
fi

mkdir -p "$BUILD_DIR"
build_log="$BUILD_DIR/build.log"
test_log="$BUILD_DIR/test.log"
if ! { cmake -S . -B "$BUILD_DIR" "${config[@]}" && cmake --build "$BUILD_DIR"; } >"$build_log" 2>&1; then
  # The first errors say what went wrong; the whole log stays behind.
  grep -E -A5 'error|Error|FAILED' "$build_log" | head -80
  echo "The build failed; the whole log is in $build_log."
  exit 1
fi
# Warnings of our own code, each once.
warnings=$(grep -E '^/.*: warning: ' "$build_log" | grep -v '^/usr/' | sort -u || true)
if [ -n "$warnings" ]; then
  echo "$warnings"
  echo "Compiler warnings: $(echo "$warnings" | wc -l) (the build log is $build_log)."
fi

cd "$BUILD_DIR"
status=0
ctest --output-on-failure -j "$jobs" "${extra[@]}" >"$(basename "$test_log")" 2>&1 || status=$?
# Every failed test with its output: from its status line to the next status line or the totals.
awk '
  /^ *[0-9]+\/[0-9]+ Test +#/ { show = ($0 !~ / Passed +[0-9.]+ sec/ && $0 !~ /\(Disabled\)/) }
  /tests passed, [0-9]+ tests failed/ { exit }
  /^ +Start +[0-9]+: / { next }
  show { print }
' "$(basename "$test_log")"
# ctest's totals, the list of failures and the time, last.
sed -n '/tests passed, [0-9]* tests failed/,$p' "$(basename "$test_log")"
exit "$status"
