# Bounded fuzz runs of the parsers of outside data, under ASan and UBSan. Each fuzzer lives in
# build/fuzz as fuzz_<name> with a seed corpus in tests/fuzz/corpus/<name> if present. Each runs
# on one core for the same time; up to $JOBS of them run side by side.
source "$(dirname "$0")/../lib.sh"
vorlane_build fuzz
seconds=${VORLANE_FUZZ_SECONDS:-60}
shopt -s nullglob

# fuzz FUZZER: one bounded run; its output goes to build/fuzz/<name>.log.
fuzz() {
  local f=$1 name work seeds=()
  name=$(basename "$f"); name=${name#fuzz_}
  work="$ROOT/build/fuzz/corpus-$name"; mkdir -p "$work"
  [ -d "$ROOT/tests/fuzz/corpus/$name" ] && seeds+=("$ROOT/tests/fuzz/corpus/$name")
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$f" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$ROOT/build/fuzz/crash-$name-" \
      "$work" "${seeds[@]}" > "$ROOT/build/fuzz/$name.log" 2>&1
}

fuzzers=()
for f in "$ROOT"/build/fuzz/fuzz_*; do [ -x "$f" ] && fuzzers+=("$f"); done
[ ${#fuzzers[@]} -gt 0 ] || { echo "no fuzz targets yet"; exit 0; }

failed=0
for ((at = 0; at < ${#fuzzers[@]}; at += JOBS)); do
  batch=("${fuzzers[@]:at:JOBS}")
  pids=()
  for f in "${batch[@]}"; do
    echo "fuzzing $(basename "$f") for ${seconds}s"
    fuzz "$f" & pids+=($!)
  done
  for i in "${!batch[@]}"; do
    name=$(basename "${batch[$i]}"); name=${name#fuzz_}
    rc=0; wait "${pids[$i]}" || rc=$?
    echo "--- $name (exit $rc)"
    tail -n 15 "$ROOT/build/fuzz/$name.log"
    [ $rc -eq 0 ] || { echo "fuzzer $name failed"; failed=1; }
  done
done
exit $failed
