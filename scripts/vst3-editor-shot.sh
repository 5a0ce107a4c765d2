#!/usr/bin/env bash
# Opens the VST 3 editor of the x64 bundle in Wine under a virtual display (Xvfb), writes a
# screenshot, drags the low band's threshold slider and the F2 crossover handle with xdotool,
# writes a second screenshot, and checks that the host was told about both edits (the test
# host prints every beginEdit / performEdit / endEdit it receives).
#
#   scripts/vst3-editor-shot.sh [BUILD_DIR (default build/win64)] [OUT_DIR (default build/vst3-editor)]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
build=${1:-$ROOT/build/win64}
out=${2:-$ROOT/build/vst3-editor}
bundle="$build/vst3/Vorlane.vst3"
wintest="$build/tools/wintest/vst3/wintest-vst3.exe"
[ -f "$wintest" ] && [ -d "$bundle" ] || { echo "build $build first (targets vorlane_vst3 wintest-vst3)"; exit 1; }
mkdir -p "$out"
rm -f "$out"/*.png "$out"/wintest.log

# A prefix of its own: this run shuts its Wine down before the display goes away.
export VORLANE_WINEPREFIX="$ROOT/build/vst3-gui-wineprefix"
export WINEPREFIX="$VORLANE_WINEPREFIX"

exec 3> "$out/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$out/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$out/display")"
cleanup() {
  /usr/lib/wine/wineserver -k > /dev/null 2>&1 || true
  kill "$xvfb" 2> /dev/null || true
}
trap cleanup EXIT

"$ROOT/scripts/wine-run" "$wintest" "$bundle" --editor --hold 14 > "$out/wintest.log" 2>&1 &
host=$!
for _ in $(seq 600); do grep -q "editor open" "$out/wintest.log" 2> /dev/null && break; sleep 0.1; done
grep -q "editor open" "$out/wintest.log" || { cat "$out/wintest.log"; echo "editor did not open"; exit 1; }
sleep 4   # the first frame comes 2 to 3.5 s after the window
import -window root "$out/editor.png"

wid=$(xdotool search --name "Vorlane VST3 wintest" | head -1)
drag() {  # drag X Y DX DY in 12 steps
  local x=$1 y=$2 dx=$3 dy=$4
  xdotool mousemove --window "$wid" "$x" "$y"; sleep 0.1
  xdotool mousedown 1; sleep 0.1
  for i in $(seq 12); do
    xdotool mousemove --window "$wid" $((x + dx * i / 12)) $((y + dy * i / 12)); sleep 0.05
  done
  xdotool mouseup 1; sleep 0.3
}
drag 46 235 0 60     # threshold slider of the low band (at -3 dB): down
drag 400 137 40 0    # the F2 crossover handle (901 Hz): to the right
sleep 1
import -window root "$out/editor-after-drags.png"
wait "$host" && rc=0 || rc=$?
tr -d '\r' < "$out/wintest.log" > "$out/wintest.txt"
grep -E "FAIL|edits reported|all checks|failed" "$out/wintest.txt" || true
[ $rc -eq 0 ] || { echo "wintest failed ($rc)"; exit 1; }
grep -q "^performEdit 0 " "$out/wintest.txt" || { echo "no threshold edit reached the host"; exit 1; }
grep -q "^performEdit 25 " "$out/wintest.txt" || { echo "no crossover edit reached the host"; exit 1; }
grep -q "^beginEdit 0" "$out/wintest.txt" && grep -q "^endEdit 0" "$out/wintest.txt" || { echo "threshold gesture not bracketed"; exit 1; }
# The pictures show an editor (not a blank screen) and the drags changed what it shows.
spread=$(identify -format '%[fx:standard_deviation]' "$out/editor.png")
awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' || { echo "the screenshot is blank"; exit 1; }
changed=$(compare -metric AE "$out/editor.png" "$out/editor-after-drags.png" null: 2>&1 || true)
[ "${changed%% *}" -gt 100 ] 2> /dev/null || { echo "the drags changed no pixels ($changed)"; exit 1; }
echo "editor screenshots: $out/editor.png $out/editor-after-drags.png ($changed pixels changed by the drags)"
