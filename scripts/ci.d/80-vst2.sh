# The VST 2.4 builds.
#  Windows, under Wine: x64 always, and x86 under 32-bit Wine where this machine runs 32-bit
#        programs: loaded and unloaded 300 times without the memory in use growing, then
#        wintest-vst2 with a virtual display (identity, parameters and texts, programs,
#        processing, editor, many instances), and its output compared with the native render
#        tool's on the same input, for each factory program. The x86 DLL's output must have the
#        x64 DLL's bits.
#  Static, both: exports and imports, and no initialiser of our own code runs when the DLL is
#        loaded; x86: exports VSTPluginMain and main, undecorated, caller-pops returns of the
#        entry points, and the 32-bit calling-convention check under qemu-i386-static.
#  Linux test module: qtractor's, MusE's and Ardour's plug-in scanners must see it as it is,
#        and an Ardour headless session keeps its parameter values across save and reopen.
source "$(dirname "$0")/../lib.sh"

fail() { echo "vst2: $*" >&2; exit 1; }

# exports DLL: the export names, one a line, sorted.
exports() {
  x86_64-w64-mingw32-objdump -p "$1" |
    sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort
}

# check_imports DLL: every imported DLL is a Windows system DLL.
check_imports() {
  local dll=$1 name bad=0
  while read -r name; do
    case "${name,,}" in
      kernel32.dll|user32.dll|gdi32.dll|shell32.dll|advapi32.dll|ole32.dll|oleaut32.dll|msvcrt.dll|\
      comctl32.dll|comdlg32.dll|winmm.dll|uxtheme.dll|dwmapi.dll|shlwapi.dll|api-ms-win-*) ;;
      *) echo "vst2: $dll imports $name" >&2; bad=1 ;;
    esac
  done < <(x86_64-w64-mingw32-objdump -p "$dll" | sed -n 's/^\s*DLL Name: //p')
  [ $bad -eq 0 ] || fail "$dll imports a DLL that is not part of Windows"
  echo "imports of $(basename "$dll"): $(x86_64-w64-mingw32-objdump -p "$dll" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')"
}

