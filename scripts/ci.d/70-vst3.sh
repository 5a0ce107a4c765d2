# The VST 3 builds.
#  Windows, under Wine: x64 always, and x86 under 32-bit Wine where this machine runs 32-bit
#        programs: exports and imports; loaded and unloaded 300 times without the memory in
#        use growing; wintest-vst3 (factory, parameters, layouts, processing in odd blocks with
#        parameter changes compared with the native reference and, with settings made up
#        front, with the render tool; bypass, programs, state, many instances), then the editor
#        under a virtual display: screenshots taken, a slider and a crossover dragged, a knob
#        and a crossover dragged while the host moves its window, keys typed into the editor
#        reaching the host (one retry: timing); the Win32 editor window's own tests under a
#        virtual display. The x86 bundle's output must have the x64 bundle's bits.
#  x86 everywhere: exports (undecorated) and imports; the 32-bit calling convention under qemu.
#  Linux test bundle: loaded and unloaded 300 times without the memory in use growing;
#        Ardour's VST 3 scanner must describe it as it is, and a headless Ardour session (Lua)
#        must process like the render tool and save and restore its state.
source "$(dirname "$0")/../lib.sh"
fail() { echo "vst3: $*" >&2; exit 1; }

# under_wine PRESET ARCH: the bundle of a Windows build, run under Wine.
under_wine() {
  local build="$ROOT/build/$1" arch=$2
  local bundle="$build/vst3/Vorlane.vst3"
  local dll="$bundle/Contents/$arch/Vorlane.vst3" out="$build/vst3-wintest"
  vorlane_wine "$build/tests/module/module-unload-test.exe" vst3 "Z:$dll" ||
    fail "the $arch module leaves memory behind when unloaded"
  rm -rf "$out"; mkdir -p "$out"
  vorlane_wine "$build/tools/wintest/vst3/wintest-vst3.exe" "$bundle" --reference "$reference" \
    --for-render "$out" | tee "$out/wintest.log"
  grep -q '^all checks passed' "$out/wintest.log" || fail "wintest-vst3 failed ($arch)"
  # The same input and settings through the native render tool (the C libraries' exp, pow, log
  # and tan may round differently in msvcrt and glibc).
  "$ROOT/build/native/tools/render/vorlane-render" "$out/input.wav" -o "$out/render.wav" --block 333 \
    --set "Threshold L=-18" --set "Ratio L=10" --set "Threshold HM=-27" --set "Output Gain=3" --set "Auto Gain=yes" > /dev/null
  python3 "$ROOT/scripts/ardour/wavtool.py" compare "$out/output.wav" "$out/render.wav" 1e-4 ||
    fail "the $arch module's output differs from the render tool's"
  "$ROOT/scripts/vst3-editor-shot.sh" "$build" "$out/editor" ||
    "$ROOT/scripts/vst3-editor-shot.sh" "$build" "$out/editor" || fail "$arch editor under Xvfb"
  "$ROOT/scripts/win32-window-test.sh" "$build" || fail "$arch Win32 editor window under Xvfb"
}

vorlane_build native vst3-reference vorlane_vst3 vorlane-render module-unload-test
reference="$ROOT/build/native/vst3-reference.f32"
"$ROOT/build/native/tools/wintest/vst3/vst3-reference" "$reference"
"$ROOT/scripts/wine-run" cmd /c exit 0 >/dev/null 2>&1 || true   # make the prefix once

# --- Windows x86-64 ---------------------------------------------------------------------------
vorlane_build win64 vorlane_vst3 wintest-vst3 module-unload-test win32_window_test
"$ROOT/scripts/vst3-check-dll.sh" "$ROOT/build/win64/vst3/Vorlane.vst3/Contents/x86_64-win/Vorlane.vst3"
under_wine win64 x86_64-win

# --- Windows x86 ------------------------------------------------------------------------------
vorlane_build win32 vorlane_vst3
"$ROOT/scripts/vst3-check-dll.sh" "$ROOT/build/win32/vst3/Vorlane.vst3/Contents/x86-win/Vorlane.vst3"
vorlane_build linux32 vst3_cc32_host
qemu-i386-static "$ROOT/build/linux32/tests/vst3/vst3_cc32_host" || fail "32-bit calling convention"
if vorlane_x86_under_wine "vst3"; then
  vorlane_build win32 vorlane_vst3 wintest-vst3 module-unload-test win32_window_test
  under_wine win32 x86-win
  # The x86 build computes what the x64 build does, bit for bit.
  python3 "$ROOT/scripts/ardour/wavtool.py" compare "$ROOT/build/win32/vst3-wintest/output.wav" \
    "$ROOT/build/win64/vst3-wintest/output.wav" 0 || fail "the x86 module's output differs from the x64 module's"
fi

# --- Linux test bundle in Ardour --------------------------------------------------------------
"$ROOT/build/native/tests/module/module-unload-test" vst3 "$ROOT/build/native/vst3/Vorlane.vst3/Contents/x86_64-linux/Vorlane.so" ||
  fail "the Linux bundle leaves memory behind when unloaded"
"$ROOT/scripts/vst3-ardour-scan.sh" "$ROOT/build/native/vst3/Vorlane.vst3" "$ROOT/build/native/vst3-ardour-scan"
"$ROOT/scripts/vst3-ardour-roundtrip.sh" "$ROOT/build/native" "$ROOT/build/native/vst3-ardour"
