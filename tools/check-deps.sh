#!/usr/bin/env bash
# Checks that tools/packages.txt names every package the build needs, even on a machine that has more
# installed: configures the project in a throwaway folder, collects what the build really uses (the
# CMake packages found, the include folders and libraries of its compile and link lines, the tools),
# asks dpkg which package owns each, and fails unless that package is in the list or something the list
# depends on (Depends and Pre-Depends only, since the list is installed without recommends).
set -euo pipefail
# No "head" in pipelines: under pipefail its early exit would fail the writer with SIGPIPE.
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if ! cmake -S "$root" -B "$work/build" -G Ninja -DVORTISAN_TESTS=ON -DVORTISAN_BENCH=ON >"$work/log" 2>&1; then
  echo "check-deps: configuring failed; a package the build needs is missing from tools/packages.txt:" >&2
  grep -E "Could NOT find|could not be found|not found|Error" "$work/log" >&2 || cat "$work/log" >&2
  exit 1
fi
cache="$work/build/CMakeCache.txt"
{
  # CMake packages the configuration found (those not found are set to ...-NOTFOUND, not a path).
  grep -E '^[A-Za-z0-9_]+_DIR:PATH=/' "$cache" | sed 's/^[^=]*=//'
  grep -E '^(CMAKE_CXX_COMPILER|CMAKE_MAKE_PROGRAM):[A-Z]+=/' "$cache" | sed 's/^[^=]*=//'
  echo "$(command -v cmake)"
  # Include folders and libraries on the real compile and link lines.
  grep -ohE '(-isystem |-I)/[^ "]+' "$work/build/compile_commands.json" | sed 's/^-isystem //; s/^-I//'
  find "$work/build" -name build.ninja -exec grep -ohE '/[^ $]+\.(so|a)(\.[0-9.]+)?' {} + 
} | grep -v -e "^$root" -e "^$work" | sort -u >"$work/found"

# The list's closure over Depends and Pre-Depends among installed packages, in one pass over dpkg's table.
dpkg-query -W -f='${Package}\t${Status}\t${Provides}\t${Depends}, ${Pre-Depends}\n' >"$work/table"
grep -v '^\s*\(#\|$\)' "$root/tools/packages.txt" >"$work/list"
awk -F'\t' '
  NR==FNR { roots[++n]=$1; next }
  $2 ~ /install ok installed/ {
    installed[$1]=1; deps[$1]=$4
    np=split($3, pv, ","); for (i=1;i<=np;i++) { v=pv[i]; gsub(/\(.*|[ ]/,"",v); sub(/:.*/,"",v); if (v!="") provider[v]=$1 }
  }
  END {
    for (i=1;i<=n;i++) queue[++q]=roots[i]
    for (h=1; h<=q; h++) {
      p=queue[h]; if (p in seen) continue; seen[p]=1
      if (!(p in installed)) { if (p in provider) queue[++q]=provider[p]; continue }
      print p
      nd=split(deps[p], d, ",")
      for (j=1;j<=nd;j++) {
        na=split(d[j], alt, "|")
        for (k=1;k<=na;k++) {
          a=alt[k]; gsub(/\([^)]*\)|[ ]/,"",a); sub(/:.*/,"",a)
          if (a=="") continue
          if (a in installed) { queue[++q]=a; break }
          if (a in provider) { queue[++q]=provider[a]; break }
        }
      }
    }
  }' "$work/list" "$work/table" | sort -u >"$work/closure"

status=0
while IFS= read -r f; do
  # Folders are shared between packages: a folder stands for the files directly in it.
  if [ -d "$f" ]; then
    f=$(find "$f" -maxdepth 1 -type f | sort | sed -n 1p)
    [ -n "$f" ] || continue
  fi
  # A file may belong to several packages ("a, b: /path"); any of them in the closure will do.
  owners=$( (dpkg-query -S "$f" 2>/dev/null || dpkg-query -S "$(readlink -f "$f")" 2>/dev/null || true) \
            | sed -n 1p | sed 's/: .*//' | tr -d ' ' | tr ',' '\n' | sed 's/:.*//')
  [ -n "$owners" ] || continue   # not from a package (built here or installed by hand)
  if ! grep -qxF -f <(echo "$owners") "$work/closure"; then
    echo "check-deps: the build uses $f from package '$(echo $owners)', which tools/packages.txt does not bring" >&2
    status=1
  fi
done <"$work/found"
if ((status == 0)); then
  echo "check-deps: tools/packages.txt brings every package the build uses ($(wc -l <"$work/found") paths checked)" >&2
fi
exit "$status"
