# Bounded fuzz runs of the parsers of outside data, under ASan and UBSan. Each fuzzer lives in
# build/fuzz as fuzz_<name> with a seed corpus in tests/fuzz/corpus/<name> if present.
source "$(dirname "$0")/../lib.sh"
vorlane_build fuzz
seconds=${VORLANE_FUZZ_SECONDS:-60}
shopt -s nullglob
found=0
for f in "$ROOT"/build/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  found=1
  name=$(basename "$f"); name=${name#fuzz_}
  work="$ROOT/build/fuzz/corpus-$name"; mkdir -p "$work"
  seeds=()
  [ -d "$ROOT/tests/fuzz/corpus/$name" ] && seeds+=("$ROOT/tests/fuzz/corpus/$name")
  echo "fuzzing $name for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$f" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$ROOT/build/fuzz/crash-$name-" \
      "$work" "${seeds[@]}" 2>&1 | tail -n 15
done
[ $found -eq 1 ] || echo "no fuzz targets yet"
