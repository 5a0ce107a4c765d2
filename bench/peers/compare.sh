#!/usr/bin/env bash
# Times vorlane-render against the closest multiband compressors Debian packages, pinned to one
# core: user CPU seconds, median of RUNS runs, and each time as a ratio to sox mcompand's on the
# same file in the same run (above 1: faster than sox). Two files, 60 s of stereo 48 kHz float:
#
# 1. Pink noise with a slow tremolo (energy in every band, level moving across the threshold).
#    Every tool compresses all bands: threshold -30 dB, ratio 4, attack 10 ms, release 100 ms.
# 2. Music-like material made with sox: a kick on every beat at 120 bpm (a sine falling from 110
#    to 45 Hz), a plucked square-wave bass line (A1 A1 C2 G1), a two-note chord swelling slowly
#    and high-passed noise hats on every eighth note, mixed and normalised to -1 dBFS.
#    vorlane-render runs the "Soft Master" preset. sox mcompand runs twice: with the peer
#    settings of file 1 (the yardstick of every figure) and with Soft Master's own crossovers and
#    bands (thresholds -12, -8, -13, -22 dB, ratio 4, the preset's attack and release times),
#    which sox runs faster: it too skips work below its thresholds.
#
# Usage: bench/peers/compare.sh [RUNS] (default 7). Needs the native build of vorlane-render
# (VORLANE_RENDER=path to use another) and the peers, which this script does not install:
#   apt-get install sox libsox-fmt-all lv2file calf-plugins lsp-plugins-ladspa zam-plugins
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-7}
render=${VORLANE_RENDER:-$root/build/native/tools/render/vorlane-render}
core=${BENCH_CORE:-$(( $(nproc) - 1 ))}
work=$(mktemp -d /tmp/vorlane-peers.XXXXXX)
trap 'rm -rf "$work"' EXIT

[ -x "$render" ] || { echo "no vorlane-render at $render (build the native preset first)"; exit 1; }
command -v sox >/dev/null || { echo "sox is missing"; exit 1; }

float=(-r 48000 -c 2 -b 32 -e floating-point)
sox -n "${float[@]}" "$work/noise.wav" synth 60 pinknoise pinknoise tremolo 1.5 70 gain -3

# The music-like file, layer by layer.
sox -n "${float[@]}" "$work/kick.wav" synth 0.5 sine 110/45 gain -3 fade l 0 0.5 0.48 repeat 119
for note in 55 65.41 49; do
  sox -n "${float[@]}" "$work/bass-$note.wav" synth 0.5 square "$note" gain -10 lowpass 400 fade l 0 0.5 0.45
done
sox "$work/bass-55.wav" "$work/bass-55.wav" "$work/bass-65.41.wav" "$work/bass-49.wav" "$work/bass.wav" repeat 29
sox -n "${float[@]}" "$work/chord.wav" synth 60 sine 440 sine 523.25 gain -6 tremolo 0.5 70
sox -n "${float[@]}" "$work/hats.wav" synth 0.25 whitenoise gain -6 highpass 6000 fade l 0 0.25 0.22 repeat 239
sox -m -v 0.9 "$work/kick.wav" -v 0.6 "$work/bass.wav" -v 0.2 "$work/chord.wav" -v 0.3 "$work/hats.wav" \
  "$work/music.wav" norm -1 2>/dev/null

# name|command (run by bash -c), per file; each writes into $work.
noise=()
vorlane_sets=()
for b in L LM HM H; do
  vorlane_sets+=(--set "Threshold $b=-30" --set "Ratio $b=4" --set "Attack $b=10" --set "Release $b=100")
done
printf -v vorlane_args '%q ' "${vorlane_sets[@]}"
noise+=("vorlane-render|$render $work/noise.wav -o $work/out-vorlane.wav $vorlane_args >/dev/null")

band="0.01,0.1 6:-30,-30,0,-22.5"
noise+=("sox mcompand (4 bands)|sox $work/noise.wav $work/out-sox.wav mcompand '$band' 120 '$band' 1000 '$band' 6000 '$band'")

