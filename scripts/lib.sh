# Shared by the project's scripts (sourced).
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=${JOBS:-$(nproc)}
export VORLANE_WINEPREFIX="$ROOT/build/wineprefix"

# vorlane_runs_32bit: whether this machine's kernel runs 32-bit x86 programs. That depends on
# the machine (IA-32 emulation may be off), so a tiny static 32-bit program, made with binutils
# alone, is run: it either exits 0 (status 0: it runs them) or fails with "Exec format error"
# (status 1). Status 2, with a message, when the program cannot be made.
vorlane_runs_32bit() {
  local dir rc=0
  dir=$(mktemp -d)
  printf '.globl _start\n_start:\n movl $1, %%eax\n xorl %%ebx, %%ebx\n int $0x80\n' > "$dir/exit.s"
  if ! as --32 -o "$dir/exit.o" "$dir/exit.s" || ! ld -m elf_i386 -o "$dir/exit" "$dir/exit.o"; then
    echo "cannot make a 32-bit program to tell whether this machine runs them (binutils)" >&2
    rc=2
  elif ! "$dir/exit" > /dev/null 2>&1; then
    rc=1
  fi
  rm -rf "$dir"
  return $rc
}

# vorlane_x86_under_wine WHAT: whether a stage runs the x86 Windows deliverables under 32-bit
# Wine, said in one line of the log either way. True where the machine runs 32-bit programs;
# false, with the reason, where it cannot. A machine that runs them but lacks Wine's 32-bit
# loader ends the stage: it must not pass without running what it could run.
vorlane_x86_under_wine() {
  local what=$1 runs=0
  vorlane_runs_32bit || runs=$?
  [ $runs -ne 2 ] || exit 1
  if [ $runs -ne 0 ]; then
    echo "$what (x86): checked statically and as 32-bit Linux code under qemu only: this machine's kernel runs no 32-bit programs (Exec format error), so 32-bit Wine cannot run here"
    return 1
  fi
  if [ ! -x /usr/lib/wine/wine ]; then
    echo "$what (x86): this machine runs 32-bit programs but Wine's 32-bit loader /usr/lib/wine/wine is missing (scripts/bootstrap.sh installs wine32:i386)" >&2
    exit 1
  fi
  echo "$what (x86): this machine runs 32-bit programs: the x86 deliverables run under 32-bit Wine (/usr/lib/wine/wine)"
}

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
# without Windows line ends and without Wine's note about the 32-bit rundll32 it lacks (where
# Wine's 32-bit loader is not installed). Its status is the program's.
vorlane_wine() {
  "$ROOT/scripts/wine-run" "$@" 2>&1 | tr -d '\r' | { grep -v 'syswow64\\rundll32' || true; }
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
