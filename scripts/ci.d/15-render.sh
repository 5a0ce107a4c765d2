# The offline render host: its test suites (the session, and the tool run on files: what exists
# and what each file holds after runs that succeed, fail or are ended by a signal), the demo
# through every preset, a file in, odd block sizes giving the same output, a state round trip,
# and errors that leave no output file.
source "$(dirname "$0")/../lib.sh"
vorlane_build native vorlane-render render_tests render_files_tests
vorlane_ctest native -L render
render="$ROOT/build/native/tools/render/vorlane-render"
work="$ROOT/build/native/render-smoke"
rm -rf "$work"; mkdir -p "$work"
for p in 0 "Soft Master" 2 "Low-End Control"; do
  "$render" -o "$work/preset-${p// /-}.wav" --preset "$p" >/dev/null
done
"$render" -o "$work/in.wav" --set "Ratio L=1" >/dev/null
"$render" "$work/in.wav" -o "$work/first.wav" --preset 2 --set "Solo Low=yes" --state-out "$work/state.bin" >/dev/null
[ "$(stat -c %s "$work/state.bin")" = 140 ]
"$render" "$work/in.wav" -o "$work/b512.wav" --state-in "$work/state.bin" --state-out "$work/state2.bin" >/dev/null
"$render" "$work/in.wav" -o "$work/b333.wav" --state-in "$work/state.bin" --block 333 >/dev/null
cmp "$work/b512.wav" "$work/b333.wav"
cmp "$work/state.bin" "$work/state2.bin"
for bad in "--preset Nope" "--set Nope=1" "--set Threshold_L" "--state-in $work/in.wav"; do
  if "$render" -o "$work/bad.wav" $bad 2>/dev/null; then echo "accepted: $bad"; exit 1; fi
  [ ! -e "$work/bad.wav" ] || { echo "partial output after: $bad"; exit 1; }
done
echo "render smoke passed"
