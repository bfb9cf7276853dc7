#!/usr/bin/env bash
# Checks that the folders of src/ include one another downward only. Each folder has a rank; a file may
# include headers of its own folder and of folders of lower rank, never of a folder of the same rank or
# higher. mapobjects/ and project/ together form the model layer. core/ and ui/ are the composition
# files at the top of the two libraries: the one place that may name every concrete class. Fails with
# each upward include, its file and line.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# --self-test: the check passes on a copy of src/ and fails once an upward include is planted in it.
if [[ "${1:-}" == "--self-test" ]]; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  cp -r "$root/src" "$work/src"
  "$0" "$work/src" 2>/dev/null || { echo "check-layers self-test: the clean tree fails" >&2; exit 1; }
  echo '#include "atmosphere/TAtmosphere.h"' >>"$work/src/mapobjects/TMapObject.cpp"
  if "$0" "$work/src" 2>"$work/log"; then
    echo "check-layers self-test: a planted upward include passed" >&2
    exit 1
  fi
  grep -q 'mapobjects/TMapObject.cpp:.*"atmosphere/TAtmosphere.h"' "$work/log" ||
    { echo "check-layers self-test: the planted include was not named" >&2; cat "$work/log" >&2; exit 1; }
  echo "check-layers self-test: a planted upward include fails the check" >&2
  exit 0
fi
src="${1:-$root/src}"

# One pass of awk over every include of every file: a few hundred files are checked in well under a
# second, so the self-test below costs little.
ranks='platform=0 mapobjects=1 project=1 atmosphere=2 sensors=3 shapes=3 dispersion=4 platforms=5
       devices=6 core=7 controls=7 app=8 dialogs=8 results=8 automation=8 ui=9'
# The folders of src/ (an include of any other folder is not ours), then each file, then its includes.
{
  find "$src" -mindepth 1 -maxdepth 1 -type d -printf 'dir\t%f\n'
  find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -printf 'file\t%P\n'
  find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
    xargs -0 -r grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' |
    sed -E "s|^$src/||; s/^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\".*/include\t\1\t\2\t\3/"
} | awk -F'\t' -v ranks="$ranks" '
  BEGIN { n = split(ranks, pairs, /[[:space:]]+/); for (i = 1; i <= n; ++i) { split(pairs[i], kv, "="); rank[kv[1]] = kv[2] } }
  function folder(path) { return substr(path, 1, index(path, "/") - 1) }
  # The two folders of the model layer may include each other.
  function model(f) { return f == "mapobjects" || f == "project" }
  $1 == "dir" { isdir[$2] = 1; next }
  $1 == "file" {
    # main.cpp and other files at the top compose the program
    if (index($2, "/") && !(folder($2) in rank)) {
      printf "check-layers: %s: the folder '\''%s'\'' has no place in the layers (tools/check-layers.sh)\n", $2, folder($2) > "/dev/stderr"
      status = 1
    }
    next
  }
  $1 == "include" {
    from = folder($2); to = folder($4)
    if (from == "" || !(from in rank) || to == "" || !(to in isdir)) next
    ++checked
    if (from == to || (model(from) && model(to))) next
    if (!(to in rank) || rank[to] >= rank[from]) {
      printf "check-layers: %s:%s includes \"%s\": %s/ is not below %s/\n", $2, $3, $4, to, from > "/dev/stderr"
      status = 1
    }
  }
  END {
    if (!status) printf "check-layers: every include between the folders of src/ points downward (%d includes checked)\n", checked > "/dev/stderr"
    exit status
  }'
