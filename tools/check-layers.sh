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

rank_of() {
  case "$1" in
    platform) echo 0 ;;
    mapobjects|project) echo 1 ;;
    atmosphere) echo 2 ;;
    sensors|shapes) echo 3 ;;
    dispersion) echo 4 ;;
    platforms) echo 5 ;;
    devices) echo 6 ;;
    core|controls) echo 7 ;;
    app|dialogs|results|automation) echo 8 ;;
    ui) echo 9 ;;
    *) echo "" ;;
  esac
}
# The two folders of the model layer may include each other.
same_layer() {
  [[ "$1" == "$2" ]] || { [[ "$1" == mapobjects || "$1" == project ]] && [[ "$2" == mapobjects || "$2" == project ]]; }
}

status=0
checked=0
while IFS= read -r -d '' file; do
  rel="${file#"$src"/}"
  folder="${rel%%/*}"
  [[ "$rel" == */* ]] || continue   # main.cpp and other files at the top compose the program
  from=$(rank_of "$folder")
  if [[ -z "$from" ]]; then
    echo "check-layers: $rel: the folder '$folder' has no place in the layers (tools/check-layers.sh)" >&2
    status=1
    continue
  fi
  while IFS=: read -r line target; do
    to_folder="${target%%/*}"
    [[ "$target" == */* ]] || continue
    [[ -d "$src/$to_folder" ]] || continue   # not one of our folders
    checked=$((checked + 1))
    same_layer "$folder" "$to_folder" && continue
    to=$(rank_of "$to_folder")
    if [[ -z "$to" || "$to" -ge "$from" ]]; then
      echo "check-layers: $rel:$line includes \"$target\": $to_folder/ is not below $folder/" >&2
      status=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$file" \
             | sed -E 's/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1:\2/')
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if ((status == 0)); then
  echo "check-layers: every include between the folders of src/ points downward ($checked includes checked)" >&2
fi
exit "$status"
