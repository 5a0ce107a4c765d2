#!/usr/bin/env bash
# The main job: installs what is missing, builds the native tools and both Windows builds, and
# renders the built-in demo signal through every factory preset into out/demo.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
"$here/bootstrap.sh" build
for preset in native win64 win32; do
  echo "== building $preset"
  vorlane_build "$preset"
done
echo "Builds are in $ROOT/build/native, $ROOT/build/win64 and $ROOT/build/win32."
echo "== the plug-ins in $ROOT/dist (README: Installing and using the plug-ins)"
"$here/dist.sh"

echo "== rendering the demo signal through every factory preset"
demo="$ROOT/out/demo"
mkdir -p "$demo"
presets=(default soft-master 4-band-limit low-end-control)
for number in 0 1 2 3; do
  "$ROOT/build/native/tools/render/vorlane-render" -o "$demo/demo-$number-${presets[$number]}.wav" --preset "$number" \
    --editor-png "$demo/demo-$number-${presets[$number]}.png"
done
echo "Demo renders (32-bit float WAV, 48 kHz stereo) and the editor after each (PNG) are in $demo"
