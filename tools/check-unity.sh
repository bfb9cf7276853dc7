#!/usr/bin/env bash
# Compiles each target's sources as one unit, checking syntax and warnings only, and prints the first errors of
# each: a name of file scope that two files of a target both define shows here, whatever the batches
# of the unity build happen to hold.
#
#   tools/check-unity.sh [target ...]   (default: every library and test program)
#   VORTISAN_UNITY_CHECK_BUILD          the build folder (default build-unity-check)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${VORTISAN_UNITY_CHECK_BUILD:-build-unity-check}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(vortisan_core vortisan_ui vortisan_core_tests vortisan_ui_tests vortisan_dbus_tests)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORTISAN_UNITY=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=0 \
  -DVORTISAN_BENCH=OFF -DVORTISAN_WERROR=ON >/dev/null
cd "$build"
# Qt's generated sources first; each target's unit needs them (only them: nothing is linked here).
for target in "${targets[@]}"; do
  stamp=$(ninja -t targets all | grep -o "^[^:]*/${target}_autogen/timestamp" | head -1)
  [ -z "$stamp" ] || (eval "$(ninja -t commands "$stamp" | tail -1)") >/dev/null
done

status=0
for target in "${targets[@]}"; do
  unit=$(find . -path "*/${target}.dir/Unity/unity_0_cxx.cxx" | head -1)
  if [ -z "$unit" ]; then echo "$target: no unity unit (is it a target of this tree?)"; status=1; continue; fi
  object="${unit#./}.o"
  command=$(ninja -t commands "$object" | tail -1)
  log="$target.unity-check.log"
  if (eval "$command -fsyntax-only") >"$log" 2>&1; then
    echo "$target: no clash"
  else
    status=1
    echo "$target: $(grep -c 'error:' "$log") errors; the first:"
    # (head closes the pipe early: that is no failure of the check.)
    grep -E 'error:' "$log" | sed "s#$root/##" | head -25 || true
    echo "(all of them: $build/$log)"
  fi
done
exit $status
