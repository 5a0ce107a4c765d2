#!/usr/bin/env bash
# Puts the four plug-ins, from the win64 and win32 builds, where the README tells users to take
# them from:
#   dist/vorlane-vst3-x64/Vorlane.vst3   dist/vorlane-vst3-x86/Vorlane.vst3   (bundle folders)
#   dist/vorlane-vst2-x64.dll            dist/vorlane-vst2-x86.dll
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
"$here/vst3-dist.sh"
mkdir -p "$ROOT/dist"
cp "$ROOT/build/win64/deliverables/vorlane-vst2-x64.dll" "$ROOT/build/win32/deliverables/vorlane-vst2-x86.dll" "$ROOT/dist/"
echo "$ROOT/dist/vorlane-vst2-x64.dll"
echo "$ROOT/dist/vorlane-vst2-x86.dll"
