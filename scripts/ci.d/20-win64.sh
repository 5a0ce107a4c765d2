# Windows x86-64: every suite under 64-bit Wine.
source "$(dirname "$0")/../lib.sh"
vorlane_build win64
"$ROOT/scripts/wine-run" cmd /c exit 0 >/dev/null 2>&1 || true   # make the prefix once, before CTest runs in parallel
vorlane_ctest win64
