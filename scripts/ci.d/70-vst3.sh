# The VST 3 builds.
#  x64:  exports and imports; wintest-vst3 under Wine (factory, parameters, layouts, processing
#        in odd blocks with parameter changes compared with the native reference, bypass,
#        programs, state, many instances), then again under a virtual display with the editor
#        opened, screenshots taken and a slider and a crossover dragged (one retry: timing).
#  x86:  exports (undecorated) and imports; the 32-bit calling convention under qemu.
#  Linux test bundle: Ardour's VST 3 scanner must describe it as it is, and a headless Ardour
#        session (Lua) must process like the render tool and save and restore its state.
source "$(dirname "$0")/../lib.sh"
fail() { echo "vst3: $*" >&2; exit 1; }

# --- Windows x86-64 ---------------------------------------------------------------------------
vorlane_build win64 vorlane_vst3 wintest-vst3
vorlane_build native vst3-reference vorlane_vst3
"$ROOT/scripts/vst3-check-dll.sh" "$ROOT/build/win64/vst3/Vorlane.vst3/Contents/x86_64-win/Vorlane.vst3"
out="$ROOT/build/win64/vst3-wintest"
rm -rf "$out"; mkdir -p "$out"
"$ROOT/build/native/tools/wintest/vst3/vst3-reference" "$out/reference.f32"
"$ROOT/scripts/wine-run" "$ROOT/build/win64/tools/wintest/vst3/wintest-vst3.exe" \
  "$ROOT/build/win64/vst3/Vorlane.vst3" --reference "$out/reference.f32" 2>&1 |
  tr -d '\r' | grep -v 'syswow64\\rundll32' | tee "$out/wintest.log"
grep -q '^all checks passed' "$out/wintest.log" || fail "wintest-vst3 failed"
"$ROOT/scripts/vst3-editor-shot.sh" "$ROOT/build/win64" "$out/editor" ||
  "$ROOT/scripts/vst3-editor-shot.sh" "$ROOT/build/win64" "$out/editor" || fail "editor under Xvfb"

# --- Windows x86 ------------------------------------------------------------------------------
vorlane_build win32 vorlane_vst3
"$ROOT/scripts/vst3-check-dll.sh" "$ROOT/build/win32/vst3/Vorlane.vst3/Contents/x86-win/Vorlane.vst3"
vorlane_build linux32 vst3_cc32_host
qemu-i386-static "$ROOT/build/linux32/tests/vst3/vst3_cc32_host" || fail "32-bit calling convention"

# --- Linux test bundle in Ardour --------------------------------------------------------------
"$ROOT/scripts/vst3-ardour-scan.sh" "$ROOT/build/native/vst3/Vorlane.vst3" "$ROOT/build/native/vst3-ardour-scan"
vorlane_build native vorlane-render
"$ROOT/scripts/vst3-ardour-roundtrip.sh" "$ROOT/build/native" "$ROOT/build/native/vst3-ardour"
