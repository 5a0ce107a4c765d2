#!/usr/bin/env bash
# Static checks of a Windows VST 3 module: it exports exactly GetPluginFactory, InitDll,
# ExitDll, bundleEntry and bundleExit (undecorated), imports only Windows system DLLs, and is
# not unreasonably large. Prints its imports and size.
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
size=$(stat -c %s "$dll")
[ "$size" -lt $((16 * 1024 * 1024)) ] || fail "size $size bytes"
echo "$(basename "$(dirname "$dll")")/$(basename "$dll"): exports $exports| imports $imports| $size bytes"
