#!/usr/bin/env bash
# Static checks of a Windows VST 3 module: it exports exactly GetPluginFactory, InitDll,
# ExitDll, bundleEntry and bundleExit (undecorated), imports only Windows system DLLs, has no
# static initialiser of ours, (32-bit) makes every interface method stdcall, and is not
# unreasonably large. Prints its imports and size.
#   scripts/vst3-check-dll.sh MODULE.vst3
set -euo pipefail
dll=$1
fail() { echo "vst3-check-dll: $dll: $*" >&2; exit 1; }
[ -f "$dll" ] || fail "missing"
dump=$(x86_64-w64-mingw32-objdump -p "$dll")
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
[ "$exports" = "ExitDll GetPluginFactory InitDll bundleEntry bundleExit " ] || fail "exports: $exports"
imports=$(sed -n 's/^\s*DLL Name: //p' <<<"$dump" | tr '\n' ' ')
for name in $imports; do
  case "${name,,}" in
    kernel32.dll|user32.dll|gdi32.dll|shell32.dll|advapi32.dll|ole32.dll|msvcrt.dll|shlwapi.dll) ;;
    *) fail "imports $name, which is not part of Windows" ;;
  esac
done
# 32-bit: every method of the protocol's interfaces is stdcall, i.e. decorated "@N" and
# returning with "ret $N" (the callee removes its N bytes of arguments, `this` included).
if grep -q 'file format pei-i386' <<<"$dump"; then
  abi="$(dirname "$0")/../framework/vst3/abi.h"
  methods=$(sed -n 's/^ *virtual [^(]*[ *]\([A-Za-z0-9_]*\)(.*/\1/p' "$abi" | sort -u | tr '\n' ' ')
  report=$(i686-w64-mingw32-objdump -d -C --no-show-raw-insn "$dll" | awk -v methods="$methods" '
    function hex(t,   v, i) { v = 0; for (i = 1; i <= length(t); i++) v = v * 16 + index("0123456789abcdef", substr(t, i, 1)) - 1; return v }
    BEGIN { n = split(methods, m, " "); for (i = 1; i <= n; i++) want[m[i]] = 1 }
    /^[0-9a-f]+ <.*>:$/ {
      fn = ""; label = $0; sub(/^[0-9a-f]+ </, "", label); sub(/>:$/, "", label)
      if (label !~ /^framework::vst3::/ || label ~ /\.cold/) next
      name = label; sub(/\(.*/, "", name); sub(/.*::/, "", name)
      if (!(name in want)) next
      fn = label; pops = -1
      if (match(label, /@[0-9]+$/)) pops = substr(label, RSTART + 1) + 0
      if (pops < 0) { print "undecorated " label; bad++ } else checked++
      next
    }
    fn != "" && pops >= 0 && /\tret/ {
      got = 0; if (match($0, /\$0x[0-9a-f]+/)) got = hex(substr($0, RSTART + 3))
      if (got != pops) { print "wrong return " fn " pops " got; bad++ }
    }
    END { printf "checked %d\n", checked; exit bad > 0 }') || fail "$(echo "$report" | head -5)"
  [ "$(sed -n 's/^checked //p' <<<"$report")" -ge 40 ] || fail "too few interface methods found: $report"
  echo "stdcall: $(sed -n 's/^checked //p' <<<"$report") interface methods return with their arguments removed"
fi
# Nothing of ours runs when the module is loaded: the only static initialisers are the C++
# runtime's own (emergency exception pool, system_error categories).
inits=$(x86_64-w64-mingw32-nm "$dll" | sed -n 's/.* \.text\.startup\._GLOBAL__sub_I_\(.*\)/\1/p; s/.* _*GLOBAL__sub_I_\(.*\)/\1/p' |
  { grep -v -e '__gnu_cxx9__freeres' -e '__throw_system_error' -e '^eh_alloc' -e '^system_error' || true; } | sort -u | tr '\n' ' ')
[ -z "$inits" ] || fail "static initialisers run at load: $inits"
size=$(stat -c %s "$dll")
[ "$size" -lt $((16 * 1024 * 1024)) ] || fail "size $size bytes"
echo "$(basename "$(dirname "$dll")")/$(basename "$dll"): exports $exports| imports $imports| $size bytes"