# check_cdecl DLL SYMBOL...: the functions return with a plain ret (the caller pops the
# arguments), as the 32-bit interface requires; a stdcall function would end in "ret $n".
check_cdecl() {
  local dll=$1; shift
  local sym found
  for sym in "$@"; do
    found=$(i686-w64-mingw32-objdump -d --no-show-raw-insn "$dll" |
      awk -v s="$sym" '/^[0-9a-f]+ <.*>:$/ { inside = index($0, s) > 0 && index($0, ".cold") == 0; if (inside) n++ }
                       inside && /\tret/ { if ($0 ~ /ret +\$/) bad++; else good++ }
                       END { printf "%d %d %d", n, good, bad }')
    read -r n good bad <<<"$found"
    [ "$n" -ge 1 ] || fail "no function $sym in $dll"
    [ "$good" -ge 1 ] && [ "$bad" -eq 0 ] || fail "$sym in $dll does not return as cdecl ($good plain, $bad popping)"
  done
  echo "cdecl returns checked: $*"
}

# check_no_initialisers DLL: the only static initialisers are the C++ runtime's own.
check_no_initialisers() {
  local ours
  ours=$(x86_64-w64-mingw32-nm "$1" | sed -n 's/.* t \(\.text\.startup\.\)\?_\?_GLOBAL__sub_I_\(.*\)/\2/p' |
         grep -Ev '^_*(ZN9__gnu_cxx|ZSt|ZNSt|ZN10__cxxabiv1)' || true)
  [ -z "$ours" ] || fail "$1 runs initialisers at load: $ours"
}

# under_wine PRESET DLL: a Windows build's DLL, run under Wine.
under_wine() {
  local preset=$1 build="$ROOT/build/$1" dll=$2
  local out="$build/vst2-wintest" name
  name=$(basename "$dll")
  rm -rf "$out"; mkdir -p "$out"
  vorlane_wine "$build/tests/module/module-unload-test.exe" vst2 "Z:$dll" ||
    fail "$name leaves memory behind when unloaded"
  # A Wine server that is still running took its display from the program that started it:
  # wait until it has gone, so that the one started under the virtual display is new.
  timeout 120 /usr/lib/wine/wineserver -w || true
  # Wine must be gone before the virtual display goes away.
  timeout 900 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash -c '
    "$1/scripts/wine-run" "$2/tools/wintest/vst2/wintest-vst2.exe" run "Z:$3" "Z:$4" --require-editor
    rc=$?
    /usr/lib/wine/wineserver -k 2>/dev/null
    exit $rc' _ "$ROOT" "$build" "$dll" "$out" 2>&1 | tr -d '\r' | { grep -v 'syswow64\\rundll32' || true; } | tee "$out/wintest.log"
  grep -q '^wintest-vst2: all checks passed' "$out/wintest.log" || fail "wintest-vst2 failed on $name"

  # The same input through the native render tool: the DLL's output must agree (the C
  # libraries' exp, pow, log and tan may differ in the last bit between msvcrt and glibc).
  # Program 0 is the fresh instance (choosing "Default" would narrow every value to float32).
  local program ours choose
  for program in 0 1 2 3; do
    ours="$out/output.wav" choose=()
    [ $program -eq 0 ] || { ours="$out/output-program$program.wav"; choose=(--preset $program); }
    timeout 300 "$render" "$out/input.wav" -o "$out/render-$program.wav" --block 512 "${choose[@]}" >/dev/null
    compare "$preset" "$ours" "$out/render-$program.wav" 1e-4 > "$out/compare-$program.log" || true
    echo "$name, program $program: $(cat "$out/compare-$program.log")"
    grep -q '^compare:' "$out/compare-$program.log" && ! grep -q '^FAILED' "$out/compare-$program.log" ||
      fail "$name's output on program $program differs from the render tool's"
  done
}

# compare PRESET A.wav B.wav TOLERANCE: the build's wintest-vst2 compares two files.
compare() {
  timeout 300 "$ROOT/scripts/wine-run" "$ROOT/build/$1/tools/wintest/vst2/wintest-vst2.exe" compare \
    "Z:$2" "Z:$3" "$4" 2>&1 | tr -d '\r' | { grep -v 'syswow64\\rundll32' || true; }
}

vorlane_build native vorlane-render
render="$ROOT/build/native/tools/render/vorlane-render"
export WINEPREFIX="$VORLANE_WINEPREFIX"
"$ROOT/scripts/wine-run" cmd /c exit 0 >/dev/null 2>&1 || true   # make the prefix once

# --- Windows x86-64 -------------------------------------------------------------------------
vorlane_build win64 vorlane_vst2_dll wintest-vst2 module-unload-test
dll64="$ROOT/build/win64/deliverables/vorlane-vst2-x64.dll"
[ "$(exports "$dll64")" = "VSTPluginMain" ] || fail "x64 exports: $(exports "$dll64" | tr '\n' ' ')"
check_imports "$dll64"
check_no_initialisers "$dll64"
under_wine win64 "$dll64"

# --- Windows x86 ----------------------------------------------------------------------------
vorlane_build win32 vorlane_vst2_dll
dll32="$ROOT/build/win32/deliverables/vorlane-vst2-x86.dll"
[ "$(exports "$dll32" | tr '\n' ' ')" = "VSTPluginMain main " ] || fail "x86 exports: $(exports "$dll32" | tr '\n' ' ')"
check_imports "$dll32"
check_no_initialisers "$dll32"
check_cdecl "$dll32" "<_VSTPluginMain>" dispatcherThunk processThunk processReplacingThunk setParameterThunk getParameterThunk

vorlane_build linux32 vst2_abi_check
(cd "$ROOT/build/linux32" && ctest --output-on-failure -R '^vst2_abi_check$') || fail "32-bit calling-convention check"

if vorlane_x86_under_wine "vst2"; then
  vorlane_build win32 vorlane_vst2_dll wintest-vst2 module-unload-test
  under_wine win32 "$dll32"
  # The x86 build computes what the x64 build does, bit for bit, on every program.
  for f in output.wav output-program1.wav output-program2.wav output-program3.wav; do
    got=$(compare win32 "$ROOT/build/win32/vst2-wintest/$f" "$ROOT/build/win64/vst2-wintest/$f" 0)
    echo "x86 against x64, $f: $got"
    grep -q '^compare:' <<<"$got" && ! grep -q '^FAILED' <<<"$got" || fail "the x86 DLL's $f differs from the x64 DLL's"
  done
fi

# --- Linux test module and the scanners Debian ships -----------------------------------------
vorlane_build native vorlane_vst2_linux_test
so="$ROOT/build/native/deliverables/vorlane-vst2-linux-test.so"
[ "$(nm -D --defined-only "$so" | awk '{print $3}')" = "VSTPluginMain" ] || fail "the Linux module exports more than VSTPluginMain"

scan="$ROOT/build/native/vst2-scan"
rm -rf "$scan"; mkdir -p "$scan"
names=("Threshold L" "Attack L" "Release L" "Ratio L" "Gain L" "Threshold LM" "Attack LM" "Release LM" "Ratio LM"
       "Gain LM" "Threshold HM" "Attack HM" "Release HM" "Ratio HM" "Gain HM" "Threshold H" "Attack H" "Release H"
       "Ratio H" "Gain H" "Solo Low" "Solo Low-mid" "Solo High-mid" "Solo High" "F1" "F2" "F3" "Auto Gain" "Output Gain")

qscan=/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan
[ -x "$qscan" ] || fail "qtractor's scanner is missing (package qtractor)"
echo "VST:$so" | HOME="$scan" timeout 120 "$qscan" > "$scan/qtractor.txt" 2>"$scan/qtractor.err" || fail "qtractor scanner failed: $(cat "$scan/qtractor.err")"
cat "$scan/qtractor.txt"
IFS='|' read -r kind name io midi params _ <<<"$(head -1 "$scan/qtractor.txt")"
[ "$kind" = VST ] && [ "$name" = "Vantor Multiband Compressor" ] && [ "$io" = "2:2" ] && [ "${params%%:*}" = 29 ] &&
  grep -q '|0x62726476$' "$scan/qtractor.txt" || fail "qtractor sees something else"

command -v muse_plugin_scan >/dev/null || fail "MusE's scanner is missing (package muse)"
: > "$scan/muse.xml"
HOME="$scan" timeout 120 muse_plugin_scan -t 16 -f "$so" -o "$scan/muse.xml" -p > "$scan/muse.log" 2>&1 || fail "MusE scanner failed: $(cat "$scan/muse.log")"
for want in '<uniqueID>1651663990</uniqueID>' '<inports>2</inports>' '<outports>2</outports>' '<ctlInports>29</ctlInports>' \
            '<name>Vantor Multiband Compressor</name>' '<maker>BRD</maker>'; do
  grep -qF "$want" "$scan/muse.xml" || fail "MusE scanner: no $want"
done
got=$(sed -n 's/.*<port name="\([^"]\+\)".*type="10".*/\1/p' "$scan/muse.xml")
want=$(printf '%s\n' "${names[@]}")
[ "$got" = "$want" ] || fail "MusE scanner parameter names: $(echo "$got" | tr '\n' ',')"

# Ardour's VST 2 scanner writes a cache file (its exit code proves nothing).
ascan=/usr/lib/ardour7/ardour-vst-scanner
[ -x "$ascan" ] || fail "Ardour's scanner is missing (package ardour)"
mkdir -p "$scan/ardour-cache" "$scan/ardour-config"
XDG_CACHE_HOME="$scan/ardour-cache" XDG_CONFIG_HOME="$scan/ardour-config" LD_LIBRARY_PATH=/usr/lib/ardour7 \
  timeout 120 "$ascan" -f "$so" > "$scan/ardour.log" 2>&1 || true
v2i=$(find "$scan/ardour-cache" -name '*.v2i' | head -1)
[ -n "$v2i" ] || fail "Ardour's scanner wrote no cache file: $(cat "$scan/ardour.log")"
for want in 'id="1651663990"' 'name="Vantor Multiband Compressor"' 'creator="BRD"' 'category="Effect"' \
            'n_inputs="2"' 'n_outputs="2"' 'is_instrument="0"' 'can_process_replace="1"'; do
  grep -qF "$want" "$v2i" || fail "Ardour's scanner cache lacks $want: $(cat "$v2i")"
done
echo "qtractor, MusE and Ardour scanners: 'brdv' (0x62726476), 2 in / 2 out, 29 parameters with their names"

# An Ardour headless session: insert the plug-in by its identifier, read its parameters, set
# two, save; then, in a second process, reopen and find the values again. Ardour's Lua runs
# abort now and then, and now and then its session misses a plug-in that its scanner has just
# listed: each phase gets three attempts.
mkdir -p "$scan/ardour-config/ardour7" "$scan/no-lv2"
cat > "$scan/ardour-config/ardour7/config" <<EOF2
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="plugin-path-lxvst" value="$(dirname "$so")"/>
    <Option name="conceal-vst2-if-vst3-exists" value="0"/>
  </Config>
</Ardour>
EOF2
ardour_phase() {
  local attempt
  for attempt in 1 2 3; do
    [ "$1" = create ] && rm -rf "$scan/session"
    XDG_CACHE_HOME="$scan/ardour-cache" XDG_CONFIG_HOME="$scan/ardour-config" LV2_PATH="$scan/no-lv2" \
      timeout 120 ardour7-lua "$ROOT/tests/vst2/ardour_session.lua" "$scan/session" "$1" > "$scan/ardour-$1.log" 2>&1 || true
    grep -q '^END-MARKER' "$scan/ardour-$1.log" && ! grep -q '^RESULT plug-in missing' "$scan/ardour-$1.log" && break
    echo "Ardour session ($1), attempt $attempt did not finish: $(grep '^RESULT' "$scan/ardour-$1.log" || echo "no result")"
  done
  grep '^FAILED' "$scan/ardour-$1.log" || true
  grep -q '^RESULT all checks passed' "$scan/ardour-$1.log" || fail "Ardour session ($1): $(tail -5 "$scan/ardour-$1.log")"
}
ardour_phase create
ardour_phase reopen
echo "Ardour session: plug-in inserted, 29 parameters read, values kept across saving and reopening"
