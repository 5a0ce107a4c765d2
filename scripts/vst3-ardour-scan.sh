#!/usr/bin/env bash
# The Linux VST 3 test bundle: it exports exactly GetPluginFactory, ModuleEntry and ModuleExit,
# and the cache file Ardour's VST 3 scanner writes for it holds our class ID, name, vendor,
# category and 2 inputs / 2 outputs (the scanner's exit code proves nothing).
#   scripts/vst3-ardour-scan.sh BUNDLE.vst3 WORK_DIR
set -euo pipefail
bundle=$(cd "$1" && pwd)
work=$2
scanner=/usr/lib/ardour7/ardour-vst3-scanner
[ -x "$scanner" ] || { echo "Ardour's scanner is missing (package ardour)"; exit 1; }
so="$bundle/Contents/x86_64-linux/$(basename "$bundle" .vst3).so"
exports=$(nm -D --defined-only "$so" | awk '{print $3}' | sort | tr '\n' ' ')
[ "$exports" = "GetPluginFactory ModuleEntry ModuleExit " ] || { echo "the Linux module exports: $exports"; exit 1; }
rm -rf "$work"; mkdir -p "$work/cache" "$work/config"
XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config" LD_LIBRARY_PATH=/usr/lib/ardour7 \
  timeout 120 "$scanner" -f "$bundle" > "$work/scan.log" 2>&1 || true
v3i=$(find "$work/cache" -name '*.v3i' | head -1)
[ -n "$v3i" ] || { cat "$work/scan.log"; echo "no scanner cache file"; exit 1; }
for want in 'uid="A06D9CA0051DBB3C12AF723DCF8C8148"' 'name="Vantor Multiband Compressor"' 'vendor="BRD"' \
            'category="Fx|Dynamics"' 'version="2.0.7"' 'n_inputs="2"' 'n_outputs="2"'; do
  grep -qF "$want" "$v3i" || { cat "$v3i"; echo "scanner cache lacks $want"; exit 1; }
done
echo "Ardour's scanner: $(grep -o '<VST3Info[^>]*' "$v3i" | cut -c1-200)"
