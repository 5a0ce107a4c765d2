#!/usr/bin/env bash
# Copies the built VST 3 modules into their bundle folders under dist/:
#   dist/vorlane-vst3-x64/Vorlane.vst3/Contents/x86_64-win/Vorlane.vst3
#   dist/vorlane-vst3-x86/Vorlane.vst3/Contents/x86-win/Vorlane.vst3
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
pack() {  # pack PRESET DELIVERABLE ARCH
  local src="$ROOT/build/$1/vst3/Vorlane.vst3/Contents/$3/Vorlane.vst3"
  local dst="$ROOT/dist/$2/Vorlane.vst3/Contents/$3"
  [ -f "$src" ] || { echo "vst3-dist: $src is not built"; exit 1; }
  rm -rf "$ROOT/dist/$2"
  mkdir -p "$dst"
  cp "$src" "$dst/Vorlane.vst3"
  echo "$dst/Vorlane.vst3"
}
pack win64 vorlane-vst3-x64 x86_64-win
pack win32 vorlane-vst3-x86 x86-win
