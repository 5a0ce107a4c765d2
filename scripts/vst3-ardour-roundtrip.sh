#!/usr/bin/env bash
# The Linux VST 3 test bundle in a headless Ardour session (Lua, dummy audio back end):
# records the back end's sine sweep on a stereo track, inserts the plug-in, sets four
# parameters through Ardour's parameter interface, exports, and compares the export with the
# native render tool's output for the recorded input and the same settings; then reloads the
# saved session and checks the parameter values and that the saved state holds our component
# state. Ardour 7.3's export corrupts its own heap in about one run in two when a plug-in sits
# on the exported track (Ardour's own a-comp LV2 as much as this one): the run then aborts in
# free(), during the export or as the session closes. Each run is retried up to twelve times.
#   scripts/vst3-ardour-roundtrip.sh [NATIVE_BUILD_DIR (default build/native)] [WORK_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
build=${1:-$ROOT/build/native}
work=${2:-$build/vst3-ardour}
bundle="$build/vst3/Vorlane.vst3"
render="$build/tools/render/vorlane-render"
[ -d "$bundle" ] && [ -x "$render" ] || { echo "build vorlane_vst3 and vorlane-render in $build first"; exit 1; }
fail() { echo "vst3-ardour: $*" >&2; exit 1; }

rm -rf "$work"; mkdir -p "$work/config/ardour7/export" "$work/cache" "$work/empty"
work=$(cd "$work" && pwd)
bundle=$(cd "$bundle" && pwd)
cp "$here/ardour/float.preset" "$work/config/ardour7/export/"
export XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config" VST3_PATH="$(dirname "$bundle")" \
       LV2_PATH="$work/empty" VORLANE_WORK="$work"
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f "$bundle" > "$work/scan.log" 2>&1 || true

lua() {  # lua STEP: one Ardour run, retried until it prints its end marker
  local step=$1 attempt
  for attempt in $(seq 12); do
    [ "$step" = make ] && rm -rf "$work/session" "$work/export"
    if VORLANE_STEP=$step timeout 180 ardour7-lua "$here/ardour/vst3-session.lua" > "$work/$step.log" 2>&1 &&
       grep -q '^VORLANE-LUA-OK' "$work/$step.log"; then
      return 0
    fi
    echo "ardour run '$step' attempt $attempt did not finish; retrying"
  done
  tail -20 "$work/$step.log"
  fail "ardour run '$step' failed twelve times"
}

lua make
grep '^value\|^length' "$work/make.log"
audio="$work/session/interchange/session/audiofiles"
python3 "$here/ardour/wavtool.py" join "$audio/Take1_In-1%L.wav" "$audio/Take1_In-1%R.wav" "$work/input.wav"
"$render" "$work/input.wav" -o "$work/render.wav" \
  --set "Threshold L=-18" --set "Ratio L=10" --set "Threshold HM=-27" --set "Output Gain=3" > "$work/render.log"
python3 "$here/ardour/wavtool.py" compare "$work/export/ardour.wav" "$work/render.wav" 1e-5 ||
  fail "Ardour's export differs from the render tool's output"

# The saved session holds our component state: 00, bypass 00, then the state chunk.
chunk=$(sed -n '/<vst3 /,/<\/vst3>/s/.*<chunk>\([^<]*\)<\/chunk>.*/\1/p' "$work/session/vorlane.ardour" | head -1)
[ -n "$chunk" ] || fail "no plug-in state in the saved session"
echo "$chunk" | base64 -d > "$work/ardour-state.bin"
python3 - "$work/ardour-state.bin" <<'PY' || fail "the saved state does not hold the component state"
import sys
data = open(sys.argv[1], 'rb').read()
# Ardour's container holds the component state somewhere inside; find its start: 00 00 and the
# chunk's 140 bytes, whose first four bytes are the chunk's magic number.
for at in range(len(data) - 142 + 1):
    if data[at] == 0 and data[at + 1] == 0 and data[at + 2:at + 6] == bytes.fromhex('0b20ba92'):
        print(f'component state found at byte {at} of Ardour\'s {len(data)}-byte state')
        sys.exit(0)
sys.exit(1)
PY

lua reload
grep '^value' "$work/reload.log"
diff <(grep '^value' "$work/make.log") <(grep '^value' "$work/reload.log") > /dev/null ||
  fail "parameter values changed across save and reload"
echo "Ardour round trip: export equals the render tool's output; state saved and restored"
