#!/usr/bin/env bash
# The framework is a layer below the plug-in: nothing under framework/, client/ or dsp/ includes
# the plug-in (plugin/), its editor (gui/) or its widget library (brdgui/), and their build files
# name none of those folders or their libraries. Prints every offending line and exits 1 when
# there is one. Usage: check-layers.sh [ROOT] (default: this repository).
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

lower=()
for dir in framework client dsp; do
  [ -d "$dir" ] && lower+=("$dir")
done
if [ ${#lower[@]} -eq 0 ]; then
  echo "no framework/, client/ or dsp/ under $root" >&2
  exit 2
fi

upper='(plugin|gui|brdgui)/'
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([.][.]/)*'$upper
build='(\$\{(PROJECT|CMAKE)_SOURCE_DIR\}/|[.][.]/)'$upper'|\bvorlane_(plugin|gui|brdgui)\b'

# grep answers 1 when nothing matches, 2 on an error: only an error stops the check here.
includes=$(grep -rnE "$include" "${lower[@]}" || [ $? -eq 1 ])
builds=$(grep -rnE --include=CMakeLists.txt --include='*.cmake' "$build" "${lower[@]}" || [ $? -eq 1 ])
if [ -n "$includes$builds" ]; then
  echo "framework/, client/ and dsp/ must not use plugin/, gui/ or brdgui/:" >&2
  for lines in "$includes" "$builds"; do
    [ -z "$lines" ] || printf '%s\n' "$lines" >&2
  done
  exit 1
fi
