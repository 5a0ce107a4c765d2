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

# vorlane_wine PROGRAM [ARGS...]: a Windows program under Wine, its output and errors together,
# without Windows line ends and without Wine's note about the 32-bit rundll32 it lacks.
vorlane_wine() {
  "$ROOT/scripts/wine-run" "$@" 2>&1 | tr -d '\r' | grep -v 'syswow64\\rundll32'
}

# vorlane_virtual_display DIR: starts Xvfb on a free display (its number kept in DIR/display),
# exports DISPLAY and a Wine prefix of its own for windowed runs, and stops both on exit (Wine
# first, or it complains about the lost display). For Windows programs that need a window.
vorlane_virtual_display() {
  local dir=$1
  export VORLANE_WINEPREFIX="$ROOT/build/gui-wineprefix"
  export WINEPREFIX="$VORLANE_WINEPREFIX"
  mkdir -p "$dir"
  rm -f "$dir/display"
  exec 3> "$dir/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
  VORLANE_XVFB=$!
  for _ in $(seq 50); do [ -s "$dir/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$dir/display")"
  trap '/usr/lib/wine/wineserver -k > /dev/null 2>&1 || true; kill "$VORLANE_XVFB" 2> /dev/null || true' EXIT
}
