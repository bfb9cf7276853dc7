#!/usr/bin/env bash
# Fails on the markers that unfinished work leaves in src/: "not built", "not part of this build" and
# "not yet", in any case and also run together (NotBuilt, NOT_YET), in code, comments and help pages
# alike. The program's own messages that say "not yet" to the user are allowed by their exact text
# (AllowedTexts below); any other use of the words on the same line still fails. Names each hit with
# its file and line.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# --self-test: the check passes on a copy of src/ and fails once a marker is planted in it.
if [[ "${1:-}" == "--self-test" ]]; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  cp -r "$root/src" "$work/src"
  "$0" "$work/src" 2>/dev/null || { echo "check-markers self-test: the clean tree fails" >&2; exit 1; }
  # An allowed message beside a marker does not hide the marker.
  echo '// "Specified output file does not yet exist." is shown; the rest is not yet done' \
    >>"$work/src/mapobjects/TMapObject.cpp"
  if "$0" "$work/src" 2>"$work/log"; then
    echo "check-markers self-test: a planted marker passed" >&2
    exit 1
  fi
  grep -q 'mapobjects/TMapObject.cpp:[0-9]*:' "$work/log" ||
    { echo "check-markers self-test: the planted marker was not named" >&2; cat "$work/log" >&2; exit 1; }
  echo "check-markers self-test: a planted marker fails the check" >&2
  exit 0
fi
src="${1:-$root/src}"

pattern='not[[:space:]_]*(built|yet)|not[[:space:]]+part[[:space:]]+of[[:space:]]+this[[:space:]]+build'
# Messages of the program that tell the user of something that has not happened yet; the words are the
# program's own and stay as they are.
AllowedTexts=(
  "This feature has not yet been implemented."
  "[Not yet saved]"
  "Specified output file does not yet exist."
  "Sonic anemometer is not yet assigned"
  "A concentration sensor is not yet assigned"
  "A sonic anemometer has not yet been specified."
)

status=0
hits=0
while IFS= read -r hit; do
  location="${hit%%:*}"
  rest="${hit#*:}"
  location="$location:${rest%%:*}"
  text="${rest#*:}"
  for allowed in "${AllowedTexts[@]}"; do
    text="${text//"$allowed"/}"
  done
  if grep -qiE "$pattern" <<<"$text"; then
    printf 'check-markers: %s: %s\n' "${location#"$src"/}" "${hit#*:*:}" >&2
    status=1
    hits=$((hits + 1))
  fi
done < <(grep -rniIE "$pattern" "$src" | sort -t: -k1,1 -k2,2n || true)

if [[ $status -ne 0 ]]; then
  echo "check-markers: $hits leftover markers in src/; finish or remove what they mark (tools/check-markers.sh)" >&2
else
  echo "check-markers: no leftover markers in src/" >&2
fi
exit $status
