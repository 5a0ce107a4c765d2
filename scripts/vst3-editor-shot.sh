#!/usr/bin/env bash
# Opens the VST 3 editor of a Windows build's bundle in Wine under a virtual display (Xvfb),
# writes a screenshot, drags the low band's threshold slider and the F2 crossover handle with
# xdotool, writes a second screenshot, and checks that the host was told about both edits (the
# test host prints every beginEdit / performEdit / endEdit it receives). Then a knob and the F1
# handle are dragged while the test host moves its window by 100 pixels along the control's
# axis, the pointer standing still on the screen and then moving across that axis only: no
# edit may follow the move. (wintest-vst3 itself checks that keys typed into the focused
# editor reach its window.)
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
rm -f "$out"/*.png "$out"/wintest.log "$out"/move

vorlane_virtual_display "$out"

"$ROOT/scripts/wine-run" "$wintest" "$bundle" --editor --hold 22 --move-on "$out/move" > "$out/wintest.log" 2>&1 &
host=$!
for _ in $(seq 600); do grep -q "editor open" "$out/wintest.log" 2> /dev/null && break; sleep 0.1; done
grep -q "editor open" "$out/wintest.log" || { cat "$out/wintest.log"; echo "editor did not open"; exit 1; }
sleep 4   # the first frame comes 2 to 3.5 s after the window
import -window root "$out/editor.png"

wid=$(xdotool search --name "Vorlane VST3 wintest" | head -1)
press_and_move() {  # X Y DX DY STEPS: press at (X, Y), move to (X + DX, Y + DY) in STEPS steps
  local x=$1 y=$2 dx=$3 dy=$4 steps=$5
  xdotool mousemove --window "$wid" "$x" "$y"; sleep 0.1
  xdotool mousedown 1; sleep 0.1
  for i in $(seq "$steps"); do
    xdotool mousemove --window "$wid" $((x + dx * i / steps)) $((y + dy * i / steps)); sleep 0.05
  done
}
drag() {  # drag X Y DX DY in 12 steps
  press_and_move "$1" "$2" "$3" "$4" 12
  xdotool mouseup 1; sleep 0.3
}
drag 46 235 0 60     # threshold slider of the low band (at -3 dB): down
drag 400 137 40 0    # the F2 crossover handle (901 Hz): to the right
sleep 1
import -window root "$out/editor-after-drags.png"

moves=0
moved_drag() {  # X Y DX DY WINDOW_DX WINDOW_DY ACROSS_X ACROSS_Y: drag, the host moves its window, move across
  press_and_move "$1" "$2" "$3" "$4" 4
  sleep 0.2
  moves=$((moves + 1))
  echo "$5 $6" > "$out/move.new" && mv "$out/move.new" "$out/move"
  for _ in $(seq 100); do [ "$(grep -c "host window moved" "$out/wintest.log")" -ge $moves ] && break; sleep 0.05; done
  sleep 0.5   # the pointer stands still while the window has moved under it
  xdotool mousemove_relative -- "$7" "$8"; sleep 0.1
  xdotool mousemove_relative -- "$7" "$8"; sleep 0.1
  xdotool mouseup 1; sleep 0.3
}
moved_drag 110 278 0 -20 0 100 6 0   # the low band's attack knob: up, then the window moves down
moved_drag 207 137 12 0 100 0 0 6    # the F1 crossover handle (190 Hz): right, then the window moves right
wait "$host" && rc=0 || rc=$?
tr -d '\r' < "$out/wintest.log" > "$out/wintest.txt"
grep -E "FAIL|edits reported|all checks|failed" "$out/wintest.txt" || true
[ $rc -eq 0 ] || { echo "wintest failed ($rc)"; exit 1; }
grep -q "^performEdit 0 " "$out/wintest.txt" || { echo "no threshold edit reached the host"; exit 1; }
grep -q "^performEdit 25 " "$out/wintest.txt" || { echo "no crossover edit reached the host"; exit 1; }
grep -q "^beginEdit 0" "$out/wintest.txt" && grep -q "^endEdit 0" "$out/wintest.txt" || { echo "threshold gesture not bracketed"; exit 1; }
still_after_move() {  # PARAM K: edits of PARAM in its drag before the K-th window move, none after
  awk -v p="$1" -v k="$2" '
    /^host window moved/ { if (++m == k) moved = 1; next }
    !moved && $0 == "beginEdit " p { before = 0 }
    !moved && $1 == "performEdit" && $2 == p { before++ }
    moved && !done && $1 == "performEdit" && $2 == p { after++ }
    moved && $0 == "endEdit " p { done = 1 }
    END {
      printf "parameter %s: %d edits before the window moved, %d after\n", p, before, after
      exit !(before > 0 && after == 0 && done)
    }' "$out/wintest.txt"
}
still_after_move 1 1 || { echo "moving the window during a knob drag changed the value"; exit 1; }
still_after_move 24 2 || { echo "moving the window during a crossover drag changed the value"; exit 1; }
# The pictures show an editor (not a blank screen) and the drags changed what it shows.
spread=$(identify -format '%[fx:standard_deviation]' "$out/editor.png")
awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' || { echo "the screenshot is blank"; exit 1; }
changed=$(compare -metric AE "$out/editor.png" "$out/editor-after-drags.png" null: 2>&1 || true)
[ "${changed%% *}" -gt 100 ] 2> /dev/null || { echo "the drags changed no pixels ($changed)"; exit 1; }
echo "editor screenshots: $out/editor.png $out/editor-after-drags.png ($changed pixels changed by the drags)"
