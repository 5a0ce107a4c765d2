#!/usr/bin/env bash
# Times vorlane-render against the closest multiband compressors Debian packages, on the same
# 60-second stereo 48 kHz float file, pinned to one core: user CPU seconds, median of RUNS runs,
# and each peer's time divided by vorlane-render's. Every tool compresses all bands with
# threshold -30 dB, ratio 4, attack 10 ms, release 100 ms.
#
# Usage: bench/peers/compare.sh [RUNS] (default 7). Needs the native build of vorlane-render
# (VORLANE_RENDER=path to use another) and the peers, which this script does not install:
#   apt-get install sox libsox-fmt-all lv2file calf-plugins lsp-plugins-ladspa zam-plugins time
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-7}
render=${VORLANE_RENDER:-$root/build/native/tools/render/vorlane-render}
core=${BENCH_CORE:-$(( $(nproc) - 1 ))}
work=$(mktemp -d /tmp/vorlane-peers.XXXXXX)
trap 'rm -rf "$work"' EXIT

[ -x "$render" ] || { echo "no vorlane-render at $render (build the native preset first)"; exit 1; }
command -v sox >/dev/null || { echo "sox is missing"; exit 1; }

# Pink noise with a slow tremolo: energy in every band, level moving across the threshold.
sox -n -r 48000 -c 2 -b 32 -e floating-point "$work/in.wav" synth 60 pinknoise pinknoise tremolo 1.5 70 gain -3

# name|command (run by bash -c); each writes $work/out-<name>.wav
tools=()
vorlane_sets=()
for b in L LM HM H; do
  vorlane_sets+=(--set "Threshold $b=-30" --set "Ratio $b=4" --set "Attack $b=10" --set "Release $b=100")
done
printf -v vorlane_args '%q ' "${vorlane_sets[@]}"
tools+=("vorlane-render|$render $work/in.wav -o $work/out-vorlane.wav $vorlane_args >/dev/null")

band="0.01,0.1 6:-30,-30,0,-22.5"
tools+=("sox mcompand (4 bands)|sox $work/in.wav $work/out-sox.wav mcompand '$band' 120 '$band' 1000 '$band' 6000 '$band'")

if command -v lv2file >/dev/null; then
  if [ -d /usr/lib/lv2/calf.lv2 ]; then
    calf=(-p mode:0)
    for b in 0 1 2 3; do calf+=(-p bypass$b:0 -p threshold$b:0.0316 -p ratio$b:4 -p attack$b:10 -p release$b:100); done
    tools+=("Calf Multiband Compressor (LR4)|lv2file -i $work/in.wav -o $work/out-calf.wav ${calf[*]} http://calf.sourceforge.net/plugins/MultibandCompressor >/dev/null 2>&1")
  fi
  if [ -d /usr/lib/lv2/ZaMultiCompX2.lv2 ]; then
    zam=()
    for n in 1 2 3; do zam+=(-p toggle$n:1 -p thr$n:-30 -p rat$n:4 -p att$n:10 -p rel$n:100); done
    tools+=("ZaMultiCompX2 (3 bands)|lv2file -i $work/in.wav -o $work/out-zam.wav ${zam[*]} urn:zamaudio:ZaMultiCompX2 >/dev/null 2>&1")
  fi
fi
tools+=("sox copy (file handling only)|sox $work/in.wav $work/out-copy.wav")

median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

declare -A seconds
order=()
for entry in "${tools[@]}"; do
  name=${entry%%|*}; cmd=${entry#*|}
  if ! bash -c "$cmd"; then echo "skipped $name: it failed"; continue; fi
  times=()
  for _ in $(seq "$runs"); do
    t=$( { /usr/bin/time -f "%U" taskset -c "$core" bash -c "$cmd" ; } 2>&1 >/dev/null | tail -1 )
    times+=("$t")
  done
  seconds[$name]=$(printf '%s\n' "${times[@]}" | median)
  order+=("$name")
done

base=${seconds[vorlane-render]}
printf '\n60 s of stereo 48 kHz float, core %s, median user CPU of %s runs\n' "$core" "$runs"
printf '%-36s %9s %14s %16s\n' "tool" "seconds" "x real time" "vs vorlane"
for name in "${order[@]}"; do
  s=${seconds[$name]}
  awk -v n="$name" -v s="$s" -v b="$base" 'BEGIN {
    xr = (s > 0) ? sprintf("%.0f", 60 / s) : "-";
    printf "%-36s %9.2f %14s %15.2fx\n", n, s, xr, (b > 0) ? s / b : 0 }'
done