if command -v lv2file >/dev/null; then
  if [ -d /usr/lib/lv2/calf.lv2 ]; then
    calf=(-p mode:0)
    for b in 0 1 2 3; do calf+=(-p bypass$b:0 -p threshold$b:0.0316 -p ratio$b:4 -p attack$b:10 -p release$b:100); done
    noise+=("Calf Multiband Compressor (LR4)|lv2file -i $work/noise.wav -o $work/out-calf.wav ${calf[*]} http://calf.sourceforge.net/plugins/MultibandCompressor >/dev/null 2>&1")
  fi
  if [ -d /usr/lib/lv2/ZaMultiCompX2.lv2 ]; then
    zam=()
    for n in 1 2 3; do zam+=(-p toggle$n:1 -p thr$n:-30 -p rat$n:4 -p att$n:10 -p rel$n:100); done
    noise+=("ZaMultiCompX2 (3 bands)|lv2file -i $work/noise.wav -o $work/out-zam.wav ${zam[*]} urn:zamaudio:ZaMultiCompX2 >/dev/null 2>&1")
  fi
fi
noise+=("sox copy (file handling only)|sox $work/noise.wav $work/out-copy.wav")

music=()
music+=("vorlane-render \"Soft Master\"|$render $work/music.wav -o $work/out-vorlane-music.wav --preset 'Soft Master' >/dev/null")
music+=("sox mcompand (4 bands)|sox $work/music.wav $work/out-sox-music.wav mcompand '$band' 120 '$band' 1000 '$band' 6000 '$band'")
soft=("0.02,0.3 6:-12,-12,0,-9" 190 "0.001,0.2 6:-8,-8,0,-6" 901 "0.002,0.3 6:-13,-13,0,-9.75" 4260 "0.001,0.5 6:-22,-22,0,-16.5")
printf -v soft_args '%q ' "${soft[@]}"
music+=("sox, Soft Master's bands|sox $work/music.wav $work/out-sox-soft.wav mcompand $soft_args")
music+=("sox copy (file handling only)|sox $work/music.wav $work/out-copy-music.wav")

median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

# Runs the tools of one file round-robin (so a change of load on the machine touches all of
# them alike) and prints the table.
# compare TITLE OTHER ENTRY...: OTHER names a second yardstick (a second ratio column) or is empty.
compare() {
  local title=$1 other=$2; shift 2
  local -a entries=("$@") names=() times=()
  local i run t
  for i in "${!entries[@]}"; do
    names[i]=${entries[i]%%|*}
    if ! bash -c "${entries[i]#*|}"; then echo "skipped ${names[i]}: it failed"; names[i]=""; fi
    times[i]=""
  done
  for run in $(seq "$runs"); do
    for i in "${!entries[@]}"; do
      [ -n "${names[i]}" ] || continue
      # bash's own timer: user CPU of the command and its children, in milliseconds
      t=$( { TIMEFORMAT=%3U; time taskset -c "$core" bash -c "${entries[i]#*|}" ; } 2>&1 >/dev/null | tail -1 )
      times[i]="${times[i]} $t"
    done
  done
  local -a seconds=()
  local sox=0 second=0
  for i in "${!entries[@]}"; do
    [ -n "${names[i]}" ] || continue
    seconds[i]=$(printf '%s\n' ${times[i]} | median)
    [ "${names[i]}" = "sox mcompand (4 bands)" ] && sox=${seconds[i]}
    [ -n "$other" ] && [ "${names[i]}" = "$other" ] && second=${seconds[i]}
  done
  printf '\n%s\n60 s of stereo 48 kHz float, core %s, median user CPU of %s runs\n' "$title" "$core" "$runs"
  if [ -n "$other" ]; then
    printf '%-36s %9s %14s %20s %32s\n' "tool" "seconds" "x real time" "sox mcompand / this" "$other / this"
  else
    printf '%-36s %9s %14s %20s\n' "tool" "seconds" "x real time" "sox mcompand / this"
  fi
  for i in "${!entries[@]}"; do
    [ -n "${names[i]}" ] || continue
    awk -v n="${names[i]}" -v s="${seconds[i]}" -v b="$sox" -v o="$second" -v two="${other:+1}" 'BEGIN {
      xr = (s > 0) ? sprintf("%.0f", 60 / s) : "-";
      ratio = (s > 0 && b > 0) ? sprintf("%.2fx", b / s) : "-";
      printf "%-36s %9.3f %14s %20s", n, s, xr, ratio;
      if (two) printf " %32s", (s > 0 && o > 0) ? sprintf("%.2fx", o / s) : "-";
      printf "\n" }'
  done
}

compare "Pink noise, every band compressing (-30 dB, 4:1, 10 ms / 100 ms)" "" "${noise[@]}"
compare "Music-like material, vorlane \"Soft Master\"" "sox, Soft Master's bands" "${music[@]}"
