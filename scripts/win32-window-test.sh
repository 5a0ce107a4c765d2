#!/usr/bin/env bash
# Runs the Win32 editor window's tests (win32_window_test.exe: keys passed on to the host's
# window, screen positions of a drag, the host destroying its window) in Wine under a virtual
# display: the window cannot be created without one.
#
#   scripts/win32-window-test.sh [BUILD_DIR (default build/win64)]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
build=${1:-$ROOT/build/win64}
test="$build/tests/window/win32_window_test.exe"
[ -f "$test" ] || { echo "build $build first (target win32_window_test)"; exit 1; }
vorlane_virtual_display "$build/win32-window-test"
vorlane_wine "$test"
