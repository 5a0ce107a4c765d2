#!/usr/bin/env bash
# The main job: installs what is missing, builds the native tools and both Windows builds.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
"$here/bootstrap.sh" build
for preset in native win64 win32; do
  echo "== building $preset"
  vorlane_build "$preset"
done
echo "Builds are in $ROOT/build/native, $ROOT/build/win64 and $ROOT/build/win32."
