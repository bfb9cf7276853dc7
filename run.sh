#!/usr/bin/env bash
# Builds Vortisan in Release and starts it. Arguments are passed to the program.
# Without a display (and without arguments) it runs the example projects without a window and says
# where the results went.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORTISAN_TESTS=OFF >/dev/null
cmake --build build --target vortisan
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ $# -eq 0 ]; then
  examples="$PWD/build/examples"
  echo "No display: running the example projects without a window."
  # The program writes its example projects itself, so they always hold what this build's projects hold.
  # The folder belongs to the build: the examples of an earlier run make way for this build's.
  rm -f "$examples/ForwardExample.vsx" "$examples/ForwardExampleData.dat" "$examples/ForwardExampleOutput.dat" \
        "$examples/ForwardExampleProfile.dat" "$examples/FieldExample.vsx" "$examples/FieldExampleData.dat" \
        "$examples/FieldExampleOutput.dat" "$examples/AutomationExample.vsx" \
        "$examples/AutomationExamplePeriods.csv" "$examples/AutomationExampleOutput.dat" "$examples/Examples.vsq"
  build/vortisan --write-examples "$examples"
  status=0
  build/vortisan --batch "$examples/Examples.vsq" || status=$?
  echo "Results of the batch run: $examples/BatchFileLog.dat (batch log), $examples/SimulationLog.log (simulation log)"
  echo "Output files of the forward example (the concentrations predicted in each period):" \
       "$examples/ForwardExampleOutput.dat, $examples/ForwardExampleProfile.dat"
  echo "Output file of the field example (the emission rate found in each period): $examples/FieldExampleOutput.dat"
  echo "The automation example runs when a client drives it: see examples/README.md."
  exit "$status"
fi
exec build/vortisan "$@"
