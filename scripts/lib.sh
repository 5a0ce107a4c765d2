# Shared by the project's scripts (sourced).
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=${JOBS:-$(nproc)}
export VORLANE_WINEPREFIX="$ROOT/build/wineprefix"

# vorlane_build PRESET [TARGET...]: configure (once) and build a preset.
vorlane_build() {
  local preset=$1; shift
  # Configure every time (quick when nothing changed): picks up new folders of tests and tools.
  cmake --preset "$preset" -S "$ROOT" >/dev/null
  if [ $# -gt 0 ]; then
    cmake --build "$ROOT/build/$preset" -j "$JOBS" --target "$@"
  else
    cmake --build "$ROOT/build/$preset" -j "$JOBS"
  fi
}

# vorlane_ctest PRESET [ctest args...]: run a preset's tests.
vorlane_ctest() {
  local preset=$1; shift
  (cd "$ROOT/build/$preset" && ctest --output-on-failure --no-tests=error -j "$JOBS" "$@")
}
