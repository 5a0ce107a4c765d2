#!/usr/bin/env bash
# The test command: installs what is missing, builds every preset and runs every test stage
# (scripts/ci.d/*.sh, in order), printing how long each stage took. Pass stage names
# (e.g. "10-native") to run only those.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"

stage_time() { printf '%s\n' "== $1: $2 s"; }
t0=$(date +%s)
"$here/bootstrap.sh"
stage_time bootstrap $(( $(date +%s) - t0 ))

stages=()
if [ $# -gt 0 ]; then
  for s in "$@"; do stages+=("$here/ci.d/$s.sh"); done
else
  for s in "$here"/ci.d/*.sh; do stages+=("$s"); done
fi

summary=()
for s in "${stages[@]}"; do
  name=$(basename "$s" .sh)
  echo "== stage $name"
  t=$(date +%s)
  if ! bash -euo pipefail "$s"; then
    stage_time "$name (FAILED)" $(( $(date +%s) - t ))
    echo "stage $name failed"
    exit 1
  fi
  d=$(( $(date +%s) - t ))
  stage_time "$name" "$d"
  summary+=("$name ${d}s")
done
echo "== all stages passed in $(( $(date +%s) - t0 )) s: ${summary[*]}"
