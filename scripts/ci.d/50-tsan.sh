# Concurrency stress tests under ThreadSanitizer.
source "$(dirname "$0")/../lib.sh"
vorlane_build tsan
# TSan needs a narrower address-space randomisation than some kernels use.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
if ctest_out=$(cd "$ROOT/build/tsan" && ctest -N -L stress | tail -1) && [[ "$ctest_out" == *"Total Tests: 0"* ]]; then
  echo "no stress tests yet"
else
  (cd "$ROOT/build/tsan" && setarch "$(uname -m)" -R ctest --output-on-failure -j "$JOBS" -L stress)
fi
